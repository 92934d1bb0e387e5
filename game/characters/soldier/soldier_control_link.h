#pragma once
// What steers a soldier beyond the character itself: its AI unit, the
// world's suspended-player flag, the bodies of the four pilots and the
// zoom step. Until
// the control and AI layers install theirs the stand-in answers that no
// unit leads the soldier and no player is suspended, and each pilot and
// the zoom step write nothing (the soldier stands), saying so once in the
// report log.

#include <cstdint>

class Soldier;

class SoldierControlLink {
 public:
  virtual ~SoldierControlLink() = default;
  // Whether an AI unit leads the soldier (a network-local soldier with one
  // is steered by the AI pilot).
  virtual bool HasAIUnit(const Soldier& soldier) const = 0;
  // The world's flag that holds its real player still.
  virtual bool IsPlayerSuspended() const = 0;
  virtual void InputPilot(Soldier& soldier, float deltaT, int32_t precision) = 0;
  virtual void SuspendedPilot(Soldier& soldier, float deltaT, int32_t precision) = 0;
  virtual void ProxyPilot(Soldier& soldier, float deltaT, int32_t precision) = 0;
  virtual void AIPilot(Soldier& soldier, float deltaT, int32_t precision) = 0;
  // The zoom step of the soldier's player input; reset goes back to the
  // zoom without optics at once.
  virtual void ControlZoom(Soldier& soldier, float deltaT, bool reset) = 0;
};

// The installed link, or the stand-in; never null.
SoldierControlLink& CurrentSoldierControl();
// Installing null goes back to the stand-in; the previous link is returned.
SoldierControlLink* InstallSoldierControl(SoldierControlLink* link);

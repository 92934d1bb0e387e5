#pragma once
// The player's aim helper of the weapons layer, one per soldier: armed on
// entering the optics with the current weapon mode and stopped on leaving
// them, it scales the player's aim input by its factor and, while it holds
// a target and has corrections left, corrects a frame's aim steps. The
// weapons layer makes the helpers through the installed maker; without one
// a soldier's helper leaves the aim as the player gives it, said once in
// the report log when one is first armed.

#include <memory>

#include "entities/weapons_state.h"

class Soldier;

class SoldierAimHelper {
 public:
  virtual ~SoldierAimHelper() = default;
  // The lock on a target ends.
  virtual void StopLock() {}
  // Armed for the weapon mode.
  virtual void Arm(const WeaponModePtr& mode);
  // What the player's aim input is multiplied by.
  virtual float AimFactor() const { return 1.0f; }
  // Whether the helper asks for its update this frame.
  virtual bool WantsUpdate() const { return false; }
  virtual void Update(float deltaT) {}
  // The frame's pitch and yaw steps, corrected while the helper is armed on
  // a target and below its correction count; unchanged otherwise.
  virtual void Correct(float& pitchStep, float& yawStep) {}
};

using SoldierAimHelperMaker = std::unique_ptr<SoldierAimHelper> (*)(Soldier& owner);

// The helper of a new soldier: the installed maker's, else one that leaves
// the aim alone. Never null.
std::unique_ptr<SoldierAimHelper> MakeSoldierAimHelper(Soldier& owner);
// Null goes back to the neutral helper; the previous maker is returned.
SoldierAimHelperMaker InstallSoldierAimHelperMaker(SoldierAimHelperMaker maker);

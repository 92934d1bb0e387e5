#pragma once
// The player's aim helper, one per soldier: armed on entering the optics
// with the current weapon mode and stopped on leaving them, it scales the
// player's aim input by its factor and, while it holds a target and has
// corrections left, corrects a frame's aim steps. A soldier's helper is the
// aim assistance (soldier_aim_assist.h) unless a maker is installed; this
// base class leaves the aim as the player gives it.

#include <memory>

#include "entities/weapons_state.h"

class Soldier;

class SoldierAimHelper {
 public:
  virtual ~SoldierAimHelper() = default;
  // The lock on a target ends.
  virtual void StopLock() {}
  // Armed for the weapon mode.
  virtual void Arm(const WeaponModePtr& mode) {}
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

// The helper of a new soldier: the installed maker's, else the aim
// assistance. Never null.
std::unique_ptr<SoldierAimHelper> MakeSoldierAimHelper(Soldier& owner);
// Null goes back to the aim assistance; the previous maker is returned.
SoldierAimHelperMaker InstallSoldierAimHelperMaker(SoldierAimHelperMaker maker);

#pragma once
// What the soldier's control asks of the AI unit that leads a soldier and
// of the world it lives in. The unit layer answers for the units (the
// composition root installs it); until then the null unit leads no soldier
// (the AI pilot is never chosen), has no vehicle control and sits in no
// vehicle, saying so once in the report log. The world's answers (the
// suspended player, the camera type in effect) come from the composition
// root; without them no player is suspended and the camera is the internal
// one.

#include <cstdint>

class InputInterface;
class Soldier;

class SoldierAIUnit {
 public:
  virtual ~SoldierAIUnit() = default;
  // Whether an AI unit steers this network-local soldier.
  virtual bool LeadsSoldier(const Soldier& soldier) const = 0;
  // The unit steers a vehicle (free look follows the vehicle).
  virtual bool HasVehicleControl(const Soldier& soldier) const = 0;
  virtual bool SitsInVehicle(const Soldier& soldier) const = 0;
};

class SoldierWorld {
 public:
  static constexpr int32_t kInternalCamera = 0;
  static constexpr int32_t kOpticsCamera = 1;
  static constexpr int32_t kExternalCamera = 2;

  virtual ~SoldierWorld() = default;
  virtual bool IsPlayerSuspended() const { return false; }
  // The next camera type once the blend passes 0.5, else the previous one.
  virtual int32_t CameraType() const { return kInternalCamera; }
  // The world runs a camera effect (a cut scene): the lights stay.
  virtual bool CameraEffectRunning() const { return false; }
  // The input object of a player: the server's copy of what the player's
  // client sent (the network manager's answer unless replaced).
  virtual InputInterface& PlayerInput(int32_t player) const;
  // The world's camera of the local player: the optics are entered by
  // asking for the optics camera and left for this man. A server has no
  // such camera, so nothing changes there.
  virtual void SetWantedCameraType(int32_t cameraType) {}
  virtual void LeaveOptics(const Soldier& soldier) {}
  // Whether the world lets the player use the external camera.
  virtual bool AllowsExternalCamera() const { return false; }
};

// The installed ones, or the null unit and the plain world; never null.
SoldierAIUnit& CurrentSoldierAIUnit();
SoldierWorld& CurrentSoldierWorld();
// Null goes back to the null unit or the plain world; the previous is
// returned.
SoldierAIUnit* InstallSoldierAIUnit(SoldierAIUnit* unit);
SoldierWorld* InstallSoldierWorld(SoldierWorld* world);

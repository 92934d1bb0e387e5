#pragma once
// The helicopter the world holds: the rotor flight model under a pilot
// layer that turns pilot values (a wanted height, a wanted speed in the
// level heading frame, a wanted heading, the helper switches and the
// hovering autopilot) into the rotor's wishes each step. Without a live
// pilot it comes down, lands and shuts its rotor off; a player's unit flies
// it by his input (on a server, his replayed input steps). It also carries
// the helicopter's archive entries and its updates.

#include <cfloat>
#include <cstdint>
#include <string>

#include "core/math/matrix3.h"
#include "core/time.h"

#include "vehicles/aircraft/helicopter.h"

class AmmoType;
class InputInterface;
struct ShotLaunch;

class HelicopterAuto : public Helicopter {
 public:
  enum AutopilotState : int32_t { kFar = 0, kBrake = 1, kNear = 2, kAlign = 3, kReached = 4 };

  HelicopterAuto(HelicopterType* type, bool flag);

  size_t MemorySize() const override { return sizeof(HelicopterAuto); }

  // --- the pilot layer (helicopter_auto.cpp) ---
  // The pilot values into the rotor's wishes, then the flight model. On a
  // server a helicopter whose unit in control is a player's is stepped
  // only by that player's input steps.
  void Simulate(float deltaT, int32_t importance) override;
  // Engine on, rotor at full speed, the collective at 0.7 and the gear
  // up, to hold the cruise height; that height.
  float StartInFlight();
  void SetDefPilotHeight(float height);
  // The rotor only with fuel, then the crewed vehicle's engine.
  bool EngineOn() override;
  void EngineOffByPilot() { StopEngine(); }
  bool IsEngineOn() const { return rotorSpeedWanted > 0.5f; }
  bool IsRotorTurning() const { return rotorSpeedWanted > 0.05f || HeliState().rotorSpeed > 0.05f; }
  void SetHoveringAutopilot(bool on) { hoveringAutopilot = on; }
  bool IsHoveringAutopilot() const { return hoveringAutopilot; }
  void ResetAutopilotState() { state = kFar; }
  // Wanted height the current height above the surface, wanted speed none.
  void ResetPilotHeight();
  // Switches the wanted height between above the surface and above the
  // sea, keeping where it points.
  void SetPilotHeightAboveSurface(bool aboveSurface);
  // The names of the autopilot states, ended by an empty name.
  static const EnumName* StateNames();

  // The aircraft's actions, then "AutoHover" (or "AutoHoverCancel") for
  // the pilot or copilot while his player controls the helicopter.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // The hovering autopilot on or off; others as the crewed vehicle.
  void PerformAction(const Action& action, EntityAI* person) override;
  // More than 30 m above the surface a unit leaving takes a parachute.
  void LeaveVehicle(Person& unit, const Vector3& offset = Vector3(0.0f, 0.0f, 0.0f)) override;
  // Nobody steps out while it flies more than 5 m above the road or the
  // sea below it; lower or on the ground, as the crewed vehicle decides.
  bool IsHalted() const override;
  // The object's name, the autopilot state unless NEAR, the wanted forward
  // speed in km/h and the collective wish.
  std::string GetDebugText() const;
  // Where it is going: the stop position while a stop is asked for, else
  // where it will be in 2 s.
  Vector3 GetMoveTarget() const { return stopMode != kStopNone ? stopPosition : PredictPosition(); }
  // A pilot controlled elsewhere flies it: the dive override leaves its
  // active range.
  void SetRemoteDriverControls(float deltaT) override;

  // --- the weapons (helicopter_weapons.cpp) ---
  // The mode becomes the selected weapon and a turret aims along the world
  // direction; false for a mode that is not valid.
  bool AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& direction) override;
  // Ahead without a turret or for an unguided rocket, else along the
  // turret's gun (world space).
  Vector3 GetWeaponDirection(const TurretContextEx& context, const WeaponModePtr& mode) const override;
  // A missile's launcher (that of the last missile once one left), a
  // turret's gun for shells and bullets; else the vehicle's answer.
  Vector3 GetWeaponPosition(const TurretContextEx& context, const WeaponModePtr& mode) const override;
  // On the server only, a ready weapon's shot by its ammunition's kind.
  bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock) override;
  // Where the shot starts and where it flies: a shell from the turret's
  // gun, kicking the hull back; missiles from the right and then the left
  // launcher, ahead; bullets from the turret's gun, or from the type's
  // guns in turn. A shot given (another machine's) keeps its direction and
  // fires no missile. Any other kind fires nothing ("Unknown ammo used.").
  bool MakeShot(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo, ShotLaunch& shot,
                const ShotLaunch* given);
  // After a shot, near a camera (never on a server): a shell's gun fire, a
  // gun's muzzle flash; then the entity's after-shot step.
  bool OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo, Object* target,
               const ShotLaunch* remote) override;
  // What a shot of the ammunition shows at the muzzle: a shell's gun fire
  // for 0.1 s, shaking the gunner's view at 1.5; a gun's light and smoke
  // from its weapon type, the fire time and a new flash texture. Nothing
  // for other kinds.
  void StartShotEffects(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType& ammo);

  // The launchers' turn: false while the next missile leaves from the
  // right one (and the left one is the one asked for), true after.
  bool missileSide = false;
  // The type's gun that fires the next bullet.
  int32_t nextGun = 0;

  // --- the player's input (helicopter_input.cpp) ---
  // The unit in control's player's replayed input flies the helicopter on
  // the server; anybody else's input moves nothing.
  void ApplyDriverInput(Person& unit, float deltaT) override;
  void ResetDriverControls(Person& unit, float deltaT) override;
  // One input frame of a player's controls; a second call in the same
  // frame changes nothing. Values outside -1 ... 1 are cut to it and
  // values that are no number count as 0.
  void ManualPilot(InputInterface& input, float deltaT);

  // --- the save and the messages (helicopter_messages.cpp) ---
  LSError Serialize(ParamArchive& archive) override;
  // 72 for the generic class, 73 for the position, 85 for the creation,
  // else the vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  // A server never takes a client's wishes (the crewed vehicle refuses its
  // updates); a client takes the server's within their ranges, and while it
  // joins it takes the rotor's spin and collective as they run.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // The vehicle's error and the weighted differences of the pilot values
  // and wishes; a wish that is no number is reported and counts as 1000.
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  Vector3 pilotSpeed{0.0f, 0.0f, 0.0f};
  float pilotHeading = 0.0f;
  float pilotDive = 0.0f;
  float pilotHeight = 2.5f;
  float defPilotHeight = 50.0f;
  bool pilotHeightAboveGround = true;
  bool pilotHeightHelper = true;
  bool pilotSpeedHelper = true;
  bool pilotDirHelper = true;
  bool pilotClimbHelper = false;
  bool hoveringAutopilot = false;
  float diveOverride = 10.0f;
  float bankOverride = 10.0f;
  float bankWanted = 0.0f;
  float diveWanted = 0.0f;
  int32_t state = kFar;

 private:
  // The turret's gun bone in model space; identity without a turret.
  Matrix4 TurretGunTransform(const TurretContextEx& context) const;
  // The steps of the pilot layer.
  void Steer(float deltaT);
  float SurfaceAt(float x, float z) const;
  // The height above the tallest fixed objects of the object-grid cells
  // around the path from one point to the other, less a 30 m margin; the
  // largest float over cells without objects.
  float ClearanceOverObjects(const Vector3& from, const Vector3& to, float height) const;

  // The frame a player's input was last applied in, and the step count.
  uint32_t inputFrame_ = 0;
  uint32_t appliedInputFrame_ = UINT32_MAX;
  // Manual-control bookkeeping: the collective pairs' last values and when
  // they last changed by more than 0.1.
  float collectiveValue_ = FLT_MAX;
  float collectiveContValue_ = FLT_MAX;
  Time collectiveTime_ = Time(Time::kMin);
  Time collectiveContTime_ = Time(Time::kMin);
};

// Puts a helicopter made by a mission into flight at its cruise height;
// that height. 0 for any other entity.
float StartHelicopterFlight(Object& entity);

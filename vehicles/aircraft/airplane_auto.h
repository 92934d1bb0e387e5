#pragma once
// The airplane the world holds: the flight model under a pilot layer. For
// an AI unit in control the autopilot turns a wanted heading, height and
// speed into the pilot's wishes each step; without an able unit in
// control the airplane flies pilotless, a slow turning descent; a
// player's unit flies it by his input (on a server, his replayed input
// steps), the autopilot holding what he leaves to it. It also carries the
// airplane's archive entries and its two updates.

#include <cfloat>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "vehicles/aircraft/airplane.h"
#include "vehicles/vehicle_world.h"

class AmmoType;
class InputInterface;
struct ShotLaunch;

class AirplaneAuto : public Airplane {
 public:
  enum FlightState : int32_t {
    kTaxiIn = 0,
    kTakeOff = 1,
    kFlying = 2,
    kApproach = 3,
    kApproachTurn = 4,
    kApproachDescent = 5,
    kFinal = 6,
    kFlare = 7,
    kRollOut = 8,
    kGoAround = 9,
    kStraightIn = 10,
    kTaxiOff = 11,
  };
  static constexpr int32_t kLastPlaneState = kTaxiOff;
  static constexpr float kMaxManualHeight = 250.0f;

  AirplaneAuto(AirplaneType* type, bool flag);

  size_t MemorySize() const override { return sizeof(AirplaneAuto); }

  // --- the pilot layer (airplane_auto.cpp) ---
  // The pilot layer's wishes, then the flight model. On a server an
  // airplane whose unit in control is a player's is stepped only by that
  // player's input steps.
  void Simulate(float deltaT, int32_t importance) override;
  bool ControllerIsLocalPlayer() const override { return ControlledByPlayer(); }
  // Only touching land or an object and below 2 m/s (0.5 m/s with the
  // engine running under a player), then as the vehicle says.
  bool CanGetOutStopped() const override;
  // The aircraft's actions, then, for the pilot while his player controls
  // the airplane: the gear (a retracting, undamaged one in the air), the
  // flaps or in VTOL mode the thrust vector, and the hovering mode.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // Gear down or up, flaps (or the thrust vector) a notch, hovering on or
  // off; others as the crewed vehicle.
  void PerformAction(const Action& action, EntityAI* person) override;
  // With a cabin that opens, nobody gets into the pilot's seat before it is
  // open: the first try opens it. Seated, the cabin may close, and a pilot
  // seated on the ground starts from taxiing.
  bool GetInDriver(Person& person, bool notify = true, bool instant = false) override;
  // With a cabin that opens, nobody gets out before it is open: the first
  // try opens it.
  bool LetsOut(const Person& unit) override;
  // A full repair mends the gear as well.
  void SetDamage(float value, bool local) override;
  // Repaired to below a quarter of its damage, the gear is mended too.
  void OnDamaged() override;
  // A landing light on the gear is dark while the gear is up.
  bool IsLightOn() const override;
  // Not over cells of the flags that forbid it within 30 m; without an
  // ejection seat on land only below 7 m/s and in the air only from 60 m
  // up; then only when the cells within 100 m of where the airplane will be
  // in 3 s let it.
  bool CanEject() const override;
  // An ejection seat throws its pilot out faster than 2 m/s.
  bool HasEjectionSeat() const;
  // A unit leaves as from a standing airplane when the airplane lets him
  // out standing, or has no ejection seat and is at most 30 m up; else he
  // is ejected at the seat's speed and falls under a parachute.
  void LeaveVehicle(Person& unit, const Vector3& offset = Vector3(0.0f, 0.0f, 0.0f)) override;
  // Into flight along the direction (or the airplane's own): the
  // autopilot's cruise speed and height, engine on, gear up; the height.
  float StartFlying(const Vector3& direction);
  float StartFlying();
  void SetFlyInHeight(float height);
  // For an AI unit in control in states 2 to 6: land at the airport.
  void LandAt(int32_t airport);
  void AssignToAirport(int32_t airport) { homeAirport = airport; }
  void CancelLandAt();
  bool IsAwayFromRunway() const;
  void EngineOffByPilot();

  // --- airports: the approach, landing and taxiing (airplane_landing.cpp) ---
  // How a taxiing step ended.
  enum class TaxiResult { kMoving, kEndReached, kBlocked };
  // Taxi paths longer than this are cut to it.
  static constexpr size_t kMaxTaxiPoints = 256;
  // "Land" in flight: the straight-in landing when the player in control
  // is lined up for it, else the approach; the airport is the best for
  // where the airplane is and flies.
  void StartLanding();
  // "CancelLand": the approach or the landing gives way to flight.
  void CancelLanding();
  // The airport the approach and roll-out use: the ordered one, the home
  // one, the best for the airplane's side, the best of any; none without
  // airports.
  std::optional<AirfieldView> ApproachAirfield() const;
  // Flaps by forward speed, their speed bands scaled by the factor.
  void FlapsBySpeed(float forwardSpeed, float factor);
  // The gear down below 1.3 landing speeds when landing, up above 1.5.
  void GearBySpeed(float forwardSpeed, bool landing);
  // Whether the airplane is lined up for a straight-in landing at the best
  // airport: strictly to start one, relaxed to go on with it.
  bool StraightInPossible(bool relaxed) const;
  // One step along the taxi path: the wanted heading and speed, the brake
  // at its end or before an object in the way.
  TaxiResult Taxi(std::span<const Vector3> path, float deltaT);

  // --- the weapons (airplane_weapons.cpp) ---
  // The gun's wanted angles toward the world direction, within the type's
  // limits, and the mode becomes the selected weapon; whether it is aimed
  // (a guided missile always is). False for a mode that is not valid.
  bool AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& direction) override;
  // The same toward a direction in model space, for the ammunition.
  bool AimGunToward(const Vector3& modelDirection, const AmmoType* ammo);
  // The gun a step nearer its wanted angles.
  void FollowGun(float deltaT);
  // Unguided rockets along the rocket direction, bullets along the gun's,
  // anything else ahead (world space).
  Vector3 GetWeaponDirection(const TurretContextEx& context, const WeaponModePtr& mode) const override;
  // On the server only, a ready weapon's shot by its ammunition's kind.
  bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock) override;
  // Where the shot starts and where it flies: unguided rockets from the
  // left and right launchers in turn, guided missiles ahead, bullets from
  // the gun. Any other kind fires nothing ("Unknown ammo used.").
  bool MakeShot(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo, ShotLaunch& shot);
  // After a shot: a gun's muzzle flash near a camera (never on a server),
  // then the entity's after-shot step.
  bool OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo, Object* target,
               const ShotLaunch* remote) override;
  // The flash of a gun shot of the mode: its weapon type's light, the fire
  // time and a new flash texture.
  void StartGunFlash(const WeaponModePtr& mode);

  // --- the player's input (airplane_input.cpp) ---
  // The unit in control's player's replayed input flies the airplane on
  // the server; anybody else's input moves nothing.
  void ApplyDriverInput(Person& unit, float deltaT) override;
  void ResetDriverControls(Person& unit, float deltaT) override;
  // One step of a player's controls: the rudder ("HeliRudderLeft" and
  // "HeliRudderRight"), the roll ("HeliLeft", "HeliRight"), the pitch
  // ("HeliForward" noses down, "HeliBack" up), the throttle ("HeliUp",
  // "HeliDown") and the analog thrust and brake ("HeliThrottlePos",
  // "HeliThrottleNeg"). Values outside -1 ... 1 are cut to it and values
  // that are no number count as 0.
  void ManualControl(InputInterface& input, float deltaT);

  // --- the save and the updates (airplane_messages.cpp) ---
  LSError Serialize(ParamArchive& archive) override;
  // 70 for the generic class, 71 for the position, else the vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  // The entity's name, then " h=%.1f, d=%.2f" (the wanted height and the
  // dive); an airplane has no attack sweep to add.
  std::string GetDebugText() const;
  // A server never takes a client's wishes (Transport refuses its updates);
  // a client takes the server's within their ranges.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  float pilotSpeed = 0.0f;
  float pilotClimb = 0.0f;
  float pilotSide = 0.0f;
  float pilotHeading = 0.0f;
  float pilotHeight = 0.0f;
  float defPilotHeight = 100.0f;
  float pilotBank = 0.0f;
  float reactionTime = 0.5f;
  bool autoSteer = true;
  bool autoHeight = true;
  bool autoHeading = true;
  bool autoThrust = true;
  float pilotDive = 1.0f;
  int32_t planeState = kTaxiIn;
  int32_t homeAirport = -1;
  int32_t landAtAirport = -1;

 private:
  // What a step's steering reads of the airplane's motion.
  struct FlightReadings {
    Vector3 position;
    Matrix3 orientation;
    Vector3 worldSpeed;
    Vector3 acceleration;
    // Forward model-space speed and acceleration.
    float forward = 0.0f;
    float forwardAcceleration = 0.0f;
    // Above the ground or sea under the airplane, and that surface.
    float height = 0.0f;
    float surface = 0.0f;
    float heading = 0.0f;
    float pitchSine = 0.0f;
    float angleOfAttack = 0.0f;
    bool onLand = false;
  };
  // What an airport state asks of the flight controller beyond the wishes.
  struct StateSteering {
    // The pitch wish is the state's, and the elevator may be set already.
    bool pitchFromState = false;
    float pitchWish = 0.0f;
    bool elevatorDone = false;
    // The control surfaces are driven even without the autopilot's steering.
    bool surfacesAlways = false;
    // The heading errors: toward the wanted heading, within the limit
    // (negative: as the controller found them); or set by the state.
    float turnLimit = -1.0f;
    std::optional<float> headingError;
  };

  // Steps 3 to 14 of the pilot layer.
  void Steer(float deltaT);
  void FlyPilotless();
  // The airport states' steering (airplane_landing.cpp).
  StateSteering SteerAirportState(const FlightReadings& flight, float deltaT);
  StateSteering SteerStraightIn(const FlightReadings& flight);
  // The final, flare and straight-in landing step; the next state.
  int32_t LandingStep(const FlightReadings& flight, const AirfieldView& airfield, StateSteering& steering);
  // The airport index an event names: that of the runway nearest the
  // airplane; -1 without airports.
  float AirportIndexHere() const;
  // The airplane's pilot heading toward the point.
  void HeadFor(const FlightReadings& flight, const Vector3& aim);

  // Manual-control bookkeeping: when the throttle and the analog thrust
  // pair last changed by more than 0.1 and to what.
  Time throttleTime_ = Time(Time::kMin);
  float throttleValue_ = FLT_MAX;
  Time thrustPairTime_ = Time(Time::kMin);
  float thrustPairValue_ = FLT_MAX;
  bool throttlePushed_ = false;
  bool throttlePulled_ = false;
  // A taxiing airplane held by an object in its way: the speed it may go
  // at and for how many more seconds.
  float taxiSpeedLimit_ = 0.0f;
  float taxiLimitLeft_ = 0.0f;
  bool taxiPathCutReported_ = false;
};

// Puts an airplane made by a mission into flight along its direction; the
// height it flies at. 0 for any other entity.
float StartAirplaneFlight(Object& entity);

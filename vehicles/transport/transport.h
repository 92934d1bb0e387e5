#pragma once
// The base of every crewed vehicle (cars, motorcycles, tanks, ships,
// aircraft): a weapon-bearing entity with crew positions (the driver, a
// copilot, the turret tree with its gunners, cargo seats), the effective
// commander, locks, the driver position's own weapons and magazines, fuel
// and the engine switch, a radio channel, the crash and damage-alarm state
// and the sound-controller values. The operations marked "default" answer
// neutrally here and exist for the concrete vehicles and later steps.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "entities/camera_shake.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/person_get_out.h"
#include "entities/weapons_state.h"
#include "game/weapons/render_target_parameters.h"
#include "network/messages/network_links.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/crew_person_view.h"
#include "vehicles/get_in_point.h"
#include "vehicles/man_proxy.h"
#include "vehicles/optics_zoom.h"
#include "vehicles/position_weapons.h"
#include "vehicles/transport/crew_look.h"
#include "vehicles/transport/move_mode.h"
#include "vehicles/transport/sound_controllers.h"
#include "vehicles/transport/sounds_holder.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/transport/vehicle_animation_sources.h"
#include "vehicles/transport/vehicle_render_targets.h"

struct CrewLevelProxies;
class NetworkMessageUpdateTransport;
struct DoDamageResult;
class InputInterface;
class GroundContactBuffer;
class SurfaceInfo;
struct HitInfo;
class TransportType;
class TransportVisualState;
class Turret;
class VehicleRadioChannel;

// One cargo seat.
struct ManCargoItem {
  Ref<Person> man;
  bool locked = false;
  // Where its person looks.
  CrewHeadLook look;
};

// Lock states: 0 and 1 leave the vehicle open, 2 shuts out the local
// player's unit, 3 every player's unit.
inline constexpr int32_t kLockDefault = 1;
inline constexpr int32_t kLockedForPlayer = 2;
inline constexpr int32_t kLockedForPlayers = 3;
// The time stamp that stands for never.
inline constexpr int32_t kNeverTime = 2147483647;

// A get-in point in the world: where a person enters or is put when
// leaving, and the direction of the point.
struct GetInTransform {
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  // Standing at the position, facing against the direction.
  Matrix4 StandingTransform() const;
};

// A turret a person gets into and the move of its gunner getting in.
struct TurretEntry {
  Turret* turret = nullptr;
  RString getInMove;
};

// The crew moves of the user actions, by their action types.
inline constexpr int32_t kActionMoveToDriver = 26;
inline constexpr int32_t kActionMoveToPilot = 27;
inline constexpr int32_t kActionMoveToGunner = 28;
inline constexpr int32_t kActionMoveToCommander = 29;
inline constexpr int32_t kActionMoveToCargo = 30;
inline constexpr int32_t kActionMoveToTurret = 31;

// The crew position kinds a view or a door is asked for.
enum class CrewPositionKind : int32_t { None = 0, Driver = 1, Pilot = 2, Cargo = 3, Gunner = 4 };

// The model level of the resolution (an inside view's 1000, 1100, 1200);
// -1 for none.
int32_t ModelLevelOfResolution(const LODShape& model, float resolution);

// A player's aim axes as his input gives them: right and up positive.
struct AimInputRates {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

class Transport : public EntityAIFull, public IWeaponsHolder, public IGetOutTransport {
 public:
  Transport(TransportType* type, bool flag);
  ~Transport() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Transport || EntityAIFull::IsKindOf(kind);
  }
  // So a mission's lock and plate reach its vehicles, and a rider is in
  // a vehicle for the AI's eyes.
  bool IsTransport() const override { return true; }
  size_t MemorySize() const override { return sizeof(Transport); }
  const TransportType& Type() const;
  TransportVisualState& TransportState() const;

  // Clears the effective commander and the driver, lets every gunner go and
  // empties the cargo seats.
  void CleanUpCrew();
  // A hit while the engine runs sets off the damage alarm.
  void OnHit(Object* shooter, float damage, ObjectType* ammo, bool wasDestroyed) override;
  // So does a damaged hit point, before its "Dammaged" event.
  void OnHitPointDamaged(int32_t hitPoint) override;
  // After each change of damage: a vehicle destroyed now is marked so, and
  // the vehicle simulated here throws out its dead crew as its type says.
  void OnDamaged() override;

  // --- damage and destruction (transport_damage.cpp) ---
  // The crew's share of a hit on the vehicle: every cargo person (last
  // seat first), the driver and every gunner takes an own share between
  // half and all of the amount; a person killed by it is told so. A
  // vehicle that cannot be entered then arms ejectCrewTime 1.5 to 7 s
  // ahead, never later than an armed time within the next 15 s. A vehicle
  // owned elsewhere says so in one line and still hurts its crew here.
  void Damage(Object* source, float amount, const RString& ammo);
  // True when the share killed the person and its life is this machine's.
  bool DamageCrewMember(Person* person, Object* source, float amount, const RString& ammo);
  // The entity's destruction, then the crew hurt by the killer, every hit
  // point at 1 and both lights out.
  void Destroy(Object* killer, float damage) override;
  // Setting the damage below the destruction point disarms both timers.
  void SetDamage(float value, bool local) override;
  // The hull and crew amounts of an impact impulse.
  struct ImpactAmounts {
    float direct = 0.0f;
    float indirect = 0.0f;
    // An impact below both thresholds is ignored.
    bool Reaches() const { return direct >= 0.05f || indirect >= 0.03f; }
    // The server's hull and crew tests are strict.
    bool HurtsHull() const { return direct > 0.05f; }
    bool HurtsCrew() const { return indirect > 0.03f; }
  };
  ImpactAmounts ImpactDamageAmounts(float impulse) const;
  // An impact: nothing below 0.05 direct and 0.03 indirect; on the server
  // its damage at once with the responsible entity (the other's driver for
  // a vehicle, this vehicle for a static object or none), on a client the
  // request to the server.
  void DamageOnImpulse(Object* other, float impulse, const Vector3& position);
  // The server's damage of an impulse: hull damage at the position above
  // 0.05 direct, the crew's share above 0.03 indirect; nothing on a client.
  void ComputeImpulseDamage(DoDamageResult& result, Object* other, float impulse, const Vector3& position);
  // Never while alive; once dead the earlier of the death and a wreck time
  // less than 60 s ahead.
  Time GetDeathTime();
  // An empty intact vehicle belongs to no side (3); otherwise its crew's.
  int32_t EffectiveSide() const override;
  int32_t Side() const override;
  // After each damage change: a dead, or overturned and stopped, vehicle's
  // engine goes off and its lights out (a broken engine only stops); the
  // crew get out once ejectCrewTime has passed on clear ground (cargo,
  // driver, gunners, each as the type lets them); a passed wreckTime
  // destroys the vehicle once, credited to its last damager of the last
  // 60 s or else to itself.
  void UpdateDestruction();
  // The vehicle's step runs UpdateDestruction when an armed timer has
  // passed, so that a crew is put out without a further hit.
  void RunDueDestructionTimers();
  // --- contacts (transport_contacts.cpp) ---
  // One point of a touch with another entity; the touch's points share
  // the entity, and a group id tells its faces apart.
  struct TouchPoint {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Object* other = nullptr;
    int32_t group = 0;
  };
  // The impulse of one touch (points [start, end)) with the entity of its
  // first point: nothing while the two part, or while the other moves away
  // faster than half the approach; else the vehicle takes the impulse and
  // its impact damage, the other its opposite, and its size is added to
  // the sum.
  void ResolveContactImpulse(const TouchPoint* points, int32_t start, int32_t end, float& impulseSum);
  // The surface met most often among the contacts with one (the first met
  // of equal counts); none without any.
  void UpdateGroundSurface(const GroundContactBuffer& contacts);
  const SurfaceInfo* groundSurface = nullptr;
  // The driver's limb targets (left hand, right hand, left leg, right
  // leg): each limb bone's pose in the level, taken into the frame of the
  // driver's seat as its proxy's bone poses it. A limb without a bone
  // keeps its target; nothing at all without any limb bone.
  void SolveDriverIK(int32_t level, const CrewLevelProxies& proxies, std::array<Matrix4, 4>& targets);

  // --- the wreck's step (transport_wreck.cpp) ---
  // The rigid-body step of a vehicle left to itself: the crewed vehicle's
  // step, then, unless at rest, gravity, the ground, water and objects
  // through the wreck's penalty forces, the energy kept from growing while
  // nothing touches it, and rest below 0.7 m/s with a driver (1.2 m/s
  // without) on land. A speed or energy that is no number puts it at rest
  // where it is.
  void SimulateWreck(float deltaT, int32_t importance);
  // The object records a wreck's step takes at most.
  static constexpr int32_t kMaxWreckObjectRecords = 64;

  // A person put out of a destroyed vehicle steps off to its get-out
  // point when nothing stands there, else onto the vehicle, raised by its
  // bounding radius: the offset from the get-out point that does so.
  Vector3 ClearGetOutOffset(const Person& person, const Vector3& offset);
  // --- the save (transport_archive.cpp) ---
  // After the entity's members: the turrets, who sits where (links to the
  // World's persons, seated on the second pass), the locks, move mode,
  // radio, fuel, engine, hiding and the vehicle's own weapons.
  LSError Serialize(ParamArchive& archive) override;

  // --- the generic update (transport_messages.cpp) ---
  // 60 for the generic class, else the entity's.
  int32_t GetNMType(int32_t updateClass) const override;
  // Sending writes the crew, locks, fuel, engine, flags, doors and the
  // vehicle's weapons; applying moves who is aboard to their new seats,
  // takes out and seats the rest (never past the vehicle's seats and
  // doors), raises "Engine" and "Fuel" on their changes and re-parents the
  // weapons. The received commander is never applied.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The general update's error over every level up to the vehicle's, from
  // a record already cast: a kind casts its own record once and adds its
  // terms after these, in the order the chain of bases would (the sum is the
  // same to the bit). The bases' records are parts of this one.
  float TransportGeneralError(const NetworkMessage& lastSent,
                              const NetworkMessageUpdateTransport& message) const;
  // Once the vehicle's creation was sent: each turret (with what it holds
  // and its nested turrets), then the driver position's weapons and
  // magazines.
  void CreateNetworkSubobjects(NetworkSubobjectCreation& creation) override;
  // On the server every vehicle is the server's own: a player drives only
  // through its input, and no client's update of a vehicle is taken.
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;
  // A vital part taken off stops a running engine, an electrical one puts
  // the lights out.
  void OnAttachmentRemoved(EntityAI& item) override;
  void OnCargoRemoved(EntityAI& item) override;

  // --- crew positions ---
  Person* Driver() const override { return driver_.Get(); }
  // The driver setter: the driver's unit learns it drives this vehicle.
  void SetDriver(Person* person);
  Person* Copilot() const { return copilot_.Get(); }
  // Raises ControlsShifted with the new person and the one in control
  // (the copilot when set, else the driver) before the change.
  void SetCopilot(Person* person);
  Person* EffectiveCommander() const;
  void SetEffectiveCommander(Person* person) { effCommander_.Set(person); }
  int32_t CargoSeatCount() const override { return manCargo_.Size(); }
  const ManCargoItem& CargoItem(int32_t index) const { return manCargo_[index]; }
  // The seat's person changes only here, so that the count of seated
  // cargo stays true.
  void SetCargoOccupant(int32_t index, Person* person);
  void SetCargoLocked(int32_t index, bool locked) { manCargo_[index].locked = locked; }
  // The person on the seat; null for a free seat or one out of range.
  const Object* CargoSeat(int32_t index) const override;
  // The keys of the turret type whose gunner the person is; null for none.
  const TurretGetOutKeys* TurretOf(const Object& person) const override;
  const TransportGetOutKeys& TypeKeys() const override;
  // The get-out activity's questions: the precise get-out move of the
  // person's position (empty when it plays none), and the person's leaving
  // through its unit (ejected only from an air vehicle, which drops it
  // under a parachute) or, without one, at its get-out point. Nobody who
  // is no crew member of this vehicle is taken out.
  RString GetOutActionOf(const Object& person) const override;
  void UnseatPerson(Object& person, bool eject) override;
  void CloseDoor(int32_t door) override { SetDoorWanted(door, false); }
  int32_t TurretCount() const { return turrets_.Size(); }
  Turret& GetTurret(int32_t index) const { return *turrets_[index]; }
  // Whether the person holds a position of the vehicle.
  bool IsCrewMember(const Person& person) const;
  // The seats with a person on them.
  int32_t GetCargoCount() const { return seatedCargo_; }
  int32_t GetFreeCargoCount() const;
  // The person's seat index, -1 for none.
  int32_t CargoSeatOf(const Person& person) const;
  // The seat's move: `cargoAction` of the seat (the last entry past the
  // list, empty for none).
  RString GetCargoAction(int32_t seat) const;
  // The driver seat's move while hidden or turned out.
  RString DriverSeatAction() const;
  // The turret's seat move by its hidden value.
  RString GunnerSeatAction(const Turret& turret) const;
  // For the driver, `driverHiddenWanted` (the state is refreshed); for a
  // gunner whose turret hides it, the turret's wanted value.
  void SetCrewHiddenWanted(const Person& person, float value);

  // --- who drives, commands and fires (null without a unit) ---
  TurretContext GetDriverContext();
  bool FindTurret(const Person& person, TurretContext& out) override;
  bool FindTurret(TransportVisualState& state, const Person& person, TurretContextV& out);
  bool FindTurretContext(const Turret& turret, TurretContext& out);
  bool FindTurretContext(TransportVisualState& state, const Turret& turret, TurretContextV& out);
  // The first primary-gunner position, else the driver position: true.
  bool FindPrimaryGunnerTurret(TurretContext& out);
  bool FindPrimaryGunnerTurret(TransportVisualState& state, TurretContextV& out);
  bool FindPrimaryGunnerTurret(TransportVisualState& state, TurretContextEx& out);
  // The first primary-observer turret; false without one.
  bool FindPrimaryObserverTurret(TurretContext& out);
  bool FindPrimaryObserverTurret(TransportVisualState& state, TurretContextV& out);
  bool FindPrimaryObserverTurret(TransportVisualState& state, TurretContextEx& out);
  Turret* PrimaryGunnerTurret();
  Turret* PrimaryObserverTurret();
  Person* GetPrimaryGunner();
  Person* GetPrimaryObserver();
  // Null for an empty path or an index outside its list.
  Turret* FindTurretByPath(const int32_t* path, int32_t count) const;
  Person* GetDriverBrain() const;
  Person* GetCopilotBrain() const;
  Person* GetObserverBrain();
  Person* GetCommanderBrain();
  Person* GetObservingBrain();
  Person* GetTurretBrain(const TurretContext& context);
  // False only while the effective commander is a player's.
  bool HasNonPlayerCommander() const;

  // --- get-in and get-out points (world space) ---
  GetInTransform GetInPointModelTransform(const GetInPoint& pair) const;
  // Of the points, the one nearest to the place (a boat takes the one over
  // the highest ground instead).
  virtual GetInTransform NearestGetInPoint(const AutoArray<GetInPoint>& points, const Vector3& place) const;
  // The list's first point (the default point without one).
  GetInTransform FirstGetInPoint(const AutoArray<GetInPoint>* points) const;
  GetInTransform GetDriverGetInPoint(const Vector3& place) const;
  GetInTransform GetCommanderGetInPoint(const Vector3& place);
  GetInTransform GetGunnerGetInPoint(const Vector3& place);
  GetInTransform GetTurretGetInPoint(const Turret* turret, const Vector3& place) const;
  GetInTransform GetCargoGetInPoint(int32_t seat, const Vector3& place) const;
  GetInTransform GetDriverGetOutPoint(const Person& person) const;
  GetInTransform GetCommanderGetOutPoint(const Person& person);
  GetInTransform GetGunnerGetOutPoint(const Person& person);
  GetInTransform GetTurretGetOutPoint(const Person& person);
  GetInTransform GetCargoGetOutPoint(const Person& person) const;
  GetInTransform GetGetOutPointForUnit(const Person& person);

  // --- a person's get-in action: the move, the entry, the start ---
  // The type's move of a driver getting in; empty for none.
  const RString& GetDriverGetInMove() const;
  // The entry of the position nearest to the place: where the approach
  // of a person getting in there ends.
  virtual GetInTransform GetDriverEntryPoint(const Vector3& place) const {
    return GetDriverGetInPoint(place);
  }
  virtual GetInTransform GetCargoEntryPoint(int32_t seat, const Vector3& place) const {
    return GetCargoGetInPoint(seat, place);
  }
  virtual GetInTransform GetTurretEntryPoint(const Turret& turret, const Vector3& place) const {
    return GetTurretGetInPoint(&turret, place);
  }
  // The turret the vehicle gives the person getting into the wanted one,
  // with the move of its gunner getting in: the wanted turret when it is
  // this vehicle's and the person may take it now; false otherwise.
  virtual bool FindTurretEntry(const Person& person, Turret& wanted, TurretEntry& out);
  // Seats the person at the place of the get-in type (the cargo seat in
  // range, the turret this vehicle's); false when nobody was seated.
  bool StartGetIn(Object& person, int32_t actionType, Turret* turret, int32_t cargoIndex) override;

  // --- getting in and out ---
  bool GetInCommander(Person& person, bool notify = true, bool instant = false);
  bool GetInGunner(Person& person, bool notify = true, bool instant = false);
  bool GetInTurret(Turret& turret, Person& person, bool notify = true, bool instant = false);
  void GetOutDriver(const Matrix4& transform, bool keepEngine, bool notify);
  void GetOutCommander(const Matrix4& transform, bool notify);
  void GetOutGunner(const Matrix4& transform, bool notify);
  void GetOutTurret(const TurretContext& context, const Matrix4& transform, bool notify);
  void GetOutCargo(Person& person, const Matrix4& transform, bool notify);
  // Out of whichever position the person holds, to the transform; false
  // when it holds none.
  bool GetOutOfPosition(Person& person, const Matrix4& transform, bool notify);
  void EjectCrew();
  bool EjectPerson(Person& person);
  bool EjectCargo();
  bool EjectDeadPerson(Person& person);
  bool EjectDeadCargo();
  void GetOutPersonByBrain(Person& person);
  // The inventory's crew place (kind 6): row 0 column 0 the driver seat,
  // column c cargo seat c - 1 (column 0 also: the first free seat). False,
  // nobody seated, for a negative row or column or one past the seats.
  bool EnterCrewLocation(Person& person, int32_t row, int32_t column);
  bool EnterDriverSeat(Person& person);
  bool EnterCargoSeat(Person& person, int32_t column);
  // --- moving between positions ---
  // The person, seated here, moves to the position of the action (the
  // cargo seat for "MoveToCargo", the turret for "MoveToTurret"); false
  // when nothing was asked of the vehicle (refused, or no such position).
  bool ChangePosition(int32_t actionType, Person& person, int32_t cargoIndex = -1, Turret* turret = nullptr);
  bool CanChangePosition(const Person& person);
  bool CanMoveToDriver(const Person* person, int32_t compartments);
  // The vehicle class's own conditions, with "_this", "_unit" and
  // "_cargoindex" (the seat asked for); an empty condition holds.
  bool CheckDriverGetInCondition(Person& person);
  bool CheckCargoGetInCondition(Person& person, int32_t seat);
  // Whether the space at the unit's get-out point is free at 0.8 m and
  // 1.2 m; the unit's player is told when it is not.
  bool CanGetOutHere(Person& unit);

  // --- fuel and doors ---
  // Takes the amount from the tank on the process that owns the world (a
  // negative amount refuels) and answers whether fuel is left; "Fuel" is
  // raised when the tank empties or fills from empty. Elsewhere, and for
  // an amount that is no finite number, nothing changes and the answer is
  // whether fuel was left.
  bool ConsumeFuel(float amount);
  void Refuel(float amount) { ConsumeFuel(-amount); }
  float GetFuel() const override;
  // The door of the unit's crew position (the driver's, its turret's, its
  // cargo seat's or the last cargo door); -1 for none or no crew.
  int32_t DoorOfPosition(const Person& unit) const;
  // Asks the door of the unit's position to close.
  void CloseDoorOf(const Person& unit);
  // Asks a door to open or close in the current state; a door the state
  // does not have is left alone.
  void SetDoorWanted(int32_t door, bool open);
  // Asks the door of the unit's position to open.
  void OpenDoorOf(const Person& unit);
  // The lights burn only with the electrical vital parts present.
  void SetPilotLight(bool on);
  void SetCollisionLight(bool on);
  // 1 while either light burns.
  float GetLightsOn() const { return IsPilotLight() || IsCollisionLight() ? 1.0f : 0.0f; }

  // --- the storage record (transport_storage.cpp) ---
  // Behind the inventory entity's record: the fuel, the hit values, the
  // two lights (off without the electrical parts) and the phases of the
  // type's sources that keep one, by name.
  void SaveStorage(ValuePackWriter& out) const override;
  // Stored fuel above 0 replaces the tank's (within its capacity); a
  // stored phase applies to every source of its name, case ignored. A
  // record that ends early keeps what it lacks (the lights off); one whose
  // counts or names run past its end is refused whole, with a report line.
  bool LoadStorage(ValuePackReader& in) override;
  void SetAllowCrewInImmobile(bool allow);
  // The driver, or the person on cargo seat `seat` - 1, out at once: a
  // unit through its own get-out (a cargo one ejected), anybody else at
  // the position's get-out point facing away.
  void GetOutDriverNow();
  void GetOutCargoNow(Person& person, int32_t seat);
  // The removal of an inventory crew place: row and column 0 the driver,
  // else cargo seat column - 1.
  bool RemoveCrewAt(Person& person, int32_t row, int32_t column);
  // The vehicle's path starts again.
  void ResetPath() { pathIndex = -1; }

  // --- the step ---
  // The driver turns in or out at one unit a second (its move set on every
  // step of the way), the driver and the cargo persons are stepped as
  // riders with the vehicle's acceleration, the driver's limbs placed on
  // the controls at importance 0 or less, then the radio and the entity.
  void Simulate(float deltaT, int32_t importance) override;
  // Steps the weapons every crew position holds.
  void SimulatePositionWeapons(float deltaT, int32_t importance);
  // The gunners without a weapon aim by their player's input or hide with
  // their commander, player passengers look around, the commander has the
  // driver hide, and the copilot (else the driver) controls the vehicle.
  // On the server a vehicle with a driver is stepped here only in its
  // player's input steps (importance 5, which continue as 0).
  void SimulateAI(float deltaT, int32_t importance) override;

  // --- user actions and the engine ---
  // The entity's actions, then for a unit in the vehicle its get-out,
  // eject, seat moves, engine and turning in or out; for a unit outside
  // its get-in actions. "Local player" tests read the unit itself as the
  // player asking: a player's unit is the one whose request is handled.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // The get-in actions for a unit outside: none near enemies, at more than
  // 1.5 m/s, or for a player's unit at lock 3.
  void GetGetInActions(const ActionCollector& collect, Person& unit);
  // The seat moves and the manual-fire and artillery actions need no more
  // checks; the others are the entity's.
  bool CheckAction(const Action& action) const;
  // Performs an offered action for the person (the offer check has run):
  // getting in, out or ejecting, the engine, turning in or out, the seat
  // moves, manual fire and taking or handing back the controls; other
  // actions are the entity's. Nothing for a unit that is no person.
  void PerformAction(const Action& action, EntityAI* person) override;
  // Only the player whose person drives steps the vehicle with its input;
  // the others ride, their persons only counted.
  bool IsSteppedByPlayer(int32_t player) const override;
  // A riding or driving player's actions: object and surface actions are
  // the person's; every other one is a vehicle action, performed only as
  // the vehicle offers it now to the player's person seated here (a
  // sender seated elsewhere, or none, is refused).
  ActionStart StartAction(int32_t player, const InputAction& action, bool vehicleActionTaken) override;
  // Starts the engine with fuel, the vital parts present and the engine
  // intact; false, and no event, when any is missing or it runs.
  virtual bool EngineOn();
  void EngineOff();
  // An engine that ran dry runs down until the time: the engine-stopping
  // state its sound and its readers see. Set again, it ends at the new time.
  void BeginEngineStopping(Time until) {
    engineStopping_ = true;
    engineStoppingUntil_ = until;
  }
  bool EngineStopping(Time now) const { return engineStopping_ && now < engineStoppingUntil_; }
  Time EngineStoppingUntil() const { return engineStoppingUntil_; }
  // The engine's hit point; -1 (intact) for vehicles without one.
  virtual int32_t EngineHitPoint() const { return -1; }
  // The compartment bits of the person's position; 0 for no crew.
  int32_t GetPositionCompartments(const Person& person) const;

  // Copilots allowed or not; off also takes the controls back and clears
  // the copilot seat.
  void EnableCopilots(bool enable);
  // The crew leaves in order when the vehicle goes from the network.
  void DestroyObject() override;

  // --- placement, script positioning and feedback (transport_placement.cpp) ---
  // After the entity's placement the vehicle stands on the terrain: one
  // with a driver tilted to the terrain's slopes, its lowest point on the
  // ground; one without keeps its orientation, its bounding centre at the
  // terrain height.
  void PlaceOnSurface(Matrix4& transform, bool ignoreWater) const override;
  // Only the process that owns the world moves a vehicle for a script.
  bool CanBePositioned() const override;
  // The input device's force feedback from the engine's sound value: the
  // rumble and the engine's share.
  std::array<float, 2> GetForceFeedback() const;

  // --- the walks over the crew positions (true when a functor stopped) ---
  // The driver, then the cargo seats.
  bool FindCrew(ICrewFunc& func) const;
  bool FindCrew(const std::function<bool(Person&)>& func) const;
  // The driver, every gunner, then the cargo seats.
  bool IsCrewInTurret(ICrewFunc& func);
  // --- cameras of the player's view (transport_camera_hooks.cpp) ---
  bool HasRenderTargets() const { return renderTargets_.Size() > 0; }
  // Places the camera of a render target in the world: at its camera's
  // memory point looking to its direction point (one point for both looks
  // towards the model point (0, 0, 1)), or at its configured position and
  // direction when its points are not resolved; the vehicle's up is the
  // camera's. An index outside the targets changes nothing.
  void UpdateRenderTargetCamera(int32_t index);
  // The camera of the render target at the index, placed anew; the
  // identity for an index outside the targets.
  Matrix4 GetRenderTargetCamera(int32_t index);
  // The zoom hold of the camera person's position here: cleared, then set
  // while the unit holds "LockTarget" and one of the camera's two types is
  // the internal or the external one.
  void UpdateZoomHold(Person* unit, InputInterface& input);
  // The world chose a new camera type for the player's vehicle: the unit's
  // head and zoom are brought within the pilot's view limits.
  void OnCameraTypeChanged(Entity* unit) override;
  // The zoom of the position the person holds here; null for anybody else
  // (a passenger keeps no zoom of his own in the vehicle).
  OpticsZoom* ZoomOf(const Person& person);

  // --- what a crew member sees from his seat (transport_crew_optics.cpp) ---
  // The optics he looks through and how: the driver's own, a gunner's by
  // his turret, the inside ones while turned in (a vehicle that hides its
  // crew in combat with its hiding at a half or more, or one that hides
  // nobody), else the turned-out ones; nothing for anybody else.
  PackedColor GetOpticsColor(const Person& person) const;
  LODShape* GetOpticsModel(const Person& person) const;
  // Only the first view kind forces optics.
  bool GetForceOptics(const Person& person, int32_t viewKind) const;
  // The screen effects of his optics under the camera type; false when
  // there are none.
  bool GetOpticsEffects(const Person& person, int32_t cameraType, AutoArray<OpticsEffect>& effects) const;
  // The camera's place, in the model's space, at the optics point of the
  // camera unit's seat: the driver's, or his turret's inside or turned-out
  // one, times the World's camera adjustment while one is set; false for
  // anybody else, a seat without such a point, or without the camera's
  // unit seated here (always on a server).
  bool GetOpticsTransform(Matrix4& transform) const;
  // The model level the camera shows from the camera unit's seat in the
  // inside view (view kind 3); -1 for any other view, without the camera's
  // unit seated here, or without such a level.
  int32_t GetViewLevel(int32_t viewKind) const;
  // The zoom of the camera unit's position: 1 without the camera's unit
  // seated here (always on a server) or in a seat with no zoom of its own.
  float GetCameraZoomValue() const;
  // The black over the screen while a crew member turns in or out (hiding
  // 0 to 1): clear at either end, black from 0.1 to 0.4.
  static float CrewTurningFade(float hidden);
  // What the camera's unit sees over the scene in its seat: his optics
  // model tinted by its colour (only in the gunner's view), and the fade of
  // his turning in or out. Nothing without the camera's unit seated here;
  // the drawing kit draws it.
  struct CrewOverlay {
    LODShape* optics = nullptr;
    PackedColor tint;
    float fade = 0.0f;
  };
  std::optional<CrewOverlay> GetCrewOverlay() const;
  // The flag carried by the first gunner, else the first passenger, who
  // carries one.
  Texture* GetFlagTexture() const;

  // The proxies a model level draws, the crew among them: the level's own
  // proxies (those that place nobody), then one per cargo seat the level
  // places, the driver's seat when it places one, then each gunner's seat
  // it places. The geometry queries keep to the type's own proxies: the
  // crew are hit and touched through their own tests.
  int32_t CountProxies(int32_t level) const;
  // What an index of that enumeration draws and where, in the vehicle's
  // frame (the seat animated with its bone, the person's model centred on
  // it): no object for an empty seat, a driver turned in (hidden above
  // 0.1) or a gunner turned in whose turret does not show him outside.
  struct DrawnProxy {
    Object* object = nullptr;
    Matrix4 transform = kIdentityMatrix4;
  };
  DrawnProxy GetDrawnProxy(int32_t level, int32_t index) const;
  // The drawing side's walk of the level's proxies: the seated crew join
  // the scene's draw list where their seats lie (in a level of the inside
  // views every one of them, in another only those turned out; a gunner
  // turned in only when his turret shows him outside), then the type's own
  // proxies. The server draws nothing.
  void PrepareProxiesForDrawing(const Object* parent, int32_t pass, const Shape* instance, const Matrix4& transform,
                                int32_t level, int32_t flags, const ObjectDrawParameters& parameters) const override;
  // One crew member placed at his seat in the level (or, playing a precise
  // get-in, at the model's origin) joins the draw list at the level his
  // distance gives; the camera's own person at his first level.
  void DrawCrewPerson(Person& person, const ManProxy& seat, bool atOrigin, const Matrix4& vehicleTransform,
                      int32_t level, int32_t pass, int32_t flags, const ObjectDrawParameters& parameters) const;
  // The level's weapon proxies (each showing the round its magazine holds
  // there) and the attachments at its item proxies join the draw list.
  void PrepareWeaponAndAttachmentProxies(int32_t pass, const Shape* instance, const Matrix4& transform, int32_t level,
                                         int32_t flags, const ObjectDrawParameters& parameters) const;
  // The primitives the level's proxies draw at the squared distance: the
  // type's own, then the seated crew the level shows, each at the level
  // the scene gives his distance.
  int32_t CountProxyPrimitives(int32_t level, float squaredDistance, int32_t depth) const override;

  // --- what drawing the crew and the weapon proxies needs loaded first
  // (transport_crew_preload.cpp); a server's models are loaded whole, so
  // there every answer is "ready" ---
  // The entity's own, then the crew the level shows (every one in an
  // inside view, else the driver and gunners only turned out, and the
  // riders up to the first seat the level does not place) and the round
  // models of its weapon proxies, at the squared distance.
  bool PreloadProxies(int32_t level, float squaredDistance, bool withTextures) const override;
  // One crew person's level for the squared distance (the camera's own
  // person inside: his own inside-view level, seen from 0) loaded with
  // its textures and his own proxies; a person too far to be drawn needs
  // nothing.
  bool PreloadCrewPerson(const Person& person, float squaredDistance, bool outside) const;
  // Whether the rounds a mode's bullets show at the weapon proxies are
  // loaded for the camera's distance; ready for an invalid mode, a mode
  // without ammunition, a vehicle no camera sees and any other round.
  bool AreWeaponProxiesReady(const TurretContextEx& context, const WeaponModePtr& mode) const;
  // Whether the round every weapon proxy of the level shows has a level
  // loaded for the squared distance.
  bool AreWeaponProxyModelsLoaded(int32_t level, float squaredDistance) const;

  // The driver, gunner or passenger that is the entity; null when it sits
  // in no position of this vehicle.
  Person* CrewMemberOf(const Entity* entity) const;
  // The driver position (also empty), then every turret depth first.
  bool ForEachTurret(ITurretFunc& func) override;
  // The extended walk in the vehicle's current visual state.
  bool ForEachTurretEx(ITurretFuncEx& func) override { return ForEachTurretContext(TransportState(), func); }
  bool GetPrimaryGunnerTurret(TurretContext& out) override { return FindPrimaryGunnerTurret(out); }
  // The weapon animations' walk: the driver position, then every turret.
  bool VisitTurretWeapons(FindWeaponsFunc& find) const override;
  bool ForEachTurretVisualState(TransportVisualState& state, ITurretFuncV& func);
  bool ForEachTurretContext(TransportVisualState& state, ITurretFuncEx& func);
  // The crew's network objects, then the entity's own children.
  bool ForEachChildren(const std::function<bool(NetworkObject&)>& func) const;
  // Every walk over the vehicle's inventory goes on into the driver's and
  // then each cargo seat's person's; the gunners are the turrets'.
  int32_t InventoryOccupantSeats() const override { return 1 + manCargo_.Size(); }
  EntityAI* InventoryOccupant(int32_t seat) const override;
  // What travels to a client with the vehicle: its items, driver and cargo
  // riders, the driver position's weapons and magazines, then every gunner
  // and turret's weapons and magazines down the turrets, who all have the
  // vehicle as their parent.
  void VisitInventoryChildren(const std::function<void(Entity&)>& visit) const override;
  // The vehicle's replicated tree: the vehicle, its turrets (nested ones
  // after their parent), then what travels with it. A player who comes
  // near the vehicle receives its turrets right after it, before the
  // gunners and weapons that name them.
  void VisitHierarchy(const std::function<void(NetworkObject&)>& visit) override;
  bool IsCrewed();
  void ExplosionBlindEffect(float strength, const HitInfo* hit, const Vector3& position);

  // --- the weapons holder of the driver position ---
  EntityAI& WeaponsOwner() override { return *this; }
  bool ForEachWeapon(WeaponItemVisit visit) const override { return driverItems_.ForEachWeapon(visit); }
  bool AddWeapon(EntityAI& weapon) override;
  bool RemoveWeaponByName(const char* className) override { return driverItems_.RemoveWeaponByName(className); }
  bool RemoveAllWeapons(WeaponItemVisit accept) override;
  bool RemoveAllWeaponsQuietly() override;
  bool ForEachMagazine(WeaponItemVisit visit) const override { return driverItems_.ForEachMagazine(visit); }
  bool AddMagazine(EntityAI& magazine) override;
  bool RemoveItem(EntityAI& item) override { return driverItems_.RemoveWeapon(item) || driverItems_.RemoveMagazine(item); }
  bool RemoveMagazineByName(const char* className) override { return driverItems_.RemoveMagazineByName(className); }
  bool RemoveMagazines(WeaponItemVisit accept) override;
  void GetCurrentWeapon(WeaponModePtr& out) const override { driverItems_.GetCurrentWeapon(out); }
  void SetCurrentWeapon(const WeaponModePtr& mode) override { driverItems_.SetCurrentWeapon(mode); }
  WeaponsState* GetWeaponsState() override { return &weaponsState_; }
  const WeaponsState& Weapons() const { return weaponsState_; }
  PositionWeapons& DriverItems() { return driverItems_; }
  const PositionWeapons& DriverItems() const { return driverItems_; }

  // --- the vehicle's own operations ---
  virtual void SetDriverPhysicsLocal(bool local) {}
  // Each turret's stabilisation step with its visual state, as the
  // vehicle's frame changes from the old transform to the new one (a
  // simulation step or a received position).
  virtual void TurretsUpdate(const Matrix4& oldTransform, const Matrix4& newTransform);
  virtual float GetEngineRpm(int32_t engineIndex) const { return 0.0f; }
  virtual float GetApu() const { return 0.0f; }
  virtual bool HasBatteries() const { return false; }
  virtual float GetStarterRpm(int32_t engineIndex) const { return 0.0f; }
  virtual float GetMotorDamage() const { return 0.0f; }
  virtual float GetTransmissionDamage() const { return 0.0f; }
  virtual float GetRotorBrake() const { return 0.0f; }
  virtual float GetRandomizer() const { return randomizer; }
  virtual float GetCamPosValue() const;
  virtual float GetThrust() const { return 0.0f; }
  virtual float GetEngineOnValue() const { return engineOff ? 0.0f : 1.0f; }
  virtual float GetRotorSpeed() const { return 0.0f; }
  virtual float GetRotorThrust() const { return 0.0f; }
  virtual Vector3 GetAngularVelocity() const { return Vector3(0.0f, 0.0f, 0.0f); }
  virtual float GetFlaps() const { return 0.0f; }
  virtual float GetGear() const { return 0.0f; }
  virtual float GetRotPos() const { return 0.0f; }
  virtual float GetSignedForwardSpeed() const;
  virtual float GetSpeedKmh() const;
  // The ground surface's weight of a kind (0 grass, 1 rock, 2 sand, 3 mud,
  // 4 gravel, 5 asphalt); 0 without a surface or for another index.
  virtual float GetSurfaceValue(int32_t index) const;
  virtual Vector3 GetDefaultDirection() const { return Vector3(0.0f, 0.0f, -1.0f); }
  virtual float GetGMeterZ() const;
  virtual float GetSpeedInstrument(const TransportVisualState& state) const;
  virtual float GetRpmInstrument(const TransportVisualState& state) const { return 0.0f; }
  virtual float GetDrivingWheelInstrument(const TransportVisualState& state) const { return 0.0f; }
  // The dashboard instrument's value for the state being animated (angles
  // in radians, heights in metres, accelerations in g).
  virtual float GetInstrumentValue(VehicleInstrument instrument, const TransportVisualState& state) const;
  // The fuel of the current state as a share of the type's capacity; 0
  // without a capacity.
  float GetFuelFraction() const;
  // The model level of the inside view of a position kind; -1 for none.
  virtual int32_t GetInsideViewLevel(CrewPositionKind kind) const;
  // What the vehicle shows on a level of its model (transport_level_animation.cpp):
  // the dashboard and the front lights lit while a light is on, a light's
  // glass damaged from half its damage and ruined at all of it, and the
  // damage warning blinking once a second while the alarm sounds; then the
  // entity's own animation.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // Whether an inside view of the level (cargo 1200, gunner 1000, pilot
  // 1100) seen from inside casts its crew's shadows, with the diffuse and
  // ambient factors of that view; false elsewhere, both factors 1.
  bool GetInsideViewShadow(int32_t level, bool inside, float& diffuse, float& ambient);

  // --- the camera's views (transport_camera_views.cpp) ---
  // What a machine with a camera shows of the person the World's camera
  // is on, when he sits here: the view of his position (the driver's
  // pilot view, a gunner's turned-out view, the cargo view; the optics for
  // camera type 1), its level of the model, and which camera types he may
  // use. A server has no camera: with no camera person they answer as any
  // object (its own view limits, the outside level 0).
  // The camera unit as a person, when it is one.
  const Person* CameraPerson() const;
  // The initial heading, pitch and field of view (radians) of the view
  // kind; 1 is the vehicle's optics.
  ObjectView GetInitialView(int32_t viewKind) const override;
  // The view clamped to the limits of the view kind; a gunner turned out
  // who may fire from there looks along his gun (heading and pitch 0).
  void LimitView(int32_t viewKind, ObjectView& view) const override;
  // The model level the camera of the type shows: the turret's turned-in
  // or turned-out level, the outside (0) for a person turned out of a
  // vehicle that hides its crew in combat, the gunner's level (1000) for
  // the optics, else the position's inside view.
  int32_t GetCameraViewLevel(int32_t cameraType);
  // The point the camera person aims from: a gunner whose view follows
  // his weapon, the weapon's; a person without control of the vehicle (or
  // a copilot), the camera's; else the vehicle's. False without a camera
  // person (or a camera to take the point from).
  bool GetCameraAimPosition(Vector3& position);
  // The camera of type 1 stays on the primary gunner's optics; every other
  // is detached from the vehicle.
  bool IsCameraDetached(int32_t cameraType);
  // A driver without control of the vehicle has no free inside or outside
  // camera.
  bool IsDriverCameraFree(int32_t cameraType);
  // The driver may use camera types 0 to 2; anybody else 1 and 2, and 0
  // only where he is not hidden in combat or may fire turned out.
  bool IsCameraTypeAvailable(int32_t cameraType);
  // The textures of the position kind's inside view asked to load, when
  // the model has that level loaded (transport_crew_preload.cpp). The
  // sight overlays its "driverCanSee" or "gunnerCanSee" asks for are the
  // drawing kit's own and not loaded here.
  virtual void PreloadInsideView(CrewPositionKind kind);

  // --- the crew camera (transport_crew_camera.cpp) ---
  // Where the camera sits for the camera person, seated here, with every
  // camera type but the optics: in the model's space, at his eye in his
  // seat (the seat animated with its bone, his head's turn applied), or
  // for the outside camera at the model's reference point. False without
  // a camera person, for a level the camera shows that the model lacks,
  // and for a seat the level does not place.
  bool GetCrewCameraTransform(Matrix4& transform, int32_t cameraType) const;
  // The camera's place in the model's space for the type: the optics' for
  // type 1 where the seat has optics, else the crew camera's, else the
  // model's origin.
  Matrix4 GetCameraOffset(int32_t cameraType) const;
  // The camera of the type split into the vehicle's transform and the
  // camera's place on it: a gunner's camera turned to his weapon (or his
  // turret's view), a driver turned in looking ahead, then turned along
  // the person's look, moved by his head and leaned, and the World's
  // camera effects applied.
  struct CameraTransforms {
    Matrix4 vehicle = kIdentityMatrix4;
    Matrix4 camera = kIdentityMatrix4;
  };
  CameraTransforms GetCameraTransforms(int32_t cameraType) const;
  // The two composed, the world transform of the camera.
  Matrix4 GetCameraTransform(int32_t cameraType) const override;
  // The world point the camera person's eye sees from: a gunner who looks
  // through optics or is turned out, his turret's optics (else weapon)
  // point; anybody else his head; the vehicle's position without a camera
  // person here.
  Vector3 GetCameraEyePosition() const;
  // The outside camera's offset from the vehicle: the type's group camera
  // position for view kind 3, its "extCameraPosition" for any other.
  Vector3 GetExternalCameraPosition(int32_t viewKind) const;
  Vector3 GetCameraPosition(int32_t cameraType) const override { return GetExternalCameraPosition(cameraType); }
  // Whether the object is the World's player-controlled entity.
  bool IsPlayerControlled(const Object& object) const;
  // Where the observing brain sees from when it is the driver's: the
  // driver's eye point, head point and eye direction turned into the
  // vehicle's model space; none for anybody else (or a driver without a
  // body), when the asker takes the vehicle's own points.
  std::optional<CrewViewPoints> GetDriverViewPoints() const;
  // Asks the door of the unit's position to open and answers whether it
  // is open (phase above 0.99); true for a position without a door, false
  // for a door the state lacks.
  virtual bool OpenPositionDoor(const Person& unit);
  // The same for a turret given, else a cargo seat (kind Cargo), else the
  // driver's door.
  virtual bool OpenPositionDoorFor(CrewPositionKind kind, const Turret* turret, int32_t index);
  // No ground cell within 5 m carries flag 2, or flag 4 without flag 8.
  virtual bool IsClearGround() const;
  // Whether a crew member may leave by ejection where the vehicle is now;
  // anywhere at this level.
  virtual bool CanEject() const { return true; }
  // Whether the crew member may start getting out now; a vehicle whose
  // cabin must open first may refuse (and start opening it).
  virtual bool LetsOut(const Person& unit) { return true; }
  virtual void ApplyDriverInput(Person& unit, float deltaT) {}
  virtual void ResetDriverControls(Person& unit, float deltaT) {}
  // A player gunner's aim input turns the turret: on a server the gunner's
  // player is taken to look through the gunner's view, so his aim axes
  // turn the turret rather than a free look. Through a free view the
  // gunner's head turns instead, and the turret follows it when its type
  // follows the free look, else holds its wanted aim.
  virtual void AimTurretByInput(const TurretContextEx& context, float deltaT);
  // The same within the turret's turned-out view, where the free look is
  // the rule for a copilot (who never turns the turret) and for a turret
  // that is not stabilised; the gunner's default action fires the current
  // weapon, except on the server, which takes a player's shots only as
  // his checked fire requests.
  virtual void AimTurretByInputLimited(const TurretContextEx& context, float deltaT);
  // Both steps from the input given.
  void AimTurretBy(const TurretContextEx& context, InputInterface& input, float deltaT);
  void AimTurretLimitedBy(const TurretContextEx& context, InputInterface& input, float deltaT);
  // A player's cargo person turns its head by its look input within the
  // cargo view; nothing for a vehicle hidden or marked for deletion. Off
  // the server the person-view key toggles the World's person view.
  virtual void LookAroundCargo(Person& unit, float deltaT);
  void LookAroundCargoBy(Person& unit, InputInterface& input, float deltaT);
  // The look step of a crew person: the rates negated and capped, then,
  // for a person with a seat here, its head turned within the limits.
  void ApplyLookInput(float horizontal, float vertical, float deltaT, const ViewPars& limits, Person* unit);
  // The look of the driver's, a cargo seat's or a turret's person; null
  // for anybody else.
  CrewHeadLook* LookOf(const Person& person);
  // The heads of the AI driver and AI cargo persons turn (pitch 0) to the
  // direction their units watch, within their positions' views; a player's
  // person, or one whose unit watches nothing, keeps its head.
  void ResetCrewViews();
  // The gunner's input turns the context's turret (see `Turret::TurnBy`);
  // given angles in the context's frame become its wanted aim in the
  // world. Both do nothing without a turret.
  virtual void TurnTurretBy(const TurretContextEx& context, float vertical, float horizontal, float deltaT);
  virtual void TurnTurretTo(const TurretContextEx& context, float elevation, float turn);
  // Whether the gunner's view is free of the weapon (the turret is not
  // aimed by his view) for the camera he looks through.
  bool IsGunnerViewFree(const TurretContextEx& context, int32_t cameraType) const;
  // The vehicle's own free-view answer; none at this level.
  virtual bool IsFreeViewOfVehicle(const TurretContextEx& context) const { return false; }
  // Every turret's current angles turn towards its wanted aim for the time.
  void TurnTurretsTowardsWanted(float deltaT);
  virtual void SetRemoteDriverControls(float deltaT) {}
  // The placement's transform as the bone of its proxy poses it in the
  // state and level; unchanged for a proxy without a bone.
  virtual void AnimateCrewPlacement(const TransportVisualState& state, int32_t level, const ManProxy& placement,
                                    Matrix4& transform) const;
  virtual float GetDriverAnimSpeed() const { return 1.0f; }
  virtual Vector3 GetModelReferencePoint() const;
  // Set the value to 1 and answer 0 until the engine sounds exist.
  virtual float GetRpmSoundValue(float& value) const;
  virtual float GetSpeedSoundValue(float& value) const;
  // The frequency into `frequency` (1 when it fails) and the volume (0 when
  // it fails) of one continuous sound over the controller values.
  virtual float EvaluateSoundPars(const SoundParsEx& pars, float& frequency, const float* controllers) const;
  // An event sound's expression, 0 when it fails.
  virtual float EvaluateSoundEvent(const SoundEventPars& pars, const float* controllers) const;
  virtual Vector3 GetForwardAxis() const { return Vector3(0.0f, 0.0f, 1.0f); }
  virtual Vector3 GetCrashDirection() const { return Vector3(0.0f, -1.0f, 2.0f); }
  // The copilot when one sits in, else the driver.
  virtual Person* GetDrivingBrain() const;
  virtual bool IsHalted() const;
  // The place itself, facing away from the vehicle.
  virtual GetInTransform GetDefaultGetInPoint(const Vector3& place) const;
  virtual Vector3 PredictPosition() const;
  // True when the person took the seat; a person holding a seat of this
  // vehicle already changes seats through the crew moves instead.
  virtual bool GetInDriver(Person& person, bool notify = true, bool instant = false);
  // A negative seat takes the first free one (or one holding the dead).
  virtual bool GetInCargo(Person& person, int32_t seat, bool notify = true, bool instant = false);
  virtual bool CanBeEntered() const;
  virtual bool CanBeEnteredAtAll() const;
  virtual bool CannotBeEntered() const { return !(CanBeEntered() && CanBeEnteredAtAll()); }
  // Whether the position can be taken now: the vehicle enterable, the
  // position free (nobody there, or the dead), not locked, and the person
  // knowing the position's move.
  virtual bool CanGetInDriver(const Person& person) const;
  virtual bool CanGetInPrimaryGunner(const Person& person) const;
  virtual bool CanGetInObserver(const Person& person) const;
  virtual bool CanGetInTurret(const Turret& turret, const Person& person) const;
  // The cargo seat the person would take: the wanted one when it is free,
  // else the first empty one, else the first holding the dead; -1 for none.
  virtual int32_t CanGetInCargo(const Person& person, int32_t seat) const;
  virtual bool CanGetInAnywhere(const Person& person) const;
  // The driver or a gunner hidden in the state (above 0.1); anybody else
  // when it has no unit.
  virtual bool IsPersonHidden(TransportVisualState& state, const Person& person);
  // Whether the person sits inside (hidden, or in a vehicle that hides
  // nobody), as sound and sight treat it.
  bool IsPersonInside(const Person& person) const;
  // Whether the person's own view of the vehicle is its inside one: the
  // driver or a gunner as IsPersonInside says, a gunner only when the
  // turret does not show him in the outside view, anybody else seated in
  // the vehicle.
  bool SeesInsideView(const Person& person) const;
  Person* GetObserverPerson() const;
  // The world's local player (the camera and sound sense of it; a request's
  // sender is judged by its own unit) among the crew that sees or controls.
  bool IsLocalPlayerCrew() const;
  bool IsLocalPlayerControlling() const;
  // Muffles a sound for a listener inside (kind 0 and 2) or outside (kind
  // 1) by the type's factors; a listener that is no entity counts as
  // inside. Kind 2 muffles by at most 0.5 and 0.8.
  void ApplySoundOcclusion(const Entity* listener, float& occlusion, float& obstruction, int32_t kind) const;
  virtual bool IsAbleToFire(const TurretContext& context) const { return false; }
  // Whether the position can fire: a unit alive, asleep or unconscious
  // among its gunner, the observing unit, the driver and the turret's
  // assigned gunner; a weapon or a magazine in its weapons; the vehicle
  // enterable.
  bool CanFire(const TurretContext& context);
  bool CanAnyTurretFire();
  // With manual fire whether an observing unit exists, else whether the
  // position's person has a unit.
  bool HasGunnerUnit(const TurretContext& context);
  // The mode is selected for the position only by its own gunner, or by
  // anybody for the primary gunner's turret while fire is manual.
  void SelectWeaponMode(const Person* unit, const TurretContextEx& context, const WeaponModePtr& mode);
  // Whether the requester may use the position's weapon in that way (kind
  // 0 fire, 1 the cursor): only the observing unit or the position's own
  // unit, and only where the position's optics show a cursor for kind 1.
  bool CanUseWeapon(const TurretContext& context, const WeaponModePtr& mode, int32_t useKind, const Person* requester);
  // Whether the person may control the position's weapon: not the driver
  // while another observes and commands, not a turned-out gunner who may
  // not fire so, and nobody but the cursor while the driver controls the
  // vehicle.
  bool CanControlWeapon(const TurretContext& context, const Person* unit, int32_t useKind, const Person* person);
  // A gunner hidden inside a vehicle that hides its crew in combat fires
  // only from a turret that lets a gunner inside fire.
  bool MayContextFire(const TurretContextEx& context) override;
  // Whether the seat of the kind has countermeasures to launch: the driver
  // or pilot (and no seat) launches none, a cargo seat or a gunner does,
  // unless the vehicle says otherwise.
  virtual bool HasCountermeasures(CrewPositionKind kind) const {
    return kind == CrewPositionKind::Cargo || kind == CrewPositionKind::Gunner;
  }
  // The missile model shown at the model's missile proxy `index`, from the
  // primary gunner turret's magazines, then the vehicle's own; null for
  // an empty proxy or one no magazine fills.
  const LODShape* GetMagazineProxyShape(int32_t index);
  // A turret with a table of set distances lifts the aim by the drop its
  // computer finds at the turret's distance (the table's last for an index
  // beyond it), over that distance.
  Vector3 CorrectAimForBallistics(const TurretContextEx& context, const WeaponModePtr& mode,
                                  const Vector3& direction) const override;
  // The unit leaves the vehicle, stepping off by the offset; the vehicle
  // is marked for an update.
  virtual void LeaveVehicle(Person& unit, const Vector3& offset = Vector3(0.0f, 0.0f, 0.0f));
  // Called with true when a driver takes the seat on the server, false
  // when it leaves; the car keeps it.
  virtual void SetDriverPresent(bool present) {}
  // The aim axes of a crew person's player input; none at this level.
  virtual AimInputRates ReadAimInput(InputInterface& input) const { return AimInputRates{}; }
  // The head-look axes of a crew person's player input, each within
  // -1 ... 1; none at this level.
  virtual AimInputRates ReadHeadLookInput(InputInterface& input) const { return AimInputRates{}; }
  // Whether the input pressed the person-view key (taking the press) or
  // holds the default action; never at this level.
  virtual bool ReadPersonViewPressed(InputInterface& input) const { return false; }
  virtual bool ReadDefaultAction(InputInterface& input) const { return false; }
  virtual RString GetPlateText() const { return RString(); }
  virtual void SetPlateText(const RString& text) {}
  // --- the vehicle as a combat object (transport_combat_answers.cpp) ---
  // The type's cost and the cost of every person aboard.
  float GetCost();
  // The crew may be hit through the hull: they hide in combat or are
  // vulnerable.
  bool CanCrewBeHit() const;
  // A bullet whose hit times the inverse armour is below a half aims at
  // the exposed crew member whose seat lies nearest in angle to the attack
  // direction (the hull's aim point when none is exposed); any other round
  // at the hull.
  Vector3 GetAimPointFor(const Matrix4& world, const AimRound& round, const Vector3& attackDirection) const override;
  Vector3 GetExposedCrewAimPoint(const Matrix4& world, const Vector3& attackDirection) const;
  // A driver sits in the vehicle and is that player's.
  bool IsDrivenByPlayer(int32_t player) const;
  // Crash damage at a model point, scaled by the inverse armour, from the
  // driver (the vehicle itself without one); a radius not above 0 is the
  // model's. Only the vehicle's owner applies it.
  void ApplyCrashDamage(float amount, const Vector3& modelPosition, float radius);
  // Whether the attached item may be taken off: a listed vital part stays
  // while the engine runs (engine parts) or a light burns (electrical
  // parts), as long as the list names no fewer of its type than are
  // attached.
  bool CanRemoveFromLocation(const EntityAI& item) const;
  // Every vital slot holds an attachment and the cargo holds an item of
  // every named vital part.
  virtual bool EngineVitalPartsPresent() const;
  virtual bool ElectricalVitalPartsPresent() const;

  // --- fields ---
  MoveMode moveMode = MoveMode::Formation;
  bool damageAlarm = false;
  bool manualFire = false;
  bool engineOff = true;
  bool driverLocked = false;
  bool driverFreelook = false;
  bool destroyedLatched = false;
  OpticsZoom zoom;
  Vector3 slingloadForce{0.0f, 0.0f, 0.0f};
  float soundsMaxDistance = 0.0f;
  int32_t lock = kLockDefault;
  float randomizer = 0.0f;
  bool unLockedControls = false;
  bool enableCopilots = true;
  int32_t crashSoundKind = 0;
  float crashSoundVolume = 0.0f;
  int32_t crashSoundTime = 0;
  bool allowCrewInImmobile = false;
  Time damageAlarmTime;
  float lastContactSpeed = 0.0f;
  float crashImpulse[3] = {0.0f, 0.0f, 0.0f};
  float crashMaterialCount[3] = {0.0f, 0.0f, 0.0f};
  float lastEnergy = 0.0f;
  bool lastInContact = false;
  int32_t pathIndex = -1;

  // --- sound ---
  // The first sound update's holders: one per group of the type's sounds,
  // and the engine start and stop holder; nothing when they exist.
  void CreateSoundHolders();
  // Sound is suspended: the looped damage sound and the start and stop
  // holder go; the next sound update makes them again.
  void SuspendSound();
  // The vehicle's sound step, for a listener inside it or not: the holders
  // made on the first step, the engine's start and stop sound, the looped
  // damage alarm, the get-in or get-out sound moved along, the crash the
  // collision steps asked for (none within a second of the last), the
  // turrets' servos. A scene without output starts nothing.
  void Sound(bool inside, float deltaT) override;
  // Every sound of the vehicle released; the next step makes them again.
  void UnloadSound();
  // The engine's start sound while it runs, else its stop sound, heard
  // inside or outside.
  const SoundPars& SelectEngineSoundPars(bool inside) const;
  const AutoArray<Ref<SoundsHolder>>& SoundsHolders() const { return soundsHolders_; }
  StartStopHolder* GetStartStopHolder() const { return startStopHolder_.Get(); }
  // The get-in or get-out sound while it plays; none starts beside it.
  bool GetInOutSoundPlaying() const { return getInOutWave_ != nullptr && !getInOutWave_->IsFinished(); }
  // Starts the sound through the sound scene unless one plays already.
  void PlayGetInOutSound(const SoundPars& pars);

  VehicleRadioChannel* Radio() const { return radio_.get(); }
  // One record per render target of the type that has a camera, each on
  // its own copy of the description (the type reads them anew whenever its
  // model is bound again); shared with the World's sources.
  const AutoArray<Ref<render_targets::R2TTgtPars>>& RenderTargets() const { return renderTargets_; }
  const AutoArray<float>& SoundControllerValues() const { return soundControllerValues_; }
  // Measures the 31 sound controllers, in their order, once per step where
  // the sound scene has output. The
  // eight of an aircraft's cockpit (apu to rotorBrake) are only heard by
  // the camera's unit inside this vehicle, and are 0 otherwise.
  void EvaluateSoundControllers();

 private:
  LSError SerializeCrew(ParamArchive& archive);
  void WriteUpdate(NetworkMessageUpdateTransport& message) const;
  void ApplyCrewUpdate(const NetworkMessageContext& context, const NetworkMessageUpdateTransport& message);
  void ApplyStateUpdate(const NetworkMessageContext& context, const NetworkMessageUpdateTransport& message);
  // While the engine runs on an intact vehicle, for five seconds.
  void RaiseDamageAlarm();
  void AfterPartTaken();
  void MoveDriverHiding(float deltaT);
  // Whether the step has nothing to do beyond the driver's hiding: no crew,
  // radio or weapon in any position, and the inherited step idle.
  bool StandsIdle() const;
  // The step of a vehicle that is not standing idle: its crew, radio,
  // position weapons and the inherited step.
  void SimulateOccupied(float deltaT, int32_t importance);
  // The driver and the cargo riding along, the driver's limbs on the controls.
  void SimulateCrew(float deltaT, int32_t importance);
  // The vehicle's acceleration and pending impulse in its model space.
  Vector3 CrewAcceleration() const;
  void PlaceDriverLimbs();
  // The unit drives with its input, or the controls rest while it may not.
  void ControlByUnit(Person& unit, float deltaT);
  bool VisitVehiclesCargo(ICrewFunc& func) const;
  Person* DriverOrBestCommander();
  struct CrewPosition;
  Person* Occupant(const CrewPosition& position) const;
  void SetOccupant(const CrewPosition& position, Person* person);
  void SwapPositionOccupants(const CrewPosition& target, const CrewPosition& current);
  bool CommandAllowsMove(const Person& person);
  // The effective commander after a get-in at the position (0 the
  // driver, a turret's commanding value, the lowest float for cargo).
  void ChooseEffectiveCommander(Person& person, float threshold, bool cargo, bool turret);
  void LeaveOtherVehicle(Person& person);
  void OnGotIn(Person& person, bool notify, const char* positionName);
  void GetOutAny(const Matrix4& transform, Person& person, bool notify, const char* positionName,
                 const RString& getOutAction);
  bool GetInTurretPosition(Turret* turret, Person& person, bool notify, bool instant, const char* positionName);
  void GetOutTurretPosition(Turret* turret, const Matrix4& transform, bool notify, const char* positionName,
                            bool clearsManualFire);
  void PutInCrewLocation(Person& person, int32_t column);
  void PutOnGround(Person& person, const Matrix4& transform);
  bool VitalPartsPresent(const AutoArray<int32_t>& slots, const AutoArray<RString>& names) const;

  // Members go in the reverse of this order: the sound members before the
  // crew links, the holders of the sounds after them.
  WeaponsState weaponsState_;
  bool engineStopping_ = false;
  Time engineStoppingUntil_ = Time(Time::kMin);
  AutoArray<Ref<SoundsHolder>> soundsHolders_;
  CrewHeadLook driverLook_;
  // What a parked vehicle's step reads of its own lies side by side from
  // the driver's weapons to the destruction timers: most vehicles stand
  // empty, and their step is bound by the lines it touches.
  PositionWeapons driverItems_;
  Ref<Person> driver_;
  Ref<Person> copilot_;
  // The step reads this, not the seats.
  int32_t seatedCargo_ = 0;
  AutoArray<Ref<Turret>> turrets_;
  std::unique_ptr<VehicleRadioChannel> radio_;

 public:
  float driverHiddenWanted = 0.0f;
  // For a writer of the driver's hiding in the visual state: the next
  // step reads it again, even if the wanted value is the one it reached.
  void ForgetSettledHiding() { hidingSettledAt_ = std::numeric_limits<float>::quiet_NaN(); }
  int32_t ejectCrewTime = kNeverTime;
  int32_t wreckTime = kNeverTime;

 private:
  // The wanted hiding the driver's hiding last reached, or no number. While
  // the wanted value still equals it, the step has no hiding to move and
  // leaves the separately stored visual state unread (most vehicles stand
  // parked): any writer of the wanted value is seen by the comparison, and
  // each writer of the hiding itself forgets it.
  float hidingSettledAt_ = std::numeric_limits<float>::quiet_NaN();
  // The type's driver seat hides its driver in combat: kept beside the
  // wanted hiding so that a parked step does not fetch the type for it.
  bool hidesDriverInCombat_ = false;
  AutoArray<ManCargoItem> manCargo_;
  NetworkTrackerRef effCommander_;
  std::unique_ptr<PlayingSound> getInOutWave_;
  std::unique_ptr<PlayingSound> damageAlarmWave_;
  // The last crash sound, held while it plays.
  std::unique_ptr<PlayingSound> crashWave_;
  Ref<StartStopHolder> startStopHolder_;
  AutoArray<Ref<render_targets::R2TTgtPars>> renderTargets_;
  AutoArray<float> soundControllerValues_;
};

// The turret state at the path in the vehicle's visual state; null for an
// empty path or an index outside its list.
TurretVisualState* FindTurretStateByPath(const TransportVisualState& state, const int32_t* path, int32_t count);

// The vehicle whose crew holds the person: the vehicle it moved into (its
// hierarchy parent), else the one its crew place names; null on foot.
Transport* SeatedVehicleOf(const Person& person);

/*
 * Holds what a crewed vehicle adds to its entity: crew seats and turrets, reactions to damage and
 * lost parts, the driver's weapons, motion readings and sound holders. The constructor copies
 * settings from the vehicle type and builds turrets, render targets and controller values from it;
 * the destructor empties the seats. Damage and removal handlers combine the base class's handling
 * with the vehicle's own, such as the alarm, ejecting the dead or stopping the engine. Most
 * readings are worked out on request from the current visual state.
 */
#include "vehicles/transport/transport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "entities/cargo.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "landscape/scenery.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/clear_ground.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/vehicle_radio.h"
#include "vehicles/vehicle_world.h"

namespace transport {
namespace {

// Negative, so a new vehicle's alarm time lies a minute before the current game time, while a hit
// sets it five seconds ahead.
constexpr int64_t kDamageAlarmLeadMs = -60000;
constexpr int64_t kDamageAlarmHitMs = 5000;

DestructType VehicleDestructType(DestructType configured) {
  return configured == DestructType::Default ? DestructType::Engine : configured;
}

// The resolutions of the inside-view levels.
constexpr float kGunnerViewResolution = 1000.0f;
constexpr float kPilotViewResolution = 1100.0f;
constexpr float kCargoViewResolution = 1200.0f;


// The first turret type of the primary gunner.
class PrimaryGunnerType : public ITurretTypeFunc {
 public:
  bool operator()(const TransportType&, const TurretType& type, const AutoArray<int32_t>&) override {
    if (!type.primaryGunner) return false;
    found = &type;
    return true;
  }
  const TurretType* found = nullptr;
};

// The model-space velocity of the vehicle's current state.
Vector3 ModelSpeed(const EntityVisualState& state) { return state.ModelSpeed(); }

// The turret of the tree whose gunner the person is; null for none.
const Turret* TurretOfGunner(const Turret& turret, const Object& person) {
  // Depth first, with the turret itself before its nested ones. Gunners are compared by identity,
  // so an empty seat matches nobody.
  if (turret.Gunner() == &person) return &turret;
  for (int32_t i = 0; i < turret.NestedCount(); ++i) {
    if (const Turret* const found = TurretOfGunner(turret.Nested(i), person)) return found;
  }
  return nullptr;
}

}  // namespace
}  // namespace transport

Transport::Transport(TransportType* type, bool flag)
    : EntityAIFull(type != nullptr ? type->GetShape() : nullptr, type, CreationRecord{}),
      weaponsState_(*this),
      driverItems_(*this, true) {
  using namespace transport;
  // Without a type only the initializers take effect, since everything below reads from it.
  if (type == nullptr) return;
  driverFreelook = type->driverFreelook;
  zoom.Reset();
  randomizer = GlobalRandomGenerator().RandomFloat();
  driverHiddenWanted = type->hideProxyInCombat ? 1.0f : 0.0f;
  hidesDriverInCombat_ = type->hasDriver && type->hideProxyInCombat;
  radio_ = CurrentVehicleRadio().MakeChannel(*this);
  damageAlarmTime = GlobalGameTime.AddMilliseconds(kDamageAlarmLeadMs);
  // The scripts reach a vehicle's natives through their "Transport" class
  // once they bind one.
  AttachToNativeClass("Transport");
  zoom.Init(type->viewOptics);
  SetDestructType(VehicleDestructType(type->GetDestructType()));
  SetDriver(nullptr);
  manCargo_.Resize(type->transportSoldier);
  turrets_.Realloc(type->TurretTypeCount());
  for (int32_t i = 0; i < type->TurretTypeCount(); ++i) {
    // Turret i is built from turret type i, so both lists share one numbering.
    turrets_.Add(Ref<Turret>(new Turret(type->GetTurretType(i), *this)));
  }
  // The fire effects come with the weapons layer; `flag` chooses them there.
  static_cast<void>(flag);
  weaponsState_.LoadFireEffects(*type, this, false);
  allowCrewInImmobile = false;
  for (const render_targets::R2TTgtDescription& desc : type->RenderTargetDescs()) {
    // A description without a camera gets no target, so positions here can differ from those in
    // the type's list.
    if (desc.cameras.Size() > 0) renderTargets_.Add(Ref<render_targets::R2TTgtPars>(new render_targets::R2TTgtPars(desc)));
  }
  renderTargets_.Realloc(renderTargets_.Size());
  SetLootCategory(CurrentVehicleWorld().EntityCategoryId("vehicle"));
  soundControllerValues_.Resize(kSoundControllerCount);
  for (float& value : soundControllerValues_) value = 0.0f;
}

// Runs while the members still exist, as emptying the seats goes through the driver, the turrets
// and the cargo list.
Transport::~Transport() { CleanUpCrew(); }

// Needs a vehicle built with a type, as the pointer is dereferenced. The cast holds because the
// constructor takes nothing but a TransportType.
const TransportType& Transport::Type() const { return static_cast<const TransportType&>(*GetEntityType()); }

TransportVisualState& Transport::TransportState() const {
  return static_cast<TransportVisualState&>(CurrentState());
}

void Transport::CleanUpCrew() {
  effCommander_.Set(nullptr);
  // Goes through SetDriver so that the crew brains learn that the driver has left; clearing the
  // reference alone would skip that.
  SetDriver(nullptr);
  CleanUpGunner cleanUp;
  ForEachTurret(cleanUp);
  manCargo_.Clear();
  // The count is kept apart from the seats and has to be reset with them.
  seatedCargo_ = 0;
}

void Transport::RaiseDamageAlarm() {
  // A vehicle with its engine off or already destroyed raises no alarm. While one is on, each
  // further hit moves its time to five seconds from now.
  if (engineOff || IsDestroyed()) return;
  damageAlarm = true;
  damageAlarmTime = GlobalGameTime.AddMilliseconds(transport::kDamageAlarmHitMs);
}

void Transport::OnHit(Object* shooter, float damage, ObjectType* ammo, bool wasDestroyed) {
  // Raised before the base class handles the hit, so the engine and destruction tests see the
  // state from before that handling.
  RaiseDamageAlarm();
  EntityAIFull::OnHit(shooter, damage, ammo, wasDestroyed);
}

// The message and its two numbers play no part: a server refuses every update and a client accepts
// every one.
bool Transport::AcceptsRemoteUpdate(NetworkMessage&, int32_t, int32_t) { return !CurrentObjectNetwork().IsServer(); }

void Transport::OnDamaged() {
  EntityAIFull::OnDamaged();
  // The flag records that the destruction was noted, so it is set only if a former call has not
  // done so.
  if (!IsDestroyedFlag() && IsDestroyed()) SetDestroyedFlag(true);
  // Ejecting is left to the machine where the vehicle is local; the destruction update below runs
  // either way.
  if (IsLocal()) {
    const TransportType& type = Type();
    // Held: getting out drops the seat's reference.
    if (const Ref<Person> driver = driver_; type.ejectDeadDriver && driver != nullptr) EjectDeadPerson(*driver);
    EjectDeadGunner gunners;
    ForEachTurret(gunners);
    if (type.ejectDeadCargo) EjectDeadCargo();
  }
  UpdateDestruction();
}

void Transport::OnHitPointDamaged(int32_t hitPoint) {
  RaiseDamageAlarm();
  EntityAIFull::OnHitPointDamaged(hitPoint);
}

void Transport::OnAttachmentRemoved(EntityAI& item) {
  EntityAIFull::OnAttachmentRemoved(item);
  // Checked after the base class has handled the removal, as the test looks at what is still
  // attached or carried.
  AfterPartTaken();
}

void Transport::OnCargoRemoved(EntityAI& item) {
  EntityAIFull::OnCargoRemoved(item);
  AfterPartTaken();
}

void Transport::AfterPartTaken() {
  // Engine and lights are tested against separate lists, so losing a part that only one list names
  // leaves the other running.
  if (!engineOff && !EngineVitalPartsPresent()) EngineOff();
  if (GetLightsOn() != 0.0f && !ElectricalVitalPartsPresent()) {
    SetPilotLight(false);
    SetCollisionLight(false);
  }
}

void Transport::SetDriver(Person* person) {
  // Seating the present driver again changes nothing, which spares the crew brains a false leaving
  // and entering.
  if (driver_.Get() == person) return;
  // The previous driver is reported while driver_ still holds a reference to them; replacing it
  // first could drop the last one.
  if (Person* const previous = driver_.Get()) CurrentCrewBrains().SetInVehicle(*previous, nullptr);
  driver_ = person;
  // A person without a unit still takes the seat, but the crew brains are not told.
  if (person != nullptr && CurrentCrewBrains().HasUnit(*person)) CurrentCrewBrains().SetInVehicle(*person, this);
}

Person* Transport::EffectiveCommander() const { return static_cast<Person*>(effCommander_.Get()); }


// --- what a person's precise get-out reads ---

const Object* Transport::CargoSeat(int32_t index) const {
  // Null covers both an index outside the seats and a seat whose reference is empty.
  if (index < 0 || index >= manCargo_.Size()) return nullptr;
  return manCargo_[index].man.Get();
}

const TurretGetOutKeys* Transport::TurretOf(const Object& person) const {
  for (const Ref<Turret>& turret : turrets_) {
    if (const Turret* const found = transport::TurretOfGunner(*turret, person)) return &found->Type().GetOutKeys();
  }
  return nullptr;
}

const TransportGetOutKeys& Transport::TypeKeys() const { return Type().GetOutKeys(); }

// --- weapons holder ---

bool Transport::AddWeapon(EntityAI& weapon) {
  return CurrentWeaponItems().IsWeapon(weapon) && driverItems_.AddWeapon(*this, weapon);
}

bool Transport::AddMagazine(EntityAI& magazine) {
  return CurrentWeaponItems().IsMagazine(magazine) && driverItems_.AddMagazine(*this, magazine);
}

bool Transport::RemoveAllWeapons(WeaponItemVisit accept) {
  // The size before and after tells whether the visitor led to any removal.
  const int32_t before = driverItems_.Weapons().Size();
  driverItems_.RemoveWeapons(accept);
  return driverItems_.Weapons().Size() != before;
}

bool Transport::RemoveAllWeaponsQuietly() {
  // Read before the removal, because the list is empty afterwards.
  const bool any = driverItems_.Weapons().Size() > 0;
  driverItems_.RemoveAllWeapons();
  return any;
}

bool Transport::RemoveMagazines(WeaponItemVisit accept) {
  const int32_t before = driverItems_.Magazines().Size();
  driverItems_.RemoveMagazines(accept);
  return driverItems_.Magazines().Size() != before;
}

// --- own operations ---

void Transport::TurretsUpdate(const Matrix4& oldTransform, const Matrix4& newTransform) {
  TransportVisualState& state = TransportState();
  // The state may hold fewer turrets than the vehicle, or more, so only pairs present in both are
  // updated.
  const int32_t count = std::min(TurretCount(), state.TurretCount());
  for (int32_t i = 0; i < count; ++i) {
    GetTurret(i).UpdateStabilization(state.Turret(i), oldTransform.orientation, newTransform.orientation);
  }
}

float Transport::GetCamPosValue() const {
  constexpr float kOutside = 1.0f;
  const EntityWorld& world = CurrentEntityWorld();
  // The value is 1 outside and 0 inside. Outside is the answer until every test passes: the camera
  // is on this intact vehicle, its unit is in the crew and has an inside view, and the view has
  // settled.
  if (world.GetCameraObject() != this || IsDestroyed()) return kOutside;
  const Person* const seated = CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  if (seated == nullptr || !SeesInsideView(*seated)) return kOutside;
  // Inside only once the camera has settled on an inside view, not while it
  // comes from the group view.
  const CameraSwitch camera = world.GetCameraSwitch();
  const bool insideNow = camera.newType == kCameraInternal || camera.newType == kCameraGunner;
  // The external view counts as settled, so switching from it to an inside view gives 0 at once;
  // an old type not listed here still gives 1.
  const bool insideBefore = camera.oldType == kCameraInternal || camera.oldType == kCameraGunner ||
                            camera.oldType == kCameraExternal;
  return insideNow && insideBefore ? 0.0f : kOutside;
}

float Transport::GetSignedForwardSpeed() const {
  const Vector3 speed = transport::ModelSpeed(CurrentState());
  const float size = speed.Size();
  // The result is the full speed with the sign of its forward part: (3, 0, -4) gives -5. Purely
  // sideways motion such as (3, 0, 0) has no sign to take and gives 0.
  if (speed.z == 0.0f) return 0.0f;
  return speed.z < 0.0f ? -size : size;
}

// Only the forward part counts, in either direction: a z of -10 m/s gives 36 km/h.
float Transport::GetSpeedKmh() const { return std::fabs(transport::ModelSpeed(CurrentState()).z) * 3.6f; }

float Transport::GetGMeterZ() const {
  constexpr float kGravity = 9.80665f;
  const EntityVisualState& state = CurrentState();
  // Projects the acceleration on the vehicle's direction and states it in g: 19.6133 m/s² along it
  // gives 2, and the same against it gives -2.
  return state.Orientation().Direction().Dot(state.Acceleration()) / kGravity;
}

float Transport::GetSpeedInstrument(const TransportVisualState& state) const {
  // In metres per second and from the state passed in, whereas GetSpeedKmh reads the current
  // state.
  return std::fabs(state.ModelSpeed().z);
}

int32_t Transport::GetInsideViewLevel(CrewPositionKind kind) const {
  using namespace transport;
  const LODShape* const model = GetShape();
  if (model == nullptr) return -1;
  const int32_t pilot = ModelLevelOfResolution(*model, kPilotViewResolution);
  const int32_t cargo = ModelLevelOfResolution(*model, kCargoViewResolution);
  // A missing level is -1, so the second choice steps in: cargo in a model without a 1200 level
  // gets the 1100 one, and -1 remains if both are missing.
  const auto either = [](int32_t first, int32_t second) { return first >= 0 ? first : second; };
  switch (kind) {
    case CrewPositionKind::Driver:
    case CrewPositionKind::Pilot:
      return either(pilot, cargo);
    case CrewPositionKind::Cargo:
      return either(cargo, pilot);
    case CrewPositionKind::Gunner: {
      // A level made for the gunner wins. Without one the primary gunner's type decides which of
      // the other two is tried first, and with no primary gunner it is the cargo level.
      if (const int32_t gunner = ModelLevelOfResolution(*model, kGunnerViewResolution); gunner >= 0) return gunner;
      PrimaryGunnerType primary;
      Type().ForEachTurretType(primary);
      const bool usesPilotView = primary.found != nullptr && primary.found->gunnerUsesPilotView;
      return usesPilotView ? either(pilot, cargo) : either(cargo, pilot);
    }
    default:
      return -1;
  }
}

bool Transport::IsClearGround() const {
  const Landscape* const landscape = ServerLandscape();
  // Without a landscape there is nothing to test against, and the ground counts as clear.
  if (landscape == nullptr) return true;
  const Scenery& scenery = landscape->GetScenery();
  const Vector3& position = CurrentState().Position();
  return IsClearGroundAround(position.x, position.z, scenery._landGrid, scenery._landRange,
                             [&](int32_t x, int32_t z) { return landscape->GetCellFlagsSample(x, z); });
}

Vector3 Transport::GetModelReferencePoint() const {
  const LODShape* const model = GetShape();
  return model != nullptr ? model->geometryCenter : Vector3(0.0f, 0.0f, 0.0f);
}

float Transport::GetRpmSoundValue(float& value) const {
  value = 1.0f;
  return 0.0f;
}

float Transport::GetSpeedSoundValue(float& value) const {
  value = 1.0f;
  return 0.0f;
}


bool Transport::IsHalted() const {
  constexpr int32_t kBrainStateStopping = 7;
  constexpr int32_t kBrainStateStopped = 9;
  Person* const brain = GetDrivingBrain();
  // With nobody driving, or a driver without a unit, the vehicle counts as halted even if it still
  // rolls.
  if (brain == nullptr || !CurrentCrewBrains().HasUnit(*brain)) return true;
  // For a driver who is no player the unit's state comes first: stopping is not yet halted even at
  // a standstill, and stopped is halted whatever the speed. Players and other states go by speed.
  if (!CurrentCrewBrains().IsAnyPlayer(*brain)) {
    const int32_t state = CurrentCrewBrains().UnitState(*brain);
    if (state == kBrainStateStopping) return false;
    if (state == kBrainStateStopped) return true;
  }
  // Compares squares to avoid a root: 0.25 is the square of 0.5 m/s.
  return CurrentState().Speed().SquaredSize() < 0.25f;
}


Vector3 Transport::PredictPosition() const {
  const EntityVisualState& state = CurrentState();
  // The position two seconds ahead at constant acceleration, p + v*t + a*t²/2 with t = 2, so both
  // factors come to 2. A speed of 10 and an acceleration of 1 along one axis lead 22 m on.
  return state.Position() + state.Speed() * 2.0f + state.Acceleration() * 2.0f;
}



bool Transport::CanBeEntered() const { return !IsDestroyed() && !IsMarkedDeleted(); }

bool Transport::CanBeEnteredAtAll() const { return !IsDestroyed() && !IsMarkedDeleted(); }


bool Transport::VitalPartsPresent(const AutoArray<int32_t>& slots, const AutoArray<RString>& names) const {
  // Every listed slot must be filled; the first empty one settles the answer.
  for (const int32_t slot : slots) {
    if (FindAttachment(slot) == nullptr) return false;
  }
  // Answered before the cargo is looked at, so a vehicle without cargo passes when no names are
  // asked for.
  if (names.Size() == 0) return true;
  const Cargo* const cargo = GetCargo();
  if (cargo == nullptr) return false;
  // Each name needs an item of its own: two names of one part want two.
  std::vector<const EntityAI*> used;
  for (const RString& name : names) {
    const bool carried = cargo->AnyItem([&](const EntityAI& item) {
      const EntityType* const type = item.GetEntityType();
      // The comparison respects case, so the configured name must match the class name exactly.
      if (type == nullptr || std::strcmp(type->GetClassName().CStr(), name.CStr()) != 0) return false;
      // An item already matched is passed over and the search goes on. With the names A and A and
      // a single A carried, the second search finds nothing and the result is false.
      if (std::find(used.begin(), used.end(), &item) != used.end()) return false;
      used.push_back(&item);
      return true;
    });
    if (!carried) return false;
  }
  return true;
}

bool Transport::EngineVitalPartsPresent() const {
  return VitalPartsPresent(Type().engineVitalSlots, Type().engineVitalPartNames);
}

bool Transport::ElectricalVitalPartsPresent() const {
  return VitalPartsPresent(Type().electricalVitalSlots, Type().electricalVitalPartNames);
}

// --- sound ---

float Transport::EvaluateSoundPars(const SoundParsEx& pars, float& frequency, const float* controllers) const {
  // The leading :: selects the free function; without it the name would find this member, which
  // would call itself without end.
  return ::EvaluateSoundPars(pars, frequency, controllers);
}

float Transport::EvaluateSoundEvent(const SoundEventPars& pars, const float* controllers) const {
  return ::EvaluateSoundEvent(pars, controllers);
}

void Transport::CreateSoundHolders() {
  // The group holders are made once and kept on later calls, so their playing waves go on. The
  // start and stop holder has its own test below, because SuspendSound drops it.
  if (soundsHolders_.Size() == 0) {
    soundsMaxDistance = 0.0f;
    for (const AutoArray<SoundParsEx>& group : Type().sounds) {
      const Ref<SoundsHolder> holder(new SoundsHolder(group, *this));
      soundsMaxDistance = std::max(soundsMaxDistance, holder->maxDistance);
      soundsHolders_.Add(holder);
    }
  }
  if (!startStopHolder_) startStopHolder_ = new StartStopHolder;
}

void Transport::SuspendSound() {
  if (damageAlarmWave_) damageAlarmWave_->Stop();
  damageAlarmWave_.reset();
  // Stopped before the reference is let go, so the sound ends even if something else still holds
  // the holder. The looped group holders are not touched here.
  if (startStopHolder_ && startStopHolder_->wave) startStopHolder_->wave->Stop();
  startStopHolder_ = nullptr;
}

void Transport::PlayGetInOutSound(const SoundPars& pars) {
  // A get-in or get-out sound still playing is not cut short; the new one is dropped instead.
  if (GetInOutSoundPlaying() || pars.name.IsEmpty()) return;
  SoundStart start;
  start.name = pars.name.CStr();
  start.owner = this;
  start.position = CurrentState().Position();
  start.velocity = CurrentState().Speed();
  start.volume = pars.volume;
  start.frequency = pars.frequency;
  start.distance = pars.distance;
  getInOutWave_ = CurrentSoundScene().Play(start);
}

int32_t ModelLevelOfResolution(const LODShape& model, float resolution) {
  for (int32_t i = 0; i < model.levelCount; ++i) {
    // Matches within half a unit, as resolutions are floats: 1100.25 is taken for 1100 and 1100.5
    // is not. The first match wins.
    if (std::fabs(model.resolutions[i] - resolution) < 0.5f) return i;
  }
  return -1;
}

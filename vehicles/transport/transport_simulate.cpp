// The step every crewed vehicle shares: the driver turning in and out,
// the persons riding stepped with the vehicle, the driver's limbs on the
// controls and the radio; and the AI and control step: the players' input
// on the controls, the gunners hiding with their commander.

#include <algorithm>
#include <vector>

#include "core/profiler/profiler.h"
#include "entities/entity_type_links.h"
#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"
#include "objects/sound_scene.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/vehicle_radio.h"
#include "vehicles/vehicle_world.h"

namespace transport_simulate {
namespace {

constexpr float kHiddenLimit = 0.1f;
// The importance the server steps a player's input with.
constexpr int32_t kInputStepImportance = 5;

// A unit is dead in state DEAD and in every state past the known ones.
bool UnitIsDead(const Person& unit) {
  const UnitLifeState state = CurrentCrewBrains().LifeState(unit);
  return state == UnitLifeState::Dead || static_cast<int32_t>(state) > static_cast<int32_t>(UnitLifeState::Unconscious);
}

bool UnitIsAlive(const Person& unit) { return CurrentCrewBrains().LifeState(unit) == UnitLifeState::Alive; }

// Whether a player drives the person (on the server: the player whose
// input is replayed; a dedicated server has no local player of its own).
bool DrivenByPlayer(const Person& person) { return CurrentCrewBrains().IsAnyPlayer(person); }

// The gunners that hold no weapon: a player's aims by input, an AI one
// hides or turns out with its commander.
// The commander is looked up (a walk of the crew) only once a gunner
// needs it.
class GunnerStepFunc final : public ITurretFuncEx {
 public:
  GunnerStepFunc(Transport& vehicle, float deltaT) : vehicle_(vehicle), deltaT_(deltaT) {}

  bool operator()(EntityAIFull&, const TurretContextEx& context) override {
    if (context.gunner == nullptr || context.turret == nullptr) return false;
    if (context.weapons != nullptr && context.weapons->HasAnyWeapon()) return false;
    Person& gunner = *context.gunner;
    if (!CurrentCrewBrains().HasUnit(gunner) || UnitIsDead(gunner)) return false;
    if (DrivenByPlayer(gunner)) {
      vehicle_.AimTurretByInput(context, deltaT_);
    } else if (Person* const commander = Commander(); gunner.IsLocal() && &gunner != commander) {
      float hidden = 0.0f;
      if (commander != nullptr && !UnitIsDead(*commander) && vehicle_.IsPersonHidden(vehicle_.TransportState(), *commander)) {
        hidden = 1.0f;
      } else if (context.turretType != nullptr && context.turretType->forceHideGunner) {
        hidden = 1.0f;
      }
      vehicle_.SetCrewHiddenWanted(gunner, hidden);
    }
    return false;
  }

 private:
  Person* Commander() {
    if (!commanderKnown_) {
      commander_ = vehicle_.GetCommanderBrain();
      commanderKnown_ = true;
    }
    return commander_;
  }

  Transport& vehicle_;
  const float deltaT_;
  Person* commander_ = nullptr;
  bool commanderKnown_ = false;
};

}  // namespace
}  // namespace transport_simulate

Vector3 Transport::CrewAcceleration() const {
  const TransportVisualState& state = TransportState();
  const Vector3 world = state.Acceleration() + ImpulseForce();
  return state.GetInvTransform().TransformDirection(world);
}

void Transport::MoveDriverHiding(float deltaT) {
  // The state is cast here rather than fetched through the out-of-line
  // accessor: this runs for every parked vehicle on every step.
  const float wanted = driverHiddenWanted;
  if (wanted == hidingSettledAt_) return;
  float& hidden = static_cast<TransportVisualState&>(CurrentState()).driverHidden;
  if (wanted > hidden) {
    hidden = std::min(hidden + deltaT, wanted);
  } else if (wanted < hidden) {
    hidden = std::max(hidden - deltaT, wanted);
  } else {
    // Equal, or either is no number: nothing moves.
    if (wanted == hidden) hidingSettledAt_ = wanted;
    return;
  }
  if (hidden == wanted) hidingSettledAt_ = wanted;
  if (driver_ == nullptr) return;
  const TransportType& type = Type();
  CurrentCrewPerson().SwitchAction(*driver_, hidden > transport_simulate::kHiddenLimit ? type.driverInAction
                                                                                        : type.driverAction);
}

void Transport::PlaceDriverLimbs() {
  const ProfilerScope scope("pltIKsim", "Transport::Simulate");
  int32_t level = 0;
  const int32_t camera = CurrentVehicleWorld().CurrentCameraType();
  if (camera != kCameraExternal && camera != kCameraGroup) {
    const Entity* const player = CurrentVehicleWorld().PlayerEntity();
    CrewPositionKind kind = CrewPositionKind::Cargo;
    if (player != nullptr && (player == GetPrimaryGunner() || player == GetPrimaryObserver())) {
      kind = CrewPositionKind::Gunner;
    } else if (player != nullptr && player == driver_.Get()) {
      kind = CrewPositionKind::Driver;
    }
    level = GetInsideViewLevel(kind);
  }
  const TransportType& type = Type();
  if (type.levelProxies.Size() == 0 || !type.levelProxies[0].driver.IsPlaced()) return;
  TransportVisualState& state = TransportState();
  if (level > 0 && state.driverHidden > transport_simulate::kHiddenLimit) return;
  state.blendFlag = false;
  SolveDriverIK(level, type.levelProxies[0], state.extraTransforms);
}

void Transport::AnimateCrewPlacement(const TransportVisualState& state, int32_t level, const ManProxy& placement,
                                     Matrix4& transform) const {
  transform = GetAnimatedTransform(state, level, transform, placement.bone);
}

void Transport::SolveDriverIK(int32_t level, const CrewLevelProxies& proxies, std::array<Matrix4, 4>& targets) {
  const TransportType& type = Type();
  const std::array<int32_t, 4> bones = {type.driverLeftHandBone, type.driverRightHandBone, type.driverLeftLegBone,
                                        type.driverRightLegBone};
  if (std::all_of(bones.begin(), bones.end(), [](int32_t bone) { return bone < 0; })) return;
  const TransportVisualState& state = TransportState();
  const ManProxy& seat = proxies.driver;
  // The seat's bone moves the seat and the limbs' bones alike: its own
  // motion is taken out of each limb's pose.
  Matrix4 seatBoneInverse = kIdentityMatrix4;
  if (seat.bone >= 0) seatBoneInverse.SetInvertScaled(GetBoneTransformIn(state, level, seat.bone));
  Matrix4 seatFrame = seat.transform;
  AnimateCrewPlacement(state, level, seat, seatFrame);
  const LODShape* const driverModel = driver_ != nullptr ? driver_->GetShape() : nullptr;
  if (driverModel != nullptr) seatFrame.position += seatFrame.orientation * driverModel->boundingCenter;
  Matrix4 seatInverse;
  seatInverse.SetInvertScaled(seatFrame);
  for (size_t limb = 0; limb < bones.size(); ++limb) {
    if (bones[limb] < 0) continue;
    // A pair of limbs on one bone shares one target.
    if (limb % 2 == 1 && bones[limb] == bones[limb - 1]) {
      targets[limb] = targets[limb - 1];
      continue;
    }
    const Matrix4 pose = GetBoneTransformIn(state, level, bones[limb]);
    targets[limb] = seatFrame * (seatBoneInverse * (pose * seatInverse));
  }
}

bool Transport::StandsIdle() const {
  // Without a turret the driver's position is the only weapon slot, and a
  // slot without weapons has no weapon activity (nothing to reload, fire
  // or burst), so the inherited step's unarmed test answers for it.
  const bool ownIdle = (driver_ == nullptr) & (seatedCargo_ == 0) & (radio_ == nullptr) &
                       (turrets_.Size() == 0) & (driverItems_.Weapons().Size() == 0);
  return ownIdle && UnarmedStepIsIdle();
}

void Transport::Simulate(float deltaT, int32_t importance) {
  const ProfilerScope scope("TranspSim", "Transport::Simulate");
  MoveDriverHiding(deltaT);
  // Most vehicles of a world stand parked and empty: they skip the rest
  // of the step, which would change nothing.
  if (!StandsIdle()) SimulateOccupied(deltaT, importance);
  // The controllers only feed the sound: a process without sound output (the
  // dedicated server) spends nothing on them each step.
  if (CurrentSoundScene().HasOutput()) EvaluateSoundControllers();
}

void Transport::SimulateOccupied(float deltaT, int32_t importance) {
  if (driver_ != nullptr || seatedCargo_ > 0) SimulateCrew(deltaT, importance);
  if (radio_ != nullptr) radio_->Simulate(deltaT);
  // Most vehicles have no turret and an unarmed driver position: they
  // skip the walk over the positions' weapons.
  if (turrets_.Size() > 0 || driverItems_.Weapons().Size() > 0) SimulatePositionWeapons(deltaT, importance);
  EntityAIFull::Simulate(deltaT, importance);
}

void Transport::SimulateCrew(float deltaT, int32_t importance) {
  CrewPerson& crew = CurrentCrewPerson();
  if (driver_ != nullptr) {
    crew.SimulateAsCrew(*driver_, deltaT, importance, GetDriverAnimSpeed());
    crew.ApplyVehicleAcceleration(*driver_, CrewAcceleration(), deltaT);
    if (importance <= 0) PlaceDriverLimbs();
  }
  for (int32_t i = 0; seatedCargo_ > 0 && i < manCargo_.Size(); ++i) {
    // The seat's person is held: its step may empty the seat.
    const Ref<Person> man = manCargo_[i].man;
    if (man == nullptr) continue;
    crew.SimulateAsCrew(*man, deltaT, importance, 1.0f);
    crew.ApplyVehicleAcceleration(*man, CrewAcceleration(), deltaT);
  }
}

namespace transport_simulate {
namespace {

// Every weapon of every crew position, in walk order.
class PositionWeaponsList final : public ITurretFunc {
 public:
  explicit PositionWeaponsList(std::vector<Ref<EntityAI>>& out) : out_(out) {}
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    if (context.weapons == nullptr) return false;
    context.weapons->ForEachWeapon([&](EntityAI& item) {
      out_.emplace_back(&item);
      return false;
    });
    return false;
  }

 private:
  std::vector<Ref<EntityAI>>& out_;
};

}  // namespace
}  // namespace transport_simulate

void Transport::SimulatePositionWeapons(float deltaT, int32_t importance) {
  // A position's weapon sits in no attachment slot, so no content step
  // reaches it: the vehicle steps it, as a person steps the item in its
  // hands, and a magazine asked for goes into its muzzle. The step may
  // change the lists, so it runs over what they held.
  std::vector<Ref<EntityAI>> held;
  transport_simulate::PositionWeaponsList list(held);
  ForEachTurret(list);
  for (const Ref<EntityAI>& weapon : held) weapon->Simulate(deltaT, importance);
}

void Transport::ControlByUnit(Person& unit, float deltaT) {
  if (!CurrentVehicleWorld().PlayerSuspended() && transport_simulate::UnitIsAlive(unit)) {
    ApplyDriverInput(unit, deltaT);
    // The person view is the client's camera: its player toggles it on its
    // own machine, a server has none to switch.
  } else {
    ResetDriverControls(unit, deltaT);
  }
}

void Transport::SimulateAI(float deltaT, int32_t importance) {
  using namespace transport_simulate;
  const ProfilerScope scope("siATr", "Transport::SimulateAI");
  // Most vehicles have no destruction timer running: the call is spared.
  if ((ejectCrewTime != kNeverTime || wreckTime != kNeverTime) && IsLocal())
    RunDueDestructionTimers();
  // Most vehicles stand without crew: their empty seats ask for no unit.
  Person* driverUnit = driver_ != nullptr ? GetDriverBrain() : nullptr;
  Person* const copilotUnit = copilot_ != nullptr ? GetCopilotBrain() : nullptr;
  // A vehicle with a driver is stepped on the server by its player's
  // input steps only. The process is asked last: most vehicles stand
  // without a driver, and the question costs two look-ups and a call.
  if (driverUnit != nullptr && importance != kInputStepImportance && CurrentObjectNetwork().IsServer()) return;
  if (importance == kInputStepImportance) importance = 0;
  if (driverUnit != nullptr && UnitIsDead(*driverUnit)) driverUnit = nullptr;

  // Only turrets have gunners to step.
  if (turrets_.Size() > 0) {
    GunnerStepFunc gunners(*this, deltaT);
    ForEachTurretContext(TransportState(), gunners);
    // The turrets reach for what their gunners now want.
    if (IsLocal()) TurnTurretsTowardsWanted(deltaT);
  }

  for (int32_t i = 0; seatedCargo_ > 0 && i < manCargo_.Size(); ++i) {
    Person* const man = manCargo_[i].man.Get();
    if (man != nullptr && DrivenByPlayer(*man)) LookAroundCargo(*man, deltaT);
  }

  // The type's answer is asked before the vehicle's locality: most types
  // never hide their driver, and the locality sits on a line of the
  // vehicle nothing else in a parked step reads.
  if (driverHiddenWanted < 0.5f && hidesDriverInCombat_ && IsLocal()) {
    Person* const hider = GetCommanderBrain();
    if (hider != nullptr && hider != GetDriverBrain() && IsPersonHidden(TransportState(), *hider)) {
      driverHiddenWanted = 1.0f;
      MarkNetworkDirty(0);
    }
  }

  if (copilotUnit != nullptr) {
    if (DrivenByPlayer(*copilotUnit)) ControlByUnit(*copilotUnit, deltaT);
  } else if (driverUnit != nullptr) {
    if (DrivenByPlayer(*driverUnit)) {
      ControlByUnit(*driverUnit, deltaT);
    } else if (!driverUnit->IsLocal()) {
      SetRemoteDriverControls(deltaT);
    }
  }
  // The base's AI step runs activities and state machines, which a parked
  // vehicle seldom has.
  if (!AIStepIsIdle()) EntityAIFull::SimulateAI(deltaT, importance);
}

/*
 * Runs a house's doors, ladders, damage replacement and saved state. GetActions offers what a
 * nearby person can do and PerformAction carries it out, either through animation sources or, with
 * physical doors switched on, through hinge motors on the Bullet skeleton. Each door has an entry
 * in doorStates_, addressed by the same index as its config in the building type. Damage can start
 * a preload that later steps poll until the damaged house is made and takes over position, damage
 * and door phases. The loaders check stored counts against the present house before they use them.
 */
#include "static_objects/building.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "banks/serialize_bin_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "core/strings/c_string.h"
#include "core/value_pack.h"
#include "entities/action_classes.h"
#include "entities/cargo.h"
#include "entities/entity_store_record.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "objects/engine_switches.h"
#include "objects/explosion.h"
#include "objects/object_network.h"
#include "objects/sound_scene.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/physics_joint.h"
#include "static_objects/building_type.h"
#include "static_objects/damaged_building_preload.h"
#include "static_objects/door_navigation.h"
#include "static_objects/wind_sock.h"

namespace building_impl {
namespace {

// A saved wanted phase this close to the present one is the same phase.
constexpr float kSavedPhaseTolerance = 0.01f;
// The tag of a stored cargo item, and the longest tag a record may hold.
constexpr std::string_view kCargoTag = "cargo";
constexpr int32_t kMaxStoredTagBytes = 64;
// The saved phase of a door without source.
constexpr float kNoSourcePhase = -1.0f;
// The open amount a hit door swings to.
constexpr float kPushedOpen = 0.2f;
// Each later door's actions rank a little lower.
constexpr float kDoorPriorityStep = 0.001f;
// A physical door's hinge motor: its strongest push and the time it takes
// to reach its target angle.
constexpr float kDoorMotorImpulse = 10.0f;
constexpr float kDoorMotorSeconds = 3.0f;
// The widest a physical door opens away from a person, and the narrow band
// about a right angle a closing door is driven into.
constexpr float kDoorOpenLimit = 3.1405928f;
// Both ends lie 0.001 either side of a quarter turn, so a closing door has a little room to settle
// in and is not pinned to a single angle.
constexpr float kDoorClosedLow = 1.5697963f;
constexpr float kDoorClosedHigh = 1.5717964f;
// Widens a limit slightly past the angle the hinge already has, so the new limit does not start
// out violated.
constexpr float kDoorLimitMargin = 0.001f;
// The motor target when a door opens upwards. It lies just past kDoorOpenLimit, so the limit and
// not the motor ends the swing.
constexpr float kHalfTurn = 3.14159265f;
// The hinge angle of a closed physical door; it opens from here either down towards 0 or up
// towards a half turn.
constexpr float kQuarterTurn = 1.57079633f;

// The door or ladder an action names; -1 for an action of another class.
// One cast per performed or described action, never per frame.
int32_t DoorOrLadder(const Action& action) {
  // The pointer form of the cast gives null for another class, so the tests can follow one another
  // without an exception.
  if (const auto* const door = dynamic_cast<const ActionIndex*>(&action)) return door->Index();
  if (const auto* const ladder = dynamic_cast<const ActionLadder*>(&action)) return ladder->Index();
  return -1;
}

// Which end of the ladder a climb starts from: 1 the top.
int32_t LadderEnd(const Action& action) {
  // An action without a position gives -1, which PerformAction treats as not starting at the top.
  const auto* const ladder = dynamic_cast<const ActionLadderPos*>(&action);
  return ladder != nullptr ? ladder->LadderPosition() : -1;
}

// The type is what PerformAction later switches on, together with the door index; the operation
// and the priority travel with the entry for its other users.
UIAction DoorOffer(Building& building, int32_t type, int32_t door, uint8_t operation, float priority) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionHouseDoor(type, &building, door, operation));
  entry.priority = priority;
  // The reach is the door's, tested when offering; the performer's test
  // against the house's origin only needs to let the house's size through.
  entry.radius = building.GetRadius() + kDoorReach;
  return entry;
}

// Null stays null and an entity that is no person becomes null, so callers need this one test for
// both cases.
Person* AsPerson(EntityAI* person) { return dynamic_cast<Person*>(person); }

}  // namespace
}  // namespace building_impl

Building::Building(BuildingType* type, const CreationRecord& record, bool)
    : EntityAI(nullptr, type, record), buildingType_(type) {
  // A house given the default destruction collapses as a building.
  if (GetDestructType() == DestructType::Default) SetDestructType(DestructType::Building);
  // A wind sock puts a house on the lit period just as lights do. The type may be null here, as in
  // the rest of the class, so it is tested first.
  const bool lit = type != nullptr && (type->HasLights() || type->WindSockExist());
  SetSimulationPrecision(lit ? kLitPeriod : kPlainPeriod);
  RandomizeSimulationTime();
  // One state per door of the type, in the type's order. A house without a type has no doors,
  // which keeps the index checks below valid for it.
  doorStates_.resize(type != nullptr ? static_cast<size_t>(type->Doors().Count()) : 0);
}

Building::~Building() = default;

const ObjectType* Building::GetPathsType() const { return buildingType_; }

// The index counts from zero and the plate from one: index 0 gives "1". A type that names no plate
// keeps its text unchanged.
void Building::SetHouseNumber(int32_t index) {
  if (buildingType_ == nullptr || buildingType_->HouseNumberPlateName().empty()) return;
  houseNumberText_ = std::to_string(index + 1);
}

// --- doors ---------------------------------------------------------------------------------------

const DoorConfig* Building::DoorConfigAt(int32_t door) const {
  // A config that is not null also proves the index to be in range. IsDoorOpen and PlayDoorSound
  // index doorStates_ on the strength of this.
  if (door < 0 || door >= DoorCount() || buildingType_ == nullptr) return nullptr;
  return buildingType_->GetDoor(door);
}

const DoorState* Building::GetDoorState(int32_t door) const {
  return door >= 0 && door < DoorCount() ? &doorStates_[static_cast<size_t>(door)] : nullptr;
}

bool Building::IsDoorOpen(int32_t door) const {
  const DoorConfig* const config = DoorConfigAt(door);
  if (config == nullptr) return false;
  // Physical doors have no wanted phase to read; the flag set by OpenPhysicalDoor and
  // ClosePhysicalDoor decides instead.
  if (CurrentEngineSwitches().UsePhysDoors()) return doorStates_[static_cast<size_t>(door)].physOpen != 0;
  if (config->source == nullptr) return true;
  // The wanted phase counts, not the present one, so a door is open from the moment it is told to
  // open. An inverted source has its open end at 0: a wanted phase of 0.2 means open there and
  // closed on a plain source. Exactly 0.5 is closed for both.
  const float wanted = config->source->WantedPhase(*this);
  return config->source->Inverted() ? wanted < 0.5f : wanted > 0.5f;
}

// Sets the phase on whichever machine calls it, but only the server goes on to publish it. The
// amount is 0 for closed and 1 for open; PhaseFor turns it into the source's own phase, so callers
// need not know about inversion.
void Building::SetDoorWanted(int32_t door, float openAmount, bool tellNavigation) {
  const DoorConfig* const config = DoorConfigAt(door);
  if (config == nullptr || config->source == nullptr) return;
  config->source->SetPhaseWanted(*this, config->source->PhaseFor(openAmount), false);
  if (tellNavigation) TellNavigation(door);
  if (!CurrentObjectNetwork().IsServer()) return;
  // Comes before the dirty mark, since a change can only be sent for an object the network knows.
  RegisterMapObject();
  // The general update carries the phases to the clients.
  MarkNetworkDirty(NMCUpdateGeneric);
}

void Building::RegisterMapObject() {
  // A map object is known to the network only once it changes.
  if (GetNetworkId().creator == 1) CurrentObjectNetwork().CreateLocalObject(*this);
}

void Building::TellNavigation(int32_t door) {
  const DoorConfig* const config = DoorConfigAt(door);
  // Navigation is told the source's user index, so a door without a source has nothing to report.
  if (config == nullptr || config->source == nullptr) return;
  CurrentDoorNavigation().OnDoorChanged(DoorPosition(door), config->source->GetUserIndex(), *this);
}

const std::vector<int32_t>* Building::DoorComponents(int32_t door) const {
  const DoorConfig* const config = DoorConfigAt(door);
  return config != nullptr ? &config->components : nullptr;
}

// Averages the centres of the door's convex components in model space and moves the result to the
// world. Centres (0, 1, 0) and (1, 1, 0) give (0.5, 1, 0). The swing of the door is not applied,
// so the reach tests measure to the same spot of the house whether the door is open or closed.
Vector3 Building::DoorPosition(int32_t door) const {
  const DoorConfig* const config = DoorConfigAt(door);
  const LODShape* const model = GetShape();
  const ConvexComponents* const components = model != nullptr ? model->geometryComponents.Get() : nullptr;
  if (config == nullptr || components == nullptr || config->components.empty()) return GetVisualState().Position();
  Vector3 sum;
  int32_t counted = 0;
  for (const int32_t index : config->components) {
    // Indices that have no component are left out of both the sum and the count, so they do not
    // pull the mean towards the origin.
    if (index < 0 || index >= components->Size() || (*components)[index] == nullptr) continue;
    sum += (*components)[index]->center;
    ++counted;
  }
  // Avoids a division by zero when none of the listed components exists; the house's own position
  // stands in.
  if (counted == 0) return GetVisualState().Position();
  return PositionModelToWorld(sum * (1.0f / static_cast<float>(counted)));
}

void Building::OpenDoor(int32_t door) {
  DoorState* const state = door >= 0 && door < DoorCount() ? &doorStates_[static_cast<size_t>(door)] : nullptr;
  if (state == nullptr) return;
  // A locked door keeps its wanted phase, yet the sound below is still played, and PlayDoorSound
  // then picks the locked one.
  if (!state->Locked()) SetDoorWanted(door, 1.0f, true);
  // Follows the new wanted phase, because PlayDoorSound asks IsDoorOpen to choose between the
  // opening and the closing sound.
  PlayDoorSound(door);
  StartDoorAnimation();
}

void Building::CloseDoor(int32_t door) {
  // Physical doors are closed by ClosePhysicalDoor; this path works through the animation source
  // alone.
  if (door < 0 || door >= DoorCount() || CurrentEngineSwitches().UsePhysDoors()) return;
  SetDoorWanted(door, 0.0f, true);
  PlayDoorSound(door);
  StartDoorAnimation();
}

void Building::Lock(int32_t door, bool force) {
  if (door < 0 || door >= DoorCount()) return;
  // Without force an open door is left both open and unlocked.
  if (IsDoorOpen(door)) {
    if (!force) return;
    CloseDoor(door);
  }
  // Sets just this bit, so other bits in the lock value survive.
  doorStates_[static_cast<size_t>(door)].lock |= DoorState::kLocked;
}

void Building::Unlock(int32_t door) {
  if (door < 0 || door >= DoorCount()) return;
  // The complement is computed as an int, hence the cast back to the width of the lock value.
  doorStates_[static_cast<size_t>(door)].lock &= static_cast<uint8_t>(~DoorState::kLocked);
}

// Acts only on a change of state. Locking goes through the unforced form, so asking to lock an
// open door has no effect.
void Building::LockDoor(bool lock, int32_t door) {
  const DoorState* const state = GetDoorState(door);
  if (state == nullptr) return;
  if (lock && !state->Locked()) Lock(door, false);
  if (!lock && state->Locked()) Unlock(door);
}

void Building::StartDoorAnimation() {
  // The animator can leave its list or be deleted while the flag is still set, so the flag alone
  // does not prove that one is running. Both must agree before a new one is spared.
  const bool running = doorAnimator_ != nullptr && doorAnimator_->List() != nullptr && !doorAnimator_->IsDeleted();
  if (animatorActive_ && running) return;
  animatorActive_ = true;
  doorAnimator_ = CreateAnimator();
}

void Building::PlayDoorSound(int32_t door) {
  const DoorConfig* const config = DoorConfigAt(door);
  if (config == nullptr) return;
  DoorState& state = doorStates_[static_cast<size_t>(door)];
  // Any lock value, reinforced included, selects the locked sound, ahead of the question whether
  // the door is open.
  const std::string& set =
      state.lock != 0 ? config->soundLocked : (IsDoorOpen(door) ? config->soundOpen : config->soundClose);
  if (set.empty()) return;
  // The previous sound is let go before the audibility test, so a door out of hearing keeps no old
  // handle.
  state.sound.reset();
  const Vector3 position = DoorPosition(door);
  SoundScene& scene = CurrentSoundScene();
  if (!scene.IsAudible(position, 1.0f)) return;
  SoundStart start;
  start.name = set;
  start.owner = this;
  start.position = position;
  start.distance = 50.0f;
  state.sound = scene.Play(start);
}

// Turns damage on a door's hit point into a weaker lock or a push. A lock gives way one stage at a
// time: a reinforced door that reaches 1.0 becomes locked, and must reach 1.0 again before it is
// unlocked and pushed.
void Building::ApplyDoorDamage() {
  if (buildingType_ == nullptr) return;
  for (int32_t door = 0; door < DoorCount(); ++door) {
    const DoorConfig* const config = buildingType_->GetDoor(door);
    if (config == nullptr || config->hitPoint < 0 || config->hitPoint >= HitPoints().Size()) continue;
    DoorState& state = doorStates_[static_cast<size_t>(door)];
    const float damage = GetHitValue(config->hitPoint);
    bool pushed = false;
    // An unlocked door reacts to the slightest damage, while a locked one gathers it until the hit
    // point is full.
    if (state.lock == 0) {
      if (damage > 0.0f) {
        SetHitValueRaw(config->hitPoint, 0.0f);
        pushed = true;
      }
    } else if (damage >= 1.0f) {
      // Clearing the hit value makes the next stage start from nothing; left at 1.0 it would break
      // the following stage on the next damage event, however small.
      SetHitValueRaw(config->hitPoint, 0.0f);
      if (state.lock == DoorState::kReinforced) {
        state.lock = DoorState::kLocked;
      } else {
        state.lock = 0;
        pushed = true;
      }
    }
    // A door that is already open is left alone, since the pushed amount of 0.2 would draw it back
    // towards closed.
    if (pushed && !IsDoorOpen(door)) {
      SetDoorWanted(door, building_impl::kPushedOpen, false);
      PlayDoorSound(door);
      StartDoorAnimation();
    }
  }
}

// --- ladders -------------------------------------------------------------------------------------

int32_t Building::LadderCount() const {
  return buildingType_ != nullptr ? static_cast<int32_t>(buildingType_->Ladders().size()) : 0;
}

Vector3 Building::GetLadderPoint(int32_t ladder, bool top) const {
  const LODShape* const model = GetShape();
  // The ladder ends are points of the memory level, so without that level the house's own position
  // is returned.
  if (ladder < 0 || ladder >= LadderCount() || model == nullptr || model->memoryLevel < 0) {
    return GetVisualState().Position();
  }
  // The stored pair holds the top end first, which is why its first member is bound to the name
  // second here and in GetLadderDirection.
  const auto& [second, first] = buildingType_->Ladders()[static_cast<size_t>(ladder)];
  return PositionModelToWorld(AnimatePoint(model->memoryLevel, top ? second : first));
}

// Gives the horizontal unit direction, in model space, from the ladder's top towards its foot. A
// top at (0, 5, 0) and a foot at (1, 0, 0) give (1, 0, 0): the two cross products with up remove
// the height.
Vector3 Building::GetLadderDirection(int32_t ladder) const {
  const LODShape* const model = GetShape();
  if (ladder < 0 || ladder >= LadderCount() || model == nullptr || model->memoryLevel < 0) return {1.0f, 0.0f, 0.0f};
  const auto& [second, first] = buildingType_->Ladders()[static_cast<size_t>(ladder)];
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const Vector3 along = AnimatePoint(model->memoryLevel, first) - AnimatePoint(model->memoryLevel, second);
  Vector3 side = along.Cross(up);
  // The squared size is that of the horizontal run, so ends less than about 0.32 apart
  // horizontally count as vertical. Normalizing so short a vector would give an unreliable
  // direction; the fixed side leads to (0, 0, -1) instead.
  if (side.SquaredSize() < 0.1f) {
    side = Vector3(1.0f, 0.0f, 0.0f);
    LstF("Ladder in %s is vertical", model->name.CStr());
  } else {
    side.Normalize();
  }
  return up.Cross(side).Normalized();
}

// Compares against a line half a unit from the top along the ladder's direction; heights are
// ignored. With the direction (1, 0, 0) and the top at x 10, a position passes while its x is
// below 10.5.
bool Building::IsOnLadderSide(int32_t ladder, const Vector3& position) const {
  const Vector3 d = DirectionModelToWorld(GetLadderDirection(ladder));
  const Vector3 s = GetLadderPoint(ladder, true);
  return (s.x + 0.5f * d.x - position.x) * d.x + (s.z + 0.5f * d.z - position.z) * d.z > 0.0f;
}

// --- actions -------------------------------------------------------------------------------------

void Building::GetActions(const ActionCollector& collect, EntityAI* person) {
  namespace bi = building_impl;
  // Someone inside a vehicle has a hierarchy parent and gets none of the house's own actions; the
  // base class is still asked at the end.
  if (person != nullptr && person != this && person->HierarchyParent() == nullptr) {
    Person* const character = bi::AsPerson(person);
    const Vector3 at = person->GetVisualState().Position();
    const bool destroyed = IsDestroyed();
    for (int32_t ladder = 0; ladder < LadderCount(); ++ladder) {
      // Getting off is tested before destruction and reach, so a person on the ladder of a
      // destroyed house can still leave it. The continue keeps the climbing offers of the same
      // ladder away.
      if (character != nullptr && character->IsOnLadder(*this, ladder)) {
        UIAction off;
        off.action = Ref<Action>(new ActionLadder(building_action::kLadderOff, this, ladder));
        off.radius = GetRadius() + kLadderReach;
        collect(std::move(off));
        continue;
      }
      // The distance is horizontal and taken to the top end, so it admits a person at either
      // height as long as the ladder is steep.
      if (destroyed || HorizontalDistance(GetLadderPoint(ladder, true), at) >= kLadderReach)
        continue;
      if (IsOnLadderSide(ladder, at)) {
        UIAction up;
        up.action = Ref<Action>(new ActionLadderPos(building_action::kLadderOnUp, this, ladder, 0));
        up.radius = GetRadius() + kLadderReach;
        collect(std::move(up));
      }
      UIAction down;
      down.action = Ref<Action>(new ActionLadderPos(building_action::kLadderOnDown, this, ladder, 1));
      down.radius = GetRadius() + kLadderReach;
      collect(std::move(down));
    }
    const bool lockPick = character != nullptr && character->HoldsLockPick();
    for (int32_t door = 0; door < DoorCount(); ++door) {
      // Only a door within reach of the person is offered at all.
      if (HorizontalDistance(DoorPosition(door), at) >= kDoorReach) continue;
      const bool locked = doorStates_[static_cast<size_t>(door)].Locked();
      const bool closed = !IsDoorOpen(door);
      // Door 0 gets 0 and door 2 gets -0.002, which gives doors within reach at the same time a
      // steady order.
      const float priority = -static_cast<float>(door) * bi::kDoorPriorityStep;
      // A locked door still gets an opening entry, of a type of its own; performing it leads to
      // OpenDoor or OpenPhysicalDoor like the plain one.
      const int32_t type = !closed  ? building_action::kCloseHouseDoor
                           : locked ? building_action::kOpenHouseDoorLocked
                                    : building_action::kOpenHouseDoor;
      collect(bi::DoorOffer(*this, type, door, closed ? ActionHouseDoor::kOpen : ActionHouseDoor::kClose, priority));
      // Locking and unlocking are offered for closed doors only, in line with Lock, which refuses
      // an open door unless forced.
      if (closed && lockPick) {
        collect(bi::DoorOffer(*this, locked ? building_action::kUnlockHouseDoor : building_action::kLockHouseDoor,
                              door, locked ? ActionHouseDoor::kUnlock : ActionHouseDoor::kLock, priority));
      }
    }
  }
  EntityAI::GetActions(collect, person);
}

bool Building::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  const int32_t type = action.Type();
  // Ladder actions are answered without adding a text. Both range tests depend on the action
  // numbers lying together, so a new ladder or door action has to fall within its range.
  if (type >= building_action::kLadderUp && type <= building_action::kLadderOff) return true;
  if (type >= building_action::kOpenHouseDoor && type <= building_action::kUnlockHouseDoor) {
    // The name is added only if the action carries a valid door index; the action counts as
    // handled either way.
    if (const DoorConfig* const door = DoorConfigAt(building_impl::DoorOrLadder(action))) {
      texts.Add(RString(door->displayName.c_str()));
    }
    return true;
  }
  return EntityAI::GetActionTexts(texts, action, person);
}

void Building::PerformAction(const Action& action, EntityAI* person) {
  namespace bi = building_impl;
  const int32_t type = action.Type();
  const int32_t index = bi::DoorOrLadder(action);
  // May be null for a performer that is no person. Where it is not null, person is not null
  // either, so the ladder case may use person after this test.
  Person* const character = bi::AsPerson(person);
  switch (type) {
    case building_action::kLadderUp:
    case building_action::kLadderDown:
    case building_action::kLadderOnDown:
    case building_action::kLadderOnUp: {
      // Tested again although GetActions did so, because the house may be destroyed or the person
      // may have moved between the offer and the act.
      if (IsDestroyed() || character == nullptr || index < 0 || index >= LadderCount()) return;
      if (HorizontalDistance(GetLadderPoint(index, true), person->GetVisualState().Position()) >=
          kLadderReach) {
        return;
      }
      character->TakeLadder(*this, index, bi::LadderEnd(action) == 1);
      return;
    }
    // Has no destruction or reach test, matching the offer, so that nobody is held on a ladder.
    case building_action::kLadderOff:
      if (character != nullptr) character->LeaveLadder(*this, index);
      return;
    case building_action::kOpenHouseDoor:
    case building_action::kOpenHouseDoorLocked:
      if (CurrentEngineSwitches().UsePhysDoors()) {
        OpenPhysicalDoor(index, person);
      } else {
        OpenDoor(index);
      }
      return;
    case building_action::kCloseHouseDoor:
      if (CurrentEngineSwitches().UsePhysDoors()) {
        ClosePhysicalDoor(index);
      } else {
        CloseDoor(index);
      }
      return;
    case building_action::kLockHouseDoor:
    case building_action::kUnlockHouseDoor:
      // The lock does not change here; the person begins an action of their own for it.
      if (character != nullptr) character->StartDoorLockAction(*this, index, type == building_action::kLockHouseDoor);
      return;
    default:
      EntityAI::PerformAction(action, person);
  }
}

// --- damage --------------------------------------------------------------------------------------

void Building::OnDamaged() {
  EntityAI::OnDamaged();
  // Has to run before ApplyDoorDamage, which sets door hit points back to 0. In the other order a
  // hit that reaches the replacement limit could be erased before it is compared.
  StartReplacement();
  if (HitPoints().Size() > 0) ApplyDoorDamage();
}

void Building::Destroy(Object* killer, float damage) {
  EntityAI::Destroy(killer, damage);
  // A replacement already standing shares the fate of the house it stands for, with the same
  // killer and damage.
  if (EntityAI* const replacement = DamagedBuilding()) replacement->Destroy(killer, damage);
  if (IExplosion* const explosion = QueryAttachedExplosion(*this)) {
    // The first time a 32-bit stamp can hold above its smallest: at once.
    explosion->ExplodeAt(Time(int64_t{std::numeric_limits<int32_t>::min()} + 1));
  }
}

void Building::StartReplacement() {
  if (buildingType_ == nullptr || buildingType_->ReplaceDamaged().empty()) return;
  // One replacement per house: the flag covers the time of loading and the reference the time
  // after it. A house that is not local leaves the decision to its owner.
  if (replacementStarted_ || damagedBuilding_.Get() != nullptr || !IsLocal()) return;
  // A destroyed house only tells the clients; it is not replaced.
  if (GetDamage() >= 1.0f) {
    MarkNetworkDirty(1);
    return;
  }
  int32_t start = -1;
  // The loop runs on after a hit point has reached the limit, so that each unknown name in the
  // list is logged. With a limit of 0.9, values of 0.4 and 0.95 start the replacement through the
  // second.
  for (const std::string& name : buildingType_->ReplaceDamagedHitpoints()) {
    const int32_t index = buildingType_->FindHitPointQuiet(name.c_str());
    if (index < 0) {
      LstF("Error: Hitpoint %s listed in replaceDamagedHitpoints not found in the model %s", name.c_str(),
           GetShape() != nullptr ? GetShape()->name.CStr() : "");
      continue;
    }
    if (start < 0 && index < HitPoints().Size() && GetHitValue(index) >= buildingType_->ReplaceDamagedLimit()) {
      start = index;
    }
  }
  if (start < 0) return;
  // Set before the preload is stepped, so further damage during loading does not begin a second
  // one.
  replacementStarted_ = true;
  preload_ = std::make_unique<DamagedBuildingPreload>(buildingType_->ReplaceDamaged());
  // A replacement already in memory is made now: a house that the world
  // does not step would otherwise wait for ever.
  StepPreload();
}

void Building::StepPreload() {
  // A failed preload is kept and not stepped again; Reset or a load clears it and allows another
  // attempt.
  if (preload_ == nullptr || preload_->Current() == DamagedBuildingPreload::State::kFailed) return;
  if (preload_->Step(GVehicleTypeBank()) != DamagedBuildingPreload::State::kReady) return;
  // Dropped before the replacement is made, so later steps find nothing to do.
  preload_.reset();
  ReplaceWithDamaged();
}

bool Building::AnimateControllers(float deltaT, int32_t listIndex) {
  // The base class moves the phases first; the collision bones are then posed from the new values.
  // Physical doors are moved by the simulation, and posing them here would work against it.
  const bool moved = EntityAI::AnimateControllers(deltaT, listIndex);
  if (!CurrentEngineSwitches().UsePhysDoors()) MoveBoneCollision();
  return moved;
}

bool Building::GetPhysicalBones(PhysicalBones& bones) const {
  // False means that no bones are simulated, and the doors then follow their animation sources.
  if (buildingType_ == nullptr || !CurrentEngineSwitches().UsePhysDoors()) return false;
  return buildingType_->Doors().CollectPhysicalBones(bones);
}

void Building::CreateStaticPhysics() {
  // Creates the controller that the lines below look up, so it has to come first.
  EntityAI::CreateStaticPhysics();
  if (GetPhysicsController() == nullptr) return;
  if (CurrentEngineSwitches().UsePhysDoors()) {
    for (int32_t door = 0; door < DoorCount(); ++door) {
      // A door whose first hinge has a joint begins as open, and GetActions therefore offers to
      // close it.
      if (DoorHinge(door, 0) != nullptr) doorStates_[static_cast<size_t>(door)].physOpen = 1;
    }
  }
  // The animator keeps the skeleton's bodies with the house.
  StartDoorAnimation();
}

zrn::BulletSkeletonController* Building::PhysicalSkeleton() const {
  zrn::PhysicsController* const physics = GetPhysicsController();
  // The type test is what makes the static cast below valid; a house with a plain controller gets
  // null.
  if (physics == nullptr || !physics->IsKindOf(&zrn::BulletSkeletonController::kTypeInfo)) return nullptr;
  return static_cast<zrn::BulletSkeletonController*>(physics);
}

zrn::PhysicsJoint* Building::DoorHinge(int32_t door, size_t hingeIndex) const {
  const DoorConfig* const config = DoorConfigAt(door);
  zrn::BulletSkeletonController* const skeleton = PhysicalSkeleton();
  // Covers every lookup that can miss, so callers may loop over the hinge bones and skip those
  // that give null.
  if (config == nullptr || skeleton == nullptr || hingeIndex >= config->hingeBones.size()) return nullptr;
  const zrn::BulletSkeletonController::JointEntry* const entry = skeleton->FindJoint(config->hingeBones[hingeIndex]);
  return entry != nullptr ? entry->joint : nullptr;
}

// Opens each hinge of the door away from the person. The side is found from the leaf's and the
// person's offsets to the hinge; the limits are then opened on that side and a motor drives the
// leaf there.
void Building::OpenPhysicalDoor(int32_t door, const EntityAI* person) {
  namespace bi = building_impl;
  const DoorConfig* const config = DoorConfigAt(door);
  zrn::BulletSkeletonController* const skeleton = PhysicalSkeleton();
  if (config == nullptr || skeleton == nullptr) return;
  const LODShape* const model = GetShape();
  const ConvexComponents* const components = model != nullptr ? model->geometryComponents.Get() : nullptr;
  // The leaf's centre in model space: its components' mean centre.
  Vector3 leaf;
  int32_t counted = 0;
  for (const int32_t index : config->components) {
    if (components == nullptr || index < 0 || index >= components->Size() || (*components)[index] == nullptr) continue;
    leaf += (*components)[index]->center;
    ++counted;
  }
  if (counted > 0) leaf = leaf * (1.0f / static_cast<float>(counted));
  // Without a performer the house's own position stands in for the person.
  const Vector3 standing = person != nullptr ? person->GetVisualState().Position() : GetVisualState().Position();
  for (size_t i = 0; i < config->hingeBones.size(); ++i) {
    zrn::PhysicsJoint* const hinge = DoorHinge(door, i);
    zrn::BulletController* const body = skeleton->Child(config->hingeBones[i]);
    if (hinge == nullptr || body == nullptr) continue;
    // Bullet leaves resting bodies out of its solving, so the leaf is woken before its limits and
    // motor change.
    body->SetActive(1);
    const float angle = hinge->HingeAngle();
    // Points and axes are read with the index of the bone, so the config must hold one of each per
    // hinge bone.
    const Vector3 pivot = PositionModelToWorld(config->hingePoints[i]);
    const Vector3 axis = DirectionModelToWorld(config->hingeAxes[i]);
    // The body's transform is used instead of the house's, so the offset follows the leaf to where
    // it has swung by now.
    Vector3 leafOffset = body->GetTransform().TransformPoint(leaf) - pivot;
    Vector3 personOffset = standing - pivot;
    // Heights are dropped so that only the position around the hinge decides, not how tall the
    // person or the door is.
    leafOffset.y = 0.0f;
    personOffset.y = 0.0f;
    // The sign of the cross product along the axis tells on which side of the leaf the person
    // stands; someone exactly in line with it counts as the first side.
    const bool swingSide = axis.Dot(leafOffset.Cross(personOffset)) >= 0.0f;
    // On the first side the door may only go down from where it stands: from 1.5708 the range is
    // -0.001 to 1.5718 with target 0. On the other it may rise to 3.1406, with a half turn as
    // target.
    const float high = swingSide ? angle + bi::kDoorLimitMargin : bi::kDoorOpenLimit;
    hinge->HingeSetLimit(-bi::kDoorLimitMargin, high, physical_bone_hinge::kSoftness, physical_bone_hinge::kBias,
                         physical_bone_hinge::kRelaxation);
    hinge->HingeEnableAngularMotor(true, bi::kDoorMotorImpulse);
    hinge->HingeSetMotorTarget(swingSide ? 0.0f : bi::kHalfTurn, bi::kDoorMotorSeconds);
  }
  // Set once for the whole door, since a door may have several hinges; IsDoorOpen reads it at
  // once, before the leaf has moved.
  doorStates_[static_cast<size_t>(door)].physOpen = 1;
}

void Building::ClosePhysicalDoor(int32_t door) {
  namespace bi = building_impl;
  const DoorConfig* const config = DoorConfigAt(door);
  zrn::BulletSkeletonController* const skeleton = PhysicalSkeleton();
  if (config == nullptr || skeleton == nullptr) return;
  for (size_t i = 0; i < config->hingeBones.size(); ++i) {
    zrn::PhysicsJoint* const hinge = DoorHinge(door, i);
    zrn::BulletController* const body = skeleton->Child(config->hingeBones[i]);
    if (hinge == nullptr || body == nullptr) continue;
    body->SetActive(1);
    // The band reaches from where the door stands to the closed angle, on
    // whichever side it stands: a door short of it is driven up to it, one
    // past it down to it, and neither runs on through it.
    const float angle = hinge->HingeAngle();
    const bool beyond = angle > bi::kQuarterTurn;
    // A door at 0.5 gets the range 0.499 to 1.5718, one at 3.0 the range 1.5698 to 3.001. The
    // present angle is inside in both cases, so the leaf does not jump.
    const float low = beyond ? bi::kDoorClosedLow : angle - bi::kDoorLimitMargin;
    const float high = beyond ? angle + bi::kDoorLimitMargin : bi::kDoorClosedHigh;
    hinge->HingeSetLimit(low, high, physical_bone_hinge::kSoftness, physical_bone_hinge::kBias,
                         physical_bone_hinge::kRelaxation);
    hinge->HingeEnableAngularMotor(true, bi::kDoorMotorImpulse);
    // The target is the same from either side; the limits chosen above decide the direction of the
    // approach.
    hinge->HingeSetMotorTarget(bi::kQuarterTurn, bi::kDoorMotorSeconds);
  }
  doorStates_[static_cast<size_t>(door)].physOpen = 0;
}

// Copies the animated pose of the geometry level to the skeleton's collision bodies, so that what
// people bump into follows the visible doors.
void Building::MoveBoneCollision() {
  zrn::PhysicsController* const physics = GetPhysicsController();
  const LODShape* const model = GetShape();
  if (physics == nullptr || model == nullptr || !physics->IsKindOf(&zrn::BulletSkeletonController::kTypeInfo)) return;
  const Shape* const geometry = model->geometryLevel >= 0 ? model->LevelShape(model->geometryLevel) : nullptr;
  if (geometry == nullptr || geometry->subSkeletonToSkeleton.Empty()) return;
  AutoArray<Matrix4> poses;
  if (!AnimateBones(poses, *model, model->geometryLevel)) return;
  auto& skeleton = static_cast<zrn::BulletSkeletonController&>(*physics);
  // Poses are numbered by the level's own bones and the skeleton by all bones. With a table of 4
  // and 7, pose 1 moves bone 7. The shorter of the two lists ends the loop.
  for (int32_t i = 0; i < poses.Size() && i < geometry->subSkeletonToSkeleton.Size(); ++i) {
    skeleton.MoveBone(poses[i], geometry->subSkeletonToSkeleton[i]);
  }
}

int32_t Building::GetAnimationDemand(int32_t level) const {
  const int32_t demand = EntityAI::GetAnimationDemand(level);
  const EntityAIType* const type = GetAIType();
  if (type == nullptr || type->HiddenSelections().selections.Size() == 0) return demand;
  // Hidden selections need a demand of at least 1; a higher demand from the base class is kept.
  return std::max(demand, 1);
}

EntityAI* Building::DamagedBuilding() const { return static_cast<EntityAI*>(CastToEntityAI(damagedBuilding_.Get())); }

void Building::ReplaceWithDamaged() {
  if (buildingType_ == nullptr || buildingType_->ReplaceDamaged().empty() || DamagedBuilding() != nullptr) return;
  Object* const made = CurrentEntityWorld().NewVehicle(buildingType_->ReplaceDamaged().c_str());
  auto* const replacement = static_cast<EntityAI*>(CastToEntityAI(made));
  if (replacement == nullptr) {
    // Held once here, so what was made and is no entity goes away.
    const Ref<Object> discarded(made);
    return;
  }
  // The reference is taken before the new house is moved and filled, so it is owned through all
  // the calls that follow.
  damagedBuilding_ = Ref<Object>(replacement);
  const LODShape* const oldModel = GetShape();
  const LODShape* const newModel = replacement->GetShape();
  Matrix4 transform = GetVisualState().Transform();
  const Matrix3& orientation = transform.orientation;
  const Vector3 oldCentre = oldModel != nullptr ? oldModel->boundingCenter : Vector3();
  const Vector3 newCentre = newModel != nullptr ? newModel->boundingCenter : Vector3();
  // Positions refer to the bounding centre, which differs between the two models, so the old
  // centre is taken off and the new one added. Unrotated at (10, 5, 10), with centres (0, 2, 0)
  // and (0, 1, 0), the new house goes to (10, 4, 10).
  transform.position = transform.position - orientation * oldCentre + orientation * newCentre;
  replacement->Move(transform);
  replacement->SetDamageRaw(GetDamage());
  const EntityType* const newType = replacement->GetEntityType();
  for (int32_t i = 0; i < buildingType_->GetHitPointCount() && i < HitPoints().Size(); ++i) {
    const char* const name = buildingType_->GetHitPoint(i).Name().CStr();
    // Matched by name, since the two types may order their hit points differently; one that the
    // new model lacks is logged and its damage is not carried over.
    const int32_t there = newType != nullptr ? newType->FindHitPointQuiet(name) : -1;
    if (there < 0) {
      LstF("Error: Hitpoint %s not found in the model %s (original model %s)", name,
           newModel != nullptr ? newModel->name.CStr() : "", oldModel != nullptr ? oldModel->name.CStr() : "");
      continue;
    }
    replacement->SetHitValueRaw(there, GetHitValue(i));
  }
  // Door openings carry over by source name.
  if (newType != nullptr) {
    for (const Ref<AnimationSource>& source : buildingType_->AnimationSources().Distinct()) {
      // A negative user index means that the house stores no phase for the source, so there is
      // nothing to copy.
      if (source == nullptr || source->GetUserIndex() < 0) continue;
      const int32_t found = newType->AnimationSources().FindByName(source->GetName().CStr());
      if (found < 0) continue;
      const AnimationSource& target = *newType->AnimationSources().Distinct()[found];
      const auto& phases = CurrentState().AnimationStates();
      if (source->GetUserIndex() >= phases.Size()) continue;
      // The present phase and the wanted one are both copied, so a door caught half way goes on
      // from there to the same end.
      replacement->SetUserPhase(target.GetUserIndex(), phases[source->GetUserIndex()].phase);
      const_cast<AnimationSource&>(target).SetPhaseWanted(*replacement, phases[source->GetUserIndex()].wanted, false);
    }
  }
  // Comes after position, damage and phases are set, so the house enters the world complete.
  CurrentEntityWorld().AddNetworkEntity(*replacement, EntityWorldList::SlowVehicles);
  MarkNetworkDirty(1);
}

// --- stepping, reset and saving ------------------------------------------------------------------

void Building::Simulate(float deltaT, int32_t listIndex) {
  // A house's lights burn until it is destroyed.
  const bool standing = !IsDestroyed();
  SetPilotLight(standing);
  SetCollisionLight(standing);
  EntityAI::Simulate(deltaT, listIndex);
  if (buildingType_ != nullptr && buildingType_->WindSockExist() && listIndex <= 1) {
    // Made on the first step that needs them, so houses without a wind sock never hold the object.
    if (windSocks_ == nullptr) windSocks_ = std::make_unique<BuildingWindSocks>();
    windSocks_->Simulate(*this, deltaT, listIndex);
  }
  UpdateFlagProxy(deltaT, listIndex);
  // This is where a replacement that was not ready in StartReplacement is picked up, one attempt
  // per step.
  StepPreload();
}

void Building::Reset() {
  EntityAI::Reset();
  damagedBuilding_ = Ref<Object>();
  preload_.reset();
  // Together with the cleared reference and preload, this lets new damage start a replacement
  // again.
  replacementStarted_ = false;
  DoorAnimationDone();
}

LSError Building::Serialize(ParamArchive& archive) {
  if (const LSError error = EntityAI::Serialize(archive); error != LSOK) return error;
  // Archives of version 0 carry no link and end after the base class's part.
  if (archive.GetArVersion() < 1) return LSOK;
  ObjectLink link(damagedBuilding_.Get());
  const LSError error = SerializeLink(archive, "DamagedBuilding", link);
  if (!archive.IsSaving() && error == LSOK) damagedBuilding_ = Ref<Object>(link.Get());
  if (!archive.IsSaving()) {
    // A loaded house starts over; a replacement that failed may be tried
    // again.
    preload_.reset();
    replacementStarted_ = false;
  }
  // A save before any replacement has none.
  return error == LSNoEntry ? LSOK : error;
}

bool Building::SaveHouseState(SerializeBinStream& stream) {
  // Both refusals come before the first transfer, so false means that nothing was written.
  if (GetObjectIdValue() >= 0) return false;
  if (buildingType_ == nullptr) {
    LstF("Building::SaveHousesState no Type %s", GetDebugName());
    return false;
  }
  int32_t count = DoorCount();
  // The count comes first, then five bytes per door, four for the phase and one for the lock;
  // three doors take 19 bytes. LoadHouseState checks against the same size.
  stream.Transfer(count);
  for (int32_t door = 0; door < count; ++door) {
    const DoorConfig* const config = buildingType_->GetDoor(door);
    // The wanted phase is saved, so a door caught in motion is stored at its goal. The mark -1
    // keeps the record's shape for a door without a source.
    float wanted = config != nullptr && config->source != nullptr ? config->source->WantedPhase(*this)
                                                                    : building_impl::kNoSourcePhase;
    uint8_t lock = doorStates_[static_cast<size_t>(door)].lock;
    stream.Transfer(wanted);
    stream.Transfer(lock);
  }
  return true;
}

bool Building::LoadHouseState(SerializeBinStream& stream) {
  int32_t count = 0;
  stream.Transfer(count);
  if (stream.GetError() != LSOK) return false;
  // A count is read from a file: more doors than the house has, or more
  // records than the file holds, is a record of another house or damage.
  if (count < 0 || count > DoorCount() || !stream.CountFits(count, 5)) {
    LstF("Houses state of house %lld: %d doors stored, the house has %d; the record is skipped",
         static_cast<long long>(GetObjectIdValue()), count, DoorCount());
    return false;
  }
  for (int32_t door = 0; door < count; ++door) {
    float wanted = 0.0f;
    uint8_t lock = 0;
    stream.Transfer(wanted);
    stream.Transfer(lock);
    if (stream.GetError() != LSOK) return false;
    // Stored before the phase is looked at, so a door without a source still gets its lock back.
    doorStates_[static_cast<size_t>(door)].lock = lock;
    const DoorConfig* const config = DoorConfigAt(door);
    if (config == nullptr || config->source == nullptr || wanted == building_impl::kNoSourcePhase) continue;
    // A NaN would slip past the tolerance test below, since comparisons with it are false, and
    // would end up as the door's phase.
    if (!std::isfinite(wanted)) continue;
    const float before = config->source->WantedPhase(*this);
    // Also spares the registration below: a map house whose doors match the record stays unknown
    // to the network.
    if (std::fabs(wanted - before) <= building_impl::kSavedPhaseTolerance) continue;
    config->source->SetPhases(*this, wanted);
    RegisterMapObject();
    // Navigation cares only about crossing the half: 0.2 to 0.9 is told, 0.6 to 1.0 is not.
    if ((before > 0.5f) != (wanted > 0.5f)) TellNavigation(door);
  }
  return true;
}

// The house's own cargo, if it has one, is number 0 and the proxies follow. With one of its own,
// index 2 is proxy 1; without, it is proxy 2. Saving and loading both depend on this order.
int32_t Building::EconomyCargoCount() const { return (GetCargo() != nullptr ? 1 : 0) + ProxyCargoCount(); }

Cargo* Building::EconomyCargo(int32_t index) const {
  Cargo* const own = GetCargo();
  if (own != nullptr && index == 0) return own;
  return GetProxyCargo(own != nullptr ? index - 1 : index);
}

void Building::SaveStorage(ValuePackWriter& out, StorageRecordChildren& children) {
  const int32_t count = EconomyCargoCount();
  out.WriteRawFloat(GetDamageClamped());
  out.WriteRawInt32(count);
  for (int32_t index = 0; index < count; ++index) {
    const Cargo* const cargo = EconomyCargo(index);
    // The number of items is written before them, so they are counted first. Both loops must skip
    // the same empty entries, or the reader would lose its place.
    int32_t items = 0;
    if (cargo != nullptr) {
      for (const CargoEntry& entry : cargo->Entries()) items += entry.item != nullptr ? 1 : 0;
    }
    // A missing cargo still writes its zero, so the number of lists matches the count written
    // above.
    out.WriteRawInt32(items);
    if (cargo == nullptr) continue;
    for (const CargoEntry& entry : cargo->Entries()) {
      if (entry.item == nullptr) continue;
      out.WriteRawInt32(static_cast<int32_t>(building_impl::kCargoTag.size()));
      out.WriteRawBytes(building_impl::kCargoTag.data(), building_impl::kCargoTag.size());
      out.WriteRawInt32(entry.row);
      out.WriteRawInt32(entry.column);
      children.WriteChild(out, *entry.item, *this);
    }
  }
  // A house without cargos ends with one more zero, which LoadStorage reads back.
  if (count == 0) out.WriteRawInt32(0);
}

bool Building::LoadStorage(ValuePackReader& in, StorageRecordChildren& children) {
  float damage = 0.0f;
  int32_t count = 0;
  if (!in.ReadRawFloat(damage) || !in.ReadRawInt32(count)) return false;
  // Zero, negative and non-finite values leave the damage as it is, and 1.7 is cut to 1. This
  // applies even if the cargo part is skipped below.
  if (std::isfinite(damage) && damage > 0.0f) SetDamage(std::min(damage, 1.0f), true);
  const int32_t cargos = EconomyCargoCount();
  // A record of a house with more cargos (or a count no count can be) is
  // another house's or damaged; a smaller one is an older form of this one.
  if (count < 0 || count > cargos) {
    LstF("Economy state of house %lld: %d cargos stored, the house has %d; the rest is skipped",
         static_cast<long long>(GetObjectIdValue()), count, cargos);
    return true;
  }
  // The remaining bytes stay unread, but the result is true because the damage has been restored.
  if (count != cargos) return true;
  if (count == 0) {
    int32_t none = 0;
    return in.ReadRawInt32(none);
  }
  const bool ownCargo = GetCargo() != nullptr;
  for (int32_t index = 0; index < count; ++index) {
    int32_t records = 0;
    if (!in.ReadRawInt32(records)) return false;
    // Each record is at least its tag's length word.
    if (records < 0 || static_cast<size_t>(records) > in.Remaining() / sizeof(int32_t)) {
      LstF("Economy state of house %lld: %d records in cargo %d do not fit the record; the rest is skipped",
           static_cast<long long>(GetObjectIdValue()), records, index);
      return false;
    }
    for (int32_t r = 0; r < records; ++r) {
      int32_t tagBytes = 0;
      // The sign is tested before the cast to size_t, which would turn a negative length into a
      // huge one.
      if (!in.ReadRawInt32(tagBytes) || tagBytes < 0 || tagBytes > building_impl::kMaxStoredTagBytes ||
          static_cast<size_t>(tagBytes) > in.Remaining()) {
        LstF("Economy state of house %lld: a record of cargo %d has no readable tag; the rest is skipped",
             static_cast<long long>(GetObjectIdValue()), index);
        return false;
      }
      const std::string tag = in.ReadBytesAsString(static_cast<size_t>(tagBytes));
      if (StrICmp(tag.c_str(), "cargo") != 0) continue;
      int32_t row = 0;
      int32_t column = 0;
      if (!in.ReadRawInt32(row) || !in.ReadRawInt32(column)) return false;
      // Mirrors EconomyCargo: number 0 is the house's own cargo if it has one, and the proxies are
      // counted after it.
      const bool restored = ownCargo && index == 0
                                ? children.RestoreInCargo(in, *this, row, column)
                                : children.RestoreInProxyCargo(in, *this, ownCargo ? index - 1 : index, row, column);
      // After a failed item the place of the next record is unknown, so reading stops here; items
      // restored so far remain.
      if (!restored) return false;
    }
  }
  return true;
}

/*
 * Reads the door classes of an entity type's config, ties them to the components and memory points
 * of its model, and makes the animation sources that move the doors. Sources hold only constants
 * such as speed and start values. The moving phase and the wanted phase live in each entity's
 * animation states, at the slot the source was given, so one source serves every entity of the
 * type. DoorsConfig::Load has to run first, because InitShape and CreateSource work on the doors
 * and the config class it stores. ResetShape drops what came from the model and leaves the config
 * values and sources in place.
 */
#include "static_objects/house_doors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/entity_visual_state.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/vertex_table.h"

namespace house_doors {
namespace {

// Null for a slot outside the entity's states, which callers treat as a door without a phase. The
// pointer leads into the array itself, so it must not be kept past a resize.
AnimationPhaseState* DoorPair(Entity& entity, int32_t slot) {
  AutoArray<AnimationPhaseState>& states = entity.CurrentState().AnimationStates();
  return slot >= 0 && slot < states.Size() ? &states[slot] : nullptr;
}

const AnimationPhaseState* DoorPair(const Entity& entity, int32_t slot) {
  const AutoArray<AnimationPhaseState>& states = entity.CurrentState().AnimationStates();
  return slot >= 0 && slot < states.Size() ? &states[slot] : nullptr;
}

// A missing entry gives an empty text, the same as an entry set to "". The class entry itself must
// not be null.
std::string EntryText(const ParamEntryPtr& entry, const char* name) {
  const ParamEntryPtr value = entry->FindEntry(name);
  return value ? std::string(value->GetValueString().CStr()) : std::string();
}

// Whether the component lies in the selection or the selection in the
// component: either may be the larger one in a model.
bool ComponentInSelection(const ConvexComponent& component, const NamedSelection* selection, const char* name) {
  // Equal names are enough on their own, even when the geometry has no selection of that name.
  if (StrICmp(component.name.CStr(), name) == 0) return true;
  // Containment says nothing about empty sets, so they are turned away before the two tests below.
  if (selection == nullptr || component.vertices.Size() == 0 || selection->Size() == 0) return false;
  return selection->Indices().Contains(component.vertices) || component.vertices.Contains(selection->Indices());
}

// The hinges of a door's components: each component's "Doors%i" selection
// number (the first i whose selection is the component's, or the first
// missing one) names the memory level's "Doors%i_axis", whose first two
// points give the pivot and the axis; every bone the component is weighted
// to swings about it, each bone once per door.
void FindDoorHinges(DoorConfig& door, const Shape& geometry, const ConvexComponents& components,
                    const Shape& memory) {
  const VertexTableData* const points = memory.Data();
  for (const int32_t index : door.components) {
    const ConvexComponent* const component = index >= 0 && index < components.Size() ? components[index] : nullptr;
    if (component == nullptr) continue;
    int32_t number = 1;
    // Containment both ways means the same set of vertices. With "Doors1" and "Doors2" present,
    // "Doors3" missing and neither matching, the search ends at 3 and "Doors3_axis" is looked up
    // next.
    for (;; ++number) {
      const int32_t found = geometry.FindNamedSel(("Doors" + std::to_string(number)).c_str());
      if (found < 0) break;
      const IndexSelection& selection = geometry.namedSelections[found].Indices();
      if (selection.Contains(component->vertices) && component->vertices.Contains(selection)) break;
    }
    const int32_t axis = memory.FindNamedSel(("Doors" + std::to_string(number) + "_axis").c_str());
    if (axis < 0 || points == nullptr) continue;
    const IndexSelection& ends = memory.namedSelections[axis].Indices();
    if (ends.Size() < 2) continue;
    const int32_t from = ends.Indices()[0];
    const int32_t to = ends.Indices()[1];
    // The selection's indices are checked against the position table before they are used to read
    // points from it.
    if (from < 0 || to < 0 || from >= points->positions.Size() || to >= points->positions.Size()) continue;
    for (const int32_t bone : ComponentSkeletonBones(geometry, *component)) {
      // The three hinge lists run in parallel, entry i of each describing one bone, so they must
      // grow together. A bone shared by two components keeps the hinge of the first.
      if (std::find(door.hingeBones.begin(), door.hingeBones.end(), bone) != door.hingeBones.end()) continue;
      door.hingePoints.push_back(points->positions[from]);
      // The axis is the plain difference of the two points, so its length is their distance and
      // not 1.
      door.hingeAxes.push_back(points->positions[to] - points->positions[from]);
      door.hingeBones.push_back(bone);
    }
  }
}

}  // namespace
}  // namespace house_doors

// Linear interpolation between the curve's points, slow at both ends and faster in the middle.
// Phase 0.2 falls between 0.15 and 0.3: t is 0.05 / 0.15, a third, and the result is 0.03 + 0.12 /
// 3 = 0.07.
float EasedDoorPhase(float phase) {
  static constexpr std::array<std::array<float, 2>, 6> kCurve = {
      {{0.0f, 0.0f}, {0.15f, 0.03f}, {0.3f, 0.15f}, {0.7f, 0.85f}, {0.87f, 0.97f}, {1.0f, 1.0f}}};
  // Written as a negated range test so that NaN lands here too. Phases below 0 give 1 just as
  // those above 1 do.
  if (!(phase >= 0.0f && phase <= 1.0f)) return 1.0f;
  for (size_t i = 1; i < kCurve.size(); ++i) {
    if (phase > kCurve[i][0]) continue;
    const float span = kCurve[i][0] - kCurve[i - 1][0];
    const float t = (phase - kCurve[i - 1][0]) / span;
    return kCurve[i - 1][1] + t * (kCurve[i][1] - kCurve[i - 1][1]);
  }
  return 1.0f;
}

// Decides from the object's id and the door's index alone, so the same door of the same object
// gets the same answer on every call. For index 4 and id 1000000 the low byte is 64, the product 5
// * 64 * 1000000 * 7 = 2240000000, and the hash about 0.52: open at an initOpened of 0.6, closed
// at 0.5.
bool DoorStartsOpen(int32_t doorIndex, int64_t objectId, float initOpened) {
  if (initOpened >= 1.0f) return true;
  // Zero, negative values and NaN all mean closed.
  if (!(initOpened > 0.0f)) return false;
  // Unsigned arithmetic: the product wraps as the 32-bit hash it is.
  const uint64_t lowByte = static_cast<uint64_t>(objectId) & 0xffu;
  // The index is raised by one because door 0 would otherwise make the product zero for every
  // object.
  const uint64_t product = static_cast<uint64_t>(doorIndex + 1) * lowByte * static_cast<uint64_t>(objectId) * 7u;
  const double hash = static_cast<double>(static_cast<uint32_t>(product)) * (1.0 / 4294967296.0);
  return hash < initOpened;
}

// The speed is phase per unit of deltaT: a period of 2 gives 0.5. A period that is zero, negative
// or not finite gives 1.
AnimationSourceHouseDoor::AnimationSourceHouseDoor(RString name, int32_t userIndex, float animPeriod, float initPhase,
                                                   int32_t doorIndex, float initOpened)
    : AnimationSourceUserBase(std::move(name), userIndex),
      speed_(animPeriod > 0.0f && std::isfinite(animPeriod) ? 1.0f / animPeriod : 1.0f),
      initPhase_(std::isfinite(initPhase) ? initPhase : 0.0f),
      doorIndex_(doorIndex),
      initOpened_(initOpened) {}

// Only the value handed out is eased; the stored phase stays linear, and CurrentPhase returns it
// as it is.
float AnimationSourceHouseDoor::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  return EasedDoorPhase(CurrentPhase(entity));
}

float AnimationSourceHouseDoor::CurrentPhase(const Entity& entity) const {
  const AnimationPhaseState* const pair = house_doors::DoorPair(entity, GetUserIndex());
  return pair != nullptr ? pair->phase : 0.0f;
}

float AnimationSourceHouseDoor::WantedPhase(const Entity& entity) const {
  const AnimationPhaseState* const pair = house_doors::DoorPair(entity, GetUserIndex());
  return pair != nullptr ? pair->wanted : 0.0f;
}

// Both values are set together, so the door rests where it is put instead of having a different
// phase to move to. A phase that is not finite leaves the pair untouched.
void AnimationSourceHouseDoor::SetPhases(Entity& entity, float phase) const {
  AnimationPhaseState* const pair = house_doors::DoorPair(entity, GetUserIndex());
  if (pair == nullptr || !std::isfinite(phase)) return;
  pair->phase = phase;
  pair->wanted = phase;
}

void AnimationSourceHouseDoor::ResetOnEntity(Entity& entity) const {
  const bool open = DoorStartsOpen(doorIndex_, entity.GetObjectIdValue(), initOpened_);
  // An open start mirrors the closed one: with an initPhase of 0.1 a closed door starts at 0.1 and
  // an open one at 0.9.
  SetPhases(entity, open ? 1.0f - initPhase_ : initPhase_);
}

bool AnimationSourceHouseDoor::Animate(Entity& entity, float deltaT) const {
  // Every animating door of the world passes here each step: one unsigned
  // test covers both ends of the slot range.
  AutoArray<AnimationPhaseState>& states = entity.CurrentState().AnimationStates();
  const int32_t slot = GetUserIndex();
  if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(states.Size())) return false;
  // A negative time step counts as zero, so it cannot turn the movement round.
  return house_doors::StepDoorPhase(states[slot], std::max(deltaT, 0.0f) * speed_);
}

// Keeps the speeds only if the slots form one unbroken run, since a speed is then found by its
// distance from the first slot. Slots 5, 4, 6 give a first slot of 4 and three speeds in slot
// order; 4, 6 or a repeated 4 leave the block empty. The sources must not be null.
void DoorPhaseBlock::Build(const std::vector<const AnimationSourceHouseDoor*>& sources) {
  speeds_.clear();
  firstSlot_ = 0;
  if (sources.empty()) return;
  std::vector<const AnimationSourceHouseDoor*> bySlot = sources;
  std::sort(bySlot.begin(), bySlot.end(), [](const AnimationSourceHouseDoor* a, const AnimationSourceHouseDoor* b) {
    return a->GetUserIndex() < b->GetUserIndex();
  });
  const int32_t first = bySlot.front()->GetUserIndex();
  if (first < 0) return;
  for (size_t i = 0; i < bySlot.size(); ++i) {
    if (bySlot[i]->GetUserIndex() != first + static_cast<int32_t>(i)) return;
  }
  firstSlot_ = first;
  speeds_.reserve(bySlot.size());
  for (const AnimationSourceHouseDoor* source : bySlot) speeds_.push_back(source->Speed());
}

// --- the type's doors ---------------------------------------------------------------------------

void DoorsConfig::Load(const ParamEntryPtr& typeEntry) {
  doors_.clear();
  doorsClass_ = ParamEntryPtr();
  typeName_ = typeEntry ? typeEntry->GetName().CStr() : "";
  if (!typeEntry) return;
  const ParamEntryPtr doors = typeEntry->FindEntry("doors");
  if (!doors || !doors->IsClass()) return;
  doorsClass_ = doors;
  for (int i = 0; i < doors->GetEntryCount(); ++i) {
    const ParamEntryPtr member = doors->GetEntryByIndex(i);
    // Plain values among the door classes are skipped and take no index, so a door's index counts
    // classes only.
    if (!member || !member->IsClass()) continue;
    DoorConfig door;
    door.name = member->GetName().CStr();
    door.displayName = house_doors::EntryText(member, "displayName");
    door.soundOpen = house_doors::EntryText(member, "soundOpen");
    door.soundClose = house_doors::EntryText(member, "soundClose");
    door.soundLocked = house_doors::EntryText(member, "soundLocked");
    if (const ParamEntryPtr opened = member->FindEntry("initOpened")) {
      const float value = opened->GetFloat();
      door.initOpened = std::isfinite(value) ? value : 0.0f;
    }
    doors_.push_back(std::move(door));
  }
}

// Can run again for another model: each door's earlier results are cleared before the new ones are
// found.
void DoorsConfig::InitShape(EntityType& type, LODShape& model) {
  if (doors_.empty()) return;
  if (!doorsClass_) {
    ErrF("unable to init doors %s", typeName_.c_str());
    return;
  }
  const Shape* const geometry = model.geometryLevel >= 0 ? model.LevelShape(model.geometryLevel) : nullptr;
  const ConvexComponents* const components = model.geometryComponents.Get();
  const Shape* const memory = model.memoryLevel >= 0 ? model.LevelShape(model.memoryLevel) : nullptr;
  int32_t unmatched = 0;
  for (size_t d = 0; d < doors_.size(); ++d) {
    DoorConfig& door = doors_[d];
    door.components.clear();
    door.hitPoint = -1;
    door.soundPos = -1;
    door.hingePoints.clear();
    door.hingeAxes.clear();
    door.hingeBones.clear();
    const ParamEntryPtr entry = doorsClass_->FindEntry(door.name.c_str());
    const std::string component = entry ? house_doors::EntryText(entry, "component") : std::string();
    if (geometry != nullptr && components != nullptr && !component.empty()) {
      const int32_t selectionIndex = geometry->FindNamedSel(component.c_str());
      const NamedSelection* const selection =
          selectionIndex >= 0 ? &geometry->namedSelections[selectionIndex] : nullptr;
      for (int32_t c = 0; c < components->Size(); ++c) {
        const ConvexComponent* const each = (*components)[c];
        if (each != nullptr && house_doors::ComponentInSelection(*each, selection, component.c_str())) {
          door.components.push_back(c);
        }
      }
    }
    if (door.components.empty()) {
      ++unmatched;
      continue;
    }
    if (memory != nullptr) {
      // All doors share this one memory point; without the selection the position stays -1.
      if (memory->FindNamedSel("soundPos") >= 0) door.soundPos = memory->PointIndex("soundPos");
      // A door gets this far only with a matched component, so the geometry, the components and
      // the config entry are known to exist here.
      house_doors::FindDoorHinges(door, *geometry, *components, *memory);
    }
    const ParamEntryPtr armor = entry->FindEntry("armor");
    // Armor is scaled by 0.2, so 2 gives 0.4, and a door without the entry gets the same 0.2 as an
    // armor of 1.
    door.hitPoint = type.AddHitPointForSelection(armor ? 0.2f * armor->GetFloat() : 0.2f, component.c_str());
  }
  // Said once per type: a door the model has no selection for still opens
  // and closes, it only has no hit point.
  if (unmatched > 0) {
    LstF("%s: %d of %d doors have no geometry component in model %s", typeName_.c_str(), unmatched,
         Count(), model.name.CStr());
  }
}

void DoorsConfig::ResetShape() {
  for (DoorConfig& door : doors_) {
    door.soundPos = -1;
    door.hitPoint = -1;
    door.components.clear();
    door.hingePoints.clear();
    door.hingeAxes.clear();
    door.hingeBones.clear();
  }
}

// Each successful call takes a fresh slot from the type, and the door remembers only the latest
// source made for it.
Ref<AnimationSource> DoorsConfig::CreateSource(EntityType& type, const char* name) {
  if (doors_.empty()) return {};
  if (!doorsClass_) {
    ErrF("unable to init doors %s", typeName_.c_str());
    return {};
  }
  const int32_t index = FindByName(name);
  if (index < 0) return {};
  DoorConfig& door = doors_[static_cast<size_t>(index)];
  const ParamEntryPtr entry = doorsClass_->FindEntry(door.name.c_str());
  const ParamEntryPtr period = entry ? entry->FindEntry("animPeriod") : ParamEntryPtr();
  if (!period) LstF("%s: door %s has no animPeriod", typeName_.c_str(), door.name.c_str());
  const ParamEntryPtr init = entry ? entry->FindEntry("initPhase") : ParamEntryPtr();
  // A missing animPeriod is passed on as 0, which the source turns into a speed of 1.
  door.source = Ref<AnimationSourceHouseDoor>(new AnimationSourceHouseDoor(
      RString(door.name.c_str()), type.TakeAnimationUserIndex(), period ? period->GetFloat() : 0.0f,
      init ? init->GetFloat() : 0.0f, index, door.initOpened));
  return Ref<AnimationSource>(door.source.Get());
}

int32_t DoorsConfig::FindByName(const char* name) const {
  for (size_t i = 0; i < doors_.size(); ++i) {
    if (StrICmp(doors_[i].name.c_str(), name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t DoorsConfig::FindBySlot(int32_t slot) const {
  for (size_t i = 0; i < doors_.size(); ++i) {
    // Doors whose source has not been created yet are passed over.
    if (doors_[i].source != nullptr && doors_[i].source->GetUserIndex() == slot) return static_cast<int32_t>(i);
  }
  return -1;
}

// The result follows config order, not slot order. Its plain pointers stay valid only while the
// doors hold their sources.
std::vector<const AnimationSourceHouseDoor*> DoorsConfig::ActiveSources(const AnimationSourceSet& sources) const {
  // A door's source outlives a model unloaded and loaded again; only the
  // ones the present set holds are stepped.
  std::vector<const AnimationSourceHouseDoor*> active;
  for (const DoorConfig& door : doors_) {
    if (door.source == nullptr) continue;
    for (const Ref<AnimationSource>& source : sources.Distinct()) {
      if (source.Get() != door.source.Get()) continue;
      active.push_back(door.source.Get());
      break;
    }
  }
  return active;
}

// Adds to what the caller already collected. Doors without a hinge contribute nothing, not even
// their components.
bool DoorsConfig::CollectPhysicalBones(PhysicalBones& bones) const {
  bool hinged = false;
  for (const DoorConfig& door : doors_) {
    if (door.hingeBones.empty()) continue;
    hinged = true;
    bones.components.insert(bones.components.end(), door.components.begin(), door.components.end());
    for (size_t i = 0; i < door.hingeBones.size(); ++i) {
      // A bone that already has a hinge keeps it, so the first door to claim a bone decides its
      // pivot and axis.
      if (bones.HingeOf(door.hingeBones[i]) != nullptr) continue;
      bones.hinges.push_back({door.hingeBones[i], door.hingePoints[i], door.hingeAxes[i]});
    }
  }
  return hinged;
}

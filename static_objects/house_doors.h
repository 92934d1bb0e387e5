#pragma once
// The doors of houses: what a building type knows of each door (its class
// under "doors", the geometry components it covers, its hit point and its
// animation source), what every building keeps per door (the lock and the
// physics-open flag), and the animation source that moves a door between
// closed (0) and open (1). Doors whose "initPhase" lies above 0.5 close at
// phase 1: their written phase is 1 minus the open amount.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/math/vector3.h"
#include "entities/animation_source.h"
#include "entities/entity_visual_state.h"
#include "objects/physical_bones.h"
#include "objects/sound_scene.h"

class Building;
class EntityType;
class LODShape;

// The eased phase the models animate by, through (0, 0), (0.15, 0.03),
// (0.3, 0.15), (0.7, 0.85), (0.87, 0.97), (1, 1); outside [0, 1] it is 1.
float EasedDoorPhase(float phase);

// Whether the door of that index starts open on the object of that id: at
// "initOpened" 1 always, at 0 never, between by a hash of the index and the
// id, so the same doors start open on every start.
bool DoorStartsOpen(int32_t doorIndex, int64_t objectId, float initOpened);

namespace house_doors {

// Closer than this a door has arrived: it takes its wanted phase.
inline constexpr float kDoorPhaseArrived = 1e-6f;

// One door's phase moved toward its wanted phase by at most the step;
// whether it is still moving.
inline bool StepDoorPhase(AnimationPhaseState& pair, float step) {
  const float difference = pair.wanted - pair.phase;
  if (std::fabs(difference) >= kDoorPhaseArrived && std::isfinite(pair.phase)) {
    pair.phase += std::clamp(difference, -step, step);
    return true;
  }
  pair.phase = pair.wanted;
  return false;
}

}  // namespace house_doors

class AnimationSourceHouseDoor final : public AnimationSourceUserBase {
 public:
  // The speed is 1 / "animPeriod", or 1 for a period not above 0.
  AnimationSourceHouseDoor(RString name, int32_t userIndex, float animPeriod, float initPhase, int32_t doorIndex,
                           float initOpened);

  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
  // The door's first phase on a new building, open or closed as its
  // "initOpened" chance and the building's id decide.
  void ResetOnEntity(Entity& entity) const override;
  bool Animate(Entity& entity, float deltaT) const override;

  float Speed() const { return speed_; }
  float InitPhase() const { return initPhase_; }
  bool Inverted() const { return initPhase_ > 0.5f; }
  int32_t DoorIndex() const { return doorIndex_; }
  float InitOpened() const { return initOpened_; }
  // The phase written for an open amount.
  float PhaseFor(float openAmount) const { return Inverted() ? 1.0f - openAmount : openAmount; }
  // The building's current and wanted phase of this door (0 without them).
  float CurrentPhase(const Entity& entity) const;
  float WantedPhase(const Entity& entity) const;
  // Both at once, without starting an animation.
  void SetPhases(Entity& entity, float phase) const;

 private:
  float speed_;
  float initPhase_;
  int32_t doorIndex_;
  float initOpened_;
};

// A type's doors whose phase slots follow one another: a building steps
// them all in one pass over its slice of phase pairs, each as its own
// source would, instead of one call per door through the source.
class DoorPhaseBlock {
 public:
  // The block of those sources (any order) when their slots are
  // consecutive; empty otherwise, and the sources step one at a time.
  void Build(const std::vector<const AnimationSourceHouseDoor*>& sources);
  void Clear() { speeds_.clear(); }
  bool Empty() const { return speeds_.empty(); }
  int32_t FirstSlot() const { return firstSlot_; }
  int32_t Count() const { return static_cast<int32_t>(speeds_.size()); }

  // Whether any door is still moving. Slots past the entity's states are
  // left alone, as a door source leaves a slot it does not find.
  bool Step(AutoArray<AnimationPhaseState>& states, float deltaT) const {
    const int32_t end = std::min(firstSlot_ + Count(), states.Size());
    if (end <= firstSlot_) return false;
    AnimationPhaseState* const pairs = states.Data() + firstSlot_;
    const float* const speeds = speeds_.data();
    const float elapsed = std::max(deltaT, 0.0f);
    bool moving = false;
    for (int32_t i = 0; i < end - firstSlot_; ++i) {
      moving |= house_doors::StepDoorPhase(pairs[i], elapsed * speeds[i]);
    }
    return moving;
  }

 private:
  int32_t firstSlot_ = 0;
  // One speed per slot from the first.
  std::vector<float> speeds_;
};

struct DoorConfig {
  std::string name;
  std::string displayName;
  std::string soundOpen;
  std::string soundClose;
  std::string soundLocked;
  float initOpened = 0.0f;
  // What the model gives: the geometry components inside the door's
  // "component" selection, its hit point and the memory point of its sound.
  std::vector<int32_t> components;
  int32_t hitPoint = -1;
  int32_t soundPos = -1;
  // Physical doors: per moving bone of the door its hinge's pivot and axis
  // (model space) from the memory level's "Doors%i_axis".
  std::vector<Vector3> hingePoints;
  std::vector<Vector3> hingeAxes;
  std::vector<int32_t> hingeBones;
  Ref<AnimationSourceHouseDoor> source;
};

class DoorsConfig {
 public:
  // The member classes of "doors"; none without the class.
  void Load(const ParamEntryPtr& typeEntry);
  // The geometry components and hit point of each door.
  void InitShape(EntityType& type, LODShape& model);
  void ResetShape();
  // The door's animation source when the name is one of the doors' (case
  // ignored), with the type's next phase slot; null otherwise.
  Ref<AnimationSource> CreateSource(EntityType& type, const char* name);

  int32_t Count() const { return static_cast<int32_t>(doors_.size()); }
  const DoorConfig* Get(int32_t index) const {
    return index >= 0 && index < Count() ? &doors_[static_cast<size_t>(index)] : nullptr;
  }
  // The door named so (case ignored); -1 for none.
  int32_t FindByName(const char* name) const;
  // The door whose source owns that phase slot; -1 for none.
  int32_t FindBySlot(int32_t slot) const;
  // Every door's components and hinges, for a house whose doors are
  // physical bodies; false when no door has a hinge.
  bool CollectPhysicalBones(PhysicalBones& bones) const;
  // The doors' sources that are among the type's sources, in door order.
  std::vector<const AnimationSourceHouseDoor*> ActiveSources(const AnimationSourceSet& sources) const;

 private:
  ParamEntryPtr doorsClass_;
  std::string typeName_;
  std::vector<DoorConfig> doors_;
};

// What every building keeps per door.
struct DoorState {
  // The lock bit; the value 3 is a lock that holds through one break-in.
  static constexpr uint8_t kLocked = 1;
  static constexpr uint8_t kReinforced = 3;

  uint8_t physOpen = 0;
  uint8_t lock = 0;
  std::unique_ptr<PlayingSound> sound;

  bool Locked() const { return (lock & kLocked) != 0; }
};

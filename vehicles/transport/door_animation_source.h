#pragma once
// The doors of a vehicle type: each "AnimationSources" class whose source
// is "door" makes one phase source, numbered in the order the type made
// them; the crew positions name their doors by those classes' names.

#include <cstdint>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/animation_source.h"

class AnimationSourceDoor final : public AnimationSource {
 public:
  AnimationSourceDoor(RString name, int32_t doorIndex, float speed)
      : AnimationSource(std::move(name)), doorIndex_(doorIndex), speed_(speed) {}
  // The phase of its door in the vehicle's state; 0 for a door the state
  // does not have, or an entity that is no vehicle.
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
  int32_t DoorIndex() const { return doorIndex_; }
  // Phase per second: one over the class's "animPeriod".
  float Speed() const { return speed_; }

 private:
  int32_t doorIndex_;
  float speed_;
};

// The door index the first door of that name (case ignored) stores; -1
// when none has it.
int32_t FindNamedIndex(const AutoArray<Ref<AnimationSourceDoor>>& doors, const char* name);

/*
 * Reads a door's phase out of a vehicle's state by the index its source stores, and finds that
 * index by the door's name.
 */
#include "vehicles/transport/door_animation_source.h"

#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "vehicles/transport/transport_visual_state.h"

float AnimationSourceDoor::GetPhase(const ObjectVisualState& state, const Entity& entity) const {
  // Door sources are made only by vehicle types, whose entities keep
  // vehicle states.
  if (!entity.IsKindOf(NetworkObjectKind::Transport)) return 0.0f;
  // The kind check above covers the entity only; the state passed in must be a vehicle's too.
  const AutoArray<DoorInfo>& doors = static_cast<const TransportVisualState&>(state).doors;
  return doorIndex_ >= 0 && doorIndex_ < doors.Size() ? doors[doorIndex_].phase : 0.0f;
}

int32_t FindNamedIndex(const AutoArray<Ref<AnimationSourceDoor>>& doors, const char* name) {
  if (name == nullptr) return -1;
  for (const Ref<AnimationSourceDoor>& door : doors) {
    // Returns the stored index, not the place in the array. Entries are dereferenced unchecked, so
    // none may be null.
    if (StrICmp(door->GetName().CStr(), name) == 0) return door->DoorIndex();
  }
  return -1;
}

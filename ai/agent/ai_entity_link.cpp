/*
 * Holds an entity through its weak-pointer tracker: setting null is the same as resetting, and
 * Reset clears the pointer after releasing it, so a second call does nothing.
 */
#include "ai/agent/ai_entity_link.h"

#include "entities/entity.h"

namespace zrn {

void AIEntityLink::Set(::Entity* entity) {
  if (entity == nullptr) {
    Reset();
    return;
  }
  WeakPtrTracker::Get(tracker_, entity);
}

void AIEntityLink::Reset() {
  if (tracker_ == nullptr) return;
  tracker_->Release();
  tracker_ = nullptr;
}

::Entity* AIEntityLink::Get() const {
  if (tracker_ == nullptr) return nullptr;
  // Only entities are linked here.
  WeakPtrBase* const target = tracker_->Target();
  return target != nullptr ? static_cast<::Entity*>(target) : nullptr;
}

}  // namespace zrn

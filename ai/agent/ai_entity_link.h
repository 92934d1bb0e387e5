#pragma once
// A link to a world entity that reads null once the entity is destroyed:
// the entity's weak-pointer tracker, held for as long as the link points
// at it. For what an activity faces or a controller looks at.

#include "src/script/vm/weak_ptr.h"

class Entity;

namespace zrn {

class AIEntityLink {
 public:
  AIEntityLink() = default;
  ~AIEntityLink() { Reset(); }
  AIEntityLink(const AIEntityLink&) = delete;
  AIEntityLink& operator=(const AIEntityLink&) = delete;

  void Set(::Entity* entity);
  void Reset();
  // Null once the entity is gone, and when none was set.
  ::Entity* Get() const;
  bool Holds(const ::Entity* entity) const { return entity != nullptr && Get() == entity; }

 private:
  WeakPtrTracker* tracker_ = nullptr;
};

}  // namespace zrn

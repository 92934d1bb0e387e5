#pragma once
// The exact, live view of an AI entity as a target: it keeps nothing but a
// link to the entity and answers every question from the entity itself.
// The world keeps at most one per static entity, in that entity's record,
// and hands it out when a saved reference to a target is resolved.

#include "core/ref_count.h"
#include "objects/object.h"
#include "objects/object_link.h"

class TargetMinimal : public RefCount {
 public:
  // A static map object is linked by its id alone, so that the target
  // keeps no cell of the map loaded.
  explicit TargetMinimal(Object& entity)
      : idExact_(entity.IsStaticMapObject() ? ObjectLink(entity.GetObjectId()) : ObjectLink(&entity)) {
    // A new link holds a lock, which would keep a static object's cell.
    idExact_.Unlock();
  }
  // The link the target was made from; it reads null once the entity is
  // gone.
  const ObjectLink& IdExact() const { return idExact_; }

 private:
  ObjectLink idExact_;
};

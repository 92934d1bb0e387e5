#pragma once
// What objects ask of the World: their events that must wait for the end
// of the frame and the objects it finds by id. The World implements it and
// installs itself; until one is installed the stand-in runs a postponed
// event at once, finds no object by id, and says so once in the report log.

#include <cstdint>
#include <string>

#include "core/ref_count.h"
#include "objects/object_link.h"

// Work an object hands to the World's postponed-event pass.
class PostponedObjectEvent : public RefCount {
 public:
  virtual void Process() = 0;
  // What the event is, for a report line; empty when it has nothing to say.
  virtual std::string Describe() const { return {}; }
};

class ObjectType;

class ObjectWorld {
 public:
  virtual ~ObjectWorld() = default;
  // Queued for the next postponed-event pass.
  virtual void PostponeEvent(Ref<PostponedObjectEvent> event) = 0;
  // The object with the id as a locked link; a null link when there is none.
  virtual ObjectLink FindObjectById(int64_t objectId) = 0;
  // How hard the wind bends trees and bushes now; still air by default.
  virtual float WindFactor() const { return 0.0f; }
  // The type whose kinds (it and the types deriving from it) change the
  // navigation's path graph; null (no type does) by default.
  virtual const ObjectType* PathgraphAffectingType() const { return nullptr; }
};

// The installed World, or the stand-in; never null.
ObjectWorld& CurrentObjectWorld();
// Installing null goes back to the stand-in.
void InstallObjectWorld(ObjectWorld* world);

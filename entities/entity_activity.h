#pragma once
// Entity activities: long-running behaviours an entity's AI step runs, and
// the registry of activity classes a saved game recreates them through.

#include <cstdint>
#include <map>
#include <string>

#include "banks/streams/load_save_error.h"
#include "core/links/llink.h"
#include "core/ref_count.h"

class Entity;
class ParamArchive;

// A long-running behaviour stepped by the entity's AI step; false ends it.
// Links to it read null once it is gone.
class EntityActivity : public RemoveLLinks {
 public:
  virtual bool Simulate(Entity& entity, float deltaT, int32_t listIndex) = 0;
  // Whether it steers the entity, so that its own movement input is ignored.
  virtual bool ControlsEntity() const { return false; }
  // The name its class is registered under; a save stores it so that a load
  // can make the activity again. Empty for a class that cannot be restored.
  virtual const char* ActivityClassName() const { return ""; }
  // Writes or reads the activity in its own archive class. The base writes
  // the class name under "activityType"; a class with state of its own calls
  // it first and adds its members.
  virtual LSError Serialize(ParamArchive& archive);
};

// The archive key of an activity's class name.
inline constexpr const char* kActivityTypeKey = "activityType";

using ActivityFactory = Ref<EntityActivity> (*)();

// Activity classes by name (exact), each with what makes a fresh activity
// for a load to fill. Classes register at start-up, before any load.
class ActivityClassRegistry {
 public:
  // A later registration of a name replaces the earlier; a null factory
  // removes it.
  void Register(const char* name, ActivityFactory factory);
  void Unregister(const char* name);
  // A new activity of the class, null when none of that name is registered.
  Ref<EntityActivity> Create(const char* name) const;

 private:
  std::map<std::string, ActivityFactory, std::less<>> factories_;
};

// The registry of activity classes the entities' saves use.
ActivityClassRegistry& ActivityClasses();

#pragma once
// Entity activities: long-running behaviours an entity's AI step runs, and
// the registry of activity classes a saved game recreates them through.

#include <cstdint>
#include <string>
#include <vector>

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
  // What starts it in a state the animation that runs it names.
  virtual void Init(int32_t state) {}
  // The move of its action context started (0), was cancelled (1) or
  // reached its effect point (2).
  virtual void OnAnimationEvent(int32_t state) {}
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
// The running activity an archive names; null for kinds that are never
// shared (the user-action and getting-in kinds).
using ActivityFinder = EntityActivity* (*)(ParamArchive& archive);

// One activity class: its name, what makes a fresh one for a load to fill
// and what finds one an archive refers to.
struct ActivityClassTypeInfo {
  std::string name;
  ActivityFactory create = nullptr;
  ActivityFinder find = nullptr;
};

// Activity classes by name (exact), in the order they were registered.
// Classes register at start-up, before any load.
class ActivityClassRegistry {
 public:
  // A later registration of a name replaces the earlier in its place; a
  // null factory removes it.
  void Register(const char* name, ActivityFactory factory, ActivityFinder find = nullptr);
  void Unregister(const char* name);
  // The class of that name; null, reported as "Unknown type %s", for none.
  const ActivityClassTypeInfo* Find(const char* name) const;
  // A new activity of the class, null when none of that name is registered.
  Ref<EntityActivity> Create(const char* name) const;
  // A new activity of the class the archive's "activityType" names; null
  // for a read error or a class not registered.
  Ref<EntityActivity> CreateFromArchive(ParamArchive& archive) const;
  const std::vector<ActivityClassTypeInfo>& Classes() const { return classes_; }

 private:
  std::vector<ActivityClassTypeInfo> classes_;
};

// The registry of activity classes the entities' saves use.
ActivityClassRegistry& ActivityClasses();

// An entity runs at most this many activities; more are refused (one line).
inline constexpr int32_t kMaxEntityActivities = 16;

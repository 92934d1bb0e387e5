/*
 * Maps activity class names to factories, so that a saved activity can be created again as the
 * right class, and caps how many activities an entity runs. Saving writes the class name under
 * kActivityTypeKey; CreateFromArchive reads that key and passes the name through Create to Find. A
 * class must be registered before its name is looked up.
 */
#include "entities/entity_activity.h"

#include <algorithm>
#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"
#include "entities/entity.h"

LSError EntityActivity::Serialize(ParamArchive& archive) {
  // Loading leaves the archive alone: the name is needed before the object exists, so
  // CreateFromArchive reads it.
  if (!archive.IsSaving()) return LSOK;
  RString name(ActivityClassName());
  return archive.SerializeString(kActivityTypeKey, name, 0);
}

void ActivityClassRegistry::Register(const char* name, ActivityFactory factory, ActivityFinder find) {
  if (name == nullptr) return;
  if (factory == nullptr) {
    Unregister(name);
    return;
  }
  // A known name is overwritten in place, which keeps names unique and lets Find stop at its first
  // match.
  for (ActivityClassTypeInfo& known : classes_) {
    if (known.name == name) {
      known.create = factory;
      known.find = find;
      return;
    }
  }
  classes_.push_back({name, factory, find});
}

void ActivityClassRegistry::Unregister(const char* name) {
  if (name == nullptr) return;
  std::erase_if(classes_, [name](const ActivityClassTypeInfo& known) { return known.name == name; });
}

// The pointer leads into classes_, so don't hold it across a Register or Unregister call.
const ActivityClassTypeInfo* ActivityClassRegistry::Find(const char* name) const {
  const char* const wanted = name != nullptr ? name : "";
  for (const ActivityClassTypeInfo& known : classes_) {
    if (known.name == wanted) return &known;
  }
  ErrF("Unknown type %s", wanted);
  return nullptr;
}

Ref<EntityActivity> ActivityClassRegistry::Create(const char* name) const {
  const ActivityClassTypeInfo* const info = Find(name);
  return info != nullptr ? info->create() : Ref<EntityActivity>();
}

// A failed read and an unknown name both give a null Ref, so callers must test the result.
Ref<EntityActivity> ActivityClassRegistry::CreateFromArchive(ParamArchive& archive) const {
  RString name;
  if (archive.SerializeString(kActivityTypeKey, name, 0) != LSOK) return Ref<EntityActivity>();
  return Create(name.CStr());
}

ActivityClassRegistry& ActivityClasses() {
  static ActivityClassRegistry registry;
  return registry;
}

// Defined here, beside the cap it keeps.

bool Entity::AddActivity(Ref<EntityActivity> activity) {
  if (activities_.Size() >= kMaxEntityActivities) {
    LstF("%s runs %d activities already: one more is refused", GetDebugName(), kMaxEntityActivities);
    return false;
  }
  activities_.Add(std::move(activity));
  return true;
}

#include "entities/entity_activity.h"

#include "config/param_archive.h"
#include "core/strings/rstring.h"

LSError EntityActivity::Serialize(ParamArchive& archive) {
  if (!archive.IsSaving()) return LSOK;
  RString name(ActivityClassName());
  return archive.SerializeString(kActivityTypeKey, name, 1);
}

void ActivityClassRegistry::Register(const char* name, ActivityFactory factory) {
  if (name == nullptr) return;
  if (factory == nullptr) {
    Unregister(name);
    return;
  }
  factories_[name] = factory;
}

void ActivityClassRegistry::Unregister(const char* name) {
  if (name == nullptr) return;
  const auto found = factories_.find(std::string_view(name));
  if (found != factories_.end()) factories_.erase(found);
}

Ref<EntityActivity> ActivityClassRegistry::Create(const char* name) const {
  if (name == nullptr) return Ref<EntityActivity>();
  const auto found = factories_.find(std::string_view(name));
  return found != factories_.end() ? found->second() : Ref<EntityActivity>();
}

ActivityClassRegistry& ActivityClasses() {
  static ActivityClassRegistry registry;
  return registry;
}

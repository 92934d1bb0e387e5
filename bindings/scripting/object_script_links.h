#pragma once
// The game's side of the script links of the object layer and of the
// entity types: objects belong to the bound "Object" class, and the entity
// types find, derive and instantiate their script classes in the World's
// module (the Game module until the World's compiled) through the
// descriptors of the host's class table.

#include "entities/entity_type_links.h"
#include "objects/object_scripts.h"

namespace game {

class GameObjectScripts final : public ObjectScripts {
 public:
  // The bound "Object" class; none while it is unbound, while an object is
  // built in place for a script instance (its class is the instance's) and
  // when the scripts give the class members of their own, for which an
  // object made natively has no room behind its native part.
  zrn::Class* ObjectClass() const override;
  // Only a class without script members: a native made by the engine has
  // no room for them behind its native part.
  zrn::Class* NativeClass(const char* name) const override;
  void AttachInstance(zrn::Instance& instance, zrn::Class& cls) const override;
  void DetachInstance(zrn::Instance& instance) const override;
};

class GameEntityScriptModule final : public EntityScriptModule {
 public:
  zrn::Class* FindClass(const char* name) override;
  bool Derives(const zrn::Class& cls, const zrn::Class& base) const override;
  zrn::Class* DeriveClass(const char* name, zrn::Class& base, EntityType& type) override;
  ::Object* CreateInstance(zrn::Class& cls, bool flag, const CreationRecord& record, EntityType& type,
                         LODShape* model) override;
  zrn::Class* ObjectBaseClass() override;
};

// The entity types' host links with the game's script module once the
// game's scripts are loaded; the stand-ins' answers otherwise.
class GameEntityHostLinks final : public EntityHostLinks {
 public:
  EntityScriptModule* ScriptModule() override;

 private:
  GameEntityScriptModule module_;
};

// The composition root's call, after the object layer's stand-ins.
void InstallGameObjectScripts();

}  // namespace game

/*
 * Connects entities to the script and engine layers through one install call. The construction
 * record and the access object have static storage, so the pointers handed over stay valid after
 * the call returns.
 */
#include "src/base_world/base_world_start_up.h"

#include <new>
#include <string>

#include "src/base_world/base_world.h"
#include "src/base_world/decals/decal_manager.h"
#include "src/base_world/entity.h"
#include "src/base_world/particles/particle_system.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/host/entity_events.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

// Placement new: memory must be aligned for an Entity and hold the size stored beside this
// function in kEntityConstruction.
Instance* ConstructEntityInPlace(void* memory) {
  return new (memory) Entity();
}

const EntityConstruction kEntityConstruction{static_cast<uint32_t>(sizeof(Entity)),
                                             &ConstructEntityInPlace};

class EntityAccess final : public ScriptEntityAccess {
 public:
  // An instance that is not an entity counts as not deleted.
  bool IsDeleted(const Instance& entity) const override {
    return IsEntityInstance(&entity) && AsEntity(const_cast<Instance*>(&entity))->IsDeleted();
  }
  // On false, name and id keep their old values. An entity without a world still succeeds, with
  // its id and an empty name.
  bool Describe(const Instance& instance, std::string& name, int64_t& id) const override {
    if (!IsEntityInstance(&instance)) return false;
    const Entity& entity = *AsEntity(const_cast<Instance*>(&instance));
    const BaseWorld* const world = entity.World();
    name = world != nullptr ? std::string(world->EntityName(entity)) : std::string();
    id = entity.Id();
    return true;
  }
};

EntityAccess gEntityAccess;

}  // namespace

void InstallBaseWorld() {
  InstallEntityConstruction(&kEntityConstruction);
  SetScriptEntityAccess(&gEntityAccess);
  SetStandardModuleFactory(StandardModule::kParticleSystem, &CreateParticleSystem);
  SetStandardModuleFactory(StandardModule::kDecalManager, &CreateDecalManager);
}

}  // namespace zrn

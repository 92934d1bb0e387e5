// The physics definitions the process loads once after the World was made:
// the materials, the surfaces' materials and the ragdolls.

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "textures/texture.h"
#include "world/missing_step.h"
#include "world/world.h"
#include "world/world_setup_services.h"

namespace {

constexpr const char* kMaterialsFile = "physics/materials.xml";
constexpr const char* kRagdollsFile = "physics/ragdolls.h";
// The name the default surface's material goes by.
constexpr const char* kDefaultSurfaceMaterial = "#default";

MissingStepNotice noPhysicsNotice("Load the physics definitions (no physics manager)");
MissingStepNotice noRagdollsNotice("Load the physics ragdolls (no ragdoll loader)");

Ref<zrn::PhysicsMaterial> Adopt(zrn::PhysicsMaterial* material) {
  Ref<zrn::PhysicsMaterial> held(material);
  if (material != nullptr) material->Release();
  return held;
}

// The parameters of a surface's material: a "#" name is the class of that
// name (without the "#") of "CfgSurfaces", another the surface's file.
bool SurfaceParameters(const char* name, ParamFile& file, ParamEntryPtr& parameters) {
  if (name[0] == '#') {
    const ParamEntryPtr surfaces = GlobalConfig().FindEntry("CfgSurfaces");
    parameters = surfaces ? surfaces->FindEntry(name + 1) : ParamEntryPtr();
    return parameters && parameters->IsClass();
  }
  if (!IsDataRootName(name) || file.Parse(name) != LSOK) return false;
  parameters = ParamEntryPtr(&file, &file);
  return true;
}

// The material of a surface: the one of that name; else, with the Bullet
// manager, one made from the surface's parameters and registered under
// the name; else the manager's default. The caller's reference is taken
// over.
Ref<zrn::PhysicsMaterial> SurfaceMaterial(zrn::PhysicsManager& manager, const char* name) {
  if (zrn::PhysicsMaterial* const found = manager.FindMaterial(name)) return Adopt(found);
  if (manager.IsKindOf(&zrn::BulletManager::kTypeInfo)) {
    ParamFile file;
    ParamEntryPtr parameters;
    if (SurfaceParameters(name, file, parameters)) {
      const Ref<zrn::BulletPhysicsMaterial> material(new zrn::BulletPhysicsMaterial(name));
      material->Release();
      material->LoadParams(*parameters);
      static_cast<zrn::BulletManager&>(manager).RegisterMaterial(*material);
      return Ref<zrn::PhysicsMaterial>(material.Get());
    }
    ErrF("Cannot load material file %s", name);
  }
  return Adopt(manager.GetDefaultMaterial());
}

}  // namespace

void World::LoadPhysics(bool skipRagdolls) { LoadPhysicsDefinitions(skipRagdolls); }

void World::LoadPhysicsDefinitions(bool skipRagdolls) {
  zrn::PhysicsManager* const manager = zrn::GetPhysicsManager();
  if (manager == nullptr) {
    noPhysicsNotice.Report();
  } else {
    // 1.
    if (!manager->LoadMaterials(kMaterialsFile)) {
      ErrF("Cannot load physics materials definition file %s", kMaterialsFile);
    }
    // 2. Each of the texture bank's surfaces by its own name (the manager
    // keeps what it registers; the surfaces only point at it); 3. the
    // default surface's.
    GetTextBank().Surfaces().ForEach([manager](SurfaceInfo& surface) {
      surface.physicsMaterial = SurfaceMaterial(*manager, surface.name.CStr()).Get();
    });
    defaultSurfaceMaterial_ = SurfaceMaterial(*manager, kDefaultSurfaceMaterial);
  }
  // 4.
  if (skipRagdolls) return;
  WorldSetupServices& services = TheWorldSetupServices();
  if (manager == nullptr) return;
  if (!services.HasRagdollLoader()) {
    noRagdollsNotice.Report();
    return;
  }
  if (!services.LoadRagdolls(kRagdollsFile)) ErrF("Cannot load physics ragdolls definition file %s", kRagdollsFile);
}

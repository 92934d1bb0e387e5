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
#include "textures/surface_physics_material.h"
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
      surface.BindPhysicsMaterial(*manager, surface.name.CStr());
    });
    defaultSurfaceMaterial_ = SurfacePhysicsMaterial(*manager, kDefaultSurfaceMaterial);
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

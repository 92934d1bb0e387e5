// The physics definitions the process loads once after the World was made:
// the materials, the surfaces' materials and the ragdolls.

#include "core/diagnostics.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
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

// The material of a surface: the one of that name, else the manager's
// default; the caller's reference taken over.
Ref<zrn::PhysicsMaterial> SurfaceMaterial(zrn::PhysicsManager& manager, const char* name) {
  zrn::PhysicsMaterial* material = manager.FindMaterial(name);
  if (material == nullptr) material = manager.GetDefaultMaterial();
  Ref<zrn::PhysicsMaterial> held(material);
  if (material != nullptr) material->Release();
  return held;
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
    // 2. The texture bank lists no surfaces of its own yet; 3. the default
    // surface's.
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

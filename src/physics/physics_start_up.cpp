/*
 * Hands the engine a factory for its physics manager slot; each call makes a new BulletManager,
 * ignoring the engine argument.
 */
#include "src/physics/physics_start_up.h"

#include "src/physics/bullet_manager.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

Module* CreateBulletManager(Engine& /*engine*/) { return new BulletManager(); }

}  // namespace

void InstallPhysicsManager() {
  SetStandardModuleFactory(StandardModule::kPhysicsManager, &CreateBulletManager);
}

}  // namespace zrn

/*
 * Holds one process-wide pointer, stored with release and loaded with acquire, so a thread that
 * reads a manager also sees what was written before its installation.
 */
#include "src/script/engine/physics_manager.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<PhysicsManager*> gManager{nullptr};

}  // namespace

PhysicsManager* GetPhysicsManager() {
  return gManager.load(std::memory_order_acquire);
}

void SetPhysicsManager(PhysicsManager* manager) {
  gManager.store(manager, std::memory_order_release);
}

}  // namespace zrn

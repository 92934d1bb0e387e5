#include "src/physics/physics_manager.h"

#include <atomic>

#include "src/system/engine.h"

namespace zrn {
namespace {

std::atomic<PhysicsManager*> gPhysicsManager{nullptr};

}  // namespace

PhysicsManager::PhysicsManager() = default;

PhysicsManager::~PhysicsManager() {
  PhysicsManager* self = this;
  gPhysicsManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// The engine's module slot type is the physics manager's type, so that the
// engine finds the manager in its physics slot.
bool PhysicsManager::IsKindOf(const TypeInfo* type) const {
  return type == &ModuleSlotType(ModuleSlot::kPhysicsManager) || Module::IsKindOf(type);
}

const TypeInfo* PhysicsManager::GetTypeInfo() const {
  return &ModuleSlotType(ModuleSlot::kPhysicsManager);
}

void PhysicsManager::RegisterGlobal() {
  gPhysicsManager.store(this, std::memory_order_release);
}

PhysicsManager* GetPhysicsManager() {
  return gPhysicsManager.load(std::memory_order_acquire);
}

}  // namespace zrn

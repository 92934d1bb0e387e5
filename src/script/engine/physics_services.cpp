/*
 * Keeps an atomic pointer to the current services that is never null: it starts at an object that
 * answers null throughout, and installing null puts that object back, so readers dereference it
 * unchecked.
 */
#include "src/script/engine/physics_services.h"

#include <atomic>

namespace zrn {
namespace {

// A server without physics: no manager, no world, no entity with physics.
class AbsentPhysics final : public PhysicsServices {
 public:
  PhysicsManager* Manager() override { return nullptr; }
  PhysicsWorld* LandscapeWorld() override { return nullptr; }
  PhysicsController* ControllerOf(const Entity&) override { return nullptr; }
  VisualModel* ModelOf(const Entity&) override { return nullptr; }
};

// Holds no state, so several threads may call it at once.
AbsentPhysics gAbsent;
std::atomic<PhysicsServices*> gServices{&gAbsent};

}  // namespace

void SetPhysicsServices(PhysicsServices* services) {
  gServices.store(services != nullptr ? services : &gAbsent, std::memory_order_release);
}

PhysicsServices& CurrentPhysicsServices() {
  return *gServices.load(std::memory_order_acquire);
}

PhysicsManager* GetPhysicsManager() {
  return CurrentPhysicsServices().Manager();
}

}  // namespace zrn

#include "game/weapons/shot_factory.h"

#include <atomic>

#include "core/diagnostics.h"
#include "entities/entity.h"

namespace shot_factory_impl {
namespace {

class AbsentShotFactory final : public ShotFactory {
 public:
  Ref<Entity> CreateShot(EntityAIFull&, const AmmoType&, const WeaponModePtr&, Object*, bool) override {
    if (!reported_.exchange(true)) LstF("No projectile is made yet: shots are processed, nothing flies");
    return Ref<Entity>();
  }

 private:
  std::atomic<bool> reported_{false};
};

AbsentShotFactory& Absent() {
  static AbsentShotFactory absent;
  return absent;
}

std::atomic<ShotFactory*> gInstalled{nullptr};

}  // namespace
}  // namespace shot_factory_impl

ShotFactory& CurrentShotFactory() {
  ShotFactory* const installed = shot_factory_impl::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : shot_factory_impl::Absent();
}

ShotFactory* InstallShotFactory(ShotFactory* factory) {
  return shot_factory_impl::gInstalled.exchange(factory, std::memory_order_acq_rel);
}

Ref<Entity> CreateShotByAmmoSimulation(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode,
                                       Object* target, bool effective) {
  return CurrentShotFactory().CreateShot(shooter, ammo, mode, target, effective);
}

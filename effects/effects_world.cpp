#include "effects/effects_world.h"

#include <atomic>

namespace effects_world {
namespace {

std::atomic<EffectsWorld*> gInstalledEffectsWorld{nullptr};

}  // namespace
}  // namespace effects_world

EffectsWorld& TheEffectsWorld() {
  static EffectsWorld standIn;
  EffectsWorld* const installed = effects_world::gInstalledEffectsWorld.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : standIn;
}

EffectsWorld* InstallEffectsWorld(EffectsWorld* world) {
  return effects_world::gInstalledEffectsWorld.exchange(world, std::memory_order_acq_rel);
}

/*
 * Holds one atomic function pointer that a higher layer installs and forwards material queries to
 * it; the release store pairs with the acquire load, so installing and asking may happen on
 * different threads.
 */
#include "src/physics/surface_physics_material.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<SurfacePhysicsMaterialSource> gSurfaceSource{nullptr};

}  // namespace

void InstallSurfacePhysicsMaterialSource(SurfacePhysicsMaterialSource source) {
  gSurfaceSource.store(source, std::memory_order_release);
}

PhysicsMaterial* SurfacePhysicsMaterial(const ::Texture* texture, const ::TexMaterial* surface) {
  const SurfacePhysicsMaterialSource source = gSurfaceSource.load(std::memory_order_acquire);
  return source != nullptr ? source(texture, surface) : nullptr;
}

}  // namespace zrn

/*
 * Keeps the installed factories in process-wide atomics, so that installing and reading need no
 * lock. The resource manager reads them while it is constructed, so an install counts for managers
 * made after it.
 */
#include "resources/resource_loader_hooks.h"

#include <atomic>

namespace zrn {
namespace resource_loader_hooks {

std::atomic<ResourceLoaderFactory> gAnimation{nullptr};
std::atomic<ResourceLoaderFactory> gAnimationSystem{nullptr};
std::atomic<ResourceLoaderFactory> gMesh{nullptr};
std::atomic<const ItemFactory*> gMeshInstance{nullptr};

}  // namespace resource_loader_hooks

void InstallAnimationResourceLoaders(ResourceLoaderFactory animation,
                                     ResourceLoaderFactory animationSystem) {
  resource_loader_hooks::gAnimation.store(animation);
  resource_loader_hooks::gAnimationSystem.store(animationSystem);
}

void InstallMeshResourceLoader(ResourceLoaderFactory mesh) {
  resource_loader_hooks::gMesh.store(mesh);
}

void InstallMeshInstanceFactory(const ItemFactory* factory) {
  resource_loader_hooks::gMeshInstance.store(factory);
}

// The four values are loaded one by one: a copy taken while another thread installs can mix old
// and new.
ResourceLoaderHooks GetResourceLoaderHooks() {
  return {resource_loader_hooks::gAnimation.load(), resource_loader_hooks::gAnimationSystem.load(),
          resource_loader_hooks::gMesh.load(), resource_loader_hooks::gMeshInstance.load()};
}

}  // namespace zrn

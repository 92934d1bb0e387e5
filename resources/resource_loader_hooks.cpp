#include "resources/resource_loader_hooks.h"

#include <atomic>

namespace zrn {
namespace resource_loader_hooks {

std::atomic<ResourceLoaderFactory> gAnimation{nullptr};
std::atomic<ResourceLoaderFactory> gAnimationSystem{nullptr};
std::atomic<ResourceLoaderFactory> gMesh{nullptr};

}  // namespace resource_loader_hooks

void InstallAnimationResourceLoaders(ResourceLoaderFactory animation,
                                     ResourceLoaderFactory animationSystem) {
  resource_loader_hooks::gAnimation.store(animation);
  resource_loader_hooks::gAnimationSystem.store(animationSystem);
}

void InstallMeshResourceLoader(ResourceLoaderFactory mesh) {
  resource_loader_hooks::gMesh.store(mesh);
}

ResourceLoaderHooks GetResourceLoaderHooks() {
  return {resource_loader_hooks::gAnimation.load(), resource_loader_hooks::gAnimationSystem.load(),
          resource_loader_hooks::gMesh.load()};
}

}  // namespace zrn

#pragma once
// The object loaders other libraries give the resource manager: "anm" and
// "ag" from the animation layer, "xob" from the meshes. The composition
// root installs them; a manager made while one is missing has no loader
// for its extension (such files give "Unknown object type %s") and says
// so once in the report log.

#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class ItemFactory;

// A new loader holding one reference.
using ResourceLoaderFactory = CountedRef<ResourceLoader> (*)();

struct ResourceLoaderHooks {
  ResourceLoaderFactory animation = nullptr;        // "anm"
  ResourceLoaderFactory animationSystem = nullptr;  // "ag"
  ResourceLoaderFactory mesh = nullptr;             // "xob"
  // The "MeshObjectInstance" component class; without it the class makes
  // nothing.
  const ItemFactory* meshInstance = nullptr;
};

// Null restores the default, none.
void InstallAnimationResourceLoaders(ResourceLoaderFactory animation,
                                     ResourceLoaderFactory animationSystem);
void InstallMeshResourceLoader(ResourceLoaderFactory mesh);
// Not owned; it outlives every manager made while installed.
void InstallMeshInstanceFactory(const ItemFactory* factory);
ResourceLoaderHooks GetResourceLoaderHooks();

}  // namespace zrn

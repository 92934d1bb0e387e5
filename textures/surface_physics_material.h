#pragma once
// The physics material a surface's collisions use, by the surface's name:
// the physics manager's material of the name's base name, else one made
// from the surface file or the "CfgSurfaces" class and registered, else the
// manager's default (with "Cannot load material file %s" from a manager
// that makes materials).

#include <string>

#include "core/ref_count.h"

namespace zrn {
class PhysicsManager;
class PhysicsMaterial;
}  // namespace zrn

// The base name a surface's material goes by: after the last "\", without
// its last "." and what follows.
std::string SurfaceMaterialBaseName(const char* name);
// Null only when the manager has no default either.
Ref<zrn::PhysicsMaterial> SurfacePhysicsMaterial(zrn::PhysicsManager& manager, const char* name);

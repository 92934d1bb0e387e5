#pragma once
// Decals as scripts ask for them: a projected decal laid on an entity or
// one of its children by their visual objects, and the landmark decals of
// tracks.

#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

class BaseWorld;
class Decal;
class Entity;
class LandMarkDecal;
class Material;

// The decal the visual object of a child of entity (in child order) or of
// entity itself makes for the projector at position (world space); null
// without a decal manager, a visual object that takes decals or a
// material that loads, or when nothing was clipped.
Decal* CreateDecal(BaseWorld& world, Entity& entity, const Vector3& position,
                   const Vector3& direction, float angle, float size, float depth,
                   Material& material, float lifetime, uint32_t flags);

// A new landmark on entity, in the world's lists; null without a decal
// manager. A previous landmark with points cannot be continued here: the
// new record is given back and null returned.
LandMarkDecal* CreateLandMarkDecal(BaseWorld& world, Entity& entity, float size, float lifetime,
                                   Material& material, const LandMarkDecal* previous);
// A landmark without points is removed from the world and released (false
// then); otherwise it is built, with close at its last point.
bool FinalizeLandMarkDecal(BaseWorld& world, LandMarkDecal& decal, bool close);
// The last point in world space.
Vector3 GetLastLandMarkPoint(const LandMarkDecal& decal);

// Out of the world's lists, then released.
void RemoveDecal(BaseWorld& world, Decal& decal);

}  // namespace zrn

#pragma once
// The game object's surface and collision natives over the loaded
// landscape: heights of the terrain and of walkable surfaces, the terrain
// normal, the sea, the surface under a point, rays against the terrain and
// the objects, boxes against the objects, and the objects near a point.
// Without a landscape the heights are 0, SnapToGround gives its input back
// and Raycast answers false with its outputs untouched.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "objects/collision_buffer.h"
#include "src/script/vm/script_types.h"

class Landscape;
class Object;

namespace game {

// The longest part of a ray tested against the terrain, in metres.
inline constexpr float kRaycastGroundLimit = 1000.0f;

// One ray as Raycast casts it.
struct RaycastRequest {
  Vector3 begin;
  Vector3 end;
  const Object* with = nullptr;
  const Object* ignore = nullptr;
  bool sorted = false;
  bool groundOnly = false;
  // Every object hit (a result set was given), or the first.
  bool allHits = false;
  IntersectionLevel level = IntersectionLevel::Fire;
  float radius = 0.0f;
};

struct RaycastAnswer {
  bool hit = false;
  // Where the ray ended: the terrain hit when it met the terrain, else the
  // requested end.
  Vector3 end;
  // The objects met, the farthest first when sorted.
  std::vector<CollisionResult> objects;
};

// The terrain first (up to the ground limit), then the objects on the
// segment that is left.
RaycastAnswer CastRay(const Landscape& landscape, const RaycastRequest& request);

// The largest radius GetObjectsAtPosition searches within, in metres.
inline constexpr float kObjectsAtPositionRadiusLimit = 1000.0f;

struct NearObjects {
  std::vector<Object*> objects;
  std::vector<zrn::Instance*> proxyCargos;
};

// The objects of the grid cells around the point (the radius and the
// grid's margin), x outer and z inner: a building with proxy cargos only
// through the first of them within the radius (three-dimensional), a car
// when its world box meets the cube of the radius, anything else within
// the radius horizontally; with a viewer, only what the viewer's eye sees
// first on the line to it, and never the viewer. Radii above the limit
// are searched as the limit (one report line every ten seconds at most);
// one that is not a number finds nothing.
NearObjects ObjectsAtPosition(Landscape& landscape, const Vector3& position, float radius, const Object* viewer);

// The script's kind number: 0 fire, 1 view, 2 geometry, 3 fire as the
// scripts' "IFire"; any other number tests nothing.
IntersectionLevel RaycastLevel(int32_t kind);

// The landscape the natives ask; null without one.
Landscape* NativeLandscape();

void NativeSurfaceY(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSurfaceRoadY(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSurfaceGetNormal(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSurfaceGetSeaLevel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSurfaceIsSea(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSurfaceIsPond(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The name of the walkable surface into the declared out string; left as
// it was where no surface is found.
void NativeSurfaceGetType(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSnapToGround(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUpdatePathgraphRegion(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeRaycast(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeIsBoxColliding(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetObjectsAtPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

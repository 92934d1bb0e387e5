#pragma once
// What the Landscape's visibility test hands its passes: the ray of the
// terrain pass with its clutter factor, the line of the object pass, and
// the callback that attenuates the line through an object's view
// geometry; the terrain measures along a ray inside one cell.

#include <cstdint>

#include "core/math/vector3.h"
#include "objects/collision_buffer.h"

class Object;

// Ground clutter: a layer 2 m high per unit of density, through which the
// line keeps exp(-0.25 per metre inside).
inline constexpr float kClutterLayerHeight = 2.0f;
inline constexpr float kClutterAttenuation = 0.25f;

struct VisibilityRay {
  bool clutter = false;
  float clutterFactor = 1.0f;
  Vector3 start;
  // Towards the target lowered by its size, of unit length.
  Vector3 direction;
  // Towards the target itself, scaled by the same factor.
  Vector3 directionToTarget;
};

struct VisibilityQuery {
  const Object* viewer = nullptr;
  const Object* target = nullptr;
  Vector3 from;
  Vector3 to;
  Vector3 delta;
  Vector3 direction;
  float length = 0.0f;
  float size = 0.0f;
  float sizeOverLength = 0.0f;
  float time = 0.0f;
};

// Runs along an object's view geometry: each component crossed takes away
// visibility by its view density (one of -9 or less hides all).
class VisibilityCallback final : public IntersectionCallback {
 public:
  VisibilityCallback(IntersectionLevel kind, const VisibilityQuery& query) : kind_(kind), query_(query) {}
  bool OnComponent(const Object& object, int32_t component, const CollisionResult& record) override;
  float Visibility() const { return visibility_; }

 private:
  IntersectionLevel kind_;
  const Object* object_ = nullptr;
  const VisibilityQuery& query_;
  float visibility_ = 1.0f;
  float accumulated_ = 0.0f;
};

// How much of a straight piece lies below a surface, from the depths of
// its ends below it (positive: below): all when both are below, none when
// both are above, else the part on the deeper end's side.
float SegmentLengthBelowSurface(float length, float depthA, float depthB);

// The corner heights of one terrain cell: h00 at (x, z), h10 at (x + 1,
// z), h01 at (x, z + 1), h11 at (x + 1, z + 1).
struct CellCorners {
  float h00 = 0, h01 = 0, h10 = 0, h11 = 0;
  float Highest() const;
};

// How far the terrain of cell (x, z) (of size grid) rises above the ray
// start + direction * t between t = entry and t = exit, as (terrain - ray)
// / t at the ends with t > 0 and at the diagonal where the ray crosses it;
// 0 when every corner lies below the lower end of the ray. With inside,
// also the length of the ray below the terrain.
float TerrainRiseAboveRay(const Vector3& start, const Vector3& direction, float entry, float exit, int x, int z,
                          float grid, const CellCorners& corners, float* inside);

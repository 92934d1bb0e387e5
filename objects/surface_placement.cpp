// Objects fitted to the terrain by their model's "placement": sheared so
// that their horizontal axes climb with the slope and lifted so that they
// keep their height above the ground, or so that their land-contact points
// rest on it; and the inverse, for writing a world file.

#include <cmath>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_keys.h"
#include "objects/object_landscape.h"
#include "objects/object_visual_state.h"

namespace {

constexpr uint32_t kSurfaceModeMask = 0xf00;
constexpr uint32_t kKeepHeightMode = 0x800;
constexpr int32_t kSoftwareAnimation = 1;
constexpr int32_t kSkeletalAnimation = 2;

enum class SurfacePlacement { Default, Slope, SlopeX, SlopeZ, SlopeLandContact };

SurfacePlacement PlacementOf(const LODShape& shape) {
  const Shape* const geometry = shape.LevelShape(shape.geometryLevel);
  if (geometry == nullptr) return SurfacePlacement::Default;
  const ObjectKeys& keys = GetObjectKeys();
  const int32_t index = geometry->FindProperty(keys.placement.CStr());
  if (index < 0) return SurfacePlacement::Default;
  const InternedString& value = geometry->properties[index].value;
  if (value == keys.placementSlope) return SurfacePlacement::Slope;
  if (value == keys.placementSlopeX) return SurfacePlacement::SlopeX;
  if (value == keys.placementSlopeZ) return SurfacePlacement::SlopeZ;
  if (value == keys.placementSlopeLandContact) return SurfacePlacement::SlopeLandContact;
  return SurfacePlacement::Default;
}

// Whether a model without a known placement may be fitted at all: it must
// keep its height over the surface, and its animation must not move what
// the fit moves. A software-animated model of a map object is from then on
// placed and no longer animated.
bool MayFitDefault(const Object& object, LODShape& shape, bool changeModel) {
  if ((shape.special & kSurfaceModeMask) != kKeepHeightMode) return false;
  if (object.GetObjectKind() == ObjectKind::Primary) return shape.animationType != kSoftwareAnimation;
  if (shape.animationType == kSkeletalAnimation) return false;
  if (changeModel) shape.animationType = 0;
  return true;
}

// The identity with sx as the y of its x column and sz as the y of its z
// column, applied before the orientation.
Matrix3 Sheared(const Matrix3& orientation, float sx, float sz) {
  Matrix3 shear;
  shear.SetIdentity();
  shear(1, 0) = sx;
  shear(1, 2) = sz;
  return shear * orientation;
}

// The slopes under the land-contact points (one to three of them), the
// terrain height under the first and the first point; false with the
// count of the level's points otherwise.
bool LandContactSlopes(const ObjectLandscape& landscape, const LODShape& shape, const Matrix4& transform, float& sx,
                       float& sz, float& height, Vector3& first, int32_t& count) {
  const Shape* const level = shape.LevelShape(shape.landContactLevel);
  count = level != nullptr && level->HasData() ? level->Data()->positions.Size() : 0;
  if (count < 1 || count > 3) return false;
  const AutoArray<Vector3>& points = level->Data()->positions;
  const Vector3 a = transform.TransformPoint(points[0]);
  const float e = landscape.SurfaceY(a.x, a.z);
  first = points[0];
  height = e;
  sx = 0.0f;
  sz = 0.0f;
  if (count == 2) {
    const Vector3 b = transform.TransformPoint(points[1]);
    const float e1 = landscape.SurfaceY(b.x, b.z);
    const float apart = (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
    if (apart > 0.0f) {
      const float k = (e - e1) / apart;
      sx = (a.x - b.x) * k;
      sz = (a.z - b.z) * k;
    }
  } else if (count == 3) {
    const Vector3 b = transform.TransformPoint(points[1]);
    const Vector3 d = transform.TransformPoint(points[2]);
    const float e1 = landscape.SurfaceY(b.x, b.z);
    const float e2 = landscape.SurfaceY(d.x, d.z);
    const float determinant = (a.z - b.z) * (d.x - b.x) - (a.x - b.x) * (d.z - b.z);
    // Three points on one line give no plane: the slopes stay level.
    if (determinant != 0.0f) {
      const float q = 1.0f / determinant;
      sx = -q * ((e - e1) * (d.z - b.z) - (a.z - b.z) * (e2 - e1));
      sz = -q * ((a.x - b.x) * (e2 - e1) - (e - e1) * (d.x - b.x));
    }
  }
  return true;
}

void ReportLandContactFailure(const LODShape& shape, int32_t count) {
  if (count < 1) {
    LstF("Placement slopelandcontact failed on model %s. Missing landcontact or no points in it.", shape.name.CStr());
  } else {
    LstF("Placement slopelandcontact failed on model %s. Too many (%d) points in landcontact.", shape.name.CStr(),
         count);
  }
}

// The terrain slopes at the point, projected onto the horizontal part of
// an axis of the transform for "slopex" and "slopez".
void SlopesFor(const ObjectLandscape& landscape, SurfacePlacement placement, const Matrix4& transform,
               const Vector3& at, float& sx, float& sz) {
  landscape.SurfaceYWithSlope(at.x, at.z, &sx, &sz, nullptr);
  if (placement != SurfacePlacement::SlopeX && placement != SurfacePlacement::SlopeZ) return;
  const Vector3 axis = transform.orientation.Column(placement == SurfacePlacement::SlopeX ? 0 : 2);
  const float g = axis.x * sx + axis.z * sz;
  sx = axis.x * g;
  sz = axis.z * g;
}

// The shear applied, the model origin kept at its height.
void ShearKeepingOrigin(Matrix4& transform, const Vector3& origin, float sx, float sz) {
  const float before = transform.TransformPoint(origin).y;
  transform.orientation = Sheared(transform.orientation, sx, sz);
  transform.position.y += before - transform.TransformPoint(origin).y;
}

}  // namespace

void Object::FitToSurface(ObjectLandscape& landscape) {
  Matrix4 transform = GetVisualState().Transform();
  if (PlaceTransformOnSurface(landscape, transform)) SetFrameTransformGeneral(transform);
}

bool Object::PlaceTransformOnSurface(ObjectLandscape& landscape, Matrix4& transform) {
  LODShape* const shape = GetShape();
  if (shape == nullptr || !transform.IsFinite()) return false;
  SurfacePlacement placement = PlacementOf(*shape);
  if (placement == SurfacePlacement::Default && !MayFitDefault(*this, *shape, true)) return false;
  const Vector3 origin = -shape->boundingCenter;
  if (placement == SurfacePlacement::SlopeLandContact) {
    float sx = 0.0f;
    float sz = 0.0f;
    float e = 0.0f;
    Vector3 first;
    int32_t count = 0;
    if (!LandContactSlopes(landscape, *shape, transform, sx, sz, e, first, count)) {
      ReportLandContactFailure(*shape, count);
      return false;
    }
    const Vector3 p = transform.TransformPoint(origin);
    const float above = p.y - landscape.SurfaceY(p.x, p.z);
    transform.orientation = Sheared(transform.orientation, sx, sz);
    const float t = transform.TransformPoint(first).y;
    transform.position.y += e + above - t;
    return true;
  }
  float sx = 0.0f;
  float sz = 0.0f;
  SlopesFor(landscape, placement, transform, transform.TransformPoint(origin), sx, sz);
  ShearKeepingOrigin(transform, origin, sx, sz);
  return true;
}

void Object::RemoveSurfacePlacement(ObjectLandscape& landscape, Matrix4& transform, float& offset) {
  LODShape* const shape = GetShape();
  if (shape == nullptr || !transform.IsFinite()) return;
  const Vector3 origin = -shape->boundingCenter;
  const Vector3 p = transform.TransformPoint(origin);
  const SurfacePlacement placement = PlacementOf(*shape);
  if (placement == SurfacePlacement::Default && !MayFitDefault(*this, *shape, false)) {
    offset = p.y - landscape.SurfaceY(p.x, p.z);
    return;
  }
  if (placement == SurfacePlacement::SlopeLandContact) {
    float sx = 0.0f;
    float sz = 0.0f;
    float e = 0.0f;
    Vector3 first;
    int32_t count = 0;
    if (!LandContactSlopes(landscape, *shape, transform, sx, sz, e, first, count)) return;
    offset = transform.TransformPoint(first).y - e;
    transform.position.y = landscape.SurfaceY(transform.position.x, transform.position.z) + offset;
    transform.orientation = Sheared(transform.orientation, -sx, -sz);
    const Vector3 moved = transform.TransformPoint(origin);
    transform.position.y += landscape.SurfaceY(moved.x, moved.z) + offset - moved.y;
    return;
  }
  offset = p.y - landscape.SurfaceY(p.x, p.z);
  float sx = 0.0f;
  float sz = 0.0f;
  SlopesFor(landscape, placement, transform, p, sx, sz);
  ShearKeepingOrigin(transform, origin, -sx, -sz);
}

bool Object::PlaceTransformOnGround(Matrix4& transform) {
  return PlaceTransformOnSurface(CurrentObjectLandscape(), transform);
}

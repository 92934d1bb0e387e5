// What an object's model looks like at the moment for clipping,
// visibility and collision: the clipping box and radius, the bounding
// sphere, surface-bound points that follow the terrain, the geometry
// level's animated box, whether the object affects the path graph and
// which component a hit landed in.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_destroy_anim.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"
#include "objects/object_world.h"
#include "textures/surface_info.h"

namespace {

// Whether a face section of the roadway level is water.
bool RoadwayHasWater(const Shape& roadway) {
  // One water section is enough; a section without a texture, or whose texture has no surface
  // info, counts as dry.
  for (const ShapeSection& section : roadway.Sections()) {
    const Texture* const texture = section.texture.Get();
    const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
    if (surface != nullptr && surface->isWater) return true;
  }
  return false;
}

// Points whose height follows the terrain relative to the model's origin,
// and points that lie on the surface.
constexpr uint32_t kPointKeepHeight = 0x800;
constexpr uint32_t kPointOnSurface = 0x100;
// The same two bits are tested on a model's special flags, on a level's and on each point's clip
// flags. Where a point has both, keeping its height wins.
constexpr uint32_t kSurfaceBoundFlags = kPointKeepHeight | kPointOnSurface;
// A shadow level's special flags masked with 0xf00.
constexpr uint32_t kShadowLevelMask = 0xf00;
// This value is also the on-surface bit, so the whole masked field has to be compared: 0x100 alone
// marks a shadow level, while 0x900 does not and still counts as surface-bound.
constexpr uint32_t kShadowLevel = 0x100;

// A negative MaxScale falls back to the state's plain scale; zero is used as it is.
float StateScale(const ObjectVisualState& state) {
  const float maxScale = state.MaxScale();
  return maxScale >= 0.0f ? maxScale : state.Scale();
}

}  // namespace

bool Object::HasSurfaceBoundPoints() const {
  return shape_ != nullptr && (shape_->special & kSurfaceBoundFlags) != 0 && CurrentObjectLandscape().IsPresent();
}

// Gives the box in model space, unscaled, while the returned radius includes the scale. The
// enlargements exclude one another and the first that applies wins: surface-bound points, then a
// destroy animation, then animation types 1 and 2. A nonzero mode starts from minMax, zero from
// minMaxVisual.
float Object::ClippingInfo(const ObjectVisualState& state, ObjectBox& box, int32_t mode) const {
  if (shape_ == nullptr) {
    box = ObjectBox{};
    return 0.0f;
  }
  const LODShape& model = *shape_;
  float radius = StateScale(state) * model.boundingSphere;
  box = mode != 0 ? ObjectBox{model.minMax[0], model.minMax[1]} : ObjectBox{model.minMaxVisual[0], model.minMaxVisual[1]};
  if (HasSurfaceBoundPoints()) {
    // Room for points that move up or down with the terrain, from the lower corner's horizontal
    // reach: x = -4 and z = -2 give d = 3, so the box grows by 3 both below and above.
    const float d = 0.5f * (std::fabs(box[0].x) + std::fabs(box[0].z));
    box[0].y -= d;
    box[1].y += d;
    radius *= 1.3f;
  } else if (GetDestroyAnim() != nullptr) {
    // The sideways room depends on the height: a box 10 high grows by 7 on each side in x and z,
    // and its height stays.
    const float e = 0.7f * (box[1].y - box[0].y);
    box[0].x -= e;
    box[0].z -= e;
    box[1].x += e;
    box[1].z += e;
    radius *= 1.5f;
  } else if (model.animationType == 1 || model.animationType == 2) {
    // Growth is about the box's own centre, not the model's origin: an x range of 2 to 12 becomes
    // 1 to 13.
    const Vector3 centre = (box[0] + box[1]) * 0.5f;
    box[0] = centre + (box[0] - centre) * 1.2f;
    box[1] = centre + (box[1] - centre) * 1.2f;
    radius *= 1.2f;
  }
  return radius;
}

float Object::ClippingRadiusBound(const ObjectVisualState& state) const {
  // The largest radius factor in Object::ClippingInfo (1.5) times the cap of the wind's factor
  // (1.05). Raising either there means raising it here, or this is no longer an upper bound.
  constexpr float kWidest = 1.5f * 1.05f;
  return shape_ != nullptr ? kWidest * std::fabs(StateScale(state)) * shape_->boundingSphere : 0.0f;
}

float Object::GetRadius() const {
  ObjectBox box;
  // The qualified call skips overrides, so the wind's widening is not part of this radius, unlike
  // in GetBoundingSphere.
  return Object::ClippingInfo(GetVisualState(), box, 0);
}

float Object::GetBoundingSphere(Vector3& centre, ObjectBox& box) const {
  const float radius = ClippingInfo(GetVisualState(), box, 0);
  const float half = 0.35f * (box[1] - box[0]).Size();
  // The smaller of two spheres is chosen. With a diagonal of 10, half is 3.5: a clipping radius of
  // 3 is kept around the origin, while one of 6 gives way to 3.5 around the box's middle.
  if (radius <= half) {
    centre = Vector3{};
    return radius;
  }
  centre = (box[0] + box[1]) * 0.5f;
  return half;
}

// The level plays no part: the answer is the clipping box at mode 0, for the state passed in
// rather than the object's current one.
float Object::GetAnimatedBoundingBox(int32_t, ObjectBox& box, const ObjectVisualState& state, int32_t) const {
  return ClippingInfo(state, box, 0);
}

bool Object::GetAnimatedBox(ObjectBox& box) const {
  if (shape_ == nullptr) return false;
  box = ObjectBox{shape_->minMax[0], shape_->minMax[1]};
  return true;
}

bool Object::IsAnimated(int32_t level, bool shadowPass) const {
  if (shape_ == nullptr) return false;
  const Shape* const shape = shape_->LevelShape(level);
  if (shape == nullptr) return false;
  // A destroy animation counts only outside the shadow pass and for a level with a skeleton
  // mapping; the terrain test below ignores the pass.
  if (!shadowPass && GetDestroyAnim() != nullptr && !shape->subSkeletonToSkeleton.Empty()) return true;
  return (shape->special & kShadowLevelMask) != kShadowLevel && (shape->special & kSurfaceBoundFlags) != 0 &&
         CurrentObjectLandscape().IsPresent() && shape_->animationType == 1;
}

void Object::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object*) {
  if (shape_ == nullptr) return;
  const Shape* const shape = shape_->LevelShape(level);
  const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
  if (data == nullptr || shadowPass || (shape->special & kShadowLevelMask) == kShadowLevel) return;
  if ((shape->special & kSurfaceBoundFlags) == 0 || shape_->animationType != 1) return;
  const ObjectLandscape& landscape = CurrentObjectLandscape();
  if (!landscape.IsPresent()) return;
  // The points follow the terrain relative to the model file's origin.
  const ObjectVisualState& state = GetVisualState();
  const Matrix4& transform = state.Transform();
  // Stored points are relative to the bounding centre, so the file's origin lies at minus that
  // centre in model space.
  const Vector3 reference = transform.TransformPoint(-shape_->boundingCenter);
  const float referenceSurface = landscape.SurfaceY(reference.x, reference.z);
  const Matrix4 inverse = state.GetInvTransform();
  // The copy must come before the loop, which reads the level's stored points and writes only to
  // the context, leaving the shared shape as it was.
  context.CopyVertices(*shape);
  bool changed = false;
  for (int32_t i = 0; i < data->positions.Size() && i < context.positions.Size(); ++i) {
    const uint32_t flags = data->clipFlags[i];
    if ((flags & kSurfaceBoundFlags) == 0) continue;
    Vector3 world = transform.TransformPoint(data->positions[i]);
    const float surface = landscape.SurfaceY(world.x, world.z);
    // With the reference ground at 100 and the ground under the point at 98, a height-keeping
    // point at 103 goes to 101; an on-surface point goes to 98.
    world.y = (flags & kPointKeepHeight) != 0 ? world.y + surface - referenceSurface : surface;
    context.positions[i] = inverse.TransformPoint(world);
    changed = true;
  }
  // Planes computed from the old positions no longer fit once a point has moved.
  if (changed) context.InvalidatePlanes(*shape);
}

Vector3 Object::AnimatePoint(int32_t level, int32_t point) const {
  if (shape_ == nullptr) return {};
  const Shape* const shape = shape_->LevelShape(level);
  const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
  if (data == nullptr || point < 0 || point >= data->positions.Size()) return {};
  const Vector3& stored = data->positions[point];
  // The model's flags are tested here, not the level's, and without terrain the stored point is
  // returned.
  if (shape_->animationType != 1 || (shape_->special & kSurfaceBoundFlags) == 0 ||
      !CurrentObjectLandscape().IsPresent()) {
    return stored;
  }
  const Matrix4 transform = GetVisualState().Transform();
  Vector3 world = transform.TransformPoint(stored);
  const uint32_t flags = data->clipFlags[point];
  const ObjectLandscape& landscape = CurrentObjectLandscape();
  if ((flags & kPointKeepHeight) != 0) {
    // Height here is measured from the ground under the point itself: a stored y of 1 and a centre
    // y of 2 over ground at 100 give 103.
    world.y = landscape.SurfaceY(world.x, world.z) + stored.y + shape_->boundingCenter.y;
  } else if ((flags & kPointOnSurface) != 0) {
    world.y = landscape.SurfaceY(world.x, world.z);
  }
  ErrF("Object::AnimatePoint %s - KeepHeight: Function is quite slow", shape_->name.CStr());
  return GetVisualState().GetInvTransform().TransformPoint(world);
}

// The plain sphere times the current scale, with neither MaxScale nor the enlargements of
// ClippingInfo.
float Object::GetScaledRadius() const {
  return shape_ != nullptr ? shape_->boundingSphere * GetVisualState().Scale() : 0.0f;
}

// On false the box is left untouched; a geometry level without convex components also gives false.
bool Object::GetCollisionBox(ObjectBox& box) const {
  if (shape_ == nullptr || shape_->geometryLevel < 0) return false;
  const Shape* const level = shape_->LevelShape(shape_->geometryLevel);
  const ConvexComponents* const components = shape_->geometryComponents.Get();
  if (level == nullptr || components == nullptr || components->Size() < 1) return false;
  // The geometry level as animated: the context's bounds when an
  // animation moved its points, else the level's own.
  AnimationContext context;
  context.InitConvexComponents(*level, components, true);
  if (context.boundsSet) {
    box = ObjectBox{context.boxMinimum, context.boxMaximum};
  } else {
    box = ObjectBox{level->BoxMinimum(), level->BoxMaximum()};
  }
  return true;
}

// The first case that fits decides alone: a light by water in its roadway, a typed object by its
// class, and only an untyped one by its kind and geometry level.
bool Object::CanAffectPathgraph() const {
  if (shape_ == nullptr) return false;
  if (IsLight()) {
    const Shape* const roadway = shape_->roadwayLevel >= 0 ? shape_->LevelShape(shape_->roadwayLevel) : nullptr;
    return roadway != nullptr && RoadwayHasWater(*roadway);
  }
  if (type_ != nullptr) {
    const ObjectType* const affecting = CurrentObjectWorld().PathgraphAffectingType();
    // When the world names no affecting type, no typed object affects the graph.
    return affecting != nullptr && TypeDerivesFrom(type_.Get(), affecting);
  }
  const ObjectKind kind = GetObjectKind();
  if (kind == ObjectKind::Temporary || kind == ObjectKind::Effect || kind == ObjectKind::Decal) return false;
  return shape_->geometryLevel >= 0;
}

Object::HitComponentPosition Object::GetHitComponentPosition(const Vector3& position,
                                                             const AutoArray<ComponentHit>& hits) const {
  int32_t best = -1;
  float bestValue = 0.0f;
  for (const ComponentHit& hit : hits) {
    // The comparison is strict, so values of zero or less are ignored and the earlier of two equal
    // hits stays. With no hit left, the position is returned unchanged and as valid.
    if (hit.value > bestValue) {
      bestValue = hit.value;
      best = hit.component;
    }
  }
  if (best < 0) return {position, true};
  Matrix4 transform = kIdentityMatrix4;
  GetComponentTransform(best, transform);
  const Matrix3& o = transform.orientation;
  const float meanSquaredScale =
      (o.Direction().SquaredSize() + o.Up().SquaredSize() + o.Aside().SquaredSize()) / 3.0f;
  // A component shrunk to almost nothing, below a scale of about 0.0001, cannot be inverted
  // usefully, so the result is marked invalid.
  if (meanSquaredScale < 1e-8f) return {Vector3{}, false};
  Matrix4 inverse;
  inverse.SetInvertScaled(transform);
  return {inverse.TransformPoint(position), true};
}

// --- the wind ----------------------------------------------------------------------------------

float ObjectWindAnim::ClippingInfo(const ObjectVisualState& state, ObjectBox& box, int32_t mode) const {
  float radius = Object::ClippingInfo(state, box, mode);
  // Wind times the derived parameter at 0.01 gives 1.02; at 0.1 it would give 1.2 and is capped at
  // 1.05. ClippingRadiusBound relies on this cap.
  const float factor = std::min(1.0f + 2.0f * CurrentObjectWorld().WindFactor() * GetWindAnimParams().derived, 1.05f);
  // Only the horizontal extent widens, measured from the model's origin; the height stays.
  box[0].x *= factor;
  box[0].z *= factor;
  box[1].x *= factor;
  box[1].z *= factor;
  radius *= factor;
  return radius;
}

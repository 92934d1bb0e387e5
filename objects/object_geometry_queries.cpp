// The object's own part of the landscape's geometry queries: a segment, a
// volume or another object's geometry against the convex components of the
// right level of this object's model, culled by spheres and boxes first,
// then repeated for the level's proxies in their own frames.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/box_overlap.h"
#include "objects/collision_buffer.h"
#include "objects/contact_generation.h"
#include "objects/level_geometry.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"
#include "textures/texture.h"

namespace {

// Proxies inside proxies are followed this deep and no deeper, so a model
// that holds itself cannot recurse without end.
constexpr int32_t kMaxProxyDepth = 8;
// Below this the segment runs along a plane, which then only tells inside
// from outside.
constexpr float kParallelRate = 1e-6f;
// A proxy placed with a smaller scale has no geometry to meet.
constexpr float kDegenerateProxyScale = 0.001f;
// A proxy transform whose position part is shorter is taken as unset.
constexpr float kDegenerateProxyPosition = 1e-6f;

// Ends the query at the first record that is kept, in component order, which need not be the one
// nearest to the start.
constexpr uint32_t kFirstHitOnly = 0x01;
constexpr uint32_t kNearestOnly = 0x02;
constexpr uint32_t kSkipFlaggedSurfaces = 0x10;

// Where the segment p0 + t delta, t in [0, 1], runs inside every plane.
struct SegmentSpan {
  // Both ends are fractions of the segment, so the same values hold in model and in world space. A
  // segment that starts inside keeps enter at 0 and entered false, and no plane has then set
  // inwardNormal.
  float enter = 0.0f;
  float exit = 1.0f;
  Vector3 inwardNormal;
  bool entered = false;
  bool cut = false;
};

// Narrows the span to the inner side of the plane (n . p + d >= 0) pushed
// out by the radius; false once nothing of the segment is left.
bool ClipSpanByPlane(const Vector3& normal, float d, const Vector3& p0, const Vector3& delta, float radius,
                     SegmentSpan& span) {
  // Normals need not have unit length, so distance and rate are both divided by it. With normal
  // (0, 2, 0), d = -4, a start at the origin and delta (0, 4, 0), inside is -2 and rate is 4, so t
  // = 0.5 and enter moves there. A radius of 0.5 makes inside -1.5 and t 0.375.
  const float length = normal.Size();
  // A plane without a direction limits nothing; the negated test also passes over a length that is
  // no number.
  if (!(length > 0.0f)) return true;
  const float inverse = 1.0f / length;
  const float inside = (normal.Dot(p0) + d) * inverse + radius;
  const float rate = normal.Dot(delta) * inverse;
  // A segment of zero length ends here for each plane that has a direction, which turns the query
  // into a test of one point.
  if (std::fabs(rate) < kParallelRate) return inside >= 0.0f;
  const float t = -inside / rate;
  // A positive rate runs towards the inner side, so the plane can only delay the entry; a negative
  // one can only bring the exit forward. An entry before 0 or an exit after 1 changes nothing, as
  // the span starts out as the whole segment.
  if (rate > 0.0f) {
    if (t > span.enter) {
      span.enter = t;
      span.inwardNormal = normal * inverse;
      span.entered = true;
    }
  } else if (t < span.exit) {
    span.exit = t;
    span.cut = true;
  }
  return span.enter <= span.exit;
}

// A convex component is the common inner side of its planes, so clipping one span by them in turn
// leaves the stretch inside it, and the first plane that empties the span settles a miss. Segment,
// radius and planes must all be in model space.
bool ClipSpanByComponent(const LevelGeometry& geometry, const ConvexComponent& component, int32_t index,
                         const Vector3& p0, const Vector3& delta, float radius, SegmentSpan& span) {
  const ArrayView<FacePlane> planes = geometry.Planes();
  for (int32_t f = 0; f < component.faces.Size(); ++f) {
    const FacePlane* const plane = ComponentPlane(component, planes, f);
    if (plane == nullptr) continue;
    if (!ClipSpanByPlane(plane->normal, plane->d, p0, delta, radius, span)) return false;
  }
  if (radius > 0.0f) {
    // The rounded edges of the swept volume are approximated by the
    // component's box pushed out by the radius.
    const Vector3& low = geometry.ComponentMinimum(index);
    const Vector3& high = geometry.ComponentMaximum(index);
    for (int axis = 0; axis < 3; ++axis) {
      // Writing one axis relies on a default Vector3 being zero. The two calls limit the axis from
      // both sides: a box from 2 to 5 with radius 1 keeps the segment between 1 and 6. Without
      // them, planes pushed out around a sharp edge would meet much farther away than the radius.
      Vector3 normal;
      normal[axis] = 1.0f;
      if (!ClipSpanByPlane(normal, -low[axis], p0, delta, radius, span)) return false;
      if (!ClipSpanByPlane(-normal, high[axis], p0, delta, radius, span)) return false;
    }
  }
  return true;
}

// The clamp keeps the answer on the segment: from (0, 0, 0) to (10, 0, 0), the point (13, 4, 0)
// gives t = 1.3, cut to 1, so the end is returned. A segment of zero length returns its start,
// which avoids dividing by zero.
Vector3 ClosestOnSegment(const Vector3& start, const Vector3& end, const Vector3& point) {
  const Vector3 along = end - start;
  const float lengthSquared = along.SquaredSize();
  if (!(lengthSquared > 0.0f)) return start;
  const float t = std::clamp((point - start).Dot(along) / lengthSquared, 0.0f, 1.0f);
  return start + along * t;
}

bool LiesOnGround(const Object& object) {
  const DestructType type = object.GetDestructType();
  return (type == DestructType::Tree || type == DestructType::Tent) && object.IsDestroyed();
}

// One query is shared by reference through the whole descent into proxies, with its points and
// radius in world units. The done mark is mutable so that a nested call can stop the loops above
// it through the const reference.
struct LineQuery {
  Vector3 start;
  Vector3 end;
  float radius = 0.0f;
  IntersectionLevel kind = IntersectionLevel::None;
  uint32_t flags = 0;
  IntersectionCallback* callback = nullptr;
  // Set once a first-hit query has its hit.
  mutable bool done = false;
};

// Adds the record under the query's rules; false when the query ends.
bool KeepHit(const LineQuery& query, CollisionBuffer& result, const CollisionResult& record, const Object& object,
             int32_t component) {
  // A record the callback refuses is dropped but the search goes on, hence true; OnComponent is
  // not told of it.
  if (query.callback != nullptr && !query.callback->Accept(record)) return true;
  // Squared distances from the start are enough to order the hits. A hit at 3 replaces one kept at
  // 5, and an equal distance leaves the earlier record in place.
  if ((query.flags & kNearestOnly) != 0 && !result.Empty()) {
    CollisionResult& kept = result[result.Size() - 1];
    if ((record.position - query.start).SquaredSize() < (kept.position - query.start).SquaredSize()) kept = record;
  } else {
    result.Add(record);
  }
  if ((query.flags & kFirstHitOnly) != 0) {
    query.done = true;
    return false;
  }
  if (query.callback != nullptr && !query.callback->OnComponent(object, component, record)) {
    query.done = true;
    return false;
  }
  return true;
}

// Works from cheap to costly: world spheres, the level's box in model space, then component boxes
// and planes. The proxies come last, so a return on the way leaves them out too, and a proxy is
// reached only when the segment passes its owner's bounds.
void IntersectLineAtDepth(const Object& object, const ObjectVisualState& state, CollisionBuffer& result,
                          const LineQuery& query, int32_t depth) {
  const LODShape* const shape = object.GetShape();
  // A zero scale is refused here because the radius is divided by the scale further down.
  if (shape == nullptr || !(state.Scale() != 0.0f)) return;
  const int32_t index = LevelOfQueryKind(*shape, query.kind);
  const Shape* const level = shape->LevelShape(index);
  if (level == nullptr || !level->HasData() || shape->GetConvexComponents(index) == nullptr) return;
  if (LiesOnGround(object)) return;

  ObjectBox clip;
  const float objectRadius = object.ClippingInfo(state, clip, 0);
  const Vector3& at = state.Position();
  const float reach = objectRadius + query.radius;
  if ((ClosestOnSegment(query.start, query.end, at) - at).SquaredSize() > reach * reach) return;
  const float scale = std::fabs(state.Scale());
  const Matrix4& toWorld = state.Transform();
  const Vector3 sphereCentre = toWorld.TransformPoint(level->SphereCenter());
  const float sphereReach = level->SphereRadius() * scale + query.radius;
  if ((ClosestOnSegment(query.start, query.end, sphereCentre) - sphereCentre).SquaredSize() >
      sphereReach * sphereReach) {
    return;
  }

  // The segment moves into model space once, so that planes and boxes can be used as the geometry
  // gives them. The mapping keeps fractions along the segment, so enter and exit found there are
  // valid for the world segment as well.
  const Matrix4 toModel = state.GetInvTransform();
  const Vector3 p0 = toModel.TransformPoint(query.start);
  const Vector3 p1 = toModel.TransformPoint(query.end);
  const Vector3 delta = p1 - p0;
  // A world radius of 1 on an object of scale 2 is 0.5 in model units.
  const float radius = query.radius > 0.0f ? query.radius / scale : 0.0f;
  const Vector3 widen(radius, radius, radius);
  if (!SegmentCrossesBox(p0, p1, level->BoxMinimum() - widen, level->BoxMaximum() + widen)) return;

  const LevelGeometry geometry(object, index);
  if (!geometry.Valid()) return;
  const ConvexComponents& components = geometry.Components();
  const float length = (query.end - query.start).Size();
  for (int32_t i = 0; i < components.Size(); ++i) {
    const ConvexComponent* const component = components[i];
    if (component == nullptr || geometry.IsHidden(*component)) continue;
    if ((query.flags & kSkipFlaggedSurfaces) != 0 && component->texture != nullptr &&
        component->texture->SourceFlag()) {
      continue;
    }
    if (!SegmentCrossesBox(p0, p1, geometry.ComponentMinimum(i) - widen, geometry.ComponentMaximum(i) + widen)) {
      continue;
    }
    SegmentSpan span;
    if (!ClipSpanByComponent(geometry, *component, i, p0, delta, radius, span)) continue;
    CollisionResult record;
    record.surface = component->texture.Get();
    record.object = const_cast<Object*>(&object);
    record.position = toWorld.TransformPoint(p0 + delta * span.enter);
    record.exit = toWorld.TransformPoint(p0 + delta * span.exit);
    // Turned outward by the minus sign, then normalised because the transform may carry a scale.
    // The direction has meaning when entered is true; a segment that began inside crossed no entry
    // plane.
    Vector3 normal = toWorld.TransformDirection(-span.inwardNormal);
    normal.Normalize();
    record.normal = normal;
    // Fractions times the world length: 0.25 to 0.75 of a segment of 8 gives 4 inside.
    record.under = (span.exit - span.enter) * length;
    record.entry = span.enter;
    record.component = i;
    record.level = index;
    record.entered = span.entered;
    record.cut = span.cut;
    if (!KeepHit(query, result, record, object, i)) return;
  }

  if (depth >= kMaxProxyDepth) return;
  const int32_t proxies = object.GetProxyCount(index);
  for (int32_t i = 0; i < proxies && !query.done; ++i) {
    LODShape* proxyShape = nullptr;
    Matrix4 transform = kIdentityMatrix4;
    // Passing toWorld makes the proxy's transform a world one, which lets the recursion reuse the
    // query's points unchanged.
    const Object* const proxy = object.GetProxy(index, i, proxyShape, transform, toWorld);
    if (proxy == nullptr || !transform.IsFinite()) continue;
    ObjectVisualState proxyState;
    proxyState.SetTransformDetect(transform);
    // Written as a negated comparison so that a scale that is no number is skipped too.
    if (!(std::fabs(proxyState.Scale()) >= kDegenerateProxyScale)) continue;
    const int32_t before = result.Size();
    IntersectLineAtDepth(*proxy, proxyState, result, query, depth + 1);
    // The caller asked about this object: its proxies' hits are its own.
    for (int32_t r = before; r < result.Size(); ++r) {
      // Each level of the recursion rewrites the records added below it, so a hit in a proxy of a
      // proxy ends with the index of the outermost one. The component and level numbers still
      // belong to the innermost model.
      result[r].object = const_cast<Object*>(&object);
      result[r].proxy = i;
    }
    if ((query.flags & kFirstHitOnly) != 0 && !result.Empty()) query.done = true;
  }
}

// Whether the oriented box (half extents, placed by toModel's inverse) or
// the sphere touches the component.
bool VolumeTouchesComponent(const LevelGeometry& geometry, const ConvexComponent& component, bool sphere,
                            const Vector3& sphereCentre, float radius, const Matrix4& modelToBox,
                            const Vector3& halfExtents) {
  const ArrayView<FacePlane> planes = geometry.Planes();
  // Centre and radius are in model units here. The sphere misses once a plane has it wholly on the
  // outer side: a signed distance of -0.3 with radius 0.5 leaves 0.2, so the next plane is tried.
  // Planes alone decide, so close to a sharp edge the sphere can count as touching a little early.
  if (sphere) {
    for (int32_t f = 0; f < component.faces.Size(); ++f) {
      const FacePlane* const plane = ComponentPlane(component, planes, f);
      if (plane == nullptr) continue;
      const float length = plane->normal.Size();
      if (!(length > 0.0f)) continue;
      if ((plane->normal.Dot(sphereCentre) + plane->d) / length + radius < 0.0f) return false;
    }
    return true;
  }
  // The box's centre inside the component, or a face of the component
  // left inside the box after clipping by its six planes.
  Matrix4 boxToModel;
  boxToModel.SetInvertScaled(modelToBox);
  // The centre test covers a box that lies wholly inside the component, where no face reaches it
  // and the clipping below would find nothing.
  if (ComponentHoldsPoint(component, planes, boxToModel.position)) return true;
  // Each pair bounds one axis by n . p + d >= 0: with a half extent of 2, (1, 0, 0) keeps x >= -2
  // and (-1, 0, 0) keeps x <= 2.
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const float ds[6] = {halfExtents.x, halfExtents.x, halfExtents.y, halfExtents.y, halfExtents.z, halfExtents.z};
  Vector3 bufferA[kMaxQueryFaceVertices + 1];
  Vector3 bufferB[kMaxQueryFaceVertices + 1];
  for (const int32_t face : component.faces) {
    int32_t count = geometry.FaceVertices(face, modelToBox, bufferA);
    Vector3* in = bufferA;
    Vector3* out = bufferB;
    for (int plane = 0; plane < 6 && count >= 3; ++plane) {
      count = ClipPolygonByPlane(in, count, normals[plane], ds[plane], out);
      std::swap(in, out);
    }
    if (count >= 3) return true;
  }
  return false;
}

bool IntersectsVolumeAtDepth(const Object& object, const ObjectVisualState& state, const Matrix4& frame,
                             const Vector3& halfExtents, float radius, bool sphere, int32_t depth) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return false;
  const float reach = sphere ? radius : halfExtents.Size();
  const float objectRadius = object.CollisionRadius(state);
  const Vector3 offset = frame.position - state.Position();
  if (offset.SquaredSize() > (reach + objectRadius) * (reach + objectRadius)) return false;
  const LevelGeometry geometry(object, CollisionLevelOf(object));
  if (!geometry.Valid()) return false;
  const Vector3 volumeHalf = sphere ? Vector3(radius, radius, radius) : halfExtents;
  Matrix4 toVolume;
  toVolume.SetInvertScaled(frame);
  // Both directions are needed: faces and component boxes go into the volume's frame, while the
  // sphere's centre is wanted in the model's.
  const Matrix4 modelToVolume = toVolume * state.Transform();
  const Matrix4 volumeToModel = state.GetInvTransform() * frame;
  if (!BoxesOverlap(-volumeHalf, volumeHalf, geometry.BoxMinimum(), geometry.BoxMaximum(), modelToVolume) ||
      !BoxesOverlap(geometry.BoxMinimum(), geometry.BoxMaximum(), -volumeHalf, volumeHalf, volumeToModel)) {
    return false;
  }
  const float scale = std::fabs(state.Scale()) > 0.0f ? std::fabs(state.Scale()) : 1.0f;
  const Vector3 centreInModel = volumeToModel.position;
  const float modelRadius = radius / scale;
  const ConvexComponents& components = geometry.Components();
  for (int32_t i = 0; i < components.Size(); ++i) {
    const ConvexComponent* const component = components[i];
    // Components without volume are passed over here, which the line query does not do.
    if (component == nullptr || !geometry.HasVolume(*component) || geometry.IsHidden(*component)) continue;
    const float near = geometry.ComponentRadius(i) * scale + reach;
    if ((state.Transform().TransformPoint(geometry.ComponentCenter(i)) - frame.position).SquaredSize() > near * near) {
      continue;
    }
    if (!BoxesOverlap(-volumeHalf, volumeHalf, geometry.ComponentMinimum(i), geometry.ComponentMaximum(i),
                      modelToVolume)) {
      continue;
    }
    if (VolumeTouchesComponent(geometry, *component, sphere, centreInModel, modelRadius, modelToVolume,
                               halfExtents)) {
      return true;
    }
  }
  if (depth >= kMaxProxyDepth) return false;
  const int32_t index = geometry.Index();
  for (int32_t i = 0; i < object.GetProxyCount(index); ++i) {
    LODShape* proxyShape = nullptr;
    Matrix4 transform = kIdentityMatrix4;
    const Object* const proxy = object.GetProxy(index, i, proxyShape, transform, state.Transform());
    if (proxy == nullptr || !transform.IsFinite()) continue;
    // The limit is compared with the squared length, so it catches positions within 0.001 of the
    // world origin.
    if (transform.position.SquaredSize() < kDegenerateProxyPosition) continue;
    ObjectVisualState proxyState;
    proxyState.SetTransformDetect(transform);
    if (IntersectsVolumeAtDepth(*proxy, proxyState, frame, halfExtents, radius, sphere, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// Input that is not finite leaves the buffer untouched, and a negative radius counts as 0. The
// buffer is not cleared here, so what it already holds stays part of the result.
void Object::IntersectLine(const ObjectVisualState& state, CollisionBuffer& result, const Vector3& start,
                           const Vector3& end, float radius, IntersectionLevel level, uint32_t flags,
                           IntersectionCallback* callback) const {
  if (!start.IsFinite() || !end.IsFinite() || !std::isfinite(radius)) return;
  LineQuery query;
  query.start = start;
  query.end = end;
  query.radius = std::max(radius, 0.0f);
  query.kind = level;
  query.flags = flags;
  query.callback = callback;
  IntersectLineAtDepth(*this, state, result, query, 0);
}

void Object::IntersectLineAt(float time, CollisionBuffer& result, const Vector3& start, const Vector3& end,
                             float radius, IntersectionLevel level, uint32_t flags,
                             IntersectionCallback* callback) const {
  IntersectLine(GetVisualStateAt(time), result, start, end, radius, level, flags, callback);
}

// Mode 0 asks with the oriented box and any other mode with a sphere at the frame's position. The
// half extents must be finite even for the sphere.
bool Object::IntersectsVolume(const ObjectVisualState& state, const Matrix4& frame, const Vector3& halfExtents,
                              float radius, int32_t mode) const {
  if (!frame.IsFinite() || !halfExtents.IsFinite() || !std::isfinite(radius)) return false;
  return IntersectsVolumeAtDepth(*this, state, frame, halfExtents, radius, mode != 0, 0);
}

namespace {


// The contacts of the entity's geometry (in entityState) with the
// object's (in objectState), filed as contacts with reported: the object
// the caller asked about.
void CollideAtDepth(CollisionBuffer& result, const Object& entity, const ObjectVisualState& entityState,
                    const Object& object, const ObjectVisualState& objectState, const Object& reported, bool precise,
                    int32_t depth, const float* knownEntityRadius = nullptr) {
  const LODShape* const entityShape = entity.GetShape();
  const LODShape* const objectShape = object.GetShape();
  if (entityShape == nullptr || objectShape == nullptr) return;
  ObjectBox objectBox;
  float entityRadius = 0.0f;
  // A probe brings the radius ready-made for the outer call. The recursive calls leave it out and
  // work it out again, since the entity there may be a proxy.
  if (knownEntityRadius != nullptr) {
    entityRadius = *knownEntityRadius;
  } else {
    ObjectBox entityBox;
    entityRadius = entity.ClippingInfo(entityState, entityBox, 0);
  }
  const float objectRadius = object.ClippingInfo(objectState, objectBox, 0);
  // Squared first: the root is taken only for a pair within reach.
  const float reach = entityRadius + objectRadius;
  const float squared = (entityState.Position() - objectState.Position()).SquaredSize();
  if (!(reach >= 0.0f) || !(squared <= reach * reach)) return;
  const float distance = std::sqrt(squared);
  // Most pairs a query meets are apart, and a transform that is no number
  // fails the spheres' test too (its position or scale is no number):
  // only a pair that meets has its whole transforms checked. The proxies'
  // are checked where they are made.
  if (depth == 0 && (!entityState.Transform().IsFinite() || !objectState.Transform().IsFinite())) return;
  const int32_t entityLevel = CollisionLevelOf(entity);
  const int32_t objectLevel = CollisionLevelOf(object);
  if (entityShape->LevelShape(entityLevel) == nullptr || objectShape->LevelShape(objectLevel) == nullptr) return;
  const float objectScale = std::fabs(objectState.Scale());
  float extent = 0.0f;
  for (const Vector3& corner : objectBox) {
    extent = std::max({extent, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
  }
  if (!(distance <= entityRadius + extent * objectScale)) return;

  const LevelGeometry entityGeometry(entity, entityLevel);
  const LevelGeometry objectGeometry(object, objectLevel);
  // Everything between the two models is worked out in the entity's frame; the contacts come back
  // in it and are moved to world space below.
  const Matrix4 objectToEntity = entityState.GetInvTransform() * objectState.Transform();
  const bool boxesMeet =
      entityGeometry.Valid() && objectGeometry.Valid() &&
      BoxesOverlap(entityGeometry.BoxMinimum(), entityGeometry.BoxMaximum(), objectGeometry.BoxMinimum(),
                   objectGeometry.BoxMaximum(), objectToEntity);
  // Boxes that miss rule out the two objects' own components, but the proxies are still followed
  // below.
  if (boxesMeet) {
    const float entityScale = std::fabs(entityState.Scale());
    const float objectReach = objectScale * objectShape->boundingSphere;
    const Matrix4& entityToWorld = entityState.Transform();
    const Matrix4& objectToWorld = objectState.Transform();
    const ConvexComponents& entityComponents = entityGeometry.Components();
    const ConvexComponents& objectComponents = objectGeometry.Components();
    for (int32_t j = 0; j < entityComponents.Size(); ++j) {
      const ConvexComponent* const a = entityComponents[j];
      if (a == nullptr || entityGeometry.IsHidden(*a)) continue;
      const Vector3 centreA = entityToWorld.TransformPoint(entityGeometry.ComponentCenter(j));
      const float radiusA = entityGeometry.ComponentRadius(j) * entityScale;
      if ((centreA - objectState.Position()).Size() > radiusA + objectReach) continue;
      for (int32_t k = 0; k < objectComponents.Size(); ++k) {
        const ConvexComponent* const c = objectComponents[k];
        if (c == nullptr) continue;
        const Vector3 centreC = objectToWorld.TransformPoint(objectGeometry.ComponentCenter(k));
        if ((centreA - centreC).Size() > radiusA + objectGeometry.ComponentRadius(k) * objectScale) continue;
        if (!BoxesOverlap(entityGeometry.ComponentMinimum(j), entityGeometry.ComponentMaximum(j),
                          objectGeometry.ComponentMinimum(k), objectGeometry.ComponentMaximum(k), objectToEntity)) {
          continue;
        }
        // Remembers where this pair's contacts start, so the loop after it converts the new ones
        // and leaves alone those already in world space.
        const int32_t before = result.Size();
        const ComponentInFrame first{entityGeometry, *a, j};
        const ComponentInFrame second{objectGeometry, *c, k};
        if (precise) {
          GeneratePreciseContacts(result, first, second, objectToEntity);
        } else {
          GenerateSimpleContacts(result, first, second, objectToEntity);
        }
        for (int32_t r = before; r < result.Size(); ++r) {
          CollisionResult& contact = result[r];
          // Packs both indices into one number: entity component 2 against object component 5
          // gives 200005. The parts can be told apart while the object's index stays below 100000.
          contact.component = j * 100000 + k;
          contact.object = const_cast<Object*>(&reported);
          contact.proxy = depth;
          // The depth lies along the normal in the entity's units, so transforming the two as one
          // vector yields the world direction and the scaled depth together: at entity scale 2 a
          // depth of 0.1 becomes 0.2. This must come before under and normal are overwritten.
          const Vector3 push = entityToWorld.TransformDirection(contact.normal * contact.under);
          float size = push.Size();
          if (!(size > FLT_MIN)) size = 0.0f;
          contact.under = size;
          contact.normal = size > 0.0f ? push * (1.0f / size) : entityToWorld.TransformDirection(contact.normal);
          contact.areaNormal = entityToWorld.TransformDirection(contact.areaNormal);
          contact.position = entityToWorld.TransformPoint(contact.position);
          // Copied after the move so that both points are in world space; a contact has no
          // separate exit.
          contact.exit = contact.position;
        }
      }
    }
  }

  if (depth >= kMaxProxyDepth) return;
  // The proxies stand in world space already (their transforms combine the
  // owner's), so their contacts need no further move; the object's own
  // proxies report the object asked about.
  for (int32_t i = 0; entityGeometry.Valid() && i < entity.GetProxyCount(entityLevel); ++i) {
    LODShape* proxyShape = nullptr;
    Matrix4 transform = kIdentityMatrix4;
    const Object* const proxy = entity.GetProxy(entityLevel, i, proxyShape, transform, entityState.Transform());
    if (proxy == nullptr || !transform.IsFinite()) continue;
    if (transform.position.SquaredSize() < kDegenerateProxyPosition) continue;
    ObjectVisualState proxyState;
    proxyState.SetTransformDetect(transform);
    CollideAtDepth(result, *proxy, proxyState, object, objectState, reported, precise, depth + 1);
  }
  for (int32_t i = 0; objectGeometry.Valid() && i < object.GetProxyCount(objectLevel); ++i) {
    LODShape* proxyShape = nullptr;
    Matrix4 transform = kIdentityMatrix4;
    const Object* const proxy = object.GetProxy(objectLevel, i, proxyShape, transform, objectState.Transform());
    if (proxy == nullptr || !transform.IsFinite()) continue;
    if (transform.position.SquaredSize() < kDegenerateProxyPosition) continue;
    ObjectVisualState proxyState;
    proxyState.SetTransformDetect(transform);
    CollideAtDepth(result, entity, entityState, *proxy, proxyState, reported, precise, depth + 1);
  }
}

}  // namespace

// The other object takes the entity's part, so contacts are generated in its frame and filed under
// this object.
void Object::CollideWith(CollisionBuffer& result, const Object& other, const ObjectVisualState& state,
                         const ObjectVisualState& otherState, bool precise) const {
  CollideAtDepth(result, other, otherState, *this, state, *this, precise, 0);
}

// The radius is worked out once for use against many objects. The probe holds pointers, so the
// entity and the state must outlive it, and the radius goes stale if the state changes in between.
Object::CollisionProbe Object::MakeCollisionProbe(const ObjectVisualState& state) const {
  ObjectBox box;
  return CollisionProbe{this, &state, ClippingInfo(state, box, 0)};
}

void Object::CollideWithProbe(CollisionBuffer& result, const CollisionProbe& probe, const ObjectVisualState& state,
                              bool precise) const {
  if (probe.entity == nullptr || probe.state == nullptr) return;
  CollideAtDepth(result, *probe.entity, *probe.state, *this, state, *this, precise, 0, &probe.radius);
}

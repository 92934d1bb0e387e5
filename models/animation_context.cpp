/*
 * Gives an animated shape level its own copies of positions, face planes, sections and component
 * bounds, and brings derived data up to date after vertices move. Copies are made once, guarded by
 * flags, and the position and component readers fall back to the shared data until then.
 * AnimateKeyframes blends two phases into the copied positions and marks planes and bounds as out
 * of date; RecalculateNormals then rebuilds those, while component bounds are refreshed separately
 * by RecalculateConvexComponents.
 */
#include "models/animation_context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/profiler/profiler.h"
#include "models/convex_components.h"

namespace {

// Sized to n elements, taking exactly n when it must grow, so that a run
// that fits the array's outside storage lands there.
template <class T, class Allocator>
void SizeExactly(AutoArray<T, Allocator>& array, int32_t n) {
  if (array.MaxSize() < n) array.Realloc(n);
  array.Resize(n);
}

// Box, its midpoint and the largest distance from it over the chosen
// vertices; zero bounds without one.
template <class ForEachVertex>
void BoundsOf(ArrayView<Vector3> positions, ForEachVertex forEach, Vector3& minimum, Vector3& maximum,
              Vector3& center, float& radius) {
  bool any = false;
  // The box starts inside out, so the first vertex sets both corners.
  minimum = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
  maximum = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  forEach([&](int32_t i) {
    const Vector3& p = positions[i];
    any = true;
    minimum = Vector3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
    maximum = Vector3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
  });
  if (!any) {
    minimum = maximum = center = Vector3();
    radius = 0.0f;
    return;
  }
  // The centre is known only after the first pass, so forEach runs twice and must visit the same
  // vertices both times. Vertices at x = 0 and x = 4 give centre 2 and radius 2. Squares are
  // compared and one root is taken at the end.
  center = (minimum + maximum) * 0.5f;
  float largest = 0.0f;
  forEach([&](int32_t i) { largest = std::max(largest, (positions[i] - center).SquaredSize()); });
  radius = std::sqrt(largest);
}

}  // namespace

AnimationContext::AnimationContext(const AnimationContextStorage& storage, Form form) : form_(form) {
  positions.GetAllocator().SetBuffer(storage.blocks[kPositionsSlot], storage.bytes[kPositionsSlot]);
  facePlanes.GetAllocator().SetBuffer(storage.blocks[kFacePlanesSlot], storage.bytes[kFacePlanesSlot]);
  sectionExtras.GetAllocator().SetBuffer(storage.blocks[kSectionExtrasSlot], storage.bytes[kSectionExtrasSlot]);
  componentBounds.GetAllocator().SetBuffer(storage.blocks[kComponentBoundsSlot],
                                           storage.bytes[kComponentBoundsSlot]);
  uvOffsets.GetAllocator().SetBuffer(storage.blocks[kUVOffsetsSlot], storage.bytes[kUVOffsetsSlot]);
}

// The first call binds the set and decides about copying; later calls ignore both arguments. They
// can still make the copy of the bounds if copying has been enabled since.
void AnimationContext::InitConvexComponents(const Shape& level, const ConvexComponents* set, bool copy) {
  if (!componentsBound) {
    components = set;
    if (copy) {
      boxMinimum = level.BoxMinimum();
      boxMaximum = level.BoxMaximum();
      center = level.SphereCenter();
      radius = level.SphereRadius();
      boundsSet = true;
      boundsStale = false;
      copiesEnabled = true;
    }
    componentsBound = true;
  }
  if (componentBoundsCopied || !copiesEnabled) return;
  if (components != nullptr) {
    SizeExactly(componentBounds, components->Size());
    for (int32_t i = 0; i < components->Size(); ++i) {
      const ConvexComponent& component = *(*components)[i];
      componentBounds[i] = {component.min, component.max, component.center, component.radius, true};
    }
    componentsValid = components->valid;
  } else {
    // Without a set there are no component bounds that could be out of date.
    componentsValid = true;
  }
  componentBoundsCopied = true;
}

void AnimationContext::CopyFacePlanes(const Shape& level) {
  if (planesCopied || !copiesEnabled) return;
  if (level.facePlanes.Empty()) {
    // A level without planes still gets room for one per face, marked invalid until
    // RecalculatePlanes fills it.
    SizeExactly(facePlanes, level.FaceCount());
    planesValid = false;
  } else {
    facePlanes.Copy(level.facePlanes.Data(), level.facePlanes.Size());
    planesValid = level.facePlanesValid;
  }
  planesCopied = true;
}

void AnimationContext::CopySections(const Shape& level) {
  // Unlike the face planes, the sections are copied even while copiesEnabled is off.
  if (sectionsCopied) return;
  sections.Resize(0);
  for (const ShapeSection& section : level.Sections()) sections.Add(section);
  sectionsCopied = true;
}

void AnimationContext::MakeSectionExtras(const Shape& level) {
  if (sectionExtrasMade) return;
  SizeExactly(sectionExtras, level.Sections().Size());
  sectionExtrasMade = true;
}

void AnimationContext::InitUVOffsets(const Shape& level) {
  if (uvOffsetsMade) return;
  SizeExactly(uvOffsets, level.Sections().Size());
  for (UVOffset& offset : uvOffsets) offset = UVOffset{};
  uvOffsetsMade = true;
}

void AnimationContext::CopyVertices(const Shape& level) {
  if (positionsCopied) return;
  if (const VertexTableData* const data = level.Data()) {
    positions.Copy(data->positions.Data(), data->positions.Size());
    normals = data->normals;
  }
  // Set even when the level has no vertex table, so Positions then answers with the context's own
  // array.
  positionsCopied = true;
}

void AnimationContext::SetBounds(const Vector3& minimum, const Vector3& maximum, const Vector3& newCenter,
                                 float newRadius) {
  boxMinimum = minimum;
  boxMaximum = maximum;
  center = newCenter;
  radius = newRadius;
  boundsSet = true;
  // Clearing the mark makes a following RecalculateNormals keep these bounds, until
  // InvalidatePlanes sets it again.
  boundsStale = false;
}

void AnimationContext::InvalidatePlanes(const Shape& level) {
  // The copy comes first because it takes planesValid over from the level and would undo the false
  // set below.
  CopyFacePlanes(level);
  planesValid = false;
  boundsStale = true;
}

void AnimationContext::RecalculatePlanes(const Shape& level) {
  CopyFacePlanes(level);
  if (!facePlanes.Empty()) {
    const FaceData* const faces = level.Faces();
    const ArrayView<Vector3> current = Positions(level);
    const AutoArray<int32_t>& offsets = level.FaceOffsets();
    const int32_t count = std::min(facePlanes.Size(), offsets.Size());
    for (int32_t face = 0; face < count; ++face) {
      // A face that FaceInTable rejects for the current vertex count gets a default plane instead
      // of being computed.
      facePlanes[face] = FaceInTable(*faces, offsets[face], current.Size())
                             ? CalculateFacePlane(*faces, offsets[face], current)
                             : FacePlane{};
    }
  }
  planesValid = true;
}

// Rebuilds the face planes on every call, but the box and sphere only when they are marked stale.
// The vertex normals are not touched.
void AnimationContext::RecalculateNormals(const Shape& level) {
  ProfilerScope scope("acReN", "AnimationContext::RecalculateNormals");
  RecalculatePlanes(level);
  if (!boundsStale) return;
  const ArrayView<Vector3> current = Positions(level);
  BoundsOf(
      current,
      [&](auto visit) {
        for (int32_t i = 0; i < current.Size(); ++i) visit(i);
      },
      boxMinimum, boxMaximum, center, radius);
  boundsSet = true;
  boundsStale = false;
}

// Takes the box and sphere from the vertices of valid components alone, leaving out vertices that
// belong to none. InitConvexComponents must have copied the component bounds before; with none
// copied, nothing is visited and the bounds become zero. A vertex shared by two components is
// visited twice, which does not change the result.
void AnimationContext::RecalculateNormals(const Shape& level, const ConvexComponents& set) {
  ProfilerScope scope("acReN", "AnimationContext::RecalculateNormals");
  RecalculatePlanes(level);
  if (!boundsStale) return;
  const ArrayView<Vector3> current = Positions(level);
  BoundsOf(
      current,
      [&](auto visit) {
        const int32_t count = std::min(set.Size(), componentBounds.Size());
        for (int32_t c = 0; c < count; ++c) {
          if (!componentBounds[c].valid) continue;
          const IndexSelection& points = set[c]->vertices;
          for (int32_t i = 0; i < points.Size(); ++i) {
            if (points[i] >= 0 && points[i] < current.Size()) visit(points[i]);
          }
        }
      },
      boxMinimum, boxMaximum, center, radius);
  boundsSet = true;
  boundsStale = false;
}

void AnimationContext::RecalculateConvexComponents(const Shape& level, const ConvexComponents& set) {
  ProfilerScope scope("acReC", "AnimationContext::RecalculateConvexComponents");
  const ArrayView<Vector3> current = Positions(level);
  const int32_t count = std::min(set.Size(), componentBounds.Size());
  for (int32_t c = 0; c < count; ++c) {
    ComponentBounds& bounds = componentBounds[c];
    // A component marked invalid keeps the bounds it had.
    if (!bounds.valid) continue;
    const IndexSelection& points = set[c]->vertices;
    Vector3 minimum(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3 maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    Vector3 sum;
    int32_t used = 0;
    for (int32_t i = 0; i < points.Size(); ++i) {
      if (points[i] < 0 || points[i] >= current.Size()) continue;
      const Vector3& p = current[points[i]];
      minimum = Vector3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
      maximum = Vector3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
      sum += p;
      ++used;
    }
    // Without a usable vertex the average below would divide by zero and the box would stay inside
    // out, so the bounds become zero.
    if (used == 0) {
      bounds.min = bounds.max = bounds.center = Vector3();
      bounds.radius = 0.0f;
      continue;
    }
    bounds.min = minimum;
    bounds.max = maximum;
    // The centre is the average of the vertices, not the middle of the box as in BoundsOf.
    // Vertices at x = 0, 0 and 6 give centre 2 and radius 4, where the box middle would be 3.
    bounds.center = sum * (1.0f / static_cast<float>(used));
    float largest = 0.0f;
    for (int32_t i = 0; i < points.Size(); ++i) {
      if (points[i] < 0 || points[i] >= current.Size()) continue;
      largest = std::max(largest, (current[points[i]] - bounds.center).SquaredSize());
    }
    bounds.radius = std::sqrt(largest);
  }
  componentsValid = true;
}

// This and the next three readers switch from the shared component to the context's copy once it
// exists. The index is not checked, and a set must be bound.
const Vector3& AnimationContext::ComponentMinimum(int32_t i) const {
  return componentBoundsCopied ? componentBounds[i].min : (*components)[i]->min;
}
const Vector3& AnimationContext::ComponentMaximum(int32_t i) const {
  return componentBoundsCopied ? componentBounds[i].max : (*components)[i]->max;
}
const Vector3& AnimationContext::ComponentCenter(int32_t i) const {
  return componentBoundsCopied ? componentBounds[i].center : (*components)[i]->center;
}
float AnimationContext::ComponentRadius(int32_t i) const {
  return componentBoundsCopied ? componentBounds[i].radius : (*components)[i]->radius;
}

ArrayView<Vector3> AnimationContext::Positions(const Shape& level) const {
  if (positionsCopied) return positions;
  const VertexTableData* const data = level.Data();
  return data != nullptr ? ArrayView<Vector3>(data->positions) : ArrayView<Vector3>();
}

// Picks the two phases around t and the blend factor between them, relying on phases sorted by
// rising time. A negative window means one plain run over all phases; otherwise the phases near
// the window form a loop of length 1.0. With fewer than two phases, or none in the window, the
// result is phase 0 twice with factor 1.
void Shape::FindAnimationPhases(float t, float window, int32_t& earlier, int32_t& later, float& factor) const {
  earlier = later = 0;
  factor = 1.0f;
  const int32_t n = phases.Size();
  if (n < 2) return;
  // For times 0, 1, 2 and t = 1.5 this finds phases 1 and 2, and the factor becomes 0.5. Before
  // the first or past the last time both indices name the same end phase, so the motion holds
  // there.
  if (window < 0.0f) {
    later = n - 1;
    for (int32_t i = 0; i < n; ++i) {
      if (phases[i].time <= t) earlier = i;
    }
    for (int32_t i = 0; i < n; ++i) {
      if (phases[i].time > t) {
        later = i;
        break;
      }
    }
  } else {
    // Window 2 begins at the first time above 1.9 and ends before the first one at 3.0 or later.
    int32_t begin = 0;
    while (begin < n && !(phases[begin].time > window - 0.1f)) ++begin;
    if (begin == n) return;
    int32_t end = begin;
    while (end < n && phases[end].time < window + 1.0f) ++end;
    earlier = n - 1;
    for (int32_t i = begin; i < end; ++i) {
      if (phases[i].time <= t) earlier = i;
    }
    // Past the last phase of the window no later one is found, and the blend runs back to the
    // window's first phase.
    later = begin;
    for (int32_t i = begin; i < end; ++i) {
      if (phases[i].time > t) {
        later = i;
        break;
      }
    }
  }
  if (earlier == later) return;
  float d = phases[later].time - phases[earlier].time;
  float s = t - phases[earlier].time;
  // A window wraps around every 1.0.
  if (window >= 0.0f) {
    // With window 0, times 0, 0.25, 0.75 and t = 0.875, the pair is 0.75 and 0. The distance -0.75
    // wraps to 0.25, the step is 0.125 and the factor 0.5.
    if (d <= 0.0f) d += 1.0f;
    if (s < 0.0f) s += 1.0f;
  }
  factor = d != 0.0f ? s / d : 1.0f;
}

// A level with fewer than two phases leaves the context untouched, without even a copy of the
// vertices.
void Shape::AnimateKeyframes(AnimationContext& context, float time, float window) const {
  if (phases.Size() < 2) return;
  int32_t earlier = 0;
  int32_t later = 0;
  float factor = 1.0f;
  FindAnimationPhases(time, window, earlier, later, factor);
  // The blend writes into the context's array, so the copy must exist first; it also sets how many
  // positions there are.
  context.CopyVertices(*this);
  const AutoArray<Vector3>& from = phases[earlier].points;
  const AutoArray<Vector3>& to = phases[later].points;
  // Vertices beyond the shortest of the three arrays keep the position they already had in the
  // context.
  const int32_t count = std::min({context.positions.Size(), from.Size(), to.Size()});
  for (int32_t i = 0; i < count; ++i) context.positions[i] = from[i] + (to[i] - from[i]) * factor;
  // The planes and bounds still describe the old positions. The mark lets the next
  // RecalculateNormals renew the bounds too, not just the planes.
  context.InvalidatePlanes(*this);
}

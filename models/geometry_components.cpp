// The convex components of a model's geometry-type levels once its levels
// are in: the sets per role, the lowering of stacked components, the view
// geometry's occluding outline and the lookups by role and selection.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/containers/sort_array.h"
#include "models/lod_shape.h"
#include "models/shape_bank_hooks.h"

namespace {

// Plane normals whose y lies strictly between -0.001 and 0.001 count as walls, so a vertical face
// with rounding noise goes into neither list.
constexpr float kFlatNormal = 0.001f;

// A component's faces split by their plane normal: top faces (pointing
// down into the component) and bottom faces that reach up to the ground
// height or above.
struct ComponentFaces {
  // Both lists hold face indices that SplitFaces has range-checked against facePlanes and the face
  // offsets, so later code indexes with them directly.
  std::vector<int32_t> top;
  std::vector<int32_t> raisedBottom;
};

// Without faces or vertex data both lists come back empty, which would read as a component with
// nothing raised. WalkStackedComponents therefore tests both pointers itself before it starts.
ComponentFaces SplitFaces(const Shape& level, const ConvexComponent& component, float ground) {
  ComponentFaces split;
  const FaceData* const faces = level.Faces();
  const VertexTableData* const data = level.Data();
  if (faces == nullptr || data == nullptr) return split;
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  for (const int32_t face : component.faces) {
    if (face < 0 || face >= level.facePlanes.Size() || face >= offsets.Size()) continue;
    const float y = level.facePlanes[face].normal.y;
    if (y <= -kFlatNormal) {
      split.top.push_back(face);
    } else if (y >= kFlatNormal) {
      const int32_t offset = offsets[face];
      for (int32_t k = 0; k < faces->VertexCountAt(offset); ++k) {
        const int32_t vertex = faces->VertexAt(offset, k);
        // One vertex at or above the ground is enough. With ground at -1.2, a bottom face with
        // vertices at -1.5, -1.5 and -1.0 is raised because of the third, and a face lying exactly
        // at -1.2 is raised too.
        if (vertex < data->positions.Size() && data->positions[vertex].y >= ground) {
          split.raisedBottom.push_back(face);
          break;
        }
      }
    }
  }
  return split;
}

// Calls visit(face vertex) for every vertex of the faces.
template <class Visit>
void ForEachFaceVertex(const Shape& level, const std::vector<int32_t>& faceList, Visit&& visit) {
  // There are no checks here: the level must have faces and the list must come from SplitFaces. A
  // vertex shared by several faces is visited once for each of them.
  const FaceData* const faces = level.Faces();
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  for (const int32_t face : faceList) {
    const int32_t offset = offsets[face];
    for (int32_t k = 0; k < faces->VertexCountAt(offset); ++k) visit(static_cast<int32_t>(faces->VertexAt(offset, k)));
  }
}

// The first done component holding every vertex of the faces, or null.
const ConvexComponent* FindSupport(const Shape& level, const ConvexComponents& set, const std::vector<int32_t>& done,
                                   const std::vector<int32_t>& faceList) {
  const VertexTableData& data = *level.Data();
  for (const int32_t index : done) {
    const ConvexComponent& support = *set[index];
    bool inside = true;
    ForEachFaceVertex(level, faceList, [&](int32_t vertex) {
      // The visit cannot be stopped early, so a failed vertex turns the remaining calls into cheap
      // no-ops. An index past the positions counts as outside, which means a support is found only
      // when the whole list can be indexed.
      inside = inside && vertex < data.positions.Size() && support.IsInside(level.facePlanes, data.positions[vertex]);
    });
    if (inside) return &support;
  }
  return nullptr;
}

// The walk shared by the lowering of stacked components and the outline:
// a component is done when no bottom face reaches the ground, or when one
// done before it holds its raised bottom faces; land(component, raised
// faces) runs for the latter, done(component, split) for every component
// as it becomes done. Passes repeat while one moves something.
template <class Land, class Done>
void WalkStackedComponents(Shape& level, const ConvexComponents& set, float ground, Land&& land, Done&& done) {
  std::vector<int32_t> pending;
  for (int32_t i = 0; i < set.Size(); ++i) pending.push_back(i);
  std::vector<int32_t> finished;
  if (level.Data() == nullptr || level.Faces() == nullptr) return;
  // Each repeated pass has taken at least one component out of pending, so the loop ends.
  // Components that no finished one supports stay pending and get neither callback.
  bool moved = true;
  while (!pending.empty() && moved) {
    moved = false;
    std::vector<int32_t> stillPending;
    for (const int32_t index : pending) {
      ConvexComponent& component = *set[index];
      // The split is taken before land runs, so done sees the face lists as they were before any
      // vertex moved.
      const ComponentFaces split = SplitFaces(level, component, ground);
      bool isDone = split.raisedBottom.empty();
      // A component finished earlier in the same pass can already serve as support. If 0 rests on
      // 1 and 1 stands on the ground, the first pass finishes 1 and leaves 0 pending, and the
      // second pass finishes 0.
      if (!isDone && !finished.empty() && FindSupport(level, set, finished, split.raisedBottom) != nullptr) {
        land(component, split.raisedBottom);
        isDone = true;
      }
      if (!isDone) {
        stillPending.push_back(index);
        continue;
      }
      done(component, split);
      finished.push_back(index);
      moved = true;
    }
    pending = std::move(stillPending);
  }
}

// Sorts a copy of the larger selection and looks each member of the smaller one up in it, so
// neither input needs to be ordered. An empty smaller selection is contained in anything.
bool Contains(const IndexSelection& larger, const IndexSelection& smaller) {
  std::vector<int32_t> all(larger.Size());
  for (int32_t i = 0; i < larger.Size(); ++i) all[i] = larger[i];
  std::sort(all.begin(), all.end());
  for (int32_t i = 0; i < smaller.Size(); ++i) {
    if (!std::binary_search(all.begin(), all.end(), static_cast<int32_t>(smaller[i]))) return false;
  }
  return true;
}

// Lists component indices in ascending order. The output is cleared first, so an unknown selection
// or a missing level gives an empty list and not the previous result.
void ComponentsInSelection(AutoArray<int32_t>& out, const Shape* level, const ConvexComponents* set,
                           const char* selection) {
  out.Clear();
  if (level == nullptr || set == nullptr || selection == nullptr) return;
  const int32_t found = level->FindNamedSel(selection);
  if (found < 0) return;
  const IndexSelection& points = level->namedSelections[found].Points().Indices();
  for (int32_t i = 0; i < set->Size(); ++i) {
    // Containment counts in either direction, but a mere overlap does not. For a component with
    // vertices 3, 4, 5 the selection 4 matches, and so does 3 to 9, while 5, 6 does not.
    const IndexSelection& own = (*set)[i]->vertices;
    if (Contains(own, points) || Contains(points, own)) out.Add(i);
  }
}

}  // namespace

void LODShape::ExtendStackedComponents(Shape& geometry, ConvexComponents& set) {
  // Vertex positions are relative to the bounding center, so the model's original zero height lies
  // at minus the center's y: a center at 1.2 puts the ground at -1.2.
  const float ground = -boundingCenter.y;
  bool lowered = false;
  WalkStackedComponents(
      geometry, set, ground,
      [&](ConvexComponent& component, const std::vector<int32_t>& raised) {
        VertexTableData& data = *geometry.Data();
        // The indices need no check because FindSupport accepted them just before. With ground at
        // -1.2 the raised vertices go to -1.7, below the ground, so a later walk over this level
        // finds these faces no longer raised. Other faces that use the same vertices move with
        // them.
        ForEachFaceVertex(geometry, raised, [&](int32_t vertex) { data.positions[vertex].y = ground - 0.5f; });
        component.RecalculateBounds(geometry);
        lowered = true;
      },
      [](ConvexComponent&, const ComponentFaces&) {});
  // The lowered bottoms' planes moved with them.
  if (lowered) geometry.RecalculateFacePlanes(true);
}

// Collects the edges of the finished components' top faces and keeps the weightiest. canOcclude is
// only ever cleared here, and the caller tests it beforehand.
void LODShape::BuildOccluderEdges(Shape& view, ConvexComponents& set) {
  const float c = boundingCenter.y;
  const Vector3 extent = view.BoxMaximum() - view.BoxMinimum();
  // The box must be at least 1.9 high and at least 1.5 wide along one horizontal axis. A thin wall
  // of 0.2 by 2.5 by 4 passes, while a pole of 0.3 by 6 by 0.3 does not.
  if (extent.y < 1.9f || (extent.x < 1.5f && extent.z < 1.5f)) {
    canOcclude = false;
    return;
  }
  std::vector<OccluderEdge> edges;
  std::unordered_set<uint64_t> seen;
  const auto addEdge = [&](int32_t a, int32_t b) {
    // Neighboring faces run along a shared edge in opposite directions. Ordering the ends makes
    // 7-3 and 3-7 the same edge, so the set keeps it once.
    const OccluderEdge edge{std::min(a, b), std::max(a, b)};
    // The casts through uint32_t keep a sign extension of the second index from overwriting the
    // first one in the upper half.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(edge.first)) << 32) | static_cast<uint32_t>(edge.second);
    if (seen.insert(key).second) edges.push_back(edge);
  };
  WalkStackedComponents(
      view, set, -c, [](ConvexComponent&, const std::vector<int32_t>&) {},
      [&](ConvexComponent&, const ComponentFaces& split) {
        const FaceData& faces = *view.Faces();
        const AutoArray<int32_t>& offsets = view.FaceOffsets();
        for (const int32_t face : split.top) {
          const int32_t offset = offsets[face];
          const int32_t n = faces.VertexCountAt(offset);
          if (n <= 0) continue;
          // This edge closes the polygon. A face 4, 9, 2 gives 2-4 here, then 4-9 and 2-9 from the
          // loop.
          addEdge(faces.VertexAt(offset, n - 1), faces.VertexAt(offset, 0));
          for (int32_t k = 0; k + 1 < n; ++k) addEdge(faces.VertexAt(offset, k), faces.VertexAt(offset, k + 1));
        }
      });
  struct WeightedEdge {
    float weight;
    OccluderEdge edge;
  };
  std::vector<WeightedEdge> kept;
  float highest = FLT_MIN;
  const VertexTableData* const data = view.Data();
  for (const OccluderEdge& edge : edges) {
    // The second index is the larger one, so this single comparison covers both ends.
    if (data == nullptr || edge.second >= data->positions.Size()) continue;
    const Vector3& a = data->positions[edge.first];
    const Vector3& b = data->positions[edge.second];
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    // The weight is the mean height of both ends above the ground times the squared horizontal
    // length. An edge 3 above the ground and 2 long weighs 12, and a vertical edge weighs 0 and
    // drops out.
    const float weight = ((a.y + c) + (c + b.y)) * 0.5f * (dx * dx + dz * dz);
    // Written as a negated comparison so that a NaN weight is dropped as well and never reaches
    // the sort.
    if (!(weight > 1.0f)) continue;
    kept.push_back({weight, edge});
    highest = std::max({highest, a.y, b.y});
  }
  if (highest - c < 2.8f) {
    canOcclude = false;
    return;
  }
  // The comparison puts heavier edges first; viewOccluders keeps that order but not the weights.
  SortArray(kept.data(), static_cast<int>(kept.size()), [](const WeightedEdge& x, const WeightedEdge& y) {
    return x.weight > y.weight ? -1 : x.weight < y.weight ? 1 : 0;
  });
  viewOccluders.Resize(static_cast<int32_t>(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) viewOccluders[static_cast<int32_t>(i)] = kept[i].edge;
  if (kept.empty()) canOcclude = false;
}

// A missing level leaves the set as it was. Otherwise a new set replaces it, so another holder of
// the old one is not affected.
void LODShape::BuildViewComponents(Ref<ConvexComponents>& set, Shape* level) {
  if (level == nullptr) return;
  set = new ConvexComponents;
  BuildLevelComponents(*set, *level);
}

// The order matters: the geometry set is built and its stacked components lowered before the fire
// and view roles may take it over, and canOcclude is judged on the finished view set.
void LODShape::BuildGeometryComponents() {
  if (!geometryComponents) geometryComponents = new ConvexComponents;
  if (!fireComponents) fireComponents = new ConvexComponents;
  if (!viewComponents) viewComponents = new ConvexComponents;
  Shape* const geometry = LevelShape(geometryLevel);
  Shape* const fire = LevelShape(fireGeometryLevel);
  Shape* const view = LevelShape(viewGeometryLevel);
  if (geometry != nullptr) {
    // The hold keeps the level's geometry in memory for the whole block, since both the building
    // and the lowering read faces and positions.
    const GeometryHold hold(geometry, LevelRef(geometryLevel));
    BuildLevelComponents(*geometryComponents, *geometry);
    ExtendStackedComponents(*geometry, *geometryComponents);
  }
  if (fire != nullptr) {
    if (fire == geometry) {
      // Roles on the same level share one set instead of building it twice, so a change made
      // through one role shows in the other.
      fireComponents = geometryComponents;
    } else {
      const GeometryHold hold(fire, LevelRef(fireGeometryLevel));
      BuildLevelComponents(*fireComponents, *fire);
    }
  }
  if (view != nullptr) {
    // The hold is needed even when the set is shared, because the outline below reads the view
    // level's faces again.
    const GeometryHold hold(view, LevelRef(viewGeometryLevel));
    if (view == geometry) {
      viewComponents = geometryComponents;
    } else if (view == fire) {
      viewComponents = fireComponents;
    } else {
      BuildLevelComponents(*viewComponents, *view);
    }
    if (canOcclude) BuildOccluderEdges(*view, *viewComponents);
  }
  if (geometry != nullptr) {
    geometryBoxCenter = (geometry->BoxMinimum() + geometry->BoxMaximum()) * 0.5f;
    // Half the box diagonal: a box of 2 by 4 by 4 has a diagonal of 6 and gives a radius of 3.
    geometrySphere = (geometry->BoxMaximum() - geometry->BoxMinimum()).Size() * 0.5f;
    geometryCenter = geometryBoxCenter;
  } else {
    geometrySphere = boundingSphere;
    geometryBoxCenter = Vector3();
    geometryCenter = Vector3();
  }
  // The memory point replaces geometryCenter only; geometryBoxCenter keeps the middle of the box.
  // This must come after the block above, which would otherwise overwrite it.
  if (HasMemoryPoint("zamerny")) geometryCenter = MemoryPoint("zamerny", nullptr);
  BuildViewComponents(viewPilotComponents, LevelShape(viewPilotGeometryLevel));
  BuildViewComponents(viewGunnerComponents, LevelShape(viewGunnerGeometryLevel));
  BuildViewComponents(viewCargoComponents, LevelShape(viewCargoGeometryLevel));
  if (Shape* const roadway = LevelShape(roadwayLevel)) roadway->EnsureFacePlanes();
}

// When one level serves several roles the first match wins. Pass a real level: roles without one
// hold -1, so -1 would match the first of them.
ConvexComponents* LODShape::GetConvexComponents(int32_t level) const {
  if (level == geometryLevel) return geometryComponents.Get();
  if (level == fireGeometryLevel) return fireComponents.Get();
  if (level == viewGeometryLevel) return viewComponents.Get();
  if (level == viewPilotGeometryLevel) return viewPilotComponents.Get();
  if (level == viewGunnerGeometryLevel) return viewGunnerComponents.Get();
  if (level == viewCargoGeometryLevel) return viewCargoComponents.Get();
  return nullptr;
}

void LODShape::FireComponentsInSelection(AutoArray<int32_t>& out, const char* selection) const {
  ComponentsInSelection(out, LevelShape(fireGeometryLevel), fireComponents.Get(), selection);
}

void LODShape::ViewComponentsInSelection(AutoArray<int32_t>& out, const char* selection) const {
  if (viewGeometryLevel >= 0) {
    ComponentsInSelection(out, LevelShape(viewGeometryLevel), viewComponents.Get(), selection);
  } else {
    // Without a view geometry level the indices refer to the fire set, so the caller must look
    // them up there.
    ComponentsInSelection(out, LevelShape(fireGeometryLevel), fireComponents.Get(), selection);
  }
}

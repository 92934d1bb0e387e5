#include "navmesh/world_link/world_navmesh_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entities/entity.h"
#include "landscape/landscape.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "navmesh/generation/navmesh_face_triangles.h"
#include "navmesh/path_graph_world.h"
#include "objects/object.h"
#include "static_objects/building.h"
#include "world/world.h"

namespace {

// Objects this far outside the box may still reach into it.
constexpr float kObjectQueryRadius = 60.0f;
constexpr const char* kWallWithHoleClass = "WallWithHole";

bool IsBushOrTreeClass(const char* modelClass) {
  if (modelClass == nullptr) return false;
  for (const std::string_view name : {zrn::kModelClassBushSoft, zrn::kModelClassBushHard, zrn::kModelClassTreeSoft,
                                      zrn::kModelClassTreeHard}) {
    if (name == modelClass) return true;
  }
  return false;
}

// Every face of the listed faces of the level (all faces without a list),
// from the level's own vertices.
template <typename FaceIndices>
void AddLevelFaces(const Shape& level, const FaceIndices& faces, const Matrix4& toWorld,
                   std::vector<Vector3>& out) {
  const FaceData* const data = level.Faces();
  if (data == nullptr || !level.HasData()) return;
  const AutoArray<Vector3>& positions = level.Data()->positions;
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  for (const int32_t face : faces) {
    if (face < 0 || face >= offsets.Size()) continue;
    const int32_t offset = offsets[face];
    const int32_t corners = data->VertexCountAt(offset);
    bool inRange = true;
    for (int32_t v = 0; v < corners && inRange; ++v) inRange = data->VertexAt(offset, v) < positions.Size();
    if (!inRange) continue;
    zrn::AppendFaceTriangles(
        toWorld, corners, [&](int32_t v) { return positions[data->VertexAt(offset, v)]; }, out);
  }
}

struct AllFacesOf {
  int32_t count;
  struct Iterator {
    int32_t face;
    int32_t operator*() const { return face; }
    Iterator& operator++() {
      ++face;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return face != other.face; }
  };
  Iterator begin() const { return {0}; }
  Iterator end() const { return {count}; }
};

const Shape* LevelOf(const LODShape& shape, int32_t level) {
  if (level < 0) return nullptr;
  const Shape* const data = shape.LevelShape(level);
  return data != nullptr && data->HasData() ? data : nullptr;
}

}  // namespace

int32_t NavMeshObjectBucket(int32_t bucket, bool proxy, bool building, bool wallWithHole, const char* modelClass) {
  if (building) return navmesh_bucket::kBuilding;
  if (proxy || bucket != navmesh_bucket::kObject) return bucket;
  if (wallWithHole) return navmesh_bucket::kWallWithHole;
  if (IsBushOrTreeClass(modelClass)) return navmesh_bucket::kBushesAndTrees;
  return bucket;
}

void WorldNavMeshObjects::AddObjects(const Vector3& boxMin, const Vector3& boxMax,
                                     std::vector<zrn::NavMeshGeometryBucket>& buckets) {
  Landscape* landscape = landscape_;
  if (landscape == nullptr) {
    World* const world = GetWorld();
    landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  }
  if (landscape == nullptr || buckets.size() < static_cast<size_t>(zrn::kNavMeshCategoryCount)) return;
  const Vector3 centre((boxMin.x + boxMax.x) * 0.5f, 0.0f, (boxMin.z + boxMax.z) * 0.5f);
  const float reach = std::max(boxMax.x - boxMin.x, boxMax.z - boxMin.z) * 0.5f + kObjectQueryRadius;
  landscape->ForEachObjectNear(centre, reach, [&](Object& object) {
    const LODShape* const shape = object.GetShape();
    if (shape == nullptr) return;
    const ObjectKind kind = object.GetObjectKind();
    if (kind == ObjectKind::Temporary || kind == ObjectKind::Effect || kind == ObjectKind::Decal) return;
    const Matrix4 toWorld = object.GetTransform();
    // The object's sphere must meet the query box.
    const float radius = std::min(shape->boundingSphere, kObjectQueryRadius);
    const Vector3& at = toWorld.position;
    if (at.x + radius < boxMin.x || at.x - radius > boxMax.x || at.z + radius < boxMin.z ||
        at.z - radius > boxMax.z || at.y + radius < boxMin.y || at.y - radius > boxMax.y) {
      return;
    }
    AddWorldObject(object, toWorld, false, navmesh_bucket::kObject, buckets);
  });
}

void WorldNavMeshObjects::AddWorldObject(const Object& object, const Matrix4& toWorld, bool proxy, int32_t bucket,
                                         std::vector<zrn::NavMeshGeometryBucket>& buckets, int32_t depth) const {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr || depth > Object::kMaxProxyNesting) return;
  const Shape* const geometry = LevelOf(*shape, shape->geometryLevel);
  if (geometry == nullptr) return;
  const Building* const building = dynamic_cast<const Building*>(&object);
  const bool wallWithHole = !proxy && TypeDerivesFromName(object.GetType(), kWallWithHoleClass);
  const int32_t classBucket =
      NavMeshObjectBucket(bucket, proxy, building != nullptr, wallWithHole, shape->className.CStr());
  if (classBucket == navmesh_bucket::kBushesAndTrees && !proxy) {
    zrn::NavMeshGeometryBucket& trees = buckets[navmesh_bucket::kBushesAndTrees];
    trees.partStarts.push_back(static_cast<uint32_t>(trees.vertices.size()));
  }
  const int32_t geometryBucket = NavMeshGeometryBucketOf(classBucket, shape->generateOffMeshConnections);
  // Proxies, in the parent's bucket.
  const int32_t proxies = object.GetProxyCount(0);
  for (int32_t i = 0; i < proxies; ++i) {
    LODShape* proxyShape = nullptr;
    Matrix4 proxyToWorld = toWorld;
    const Object* const child = object.GetProxy(0, i, proxyShape, proxyToWorld, toWorld);
    if (child != nullptr && child != &object) {
      AddWorldObject(*child, proxyToWorld, true, geometryBucket, buckets, depth + 1);
    }
  }
  // The roadway: what stands on the object.
  if (const Shape* const roadway = LevelOf(*shape, shape->roadwayLevel)) {
    AddLevelFaces(*roadway, AllFacesOf{roadway->FaceOffsets().Size()}, toWorld,
                  buckets[NavMeshRoadwayBucketOf(geometryBucket)].vertices);
  }
  if (building != nullptr) {
    std::vector<Vector3>& ladders = buckets[navmesh_bucket::kLadder].vertices;
    for (int32_t ladder = 0; ladder < building->LadderCount(); ++ladder) {
      ladders.push_back(building->GetLadderPoint(ladder, true));
      ladders.push_back(building->GetLadderPoint(ladder, false));
    }
  }
  const ConvexComponents* const components = shape->geometryComponents.Get();
  if (components == nullptr) return;
  std::vector<Vector3>& out = buckets[geometryBucket].vertices;
  for (int32_t c = 0; c < components->Size(); ++c) {
    const ConvexComponent* const component = (*components)[c];
    if (component != nullptr) AddLevelFaces(*geometry, component->faces, toWorld, out);
  }
}

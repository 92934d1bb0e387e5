// The walkable surface at a position: the highest roadway face of the
// objects there at or below the position, or the terrain.

#include <algorithm>
#include <limits>

#include "core/profiler/profiler.h"
#include "landscape/face_height.h"
#include "landscape/landscape.h"
#include "landscape/roadway_level.h"
#include "models/lod_shape.h"
#include "models/roadway_faces.h"
#include "objects/object.h"

namespace {

// Heights above a point at which a face still counts as under it for the
// roadway check.
constexpr float kCheckRoadwayReach = 1.5f;
// The least cosine between a face's upper side and the world's up: with unit vectors 0.1 is about
// 84 degrees, so steeper faces and those seen from below do not count as ground. Walkable faces
// have normals pointing down, which is why the tests negate them.
constexpr float kMinimumUpDot = 0.1f;

}  // namespace

bool RoadwaySearch::Found() const { return best >= kFoundHeight; }

void Landscape::ForEachRoadwayObject(const GridRect& rect, int loadMode, const std::function<void(Object&)>& visit) {
  for (int z = rect.zBeg; z < rect.zEnd; ++z) {
    for (int x = rect.xBeg; x < rect.xEnd; ++x) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      // A cell with a list at hand is judged by its count of roadway objects, and one without by
      // its flag in the scenery, so UseObjects is called only where a roadway can be expected.
      const bool candidate = list != nullptr ? list->RoadwayCount() > 0
                                             : (_scenery->_cellFlags.Get(x, z) & kRoadwayCellFlag) != 0;
      if (!candidate) continue;
      // Null when the cell gives no list under this load mode; the cell is then passed over.
      // Otherwise the reference is kept while its objects are visited.
      const ObjectListRef used = UseObjects(x, z, loadMode);
      if (used.IsNull()) continue;
      // A visit may file or move objects; walk a copy of the cell's list.
      const std::vector<Ref<Object>> objects = used->Objects();
      for (const Ref<Object>& object : objects) {
        if (object != nullptr) visit(*object);
      }
    }
  }
}

// Offers the faces of one object to a search that runs on over all candidates. A hit never lowers
// search.best, so the search ends with the highest face accepted, and ties go to the later one.
// The radius and the box are tested before the walk over the faces, which costs more.
void Landscape::TestObjectRoadway(const Object& object, const Vector3& p, const RoadwayTerrain& terrain,
                                  RoadwaySearch& search, bool noWater) const {
  const RoadwayLevel roadway(object);
  if (!roadway.Usable() || !roadway.WithinRadius(p) || !object.IsRoadwayActive()) return;
  const Vector3 local = roadway.ToModel(p);
  if (!roadway.InBoxXZ(local)) return;
  const Vector3 up = roadway.ModelUp();
  const bool terrainFollowing = roadway.TerrainFollowing();
  roadway.ForEachFace(noWater ? RoadwaySections::kNoWater : RoadwaySections::kAll, [&](const RoadwayFaceView& face) {
    if (-face.normal.Dot(up) < kMinimumUpDot) return;
    FaceHeight hit;
    if (!FaceHeightAtPoint(*roadway.Faces(), face.offset, roadway.Positions(), face.normal, local, &hit)) return;
    // Faces that follow the terrain take its height and slopes, whatever their height in the
    // model. Those slopes are already in world axes, and a null slopeObject keeps
    // FinishRoadwaySearch from turning them again.
    if (terrainFollowing) {
      if (terrain.height < search.best) return;
      search.best = terrain.height;
      search.slopeX = terrain.slopeX;
      search.slopeZ = terrain.slopeZ;
      search.slopeObject = nullptr;
    } else {
      const float worldY = roadway.ToWorld(Vector3(local.x, hit.height, local.z)).y;
      // Faces above the point are left out: for a point at 10 and faces at 4, 9 and 12, the one at
      // 9 stays.
      if (worldY > p.y || worldY < search.best) return;
      search.best = worldY;
      search.slopeX = hit.slopeX;
      search.slopeZ = hit.slopeZ;
      search.slopeObject = &object;
    }
    search.surface = roadway.SectionSurface(face.section);
    search.object = &object;
  });
}

float Landscape::FinishRoadwaySearch(const RoadwaySearch& search, const RoadwayTerrain& terrain, float* slopeX,
                                     float* slopeZ, const Texture** surface, const Object** object) const {
  // The terrain wins over a found roadway only when strictly higher: a bridge at 9 over ground at
  // 5 gives 9, a roadway at 3 under that ground gives 5, and at equal height the roadway is kept.
  if (search.Found() && !(terrain.height > search.best)) {
    float sx = search.slopeX;
    float sz = search.slopeZ;
    // Hits keep their slopes in the object's frame; they are turned into the world's here, once,
    // for the winner.
    if (search.slopeObject != nullptr) RoadwayLevel(*search.slopeObject).SlopesToWorld(sx, sz);
    if (slopeX != nullptr) *slopeX = sx;
    if (slopeZ != nullptr) *slopeZ = sz;
    if (surface != nullptr) *surface = search.surface;
    if (object != nullptr) *object = search.object;
    return search.best;
  }
  if (slopeX != nullptr) *slopeX = terrain.slopeX;
  if (slopeZ != nullptr) *slopeZ = terrain.slopeZ;
  if (surface != nullptr) *surface = terrain.surface;
  if (object != nullptr) *object = nullptr;
  return terrain.height;
}

RoadwayTerrain Landscape::TerrainUnder(float x, float z) const {
  RoadwayTerrain terrain;
  terrain.height = SurfaceYWithSlope(x, z, &terrain.slopeX, &terrain.slopeZ, &terrain.surface);
  return terrain;
}

float Landscape::RoadSurfaceY(const Vector3& p, float* slopeX, float* slopeZ, const Texture** surface, int loadMode,
                              const Object** object, const Object* ignore) {
  ProfilerScope scope("cLRSu", "Landscape::RoadSurfaceY");
  const RoadwayTerrain terrain = TerrainUnder(p.x, p.z);
  RoadwaySearch search;
  ForEachRoadwayObject(ObjectGridRange(p, p, 0.0f), loadMode, [&](Object& candidate) {
    if (&candidate != ignore) TestObjectRoadway(candidate, p, terrain, search, false);
  });
  return FinishRoadwaySearch(search, terrain, slopeX, slopeZ, surface, object);
}

// Without a height there is no upper limit, so the highest face over x and z is taken, even one
// far above the ground. The faces of one object are compared in model space first, and only its
// best is set against the other objects.
float Landscape::RoadSurfaceY(float x, float z, float* slopeX, float* slopeZ, const Texture** surface, int loadMode,
                              const Object* ignore) {
  ProfilerScope scope("cLRSu", "Landscape::RoadSurfaceY");
  const Vector3 p(x, 0.0f, z);
  const RoadwayTerrain terrain = TerrainUnder(x, z);
  RoadwaySearch search;
  ForEachRoadwayObject(ObjectGridRange(p, p, 0.0f), loadMode, [&](Object& candidate) {
    if (&candidate == ignore) return;
    const RoadwayLevel roadway(candidate);
    if (!roadway.Usable() || !roadway.WithinRadius(p)) return;
    const Vector3 local = roadway.ToModel(p);
    const Vector3 up = roadway.ModelUp();
    const bool terrainFollowing = roadway.TerrainFollowing();
    // The object's best, in model space, against the overall best once done.
    float objectBest = -1e10f;
    FaceHeight objectHit;
    int32_t objectSection = -1;
    roadway.ForEachFace(RoadwaySections::kAll, [&](const RoadwayFaceView& face) {
      if (-face.normal.Dot(up) < kMinimumUpDot) return;
      FaceHeight hit;
      if (!FaceHeightAtPoint(*roadway.Faces(), face.offset, roadway.Positions(), face.normal, local, &hit)) return;
      if (hit.height < objectBest) return;
      objectBest = hit.height;
      objectHit = hit;
      objectSection = face.section;
    });
    if (objectSection < 0) return;
    // A model that follows the terrain has its heights counted from the ground: 0.2 in the model
    // over terrain at 30 gives 30.2. Other models go through the object's transform.
    const float worldY = terrainFollowing ? objectBest + terrain.height
                                          : roadway.ToWorld(Vector3(local.x, objectBest, local.z)).y;
    if (worldY < search.best) return;
    search.best = worldY;
    search.surface = roadway.SectionSurface(objectSection);
    search.object = &candidate;
    if (terrainFollowing) {
      search.slopeX = terrain.slopeX;
      search.slopeZ = terrain.slopeZ;
      search.slopeObject = nullptr;
    } else {
      search.slopeX = objectHit.slopeX;
      search.slopeZ = objectHit.slopeZ;
      search.slopeObject = &candidate;
    }
  });
  return FinishRoadwaySearch(search, terrain, slopeX, slopeZ, surface, nullptr);
}

float Landscape::RoadSurfaceYAboveWater(const Vector3& p, float* slopeX, float* slopeZ, const Texture** surface,
                                        int loadMode, const Object** object, const Object* ignore) {
  const float height = RoadSurfaceY(p, slopeX, slopeZ, surface, loadMode, object, ignore);
  // AboveWater starts from the road's height and gets the same out pointers, so it has to run
  // after RoadSurfaceY has filled them.
  return AboveWater(height, p.x, p.z, slopeX, slopeZ, surface);
}

float Landscape::RoadSurfaceYAboveWater(float x, float z, float* slopeX, float* slopeZ, const Texture** surface,
                                        int loadMode, const Object* ignore) {
  const float height = RoadSurfaceY(x, z, slopeX, slopeZ, surface, loadMode, ignore);
  return AboveWater(height, x, z, slopeX, slopeZ, surface);
}

// Differs from RoadSurfaceY in that water sections of roadways are passed over and no object can
// be ignored; the terrain still answers where no roadway is found or it lies higher.
float Landscape::SurfaceYwRoadwoutWater(const Vector3& p, float* slopeX, float* slopeZ, const Texture** surface,
                                        int loadMode, const Object** object) {
  ProfilerScope scope("cLSurfaceYwRoadwoutWater", "Landscape::SurfaceYwRoadwoutWater");
  const RoadwayTerrain terrain = TerrainUnder(p.x, p.z);
  RoadwaySearch search;
  ForEachRoadwayObject(ObjectGridRange(p, p, 0.0f), loadMode,
                       [&](Object& candidate) { TestObjectRoadway(candidate, p, terrain, search, true); });
  return FinishRoadwaySearch(search, terrain, slopeX, slopeZ, surface, object);
}

// The terrain is neither looked up nor compared: the caller's height stands in for it on faces
// that follow the terrain. With no roadway found the result is the lowest float, which callers
// have to tell from a real height.
float Landscape::RoadSurfaceYwoutWater(const Vector3& p, float terrainFollowingHeight, int loadMode) {
  ProfilerScope scope("cLRoadSurfaceYwoutWater", "Landscape::RoadSurfaceYwoutWater");
  RoadwayTerrain terrain;
  terrain.height = terrainFollowingHeight;
  RoadwaySearch search;
  ForEachRoadwayObject(ObjectGridRange(p, p, 0.0f), loadMode,
                       [&](Object& candidate) { TestObjectRoadway(candidate, p, terrain, search, true); });
  return search.Found() ? search.best : -std::numeric_limits<float>::max();
}

float Landscape::RoadSurfaceYWithRoughness(const Vector3& p, float* slopeX, float* slopeZ, const Texture** surface,
                                           float amplitude, float* roughnessOffset) {
  const Texture* found = nullptr;
  const float height = SurfaceYwRoadwoutWater(p, slopeX, slopeZ, &found, 0, nullptr);
  if (surface != nullptr) *surface = found;
  if (roughnessOffset != nullptr) {
    *roughnessOffset = 0.0f;
    const SurfaceInfo* info = found != nullptr ? found->Surface() : nullptr;
    // The offset is reported on its own and not added to the height returned: a raw offset of 0.04
    // on a surface with rough 0.5 gives 0.02. Without surface info it stays 0.
    if (info != nullptr) *roughnessOffset = RoughnessOffset(p.x, p.z, amplitude) * info->rough;
  }
  return height;
}

// Answers with the first object in the order given that has a face under the point, not with the
// highest. Null can mean no hit or a hit section without a material; sectionTexture is written
// only on a hit.
const TexMaterial* Landscape::CheckRoadway(std::span<Object* const> objects, const Vector3& p,
                                           const Texture** sectionTexture) const {
  ProfilerScope scope("lndCR", "Landscape::CheckRoadway");
  for (Object* const object : objects) {
    if (object == nullptr) continue;
    ProfilerScope objectScope("lnCRO", "Landscape::CheckRoadway object");
    const RoadwayLevel roadway(*object);
    if (!roadway.Usable() || !roadway.WithinRadius(p)) continue;
    const Vector3 local = roadway.ToModel(p);
    const bool terrainFollowing = roadway.TerrainFollowing();
    const auto hits = [&](int32_t offset, int32_t faceIndex) {
      FaceHeight hit;
      const Vector3 normal = roadway.PlaneNormal(faceIndex, offset);
      if (!FaceHeightAtPoint(*roadway.Faces(), offset, roadway.Positions(), normal, local, &hit)) return false;
      // The reach is measured in model space and limits only faces above the point: with the point
      // at 2, a face at 3.5 counts and one at 4 does not, while a face far below does. Faces that
      // follow the terrain count at every height.
      return terrainFollowing || hit.height - local.y <= kCheckRoadwayReach;
    };
    int32_t hitSection = -1;
    // The face tree is built once and kept with the model, so a level of an animation kind above 1
    // is scanned face by face from the positions it has now.
    if (object->GetLevelAnimationKind(roadway.Model().roadwayLevel) > 1) {
      ProfilerScope scan("rcFQO", "Landscape::CheckRoadway face scan");
      roadway.ForEachFace(RoadwaySections::kAll, [&](const RoadwayFaceView& face) {
        if (hitSection < 0 && hits(face.offset, face.faceIndex)) hitSection = face.section;
      });
    } else {
      ProfilerScope query("rcFQN", "Landscape::CheckRoadway face tree");
      LODShape& model = *object->GetShape();
      if (model.roadwayFaces == nullptr) model.DoBuildRoadwayFaces();
      // The point, widened to a tiny rectangle, only picks candidates from the tree; hits then
      // decides on the face itself, and the first one that passes is kept.
      model.roadwayFaces->OffTree<RoadwayFace>::Query(local.x, local.z, local.x + 0.0001f, local.z + 0.0001f,
                                                      [&](const RoadwayFace& face) {
                                                        if (hitSection < 0 && hits(face.offset, face.faceIndex)) {
                                                          hitSection = face.section;
                                                        }
                                                      });
    }
    if (hitSection >= 0) {
      const ShapeSection& section = roadway.Level().Sections()[hitSection];
      if (sectionTexture != nullptr) *sectionTexture = section.texture.Get();
      return section.material.Get();
    }
  }
  return nullptr;
}

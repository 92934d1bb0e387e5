/*
 * Answers the spawn code's questions about the world: terrain height, sea level and the objects
 * nearby. LandscapeSpawnWorld asks the running landscape and passes the objects it finds through a
 * NearObjCollector into a NearObj, which keeps them as boxes sorted by kind and answers distance
 * and containment queries. ThePlayerSpawnWorld hands out that implementation unless another has
 * been installed.
 */
#include "persistence/player_spawn_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/app_links.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "entities/entity.h"
#include "persistence/player_spawn_objects.h"
#include "world/world_object_queries.h"

namespace {

float AxisGap(float value, float low, float high) {
  if (value < low) return low - value;
  if (value > high) return value - high;
  return 0.0f;
}

bool Inside(const NearObj::Record& record, const Vector3& point) {
  return point.x >= record.boxMin.x && point.x <= record.boxMax.x &&
         point.y >= record.boxMin.y && point.y <= record.boxMax.y &&
         point.z >= record.boxMin.z && point.z <= record.boxMax.z;
}

bool ControlledByPlayer(const Object& object) {
  const auto* const entity = dynamic_cast<const Entity*>(&object);
  return entity != nullptr && entity->IsPlayerCharacter();
}

// Records each object the grid walk meets once: an object may be listed in
// more than one cell it overlaps.
class NearObjCollector final : public ObjectGridVisitor {
 public:
  explicit NearObjCollector(NearObj& found) : found_(found) {}
  bool Accept(Object& object) override { return !seen_.contains(&object); }
  bool Visit(Object& object, float) override {
    // Objects that AddNearObject skips are marked too, so they are not examined again from another
    // cell.
    seen_.insert(&object);
    AddNearObject(found_, object, ControlledByPlayer);
    return true;
  }

 private:
  NearObj& found_;
  std::unordered_set<const Object*> seen_;
};

// The running Landscape's terrain and object grid. The box walk (the
// spawn areas' generation) takes the fixed objects and those added at run
// time, loading cells it needs; the sphere walk (a choice among points,
// where only infected and players matter) those added at run time.
class LandscapeSpawnWorld final : public IPlayerSpawnWorld {
 public:
  float SurfaceY(float x, float z) const override {
    const Landscape* landscape = ServerLandscape();
    // Without a landscape, height and sea level are both 0, so the generator takes every sample
    // for water and keeps none.
    return landscape ? landscape->SurfaceY(x, z) : 0.0f;
  }
  float SeaLevel() const override {
    const Landscape* landscape = ServerLandscape();
    return landscape ? landscape->GetSeaLevel() : 0.0f;
  }
  void CollectInBox(float minX, float minZ, float maxX, float maxZ, NearObj& found) const override {
    Landscape* const landscape = ServerLandscape();
    if (landscape == nullptr) return;
    constexpr float kAnyHeight = 3.4028235e38f;
    NearObjCollector collector(found);
    // The box is open in height, so only x and z limit what is found.
    ForEachObjectInBoxOnDemand(*landscape, collector, {minX, -kAnyHeight, minZ}, {maxX, kAnyHeight, maxZ},
                               object_grid_flags::kFixed | object_grid_flags::kAdded);
  }
  void CollectInSphere(const Vector3& centre, float radius, NearObj& found) const override {
    Landscape* const landscape = ServerLandscape();
    if (landscape == nullptr) return;
    NearObjCollector collector(found);
    ForEachObjectAround(*landscape, collector, centre, radius, object_grid_flags::kAdded);
  }
};

// Not owned: whoever installs a world must keep it alive until it is replaced.
IPlayerSpawnWorld* installedSpawnWorld = nullptr;

}  // namespace

bool NearObj::Add(SpawnObjectKind kind, const Vector3& position, const Vector3& cornerA,
                  const Vector3& cornerB) {
  // A NaN bound would make AxisGap answer 0 on its axis, as if the point lay within the box, so
  // such records are refused.
  if (!position.IsFinite() || !cornerA.IsFinite() || !cornerB.IsFinite()) return false;
  Record record;
  record.kind = kind;
  record.position = position;
  for (int axis = 0; axis < 3; ++axis) {
    record.boxMin[axis] = std::min(cornerA[axis], cornerB[axis]);
    record.boxMax[axis] = std::max(cornerA[axis], cornerB[axis]);
  }
  // The size before the push is the index the record is about to get, so these two pushes must
  // keep their order. Indices, unlike pointers, stay valid when records_ grows.
  byKind_[static_cast<size_t>(kind)].push_back(static_cast<int32_t>(records_.size()));
  records_.push_back(record);
  return true;
}

float NearObj::NearestDistance(SpawnObjectKind kind, const Vector3& point) const {
  // Starting from the cap means that a kind with no record, or none nearer, gives
  // kNoSpawnObjectDistance. Squares are compared and one root is taken at the end: gaps of 3 in x
  // and 4 in z give 5.
  float nearestSquared = kNoSpawnObjectDistance * kNoSpawnObjectDistance;
  for (const int32_t index : OfKind(kind)) {
    const Record& record = records_[static_cast<size_t>(index)];
    const float dx = AxisGap(point.x, record.boxMin.x, record.boxMax.x);
    const float dy = AxisGap(point.y, record.boxMin.y, record.boxMax.y);
    const float dz = AxisGap(point.z, record.boxMin.z, record.boxMax.z);
    nearestSquared = std::min(nearestSquared, dx * dx + dy * dy + dz * dz);
  }
  return std::sqrt(nearestSquared);
}

bool NearObj::InsideStructureOrOther(const Vector3& point) const {
  // Infected and players are left out, so standing within their boxes does not count here.
  for (const SpawnObjectKind kind : {SpawnObjectKind::kStructure, SpawnObjectKind::kOther}) {
    for (const int32_t index : OfKind(kind)) {
      if (Inside(records_[static_cast<size_t>(index)], point)) return true;
    }
  }
  return false;
}

IPlayerSpawnWorld& ThePlayerSpawnWorld() {
  static LandscapeSpawnWorld landscapeWorld;
  // The choice is made at each call, so a reference fetched before an installation still leads to
  // the earlier world.
  return installedSpawnWorld ? *installedSpawnWorld : landscapeWorld;
}

void InstallPlayerSpawnWorld(IPlayerSpawnWorld* world) {
  // Null brings back the landscape's world.
  installedSpawnWorld = world;
}

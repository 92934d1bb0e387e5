#include "persistence/player_spawn_world.h"

#include <algorithm>
#include <cmath>

#include "app/app_links.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"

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

// The running Landscape's terrain; no objects until the World answers
// queries by kind.
class LandscapeSpawnWorld final : public IPlayerSpawnWorld {
 public:
  float SurfaceY(float x, float z) const override {
    const Landscape* landscape = ServerLandscape();
    return landscape ? landscape->SurfaceY(x, z) : 0.0f;
  }
  float SeaLevel() const override {
    const Landscape* landscape = ServerLandscape();
    return landscape ? landscape->GetSeaLevel() : 0.0f;
  }
  void CollectInBox(float, float, float, float, NearObj&) const override { ReportNoObjects(); }
  void CollectInSphere(const Vector3&, float, NearObj&) const override { ReportNoObjects(); }

 private:
  static void ReportNoObjects() {
    ReportMissingStep("Find the objects near a spawn point (none are counted)");
  }
};

IPlayerSpawnWorld* installedSpawnWorld = nullptr;

}  // namespace

bool NearObj::Add(SpawnObjectKind kind, const Vector3& position, const Vector3& cornerA,
                  const Vector3& cornerB) {
  if (!position.IsFinite() || !cornerA.IsFinite() || !cornerB.IsFinite()) return false;
  Record record;
  record.kind = kind;
  record.position = position;
  for (int axis = 0; axis < 3; ++axis) {
    record.boxMin[axis] = std::min(cornerA[axis], cornerB[axis]);
    record.boxMax[axis] = std::max(cornerA[axis], cornerB[axis]);
  }
  byKind_[static_cast<size_t>(kind)].push_back(static_cast<int32_t>(records_.size()));
  records_.push_back(record);
  return true;
}

float NearObj::NearestDistance(SpawnObjectKind kind, const Vector3& point) const {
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
  for (const SpawnObjectKind kind : {SpawnObjectKind::kStructure, SpawnObjectKind::kOther}) {
    for (const int32_t index : OfKind(kind)) {
      if (Inside(records_[static_cast<size_t>(index)], point)) return true;
    }
  }
  return false;
}

IPlayerSpawnWorld& ThePlayerSpawnWorld() {
  static LandscapeSpawnWorld landscapeWorld;
  return installedSpawnWorld ? *installedSpawnWorld : landscapeWorld;
}

void InstallPlayerSpawnWorld(IPlayerSpawnWorld* world) {
  installedSpawnWorld = world;
}

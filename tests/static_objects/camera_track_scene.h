#pragma once
// A track scene with a camera where a test puts it and shadows on, over
// flat terrain at a set height (and a road surface at a set rise above it), installed for the test's life: it keeps
// what is filed in the object grid and what is handed to the World, and
// answers one model for every core-data name it is asked for.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity.h"
#include "static_objects/marks.h"

namespace vorn::test {

class CameraTrackScene final : public TrackScene {
 public:
  explicit CameraTrackScene(LODShape* coreModel = nullptr)
      : coreModel_(coreModel), previous_(InstallTrackScene(this)) {}
  ~CameraTrackScene() override { InstallTrackScene(previous_); }
  CameraTrackScene(const CameraTrackScene&) = delete;
  CameraTrackScene& operator=(const CameraTrackScene&) = delete;

  int ShadowQuality() const override { return 1; }
  bool CameraPosition(Vector3& position) const override {
    position = camera;
    return true;
  }
  int64_t NowMs() const override { return nowMs; }
  float TerrainHeight(float, float) const override { return ground; }
  float RoadSurfaceHeight(const Vector3&) const override { return ground + roadRise; }
  void InsertIntoGrid(Entity& entity) override { grid.push_back(Ref<Entity>(&entity)); }
  void RemoveFromGrid(Entity& entity) override {
    std::erase_if(grid, [&entity](const Ref<Entity>& filed) { return filed.Get() == &entity; });
  }
  void AddToWorld(Entity& entity) override { world.push_back(Ref<Entity>(&entity)); }
  LODShape* CoreModel(const char* name) const override {
    asked.emplace_back(name);
    return coreModel_;
  }

  Vector3 camera;
  int64_t nowMs = 0;
  float ground = 0;
  // How far a road's surface lies above the terrain everywhere.
  float roadRise = 0;
  std::vector<Ref<Entity>> grid;
  std::vector<Ref<Entity>> world;
  mutable std::vector<std::string> asked;

 private:
  LODShape* coreModel_;
  TrackScene* previous_;
};

}  // namespace vorn::test

#pragma once
// The scene marks and tracks are made in on a dedicated server: the World's
// scene for the camera, the World's object landscape for the ground, the
// roads and the object grid, the World's vehicle lists for released marks,
// and the program clock. A server draws no shadows (shadow quality 0) and
// its scene has no camera, so no mark or track is laid there.

#include "static_objects/marks.h"

class World;

class WorldTrackScene final : public TrackScene {
 public:
  // Reads the World the server runs; before it exists there is no ground.
  WorldTrackScene();
  // Reads the given World (tests).
  explicit WorldTrackScene(World& world);

  int ShadowQuality() const override { return 0; }
  bool CameraPosition(Vector3& position) const override;
  int64_t NowMs() const override;
  float TerrainHeight(float x, float z) const override;
  float RoadSurfaceHeight(const Vector3& point) const override;
  void InsertIntoGrid(Entity& entity) override;
  void RemoveFromGrid(Entity& entity) override;
  void AddToWorld(Entity& entity) override;

 private:
  World* TheWorldRead() const;

  World* world_ = nullptr;
};

#pragma once
// The World's landscape seam over the running server's Landscape: the
// frame's physics and weather steps and cloud-cover mark, the scene's cloud
// cover and ground height, the preload around a camera's jump, the
// temperatures and the world's sound sources go to the Landscape that
// exists at the time of the call. While none exists the seam answers as
// the stand-in does.

#include "world/world_landscape.h"

class Landscape;

class ServerWorldLandscape final : public WorldLandscape {
 public:
  // `current` gives the Landscape of the moment (null: none).
  explicit ServerWorldLandscape(Landscape* (*current)());

  bool Exists() override;
  void SimulatePhysics(float deltaT) override;
  float SurfaceHeight(float x, float z) override;
  void PreloadObjectsAround(const Vector3& position) override;
  void MarkLightingUpdate() override;
  bool TakeLightingUpdate() override;
  float CloudCover(const Vector3& point, const Vector3& towardsLight) override;
  void SimulateWeather(float seconds) override;
  std::array<float, 3> Temperatures(float offsetDays) override;
  void CreateWorldSoundSources(const ParamEntry* sounds) override;
  std::string WorldFileName() override;

 private:
  Landscape* (*const current_)();
  bool lightingMarked_ = false;
};

// Installs the seam over the server's Landscape for the process's life.
void InstallServerWorldLandscape();

/*
 * Passes the World's landscape calls on to the landscape that the given function returns, asking
 * anew on each call, so one loaded or replaced later is picked up without installing again. With
 * no landscape, actions do nothing and queries give zeros or an empty name. The lighting mark is
 * kept here rather than in the landscape.
 */
#include "world/server_world_landscape.h"

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"

ServerWorldLandscape::ServerWorldLandscape(Landscape* (*current)()) : current_(current) {}

bool ServerWorldLandscape::Exists() { return current_() != nullptr; }

void ServerWorldLandscape::SimulatePhysics(float deltaT) {
  if (Landscape* const landscape = current_()) landscape->SimulatePhysics(deltaT);
}

float ServerWorldLandscape::SurfaceHeight(float x, float z) {
  const Landscape* const landscape = current_();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

void ServerWorldLandscape::PreloadObjectsAround(const Vector3& position) {
  if (Landscape* const landscape = current_()) landscape->PreloadObjectsAround(position);
}

void ServerWorldLandscape::MarkLightingUpdate() {
  // Set before the landscape is looked up, so the mark is kept even when there is none.
  lightingMarked_ = true;
  if (Landscape* const landscape = current_()) landscape->MarkCloudCoverStale();
}

bool ServerWorldLandscape::TakeLightingUpdate() {
  // Reading clears the mark: several marks between two calls give one true.
  const bool marked = lightingMarked_;
  lightingMarked_ = false;
  return marked;
}

float ServerWorldLandscape::CloudCover(const Vector3& point, const Vector3& towardsLight) {
  Landscape* const landscape = current_();
  return landscape != nullptr ? landscape->CloudCover(point, towardsLight) : 0.0f;
}

void ServerWorldLandscape::SimulateWeather(float seconds) {
  if (Landscape* const landscape = current_()) landscape->SimulateWeather(seconds);
}

std::array<float, 3> ServerWorldLandscape::Temperatures(float offsetDays) {
  const Landscape* const landscape = current_();
  return landscape != nullptr ? landscape->GetWeather().GetTemperature(offsetDays) : std::array<float, 3>{0, 0, 0};
}

void ServerWorldLandscape::CreateWorldSoundSources(const ParamEntry* sounds) {
  if (Landscape* const landscape = current_()) landscape->CreateWorldSoundSources(sounds);
}

std::string ServerWorldLandscape::WorldFileName() {
  const Landscape* const landscape = current_();
  return landscape != nullptr ? landscape->WorldFileName() : std::string();
}

void InstallServerWorldLandscape() {
  // Static, so the installed pointer stays good after this returns; a repeated call installs the
  // same object.
  static ServerWorldLandscape server(&ServerLandscape);
  InstallWorldLandscape(&server);
}

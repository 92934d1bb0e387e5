#include "economy/loot_models.h"

#include <atomic>

#include "world/missing_step.h"

namespace {
MissingStepNotice modelsNotice("Read the loot places of a building's model");
MissingStepNotice lineNotice("Cast a loot point's collision line");
MissingStepNotice surfaceNotice("Read the surface heights below a loot point");

const IEconomyModels standInModels;
const IEconomySurface standInSurface;
std::atomic<const IEconomyModels*> installedModels{&standInModels};
std::atomic<const IEconomySurface*> installedSurface{&standInSurface};
}  // namespace

LootObject IEconomyModels::Describe(const Entity&) const {
  modelsNotice.Report();
  return {};
}

LootSurfaceHit IEconomySurface::CollisionLine(const Vector3&, const Vector3&) const {
  lineNotice.Report();
  return {};
}

float IEconomySurface::SurfaceY(float, float) const {
  surfaceNotice.Report();
  return 0.0f;
}

float IEconomySurface::RoadSurfaceY(float, float) const {
  surfaceNotice.Report();
  return 0.0f;
}

const IEconomyModels& TheEconomyModels() { return *installedModels.load(); }
const IEconomySurface& TheEconomySurface() { return *installedSurface.load(); }

const IEconomyModels* InstallEconomyModels(const IEconomyModels* models) {
  // The pointer is not owned, so the object has to live until it is replaced. A single exchange
  // both installs it and yields the previous one.
  return installedModels.exchange(models != nullptr ? models : &standInModels);
}

const IEconomySurface* InstallEconomySurface(const IEconomySurface* surface) {
  return installedSurface.exchange(surface != nullptr ? surface : &standInSurface);
}

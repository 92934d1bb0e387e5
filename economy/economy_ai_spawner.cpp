#include "economy/economy_ai_spawner.h"

#include "world/missing_step.h"

namespace {

IEconomyAiSpawner* installedSpawner = nullptr;

// The three herd methods share one notice, separate from the territory one.
MissingStepNotice territoryNotice("Find a territory file for the economy");
MissingStepNotice herdNotice("Spawn a herd for the economy");

}  // namespace

const std::vector<EconomyTerritory>* IEconomyAiSpawner::FindTerritoryFile(uint32_t) const {
  territoryNotice.Report();
  return nullptr;
}

bool IEconomyAiSpawner::HasHerdEntry(std::string_view) const {
  herdNotice.Report();
  return false;
}

int32_t IEconomyAiSpawner::SpawnHerd(std::string_view, DynamicEventType&) {
  herdNotice.Report();
  return 0;
}

int32_t IEconomyAiSpawner::CountHerds(uint32_t) const {
  herdNotice.Report();
  return 0;
}

IEconomyAiSpawner& TheEconomyAiSpawner() {
  static IEconomyAiSpawner standIn;
  return installedSpawner != nullptr ? *installedSpawner : standIn;
}

// The pointer is kept without ownership, so the spawner must stay alive until another, or null,
// replaces it.
IEconomyAiSpawner* InstallEconomyAiSpawner(IEconomyAiSpawner* spawner) {
  IEconomyAiSpawner* const previous = installedSpawner;
  installedSpawner = spawner;
  return previous;
}

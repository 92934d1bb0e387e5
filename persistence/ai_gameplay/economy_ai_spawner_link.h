#pragma once
// The economy's view of the AI spawner: the territory files the infected
// spawners take their zones from, and the herds of the animal events.

#include <cstdint>
#include <string_view>
#include <vector>

#include "economy/economy_ai_spawner.h"

namespace VXSpawner {
class AISpawner;
}

class EconomyAiSpawnerLink final : public IEconomyAiSpawner {
 public:
  // Follows the spawner's territory loads until it is destroyed.
  explicit EconomyAiSpawnerLink(VXSpawner::AISpawner& spawner);
  ~EconomyAiSpawnerLink() override;
  EconomyAiSpawnerLink(const EconomyAiSpawnerLink&) = delete;
  EconomyAiSpawnerLink& operator=(const EconomyAiSpawnerLink&) = delete;

  const std::vector<EconomyTerritory>* FindTerritoryFile(uint32_t nameHash) const override;
  bool HasHerdEntry(std::string_view name) const override;
  int32_t SpawnHerd(std::string_view name, DynamicEventType& event) override;
  int32_t CountHerds(uint32_t eventNameHash) const override;

  // Copies the spawner's territory files for the economy.
  void Refresh();

 private:
  struct File {
    uint32_t id = 0;
    std::vector<EconomyTerritory> territories;
  };

  VXSpawner::AISpawner& spawner_;
  std::vector<File> files_;
};

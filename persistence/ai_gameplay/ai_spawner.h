#pragma once
// The AI spawner of the game's AI gameplay module: it reads its
// configuration ("AISpawnerParams"), loads the territory files that say where
// animals live, runs one ambient-life spawner per ambient entry, and spawns
// the herds of the animal dynamic events into free territories.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/agent/ai_listener_list.h"
#include "ai/territory.h"
#include "persistence/ai_gameplay/ai_spawner_config.h"
#include "persistence/ai_gameplay/ambient_life_spawner.h"

namespace zrn {
class AIAgent;
class AIGroup;
}  // namespace zrn
class IAiWorld;
class ParamEntry;
struct DynamicEventType;

namespace VXSpawner {

// What an agent's spawn came to: whether the economy was asked, and the
// entity it made (null when it made none).
struct AgentSpawn {
  bool requested = false;
  Entity* entity = nullptr;
};

class AISpawner {
 public:
  using SpawnerListener = void (*)(void* user, AmbientLifeSpawnerHelper& spawner);
  using TerritoriesListener = void (*)(void* user, const std::vector<TerritoryFile>& files);

  // Herd territories are drawn this many times before the spawn gives up.
  static constexpr int kTerritoryPicks = 500;

  AISpawner() = default;
  ~AISpawner();
  AISpawner(const AISpawner&) = delete;
  AISpawner& operator=(const AISpawner&) = delete;

  // The AI world of the module's initialisation; the stand-in until then.
  void SetAiWorld(IAiWorld& ai) { ai_ = &ai; }
  IAiWorld& Ai() const;

  // Reads the spawner class's "AISpawnerParams"; without it nothing changes.
  void Configure(const ParamEntry& spawnerClass);
  void Simulate(float dt);

  const TerritoryFile* FindTerritoryFile(uint32_t nameHash) const;
  // The herd entry of exactly that name; null without one.
  const HerdEntry* FindHerdEntry(std::string_view name) const;
  // Every territory of every file is free again.
  void ClearOccupiedMarks();

  // Herds of the animal events.
  int32_t SpawnHerd(const HerdEntry& herd, DynamicEventType& event);
  int32_t CountHerdTerritories(const HerdEntry& herd) const;
  Territory* PickTerritory(int32_t total, const HerdEntry& herd) const;
  int32_t SpawnHerdMembers(Territory& territory, const HerdEntry& herd, zrn::AIGroup& group,
                           DynamicEventType& event);

  // The ambient-life spawners' delegate operations.
  bool SpawnAgent(const AmbientDelegateRecord& record);
  void MoveAgent(const AmbientDelegateRecord& record);
  void DespawnAgent(const AmbientDelegateRecord& record);
  zrn::AIGroup* CreateZoneGroup(const AmbientDelegateRecord& record);
  std::string PickAgentConfig(const AmbientEntry& entry) const;
  AgentSpawn SpawnAgentEntity(DynamicEventType* event, const Vector3& position,
                              const std::string& className, zrn::AIGroup* group);

  const std::vector<TerritoryFile>& TerritoryFiles() const { return territoryFiles_; }
  const std::vector<EconomyEntry>& EconomyEntries() const { return economyEntries_; }
  const std::vector<HerdEntry>& HerdEntries() const { return herdEntries_; }
  const std::vector<AmbientEntry>& AmbientEntries() const { return ambientEntries_; }
  const std::vector<std::unique_ptr<AmbientLifeSpawnerHelper>>& Spawners() const {
    return spawners_;
  }

  ListenerList<SpawnerListener> spawnerCreated;
  ListenerList<SpawnerListener> spawnerDestroyed;
  ListenerList<TerritoriesListener> territoriesLoaded;

 private:
  void Clear();
  void CreateSpawner(const AmbientEntry& entry);

  IAiWorld* ai_ = nullptr;
  std::vector<EconomyEntry> economyEntries_;
  std::vector<HerdEntry> herdEntries_;
  std::vector<AmbientEntry> ambientEntries_;
  std::vector<TerritoryFile> territoryFiles_;
  std::vector<std::unique_ptr<AmbientLifeSpawnerHelper>> spawners_;
};

}  // namespace VXSpawner

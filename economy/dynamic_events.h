#pragma once
// The registry of the dynamic event types with their spawners. Not built
// yet: no event type exists, and its per-tick work and file say once that
// nothing is behind them.

#include <cstdint>
#include <vector>

// What the cycle report reads of a loot spawner.
struct WRLootSpawnerCounts {
  int32_t respawnedCount = 0;
};

class Entity;

class DynamicEvents {
 public:
  // An object of a type whose objects the events count.
  void CountObject(Entity& entity);
  // The start and the end of an estimate pass.
  void ResetForEstimate();
  void FinishEstimate();
  void LogTypes();
  void Update(float elapsed);
  bool SaveFile();
  // The counts of every event type whose primary spawner spawns loot, in
  // registry order.
  std::vector<WRLootSpawnerCounts*> LootSpawners() { return {}; }
};

#pragma once
// What the economy asks of the AI gameplay module's spawner: the zones of
// a territory file (the infected spawners' zones at start-up) and the herds
// of the animal events (a herd configuration by name, one herd spawned and
// tagged with its event, the herds still standing). The AI gameplay layer
// installs its own; the stand-in has no territory file and no herd
// configuration, and says so once in the report log.

#include <cstdint>
#include <string_view>
#include <vector>

struct DynamicEventType;

// One zone of a territory, as its file gives it.
struct EconomyTerritoryZone {
  // The name hash of the zone's name (the engine's name hash).
  uint32_t nameHash = 0;
  float x = 0.0f;
  float z = 0.0f;
  float r = 0.0f;
  int32_t smin = 0;
  int32_t smax = 0;
  int32_t dmin = 0;
  int32_t dmax = 0;
};

struct EconomyTerritory {
  std::vector<EconomyTerritoryZone> zones;
};

class IEconomyAiSpawner {
 public:
  virtual ~IEconomyAiSpawner() = default;
  // The territories of the file of that name hash; null without one.
  virtual const std::vector<EconomyTerritory>* FindTerritoryFile(uint32_t nameHash) const;
  // Whether a herd configuration of exactly that name exists.
  virtual bool HasHerdEntry(std::string_view name) const;
  // Spawns one herd of the named configuration with the event's children
  // as its animals, its AI group tagged with the event's name hash; answers
  // the animals spawned.
  virtual int32_t SpawnHerd(std::string_view name, DynamicEventType& event);
  // The AI groups of the AI world tagged with the event's name hash.
  virtual int32_t CountHerds(uint32_t eventNameHash) const;
};

// The installed spawner; never null.
IEconomyAiSpawner& TheEconomyAiSpawner();
// Installs one (null: the stand-in again) and returns the previous.
IEconomyAiSpawner* InstallEconomyAiSpawner(IEconomyAiSpawner* spawner);

#pragma once
// The spawner of the "Infected" events: keeps the infected of one event
// type alive inside its zones. Territory zones come from the territory
// file at start-up; persistent zones are made around event objects and
// stored with their infected. Each zone rolls its target counts, spawns on
// a ring, respawns on its own timer and has its surplus trimmed while no
// player is near.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/event_spawner.h"
#include "economy/infected_zone.h"

struct DynamicEventChild;

class WRSpawnerZombies final : public WRSpawner {
 public:
  // The clean-up mode that trims a zone's surplus, and how far around the
  // zone it looks (times its radius).
  static constexpr int32_t kTrimMode = 128;
  static constexpr float kTrimRadiusFactor = 3.0f;
  // The settings' kind whose counted objects the respawn cap reads.
  static constexpr int32_t kZombiesKind = 4;

  explicit WRSpawnerZombies(const CentralEconomySettings* settings);
  ~WRSpawnerZombies() override;

  InfectedZone* FindZone(const Vector3& position) override;
  // Within a centimetre: a stored zone's centre reads back exactly.
  InfectedZone* FindZoneAt(const Vector3& position) override;
  InfectedZone* CreateZone(const Vector3& position, float radius) override;
  int32_t GetZoneCount() const override { return static_cast<int32_t>(zones_.size()); }
  bool RemoveZone(InfectedZone& zone) override;
  void OnInit(DynamicEventType& event) override;
  void OnUpdate(DynamicEventType& event, float timeStep) override;
  void SpawnInitial(DynamicEventType& event) override;
  void Respawn(DynamicEventType& event) override;
  bool ReadGlobals(const EconomyVariables& globals) override;
  void BeginCount() override;
  void EndCount() override;
  bool CountEntity(Entity& entity) override;

  // One infected of the child's class at a free point of the zone; false
  // when no point, class or entity came of it.
  bool SpawnInGivenZone(DynamicEventType& event, DynamicEventChild& child, InfectedZone& zone);
  // Removes the zone's surplus through the clean-up at once when its
  // target is below the living.
  void TrimZone(InfectedZone& zone);
  // The zone report's lines, each ended by CR LF.
  void WriteZoneReport(std::string& out) const;
  InfectedZone& Zone(int32_t index) { return *zones_[static_cast<size_t>(index)]; }
  const InfectedZone& Zone(int32_t index) const { return *zones_[static_cast<size_t>(index)]; }
  // The zone kept at that address, else null.
  InfectedZone* FindKeptZone(const InfectedZone* zone) const;

  int32_t respawnLimit = 50;
  int32_t zombieMaxCount = 500;
  int32_t zoneSpawnDist = 600;
  int32_t zoneCursor = 0;
  int32_t orphans = 0;
  int32_t invalidCounts = 0;
  uint8_t awaitingInitialSpawn = 1;

 protected:
  int32_t SettingsEntry() const override;
  const char* LogName() const override { return "ZombieRespawner"; }

 private:
  // The configuration event, the given one when none was set.
  DynamicEventType& ConfigOf(DynamicEventType& event) const;
  void CountPlayers();
  void LogStatus() const;

  std::vector<std::unique_ptr<InfectedZone>> zones_;
};

/*
 * Keeps a plain-value copy of the AI spawner's territory files for the economy and passes herd
 * requests straight on to the live spawner. The copy is made at construction and again each time
 * the spawner's territoriesLoaded list calls back, so zone lookups never touch the spawner's own
 * objects. The spawner is held by reference and must outlive the link, whose destructor takes it
 * off that list.
 */
#include "persistence/ai_gameplay/economy_ai_spawner_link.h"

#include "ai/ai_world.h"
#include "persistence/ai_gameplay/ai_spawner.h"

namespace economy_ai_spawner_link {

void OnTerritoriesLoaded(void* user, const std::vector<TerritoryFile>&);

}  // namespace economy_ai_spawner_link

EconomyAiSpawnerLink::EconomyAiSpawnerLink(VXSpawner::AISpawner& spawner) : spawner_(spawner) {
  // Picks up files loaded before the link existed; the listener hears only of later loads.
  Refresh();
  spawner_.territoriesLoaded.Add(this, &economy_ai_spawner_link::OnTerritoriesLoaded);
}

EconomyAiSpawnerLink::~EconomyAiSpawnerLink() { spawner_.territoriesLoaded.Remove(this); }

void EconomyAiSpawnerLink::Refresh() {
  // Makes a reload replace the old copies, and ends the validity of pointers FindTerritoryFile
  // gave out.
  files_.clear();
  for (const TerritoryFile& file : spawner_.TerritoryFiles()) {
    File& copy = files_.emplace_back();
    copy.id = file.id;
    for (const Ref<Territory>& territory : file.territories) {
      EconomyTerritory& kept = copy.territories.emplace_back();
      for (const Ref<Territory::Zone>& zone : territory->zones) {
        kept.zones.push_back(EconomyTerritoryZone{static_cast<uint32_t>(zone->kindId),
                                                  zone->centre.x, zone->centre.z, zone->radius,
                                                  zone->smin, zone->smax, zone->dmin, zone->dmax});
      }
    }
  }
}

const std::vector<EconomyTerritory>* EconomyAiSpawnerLink::FindTerritoryFile(
    uint32_t nameHash) const {
  for (const File& file : files_) {
    if (file.id == nameHash) return &file.territories;
  }
  return nullptr;
}

bool EconomyAiSpawnerLink::HasHerdEntry(std::string_view name) const {
  return spawner_.FindHerdEntry(name) != nullptr;
}

int32_t EconomyAiSpawnerLink::SpawnHerd(std::string_view name, DynamicEventType& event) {
  const VXSpawner::HerdEntry* const herd = spawner_.FindHerdEntry(name);
  return herd != nullptr ? spawner_.SpawnHerd(*herd, event) : 0;
}

int32_t EconomyAiSpawnerLink::CountHerds(uint32_t eventNameHash) const {
  return spawner_.Ai().CountGroupsWithEventMark(eventNameHash);
}

namespace economy_ai_spawner_link {

void OnTerritoriesLoaded(void* user, const std::vector<TerritoryFile>&) {
  static_cast<EconomyAiSpawnerLink*>(user)->Refresh();
}

}  // namespace economy_ai_spawner_link

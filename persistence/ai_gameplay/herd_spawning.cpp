// The herds of the animal dynamic events: each herd is one AI group placed
// in a free territory of its herd entry, with the event's children as its
// animals.

#include <cmath>

#include "ai/ai_world.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "economy/central_economy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/loot_groups.h"
#include "persistence/ai_gameplay/ai_spawner.h"

namespace herd_spawning {

// The most animals asked for one child of a herd: event files are mod data,
// and each animal is a request to the group's behaviour and the economy.
constexpr int32_t kMaxAnimalsPerChild = 1000;

// r × (max − min) + min + 0.5 truncated toward zero, within 32 bits.
int32_t HerdMemberCount(int32_t minimum, int32_t maximum) {
  const double count = static_cast<double>(RandomFloat()) *
                           (static_cast<double>(maximum) - static_cast<double>(minimum)) +
                       static_cast<double>(minimum) + 0.5;
  if (!(count > 0.0)) return 0;
  return count >= kMaxAnimalsPerChild ? kMaxAnimalsPerChild : static_cast<int32_t>(count);
}

}  // namespace herd_spawning

namespace VXSpawner {

int32_t AISpawner::SpawnHerd(const HerdEntry& herd, DynamicEventType& event) {
  // 1.
  if (territoryFiles_.empty() || !herd.groupBehaviourTemplate) return 0;
  // 2.
  Territory* const territory = PickTerritory(CountHerdTerritories(herd), herd);
  if (territory == nullptr) return 0;
  // 3.
  IAiWorld& ai = Ai();
  zrn::AIGroup* const group = ai.CreateGroup(herd.groupBehaviourTemplate);
  if (group == nullptr) return 0;
  // 4. The mark stays until the mission restarts, also for a herd that got
  // no animal, so that an unplaceable territory is not tried every tick.
  territory->occupied = 1;
  ai.SetEventMark(*group, event.nameHash);
  // 5.
  const int32_t count = SpawnHerdMembers(*territory, herd, *group, event);
  if (count < 1) ai.DeleteGroup(*group);
  return count;
}

int32_t AISpawner::CountHerdTerritories(const HerdEntry& herd) const {
  int64_t total = 0;
  for (const uint32_t name : herd.usableTerritories) {
    if (const TerritoryFile* const file = FindTerritoryFile(name))
      total += static_cast<int64_t>(file->territories.size());
  }
  return static_cast<int32_t>(std::min<int64_t>(total, 2147483647));
}

Territory* AISpawner::PickTerritory(int32_t total, const HerdEntry& herd) const {
  if (total <= 0) return nullptr;
  for (int attempt = 0; attempt < kTerritoryPicks; ++attempt) {
    size_t index = LootRandomStart(static_cast<size_t>(total), RandomFloat());
    Territory* candidate = nullptr;
    for (const uint32_t name : herd.usableTerritories) {
      const TerritoryFile* const file = FindTerritoryFile(name);
      if (file == nullptr) continue;
      if (index < file->territories.size()) {
        candidate = file->territories[index].Get();
        break;
      }
      index -= file->territories.size();
    }
    if (candidate != nullptr && candidate->occupied == 0) return candidate;
  }
  return nullptr;
}

int32_t AISpawner::SpawnHerdMembers(Territory& territory, const HerdEntry&, zrn::AIGroup& group,
                                    DynamicEventType& event) {
  // 1.
  SpawnableBehaviour* const behaviour = Ai().Spawnable(group);
  if (behaviour == nullptr) return 0;
  behaviour->SetTerritory(Ref<Territory>(&territory));
  CentralEconomy* const economy = CentralEconomy::Get();
  int32_t count = 0;
  // 2.
  for (const DynamicEventChild& child : event.children) {
    const int32_t animals = herd_spawning::HerdMemberCount(child.minimum, child.maximum);
    const WRClass* const record = economy != nullptr ? economy->FindClassByHash(child.type) : nullptr;
    if (record == nullptr) continue;
    LstF("  spawning %d of %s", animals, record->name.c_str());
    // 3.
    for (int32_t i = 0; i < animals; ++i) {
      const std::optional<Vector3> position = behaviour->GetSpawnPosition();
      if (!position) continue;
      if (SpawnAgentEntity(&event, *position, record->name, &group).requested) ++count;
    }
  }
  // 4.
  return count;
}

}  // namespace VXSpawner

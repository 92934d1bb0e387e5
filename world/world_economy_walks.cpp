// The World's walks for the central economy: its debug marks and commands,
// the lifetime clean-up and the type census over vertical strips of the
// map, and the counts of what its storage would keep. What happens to each
// entity is the economy's (world_economy.h).

#include <vector>

#include "entities/entity.h"
#include "landscape/landscape.h"
#include "network/messages/network_id.h"
#include "world/world.h"
#include "world/world_economy.h"
#include "world/world_network.h"

namespace world_economy_walks {
namespace {

// The lists the debug and lifetime walks cover; the census and the storage
// count add the animals.
constexpr uint32_t kEconomyLists =
    World::kVehicles | World::kSlowVehicles | World::kSleepingVehicles | World::kSleepingItems;
constexpr uint32_t kEconomyListsWithAnimals = kEconomyLists | World::kAnimals;

// Held for the whole walk: the economy may delete what it is handed.
std::vector<Ref<Entity>> Collect(const World& world, uint32_t containers) {
  std::vector<Ref<Entity>> entities;
  world.ForEachEntity(containers, [&entities](Entity& entity) { entities.emplace_back(&entity); });
  return entities;
}

bool InStrip(const Entity& entity, const EconomyStrip& strip) {
  const float x = entity.GetVisualState().Position().x;
  return x >= strip.lower && x < strip.upper;
}

bool IsBuilding(const Object& object) { return object.IsKindOf(NetworkObjectKind::Building); }

}  // namespace
}  // namespace world_economy_walks

EconomyStrip& EconomyStripWindow() {
  static EconomyStrip strip;
  return strip;
}

void World::ForEachEconomyDebugEntity() const {
  WorldEconomy& economy = TheWorldEconomy();
  if (!economy.HasEconomy() || !economy.HasDebugModule()) return;
  for (const Ref<Entity>& entity : world_economy_walks::Collect(*this, world_economy_walks::kEconomyLists)) {
    economy.MarkDebugEntity(*entity);
  }
}

void World::ApplyEconomyDebugCommand() const {
  WorldEconomy& economy = TheWorldEconomy();
  if (!economy.HasEconomy() || !economy.HasDebugModule()) return;
  for (const Ref<Entity>& entity : world_economy_walks::Collect(*this, world_economy_walks::kEconomyLists)) {
    economy.ApplyDebugCommand(*entity);
  }
}

void World::CleanupLifetimesInStrip(float lower, float upper) const {
  EconomyStrip& strip = EconomyStripWindow();
  strip.lower = lower;
  strip.upper = upper;
  WorldEconomy& economy = TheWorldEconomy();
  if (!economy.HasEconomy() || !economy.HasLifetimeModule()) return;
  const bool server = TheWorldNetwork().IsServer();
  for (const Ref<Entity>& entity : world_economy_walks::Collect(*this, world_economy_walks::kEconomyLists)) {
    if (!world_economy_walks::InStrip(*entity, strip)) continue;
    // A networked entity is the server's to clean up.
    if (!entity->GetNetworkId().IsNull() && !server) continue;
    economy.CleanupLifetimes(*entity);
  }
}

void World::CensusInStrip(float value, float lower, float upper) const {
  EconomyStrip& strip = EconomyStripWindow();
  strip.lower = lower;
  strip.upper = upper;
  strip.censusValue = value;
  WorldEconomy& economy = TheWorldEconomy();
  if (!economy.HasEconomy() || !economy.HasTypeModule()) return;
  for (const Ref<Entity>& entity :
       world_economy_walks::Collect(*this, world_economy_walks::kEconomyListsWithAnimals)) {
    if (world_economy_walks::InStrip(*entity, strip)) economy.CountType(*entity, kCensusKind, value);
  }
}

int32_t World::CountStorageEntities() const {
  WorldEconomy& economy = TheWorldEconomy();
  if (!economy.HasEconomy()) return 0;
  int32_t count = 0;
  ForEachEntity(world_economy_walks::kEconomyListsWithAnimals, [&economy, &count](Entity& entity) {
    if (!world_economy_walks::IsBuilding(entity) && economy.AcceptsForStorage(entity)) ++count;
  });
  return count;
}

int32_t World::CountLandscapeObjects() const {
  WorldEconomy& economy = TheWorldEconomy();
  if (!economy.HasEconomy() || landscape_ == nullptr) return 0;
  int32_t count = 0;
  landscape_->ForEachLoadedObject([&economy, &count](Object& object) {
    const auto* const entity = dynamic_cast<const Entity*>(&object);
    if (entity != nullptr && world_economy_walks::IsBuilding(object) && economy.AcceptsForStorage(*entity)) ++count;
    return false;
  });
  return count;
}

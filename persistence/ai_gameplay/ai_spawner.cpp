/*
 * Turns the spawner configuration into running ambient-life spawners and carries out what they ask
 * for. Configure loads territories and entries and makes one spawner per ambient entry; Simulate
 * updates them, and their spawn, move and despawn delegates lead back into this class. There an
 * agent is put into its zone's group, made on first need, and its entity is created, moved or
 * deleted through the economy. Entries and territory files must outlive the spawners built from
 * them.
 */
#include "persistence/ai_gameplay/ai_spawner.h"

#include "ai/ai_world.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/profiler/profiler.h"
#include "economy/central_economy.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_world.h"

namespace ai_spawner {

// The delegates carry a plain user pointer; it is the AISpawner that CreateSpawner registered,
// which makes the cast valid here and in the two functions below.
bool Spawn(void* user, const VXSpawner::AmbientDelegateRecord& record) {
  return static_cast<VXSpawner::AISpawner*>(user)->SpawnAgent(record);
}

void Move(void* user, const VXSpawner::AmbientDelegateRecord& record) {
  static_cast<VXSpawner::AISpawner*>(user)->MoveAgent(record);
}

void Despawn(void* user, const VXSpawner::AmbientDelegateRecord& record) {
  static_cast<VXSpawner::AISpawner*>(user)->DespawnAgent(record);
}

bool Contains(const std::vector<uint32_t>& hashes, uint32_t hash) {
  return std::find(hashes.begin(), hashes.end(), hash) != hashes.end();
}

}  // namespace ai_spawner

namespace VXSpawner {

AISpawner::~AISpawner() { Clear(); }

IAiWorld& AISpawner::Ai() const { return ai_ != nullptr ? *ai_ : TheAiWorld(); }

// Spawners go first because they refer to entries cleared below. Each is announced while it is
// still alive and only then popped, newest first. The economy entries are kept.
void AISpawner::Clear() {
  while (!spawners_.empty()) {
    AmbientLifeSpawnerHelper& spawner = *spawners_.back();
    spawnerDestroyed.CallLastToFirst(
        [&spawner](void* user, SpawnerListener listener) { listener(user, spawner); });
    spawners_.pop_back();
  }
  territoryFiles_.clear();
  herdEntries_.clear();
  ambientEntries_.clear();
}

void AISpawner::Configure(const ParamEntry& spawnerClass) {
  const ParamEntryPtr params = spawnerClass.FindEntry("AISpawnerParams");
  // Without the parameter class nothing is touched, so the previous configuration and its spawners
  // carry on.
  if (!params || !params->IsClass()) return;
  // 1.
  Clear();
  // 2.
  for (const std::string& path : ReadTerritoryPaths(*params)) {
    // A file that cannot be loaded is left out and the others still count.
    if (std::optional<TerritoryFile> file = LoadTerritoryFile(path))
      territoryFiles_.push_back(std::move(*file));
  }
  territoriesLoaded.CallLastToFirst(
      [this](void* user, TerritoriesListener listener) { listener(user, territoryFiles_); });
  // 3. A second configuration appends to the economy entries.
  IAiWorld& ai = Ai();
  for (int i = 0; i < params->GetEntryCount(); ++i) {
    const ParamEntryPtr member = params->GetEntryByIndex(i);
    if (member && member->IsClass() && HasPrefixNoCase(member->GetName().CStr(), "Economy"))
      economyEntries_.push_back(ReadEconomyEntry(*member));
  }
  // 4.
  for (int i = 0; i < params->GetEntryCount(); ++i) {
    const ParamEntryPtr member = params->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const char* const name = member->GetName().CStr();
    // The prefix test ignores case, so both HerdDeer and herd_deer are herd entries; a class with
    // none of the three prefixes is passed over.
    if (HasPrefixNoCase(name, "Herd")) {
      herdEntries_.push_back(ReadHerdEntry(*member, ai));
    } else if (HasPrefixNoCase(name, "Ambient")) {
      ambientEntries_.push_back(ReadAmbientEntry(*member, ai));
    }
  }
  // 5. The spawners keep their entries by reference: the array is complete.
  for (const AmbientEntry& entry : ambientEntries_) CreateSpawner(entry);
}

// The first economy entry whose name hash matches is used, and without a match the spawner is made
// with a null one. Zones are pooled over all usable files: one file with 2 territories of 3 zones
// and another with 1 territory of 4 zones give 10 zones.
void AISpawner::CreateSpawner(const AmbientEntry& entry) {
  const EconomyEntry* economy = nullptr;
  for (const EconomyEntry& candidate : economyEntries_) {
    if (candidate.nameHash == entry.economyTemplate) {
      economy = &candidate;
      break;
    }
  }
  std::vector<Ref<Territory::Zone>> zones;
  for (const TerritoryFile& file : territoryFiles_) {
    if (!ai_spawner::Contains(entry.usableTerritories, file.id)) continue;
    for (const Ref<Territory>& territory : file.territories)
      zones.insert(zones.end(), territory->zones.begin(), territory->zones.end());
  }
  auto spawner = std::make_unique<AmbientLifeSpawnerHelper>(Ai(), entry, economy, zones);
  spawner->spawnDelegates.Add(this, &ai_spawner::Spawn);
  spawner->moveDelegates.Add(this, &ai_spawner::Move);
  spawner->despawnDelegates.Add(this, &ai_spawner::Despawn);
  // Taken before the move empties the pointer; the reference stays valid because the vector holds
  // pointers and the spawner itself does not move.
  AmbientLifeSpawnerHelper& made = *spawner;
  spawners_.push_back(std::move(spawner));
  spawnerCreated.CallLastToFirst(
      [&made](void* user, SpawnerListener listener) { listener(user, made); });
}

void AISpawner::Simulate(float dt) {
  const ProfilerScope scope("VXSpawner::AISpawner::Simulate", "aisSimu");
  for (const std::unique_ptr<AmbientLifeSpawnerHelper>& spawner : spawners_) spawner->Update(dt);
}

// The result points into the file array, so it must not be kept across a Clear or a new Configure.
// The same holds for FindHerdEntry, which compares names exactly, case included.
const TerritoryFile* AISpawner::FindTerritoryFile(uint32_t nameHash) const {
  for (const TerritoryFile& file : territoryFiles_) {
    if (file.id == nameHash) return &file;
  }
  return nullptr;
}

const HerdEntry* AISpawner::FindHerdEntry(std::string_view name) const {
  for (const HerdEntry& herd : herdEntries_) {
    if (herd.name == name) return &herd;
  }
  return nullptr;
}

// Reaches the territories of the loaded files only; those that CreateZoneGroup makes for single
// zones are in no file.
void AISpawner::ClearOccupiedMarks() {
  for (const TerritoryFile& file : territoryFiles_) {
    for (const Ref<Territory>& territory : file.territories) territory->occupied = 0;
  }
}

bool AISpawner::SpawnAgent(const AmbientDelegateRecord& record) {
  if (record.zone == nullptr) return false;
  zrn::AIGroup* const group = record.zone->group != nullptr ? record.zone->group : CreateZoneGroup(record);
  // Without a group the agent would belong to no zone and be counted by none.
  if (group == nullptr || record.spawner == nullptr) return false;
  return SpawnAgentEntity(nullptr, record.position, PickAgentConfig(record.spawner->Entry()), group)
             .entity != nullptr;
}

// The group is stored on the zone at once, so later spawns and moves there join it instead of
// making another. An ambient-life group whose behaviour can be had also gets a new territory
// holding just this one zone, which confines the territory it is given to the zone it was made
// for.
zrn::AIGroup* AISpawner::CreateZoneGroup(const AmbientDelegateRecord& record) {
  if (record.zone == nullptr || record.spawner == nullptr) return nullptr;
  IAiWorld& ai = Ai();
  zrn::AIGroup* const group = ai.CreateGroup(record.spawner->Entry().groupBehaviourTemplate);
  if (group == nullptr) return nullptr;
  record.zone->group = group;
  if (ai.IsAmbientLifeGroup(*group)) {
    if (SpawnableBehaviour* const behaviour = ai.Spawnable(*group)) {
      Ref<Territory> own(new Territory);
      own->zones.push_back(record.zone->zone);
      behaviour->SetTerritory(own);
    }
  }
  return group;
}

void AISpawner::MoveAgent(const AmbientDelegateRecord& record) {
  if (record.agent == nullptr || record.zone == nullptr) return;
  zrn::AIGroup* const group = record.zone->group != nullptr ? record.zone->group : CreateZoneGroup(record);
  if (group == nullptr) return;
  IAiWorld& ai = Ai();
  ai.MoveAgentToGroup(*record.agent, *group);
  if (Entity* const entity = ai.AgentEntity(*record.agent)) {
    IEconomyEntityStore& store = TheEconomyEntityStore();
    // Read first so that only the position changes and the rest of the transform is written back
    // as it was.
    EconomyTransform transform = store.Transform(*entity);
    transform.position = record.position;
    store.SetTransform(*entity, transform);
  }
}

void AISpawner::DespawnAgent(const AmbientDelegateRecord& record) {
  if (record.agent == nullptr) return;
  // An agent without an entity is left alone.
  if (Entity* const entity = Ai().AgentEntity(*record.agent)) TheEconomyWorld().DeleteObject(*entity);
}

// Draws twice: first an agent type by the entry's chances, then a name by that type's own. Draws
// of 1 and 0 give agentTypes[1].agentConfigNames[0]. An index that is negative or beyond its list,
// such as 3 with 3 names, gives an empty name, which SpawnAgentEntity turns away.
std::string AISpawner::PickAgentConfig(const AmbientEntry& entry) const {
  const int32_t type = AmbientLifeSpawnerHelper::GetSpawnChanceRandomIndex(entry.agentTypeChances);
  if (type < 0 || static_cast<size_t>(type) >= entry.agentTypes.size()) return {};
  const AgentTypeEntry& agentType = entry.agentTypes[static_cast<size_t>(type)];
  const int32_t name = AmbientLifeSpawnerHelper::GetSpawnChanceRandomIndex(agentType.chances);
  if (name < 0 || static_cast<size_t>(name) >= agentType.agentConfigNames.size()) return {};
  return agentType.agentConfigNames[static_cast<size_t>(name)];
}

// The result tells two failures apart: without a class name or an economy, `requested` keeps its
// default, while a spawn the economy was asked for but did not deliver has `requested` set and a
// null entity. Event and group may both be null; a null event leaves the link's event as it is.
AgentSpawn AISpawner::SpawnAgentEntity(DynamicEventType* event, const Vector3& position,
                                       const std::string& className, zrn::AIGroup* group) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (className.empty() || economy == nullptr) return {};
  AgentSpawn spawn;
  spawn.requested = true;
  spawn.entity = economy->SpawnAnimal(position, className, group, false, false);
  if (spawn.entity == nullptr) return spawn;
  if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(*spawn.entity)) {
    if (event != nullptr) link->event = event;
    link->sourceKind = EconomyLink::kAnimal;
  }
  if (group != nullptr) {
    IAiWorld& ai = Ai();
    const Vector3 home = ai.HomePosition(*group);
    // A home of exactly (0, 0, 0) is taken as not yet set. The first agent, standing at (100, 5,
    // 200), makes that the group's home, and later agents leave it alone. The position is read
    // from the entity, not from the one asked for.
    if (home.x == 0.0f && home.y == 0.0f && home.z == 0.0f)
      ai.SetHomePosition(*group, TheEconomyWorld().Facts(*spawn.entity).position);
  }
  return spawn;
}

}  // namespace VXSpawner

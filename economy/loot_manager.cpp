/*
 * Keeps the placed loot groups and answers questions about them by position, by category and in
 * totals. Static groups are searched through a grid that FindGroupAt rebuilds after the list has
 * changed; dynamic groups stay outside it and are walked. A group knows its name as an index into
 * the shared name tables, and BindDefinitions turns that into pointers to the definitions, so
 * names and definitions have to be there before it runs. InitTypes is separate from the groups: it
 * builds the economy's class tree and completes it from the mission's XML.
 */
#include "economy/loot_manager.h"

#include <tinyxml.h>

#include <algorithm>

#include "app/command_line.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "economy/central_economy.h"
#include "economy/economy_hive.h"
#include "economy/mission_paths.h"
#include "economy/name_hash.h"
#include "economy/spawnable_types_xml.h"
#include "economy/xml_readers.h"
#include "world/missing_step.h"

WRLoot::WRLoot(float worldSize)
    : worldSize_(worldSize),
      mode_(TheEconomyHive().SeparateData() ? EconomyDataMode::kUsageValue
                                            : EconomyDataMode::kAreaFlags) {}

WRLoot::~WRLoot() = default;

WRLoot_Group* WRLoot::FindGroupAt(const Vector3& position) {
  if (!staticGridValid_) {
    staticGrid_.Build(staticGroups_);
    staticGridValid_ = true;
  }
  // The answer is an index into staticGroups_, good only for the list the grid was built from, so
  // adding or clearing static groups has to reset staticGridValid_. A negative index means no
  // static group holds the position.
  const int32_t found = staticGrid_.FindFirstContaining(staticGroups_, position);
  if (found >= 0) return staticGroups_[static_cast<size_t>(found)].get();
  for (const auto& group : dynamicGroups_)
    if (group->Contains(position)) return group.get();
  return nullptr;
}

WRLoot_Group* WRLoot::FindGroupAtLinear(const Vector3& position) const {
  for (const auto& group : staticGroups_)
    if (group->Contains(position)) return group.get();
  for (const auto& group : dynamicGroups_)
    if (group->Contains(position)) return group.get();
  return nullptr;
}

bool WRLoot::IsAbandoned(const WRLoot_Group& group) {
  return group.definition == nullptr || group.definition->abandoned;
}

WRLoot_GroupDef* WRLoot::FindGroupDef(std::string_view name) const {
  for (const auto& definition : groupDefs_)
    if (definition->name == name) return definition.get();
  return nullptr;
}

bool WRLoot::CountGroupsWithCategory(int32_t category, LootCategoryCount& count) const {
  count = {};
  for (const auto& group : staticGroups_) {
    const WRLoot_GroupDef* const definition = group->definition;
    if (definition == nullptr || !definition->categoryRange.Contains(category)) continue;
    // A group counts once however many of its containers match: two matching containers with 3 and
    // 5 points give groups 1, containers 2, points 8.
    bool counted = false;
    for (const auto& container : group->containers) {
      const WRLoot_ContainerDef* const containerDef = container->definition;
      if (containerDef == nullptr || !containerDef->categoryRange.Contains(category) ||
          container->points.empty())
        continue;
      ++count.containers;
      count.points += container->PointCount();
      counted = true;
    }
    count.groups += counted ? 1 : 0;
  }
  return count.groups > 0;
}

bool WRLoot::CountGroupsWithCategory(int32_t category) const {
  LootCategoryCount count;
  return CountGroupsWithCategory(category, count);
}

LootTotals WRLoot::Totals() const {
  LootTotals totals;
  for (const auto& group : staticGroups_) {
    totals.containers += static_cast<int32_t>(group->containers.size());
    const int32_t points = group->PointCount();
    const int32_t memoryPoints = group->MemoryPointCount();
    totals.points += points;
    totals.memoryPoints += memoryPoints;
    // Every point that is not a memory point counts as a proxy: 10 points with 7 memory points add
    // 3.
    totals.proxies += points - memoryPoints;
    totals.lootCount += group->lootCount;
    totals.slots += group->slots;
  }
  return totals;
}

// Only moves the edges outwards from the values passed in, so the caller has to seed them; without
// static points they come back unchanged.
void WRLoot::WidenBounds(float& minX, float& minZ, float& maxX, float& maxZ) const {
  for (const auto& group : staticGroups_) {
    for (const auto& container : group->containers) {
      for (const auto& point : container->points) {
        minX = std::min(minX, point->position.x);
        minZ = std::min(minZ, point->position.z);
        maxX = std::max(maxX, point->position.x);
        maxZ = std::max(maxZ, point->position.z);
      }
    }
  }
}

void WRLoot::BindDefinitions(WRLoot_Group& group) const {
  const std::string* const name = Entry(groupNames_, group.name);
  WRLoot_GroupDef* const definition = name != nullptr ? FindGroupDef(*name) : nullptr;
  // An unknown name leaves the group untouched; if it had no definition before, IsAbandoned goes
  // on counting it as abandoned.
  if (definition == nullptr) return;
  group.definition = definition;
  if (mode_ == EconomyDataMode::kUsageValue) {
    // The definition's bits join those the group already carries, so flags set earlier survive: 1
    // and 4 give 5. Binding again with the same definition changes nothing.
    group.usageFlags |= definition->usageFlags;
    group.valueFlags |= definition->valueFlags;
  }
  for (const auto& container : group.containers) {
    const std::string* const location = Entry(locationNames_, container->name);
    const WRLoot_Location* const found =
        location != nullptr ? definition->FindLocation(*location) : nullptr;
    // A container whose location the definition does not list keeps what it had; the others are
    // still bound.
    if (found == nullptr) continue;
    container->definition = found->container;
    container->lootmax = found->container->lootmax;
  }
  group.slots = definition->lootmax;
}

void WRLoot::BindDefinitions() {
  for (const auto& group : staticGroups_) BindDefinitions(*group);
  for (const auto& group : dynamicGroups_) BindDefinitions(*group);
}

// The last fields keep the values of the latest static group of a definition and the sum fields
// add up all of them, so a sum divided by instances is the average. Groups with 4 and then 6
// points leave instances 2, lastPoints 6 and sumPoints 10. The zeroing lets it run again without
// counting twice.
void WRLoot::CollectDefinitionStatistics() {
  for (const auto& definition : groupDefs_) {
    WRLoot_GroupDef& d = *definition;
    d.instances = d.lastContainers = d.lastPoints = d.lastMemoryPoints = d.lastProxies = 0;
    d.sumContainers = d.sumPoints = d.sumMemoryPoints = d.sumProxies = 0;
  }
  for (const auto& group : staticGroups_) {
    const std::string* const name = Entry(groupNames_, group->name);
    WRLoot_GroupDef* const definition = name != nullptr ? FindGroupDef(*name) : nullptr;
    if (definition == nullptr) continue;
    WRLoot_GroupDef& d = *definition;
    ++d.instances;
    d.lastContainers = static_cast<int32_t>(group->containers.size());
    d.lastPoints = group->PointCount();
    d.lastMemoryPoints = group->MemoryPointCount();
    d.lastProxies = d.lastPoints - d.lastMemoryPoints;
    d.sumContainers += d.lastContainers;
    d.sumPoints += d.lastPoints;
    d.sumMemoryPoints += d.lastMemoryPoints;
    d.sumProxies += d.lastProxies;
    group->slots = d.lootmax;
  }
}

// Each definition has its own heap object, so the returned reference and the pointers in bound
// groups stay good while groupDefs_ grows.
WRLoot_GroupDef& WRLoot::AddGroupDef(std::string name, int32_t lootmax) {
  auto definition = std::make_unique<WRLoot_GroupDef>();
  definition->name = std::move(name);
  definition->lootmax = lootmax;
  groupDefs_.push_back(std::move(definition));
  return *groupDefs_.back();
}

WRLoot_Group& WRLoot::AddStaticGroup(std::unique_ptr<WRLoot_Group> group) {
  group->dynamic = false;
  staticGroups_.push_back(std::move(group));
  staticGridValid_ = false;
  return *staticGroups_.back();
}

WRLoot_Group& WRLoot::AddDynamicGroup(std::unique_ptr<WRLoot_Group> group) {
  group->dynamic = true;
  dynamicGroups_.push_back(std::move(group));
  return *dynamicGroups_.back();
}

bool WRLoot::RemoveDynamicGroup(WRLoot_Group* group) {
  const auto found = std::find_if(dynamicGroups_.begin(), dynamicGroups_.end(),
                                  [group](const auto& g) { return g.get() == group; });
  if (found != dynamicGroups_.end()) {
    // Keeps the group alive until the list is whole again. If it is the last entry, its slot is
    // already empty and moving it onto itself does no harm. An unknown pointer changes nothing.
    std::unique_ptr<WRLoot_Group> removed = std::move(*found);
    *found = std::move(dynamicGroups_.back());
    dynamicGroups_.pop_back();
    // Static groups never link dynamic ones, so nothing else points at it.
  }
  return true;
}

void WRLoot::ClearStaticGroups() {
  staticGroups_.clear();
  staticGridValid_ = false;
}

const std::string* WRLoot::Entry(const WRNameTable& table, int32_t index) {
  if (index < 0 || index >= table.Count()) return nullptr;
  return &table.Name(index);
}

void WRLoot::ReadSpawnableTypes(CentralEconomy& economy) {
  const MissionFileRecord file = MissionFileInfo(kSpawnableTypesFile);
  if (!file.found) return;
  // Owns the element tree that root points into, so it has to live until the reading is done.
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, file.path);
  if (root == nullptr) return;
  const SpawnableTypesTarget target{
      [&economy](std::string_view name) { return economy.FindClass(name); },
      economy.CategoryNames(), economy.TagNames()};
  ::ReadSpawnableTypes(*root, target);
}

bool WRLoot::InitTypes(CentralEconomy& economy, const ParamClass& config, EconomyDataMode mode,
                       bool exportTypes) {
  WRClass& root = economy.CreateRootClass();
  WRClass::BuildFromConfig(economy, config, WRClass::kTopLevel, mode);
  // The XML finds classes by name, so the tree has to be built by now; the duplicate count and the
  // export then see the completed classes.
  if (mode == EconomyDataMode::kUsageValue) ReadSpawnableTypes(economy);
  root.CountDuplicates();
  if (exportTypes) economy.ExportSpawnableTypes();
  typesReady_ = true;
  economy.ListClasses();
  return true;
}

bool WRLoot::InitTypes(CentralEconomy& economy) {
  const EconomyDataMode mode =
      TheEconomyHive().SeparateData() ? EconomyDataMode::kUsageValue : EconomyDataMode::kAreaFlags;
  return InitTypes(economy, GlobalConfig(), mode,
                   CommandLineParams::FromProcess().Has("createMissionXML"));
}

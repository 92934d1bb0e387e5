// The spawn analysis of one type over the map's loot groups and the loot
// map projections into the debug object's grid.

#include <algorithm>
#include <ctime>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "economy/name_table.h"
#include "economy/storage_category.h"
#include "economy/storage_text_files.h"
#include "platform/clock.h"

namespace spawn_analysis {

// Both the loot maps and the analysis table are stored under this category index. Without such a
// category OpenLootMap returns an empty name, and SpawnAnalyze leaves out its table.
constexpr int32_t kReportCategory = 16;

// The category the analysis tests: the class record's in data mode, the
// type record's own in area-flag mode.
int32_t CategoryOf(const WRStatItem& type, bool areaFlagMode) {
  // A type without a class record falls back to its own category even in data mode, which also
  // keeps the next line from following a null pointer.
  if (areaFlagMode || type.economyClass == nullptr) return type.category;
  return type.economyClass->category;
}

bool SomeContainerLists(const WRLoot_GroupDef& definition, int32_t category) {
  for (const auto& container : definition.containers) {
    if (container->ListsCategory(category)) return true;
  }
  return false;
}


const char* YesNo(int32_t flags, int32_t bit) { return (flags & bit) != 0 ? "Yes" : "No"; }

}  // namespace spawn_analysis

// Adds up, for each item tag, how often it occurs in the container's tags, so duplicates on either
// side count again. Container tags {2, 5, 5} against item tags {5, 7} give 2. An item without tags
// scores 1 once the category fits, and a category that does not fit gives 0 whatever the tags are.
int32_t WRLoot_ContainerDef::CountTagMatches(int32_t category,
                                             const std::vector<int32_t>& itemTags) const {
  if (!categoryRange.Contains(category) || categories.empty() || !HasCategory(category)) return 0;
  if (itemTags.empty()) return 1;
  int32_t matches = 0;
  for (const int32_t tag : itemTags) {
    if (!tagRange.Contains(tag)) continue;
    matches += static_cast<int32_t>(std::count(tags.begin(), tags.end(), tag));
  }
  return matches;
}

// Counts containers, not matches: one that scores 3 in CountTagMatches still adds 1. Without item
// tags the category list alone decides.
int32_t WRLoot_GroupDef::CountAcceptingContainers(int32_t category,
                                                  const std::vector<int32_t>& itemTags) const {
  if (!categoryRange.Contains(category)) return 0;
  int32_t accepting = 0;
  for (const auto& container : containers) {
    const bool takes = !itemTags.empty() ? container->CountTagMatches(category, itemTags) > 0
                                         : container->ListsCategory(category);
    if (takes) ++accepting;
  }
  return accepting;
}

// Takes the static groups through a chain of tests, each passed step setting a bit. The bits are
// joined over all groups, so a set bit says that some group got that far, not that one group
// passed everything. The figures are, from 0 to 5: houses, selections, slots, free houses, free
// selections, free slots. WritePositionLines gets them in this order, which has to agree with the
// table's header in SpawnAnalyze.
EconomyDebug::Evaluation EconomyDebug::Evaluate(CentralEconomy& economy, const WRStatItem& type,
                                                bool project) {
  using namespace spawn_analysis;
  Evaluation result;
  result.flags = 0x1;
  EconomyTypePositions& f = result.figures;
  WRLoot& loot = economy.Loot();
  const bool areaFlagMode = loot.DataMode() == EconomyDataMode::kAreaFlags;
  const int32_t category = CategoryOf(type, areaFlagMode);
  const std::vector<int32_t>& tags = type.tags;
  for (const auto& group : loot.StaticGroups()) {
    if (WRLoot::IsAbandoned(*group)) continue;
    // Area flags below 256 skip the area test, so such a type passes it at every group that is not
    // abandoned.
    if (type.areaFlags >= 256 && !group->AcceptsAreaFlags(type.areaFlags)) continue;
    result.flags |= 0x2;
    const WRLoot_GroupDef* const definition = group->definition;
    if (definition == nullptr) continue;
    result.flags |= 0x4;
    if (tags.empty()) {
      if (!SomeContainerLists(*definition, category)) continue;
    } else {
      // Set only when a tagged type reaches a group that has a definition, so it depends on the
      // groups as well as on the type.
      result.flags |= 0x8;
      if (!definition->AcceptsCategoryAndTags(category, tags)) continue;
    }
    result.flags |= 0x10;
    // One count per matching group at the group's own position, unlike ProjectGroups, which counts
    // loot points. The grid must have been sized and cleared by OpenLootMap before.
    if (project) projection_.Accumulate(group->position.x, group->position.z, 1.0f);
    ++f[0];
    if (group->lootCount < group->slots) ++f[3];
    // A group holding more loot than it has slots counts as full: 3 slots with 5 items give 0, not
    // -2, so it cannot lower the total of free slots.
    const int32_t free = std::max(group->slots - group->lootCount, 0);
    if (free > 0) result.flags |= 0x20;
    f[2] += group->slots;
    f[5] += free;
    // An untagged type adds one selection per group however many containers list its category; a
    // tagged type adds one for each container that takes it.
    const int32_t accepting = !tags.empty() ? definition->CountAcceptingContainers(category, tags)
                                            : (SomeContainerLists(*definition, category) ? 1 : 0);
    f[1] += accepting;
    if (free > 0) f[4] += std::min(accepting, f[5]);
    if (accepting > 0) result.flags |= 0x40;
  }
  return result;
}

// Readies an empty square grid and returns the file name for WriteMap; an empty result means that
// there is nowhere to store the map and that the grid was left alone. With index 7 the name gets
// "_007_" before the date, with a negative index just "_" and the date.
std::string EconomyDebug::OpenLootMap(CentralEconomy& economy, const std::string& name,
                                      int32_t index, int32_t resolution) {
  if (economy.FindStorageCategory(spawn_analysis::kReportCategory) == nullptr) return {};
  projection_.SetResolution(resolution, resolution);
  projection_.Clear();
  // The clock member, when set, replaces the calendar time, which makes the date in the file name
  // controllable.
  const std::time_t now = clock ? clock() : platform::CalendarTimeNow();
  std::tm utc{};
  // If the conversion fails, the zeroed fields still give a well-formed name, ending in
  // 1900_01_00, because years count from 1900 and months from 0.
  if (!platform::UniversalTime(now, utc)) utc = std::tm{};
  char date[32];
  std::snprintf(date, sizeof date, "%04d_%02d_%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday);
  char number[16];
  std::snprintf(number, sizeof number, "%03d", index);
  return index < 0 ? name + "_" + date : name + "_" + number + "_" + date;
}

// Renders the grid as it stands at the call, so all counting has to be finished. The empty name
// from a failed OpenLootMap is turned down here, so ProjectGroups and the other counting steps
// need no check of their own.
bool EconomyDebug::WriteMap(CentralEconomy& economy, const std::string& fileName) {
  const WRStorageCategory* const reports =
      economy.FindStorageCategory(spawn_analysis::kReportCategory);
  if (reports == nullptr || fileName.empty()) return false;
  return WriteStorageTextFile(*reports, "lmap", fileName, "tga", -1, projection_.RenderTga());
}

void EconomyDebug::ProjectGroups(CentralEconomy& economy, bool staticGroups, bool dynamicGroups,
                                 bool withNormal, bool withAbandoned) {
  const auto project = [&](const WRLoot::GroupList& groups) {
    for (const auto& group : groups) {
      // Each group answers to exactly one of the two switches: withAbandoned if it is abandoned,
      // withNormal otherwise.
      if (!(WRLoot::IsAbandoned(*group) ? withAbandoned : withNormal)) continue;
      for (const auto& container : group->containers) {
        for (const auto& point : container->points)
          projection_.Accumulate(point->position.x, point->position.z, 1.0f);
      }
    }
  };
  // Both lists count into the same grid, so static and dynamic points that fall into one cell add
  // up.
  if (staticGroups) project(economy.Loot().StaticGroups());
  if (dynamicGroups) project(economy.Loot().DynamicGroups());
}

// Runs once per entity the World hands over and relies on the filter fields that ProjectMap set
// beforehand. A passing entity adds 1 to its cell and to the item count.
void EconomyDebug::ProjectEntity(CentralEconomy& economy, Entity& entity, const Vector3& position) {
  const IEconomyWorld& world = TheEconomyWorld();
  if (filterKind_ == kFilterInvalid || !world.IsKindOf(entity, EconomyEntityClass::kEntityAI))
    return;
  bool counts = true;
  // Looked up on demand, since only the category and tag filters need the type record.
  const auto typeOf = [&]() -> const WRStatItem* {
    return economy.ClassHierarchy().FindType(world.StatisticsTypeName(entity));
  };
  switch (filterKind_) {
    case kFilterName:
      // An empty filter name matches nothing, not even an entity whose type name is empty too.
      counts = !filterName_.empty() && world.StatisticsTypeName(entity) == filterName_;
      break;
    case kFilterCategory:
    case kFilterTag: {
      const WRStatItem* const type = typeOf();
      const WRClass* const record = type != nullptr ? type->economyClass : nullptr;
      // Entities without a type or without a class record cannot be judged by category or tag and
      // are left out.
      if (record == nullptr) {
        counts = false;
      } else if (filterKind_ == kFilterCategory) {
        // The sign check keeps a negative filter index from matching a record whose category is
        // negative as well.
        counts = filterCategory_ >= 0 && record->category == filterCategory_;
      } else {
        counts = filterTag_ >= 0 && std::find(record->tags.begin(), record->tags.end(),
                                              filterTag_) != record->tags.end();
      }
      break;
    }
    case kFilterLoot:
      counts = world.IsKindOf(entity, EconomyEntityClass::kInventoryItem);
      break;
    case kFilterInfected:
      counts = world.IsKindOf(entity, EconomyEntityClass::kZombie);
      break;
    case kFilterAnimal:
      counts = world.IsKindOf(entity, EconomyEntityClass::kAnimal);
      break;
    case kFilterVehicle:
      counts = world.IsKindOf(entity, EconomyEntityClass::kCar);
      break;
    case kFilterPlayer:
      counts = world.IsKindOf(entity, EconomyEntityClass::kSoldier);
      break;
    // Filter kinds without a case of their own keep counts true, so every entity that passed the
    // kEntityAI test is projected.
    default:
      break;
  }
  if (!counts) return;
  projection_.Accumulate(position.x, position.z, 1.0f);
  ++projection_.projectedItems;
}

// Sets the filter, opens the map, counts and writes, in that order: ProjectEntity reads the filter
// fields during the walk, and OpenLootMap clears the grid.
void EconomyDebug::ProjectMap(CentralEconomy& economy, const AutoTest& node) {
  filterKind_ = node.filterKind;
  filterName_ = node.name;
  // The name is resolved to an index once here, so that ProjectEntity compares numbers for each
  // entity. The index that does not belong to the filter kind stays -1.
  filterCategory_ = filterKind_ == kFilterCategory ? economy.CategoryNames().IndexOf(node.name) : -1;
  filterTag_ = filterKind_ == kFilterTag ? economy.TagNames().IndexOf(node.name) : -1;
  // "*" is the one filter word that is not a plain file name.
  const std::string fileBase = node.name == "*" ? "all" : node.name;
  // Refused before OpenLootMap, so a bad name leaves the grid and its counts as they were.
  if (!IsReportFileName(fileBase)) {
    LogWithFlags(1, "[autotest:Error] Map name \"%s\" refused: letters, digits, '_', '.' and '-' only",
                 node.name.c_str());
    return;
  }
  const std::string fileName = OpenLootMap(economy, fileBase, node.executions, node.resolution);
  if (fileName.empty()) return;
  switch (filterKind_) {
    case kFilterProxy:
      ProjectGroups(economy, true, true, true, true);
      break;
    case kFilterProxyStatic:
      ProjectGroups(economy, true, false, true, false);
      break;
    case kFilterProxyDynamic:
      ProjectGroups(economy, false, true, true, false);
      break;
    case kFilterProxyAbandoned:
      ProjectGroups(economy, true, true, false, true);
      break;
    default:
      // The World hands every entity to ProjectEntity.
      TheEconomyWorld().ForEachEconomyDebugEntity();
      break;
  }
  WriteMap(economy, fileName);
  LogWithFlags(1, "Projection \"%s\" %d items.", node.name.c_str(), projection_.projectedItems);
}

// Keeps entities of the analysed class that stand in a loot group; one outside any group is
// dropped. The hit stores a plain pointer to the group, so it must not outlive the group list.
void EconomyDebug::RecordSearchHit(CentralEconomy& economy, Entity& entity,
                                   const Vector3& position) {
  if (!spawnAnalysis) return;
  const WRStatItem* const type =
      economy.ClassHierarchy().FindType(TheEconomyWorld().StatisticsTypeName(entity));
  if (type == nullptr || type->economyClass == nullptr || type->economyClass->name != analysedClass)
    return;
  const WRLoot_Group* const group = economy.Loot().FindGroupAt(position);
  if (group != nullptr) searchResults_.push_back(SearchHit{position, group});
}

// "*" writes a table of all types; any other name analyses one class into a map and the log. False
// means only that the class was not found: an economy that is not ready or a missing report
// category still gives true.
bool EconomyDebug::SpawnAnalyze(CentralEconomy& economy, const std::string& className) {
  using namespace spawn_analysis;
  economy.EstimateStep(0.0f, 0.0f, 1.0f);
  if (className == "*") {
    if (!economy.IsReady()) return true;
    std::string text = "Class,Nominal,Total,Houses,Selections,Slots,FreeHouses,FreeSelections,FreeSlots\r\n";
    // Projection is off here, so the table leaves the grid alone.
    economy.ClassHierarchy().WritePositionLines(
        text, [&](const WRStatItem& type) { return Evaluate(economy, type, false).figures; });
    if (const WRStorageCategory* const reports = economy.FindStorageCategory(kReportCategory))
      WriteStorageTextFile(*reports, "log", "spawn_analyze", "csv", -1, text);
    return true;
  }
  const WRStatItem* const type = economy.ClassHierarchy().FindType(className);
  if (type == nullptr) return false;
  const std::string mapName = "SpawnAnalyze_" + className;
  // A refused map name costs only the map; the figures and the search still follow.
  const bool plainName = IsReportFileName(mapName);
  if (!plainName)
    LogWithFlags(1, "[autotest:Error] Map name \"%s\" refused: letters, digits, '_', '.' and '-' only",
                 mapName.c_str());
  const std::string fileName = plainName ? OpenLootMap(economy, mapName, -1, 512) : std::string();
  // Has to come after OpenLootMap, which would otherwise wipe the groups counted here.
  const Evaluation result = Evaluate(economy, *type, true);
  const bool mapWritten = !fileName.empty() && WriteMap(economy, fileName);
  const EconomyTypePositions& f = result.figures;
  // Counted only for a type flagged kMissing: nominal 10 and count 7 give 3, while without the
  // flag the result is 0 whatever the two numbers are.
  const int32_t missing = (type->flags & WRStatItem::kMissing) != 0 ? type->nominal - type->count : 0;
  LogWithFlags(1,
               "SpawnAnalyze \"%s\", count:%d, nominal:%d, missing:%d, houses:%d, free %d, "
               "selections:%d, free:%d, slots:%d, free:%d",
               className.c_str(), type->count, type->nominal, missing, f[0], f[3], f[1], f[4], f[2],
               f[5]);
  if (mapWritten) LogWithFlags(1, "  projected groups:%d", projection_.projectedItems);

  // RecordSearchHit appends during the walk below, so hits left from before would be listed again.
  searchResults_.clear();
  // The World hands every entity to RecordSearchHit.
  TheEconomyWorld().ApplyEconomyDebugCommand();
  // Sorted from low to high x; hits with equal x keep the order in which they were recorded.
  std::stable_sort(searchResults_.begin(), searchResults_.end(),
                   [](const SearchHit& a, const SearchHit& b) { return a.position.x < b.position.x; });
  LstF("[SpawnSearch] class: %s", className.c_str());
  for (const SearchHit& hit : searchResults_) {
    const char* const where =
        hit.group->definition != nullptr ? hit.group->definition->name.c_str() : "";
    LstF("[SpawnSearch] pos: %0.0f, %0.0f at: %s", static_cast<double>(hit.position.x),
         static_cast<double>(hit.position.z), where);
  }
  // Drops the group pointers as soon as they are printed.
  searchResults_.clear();
  return true;
}

// Logs how far a class gets through Evaluate's tests, without touching the grid; false when the
// class is unknown.
bool EconomyDebug::SpawnAttempt(CentralEconomy& economy, const std::string& className) {
  using namespace spawn_analysis;
  const WRStatItem* const type = economy.ClassHierarchy().FindType(className);
  if (type == nullptr) return false;
  economy.EstimateStep(0.0f, 0.0f, 1.0f);
  const Evaluation result = Evaluate(economy, *type, false);
  const int32_t missing = (type->flags & WRStatItem::kMissing) != 0 ? type->nominal - type->count : 0;
  // The number in front of each line is the bit in decimal. An untagged type whose only matching
  // group is full ends with 0x57, that is 64 + 16 + 4 + 2 + 1, and so prints No for 008 and 032
  // only.
  const int32_t flags = result.flags;
  LogWithFlags(1, "SpawnAttempt \"%s\", count:%d, missing:%d", className.c_str(), type->count,
               missing);
  LogWithFlags(1, "  001 functional record in database: %s", YesNo(flags, 0x1));
  LogWithFlags(1, "  002 area test passed: %s", YesNo(flags, 0x2));
  LogWithFlags(1, "  004 group matched: %s", YesNo(flags, 0x4));
  LogWithFlags(1, "  008 item has tags: %s", YesNo(flags, 0x8));
  LogWithFlags(1, "  016 selection available %s", YesNo(flags, 0x10));
  LogWithFlags(1, "  032 free slots in building: %s", YesNo(flags, 0x20));
  LogWithFlags(1, "  064 spawnable: %s", YesNo(flags, 0x40));
  return true;
}

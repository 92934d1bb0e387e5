#pragma once
// The loot manager: every place in the world where loot may lie. Group
// definitions come from the loot spawns configuration; placed groups are the
// map's buildings (static: from the proxy file or the proxy export) and
// objects made at run time (dynamic). It also holds the start-up step that
// builds the economy's class tree.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "economy/area_flags/area_flag_map.h"
#include "economy/economy_class.h"
#include "economy/loot_group_grid.h"
#include "economy/loot_groups.h"
#include "economy/name_table.h"

class CentralEconomy;
class Entity;
class ParamClass;
struct LootObject;

// What CountGroupsWithCategory found.
struct LootCategoryCount {
  int32_t groups = 0;
  int32_t containers = 0;
  int32_t points = 0;
};

// The totals over the static groups.
struct LootTotals {
  int32_t containers = 0;
  int32_t points = 0;
  int32_t memoryPoints = 0;
  int32_t proxies = 0;
  int32_t lootCount = 0;
  int32_t slots = 0;
};

class WRLoot {
 public:
  using GroupList = std::vector<std::unique_ptr<WRLoot_Group>>;

  explicit WRLoot(float worldSize);
  ~WRLoot();
  WRLoot(const WRLoot&) = delete;
  WRLoot& operator=(const WRLoot&) = delete;

  float WorldSize() const { return worldSize_; }
  EconomyDataMode DataMode() const { return mode_; }
  void SetDataMode(EconomyDataMode mode) { mode_ = mode; }

  // Look-ups.
  // The first static group, then the first dynamic group, whose cylinder
  // holds the position; null when none.
  WRLoot_Group* FindGroupAt(const Vector3& position);
  // The same by walking the lists.
  WRLoot_Group* FindGroupAtLinear(const Vector3& position) const;
  // Books an item appearing at (leaving) a position in the group and in the
  // groups linked to it.
  void OccupyPointAt(WRLoot_Group& group, const Vector3& position) { group.OccupyAt(position, true); }
  void ReleasePointAt(WRLoot_Group& group, const Vector3& position) { group.ReleaseAt(position, true); }
  // A group without definition counts as abandoned.
  static bool IsAbandoned(const WRLoot_Group& group);
  WRLoot_GroupDef* FindGroupDef(std::string_view name) const;
  // Answers whether some group has a container of that category with points.
  bool CountGroupsWithCategory(int32_t category, LootCategoryCount& count) const;
  bool CountGroupsWithCategory(int32_t category) const;
  LootTotals Totals() const;
  // Widens the rectangle (x and z) to every point of the static groups.
  void WidenBounds(float& minX, float& minZ, float& maxX, float& maxZ) const;
  int32_t GroupCount() const { return static_cast<int32_t>(staticGroups_.size()); }
  int32_t SlotCount() const { return Totals().slots; }
  int32_t OccupiedCount() const { return Totals().lootCount; }

  // Definitions.
  void BindDefinitions();
  void BindDefinitions(WRLoot_Group& group) const;
  void CollectDefinitionStatistics();
  // The start-up summary of the places (static and dynamic groups, their
  // containers, points, links and abandoned groups), on the report log and
  // the console, written only with the loot statistics log flag.
  void OnInit() const;
  // The autotests' listings of the static groups, on the report log.
  void ListAbandonedGroups() const;
  // Each not abandoned group with every other group within the distance
  // (horizontally); each pair appears once from each side.
  void ListCloseGroups(float distance) const;
  void ListEmptyGroups() const;
  // Groups holding more than four items above their slots.
  void ListSuspiciousGroups() const;
  // Of the groups of exactly that name, the one nearest to the position.
  void ListGroupStatus(const std::string& name, const Vector3& position) const;
  void ListLinkedGroups() const;
  // The CSV lines of a group (and one per container), each ended by CR LF.
  void WriteGroupCsvLines(const WRLoot_Group& group, std::string& out) const;
  // The "map_group" and "map_complete" reports, headers included.
  void WriteMapGroupReport(std::string& out) const;
  void WriteMapCompleteReport(std::string& out) const;
  WRLoot_GroupDef& AddGroupDef(std::string name, int32_t lootmax);
  void ClearGroupDefs() { groupDefs_.clear(); }
  const std::vector<std::unique_ptr<WRLoot_GroupDef>>& GroupDefs() const { return groupDefs_; }

  // Placed groups.
  const GroupList& StaticGroups() const { return staticGroups_; }
  const GroupList& DynamicGroups() const { return dynamicGroups_; }
  WRLoot_Group& AddStaticGroup(std::unique_ptr<WRLoot_Group> group);
  WRLoot_Group& AddDynamicGroup(std::unique_ptr<WRLoot_Group> group);
  // Removes the group from the dynamic list (the last takes its place) and
  // deletes it; always true.
  bool RemoveDynamicGroup(WRLoot_Group* group);
  void ClearStaticGroups();

  // Groups from building models.
  // The group of an object (its class by name, or by the 37-hash of its
  // lower-case name), registered; null when the object has no loot model or
  // the group has no place.
  WRLoot_Group* AddGroupForObject(std::string_view className, const LootObject& object,
                                  bool isStatic);
  WRLoot_Group* AddGroupForObject(uint32_t classHash, const LootObject& object, bool isStatic);
  WRLoot_Group* AddGroupForObject(std::string_view className, const Entity& object, bool isStatic);
  static bool HasLootModel(const LootObject& object);
  // Links every pair of overlapping static groups both ways; answers the
  // number of links.
  int32_t LinkGroups();
  int32_t LinkGroupsLinear();
  int32_t InvalidateClosePoints(float distance, bool allSelections);
  int32_t InvalidateByElevation(int32_t limit, float elevationDiff);
  int32_t DeleteInvalidPoints();

  // The loot spawns configuration.
  bool LoadLootSpawnsXml();
  // Reads the configuration's root element (for tests and the fuzzer).
  bool LoadLootSpawnsXmlText(std::string_view text, WRNameTable& categories, WRNameTable& tags);
  bool LoadLootSpawnsConfig(CentralEconomy& economy, const ParamClass& config, bool writeXml);
  bool LoadLootSpawnsConfig();
  bool LoadLootSpawns(const ParamClass& config);
  bool LoadLootSpawns();
  bool SpawnsLoaded() const { return spawnsLoaded_; }

  // The proxy file.
  // The path the proxy file is written to and read from first.
  std::string ProxyFilePath() const;
  bool SaveProxyFile();
  // False when the file is not there (ProxyFileAbsent) or does not read.
  bool LoadProxyFile();
  // The last load found no proxy file: none was written yet.
  bool ProxyFileAbsent() const { return proxyFileAbsent_; }
  // The file the last load read or looked for, as lines show it.
  const std::string& ProxyFileShown() const { return proxyFileShown_; }
  // The file's bytes, and the reading of them (after the file is found).
  std::vector<uint8_t> ProxyFileBytes();
  bool ReadProxyFile(const uint8_t* data, size_t size);
  // Writes the proxy file; false without the central economy.
  static bool ExportProxies();

  // Area flags: the usage and value maps of areaflags.map (a file of at
  // most 256 MB), loaded for the proxy file's read and kept until the next
  // one, for "areaFlags".
  void LoadAreaFlags();
  bool ReadAreaFlags(const uint8_t* data, size_t size);
  const WRLoot_AreaFlagMap* UsageMap() const { return usageMap_.get(); }
  const WRLoot_AreaFlagMap* ValueMap() const { return valueMap_.get(); }
  void DropAreaFlagMaps();

  // The name tables: proxy model file names, group (building class) names
  // and location (selection) names.
  WRNameTable& ProxyModelNames() { return proxyModelNames_; }
  WRNameTable& GroupNames() { return groupNames_; }
  WRNameTable& LocationNames() { return locationNames_; }
  const WRNameTable& GroupNames() const { return groupNames_; }
  const WRNameTable& LocationNames() const { return locationNames_; }
  const WRNameTable& ProxyModelNames() const { return proxyModelNames_; }
  // The entry's text, or null when the index names no entry.
  static const std::string* Entry(const WRNameTable& table, int32_t index);

  // Reads cfgSpawnableTypes.xml of the current mission folder into the
  // economy's classes; a file that is missing or does not parse adds
  // nothing.
  void ReadSpawnableTypes(CentralEconomy& economy);
  // Builds the class tree below a new root record from the configuration
  // (completed from cfgSpawnableTypes.xml in usage/value mode), reports
  // duplicate names, runs the types export when asked, marks the types
  // ready and lists the classes.
  bool InitTypes(CentralEconomy& economy, const ParamClass& config, EconomyDataMode mode,
                 bool exportTypes);
  // The same over the global configuration, the hive's data mode and the
  // process's "createMissionXML" option.
  bool InitTypes(CentralEconomy& economy);
  bool TypesReady() const { return typesReady_; }

 private:
  void PlaceMemoryPoint(WRLoot_Point& point) const;
  WRLoot_Group* RegisterGroup(std::unique_ptr<WRLoot_Group> group, bool isStatic);
  void AddGroupName(std::string_view name) { groupNames_.FindOrAdd(name); }

  float worldSize_;
  EconomyDataMode mode_;
  bool typesReady_ = false;
  bool spawnsLoaded_ = false;
  bool proxyFileAbsent_ = false;
  std::string proxyFileShown_;
  std::vector<std::unique_ptr<WRLoot_GroupDef>> groupDefs_;
  std::unique_ptr<WRLoot_AreaFlagMap> usageMap_;
  std::unique_ptr<WRLoot_AreaFlagMap> valueMap_;
  GroupList staticGroups_;
  GroupList dynamicGroups_;
  WRNameTable proxyModelNames_;
  WRNameTable groupNames_;
  WRNameTable locationNames_;
  LootGroupGrid staticGrid_;
  bool staticGridValid_ = false;
};

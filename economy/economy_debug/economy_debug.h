#pragma once
// The economy's debug object: the autotest tree that administrators and
// test scripts fill through the autotest command, run by the economy tick,
// and the debug state the economy's parts read (the area, the spawn
// analysis switch with its class, the loot spawner's two bytes and the
// spawn map of the objects the tracker tallied this cycle).

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <array>
#include <vector>

#include "core/math/vector3.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_debug/autotest.h"
#include "economy/economy_debug/loot_projection.h"

class CentralEconomy;
class Entity;
class WRLoot_Group;

// A report, observation or map name that comes from a script becomes a file
// name: letters, digits, '_', '.' and '-' only, and not "." or "..".
bool IsReportFileName(std::string_view name);

class EconomyDebug {
 public:
  // The id of a keyword that is not in the table.
  static constexpr int32_t kUnknownKeyword = 35;
  // Scripts queue nodes: beyond this many the request is refused.
  static constexpr size_t kMaxQueuedNodes = 1024;

  explicit EconomyDebug(float worldSize);
  ~EconomyDebug();
  EconomyDebug(const EconomyDebug&) = delete;
  EconomyDebug& operator=(const EconomyDebug&) = delete;

  // The id of the keyword equal to the name (case-sensitive), else 35.
  int32_t FindKeyword(std::string_view name) const;
  // A new node of that keyword with the defaults, queued; null when the
  // queue is full or the id has no keyword.
  AutoTest* AddNode(int32_t id);
  // The autotest command after its name check: finds the keyword of the
  // first element, queues a node filled from the others and logs it.
  AutoTestOutcome AutoTestCommand(CentralEconomy& economy,
                                  const std::vector<AutoTestArgument>& arguments);

  // Counts the nodes' delays down and executes those that are due.
  void Tick(CentralEconomy& economy, float timeStep);
  void Execute(CentralEconomy& economy, AutoTest& node);
  // Runs the node's command; false: not done yet, retried next tick.
  bool Dispatch(CentralEconomy& economy, AutoTest& node);
  // Removes the nodes that ran and do not repeat.
  void DeleteFinished();
  const std::vector<std::unique_ptr<AutoTest>>& Nodes() const { return nodes_; }

  // The analysis of one type over the static loot groups: the flags of the
  // tests passed and the six figures (houses, selections, slots, then the
  // free ones of each); project counts the accepting groups into the grid.
  struct Evaluation {
    int32_t flags = 0;
    EconomyTypePositions figures{};
  };
  Evaluation Evaluate(CentralEconomy& economy, const WRStatItem& type, bool project);
  // The script commands' analyses; false when the class has no type record.
  bool SpawnAnalyze(CentralEconomy& economy, const std::string& className);
  bool SpawnAttempt(CentralEconomy& economy, const std::string& className);
  // The "map" command: counts into the grid and writes its image.
  void ProjectMap(CentralEconomy& economy, const AutoTest& node);
  // Counts every point of the chosen groups.
  void ProjectGroups(CentralEconomy& economy, bool staticGroups, bool dynamicGroups, bool withNormal,
                     bool withAbandoned);
  // The projection walk's visitor: counts the entity when the filter takes it.
  void ProjectEntity(CentralEconomy& economy, Entity& entity, const Vector3& position);
  // The spawn search's visitor: records where an entity of the analysed
  // class lies while the spawn analysis is on.
  void RecordSearchHit(CentralEconomy& economy, Entity& entity, const Vector3& position);
  // Sizes and clears the grid and answers the image's file name ("" when
  // there is no report folder): "<name>_<date>" or "<name>_<NNN>_<date>".
  std::string OpenLootMap(CentralEconomy& economy, const std::string& name, int32_t index,
                          int32_t resolution);
  LootProjection& Projection() { return projection_; }

  void SetArea(float startX, float startZ, float endX, float endZ) {
    projection_.SetArea(startX, startZ, endX, endZ);
    areaStartX_ = startX;
    areaStartZ_ = startZ;
    areaEndX_ = endX;
    areaEndZ_ = endZ;
  }
  float AreaStartX() const { return areaStartX_; }
  float AreaStartZ() const { return areaStartZ_; }
  float AreaEndX() const { return areaEndX_; }
  float AreaEndZ() const { return areaEndZ_; }
  // A counted object's position on the economy's spawn map.
  void AddSpawnMapPoint(const Vector3& position) { spawnMap_.push_back(position); }
  const std::vector<Vector3>& SpawnMap() const { return spawnMap_; }
  // The counting cycle starts the map again.
  void ResetCycleCount() { spawnMap_.clear(); }

  // The loot spawner logs its search for this class (exact name) while on.
  bool spawnAnalysis = false;
  std::string analysedClass;
  // Copied by the loot spawner at its initial spawn: mark the proxies it
  // fills as occupied ("new_proxy_checks" clears it), and start each type's
  // restock timer at once ("new_restock" sets it).
  uint8_t markProxies = 1;
  uint8_t startRestockOnInit = 0;
  // The observations' dates and times; empty: the system's clock.
  std::function<std::time_t()> clock;

 private:
  void LootSpawn(CentralEconomy& economy, const AutoTest& node) const;
  void CircleSpawn(CentralEconomy& economy, const AutoTest& node) const;
  void LayoutSpawn(CentralEconomy& economy, const AutoTest& node, int32_t storageCategory);
  bool Output(CentralEconomy& economy, const AutoTest& node) const;
  // The "log" report named by the node; false while it cannot be written yet.
  bool WriteLogReport(CentralEconomy& economy, const AutoTest& node) const;
  // One line of the "observe" file of the day; false while not ready.
  bool WriteObservation(CentralEconomy& economy, const AutoTest& node) const;

  struct SearchHit {
    Vector3 position;
    const WRLoot_Group* group = nullptr;
  };
  bool WriteMap(CentralEconomy& economy, const std::string& fileName);

  std::vector<AutoTestKeyword> keywords_;
  LootProjection projection_;
  std::vector<SearchHit> searchResults_;
  // The last "map" command's filter.
  int32_t filterKind_ = kFilterNone;
  std::string filterName_;
  int32_t filterCategory_ = -1;
  int32_t filterTag_ = -1;
  std::vector<std::unique_ptr<AutoTest>> nodes_;
  float areaStartX_ = 0.0f;
  float areaStartZ_ = 0.0f;
  float areaEndX_ = 0.0f;
  float areaEndZ_ = 0.0f;
  // Bounded by the tracker's own record cap; emptied every counting cycle.
  std::vector<Vector3> spawnMap_;
  // The layout spawn's row offset, taken at its first row change.
  float layoutRowOffset_ = 0.0f;
  bool layoutRowOffsetTaken_ = false;
};

// What each queued economy command does when the economy tick executes it.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_hive.h"
#include "economy/economy_world.h"
#include "economy/loot_models.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/quad_grid_sampling.h"

namespace autotest_dispatch {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;


float RandomAngle() { return RandomFloat() * 360.0f; }

// 0 degrees points along +z and 90 along +x: around (100, 0, 200) with radius 10, 90 degrees gives
// (110, 0, 200). The height is the centre's.
Vector3 OnCircle(const Vector3& centre, float degrees, float radius) {
  const float b = degrees * kDegreesToRadians;
  return Vector3(centre.x + std::sin(b) * radius, centre.y, centre.z + std::cos(b) * radius);
}

// The debug commands' spawns: set up, placed on the surface, navigation
// mesh updated; vehicles are counted too.
Entity* SpawnOfCategory(CentralEconomy& economy, int32_t storageCategory, const Vector3& position,
                        float facing, const std::string& className) {
  // Category 5 goes through the vehicle spawn, which takes the facing as a float. Items take whole
  // degrees, so 359.9 becomes 359.
  if (storageCategory == 5)
    return economy.SpawnVehicleObject(position, facing, className, true, true);
  return economy.SpawnItem(position, static_cast<int32_t>(facing), className, true, true, false,
                           true);
}

// The layout spawns leave these out: they cannot stand in a row.
bool LaidOut(const std::string& className) {
  // Matches part of the name, with case, so each class that has one of these texts anywhere in its
  // name is left out.
  return className.find("MR5C_") == std::string::npos &&
         className.find("PileOfWoodenPlanks") == std::string::npos;
}

// The layout spawns' storage categories, "spawn_dynamic" to
// "spawn_buildings".
constexpr int32_t kLayoutCategories[] = {1, 2, 7, 5, 10};
// The grid mode's sample bound and the line mode's row length.
constexpr int kMaxGridPoints = 65536;
// A row is full once its count exceeds this, so it holds 8001 items.
constexpr int32_t kMaxRowItems = 8000;

}  // namespace autotest_dispatch

// Runs one queued node by its keyword id. Most commands finish in one go; the log report and the
// observation may answer false, which leaves the execution count alone and is passed on to the
// caller.
bool EconomyDebug::Dispatch(CentralEconomy& economy, AutoTest& node) {
  using namespace autotest_dispatch;
  CentralEconomySettings& settings = GetCentralEconomySettings();
  bool done = true;
  switch (node.keyword->id) {
    case 1:  // massrespawn
      economy.AddMassRespawnJob();
      break;
    case 2:  // range
      settings.debugAreaCentre =
          Vector3(economy.WorldSize() * 0.5f, 0.0f, economy.WorldSize() * 0.5f);
      settings.debugAreaRadius = node.value;
      break;
    case 3:  // export
      if (!WRLoot::ExportProxies()) LogWithFlags(1, "!!! Export of [ProxyFile] failed...");
      break;
    case 5:  // lifetime
      // Set in two places, because the dynamic events and the class hierarchy each keep their own
      // override.
      economy.Events().lifetimeOverride = node.value;
      economy.ClassHierarchy().lifetimeOverride = node.value;
      break;
    case 6:  // savetest
      economy.Save(CentralEconomy::kSaveEverythingFlags);
      break;
    case 7:  // msgtest: no element sets its time, which stays 0
      TheEconomyHive().AddEvent(4, "Next Event scheduled in...", node.value);
      break;
    case 8:  // dynevent
      // An angle of 0 counts as not given and is drawn at random; 360 asks for that direction
      // explicitly.
      economy.Events().ForceSpawn(node.name, node.position,
                                  node.angle > 0.0f ? node.angle : RandomAngle());
      break;
    case 9:  // loot
      LootSpawn(economy, node);
      break;
    case 10:  // grouptest
      economy.Events().SpawnTestGroup(node.name, node.position, RandomAngle());
      break;
    case 11:  // resourcecount
      economy.AddBeginJob();
      break;
    case 12: {  // timeshift
      CleanupQueue& cleanup = economy.Cleanup();
      // Passes the difference, so that the node's value is the pending time to reach and not an
      // amount on top: with 40 pending and a value of 100, 60 is added.
      cleanup.AddPendingTime(node.value - cleanup.PendingTime());
      break;
    }
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
      // The ids 13 to 17 map onto the five table entries in order: 16 takes index 3, which is
      // category 5, the vehicles. A new layout keyword needs an entry at the matching place.
      LayoutSpawn(economy, node, kLayoutCategories[node.keyword->id - 13]);
      break;
    case 18:  // spawn
      CircleSpawn(economy, node);
      break;
    case 20:  // spawn_analyze
      // Each execution flips the switch, so a second command turns the analysis off even when it
      // names another class.
      spawnAnalysis = !spawnAnalysis;
      analysedClass = node.name;
      LogWithFlags(1, "  SpawnAnalyze: %s", spawnAnalysis ? "Enabled" : "Disabled");
      break;
    case 21:  // close_proxy
      economy.Loot().ListCloseGroups(node.value);
      break;
    case 22:  // building_status
      economy.Loot().ListGroupStatus(node.name, node.position);
      break;
    case 25:  // mark_surface_proxy
      // A count below 1 or a value of 0 or less means not given, and the defaults step in.
      economy.Loot().InvalidateByElevation(node.count < 1 ? 50 : node.count,
                                           node.value > 0.0f ? node.value : 0.005f);
      break;
    case 26:  // mark_close_proxy
      // Keywords 26 and 27 share the call and the default distance of 0.5; only the last argument
      // tells them apart.
      economy.Loot().InvalidateClosePoints(node.value > 0.0f ? node.value : 0.5f, false);
      break;
    case 27:  // mark_coincide_proxy
      economy.Loot().InvalidateClosePoints(node.value > 0.0f ? node.value : 0.5f, true);
      break;
    case 28:  // remove_invalid_proxy
      economy.Loot().DeleteInvalidPoints();
      break;
    case 29:  // log
      done = WriteLogReport(economy, node);
      break;
    case 30:  // observe
      done = WriteObservation(economy, node);
      break;
    case 31:  // map
      ProjectMap(economy, node);
      break;
    case 32:  // output
      done = Output(economy, node);
      break;
    default:  // "types", "platformstat" and the keywords that act when parsed
      break;
  }
  if (done) ++node.executions;
  return done;
}

// Picks the listing by its exact name. An unknown name lists nothing but still counts as executed,
// since the answer is true on each path.
bool EconomyDebug::Output(CentralEconomy& economy, const AutoTest& node) const {
  using namespace autotest_dispatch;
  const std::string& listing = node.name;
  if (listing == "declosepoint") {
    economy.Events().CheckSimilarPositions(node.value);
  } else if (listing == "world") {
    TheEconomyWorld().ListContent();
  } else if (listing == "status") {
    economy.ClassHierarchy().RequestReportOnce();
  } else if (listing == "building") {
    economy.Loot().ListGroupStatus(node.target, node.position);
  } else if (listing == "links") {
    economy.Loot().ListLinkedGroups();
  } else if (listing == "suspicious") {
    economy.Loot().ListSuspiciousGroups();
  } else if (listing == "abandoned") {
    economy.Loot().ListAbandonedGroups();
  } else if (listing == "empty") {
    economy.Loot().ListEmptyGroups();
  } else if (listing == "close") {
    economy.Loot().ListCloseGroups(node.value);
  }
  return true;
}

void EconomyDebug::LootSpawn(CentralEconomy& economy, const AutoTest& node) const {
  using namespace autotest_dispatch;
  // Without a count one item is spawned, right at the position. From two on they stand evenly on
  // the circle: four items go to 0, 90, 180 and 270 degrees. A negative radius becomes 0, which
  // puts them all on the centre.
  const int32_t items = std::max(node.count, 1);
  const float radius = std::max(node.value, 0.0f);
  for (int32_t i = 0; i < items; ++i) {
    Vector3 point = node.position;
    if (items > 1)
      point = OnCircle(node.position, 360.0f / static_cast<float>(items) * static_cast<float>(i),
                       radius);
    // Drawn inside the loop, so items without a given angle each get a facing of their own.
    const float facing = node.angle > 0.0f ? node.angle : RandomAngle();
    economy.SpawnItem(point, static_cast<int32_t>(facing), node.name, true, true, false, true);
  }
}

void EconomyDebug::CircleSpawn(CentralEconomy& economy, const AutoTest& node) const {
  using namespace autotest_dispatch;
  const WRClass* const economyClass = economy.FindClass(node.name);
  // An unknown class ends the command without a log line.
  if (economyClass == nullptr) return;
  const IEconomySurface& surface = TheEconomySurface();
  int32_t spawned = 0;
  float angle = 0.0f;
  // The loop makes count attempts, not count successes. With a count of 0 or less the body does
  // not run, so the division by count further down cannot meet a zero.
  for (int32_t i = 0; i < node.count; ++i) {
    Vector3 point = OnCircle(node.position, angle, node.value);
    // The height is looked up for each point, since the ground may differ around the circle.
    point.y = surface.RoadSurfaceY(point.x, point.z);
    if (SpawnOfCategory(economy, economyClass->storageCategory, point, 0.0f, economyClass->name) ==
        nullptr)
      continue;
    ++spawned;
    // The angle moves on only after a success, so a failed attempt leaves its place to the next
    // one. With a count of 4 and the second attempt failing, the angles tried are 0, 90, 90 and
    // 180, and three objects stand.
    angle += 360.0f / static_cast<float>(node.count);
  }
  LstF("AUTOTEST SPAWN [%s] %d items", node.name.c_str(), node.count);
  GetCentralEconomySettings().spawnedItemCounter += spawned;
}

// Goes through the class list ten times and sets one object of each fitting class on the next free
// place. Places come from a sampled grid when an area was given, else from a line that starts at
// the node's position and runs along its angle.
void EconomyDebug::LayoutSpawn(CentralEconomy& economy, const AutoTest& node,
                               int32_t storageCategory) {
  using namespace autotest_dispatch;
  const float a = node.angle * kDegreesToRadians;
  const Vector3 direction(std::sin(a), 0.0f, std::cos(a));
  // Both sides must be non-zero, which also keeps the division by the width below valid. The
  // sampler gets the spacing as a fraction of the width: 5 on a width of 100 is 0.05.
  const bool gridMode = node.areaWidth != 0.0f && node.areaDepth != 0.0f;
  std::vector<GroundCorner> grid;
  if (gridMode) {
    SampleQuadGrid(GroundRectangle(node.position.x, node.position.z, node.areaWidth, node.areaDepth),
                   node.value / node.areaWidth, kMaxGridPoints, grid);
    // Nowhere to put anything.
    if (grid.empty()) return;
  }
  Vector3 linePoint = node.position;
  size_t gridIndex = 0;
  int32_t rowItems = 0;
  float rowOffset = 0.0f;
  int32_t successes = 0;
  int32_t failures = 0;
  for (int pass = 0; pass < 10; ++pass) {
    for (int32_t index = 0; index < economy.ClassCount(); ++index) {
      const WRClass* const economyClass = economy.GetClass(index);
      if (economyClass == nullptr || economyClass->storageCategory != storageCategory ||
          !LaidOut(economyClass->name))
        continue;
      // gridIndex stays inside the grid: it is set back to 0 as soon as it reaches the size, and
      // an empty grid has returned above.
      const Vector3 point = gridMode ? Vector3(grid[gridIndex].x, 0.0f, grid[gridIndex].z) : linePoint;
      // A failed spawn uses up no place; the next class is tried at the same point.
      if (SpawnOfCategory(economy, storageCategory, point, 0.0f, economyClass->name) == nullptr) {
        ++failures;
        continue;
      }
      ++successes;
      // The limit holds for grid mode only, and a maxCount of 0 ends it after the first object.
      // Line mode runs until the ten passes are done.
      if (gridMode && successes >= node.maxCount) return;
      // The wider of class radius and requested spacing, so large objects get more room than the
      // spacing asks for.
      const float step = std::max(economyClass->radius, node.value);
      ++gridIndex;
      linePoint = linePoint + direction * step;
      ++rowItems;
      // In grid mode this means that the points are used up; placing then starts again at the
      // first one, on top of earlier objects.
      const bool rowFull = gridMode ? gridIndex >= grid.size() : rowItems > kMaxRowItems;
      if (!rowFull) continue;
      // The distance between rows is fixed by the object that fills the first row. It is kept
      // outside this call, and nothing here resets it, so later layouts use it too.
      if (!layoutRowOffsetTaken_) {
        layoutRowOffset_ = step;
        layoutRowOffsetTaken_ = true;
      }
      rowOffset += layoutRowOffset_;
      gridIndex = 0;
      rowItems = 0;
      // Rows are measured from the node's position and not from the last row, which is why
      // rowOffset adds up: with a distance of 5 they start at 5, 10 and 15. Grid mode does not use
      // linePoint.
      linePoint = node.position + Vector3(direction.z, direction.y, direction.x) * rowOffset;
    }
  }
  LstF("AUTOTEST LOOT [%s]", node.keyword->name.c_str());
  LstF("  spawn success: %d", successes);
  LstF("  spawn failed: %d", failures);
  GetCentralEconomySettings().spawnedItemCounter += successes;
}

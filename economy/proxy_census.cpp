// The proxy type census: the map's buildings around a centre, column by
// column of the object grid, each registering its loot positions, counted
// per building type; the proxy file is written after it.

#include <chrono>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_world.h"
#include "economy/loot_manager.h"
#include "economy/loot_models.h"

namespace {

// One row per name of the loot group table, in the table's order, so the number logged beside a
// row is that name's index there. Rows without an entity type are never matched and keep 0
// instances.
struct CensusType {
  std::string name;
  bool hasEntityType = false;
  int32_t instances = 0;
};

// One zero axis is enough to refuse an object. Length and perpendicularity are not checked.
bool AxesPresent(const Matrix4& transform) {
  const Vector3 zero(0.0f, 0.0f, 0.0f);
  return transform.orientation.Aside() != zero && transform.orientation.Up() != zero &&
         transform.orientation.Direction() != zero;
}

class CensusVisitor final : public EconomyEntityVisitor {
 public:
  // Keeps references to the loot and the rows, so both must outlive the visitor, and the rows must
  // be filled before it is built. The radius is squared once here to spare a root per object.
  CensusVisitor(WRLoot& loot, std::vector<CensusType>& types, const Vector3& centre, float radius)
      : loot_(loot), types_(types), centre_(centre), radiusSquared_(radius * radius) {
    // emplace keeps the first index of a repeated name, so a later duplicate row would stay at 0.
    for (size_t i = 0; i < types_.size(); ++i)
      if (types_[i].hasEntityType) byName_.emplace(types_[i].name, i);
  }

  void Visit(Entity& object, const Vector3& position) override {
    const float dx = position.x - centre_.x;
    const float dz = position.z - centre_.z;
    // Cells reach beyond the circle, so each object is tested again, ignoring height. The negated
    // comparison also refuses a NaN position.
    if (!(dx * dx + dz * dz <= radiusSquared_)) return;
    const std::string_view typeName = TheEconomyWorld().StatisticsTypeName(object);
    if (typeName.empty()) return;
    const auto found = byName_.find(std::string(typeName));
    if (found == byName_.end()) return;
    CensusType& type = types_[found->second];
    const LootObject described = TheEconomyModels().Describe(object);
    // The axes are tested first, so an object without them never reaches the loot manager. A null
    // group counts as invalid too.
    if (AxesPresent(described.transform) && loot_.AddGroupForObject(type.name, described, true) != nullptr) {
      ++type.instances;
      return;
    }
    LstF("  !!! Object %s at %f, %f is not valid...", type.name.c_str(), static_cast<double>(position.x),
         static_cast<double>(position.z));
    ++invalid_;
  }

  int32_t Invalid() const { return invalid_; }

 private:
  WRLoot& loot_;
  std::vector<CensusType>& types_;
  std::unordered_map<std::string, size_t> byName_;
  Vector3 centre_;
  float radiusSquared_;
  int32_t invalid_ = 0;
};

}  // namespace

bool CentralEconomy::ExportTypes() {
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  Vector3 centre = settings.exportCentre;
  float radius = settings.exportRadius;
  // A centre of exactly zero means none was set. A world of 15360 gives the centre (7680, 0,
  // 7680), and a zero radius becomes half the diagonal, about 10861, which reaches the corners. A
  // radius that was set is kept.
  if (centre.x == 0.0f && centre.y == 0.0f && centre.z == 0.0f) {
    const float half = WorldSize() * 0.5f;
    if (!(half > 0.0f)) {
      LstF("!!! Export skipped. Invalid world size...");
      return false;
    }
    centre = Vector3(half, 0.0f, half);
    if (radius == 0.0f) radius = std::sqrt(2.0f * half * half);
  }
  // Reached with a zero radius only when a centre was set, as none is derived for it.
  if (radius == 0.0f) {
    LstF("!!! Export skipped. Range for export is to zero...");
    return false;
  }
  const auto start = std::chrono::steady_clock::now();

  IEconomyWorld& world = TheEconomyWorld();
  const WRNameTable& names = Loot().GroupNames();
  std::vector<CensusType> types;
  types.reserve(static_cast<size_t>(names.Count()));
  LstF("[&] Exporting types (%d):", names.Count());
  for (int32_t i = 0; i < names.Count(); ++i)
    types.push_back({names.Name(i), world.HasEntityType(names.Name(i)), 0});

  CensusVisitor visitor(Loot(), types, centre, radius);
  const EconomyCellRange cells = world.CellsCovering(centre, radius);
  const int32_t columns = cells.lastX - cells.firstX;
  for (int32_t x = cells.firstX; x <= cells.lastX; ++x) {
    for (int32_t z = cells.firstZ; z <= cells.lastZ; ++z) world.VisitCellObjects(x, z, visitor);
    // The column's object lists go before the next column is loaded.
    world.ReleaseCellObjects();
    FreeOnDemandFrame();
    // The divisor is the last column minus the first: five columns log 0, 25, 50, 75 and 100. A
    // single column logs 0 instead of dividing by zero.
    const double done = columns >= 1 ? static_cast<double>(x - cells.firstX) * 100.0 / columns : 0.0;
    LstF("  Exporting %0.1f %%", done);
  }

  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  LstF("PROXY_EXPORT: types:%d sec:%d", static_cast<int32_t>(types.size()), static_cast<int32_t>(seconds));
  for (size_t i = 0; i < types.size(); ++i) {
    LstF("  %03d %s instances:%d", static_cast<int32_t>(i),
         types[i].hasEntityType ? types[i].name.c_str() : "*w/o instance*", types[i].instances);
  }
  if (visitor.Invalid() > 0) LstF("  %d invalid instances found !!!", visitor.Invalid());
  return true;
}

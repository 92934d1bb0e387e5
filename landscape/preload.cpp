/*
 * Gets models, textures, terrain segments and cell objects ready around a point, in slices of
 * time, and answers whether everything is ready. Each call to Landscape::PreloadData finds the
 * work item for the point, refreshes its table of nearby static models when that is stale, then
 * goes through clutter, entities, terrain, land cells and models. One PreloadContext carries the
 * time budget, the failure allowance and the ready flag through these stages. The work items live
 * on between calls in PreloadDataState, so a caller repeats the call until it returns true. Models
 * are filed in slots by squared distance, which lets the near ones be served first.
 */
#include "landscape/preload.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_type.h"

namespace preload {

// Shared by the table's rebuild and the land-cell stage, so both judge a cell by the same limit.
constexpr int32_t kCellReadyLimit = 5000;
constexpr float kRecreateDistance = 5.0f;
// A squared distance: requests less than 2 m apart share one work item.
constexpr float kRequestShareDistance2 = 4.0f;
constexpr float kLandGridRadiusLimit = 1200.0f;
// Passed as the value for material stages whose coordinates are not texture ones.
constexpr float kMaterialLodValue = -1000.0f;

class Performance final : public PreloadClock {
 public:
  int64_t Ticks() const override { return ReadPerformanceCounter(); }
  int64_t TicksPerSecond() const override { return PerformanceFrequency(); }
};

int32_t SecondsToMs(float seconds) {
  // The clamp keeps the value inside the int32 range before the cast; 1.5 s gives 1500.
  const float ms = std::nearbyint(seconds * 1000.0f);
  return static_cast<int32_t>(std::clamp(ms, -2.0e9f, 2.0e9f));
}

// Whether the texture is ready for the squared distance with the value,
// asking for what it lacks.
bool TextureReady(Texture* texture, float distance2, float value) {
  // A missing texture counts as ready, so empty stages do not hold up the preload.
  return texture == nullptr || texture->PrepareForDrawing(distance2, value, 0.0f);
}

// Every stage texture of the material ready for the squared distance, a
// stage taking the first value when its coordinates are texture ones and
// the second otherwise.
bool MaterialReady(TexMaterial* material, float a, float b, float distance2) {
  if (material == nullptr) return true;
  bool ready = true;
  // The last stage is capped at the size of the stage array, which the loop indexes directly.
  const int stages = std::min(material->GetLastStage(), TexMaterial::kStageCount - 1);
  for (int stage = 0; stage <= stages; ++stage) {
    Texture* texture = material->stages[static_cast<size_t>(stage)].texture.Get();
    if (texture == nullptr) continue;
    const UVSource source = material->StageUVSource(stage);
    const float value = source == UVSource::Tex || source == UVSource::Tex1 ? a : b;
    // The call stands left of the && so that it runs for each texture. The other way round, the
    // first texture that is not ready would keep the later ones from being asked for.
    ready = TextureReady(texture, distance2, value) && ready;
  }
  return ready;
}

}  // namespace preload

// --- the distance table ---

PreloadDistanceTable::PreloadDistanceTable(float ratio, float base, int slots)
    : ratio_(ratio),
      base_(base),
      twoLnBase_(2.0f * std::log(base)),
      invLnRatio_(1.0f / std::log(ratio)),
      halfLnRatio_(std::log(ratio) / 2.0f) {
  // Slot i stands for the distance base * ratio^(i/2), stored squared. With ratio 2 and base 10
  // the squares run 100, 200, 400, 800, that is 10 m, 14.1 m, 20 m and 28.3 m.
  for (int i = 0; i < slots; ++i) {
    const float distance = base_ * std::exp(static_cast<float>(i) * halfLnRatio_);
    slots_.push_back(distance * distance);
  }
}

const PreloadDistanceTable& PreloadDistanceTable::Instance() {
  static const PreloadDistanceTable table(2.0f, 10.0f, kSlots);
  return table;
}

// Inverts the constructor's formula in logarithms and rounds to the nearest slot. A squared
// distance of 400 gives (5.99 - 4.61) / 0.693 = 2, and 300 gives 1.58, so slot 2 as well. The
// constant is the logarithm of 1e-20, which stands in for zero and tinier values.
int PreloadDistanceTable::SlotOf(float distance2) const {
  const float lnDistance2 = distance2 > 1e-20f ? std::log(distance2) : -46.0517f;
  const float slot = std::nearbyint((lnDistance2 - twoLnBase_) * invLnRatio_);
  // The negated test also sends a NaN to slot 0. Everything beyond the table's end shares the last
  // slot.
  if (!(slot > 0)) return 0;
  return static_cast<int>(std::min(slot, static_cast<float>(slots_.size() - 1)));
}

const PreloadClock& PerformanceClock() {
  static const preload::Performance clock;
  return clock;
}

// --- the work state ---

bool PreloadDataStateItem::NeedsRecreate(const Vector3& newCentre, float newRadius, int32_t now) const {
  // A moved centre, a radius grown by more than 5 m or a due refresh time calls for a rebuild. A
  // smaller radius does not, so the table may then hold models beyond it.
  if ((newCentre - centre).SquaredSize() > preload::kRecreateDistance * preload::kRecreateDistance) return true;
  if (newRadius > radius + preload::kRecreateDistance) return true;
  return now >= refreshTime;
}

void PreloadDataStateItem::Reset() {
  for (std::vector<Entry>& slot : slots) slot.clear();
  centre = Vector3();
  radius = 0;
  // A refresh time of zero makes the item due again at once in game time.
  refreshTime = 0;
}

void PreloadDataStateItem::Compact() {
  for (std::vector<Entry>& slot : slots) {
    // Gives memory back only from slots that are under half full: 31 entries in a capacity of 64
    // shrink, 32 do not.
    if (slot.capacity() > 32 && slot.size() < slot.capacity() / 2) slot.shrink_to_fit();
  }
}

void PreloadDataStateItem::Add(float distance2, const Entry& entry) {
  // The same model and type are kept once per slot, however many objects share them, but may stand
  // in several slots when objects lie at different distances.
  std::vector<Entry>& slot = slots[static_cast<size_t>(PreloadDistanceTable::Instance().SlotOf(distance2))];
  if (std::find(slot.begin(), slot.end(), entry) == slot.end()) slot.push_back(entry);
}

// Rebuilds the table from empty for the new centre and radius. What the budget left unread is
// missing from the table until the next rebuild, whose time depends on how many cells were not
// reached or not ready.
void PreloadDataStateItem::Recreate(Landscape& landscape, PreloadContext& context, const Vector3& newCentre,
                                    float newRadius, bool refreshNow, int32_t now) {
  const ProfilerScope scope("preRc", "PreloadDataStateItem::Recreate");
  for (std::vector<Entry>& slot : slots) slot.clear();
  centre = newCentre;
  radius = newRadius;
  const GridRect range = landscape.ObjectGridRange(newCentre, newCentre, newRadius);
  // Starts as the number of cells in the range and drops by one for each cell read, so skipped
  // cells stay counted without being visited.
  int missing = std::max(range.xEnd - range.xBeg, 0) * std::max(range.zEnd - range.zBeg, 0);
  const float radius2 = newRadius * newRadius;
  // The budget is tested after a cell, so even with it spent each row still gets its first cell
  // looked at.
  for (int z = range.zBeg; z < range.zEnd; ++z) {
    for (int x = range.xBeg; x < range.xEnd; ++x) {
      if (landscape.IsCellReady(x, z, preload::kCellReadyLimit)) {
        --missing;
        const ObjectListRef list = landscape.UseObjects(x, z, 0);
        if (!list.IsNull()) {
          for (const Ref<Object>& object : list->Objects()) {
            // Only static map objects are filed here; PreloadEntity turns these away and handles
            // the others.
            if (object == nullptr || object->GetShape() == nullptr || !object->IsStaticMapObject()) continue;
            const float distance2 = (object->GetVisualState().Position() - newCentre).SquaredSize();
            if (distance2 > radius2) continue;
            Add(distance2, Entry{object->GetShape(), object->GetType()});
          }
        }
      }
      // The rest of the row waits for the next recreate.
      if (context.BudgetSpent()) break;
    }
  }
  // A complete table holds for 5 s even when refreshNow is set. Otherwise refreshNow makes it due
  // on the next call. Without it, of 12 cells 10 missing means a retry in 200 ms, and 9 missing
  // one in 500 ms.
  if (missing <= 0) {
    refreshTime = now + 5000;
  } else if (refreshNow) {
    refreshTime = now;
  } else if (missing > 9) {
    refreshTime = now + 200;
  } else {
    refreshTime = now + 500;
  }
  Compact();
}

// A lifetime of FLT_MAX or more uses the shared default item, which has no deadline. Otherwise the
// nearest request within 2 m is taken, or a new one is made. Null means the request's time has run
// out, which PreloadData answers with true so that its caller stops waiting.
PreloadDataStateItem* PreloadDataState::FindItem(const Vector3& position, float lifetimeSeconds, int32_t now) {
  if (!(lifetimeSeconds < FLT_MAX)) return defaultItem_.Get();
  int closest = -1;
  float closestDistance2 = preload::kRequestShareDistance2;
  for (size_t i = 0; i < requests_.size(); ++i) {
    const float distance2 = (requests_[i].position - position).SquaredSize();
    if (distance2 < closestDistance2) {
      closestDistance2 = distance2;
      closest = static_cast<int>(i);
    }
  }
  if (closest < 0) {
    // The deadline is set once, when the request is made: 1.5 s at time 10000 gives 11500, and
    // later calls do not extend it.
    requests_.push_back(Request{position, now + preload::SecondsToMs(lifetimeSeconds), false,
                                Ref<PreloadDataStateItem>(new PreloadDataStateItem)});
    closest = static_cast<int>(requests_.size() - 1);
  }
  Request& request = requests_[static_cast<size_t>(closest)];
  // At the deadline itself the request is already dropped, so a lifetime of zero gives null on the
  // first call.
  if (!request.finished && now < request.deadline) return request.item.Get();
  requests_.erase(requests_.begin() + closest);
  return nullptr;
}

void PreloadDataState::Complete(const PreloadDataStateItem& item) {
  // The default item is not among the requests, so completing it removes nothing and it is used
  // again.
  std::erase_if(requests_, [&item](const Request& request) { return request.item.Get() == &item; });
}

void PreloadDataState::Clear() {
  requests_.clear();
  defaultItem_->Reset();
}

// --- the context ---

PreloadContext::PreloadContext(const PreloadClock& clockSource, float budgetSeconds)
    : clock(clockSource), start(clockSource.Ticks()), budget(budgetSeconds) {}

bool PreloadContext::BudgetSpent() const {
  // Computed in doubles, so fractions of a second count and a large budget does not overflow. At
  // 10,000,000 ticks a second a budget of 0.01 s is 100,000 ticks; a budget of zero is spent at
  // once.
  const double limit = static_cast<double>(start) + static_cast<double>(budget) *
                                                        static_cast<double>(clock.TicksPerSecond());
  return static_cast<double>(clock.Ticks()) >= limit;
}

// Gives the squared distance by which an entity's detail is chosen. A negative zoom stretches each
// distance alike; otherwise points outside the view cone are stretched and the result is scaled by
// the zoom squared. With factor 2 and offset 10, 100 m becomes 210 m and the result 44100 before
// any zoom.
float PreloadContext::LodDistance2(const Vector3& point, float distance) const {
  if (zoom < 0) {
    const float moved = distance * distanceFactor + distanceOffset;
    return moved * moved;
  }
  const Vector3 offset = point - centre;
  // Dividing by both lengths means the direction need not be a unit vector. A zero direction, or a
  // point at the centre, counts as straight ahead.
  const float lengths = std::sqrt(offset.SquaredSize() * direction.SquaredSize());
  const float cosine = lengths > 0 ? offset.Dot(direction) / lengths : 1.0f;
  if (cosine < coneCos) distance = distance * distanceFactor + distanceOffset;
  // The scene camera's level-of-detail factor is 1 without a drawing
  // engine.
  return distance * distance * zoom * zoom;
}

// Returns 127 for a model without levels, 0 when its first level is loaded and -1 when it is not.
// Callers must test for 127 before they use the answer as a level index.
int SelectPreloadLevel(LODShape& shape, float distance2, float scale) {
  (void)distance2;
  (void)scale;
  if (shape.LevelCount() <= 0) return 127;
  return shape.CheckLevelLoaded(0, true) ? 0 : -1;
}

// --- the Landscape's preload ---

bool Landscape::PreloadDataAt(const Vector3& position, float radius, float budget, bool flag, float distanceParameter,
                              bool refreshNow, float lifetimeSeconds, bool clutterFlag, const Vector3* direction,
                              float zoom) {
  return PreloadData(position, radius, budget, flag, distanceParameter, refreshNow, lifetimeSeconds, clutterFlag,
                     direction, zoom);
}

// True means there is nothing left to wait for, which covers a landscape without the caches, a
// position that is not finite and a request past its deadline. False means the caller should call
// again. The stages share one budget and run in a fixed order, so a stage that uses it up leaves
// its successors for a later call.
bool Landscape::PreloadData(const Vector3& position, float radius, float budget, bool flag, float distanceParameter,
                            bool refreshNow, float lifetimeSeconds, bool clutterFlag, const Vector3* direction,
                            float zoom) {
  const ProfilerScope scope("Landscape_PreloadData", "Landscape::PreloadData");
  if (_objectListCache == nullptr || _preloadState == nullptr) return true;
  if (!std::isfinite(position.x) || !std::isfinite(position.z) || !std::isfinite(radius)) return true;
  const int32_t now = PreloadGameTimeMs();
  PreloadDataStateItem* item = _preloadState->FindItem(position, lifetimeSeconds, now);
  if (item == nullptr) return true;

  PreloadContext context(*_preloadClock, budget);
  context.centre = position;
  if (direction != nullptr) context.direction = *direction;
  context.zoom = zoom;
  // Without a drawing engine the scene camera has no frustum, so no point
  // lies inside the view cone.
  context.coneCos = 2;
  // A parameter of 0 gives factor 1 and offset 0, leaving distances as they are; 0.5 gives factor
  // 2 and offset 10.
  context.distanceFactor = 2 * distanceParameter + 1;
  context.distanceOffset = 20 * distanceParameter;
  context.radius = radius;
  context.flag = flag;
  context.clutterFlag = clutterFlag;

  // Runs before the other stages because the model stage reads the slots it fills, and it draws on
  // the same budget.
  if (item->NeedsRecreate(position, radius, now)) item->Recreate(*this, context, position, radius, refreshNow, now);

  // Skipping this stage does not clear the ready flag, but the ring loop below returns false once
  // the budget is spent, so the call cannot end as ready.
  if (!context.BudgetSpent()) {
    const ProfilerScope stage("Preload_GroundClutter", "Landscape::PreloadData clutter");
    if (!PreloadClutter(position, std::min(radius, 1.2f * _clutterDist), clutterFlag)) context.ready = false;
  }
  {
    const ProfilerScope stage("Preload_Vehicles", "Landscape::PreloadData vehicles");
    const LandscapeWorld& world = WorldOrStandIn();
    // The first group of entities is visited even when the budget is already spent, the second
    // only while some is left.
    world.ForEachPreloadEntity(false, [&](Object& entity) { PreloadEntity(context, entity); });
    if (!context.BudgetSpent()) {
      world.ForEachPreloadEntity(true, [&](Object& entity) { PreloadEntity(context, entity); });
    }
  }
  if (!context.BudgetSpent() && !_dedicatedServer) {
    const ProfilerScope stage("Preload_Terrain", "Landscape::PreloadData terrain");
    if (!PreloadTerrain(context)) return false;
  }
  {
    const ProfilerScope stage("Preload_LandGrid", "Landscape::PreloadData land grid");
    const Scenery& scenery = *_scenery;
    // The clamp keeps the float within the range of int, since a cast from outside it is
    // undefined.
    const int cx = static_cast<int>(std::floor(std::clamp(position.x * scenery._invLandGrid, -1e8f, 1e8f)));
    const int cz = static_cast<int>(std::floor(std::clamp(position.z * scenery._invLandGrid, -1e8f, 1e8f)));
    // The cap and the margin of 1.5 cells fix the number of rings: a 1000 m radius on a 50 m grid
    // gives 21.5, which rounds to 22.
    const float ringRadius = std::min(radius, preload::kLandGridRadiusLimit) / scenery._landGrid + 1.5f;
    const int rings = static_cast<int>(std::nearbyint(std::clamp(ringRadius, 0.0f, 1e5f)));
    if (!PreloadLandCell(cx, cz, context)) return false;
    // Works outwards from the centre cell in square rings, so the nearest ground is ready first.
    // Each of the four sides covers 2r cells and leaves one corner to another side, so the 8r
    // cells of a ring are each visited once.
    for (int r = 1; r <= rings; ++r) {
      RefreshProgress();
      if (context.BudgetSpent()) return false;
      for (int x = cx - r; x < cx + r; ++x) {
        if (!PreloadLandCell(x, cz - r, context)) return false;
      }
      for (int x = cx + r; x > cx - r; --x) {
        if (!PreloadLandCell(x, cz + r, context)) return false;
      }
      for (int z = cz - r; z < cz + r; ++z) {
        if (!PreloadLandCell(cx + r, z, context)) return false;
      }
      for (int z = cz + r; z > cz - r; --z) {
        if (!PreloadLandCell(cx - r, z, context)) return false;
      }
    }
  }
  if (context.failureAllowance > 0) {
    const ProfilerScope stage("Preload_LODShape", "Landscape::PreloadData models");
    const PreloadDistanceTable& table = PreloadDistanceTable::Instance();
    const float shadow2 = PreloadShadowDistance() * PreloadShadowDistance();
    // Slots are taken from near to far, so a budget that runs out costs the distant models. Each
    // entry is judged by its slot's distance, not by that of the objects it stands for.
    for (int slot = 0; slot < PreloadDistanceTable::kSlots; ++slot) {
      const float q = table.SlotDistance2(slot);
      for (const PreloadDataStateItem::Entry& entry : item->slots[static_cast<size_t>(slot)]) {
        RefreshProgress();
        if (context.BudgetSpent()) return false;
        if (entry.shape == nullptr) continue;
        LODShape& shape = *entry.shape;
        const int level = SelectPreloadLevel(shape, q, 1.0f);
        if (level == 127) continue;
        if (level < 0) {
          context.Fail();
        } else {
          if (!shape.CheckLevelLoaded(level, true)) context.Fail();
          Shape* levelShape = shape.LevelShape(level);
          if (levelShape != nullptr && TexturesLeftToLoad(*levelShape, q) != 0) context.Fail();
          if (entry.type != nullptr && !entry.type->PreloadProxies(level, 1.0f)) context.Fail();
          if (q < shadow2 && !shape.PreloadShadowBufferLevel(q)) context.Fail();
        }
        if (context.failureAllowance <= 0) return false;
      }
    }
  }
  // Completing may release the request's item, so nothing may read it afterwards.
  if (context.ready) _preloadState->Complete(*item);
  return context.ready;
}

bool Landscape::PreloadTerrain(PreloadContext& context) {
  const float view = SceneViewDistance();
  const GridRect range = SegmentRangeAround(context.centre, view);
  const int size = GetSegmentSize();
  const int rows = std::max((range.zEnd - range.zBeg) / size, 0);
  if (rows == 0) return true;
  // The starting row moves on with each call, so that short budgets do not keep serving the same
  // rows. With 5 rows and a counter of 7 the order is 2, 3, 4, 0, 1. The unsigned cast keeps the
  // row from being negative whatever the counter holds.
  const int startRow = static_cast<int>(static_cast<uint32_t>(_preloadFrame++) % static_cast<uint32_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const int z0 = range.zBeg + ((startRow + r) % rows) * size;
    for (int x0 = range.xBeg; x0 < range.xEnd; x0 += size) {
      const TerrainBox box = GetSegmentMinMaxBox(x0, z0, x0 + size, z0 + size);
      // Heights that are not finite or lie at a huge placeholder value become 0. That can turn the
      // two round, as with 50 and 0, so the corners below sort them again.
      const float lowY = std::isfinite(box.minY) && box.minY < 1e30f ? box.minY : 0.0f;
      const float highY = std::isfinite(box.maxY) && box.maxY > -1e30f ? box.maxY : 0.0f;
      const Vector3 low(box.minX, std::min(lowY, highY), box.minZ);
      const Vector3 high(box.maxX, std::max(lowY, highY), box.maxZ);
      const Vector3 middle = (low + high) * 0.5f;
      const float halfDiagonal = (high - low).Size() * 0.5f;
      // Tests the sphere around the box, so a segment is skipped only when no part of its box lies
      // within the view distance.
      if ((middle - context.centre).Size() > halfDiagonal + view) continue;
      _segCache->PreloadSegAt(x0, z0, *this, context.centre);
      RefreshProgress();
      if (context.BudgetSpent()) return false;
    }
  }
  return true;
}

void Landscape::PreloadEntity(PreloadContext& context, Object& entity) {
  // Once the failure allowance is used up, the remaining entities are passed over without any
  // work.
  if (context.failureAllowance <= 0) return;
  LODShape* shape = entity.GetShape();
  if (shape == nullptr || entity.IsStaticMapObject()) return;
  const Vector3 position = entity.GetVisualState().Position();
  const float distance = (position - context.centre).Size();
  if (distance > context.radius) return;
  const LandscapeWorld& world = WorldOrStandIn();
  const bool innerCamera = world.CameraEntity() == &entity && world.CameraMode() < 2;
  // The entity that carries the camera, in the modes below 2, is prepared as if at distance zero,
  // whatever the stretching and zoom would give.
  const float distance2 = innerCamera ? 0.0f : context.LodDistance2(position, distance);
  const int level = SelectPreloadLevel(*shape, distance2, 1.0f);
  if (level == 127) return;
  // Without a loaded level there is no level shape whose textures or proxies could be asked for,
  // so the entity waits for a later call.
  if (level < 0) {
    context.Fail();
    return;
  }
  if (!shape->CheckLevelLoaded(level, true)) context.Fail();
  Shape* levelShape = shape->LevelShape(level);
  if (levelShape != nullptr && TexturesLeftToLoad(*levelShape, distance2) != 0) context.Fail();
  if (!entity.PreloadProxies(level, distance2, true)) context.Fail();
  const float shadow = PreloadShadowDistance();
  if (distance2 < shadow * shadow && !shape->PreloadShadowBufferLevel(distance2)) context.Fail();
}

// False stops the whole preload, because the budget or the failure allowance has run out; a cell
// that is merely not ready can still answer true. Cells outside the grid get the sea check but no
// texture or object check.
bool Landscape::PreloadLandCell(int x, int z, PreloadContext& context) {
  const Scenery& scenery = *_scenery;
  const float landGrid = scenery._landGrid;
  const float area = landGrid * landGrid;
  // One test covers both coordinates and both ends: with a mask of 511, 512 sets a bit outside it
  // and so does -1.
  const bool inGrid = ((x | z) & ~scenery._landRangeMask) == 0;
  const float centreX = (static_cast<float>(x) + 0.5f) * landGrid;
  const float centreZ = (static_cast<float>(z) + 0.5f) * landGrid;
  const Vector3 cellCentre(centreX, SurfaceY(centreX, centreZ), centreZ);
  // Three quarters of a cell is a little more than half its diagonal (37.5 m against 35.4 m for 50
  // m cells), so the distance is not overstated for the cell's nearest edge.
  const float f = std::max(0.0f, (cellCentre - context.centre).Size() - 0.75f * landGrid);
  if (f < context.radius) {
    const float moved = f * context.distanceFactor + context.distanceOffset;
    const float g = moved * moved;
    // Converts land cells to terrain samples: with range logs of 11 and 9 the shift is 2, and cell
    // 3 spans samples 12 to 16. The four corners alone decide whether the cell reaches below sea
    // level.
    const int shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
    const int tx = x << shift;
    const int tz = z << shift;
    const int t1 = 1 << shift;
    const float lowest = std::min({scenery.GridSample(tx, tz), scenery.GridSample(tx + t1, tz),
                                   scenery.GridSample(tx, tz + t1), scenery.GridSample(tx + t1, tz + t1)});
    // Missing sea textures clear the ready flag without touching the failure allowance, so the
    // cell's other checks go on.
    if (lowest < 0 && !SeaTexturesReady(g, area)) context.ready = false;
    if (inGrid) {
      // This lookup takes z before x, unlike the calls around it.
      const TerrainTextureEntry* entry = GetCellTexture(z, x);
      TexMaterial* material = entry != nullptr ? entry->material.Get() : nullptr;
      if (material != nullptr && !preload::MaterialReady(material, area, preload::kMaterialLodValue, g)) {
        context.Fail();
        if (context.failureAllowance < 1) return false;
      }
    }
  }
  if (!inGrid) return true;
  const int answer = CellReadiness(preload::kCellReadyLimit, x, z);
  // Answers 1 and 2 both let the cell pass, but 2 is still counted as not ready and can end the
  // call when the budget is spent. Any other answer is a failure.
  if (answer != 1) {
    ++context.notReadyCells;
    if (context.BudgetSpent()) {
      context.ready = false;
      return false;
    }
  }
  if (answer == 1 || answer == 2) return true;
  context.Fail();
  return context.failureAllowance > 0;
}

bool Landscape::SeaTexturesReady(float g, float area) {
  // Both fallbacks must be in place before the materials are checked, since they let one loaded
  // wave texture serve for both wave stages.
  WaterTextureFallback seaFallback(_seaMaterial.Get());
  WaterTextureFallback shoreFallback(_shoreMaterial.Get());
  bool ready = preload::TextureReady(_seaTexture.Get(), g, area);
  for (TexMaterial* material :
       {_seaMaterial.Get(), _shoreMaterial.Get(), _shoreFoamMaterial.Get(), _shoreWetMaterial.Get()}) {
    // Unlike MaterialReady, this stops at the first material that is not ready, so the later ones
    // are asked for on another call.
    if (!ready) break;
    ready = preload::MaterialReady(material, area, preload::kMaterialLodValue, g);
  }
  // The shore's fallback is undone first, then the sea's.
  shoreFallback.Undo();
  seaFallback.Undo();
  return ready;
}

WaterTextureFallback::WaterTextureFallback(TexMaterial* material) : material_(material) {
  if (material_ == nullptr) return;
  material_->Load();
  Ref<Texture>& first = material_->stages[kFirstWaveStage].texture;
  Ref<Texture>& second = material_->stages[kSecondWaveStage].texture;
  if (first == nullptr || second == nullptr) return;
  // Both textures are asked for at distance zero before either answer is used, so the missing one
  // is requested even while the other stands in for it.
  const bool firstLoaded = first->PrepareForDrawing(0.0f, 0.0f, 0.0f);
  const bool secondLoaded = second->PrepareForDrawing(0.0f, 0.0f, 0.0f);
  // A swap helps only when exactly one of the two is loaded. With both or neither the material
  // stays as it is, and the replaced stage keeps marking that there is nothing to undo.
  if (firstLoaded == secondLoaded) return;
  if (firstLoaded) {
    replacedStage_ = kSecondWaveStage;
    saved_ = second;
    second = first;
  } else {
    replacedStage_ = kFirstWaveStage;
    saved_ = first;
    first = second;
  }
}

void WaterTextureFallback::Undo() {
  // Setting the stage back to -1 makes a second call do nothing.
  if (material_ == nullptr || replacedStage_ < 0) return;
  material_->stages[static_cast<size_t>(replacedStage_)].texture = saved_;
  replacedStage_ = -1;
}

int32_t Landscape::PreloadGameTimeMs() const {
  const double ms = WorldOrStandIn().GameTime() * 1000.0;
  // Rounds to whole milliseconds and clamps as SecondsToMs does, so request deadlines and refresh
  // times are on the same scale.
  return static_cast<int32_t>(std::clamp(std::nearbyint(ms), -2.0e9, 2.0e9));
}

// Callers compare its square with squared distances, so shadow buffers are asked for just short of
// the view distance.
float Landscape::PreloadShadowDistance() const { return 0.95f * SceneViewDistance(); }

void Landscape::ResetPreloadState() {
  if (_preloadState != nullptr) _preloadState->Clear();
}

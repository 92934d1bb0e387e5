// The ground clutter of a view: the frame's preparation (radius, quality,
// the window's clutter), then the window's land cells walked from the far
// side towards the camera, each a job that sorts its visible instances by
// type and level and draws them in batches; and the rain's splashes
// around the camera.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/jobs/job_manager.h"
#include "core/random/integer_hash.h"
#include "landscape/clutter_cache.h"
#include "landscape/ground_drawing.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"

namespace clutter_drawing {

constexpr uint32_t kClipAll = 63;
// With fade = 2d / visible - 1, this drops an instance from 0.998 of its visible distance onwards.
constexpr float kDropFade = 0.996f;
// Fades below this are raised to it, which happens nearer than 0.375 of the visible distance.
constexpr float kLowestFade = -0.25f;
constexpr float kRainMinimum = 0.05f;
constexpr float kRainRange = 10.0f;

// One accumulated instance.
struct Entry {
  // Points into the cache item's own list, so the window must not change while entries are in use.
  const GroundClutterInfo* info = nullptr;
  float fade = 0;
};

// Per clutter type of the window: its first per-level list and the
// distances from which each used level takes over.
struct TypeLevels {
  const GroundClutterType* type = nullptr;
  // List firstList + j holds the instances of level firstLevel + j, for each j below the number of
  // switches.
  int firstList = 0;
  int firstLevel = 0;
  std::vector<float> switches;
};

// What the frame's jobs share.
struct DrawParameters {
  // The drawing radius may be cut by the caller's maximum distance; cacheRadius stays the one the
  // window was prepared with.
  float radius = 0;
  float cacheRadius = 0;
  Vector3 camera;
  std::vector<TypeLevels> types;
  int lists = 0;
  float now = 0;
  int32_t pass = 0;
  bool clutterFlag = false;
};

// The level of a type for a squared distance: one before the first
// switch distance not yet reached.
int LevelIndex(const TypeLevels& levels, float distance2) {
  // With switches at 5, 10 and 20 and a squared distance of 150, two are reached and the result is
  // 1. Nearer than the first switch the result is 0 as well.
  int reached = 0;
  while (reached < static_cast<int>(levels.switches.size()) &&
         distance2 >= levels.switches[static_cast<size_t>(reached)] * levels.switches[static_cast<size_t>(reached)]) {
    ++reached;
  }
  return std::max(0, reached - 1);
}

// A seed k steps past s, wrapping as the hash does.
int32_t SeedPlus(int32_t s, uint32_t k) { return static_cast<int32_t>(static_cast<uint32_t>(s) + k); }

// The drop's round as the hash takes it: long clocks wrap instead of
// overflowing.
int32_t RoundOf(float phase) {
  const double whole = std::floor(static_cast<double>(phase));
  // Infinity and NaN have no integer value, so they count as round 0. Negative phases work: -2.5
  // floors to -3 and stays -3 through the wrap.
  if (!std::isfinite(whole)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::fmod(whole, 4294967296.0))));
}

}  // namespace clutter_drawing

// The limits are exclusive: a budget of 200000 gives 2, and exactly 250000 gives 1. The result
// picks the level range of each type when the clutter is drawn.
int ClutterQuality(float faceBudget) {
  if (faceBudget < 175000.0f) return 3;
  if (faceBudget < 250000.0f) return 2;
  if (faceBudget < 450000.0f) return 1;
  return 0;
}

void Landscape::PrepareGroundClutter(const GroundScene& scene) {
  const ProfilerScope scope("lPGCl", "Landscape::PrepareGroundClutter");
  if (!_clutterCache) return;
  GroundClutterCache& cache = *_clutterCache;
  // Cleared first, so that each early return below leaves DrawGroundClutter with nothing to draw
  // this frame.
  cache.valid = false;
  const bool any = std::any_of(_clutterTypes.begin(), _clutterTypes.end(),
                               [](const GroundClutterType& type) { return type.clutter != nullptr; });
  if (!any) return;
  const Vector3 camera = scene.CameraPosition();
  const float radius = ClutterRadiusFor(camera, scene.CameraVelocity());
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0.0f)) return;
  cache.clutterRadius = radius;
  cache.quality = ClutterQuality(scene.FaceBudget());
  const float k = _scenery->_invLandGrid;
  const int last = _scenery->_landRange - 1;
  const auto index = [last](float v) {
    // Clamped while still a float, because converting a value outside the int range is undefined.
    // The one cell of slack on each side lets an area wholly off the map come out empty: off the
    // low side the last cell is -1 and the first 0.
    return static_cast<int>(std::clamp(std::nearbyint(v), -1.0f, static_cast<float>(last) + 1.0f));
  };
  // Rounding after taking off 0.5 finds the cell that holds the point. With land cells of 40, a
  // camera at 100 and a radius of 50, the edges 50 and 150 give 0.75 and 3.25, so cells 1 to 3.
  const int x0 = std::max(index((camera.x - radius) * k - 0.5f), 0);
  const int x1 = std::min(index((camera.x + radius) * k - 0.5f), last);
  const int z0 = std::max(index((camera.z - radius) * k - 0.5f), 0);
  const int z1 = std::min(index((camera.z + radius) * k - 0.5f), last);
  // The rectangle ends one past the last cell, while Calculate takes the last cell itself.
  cache.askedRect = GridRect{x0, z0, x1 + 1, z1 + 1};
  cache.valid = cache.Calculate(*this, x0, z0, x1, z1, camera, radius);
  const ProfilerScope bending("gcFlt", "Landscape::PrepareGroundClutter bending");
  // Bending works on the window's instances, so it has to follow Calculate.
  WorldOrStandIn().BendClutter(cache, *this, camera, radius, _scenery->_terrainGrid, scene.NowSeconds());
}

// One land cell of the window: its instances sorted into per-level lists
// and drawn.
class DrawClutterJob final : public IMicroJob {
 public:
  DrawClutterJob(Landscape& landscape, const GroundScene& scene, GroundEngine& engine,
                 const clutter_drawing::DrawParameters& parameters, int landX, int landZ, int32_t jobIndex)
      : landscape_(landscape), scene_(scene), engine_(engine), parameters_(parameters), landX_(landX),
        landZ_(landZ), jobIndex_(jobIndex) {
    // Requested on construction, so the thread that builds the jobs does it before any of them
    // executes.
    RequestLevels();
  }

  void Execute(void*, int workerIndex) override {
    const ProfilerScope scope("rndMT", "DrawClutter::operator ()");
    const int32_t context = engine_.BeginJobContext(jobIndex_, workerIndex);
    Accumulate();
    DrawLists(context);
    engine_.EndJobContext(context, "grass");
  }

  // The same work in the given context, without one of its own.
  void RunInline(int32_t context) {
    Accumulate();
    DrawLists(context);
  }

 private:
  using Entry = clutter_drawing::Entry;

  // Terrain cells along one side of a land cell: range logs of 10 and 8 give 4. A terrain grid
  // coarser than the land grid still gives 1.
  int PerLand() const { return 1 << std::max(landscape_.GetScenery()._terrainRangeLog - landscape_.GetScenery()._landRangeLog, 0); }

  // The model levels the cell will need, from the level its distance
  // calls for to the last.
  void RequestLevels() {
    const Scenery& scenery = landscape_.GetScenery();
    const float landGrid = scenery._landGrid;
    const GridRect cellRect{landX_, landZ_, landX_ + 1, landZ_ + 1};
    const float x0 = static_cast<float>(cellRect.xBeg) * landGrid;
    const float z0 = static_cast<float>(cellRect.zBeg) * landGrid;
    const Vector3& c = parameters_.camera;
    // Distance in plan from the camera to the nearest edge of the cell, 0 inside its span: a cell
    // from 40 to 80 and a camera at 100 give 20. Height is left out.
    const float dx = c.x < x0 ? x0 - c.x : (c.x > x0 + landGrid ? c.x - x0 - landGrid : 0.0f);
    const float dz = c.z < z0 ? z0 - c.z : (c.z > z0 + landGrid ? c.z - z0 - landGrid : 0.0f);
    const float d2 = dx * dx + dz * dz;
    const GroundClutterCache& cache = *landscape_.ClutterCache();
    const int perLand = PerLand();
    for (int tz = 0; tz < perLand; ++tz) {
      for (int tx = 0; tx < perLand; ++tx) {
        const GroundClutterCacheItem* const item = cache.WindowItem(landX_ * perLand + tx, landZ_ * perLand + tz);
        if (item == nullptr || item->instances.empty() || scene_.SphereOutside(item->boxCentre, item->halfDiagonal)) {
          continue;
        }
        for (const GroundClutterType* type : item->types) {
          const clutter_drawing::TypeLevels* const levels = LevelsOf(type);
          if (levels == nullptr || levels->switches.empty()) continue;
          // A first level of 2 with three switches uses levels 2 to 4; a level index of 1 then
          // requests 3 and 4.
          const int usedLast = levels->firstLevel + static_cast<int>(levels->switches.size()) - 1;
          const int from = std::clamp(clutter_drawing::LevelIndex(*levels, d2) + levels->firstLevel,
                                      levels->firstLevel, usedLast);
          for (int level = from; level <= usedLast; ++level) engine_.RequestLevel(*type->shape, level);
        }
      }
    }
  }

  // Types are matched by address. Null comes back for a type that DrawGroundClutter left out, such
  // as one without a model, and callers skip it.
  const clutter_drawing::TypeLevels* LevelsOf(const GroundClutterType* type) const {
    for (const clutter_drawing::TypeLevels& levels : parameters_.types) {
      if (levels.type == type) return &levels;
    }
    return nullptr;
  }

  void Accumulate() {
    const Scenery& scenery = landscape_.GetScenery();
    const GroundClutterCache& cache = *landscape_.ClutterCache();
    const float cell = scenery._terrainGrid;
    const Vector3& camera = parameters_.camera;
    const float radius = parameters_.radius;
    const float radius2 = radius * radius;
    // Every run starts from empty lists, one for each used level of each type, so nothing is left
    // over from a list that was not drawn.
    lists_.assign(static_cast<size_t>(parameters_.lists), {});
    const int perLand = PerLand();
    for (int tz = 0; tz < perLand; ++tz) {
      for (int tx = 0; tx < perLand; ++tx) {
        const int x = landX_ * perLand + tx;
        const int z = landZ_ * perLand + tz;
        const float cx = (static_cast<float>(x) + 0.5f) * cell - camera.x;
        const float cz = (static_cast<float>(z) + 0.5f) * cell - camera.z;
        // A cell's corners lie 0.707 cell sizes from its centre, so the full diagonal leaves a
        // margin for instances near the border. The test ignores height; the instances themselves
        // are tested in three dimensions below.
        if (std::sqrt(cx * cx + cz * cz) > cell * 1.4142135f + radius) continue;
        const GroundClutterCacheItem* const item = cache.WindowItem(x, z);
        if (item == nullptr || item->instances.empty()) continue;
        if (scene_.SphereOutside(item->boxCentre, item->halfDiagonal) ||
            scene_.BoxOccluded(item->boxMin, item->boxMax)) {
          continue;
        }
        for (size_t t = 0; t < item->types.size() && t < item->instances.size(); ++t) {
          const GroundClutterType* const type = item->types[t];
          const clutter_drawing::TypeLevels* const levels = LevelsOf(type);
          if (type == nullptr || !type->clutter || levels == nullptr || levels->switches.empty()) continue;
          const float cacheRadius = parameters_.cacheRadius;
          // Both parts are fractions of the prepared radius, not of the drawing radius, so a
          // shorter maximum distance cuts instances off without changing how the others fade.
          const float nearPart = std::min(type->nearDist / cacheRadius, 0.5f);
          const float farPart = std::min(type->farDist / cacheRadius, 1.0f);
          for (const GroundClutterInfo& info : item->instances[t]) {
            const Vector3 offset = info.position - camera;
            const float d2 = offset.Dot(offset);
            if (d2 >= radius2) continue;
            // The instance's random byte spreads the visible distances between near and far, so a
            // type thins out gradually. With a prepared radius of 100, near 30 and far 80, a byte
            // of 51 gives 40.
            const float visible =
                (static_cast<float>(info.random[3]) / 255.0f * (farPart - nearPart) + nearPart) * cacheRadius;
            // This also keeps a visible distance of 0 from reaching the division below.
            if (d2 >= visible * visible) continue;
            // Runs from -1 at the camera through 0 at half the visible distance towards 1 at its
            // end.
            const float fade = 2.0f * std::sqrt(d2) / visible - 1.0f;
            if (fade >= clutter_drawing::kDropFade) continue;
            const float stored = std::max(fade, clutter_drawing::kLowestFade);
            // Fading instances get the level of a greater distance: visible to 40 and 30 away, the
            // fade is 0.5 and the level is chosen as for 60. The drop limit above keeps the
            // divisor from reaching zero.
            const float reach = d2 / ((1.0f - stored) * (1.0f - stored));
            const int level = std::min(clutter_drawing::LevelIndex(*levels, reach),
                                       static_cast<int>(levels->switches.size()) - 1);
            lists_[static_cast<size_t>(levels->firstList + level)].push_back({&info, stored});
          }
        }
      }
    }
  }

  // Each type's lists in table order, 128 instances a draw.
  void DrawLists(int32_t context) {
    constexpr size_t kBatch = 128;
    for (const clutter_drawing::TypeLevels& levels : parameters_.types) {
      for (size_t j = 0; j < levels.switches.size(); ++j) {
        std::vector<Entry>& list = lists_[static_cast<size_t>(levels.firstList) + j];
        if (list.empty()) continue;
        const int level = levels.firstLevel + static_cast<int>(j);
        Shape* const shape = levels.type->shape->LevelShape(level);
        // A level without a shape, or with textures still to load, is left out this time rather
        // than replaced by another level.
        if (shape == nullptr || TexturesLeftToLoad(*shape, 0.0f) > 0) continue;
        ClutterInstancesDraw draw;
        draw.object = levels.type->clutter.Get();
        draw.level = level;
        draw.clipFlags = clutter_drawing::kClipAll;
        draw.pass = parameters_.pass;
        draw.context = context;
        draw.clutterFlag = parameters_.clutterFlag;
        draw.instances.reserve(std::min(list.size(), kBatch));
        for (const Entry& entry : list) {
          ClutterDrawInstance instance;
          // The shared time makes all jobs of one drawing convert their instances for the same
          // moment.
          ConvertToInstance(*entry.info, instance, entry.fade, *levels.type, parameters_.now);
          draw.instances.push_back(instance);
          // A full batch is drawn at once and the same draw object filled again: 300 instances go
          // out as 128, 128 and 44.
          if (draw.instances.size() == kBatch) {
            engine_.DrawClutterInstances(draw);
            draw.instances.clear();
          }
        }
        if (!draw.instances.empty()) engine_.DrawClutterInstances(draw);
        list.clear();
      }
    }
  }

  Landscape& landscape_;
  const GroundScene& scene_;
  GroundEngine& engine_;
  // Only a reference to the caller's local, so a job must finish before DrawGroundClutter returns.
  const clutter_drawing::DrawParameters& parameters_;
  int landX_;
  int landZ_;
  int32_t jobIndex_;
  // Each job has its own lists, so sorting needs no lock between workers.
  std::vector<std::vector<Entry>> lists_;
};

// Works out each type's switch distances once, orders the land cells from far to near and gives
// each its own job, run in turn or in parallel. PrepareGroundClutter must have filled the window
// for the frame; otherwise the valid flag stops it here.
void Landscape::DrawGroundClutter(const GroundScene& scene, GroundEngine& engine, float maxDistance,
                                  bool clutterFlag) {
  const ProfilerScope scope("lDGCl", "Landscape::DrawGroundClutter");
  if (!_clutterCache) return;
  const GroundClutterCache& cache = *_clutterCache;
  if (!cache.valid || cache.WindowRect().Empty()) return;
  clutter_drawing::DrawParameters parameters;
  parameters.cacheRadius = cache.clutterRadius;
  parameters.radius = std::min(cache.clutterRadius, maxDistance);
  parameters.camera = scene.CameraPosition();
  parameters.now = scene.NowSeconds();
  parameters.pass = scene.Pass();
  parameters.clutterFlag = clutterFlag;

  // The level-switch distances of every type with a model.
  const float detail = std::clamp(engine.ObjectDetailFactor(), 0.1f, 0.3f);
  const float projection = scene.ProjectionFactors() * scene.LodFactor();
  for (const GroundClutterType* type : cache.windowTypes) {
    // Types skipped here get no lists, and the jobs pass over their instances because LevelsOf
    // finds nothing.
    if (type == nullptr || !type->clutter || !type->shape) continue;
    const std::pair<int, int> range = type->LevelRange(cache.quality);
    clutter_drawing::TypeLevels levels;
    levels.type = type;
    levels.firstList = parameters.lists;
    levels.firstLevel = range.first;
    const float size = type->shape->meanRadius;
    for (int j = range.first; j < range.first + range.second; ++j) {
      const Shape* const shape = type->shape->LevelShape(j);
      // A missing level counts as one face, the least possible, which also keeps the division
      // below from meeting zero.
      const float faces = shape != nullptr ? static_cast<float>(std::max(shape->FaceCount(), 1)) : 1.0f;
      // The distance is inverse to the face count: if a level of 200 faces takes over at 10, one
      // of 100 faces does at 20. Larger models switch farther out, by the square of their radius.
      levels.switches.push_back(projection * (size * size * detail) / faces * 0.01f);
    }
    // Lists are numbered on across types: three levels and then two give first lists 0 and 3 and a
    // total of 5. The size is read before the move below empties the vector.
    parameters.lists += static_cast<int>(levels.switches.size());
    parameters.types.push_back(std::move(levels));
  }
  if (parameters.lists <= 0) return;

  // The land cells around the camera, from the far side towards it.
  const GridRect& window = cache.WindowRect();
  const float k = _scenery->_invLandGrid;
  const Vector3& camera = parameters.camera;
  // Ends are one past the last cell, hence the 1 added after the floor. Clipping to the window
  // leaves out cells that hold no items.
  const GridRect cells{
      std::max(static_cast<int>(std::floor((camera.x - parameters.radius) * k)), window.xBeg),
      std::max(static_cast<int>(std::floor((camera.z - parameters.radius) * k)), window.zBeg),
      std::min(static_cast<int>(std::floor((camera.x + parameters.radius) * k)) + 1, window.xEnd),
      std::min(static_cast<int>(std::floor((camera.z + parameters.radius) * k)) + 1, window.zEnd)};
  if (cells.Empty()) return;
  const Vector3 direction = scene.CameraDirection();
  std::vector<std::pair<int, int>> walk;
  // The axis the camera looks along most becomes the outer loop, so whole rows follow each other
  // from far to near. Looking towards +x and slightly -z over x 1 to 3 and z 5 to 6, the walk
  // starts (3, 5), (3, 6), (2, 5).
  const bool outerX = std::fabs(direction.x) > std::fabs(direction.z);
  const auto along = [](int begin, int end, bool farFirst, std::vector<int>& out) {
    for (int i = begin; i < end; ++i) out.push_back(i);
    if (farFirst) std::reverse(out.begin(), out.end());
  };
  std::vector<int> xs;
  std::vector<int> zs;
  along(cells.xBeg, cells.xEnd, direction.x > 0.0f, xs);
  along(cells.zBeg, cells.zEnd, direction.z > 0.0f, zs);
  for (const int outer : outerX ? xs : zs) {
    for (const int inner : outerX ? zs : xs) walk.emplace_back(outerX ? outer : inner, outerX ? inner : outer);
  }

  if (engine.DrawingModeFlag()) {
    const int32_t context = engine.OpenContext();
    // The index of -1 is never used, since RunInline opens no context of its own.
    for (const auto& [x, z] : walk) DrawClutterJob(*this, scene, engine, parameters, x, z, -1).RunInline(context);
    engine.EndJobContext(context, "grass");
    return;
  }
  const ProfilerScope jobsScope("mjPrp", "Landscape::DrawGroundClutter jobs");
  // Owns the jobs while the batch below holds bare pointers to them, so it has to outlive
  // ProcessMicroJobs.
  std::vector<std::unique_ptr<DrawClutterJob>> jobs;
  jobs.reserve(walk.size());
  for (const auto& [x, z] : walk) {
    // The index is the job's place in the walk, which BeginJobContext receives whichever worker
    // runs it.
    jobs.push_back(std::make_unique<DrawClutterJob>(*this, scene, engine, parameters, x, z,
                                                    static_cast<int32_t>(jobs.size())));
  }
  const ProfilerScope list("recCB", "MicroJobGrassList::Execute");
  std::vector<IMicroJob*> batch;
  for (const std::unique_ptr<DrawClutterJob>& job : jobs) batch.push_back(job.get());
  // Seven micro job threads and a limit of 4 contexts ask for 4; a limit of 0 still asks for 1.
  engine.BeginParallel(std::min(TheJobManager().MicroJobThreadCount() + 1, std::max(engine.MaxRecordingContexts(), 1)),
                       static_cast<int32_t>(batch.size()));
  TheJobManager().ProcessMicroJobs(batch.data(), static_cast<int32_t>(batch.size()));
  engine.EndParallel();
}

// Splashes are not stored: each unit cell around the camera has one, worked out afresh from the
// cell's hash and the clock. A new round moves it to another place in its cell.
void Landscape::DrawRainClutter(const GroundScene& scene, GroundEngine& engine) {
  const ProfilerScope scope("lDRnC", "Landscape::DrawRainClutter");
  if (!_rainClutter || !_rainClutterShape || _rainClutterShape->LevelCount() == 0) return;
  const float intensity = _weather->Rain() * 0.8f;
  // Because of the factor above, splashes start at a rain value of 0.0625.
  if (intensity < clutter_drawing::kRainMinimum) return;
  const Vector3 camera = scene.CameraPosition();
  const float now = scene.NowSeconds();
  ClutterInstancesDraw draw;
  draw.object = _rainClutter.Get();
  draw.level = 0;
  draw.clipFlags = clutter_drawing::kClipAll;
  draw.pass = scene.Pass();
  const int ci = static_cast<int>(std::floor(camera.x));
  const int cj = static_cast<int>(std::floor(camera.z));
  // Comes to 6, so 13 by 13 cells are looked at.
  const int reach = static_cast<int>(clutter_drawing::kRainRange / 2.0f) + 1;
  for (int j = cj - reach; j <= cj + reach; ++j) {
    for (int i = ci - reach; i <= ci + reach; ++i) {
      const float ox = static_cast<float>(i) + 0.5f - camera.x;
      const float oz = static_cast<float>(j) + 0.5f - camera.z;
      if (ox * ox + oz * oz > 11.0f * 11.0f) continue;
      // Depends on the cell alone, so its time offset and rate stay the same from frame to frame
      // while neighbours run out of step.
      const int32_t s = InterleaveBits(i, j);
      const float t = now - RandomFromSeed(clutter_drawing::SeedPlus(s, 3)) * 10.0f;
      const float rate = RandomFromSeed(clutter_drawing::SeedPlus(s, 5)) * 5.0f + 3.0f;
      const float phase = rate * t;
      const float n = std::floor(phase);
      // The round is hashed in as well, so place and size hold still during one splash and change
      // with the next.
      const int32_t s2 = HashMix3(i, j, clutter_drawing::RoundOf(phase));
      const float x = static_cast<float>(i) + 0.5f + RandomFromSeed(clutter_drawing::SeedPlus(s2, 1)) - 0.5f;
      const float z = static_cast<float>(j) + 0.5f + RandomFromSeed(clutter_drawing::SeedPlus(s2, 2)) - 0.5f;
      float slopeX = 0;
      float slopeZ = 0;
      // Lifted slightly so that the splash does not coincide with the surface.
      const float y = SurfaceYAboveWater(x, z, &slopeX, &slopeZ, nullptr) + 0.001f;
      const Vector3 position(x, y, z);
      const float distance = position.Distance(camera);
      if (distance >= clutter_drawing::kRainRange) continue;
      const float g = std::clamp(2.0f * distance / clutter_drawing::kRainRange - 1.0f, 0.0f, 1.0f);
      // Strength rises from 0 to its peak at mid-round and falls back, which hides the jump to the
      // next place. Phase 10.4 gives 0.8; at distance 7.5 half of that is left, then the rain's
      // intensity scales it.
      const float strength = (1.0f - std::fabs(1.0f - 2.0f * (phase - n))) * (1.0f - g) * intensity;
      if (strength < 0.01f) continue;
      ClutterDrawInstance instance;
      // The up vector is the surface normal built from the slopes, so the splash lies flat on a
      // hillside.
      instance.axes.SetUpAndDirection(Vector3(-slopeX, 1.0f, -slopeZ), Vector3(0, 0, 1));
      const float scale = 3.0f * (RandomFromSeed(clutter_drawing::SeedPlus(s2, 4)) + 1.0f) / 2.0f;
      // Scaling has to follow the orientation, which sets the axes.
      for (int c = 0; c < 9; ++c) instance.axes.m[c] *= scale;
      instance.position = position;
      instance.colour = Color(1.0f, 1.0f, 1.0f, strength);
      instance.lighting = scene.GroundLighting(position);
      instance.objects[0] = instance.objects[1] = _rainClutter.Get();
      draw.instances.push_back(instance);
    }
  }
  if (!draw.instances.empty()) engine.DrawClutterInstances(draw);
}

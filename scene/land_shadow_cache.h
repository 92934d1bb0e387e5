#pragma once
// The terrain's shadow on itself: for square terrain segments around the
// camera, how far each coarse terrain vertex lies below the line of the
// terrain's shadow for the light (-10 where nothing shadows it).
//
// Values are worked out a few rays a frame, nearest unfinished segment
// first, and redone one segment at a time once the time of day has moved
// on by five minutes. A segment still being worked out reads -10 (lit)
// everywhere. Lookups take the cache's lock, so the landscape's meshing
// threads may read; values are written by the main thread's step only, and
// a reader's reference keeps its segment alive through an eviction.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/links/tlink_bidir.h"
#include "core/math/vector3.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"

// The terrain lattice the shadow values sit on: segment rectangles are in
// cells of the fine terrain grid (C metres); values sit on the coarse grid
// (G = C << shift metres); a segment spans n coarse cells.
struct LandShadowGrid {
  float coarseGrid = 50.0f;
  float fineGrid = 50.0f;
  int32_t shift = 0;
  int32_t segmentSize = 8;
  int32_t segmentOffsetZ = 0;
};

// What the cache reads of the world around it.
class LandShadowWorld {
 public:
  virtual ~LandShadowWorld() = default;
  virtual bool HasLandscape() const = 0;
  virtual LandShadowGrid Grid() const = 0;
  // False without a camera.
  virtual bool CameraPosition(Vector3& position) const = 0;
  // The fog's range: how far around the camera segments are kept.
  virtual float ShadowRange() const = 0;
  // The clock's time of day, a fraction of a day.
  virtual float TimeOfDay() const = 0;
  // The shadow depth of coarse vertex (i, j) for the current light.
  virtual float ShadowDepthAt(int32_t i, int32_t j) const = 0;
};

// A fine-grid rectangle, ends included for the coarse vertices it covers.
struct LandShadowRect {
  int32_t x0 = 0;
  int32_t z0 = 0;
  int32_t x1 = 0;
  int32_t z1 = 0;
};

class LandShadowSegment final : public RefCount, public TLinkBidir {
 public:
  static constexpr float kLit = -10.0f;
  static constexpr int32_t kRaysPerStep = 25;

  LandShadowSegment(const LandShadowRect& rect, int32_t shift, int32_t segmentSize);

  const LandShadowRect& Rect() const { return rect_; }
  int32_t Columns() const { return (rect_.x1 - rect_.x0) >> shift_; }
  int32_t Rows() const { return (rect_.z1 - rect_.z0) >> shift_; }
  bool IsComplete() const { return complete_.load(std::memory_order_acquire); }
  // The value at (column, row) of the segment's own grid, clamped to it;
  // -10 while incomplete.
  float Value(int32_t column, int32_t row) const;
  // The bilinear value at a grid point plus fractions, -10 while incomplete.
  float Bilinear(int32_t column, int32_t row, float fu, float fv) const;
  float TimeOfDay() const { return timeOfDay_; }
  size_t Bytes() const { return values_.size() * sizeof(float) + kOverhead; }

  // Up to 25 more vertices; on completion stores the time of day.
  void IncrementalUpdate(const LandShadowWorld& world);
  // Zeroes the values and starts over.
  void ResetValues();

 private:
  static constexpr size_t kOverhead = 96;

  LandShadowRect rect_;
  int32_t shift_;
  int32_t column_ = 0;
  int32_t row_ = 0;
  // Published once every value is written, for readers on other threads.
  std::atomic<bool> complete_{false};
  float timeOfDay_ = 0.0f;
  int32_t stride_;
  std::vector<float> values_;
};

// Segments by their rectangle's origin, in buckets by
// ((z0 x 65536) XOR x0) mod the bucket count.
class LandShadowIndex {
 public:
  static constexpr uint32_t kInitialBuckets = 15;

  LandShadowSegment* Find(int32_t x0, int32_t z0) const;
  void Add(LandShadowSegment& segment);
  void Remove(const LandShadowSegment& segment);
  void Clear();
  int32_t Count() const { return count_; }
  uint32_t BucketCount() const { return static_cast<uint32_t>(buckets_.size()); }

 private:
  static uint32_t Hash(int32_t x0, int32_t z0) {
    return (static_cast<uint32_t>(z0) * 65536u) ^ static_cast<uint32_t>(x0);
  }
  void Rebuild(uint32_t buckets);

  std::vector<std::vector<LandShadowSegment*>> buckets_{kInitialBuckets};
  int32_t count_ = 0;
};

class LandscapeShadowMapCache final : public MemoryFreeOnDemandHelper {
 public:
  enum class State : int32_t { Waiting = 0, Choosing = 1, Updating = 2 };
  // A refresh is due once the light has moved on by five minutes.
  static constexpr float kRefreshAge = 1.0f / 288.0f;

  // Registers with the free-on-demand passes when asked (the Scene's does).
  LandscapeShadowMapCache(const LandShadowWorld& world, bool registerFreeOnDemand);
  ~LandscapeShadowMapCache() override;
  LandscapeShadowMapCache(const LandscapeShadowMapCache&) = delete;
  LandscapeShadowMapCache& operator=(const LandscapeShadowMapCache&) = delete;

  // The segment of the fine rectangle: found, made, or the lit fallback
  // for a rectangle outside the cache rectangle.
  Ref<LandShadowSegment> GetSegment(const LandShadowRect& rect);
  // The per-frame step.
  void IncrementalUpdate();
  void UpdateRectangle();
  // The limit, the rectangle and the fallback for segments of the size in
  // metres; the refresh candidate is dropped.
  void Reset(float segmentMetres);
  // Every segment dropped, or only its values started over.
  void Flush(bool dropAll);

  // The coarse-cell rectangle segments are made in ({0, 0, -1, -1}: none).
  const LandShadowRect& CacheRect() const { return cacheRect_; }
  int32_t SegmentLimit() const { return segmentLimit_; }
  int32_t SegmentCount() const;
  State CurrentState() const { return state_; }
  const LandShadowSegment* Active() const { return active_.Get(); }
  const LandShadowSegment* RefreshCandidate() const { return refreshCandidate_.Get(); }
  const LandShadowSegment* Fallback() const { return fallback_.Get(); }
  const LandShadowWorld& World() const { return world_; }

  float Priority() const override { return 0.3f; }
  void GetName(RString& out) const override;
  size_t MemoryControlled() const override;
  size_t MemoryControlledRecent() const override { return 0; }
  size_t FreeOneItem() override;

 private:
  void DropLeastRecent();
  void ChooseNext();
  void ChooseRefreshCandidate();
  LandShadowSegment* AsSegment(TLinkBidir* link) const {
    return static_cast<LandShadowSegment*>(link);
  }

  const LandShadowWorld& world_;
  // Least recently used first; the list holds a reference to each.
  TListBidirHead segments_;
  LandShadowIndex index_;
  int32_t segmentLimit_ = 500;
  LandShadowRect cacheRect_{0, 0, -1, -1};
  State state_ = State::Waiting;
  mutable std::mutex lock_;
  Ref<LandShadowSegment> active_;
  Ref<LandShadowSegment> refreshCandidate_;
  Ref<LandShadowSegment> fallback_;
};

// What the Scene answers the landscape's drawing from the cache.
namespace land_shadow {

// Bilinear depth at coarse coordinates (u, v).
float Depth(LandscapeShadowMapCache& cache, float u, float v);
// 1 for lit, down to 0.2 for a point deep in the terrain's shadow; the
// point's height above the terrain (terrainHeight at its x, z) lifts it out.
float Factor(LandscapeShadowMapCache& cache, const Vector3& point, float terrainHeight);
// The depth at each point (relative to the rectangle's segment centre).
void FillDepths(LandscapeShadowMapCache& cache, const LandShadowRect& rect, const Vector3* points,
                float* depths, int32_t count);
// The depth at every 2^step-th fine vertex of the rectangle, row by row.
void FillBlock(LandscapeShadowMapCache& cache, const LandShadowRect& rect, int32_t step,
               float* depths);

}  // namespace land_shadow

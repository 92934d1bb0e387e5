/*
 * Keeps terrain shadow depths in square segments of samples, worked out a bounded number of rays
 * at a time and read as lit until complete. The queries at the end fetch segments through
 * GetSegment, which makes the missing ones near the camera and sets the state to Choosing. The
 * cache's IncrementalUpdate then picks the nearest incomplete segment, casts its rays over as many
 * calls as needed, and waits once none is left, until the stalest one has aged enough to redo. The
 * lock covers the segment list, index and state, but not the ray casting.
 */
#include "scene/land_shadow_cache.h"

#include <algorithm>
#include <cmath>

#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "landscape/terrain_grid.h"

namespace {

// Aligns down to a multiple of n (n > 0), also for negative values.
int32_t AlignDown(int32_t value, int32_t n) {
  const int32_t remainder = value % n;
  // The remainder takes the sign of the value, so negatives need one more n: -5 with n = 4 leaves
  // -1 and gives -8, not -4.
  return remainder < 0 ? value - remainder - n : value - remainder;
}

// The bilinear blend of the four corners with fractions (fu, fv).
float Blend(float a, float b, float c, float e, float fu, float fv) {
  return ((1.0f - fv) * a + fv * c) * (1.0f - fu) + (1.0f - fv) * b * fu + fv * e * fu;
}

// Grid index and fraction from a coordinate in cells, clamped to [0, last].
void ClampedCell(float coordinate, int32_t base, int32_t last, int32_t& index, float& fraction) {
  const int32_t cell = NearestCell(coordinate - 0.5f);
  index = base + cell;
  fraction = coordinate - static_cast<float>(cell);
  if (index < 0) {
    index = 0;
    fraction = 0.0f;
  } else if (index >= last) {
    // The far edge is given as the last cell with fraction 1, so that the blend lands on the last
    // sample: with last = 10, an index of 10 becomes 9 and 1.
    index = std::max(last - 1, 0);
    fraction = last > 0 ? 1.0f : 0.0f;
  }
}

}  // namespace

// --- the segment ------------------------------------------------------------------------------

LandShadowSegment::LandShadowSegment(const LandShadowRect& rect, int32_t shift, int32_t segmentSize)
    : rect_(rect),
      shift_(std::max(shift, 0)),
      stride_(std::max(segmentSize, 0) + 1),
      values_(static_cast<size_t>(stride_) * static_cast<size_t>(stride_), 0.0f) {}

float LandShadowSegment::Value(int32_t column, int32_t row) const {
  if (!IsComplete()) return kLit;
  const int32_t last = stride_ - 1;
  column = std::clamp(column, 0, last);
  row = std::clamp(row, 0, last);
  return values_[static_cast<size_t>(row) * static_cast<size_t>(stride_) +
                 static_cast<size_t>(column)];
}

float LandShadowSegment::Bilinear(int32_t column, int32_t row, float fu, float fv) const {
  if (!IsComplete()) return kLit;
  const int32_t last = stride_ - 1;
  // On the last column or row the neighbour is the sample itself, so the blend stays inside the
  // grid.
  const int32_t nextColumn = std::min(column + 1, last);
  const int32_t nextRow = std::min(row + 1, last);
  return Blend(Value(column, row), Value(nextColumn, row), Value(column, nextRow),
               Value(nextColumn, nextRow), fu, fv);
}

// Casts at most kRaysPerStep rays, row by row, and resumes at column_ and row_ on the next call.
// Both ends of a row are sampled, so 32 columns take 33 rays.
void LandShadowSegment::IncrementalUpdate(const LandShadowWorld& world) {
  const ProfilerScope scope("shdCl", "LandShadowSegment::IncrementalUpdate");
  // A rectangle wider than the grid is worked out over the grid only.
  const int32_t last = stride_ - 1;
  const int32_t columns = std::clamp(Columns(), 0, last);
  const int32_t rows = std::clamp(Rows(), 0, last);
  const int32_t originX = rect_.x0 >> shift_;
  const int32_t originZ = rect_.z0 >> shift_;
  for (int32_t ray = 0; ray < kRaysPerStep && row_ <= rows; ++ray) {
    values_[static_cast<size_t>(row_) * static_cast<size_t>(stride_) +
            static_cast<size_t>(column_)] = world.ShadowDepthAt(originX + column_, originZ + row_);
    if (++column_ > columns) {
      column_ = 0;
      ++row_;
    }
  }
  if (row_ > rows) {
    // Complete reads the rectangle's own row count: mark it past that.
    row_ = std::max(row_, Rows() + 1);
    // The time is written before the release store, so a thread that sees the flag through an
    // acquiring load also sees the time and the finished values.
    timeOfDay_ = world.TimeOfDay();
    complete_.store(true, std::memory_order_release);
  }
}

void LandShadowSegment::ResetValues() {
  // The flag falls first, so that reads finding it down answer lit while the values are cleared.
  // The cursor returns to the first sample; timeOfDay_ keeps its old value until the next
  // completion.
  complete_.store(false, std::memory_order_release);
  std::fill(values_.begin(), values_.end(), 0.0f);
  column_ = 0;
  row_ = 0;
}

// --- the index --------------------------------------------------------------------------------

LandShadowSegment* LandShadowIndex::Find(int32_t x0, int32_t z0) const {
  // The corner alone identifies a segment; x1 and z1 are not compared.
  for (LandShadowSegment* const segment : buckets_[Hash(x0, z0) % BucketCount()]) {
    if (segment->Rect().x0 == x0 && segment->Rect().z0 == z0) return segment;
  }
  return nullptr;
}

void LandShadowIndex::Add(LandShadowSegment& segment) {
  const uint32_t count = static_cast<uint32_t>(count_) + 1;
  const uint32_t buckets = BucketCount();
  // Holds the load at four segments per bucket at most. The loop's bound 8a - 4 is four times the
  // new bucket count 2a - 1: from 15 buckets, a 61st segment gives a = 16 and 31 buckets, enough
  // for 124. A duplicate corner is not looked for here; GetSegment calls Find first.
  if (count > 4 * buckets) {
    uint32_t a = buckets + 1;
    while (8 * a - 4 < count) a *= 2;
    Rebuild(2 * a - 1);
  }
  std::vector<LandShadowSegment*>& bucket =
      buckets_[Hash(segment.Rect().x0, segment.Rect().z0) % BucketCount()];
  if (bucket.size() == bucket.capacity()) bucket.reserve(std::max<size_t>(2 * bucket.size(), 1));
  bucket.push_back(&segment);
  count_ += 1;
}

void LandShadowIndex::Remove(const LandShadowSegment& segment) {
  std::vector<LandShadowSegment*>& bucket =
      buckets_[Hash(segment.Rect().x0, segment.Rect().z0) % BucketCount()];
  const auto found = std::find(bucket.begin(), bucket.end(), &segment);
  if (found == bucket.end()) return;
  bucket.erase(found);
  // The last removal also shrinks the table back to its initial buckets.
  if (--count_ == 0) Clear();
}

// Forgets the pointers without releasing anything: the references belong to the cache's list.
void LandShadowIndex::Clear() {
  buckets_.assign(kInitialBuckets, {});
  count_ = 0;
}

void LandShadowIndex::Rebuild(uint32_t buckets) {
  std::vector<std::vector<LandShadowSegment*>> old(buckets);
  old.swap(buckets_);
  for (const std::vector<LandShadowSegment*>& bucket : old) {
    for (LandShadowSegment* const segment : bucket) {
      buckets_[Hash(segment->Rect().x0, segment->Rect().z0) % buckets].push_back(segment);
    }
  }
}

// --- the cache --------------------------------------------------------------------------------

LandscapeShadowMapCache::LandscapeShadowMapCache(const LandShadowWorld& world,
                                                 bool registerFreeOnDemand)
    : world_(world) {
  const LandShadowGrid grid = world_.Grid();
  // The fallback joins neither the list nor the index, so no update step ever picks it and it goes
  // on reading as lit.
  fallback_ =
      new LandShadowSegment(LandShadowRect{-100, -100, -100, -100}, grid.shift, grid.segmentSize);
  if (registerFreeOnDemand) RegisterFreeOnDemand(this);
}

LandscapeShadowMapCache::~LandscapeShadowMapCache() {
  active_.Free();
  refreshCandidate_.Free();
  fallback_.Free();
  const std::lock_guard guard(lock_);
  // The index holds plain pointers, so it is emptied before the segments lose the list's
  // reference.
  index_.Clear();
  while (TLinkBidir* const link = segments_.First()) {
    link->Unlink();
    AsSegment(link)->Release();
  }
}

void LandscapeShadowMapCache::GetName(RString& out) const {
  out = "LandShadowMapCache";
}

size_t LandscapeShadowMapCache::MemoryControlled() const {
  const std::lock_guard guard(lock_);
  size_t total = 0;
  for (TLinkBidir* link = segments_.First(); link != nullptr; link = segments_.After(link)) {
    total += AsSegment(link)->Bytes();
  }
  return total;
}

int32_t LandscapeShadowMapCache::SegmentCount() const {
  const std::lock_guard guard(lock_);
  return index_.Count();
}

// The caller holds the lock. The front is the least recently used segment, because GetSegment
// moves each one it finds to the back. The index needs the segment's corner to remove it, so
// Release comes last; a query or active_ still holding a reference keeps the segment alive.
void LandscapeShadowMapCache::DropLeastRecent() {
  TLinkBidir* const link = segments_.First();
  if (link == nullptr) return;
  LandShadowSegment* const segment = AsSegment(link);
  link->Unlink();
  index_.Remove(*segment);
  segment->Release();
}

size_t LandscapeShadowMapCache::FreeOneItem() {
  const std::lock_guard guard(lock_);
  TLinkBidir* const link = segments_.First();
  if (link == nullptr) return 0;
  const size_t bytes = AsSegment(link)->Bytes();
  DropLeastRecent();
  return bytes;
}

Ref<LandShadowSegment> LandscapeShadowMapCache::GetSegment(const LandShadowRect& rect) {
  const LandShadowGrid grid = world_.Grid();
  const std::lock_guard guard(lock_);
  if (LandShadowSegment* const found = index_.Find(rect.x0, rect.z0)) {
    found->Unlink();
    segments_.Append(*found);
    return Ref<LandShadowSegment>(found);
  }
  // The rectangle is brought to coarse cells and must overlap the cache's by more than an edge:
  // 20..30 against 10..20 gives 20 >= 20 and counts as apart. Segments already cached were
  // returned above, without this test.
  const int32_t s = std::max(grid.shift, 0);
  const bool xApart =
      std::max(rect.x0 >> s, cacheRect_.x0) >= std::min(rect.x1 >> s, cacheRect_.x1);
  const bool zApart =
      std::max(rect.z0 >> s, cacheRect_.z0) >= std::min(rect.z1 >> s, cacheRect_.z1);
  if (xApart || zApart) return fallback_;
  if (index_.Count() >= segmentLimit_) DropLeastRecent();
  LandShadowSegment* const segment = new LandShadowSegment(rect, s, grid.segmentSize);
  // This reference is the list's own, given back by DropLeastRecent, Flush or the destructor.
  segment->AddRef();
  segments_.Append(*segment);
  index_.Add(*segment);
  // This also interrupts a segment being updated, so that a nearer new one can go first; the
  // interrupted one keeps its cursor and resumes when chosen again.
  state_ = State::Choosing;
  return Ref<LandShadowSegment>(segment);
}

void LandscapeShadowMapCache::UpdateRectangle() {
  Vector3 camera;
  // Without a camera this inverted rectangle overlaps nothing, so GetSegment makes no new segments
  // and answers with the fallback.
  LandShadowRect rect{0, 0, -1, -1};
  if (world_.CameraPosition(camera)) {
    const float range = world_.ShadowRange();
    const float inverse = 1.0f / world_.Grid().coarseGrid;
    rect = {NearestCell((camera.x - range) * inverse - 0.5f),
            NearestCell((camera.z - range) * inverse - 0.5f),
            NearestCell((camera.x + range) * inverse + 0.5f),
            NearestCell((camera.z + range) * inverse + 0.5f)};
  }
  const std::lock_guard guard(lock_);
  cacheRect_ = rect;
}

void LandscapeShadowMapCache::Reset(float segmentMetres) {
  const float range = world_.ShadowRange();
  const int32_t k = segmentMetres > 0.0f ? NearestCell(range / segmentMetres + 0.5f) : 0;
  UpdateRectangle();
  const LandShadowGrid grid = world_.Grid();
  const int32_t side = (grid.segmentSize << std::max(grid.shift, 0)) - 100;
  const Ref<LandShadowSegment> fallback =
      new LandShadowSegment(LandShadowRect{-100, -100, side, side}, grid.shift, grid.segmentSize);
  const std::lock_guard guard(lock_);
  // Room for four times the square of segments around the camera, and never below 800: k = 10
  // gives 441 and a limit of 1764, while k = 5 gives 121, raised to 200.
  segmentLimit_ = 4 * std::max((2 * k + 1) * (2 * k + 1), 200);
  fallback_ = fallback;
  refreshCandidate_.Free();
}

void LandscapeShadowMapCache::Flush(bool dropAll) {
  if (world_.HasLandscape()) {
    const LandShadowGrid grid = world_.Grid();
    // Called before the lock is taken below, since Reset takes it itself.
    Reset(static_cast<float>(grid.segmentSize) * grid.coarseGrid);
  }
  const std::lock_guard guard(lock_);
  if (dropAll) {
    index_.Clear();
    while (TLinkBidir* const link = segments_.First()) {
      link->Unlink();
      AsSegment(link)->Release();
    }
    // Nothing left to work on until a segment is asked for.
    active_.Free();
    state_ = State::Waiting;
    return;
  }
  for (TLinkBidir* link = segments_.First(); link != nullptr; link = segments_.After(link)) {
    AsSegment(link)->ResetValues();
  }
  // Started over, the kept segments are worked out again: a waiting cache
  // would otherwise read them lit until a new segment is asked for.
  if (!segments_.Empty()) state_ = State::Choosing;
}

void LandscapeShadowMapCache::ChooseRefreshCandidate() {
  const float now = world_.TimeOfDay();
  LandShadowSegment* candidate = nullptr;
  // Walked from the most recently used back; the strict comparison lets the more recent segment
  // win a tie. An empty list leaves no candidate.
  for (TLinkBidir* link = segments_.Last(); link != nullptr; link = segments_.Before(link)) {
    LandShadowSegment* const segment = AsSegment(link);
    if (candidate == nullptr ||
        std::fabs(segment->TimeOfDay() - now) > std::fabs(candidate->TimeOfDay() - now)) {
      candidate = segment;
    }
  }
  refreshCandidate_ = candidate;
}

// The caller holds the lock, which keeps the plain pointers gathered here valid until active_
// takes its reference.
void LandscapeShadowMapCache::ChooseNext() {
  std::vector<LandShadowSegment*> incomplete;
  for (TLinkBidir* link = segments_.First(); link != nullptr; link = segments_.After(link)) {
    if (!AsSegment(link)->IsComplete()) incomplete.push_back(AsSegment(link));
  }
  if (incomplete.empty()) {
    ChooseRefreshCandidate();
    state_ = State::Waiting;
    active_.Free();
    return;
  }
  Vector3 camera;
  if (!world_.CameraPosition(camera)) camera = Vector3(0, 0, 0);
  const float fine = world_.Grid().fineGrid;
  const auto distance2 = [&](const LandShadowSegment* segment) {
    const LandShadowRect& r = segment->Rect();
    // The segment's middle in world units: x0 = 128, x1 = 256 and a fine grid of 5 give 192 * 5 =
    // 960.
    const float dx = static_cast<float>(r.x0 + r.x1) * 0.5f * fine - camera.x;
    const float dz = static_cast<float>(r.z0 + r.z1) * 0.5f * fine - camera.z;
    return dx * dx + dz * dz;
  };
  const auto nearest =
      std::min_element(incomplete.begin(), incomplete.end(),
                       [&](const auto* a, const auto* b) { return distance2(a) < distance2(b); });
  active_ = *nearest;
  state_ = State::Updating;
}

void LandscapeShadowMapCache::IncrementalUpdate() {
  UpdateRectangle();
  Ref<LandShadowSegment> work;
  {
    // The state changes under the lock that lookups take; the rays are
    // cast outside it.
    const std::lock_guard guard(lock_);
    if (state_ == State::Waiting) {
      if (refreshCandidate_ == nullptr ||
          !(std::fabs(world_.TimeOfDay() - refreshCandidate_->TimeOfDay()) > kRefreshAge)) {
        return;
      }
      // Now incomplete, the candidate is found by ChooseNext in this same call.
      refreshCandidate_->ResetValues();
      refreshCandidate_.Free();
      state_ = State::Choosing;
    }
    if (state_ == State::Choosing) ChooseNext();
    if (state_ == State::Updating) work = active_;
  }
  if (work == nullptr) return;
  work->IncrementalUpdate(world_);
  if (!work->IsComplete()) return;
  const std::lock_guard guard(lock_);
  // The lock was open during the ray casting, so a flush or another choice may have replaced
  // active_; the state then stays as that left it.
  if (active_.Get() == work.Get()) {
    state_ = State::Choosing;
    active_.Free();
  }
}

// --- the Scene's queries ----------------------------------------------------------------------

namespace land_shadow {

float Depth(LandscapeShadowMapCache& cache, float u, float v) {
  const LandShadowGrid grid = cache.World().Grid();
  const int32_t n = std::max(grid.segmentSize, 1);
  const int32_t s = std::max(grid.shift, 0);
  const int32_t i = NearestCell(u - 0.5f);
  const int32_t j = NearestCell(v - 0.5f);
  const int32_t oi = AlignDown(i, n);
  // The rows of segments start at segmentOffsetZ: with n = 32 and an offset of 4, j = 2 aligns -2
  // down to -32 and gives -28, so the local row is 30.
  const int32_t oj = AlignDown(j - grid.segmentOffsetZ, n) + grid.segmentOffsetZ;
  const Ref<LandShadowSegment> segment =
      cache.GetSegment(LandShadowRect{oi << s, oj << s, (oi + n) << s, (oj + n) << s});
  return segment->Bilinear(i - oi, j - oj, u - static_cast<float>(i), v - static_cast<float>(j));
}

float Factor(LandscapeShadowMapCache& cache, const Vector3& point, float terrainHeight) {
  const LandShadowGrid grid = cache.World().Grid();
  float depth = Depth(cache, point.x / grid.coarseGrid, point.z / grid.coarseGrid);
  if (depth > 0.0f) depth -= point.y - terrainHeight;
  // Shadow deepens linearly from 1 to 0.2 over this depth. With a fine grid of 5 it is 1, so a
  // depth of 0.5 gives 0.6, and a point 0.3 above the terrain has 0.2 left and gets 0.84.
  const float full = 0.2f * grid.fineGrid;
  if (depth <= 0.0f) return 1.0f;
  if (depth >= full) return 0.2f;
  return 1.0f + (depth / full) * (0.2f - 1.0f);
}

void FillDepths(LandscapeShadowMapCache& cache, const LandShadowRect& rect, const Vector3* points,
                float* depths, int32_t count) {
  const LandShadowGrid grid = cache.World().Grid();
  const Ref<LandShadowSegment> segment = cache.GetSegment(rect);
  if (!segment->IsComplete()) {
    std::fill(depths, depths + std::max(count, 0), LandShadowSegment::kLit);
    return;
  }
  const float inverse = 1.0f / grid.coarseGrid;
  const int32_t lastColumn = std::max(segment->Columns(), 0);
  const int32_t lastRow = std::max(segment->Rows(), 0);
  for (int32_t k = 0; k < count; ++k) {
    int32_t column = 0;
    int32_t row = 0;
    float fu = 0.0f;
    float fv = 0.0f;
    // The points are measured from the middle of the segment: with 32 columns and a coarse grid of
    // 10, x = 25 is 2.5 cells, giving column 18 and fraction 0.5.
    ClampedCell(points[k].x * inverse, lastColumn / 2, lastColumn, column, fu);
    ClampedCell(points[k].z * inverse, lastRow / 2, lastRow, row, fv);
    depths[k] = segment->Bilinear(column, row, fu, fv);
  }
}

void FillBlock(LandscapeShadowMapCache& cache, const LandShadowRect& rect, int32_t step,
               float* depths) {
  const LandShadowGrid grid = cache.World().Grid();
  const Ref<LandShadowSegment> segment = cache.GetSegment(rect);
  const int32_t s = std::max(grid.shift, 0);
  // The step is a power of two in fine cells. A rectangle 128 wide with step 2 yields 33 columns,
  // and depths must hold columns times rows values. With a shift of 3, column 3 lies at 12 / 8 =
  // 1.5 coarse cells: sample 1, fraction 0.5.
  const int32_t t = std::clamp(step, 0, 30);
  const int32_t columns = std::max((rect.x1 - rect.x0) >> t, 0) + 1;
  const int32_t rows = std::max((rect.z1 - rect.z0) >> t, 0) + 1;
  const bool complete = segment->IsComplete();
  const float perCoarse = 1.0f / static_cast<float>(1 << s);
  size_t out = 0;
  for (int32_t row = 0; row < rows; ++row) {
    const float v = static_cast<float>(row << t) * perCoarse;
    const int32_t j = static_cast<int32_t>(std::floor(v));
    for (int32_t column = 0; column < columns; ++column) {
      const float u = static_cast<float>(column << t) * perCoarse;
      const int32_t i = static_cast<int32_t>(std::floor(u));
      depths[out++] =
          complete ? segment->Bilinear(i, j, u - static_cast<float>(i), v - static_cast<float>(j))
                   : LandShadowSegment::kLit;
    }
  }
}

}  // namespace land_shadow

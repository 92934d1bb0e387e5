/*
 * Scatters clutter over a repeating grid, one type and one position per cell drawn from a seeded
 * hash, and can paint the result as a density texture. A map has no cells until they are
 * generated, which PosMapCache::Use does, and the cache can give up the oldest map's data again;
 * the same seed and clutter list then bring the same cells back. Readers therefore go through Use
 * before asking a map for types or positions, as GetMipmapData does. GroundClutterPosMaps takes
 * its listed maps off the cache when it is destroyed.
 */
#include "landscape/clutter_maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "core/random/integer_hash.h"
#include "landscape/landscape.h"

namespace clutter_maps {

// The squared distance along one wrapped axis of a map of the size.
float WrappedDistance(float c, float p, float size) {
  // Returned unsquared; DensityAt does the squaring. On a map of 10, from 0.2 to 9.8 is 0.4 across
  // the seam, not 9.6.
  return std::min({std::fabs(c - p), std::fabs(c - p - size), std::fabs(c - p + size)});
}

int Wrapped(int index, int size) {
  // The remainder keeps the sign of the index, so -1 on a size of 10 stays -1 and is lifted to 9.
  // The size must not be 0.
  const int r = index % size;
  return r < 0 ? r + size : r;
}

}  // namespace clutter_maps

int ClutterTextureSide(int cells) {
  if (cells <= 0) return 1;
  int side = 1;
  while (side < cells) side *= 2;
  return side;
}

GroundClutterPosMap::GroundClutterPosMap(int width, int height, int32_t seed, std::vector<SurfaceClutter> clutter)
    : width_(width), height_(height), seed_(seed), clutter_(std::move(clutter)) {}

void GroundClutterPosMap::Generate() {
  if (generated_) return;
  const ProfilerScope scope("grGen", "GroundClutterPosMap::Generate");
  const size_t cells = static_cast<size_t>(std::max(width_, 0)) * static_cast<size_t>(std::max(height_, 0));
  positions_.assign(cells, Position{});
  types_.assign(cells, int8_t{-1});
  for (int z = 0; z < height_; ++z) {
    for (int x = 0; x < width_; ++x) {
      const int32_t h = HashMix3(x, z, seed_);
      const float r = RandomFromSeed(h);
      int8_t type = -1;
      // The probabilities act as rising thresholds: with 0.2 and 0.5 a draw of 0.35 takes the
      // second entry, and a draw above the last leaves the cell bare.
      for (const SurfaceClutter& entry : clutter_) {
        if (r <= entry.probability) {
          // Types are kept in a signed byte, so an index outside 0 to 127 counts as none.
          type = entry.index >= 0 && entry.index <= 127 ? static_cast<int8_t>(entry.index) : int8_t{-1};
          break;
        }
      }
      types_[Index(x, z)] = type;
      positions_[Index(x, z)] = Position{RandomFromSeed(h + 1), RandomFromSeed(h + 2)};
    }
  }
  generated_ = true;
}

void GroundClutterPosMap::FreeData() {
  generated_ = false;
  positions_ = {};
  types_ = {};
}

PosMapCache::PosMapCache() { RegisterFreeOnDemand(this); }

PosMapCache::~PosMapCache() { maps_.Forget(); }

void PosMapCache::Use(GroundClutterPosMap& map) {
  // Comes before the map is listed, so that MemorySize is asked of a filled map.
  map.Generate();
  maps_.Use(map, [&map] { return map.MemorySize(); });
}

void PosMapCache::Forget(GroundClutterPosMap& map) { maps_.Leave(map); }

size_t PosMapCache::FreeOneItem() {
  GroundClutterPosMap* const oldest = maps_.Oldest();
  if (oldest == nullptr) return 0;
  const size_t size = static_cast<size_t>(maps_.Leave(*oldest));
  oldest->FreeData();
  return size;
}

void PosMapCache::GetName(RString& out) const { out = "Clutter Map"; }

GroundClutterTextureSource::GroundClutterTextureSource(Ref<GroundClutterPosMap> map, const Landscape& landscape,
                                                       PosMapCache& cache)
    : map_(std::move(map)), landscape_(landscape), cache_(cache) {
  width_ = ClutterTextureSide(3 * map_->Width());
  height_ = ClutterTextureSide(3 * map_->Height());
  levels_ = 0;
  // Counts halvings until the longer side is 1, so the level of one texel is left out: a side of
  // 64 gives 6 levels.
  for (int side = std::max(width_, height_); side > 1; side /= 2) ++levels_;
}

bool GroundClutterTextureSource::Init(PacLevelMem* levels, int maxLevels) {
  const int count = std::min(levels_, maxLevels);
  for (int i = 0; i < count; ++i) {
    PacLevelMem& level = levels[i];
    level = PacLevelMem{};
    int32_t width = 0;
    int32_t height = 0;
    MipSize(i, width, height);
    level.width = static_cast<int16_t>(width);
    level.height = static_cast<int16_t>(height);
    level.srcFormat = level.dstFormat = static_cast<int8_t>(kFormat);
  }
  return true;
}

void GroundClutterTextureSource::MipSize(int32_t level, int32_t& width, int32_t& height) const {
  // The clamp keeps the shift within the width of an int, and the lower bound of 1 holds the
  // shorter side when the map is not square.
  width = std::max(width_ >> std::clamp(level, 0, 30), 1);
  height = std::max(height_ >> std::clamp(level, 0, 30), 1);
}

uint8_t GroundClutterTextureSource::DensityAt(float cx, float cz) const {
  using namespace clutter_maps;
  const GroundClutterPosMap& map = *map_;
  const int mapWidth = map.Width();
  const int mapHeight = map.Height();
  // Picks the two nearest cells on each axis: 3.2 looks at cells 2 and 3, 3.7 at 3 and 4.
  const int nearX = static_cast<int>(std::nearbyint(cx));
  const int nearZ = static_cast<int>(std::nearbyint(cz));
  float best = -1.0f;
  for (int z = nearZ - 1; z <= nearZ; ++z) {
    for (int x = nearX - 1; x <= nearX; ++x) {
      const int wx = Wrapped(x, mapWidth);
      const int wz = Wrapped(z, mapHeight);
      const int type = map.TypeAt(wx, wz);
      if (type < 0 || landscape_.IsSmallClutter(type)) continue;
      const GroundClutterPosMap::Position p = map.PositionAt(wx, wz);
      const float dx = WrappedDistance(cx, static_cast<float>(x) + p.u, static_cast<float>(mapWidth));
      const float dz = WrappedDistance(cz, static_cast<float>(z) + p.v, static_cast<float>(mapHeight));
      const float d = dx * dx + dz * dz;
      if (best < 0.0f || d < best) best = d;
    }
  }
  if (best < 0.0f) return 0;
  // Full up to a distance of 0.75 cells, then falling to 0 at 1: a distance of 0.9 gives 102.
  return static_cast<uint8_t>(std::clamp(std::nearbyint(std::max(1.0f - std::sqrt(best), 0.0f) * 1020.0f), 0.0f, 255.0f));
}

bool GroundClutterTextureSource::GetMipmapData(int width, int height, int32_t format, std::span<uint8_t> out) const {
  LstF("GroundClutterTextureSource::GetMipmapData not thread safe - fix before using again");
  const size_t texelBytes = format == kFormat ? 4 : format == kFormat16 ? 2 : 0;
  if (texelBytes == 0 || width <= 0 || height <= 0) return false;
  if (out.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * texelBytes) return false;
  cache_.Use(*map_);
  // Must come before DensityAt, whose wrapping would divide by a zero size.
  if (map_->Width() <= 0 || map_->Height() <= 0) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    return true;
  }
  for (int i = 0; i < height; ++i) {
    for (int k = 0; k < width; ++k) {
      const float cx = (static_cast<float>(k) + 0.5f) / static_cast<float>(width) * static_cast<float>(map_->Width());
      const float cz = (static_cast<float>(i) + 0.5f) / static_cast<float>(height) * static_cast<float>(map_->Height());
      const uint8_t value = DensityAt(cx, cz);
      std::memset(&out[(static_cast<size_t>(i) * static_cast<size_t>(width) + k) * texelBytes], value, texelBytes);
    }
  }
  return true;
}

GroundClutterPosMaps::~GroundClutterPosMaps() {
  for (Ref<GroundClutterPosMapWithTex>& slot : slots) {
    // A texture source holds a reference to its map, so the textures of all slots are let go
    // before the first map is released.
    if (slot) slot->densityTexture = nullptr;
  }
  for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
    // A listed map's cache is still there: a cache unlists its maps when
    // it goes.
    if (*slot && FramedIdleList<GroundClutterPosMap>::Contains(**slot) && cache_ != nullptr) cache_->Forget(**slot);
    *slot = nullptr;
  }
}

#pragma once
// Where ground clutter may stand: for each layer of a layered terrain
// material, a square map of clutter cells holding the clutter type chosen
// in each cell and the candidate position inside it. Every value comes
// from seeded hashes of the cell, so the data may be dropped under memory
// pressure and made again identically. A map of tall clutter also gives a
// grass-density texture. The maps are made at world load; their data is
// generated only when clutter is computed, which the server never does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/containers/framed_idle_list.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"
#include "textures/texture.h"
#include "textures/texture_source.h"

class Landscape;
class PosMapCache;

class GroundClutterPosMap : public RefCount, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  struct Position {
    float u = 0;
    float v = 0;
  };

  GroundClutterPosMap(int width, int height, int32_t seed, std::vector<SurfaceClutter> clutter);

  // Fills both grids unless they are filled.
  void Generate();
  bool IsGenerated() const { return generated_; }
  // Empties both grids; the next use generates them again.
  void FreeData();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int32_t Seed() const { return seed_; }
  const std::vector<SurfaceClutter>& Clutter() const { return clutter_; }
  // The clutter index chosen in cell (x, z), -1 for none; the candidate
  // position inside the cell in cell units. Only while generated.
  int8_t TypeAt(int x, int z) const { return types_[Index(x, z)]; }
  Position PositionAt(int x, int z) const { return positions_[Index(x, z)]; }
  size_t MemorySize() const { return types_.size() + 8 * positions_.size() + 8; }

 private:
  size_t Index(int x, int z) const { return static_cast<size_t>(z) * static_cast<size_t>(width_) + x; }

  bool generated_ = false;
  std::vector<Position> positions_;
  std::vector<int8_t> types_;
  int width_;
  int height_;
  int32_t seed_;
  std::vector<SurfaceClutter> clutter_;
};

class GroundClutterPosMapWithTex final : public GroundClutterPosMap {
 public:
  using GroundClutterPosMap::GroundClutterPosMap;
  // The grass-density texture; present only for clutter taller than 0.1 m.
  Ref<Texture> densityTexture;
};

// The generated data of the maps in use, dropped oldest first when memory
// runs short. The materials own the maps; this only tracks their data.
class PosMapCache final : public MemoryFreeOnDemandHelper {
 public:
  PosMapCache();
  ~PosMapCache() override;
  PosMapCache(const PosMapCache&) = delete;
  PosMapCache& operator=(const PosMapCache&) = delete;

  // Generates the map and lists (or uses) its data.
  void Use(GroundClutterPosMap& map);
  // Unlists a map that goes, leaving its data alone.
  void Forget(GroundClutterPosMap& map);
  int32_t Count() const { return maps_.Count(2); }

  size_t FreeOneItem() override;
  float Priority() const override { return 0.005f; }
  void GetName(RString& out) const override;
  size_t MemoryControlled() const override { return static_cast<size_t>(maps_.Bytes(2)); }
  size_t MemoryControlledRecent() const override { return static_cast<size_t>(maps_.Bytes(1)); }
  void OnFrame() override { maps_.NextFrame(); }

 private:
  FramedIdleList<GroundClutterPosMap> maps_{0};
};

// The texels of a map's grass density: near a candidate of tall clutter
// full, fading out a cell's width away. 32-bit texels, each side the
// smallest power of two at least three times the map's.
class GroundClutterTextureSource final : public ITextureSource {
 public:
  static constexpr int32_t kFormat = 5;
  static constexpr int32_t kFormat16 = 1;

  GroundClutterTextureSource(Ref<GroundClutterPosMap> map, const Landscape& landscape, PosMapCache& cache);

  // Levels halving from the full size down to a side of 1.
  bool Init(PacLevelMem* levels, int maxLevels) override;
  int32_t GetMipmapCount() const override { return levels_; }
  PacFormat GetFormat() const override { return static_cast<PacFormat>(kFormat); }
  int32_t GetUsageClass() const override { return 0; }
  int32_t GetKindCode() const override { return 0; }
  bool IsAlpha() const override { return false; }
  bool IsAlphaNonOpaque() const override { return false; }
  bool IsTransparent() const override { return false; }
  uint32_t GetAverageColor() const override { return 0xFFFFFFFFu; }
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int levelIndex,
                     int unused = 0) override {
    return GetMipmapData(level.width, level.height, level.dstFormat, dst);
  }
  void MipSize(int32_t level, int32_t& width, int32_t& height) const;
  // One level's texels of the format (1: 16-bit, 5: 32-bit), row by row,
  // into out; false when out is too small or the format is neither.
  bool GetMipmapData(int width, int height, int32_t format, std::span<uint8_t> out) const;

 private:
  uint8_t DensityAt(float cx, float cz) const;

  Ref<GroundClutterPosMap> map_;
  const Landscape& landscape_;
  PosMapCache& cache_;
  int width_;
  int height_;
  int levels_;
};

// The six layers' maps of one layered terrain material, kept as its custom
// data.
class GroundClutterPosMaps final : public TexMaterial::CustomData {
 public:
  static constexpr int kSlots = 6;
  explicit GroundClutterPosMaps(PosMapCache* cache) : cache_(cache) {}
  // The textures go first, then the maps, the last slot first.
  ~GroundClutterPosMaps() override;

  std::array<Ref<GroundClutterPosMapWithTex>, kSlots> slots;

 private:
  PosMapCache* cache_;
};

// The smallest power of two at least the value (1 for none).
int ClutterTextureSide(int cells);

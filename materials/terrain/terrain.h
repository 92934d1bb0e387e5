#pragma once
// The newer engine's terrain: a grid of 16-bit height samples cut into
// square tiles, with per-cell holes, surface materials through each tile's
// region tree, the ray test against the two triangles of each cell that the
// physics height field casts against, and the tiles' texture mapping.
//
// A terrain is built once (BuildTerrain) and then only read: the queries
// may run on physics threads. Cell space is world space relative to the
// origin divided by the cell size; heights in cell space are raw sample
// units. Every query outside the grid answers null, 0 or false, and so
// does a ray test of a cell outside it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "core/memory/flushable_object.h"
#include "materials/material.h"
#include "resources/textures/zrn_texture.h"

namespace zrn {

class Material;
class Terrain;
class VertexBuffer;

// Per tile: the layer index of each cell through a quadtree of rectangles.
class TerrainRegionTree {
 public:
  static constexpr uint32_t kLeaf = 0x80000000u;
  static constexpr uint32_t kDetailedLeaf = 0x40000000u;
  // A root with this code holds no layer (index 255).
  static constexpr uint32_t kEmptyRoot = 0x3FFFFFFFu;

  struct Rectangle {
    int32_t x0 = 0;
    int32_t x1 = 0;
    int32_t z0 = 0;
    int32_t z1 = 0;
  };

  virtual ~TerrainRegionTree() = default;

  // The layer index at (x, z) of the root rectangle; `leaf`, when given,
  // receives the rectangle of the leaf that answered. Only reads the tree.
  uint32_t Lookup(int32_t x, int32_t z, Rectangle* leaf = nullptr) const;

  // The per-cell answer of a detailed leaf (its code's low 30 bits): layer
  // 0 unless a builder that makes such leaves says otherwise.
  virtual uint32_t DetailedLeaf(int32_t x, int32_t z, uint32_t code) const;

  // Four child codes per node: a code with the top bit is a leaf (its low
  // byte the layer), bit 30 a detailed leaf, else a node index.
  std::vector<std::array<uint32_t, 4>> nodes;
  uint32_t root = kEmptyRoot;
  Rectangle rootRectangle;
};

// A tile's surface answer, kept by the terrain in one dense array beside the
// tile records: the material of a tile of one layer, none for a tile without
// layers, or kLayered for a tile whose region tree answers. A query on the
// common tile reads only this word and its material.
struct TerrainTileSurface {
  static constexpr uintptr_t kLayered = 1;
  uintptr_t word = 0;
};

struct TerrainTile {
  static constexpr uint32_t kMaxLayers = 5;

  TerrainTile() = default;
  ~TerrainTile();
  TerrainTile(TerrainTile&& other) noexcept;
  TerrainTile& operator=(TerrainTile&& other) noexcept;
  TerrainTile(const TerrainTile&) = delete;
  TerrainTile& operator=(const TerrainTile&) = delete;

  // Holds a reference to the material; null empties the entry.
  void SetLayerMaterial(uint32_t layer, Material* material);
  const Material* LayerMaterial(uint32_t layer) const {
    return layer < kMaxLayers ? layers_[layer] : nullptr;
  }
  uint32_t LayerCount() const { return layerCount_; }

  // Recomputes the mapping for a tile texture of n texels a side; nothing
  // below 2.
  void UpdateTextureMapping(int32_t textureSize);

  uint16_t tx = 0;
  uint16_t tz = 0;
  int16_t x0 = 0;
  int16_t z0 = 0;
  const Terrain* terrain = nullptr;
  // U and V start, per-cell U and V steps, then the block-relative scale
  // and offset in U and V.
  std::array<float, 8> textureMapping{};
  // The highest of the tile's samples, in raw units.
  float maximumHeight = 0;
  bool fullyMasked = false;
  bool maskPresent = false;
  // Bit b of word b >> 5 for cell b = local x + local z * cells per side.
  std::vector<uint32_t> holeMask;
  TerrainRegionTree regions;
  // The tree's scale from local cells to its rectangle.
  float regionScale = 1;
  // Four values of a layered tile the detail shaders read beside its
  // texture mapping, set when the terrain is built.
  std::array<float, 4> layerValues{};

 private:
  friend class Terrain;
  void ReleaseLayers();
  void CountLayers();

  std::array<Material*, kMaxLayers> layers_{};
  uint32_t layerCount_ = 0;
  // The terrain's entry for this tile's slot; null for a tile outside a
  // terrain.
  TerrainTileSurface* surface_ = nullptr;
};

// What a cell test writes at a hit: the point in cell space with its raw
// height, the segment fraction, the triangle's corners as (x, z, raw
// height) and the cell.
struct TerrainHit {
  float x = 0;
  float z = 0;
  float height = 0;
  float fraction = 0;
  std::array<std::array<float, 3>, 3> triangle{};
  int32_t cellX = 0;
  int32_t cellZ = 0;
};

// A ray test's answers.
enum TerrainRayResult : int32_t { kTerrainNoHit = 0, kTerrainHit = 1, kTerrainHitHole = 2 };

// The tile textures' sizes per detail level and their mapping constants.
struct TerrainTextureGroup {
  // Sizes per texture of each group entry, as the textures hold them.
  std::vector<uint16_t> sizes;
  bool bordered = false;
  // Scale u, scale v, offset u, offset v, limit u, limit v, then the
  // offsets again.
  std::array<float, 8> mapping{};
  int32_t size = 0;
  // The resource manager's texture level the size was found for.
  int32_t level = -1;
  // One texture per block of tiles; a block past the end draws with none.
  std::vector<TextureRef> blockTextures;

  // n 0 takes the first texture's size (none: nothing); shift k gives the
  // texel count n << k.
  void SetSize(int32_t n, int32_t shift, int32_t cellsPerTile, int32_t tilesPerBlock);
  // Whether the size changed for this texture level.
  bool Update(int32_t textureLevel, int32_t cellsPerTile, int32_t tilesPerBlock);
};

struct TerrainTextureManager {
  int32_t detailLevel = -1;
  // The tiles' own texture sizes, in tile order.
  std::vector<uint16_t> tileTextureSizes;
  int32_t textureSize = 0;
  std::array<TerrainTextureGroup, 3> groups;
  // The depth mapping the detail vertex shader reads, in order.
  std::array<float, 4> depthFactors{};
};

// One ray-cast shadow record: the shadow map the height-map caster fills
// and the sun direction it was cast for.
struct TerrainShadowData {
  TextureRef shadowMap;
  std::array<float, 4> sunDirection{};
};

// What the terrain material draws the terrain with. The vertex buffer is
// one of the terrain's own buffers, not held here.
struct TerrainDrawData {
  // 1: 8-byte vertices; any other: 4-byte vertices.
  uint32_t vertexFormat = 1;
  TextureRef heightTexture;
  VertexBuffer* vertexBuffer = nullptr;
  std::vector<TerrainShadowData> shadows;
  size_t currentShadow = 0;
};

// The terrain's vertex buffers with their vertex data, given back when
// memory runs short.
class TerrainVertexBuffers final : public FlushableObject {
 public:
  struct Entry {
    Entry() = default;
    ~Entry();
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&& other) noexcept;
    // Holds one reference.
    VertexBuffer* buffer = nullptr;
    std::unique_ptr<uint8_t[]> vertices;
  };

  TerrainVertexBuffers();
  ~TerrainVertexBuffers() override;

  // Level 100 frees every entry; otherwise spare capacity goes (at level 0
  // only when more than 240 bytes of it are spare).
  void Flush(int level) override;

  std::vector<Entry> entries;
};

// What a terrain is built from: samples row by row along z, each row along
// x; the samples per tile side (a power of two plus one).
struct TerrainDesc {
  std::vector<uint16_t> samples;
  int32_t samplesX = 0;
  int32_t samplesZ = 0;
  int32_t samplesPerTile = 0;
  int32_t tilesPerBlock = 1;
  float cellSize = 1;
  // World units per raw height unit.
  float heightScale = 1;
  Vector3 origin;
};

class Terrain {
 public:
  // Null when the description is not a whole number of tiles along both
  // axes, the tile size is not 2^k + 1, or a size or scale is not usable.
  static std::unique_ptr<Terrain> Build(TerrainDesc desc);

  const TerrainTile* TileAt(int32_t tx, int32_t tz) const;
  TerrainTile* TileAt(int32_t tx, int32_t tz);
  const TerrainTile* TileAtCell(float x, float z) const;
  bool CellToTile(float x, float z, int32_t& tx, int32_t& tz) const;
  const TerrainTile* TileByIndex(uint32_t index) const;
  bool IsHole(int32_t cx, int32_t cz) const;
  // Surface flags in the low 24 bits, the physics material in the top byte.
  uint32_t SurfaceFlagsAt(float x, float z) const;

  // Points are (x, z, raw height) in cell space.
  int32_t RayCastCell(const Vector3& start, const Vector3& end, const Vector3& delta,
                      TerrainHit& hit, int32_t cx, int32_t cz, float tolerance) const;
  int32_t RayCastSingleCell(const Vector3& start, const Vector3& end, TerrainHit& hit, int32_t cx,
                            int32_t cz, float tolerance) const;
  // Direction is (vx, vz) of end - start in cell space. Tests every cell
  // the segment crosses, in order, up to the first hit (a hole cell's only
  // when holes are accepted).
  bool RayCast(const Vector3& start, const Vector3& end, float vx, float vz, TerrainHit& hit,
               bool acceptHoles) const;

  // Cell space from world space and back.
  Vector3 ToCell(const Vector3& world) const;
  Vector3 ToWorld(const Vector3& cell) const;
  uint16_t Sample(int32_t x, int32_t z) const { return samples_[Index(x, z)]; }

  // Marks the cell a hole (masks are made present).
  void SetHole(int32_t cx, int32_t cz);

  // Texture levels.
  void SetDetailLevel(int32_t level, int32_t textureLevel);
  void UpdateTextureSize();

  int32_t SamplesPerRow() const { return stride_; }
  int32_t SamplesPerTile() const { return samplesPerTile_; }
  int32_t CellsPerTile() const { return samplesPerTile_ - 1; }
  int32_t TileShift() const { return tileShift_; }
  float ExtentX() const { return extentX_; }
  float ExtentZ() const { return extentZ_; }
  int32_t TilesX() const { return tilesX_; }
  int32_t TilesZ() const { return tilesZ_; }
  int32_t TilesPerBlock() const { return tilesPerBlock_; }
  float MinX() const { return minX_; }
  float MaxX() const { return maxX_; }
  float MinZ() const { return minZ_; }
  float MaxZ() const { return maxZ_; }
  float CellSize() const { return cellSize_; }
  float HeightScale() const { return heightScale_; }
  const Vector3& Origin() const { return origin_; }
  bool HasHoleMasks() const { return holeMasks_; }
  TerrainTextureManager& TextureManager() { return textures_; }
  const TerrainTextureManager& TextureManager() const { return textures_; }
  TerrainDrawData& DrawData() { return drawData_; }
  const TerrainDrawData& DrawData() const { return drawData_; }
  // The current entry of the ray-cast shadow list; null without a list or
  // with an index past it.
  const TerrainShadowData* CurrentShadowData() const {
    return drawData_.currentShadow < drawData_.shadows.size()
               ? &drawData_.shadows[drawData_.currentShadow]
               : nullptr;
  }
  const uint16_t* Samples() const { return samples_.data(); }

 private:
  Terrain() = default;
  size_t Index(int32_t x, int32_t z) const {
    return static_cast<size_t>(z) * static_cast<size_t>(stride_) + static_cast<size_t>(x);
  }
  bool CellInside(int32_t cx, int32_t cz) const;
  uint32_t LayeredSurfaceFlags(const TerrainTile& tile, float x, float z) const;
  int32_t TestCell(const Vector3& start, const Vector3& delta, TerrainHit& hit, int32_t cx,
                   int32_t cz, float tolerance, bool tryA, bool tryB) const;

  std::vector<uint16_t> samples_;
  int32_t stride_ = 0;
  int32_t samplesPerTile_ = 0;
  int32_t tileShift_ = 0;
  float extentX_ = 0;
  float extentZ_ = 0;
  // The extents less one: the cell coordinates a point stays below.
  float lastSampleX_ = 0;
  float lastSampleZ_ = 0;
  int32_t tilesX_ = 0;
  int32_t tilesZ_ = 0;
  int32_t tilesPerBlock_ = 1;
  float minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
  float cellSize_ = 1;
  float inverseCellSize_ = 1;
  float heightScale_ = 1;
  float inverseHeightScale_ = 1;
  Vector3 origin_;
  bool holeMasks_ = false;
  TerrainTextureManager textures_;
  TerrainDrawData drawData_;
  // Tile (tx, tz) at tz * tilesX + tx, in both arrays. Neither is resized
  // after the build, as each tile points at its surface entry; the entries
  // outlive the tiles, which clear theirs as they go.
  std::vector<TerrainTileSurface> tileSurfaces_;
  std::vector<TerrainTile> tiles_;
};

// Asked for every point a query or a draw reads: inline.
inline const TerrainTile* Terrain::TileAt(int32_t tx, int32_t tz) const {
  if (tx < 0 || tx >= tilesX_ || tz < 0 || tz >= tilesZ_) return nullptr;
  return &tiles_[static_cast<size_t>(tz) * static_cast<size_t>(tilesX_) + static_cast<size_t>(tx)];
}

inline bool Terrain::CellToTile(float x, float z, int32_t& tx, int32_t& tz) const {
  if (!(x >= 0 && x < lastSampleX_ && z >= 0 && z < lastSampleZ_)) return false;
  tx = static_cast<int32_t>(x) >> tileShift_;
  tz = static_cast<int32_t>(z) >> tileShift_;
  return true;
}

inline const TerrainTile* Terrain::TileAtCell(float x, float z) const {
  int32_t tx = 0;
  int32_t tz = 0;
  return CellToTile(x, z, tx, tz) ? TileAt(tx, tz) : nullptr;
}

// Physics contacts and footsteps ask it per point: inline, with the region
// tree only for tiles of several layers.
inline uint32_t Terrain::SurfaceFlagsAt(float x, float z) const {
  // CellToTile's test in one branch (NaN fails each comparison); a cell
  // inside the extents lies in a tile, as the tiles cover the samples.
  if (!((x >= 0) & (x < lastSampleX_) & (z >= 0) & (z < lastSampleZ_))) return 0;
  const size_t index =
      static_cast<size_t>(static_cast<int32_t>(z) >> tileShift_) * static_cast<size_t>(tilesX_) +
      static_cast<size_t>(static_cast<int32_t>(x) >> tileShift_);
  const uintptr_t word = tileSurfaces_[index].word;
  if (word == TerrainTileSurface::kLayered) return LayeredSurfaceFlags(tiles_[index], x, z);
  return word != 0 ? reinterpret_cast<const Material*>(word)->SurfaceFlags() : 0;
}

}  // namespace zrn

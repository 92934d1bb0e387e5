/*
 * Validates a height-sample grid, cuts it into square tiles and answers surface, hole and ray
 * queries over it. Build fills the samples and tiles and links each tile to its word in a dense
 * surface array, which the tile's layer changes then keep up to date. A ray is marched cell by
 * cell; each cell is tested as two planes split along its diagonal, and a hit in a hole cell is
 * reported apart from a solid one. Texture mapping is recomputed only when a detail level or
 * texture size changes, from the tile and block sizes fixed at build.
 */
#include "materials/terrain/terrain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "materials/material.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {
namespace {

// A tree deeper than this is damaged: its lookup answers layer 0.
constexpr int kMaxTreeDepth = 32;

// Heights are divided by this during a cell test, so that the plane's
// slopes and the segment's heights are of the size of the cell's sides.
constexpr float kHeightUnit = 1024.0f;

// Both bounds are inclusive, so a rectangle with x1 below x0 holds no point. Children relies on
// this.
bool Contains(const TerrainRegionTree::Rectangle& r, int32_t x, int32_t z) {
  return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
}

// Child order is low z before high z, and low x before high x within each, matching the four codes
// of a node. For 0..7 the middle is 3, giving 0..3 and 4..7. A side of one cell, such as 5..5,
// gives 5..5 and the empty 6..5, so the first child takes the point.
std::array<TerrainRegionTree::Rectangle, 4> Children(const TerrainRegionTree::Rectangle& r) {
  const int32_t xm = r.x0 + ((r.x1 - r.x0) >> 1);
  const int32_t zm = r.z0 + ((r.z1 - r.z0) >> 1);
  return {{{r.x0, xm, r.z0, zm},
           {xm + 1, r.x1, r.z0, zm},
           {r.x0, xm, zm + 1, r.z1},
           {xm + 1, r.x1, zm + 1, r.z1}}};
}

// One triangle of a cell as the plane h = e0 + a x + b z over local
// coordinates, heights in kHeightUnit.
struct CellPlane {
  float e0;
  float a;
  float b;
  float At(float x, float z) const { return e0 + a * x + b * z; }
};

// The parameter s places the point on the line, while fraction is worked out again from the
// heights of both ends above the plane. Only counts tells whether there is a hit: s, x and z may
// already be filled in when it is false.
struct PlaneHit {
  bool counts = false;
  float x = 0;
  float z = 0;
  float s = 0;
  float fraction = 0;
};

// The line start + s * delta against one plane, inside the triangle the
// test names, and the segment's fraction at the crossing.
template <typename Inside>
PlaneHit Cross(const CellPlane& plane, const Vector3& start, const Vector3& delta,
               const Inside& inside) {
  PlaneHit hit;
  // This is how fast the height above the plane changes along the segment; near zero the two run
  // parallel and there is no crossing to divide for. With a flat plane at 0, a start height of 2
  // and a delta of -4, s is -2 / -4 = 0.5.
  const float denominator = delta.y - (plane.a * delta.x + plane.b * delta.z);
  if (std::fabs(denominator) < 0.000001f) return hit;
  hit.s = -(start.y - plane.At(start.x, start.z)) / denominator;
  hit.x = start.x + hit.s * delta.x;
  hit.z = start.z + hit.s * delta.z;
  if (!inside(hit.x, hit.z)) return hit;
  const float above = start.y - plane.At(start.x, start.z);
  const Vector3 end(start.x + delta.x, start.y + delta.y, start.z + delta.z);
  const float endAbove = end.y - plane.At(end.x, end.z);
  const float span = above - endAbove;
  if (std::fabs(span) < 0.00001f) {
    hit.fraction = 0;
  } else {
    hit.fraction = above / span;
    // Ends on the same side of the plane fall outside 0 to 1: heights above it of 2 and 1 give 2 /
    // 1 = 2, a miss. The negated form also turns away NaN, and the small slack keeps hits right at
    // either end.
    if (!(hit.fraction > -0.00001f && hit.fraction < 1.00001f)) return hit;
  }
  hit.counts = true;
  return hit;
}

}  // namespace

uint32_t TerrainRegionTree::Lookup(int32_t x, int32_t z, Rectangle* leaf) const {
  // A tree that is a single leaf answers without testing the point against the rectangle.
  // kEmptyRoot has neither leaf bit, and its low byte gives 255, which LayerMaterial turns into
  // null because it is past the last layer.
  if (root == kEmptyRoot || (root & (kLeaf | kDetailedLeaf)) != 0) {
    if (leaf != nullptr) *leaf = rootRectangle;
    if ((root & kLeaf) == 0 && (root & kDetailedLeaf) != 0)
      return DetailedLeaf(x, z, root & ~(kLeaf | kDetailedLeaf));
    return root & 0xFF;
  }
  uint32_t node = 0;
  Rectangle rectangle = rootRectangle;
  // Both limits guard against damaged nodes: the depth stops a chain of indices that loops, and
  // the size test stops an index past the array. Either way the answer is layer 0 and leaf stays
  // unwritten.
  for (int depth = 0; depth < kMaxTreeDepth && node < nodes.size(); ++depth) {
    const std::array<Rectangle, 4> children = Children(rectangle);
    size_t child = 0;
    while (child < 4 && !Contains(children[child], x, z)) ++child;
    // Four children cover their parent completely, so this happens only for a point outside the
    // root rectangle.
    if (child == 4) return 0;
    const uint32_t code = nodes[node][child];
    rectangle = children[child];
    // The top bit is tested before bit 30, so a code carrying both is a plain leaf, as it is for
    // the root above.
    if ((code & kLeaf) != 0) {
      if (leaf != nullptr) *leaf = rectangle;
      return code & 0xFF;
    }
    if ((code & kDetailedLeaf) != 0) {
      if (leaf != nullptr) *leaf = rectangle;
      return DetailedLeaf(x, z, code & ~kDetailedLeaf);
    }
    node = code;
  }
  return 0;
}

uint32_t TerrainRegionTree::DetailedLeaf(int32_t, int32_t, uint32_t) const {
  return 0;
}

TerrainTile::~TerrainTile() {
  ReleaseLayers();
}

// The new tile takes over the surface entry along with the material references. The source is left
// with no layers and no entry, so its destructor neither releases a material twice nor clears the
// word that now belongs to this tile.
TerrainTile::TerrainTile(TerrainTile&& other) noexcept
    : tx(other.tx),
      tz(other.tz),
      x0(other.x0),
      z0(other.z0),
      terrain(other.terrain),
      textureMapping(other.textureMapping),
      maximumHeight(other.maximumHeight),
      fullyMasked(other.fullyMasked),
      maskPresent(other.maskPresent),
      holeMask(std::move(other.holeMask)),
      regions(std::move(other.regions)),
      regionScale(other.regionScale),
      layers_(std::exchange(other.layers_, {})),
      layerCount_(std::exchange(other.layerCount_, 0)),
      surface_(std::exchange(other.surface_, nullptr)) {}

TerrainTile& TerrainTile::operator=(TerrainTile&& other) noexcept {
  // Without this test, ReleaseLayers would drop the tile's own materials before they could be
  // taken over.
  if (this == &other) return *this;
  ReleaseLayers();
  tx = other.tx;
  tz = other.tz;
  x0 = other.x0;
  z0 = other.z0;
  terrain = other.terrain;
  textureMapping = other.textureMapping;
  maximumHeight = other.maximumHeight;
  fullyMasked = other.fullyMasked;
  maskPresent = other.maskPresent;
  holeMask = std::move(other.holeMask);
  regions = std::move(other.regions);
  regionScale = other.regionScale;
  // Each keeps its own slot's surface entry.
  layers_ = std::exchange(other.layers_, {});
  // Both entries need a new word: this slot's now describes the layers taken over, and the
  // source's goes to 0 as its layers are gone.
  CountLayers();
  other.CountLayers();
  return *this;
}

void TerrainTile::ReleaseLayers() {
  for (Material*& material : layers_) {
    if (material != nullptr) material->Release();
    material = nullptr;
  }
  CountLayers();
}

// Must run after every change to layers_, because SurfaceFlagsAt trusts the word without looking
// at the layers. The count is the highest used slot plus one, not the number of materials: slots 0
// and 3 alone give 4. A count of 1 stores the pointer of layer 0, so the region tree is skipped
// for that tile, and a count of 0 stores a null pointer.
void TerrainTile::CountLayers() {
  layerCount_ = 0;
  for (uint32_t i = 0; i < kMaxLayers; ++i)
    if (layers_[i] != nullptr) layerCount_ = i + 1;
  if (surface_ == nullptr) return;
  surface_->word =
      layerCount_ > 1 ? TerrainTileSurface::kLayered : reinterpret_cast<uintptr_t>(layers_[0]);
}

void TerrainTile::SetLayerMaterial(uint32_t layer, Material* material) {
  if (layer >= kMaxLayers) return;
  // The new reference is taken before the old one is dropped, so setting the same material again
  // cannot release its last reference in between.
  if (material != nullptr) material->AddRef();
  if (layers_[layer] != nullptr) layers_[layer]->Release();
  layers_[layer] = material;
  CountLayers();
}

// Finds the tile's part of a texture shared by a block of tiles, leaving the old mapping in place
// when the size is below 2 or the tile has no terrain. With 135 texels and 4 tiles per block, f is
// 128 / 4 = 32: tile 0 of the block starts at texel 3 and tile 1 at 32 + 4 = 36.
void TerrainTile::UpdateTextureMapping(int32_t textureSize) {
  if (textureSize < 2 || terrain == nullptr) return;
  const int32_t block = std::max(terrain->TilesPerBlock(), 1);
  const auto n = static_cast<float>(textureSize);
  const int32_t ex = tx % block;
  const int32_t ez = tz % block;
  const float f = (n - 7) / static_cast<float>(block);
  const auto first = [&](int32_t e) { return e == 0 ? 3 : static_cast<int32_t>(e * f) + 4; };
  const int32_t gx = first(ex);
  const int32_t gz = first(ez);
  // The half texel moves the start to the centre of the texel, so 3 becomes 3.5 / n.
  const float uStart = (static_cast<float>(gx) + 0.5f) / n;
  const float vStart = (static_cast<float>(gz) + 0.5f) / n;
  const float uExtent = static_cast<float>(static_cast<int32_t>((ex + 1) * f) - gx + 3) / n;
  const float vExtent = static_cast<float>(static_cast<int32_t>((ez + 1) * f) - gz + 3) / n;
  const auto cells = static_cast<float>(terrain->CellsPerTile());
  // The last four values give the same result from a position across the whole block: at (ex + t)
  // / block, scale and offset combine to uStart + t * uExtent.
  textureMapping = {uStart,
                    vStart,
                    uExtent / cells,
                    vExtent / cells,
                    static_cast<float>(block) * uExtent,
                    static_cast<float>(block) * vExtent,
                    uStart - static_cast<float>(ex) * uExtent,
                    vStart - static_cast<float>(ez) * vExtent};
}

// Works out the mapping from cells within a block to texture coordinates. The stored size is n
// before the shift; only the mapping uses the shifted texel count.
void TerrainTextureGroup::SetSize(int32_t n, int32_t shift, int32_t cellsPerTile,
                                  int32_t tilesPerBlock) {
  if (n == 0) {
    if (sizes.empty()) return;
    n = sizes.front();
  }
  size = n;
  // The 64-bit shift, with its amount held to 0..16, cannot overflow for a 32-bit n.
  const auto texels = static_cast<float>(static_cast<int64_t>(n) << std::clamp(shift, 0, 16));
  const float span = 1.0f / static_cast<float>(std::max(cellsPerTile * tilesPerBlock, 1));
  float scale;
  float offset;
  float limit;
  // A bordered texture keeps 3.5 texels clear on each side, a plain one half a texel. With 256
  // texels, a whole block runs from 3.5 to 252.5 when bordered and from 0.5 to 255.5 otherwise.
  // The test on n keeps texels - 7 above zero.
  if (n > 7 && bordered) {
    scale = (texels - 7) / texels * span;
    offset = 3.5f / texels;
    limit = 1 - 6 / texels;
  } else {
    scale = (1 - 1 / texels) * span;
    offset = 0.5f / texels;
    limit = 1 - 2 / texels;
  }
  mapping = {scale, scale, offset, offset, limit, limit, offset, offset};
}

// At an unchanged level the search starts from the current size, so the size can grow but not
// shrink; a new level starts again from 1. A level change answers true even if the size comes out
// the same.
bool TerrainTextureGroup::Update(int32_t textureLevel, int32_t cellsPerTile,
                                 int32_t tilesPerBlock) {
  int32_t found = size;
  const bool levelChanged = textureLevel != level;
  if (levelChanged) {
    level = textureLevel;
    found = 1;
  }
  const int32_t before = size;
  for (const uint16_t each : sizes) {
    found = std::max<int32_t>(found, each);
    // The first size to take the maximum above 16 ends the search. After a level change, sizes 8,
    // 64 and 128 give 64, and the 128 is not looked at.
    if (found > 16) {
      SetSize(found, textureLevel, cellsPerTile, tilesPerBlock);
      return levelChanged || found != before;
    }
  }
  const bool changed = levelChanged || found != before;
  if (changed) SetSize(found, textureLevel, cellsPerTile, tilesPerBlock);
  return changed;
}

TerrainVertexBuffers::Entry::~Entry() {
  if (buffer != nullptr) buffer->Release();
}

TerrainVertexBuffers::Entry::Entry(Entry&& other) noexcept
    : buffer(std::exchange(other.buffer, nullptr)), vertices(std::move(other.vertices)) {}

TerrainVertexBuffers::Entry& TerrainVertexBuffers::Entry::operator=(Entry&& other) noexcept {
  if (this == &other) return *this;
  // The buffer held so far must be released before its pointer is overwritten, or its reference
  // would be lost.
  if (buffer != nullptr) buffer->Release();
  buffer = std::exchange(other.buffer, nullptr);
  vertices = std::move(other.vertices);
  return *this;
}

TerrainVertexBuffers::TerrainVertexBuffers() {
  RegisterFlushableObject(this);
}

// The destructor body runs before the members are destroyed, so entries is still intact while the
// object is being unregistered.
TerrainVertexBuffers::~TerrainVertexBuffers() {
  UnregisterFlushableObject(this);
}

void TerrainVertexBuffers::Flush(int level) {
  constexpr size_t kEntryBytes = 40;
  if (level == 100 || entries.empty()) {
    // Swapping with an empty temporary gives back the array as well as the entries, whose
    // destructors release their buffers; clear() would keep the capacity.
    std::vector<Entry>().swap(entries);
    return;
  }
  const size_t spare = entries.capacity() - entries.size();
  if (spare == 0) return;
  // Spare room is counted at a fixed 40 bytes an entry: 6 spare entries make 240 and stay, 7 make
  // 280 and are trimmed.
  if (level == 0 && spare * kEntryBytes <= 240) return;
  // This may move the entries to a new array, so a pointer to an Entry does not survive it, while
  // the buffers and vertex arrays they own stay where they are.
  entries.shrink_to_fit();
}

std::unique_ptr<Terrain> Terrain::Build(TerrainDesc desc) {
  const int32_t p = desc.samplesPerTile;
  const int32_t cells = p - 1;
  // A power of two lets a cell find its tile by a shift: 33 samples a side make 32 cells and a
  // shift of 5.
  if (cells < 1 || !std::has_single_bit(static_cast<uint32_t>(cells))) return nullptr;
  // Neighbouring tiles share their border samples, hence the subtraction of 1: with 32 cells per
  // tile, 65 samples make 64 / 32 = 2 tiles.
  if (desc.samplesX < p || desc.samplesZ < p || (desc.samplesX - 1) % cells != 0 ||
      (desc.samplesZ - 1) % cells != 0 ||
      desc.samples.size() !=
          static_cast<size_t>(desc.samplesX) * static_cast<size_t>(desc.samplesZ))
    return nullptr;
  // Written as a negated comparison so that NaN is refused too; the finite tests then refuse
  // infinity.
  if (!(desc.cellSize > 0) || !std::isfinite(desc.cellSize) || !(desc.heightScale > 0) ||
      !std::isfinite(desc.heightScale) || desc.tilesPerBlock < 1)
    return nullptr;
  std::unique_ptr<Terrain> terrain(new Terrain());
  Terrain& t = *terrain;
  t.samples_ = std::move(desc.samples);
  t.stride_ = desc.samplesX;
  t.samplesPerTile_ = p;
  t.tileShift_ = std::countr_zero(static_cast<uint32_t>(cells));
  t.extentX_ = static_cast<float>(desc.samplesX);
  t.extentZ_ = static_cast<float>(desc.samplesZ);
  t.lastSampleX_ = t.extentX_ - 1;
  t.lastSampleZ_ = t.extentZ_ - 1;
  t.tilesX_ = (desc.samplesX - 1) / cells;
  t.tilesZ_ = (desc.samplesZ - 1) / cells;
  t.tilesPerBlock_ = desc.tilesPerBlock;
  t.cellSize_ = desc.cellSize;
  t.inverseCellSize_ = 1 / desc.cellSize;
  t.heightScale_ = desc.heightScale;
  t.inverseHeightScale_ = 1 / desc.heightScale;
  t.origin_ = desc.origin;
  t.minX_ = desc.origin.x;
  t.maxX_ = desc.origin.x + static_cast<float>(desc.samplesX - 1) * desc.cellSize;
  t.minZ_ = desc.origin.z;
  t.maxZ_ = desc.origin.z + static_cast<float>(desc.samplesZ - 1) * desc.cellSize;
  t.tiles_.resize(static_cast<size_t>(t.tilesX_) * static_cast<size_t>(t.tilesZ_));
  t.tileSurfaces_.resize(t.tiles_.size());
  // Entries are linked only once both arrays have their final size, since a later resize could
  // leave these pointers dangling.
  for (size_t i = 0; i < t.tiles_.size(); ++i) t.tiles_[i].surface_ = &t.tileSurfaces_[i];
  for (int32_t tz = 0; tz < t.tilesZ_; ++tz) {
    for (int32_t tx = 0; tx < t.tilesX_; ++tx) {
      TerrainTile& tile = *t.TileAt(tx, tz);
      tile.tx = static_cast<uint16_t>(tx);
      tile.tz = static_cast<uint16_t>(tz);
      tile.x0 = static_cast<int16_t>(tx * cells);
      tile.z0 = static_cast<int16_t>(tz * cells);
      // The terrain lives on the heap and only its owning pointer is handed out, so this address
      // holds for as long as the terrain does.
      tile.terrain = &t;
      tile.regions.rootRectangle = {0, cells - 1, 0, cells - 1};
      uint16_t highest = 0;
      // The upper bounds are included because the tile's last cells use the samples it shares with
      // the next tile.
      for (int32_t z = tile.z0; z <= tile.z0 + cells; ++z)
        for (int32_t x = tile.x0; x <= tile.x0 + cells; ++x)
          highest = std::max(highest, t.Sample(x, z));
      tile.maximumHeight = highest;
    }
  }
  return terrain;
}

TerrainTile* Terrain::TileAt(int32_t tx, int32_t tz) {
  return const_cast<TerrainTile*>(std::as_const(*this).TileAt(tx, tz));
}

const TerrainTile* Terrain::TileByIndex(uint32_t index) const {
  return index < tiles_.size() ? &tiles_[index] : nullptr;
}

// A cell reads the samples at +1 on both axes, so the last row and column of samples start no
// cell: 65 samples give cells 0 to 63.
bool Terrain::CellInside(int32_t cx, int32_t cz) const {
  return cx >= 0 && cz >= 0 && cx < stride_ - 1 && static_cast<float>(cz) < extentZ_ - 1;
}

bool Terrain::IsHole(int32_t cx, int32_t cz) const {
  // The terrain-wide flag comes first, so the tiles' masks count only after SetHole has raised it.
  if (!holeMasks_ || !CellInside(cx, cz)) return false;
  const TerrainTile* const tile = TileAt(cx >> tileShift_, cz >> tileShift_);
  if (tile == nullptr) return false;
  if (tile->fullyMasked) return true;
  if (!tile->maskPresent) return false;
  const int32_t cells = CellsPerTile();
  // With 32 cells per tile, cell (35, 33) is local (3, 1) of tile (1, 1): bit 3 + 32 = 35, which
  // is bit 3 of word 1.
  const auto bit = static_cast<uint32_t>((cx - tile->tx * cells) + (cz - tile->tz * cells) * cells);
  const size_t word = bit >> 5;
  return word < tile->holeMask.size() && ((tile->holeMask[word] >> (bit & 31)) & 1) != 0;
}

void Terrain::SetHole(int32_t cx, int32_t cz) {
  if (!CellInside(cx, cz)) return;
  TerrainTile& tile = *TileAt(cx >> tileShift_, cz >> tileShift_);
  const int32_t cells = CellsPerTile();
  // Rounds up to whole words, 32 of them for 32 by 32 cells. The first call adds zeroed words, and
  // later calls keep the size and the bits already set. As the array can be reallocated here, no
  // query may run on another thread during the call.
  tile.holeMask.resize((static_cast<size_t>(cells) * static_cast<size_t>(cells) + 31) / 32);
  const auto bit = static_cast<uint32_t>((cx - tile.tx * cells) + (cz - tile.tz * cells) * cells);
  tile.holeMask[bit >> 5] |= 1u << (bit & 31);
  tile.maskPresent = true;
  holeMasks_ = true;
}

uint32_t Terrain::LayeredSurfaceFlags(const TerrainTile& tile, float x, float z) const {
  const float a = x - static_cast<float>(tile.x0);
  const float b = z - static_cast<float>(tile.z0);
  const TerrainRegionTree::Rectangle& root = tile.regions.rootRectangle;
  // Takes the local position into the tree's rectangle. For a rectangle of 0..31 and a scale of
  // 1/32, local x 16 gives 31.5 * 16 / 32 = 15.75, which rounds to 16.
  const float s = tile.regionScale;
  // Nearest integers, ties to even (the default rounding mode).
  const float fx = std::nearbyint((static_cast<float>(root.x1 - root.x0) + 0.5f) * a * s);
  const float fz = std::nearbyint((static_cast<float>(root.z1 - root.z0) + 0.5f) * b * s);
  // Clamping while still in float keeps the conversion to int in range and the point inside the
  // root rectangle, so Lookup finds a child for it.
  const auto qx = static_cast<int32_t>(
      std::clamp(fx, static_cast<float>(root.x0), static_cast<float>(root.x1)));
  const auto qz = static_cast<int32_t>(
      std::clamp(fz, static_cast<float>(root.z0), static_cast<float>(root.z1)));
  const Material* const material = tile.LayerMaterial(tile.regions.Lookup(qx, qz));
  return material != nullptr ? material->SurfaceFlags() : 0;
}

// Tests one cell in coordinates local to its corner, trying only the triangles asked for. On a
// miss hit is left as it was.
int32_t Terrain::TestCell(const Vector3& start, const Vector3& delta, TerrainHit& hit, int32_t cx,
                          int32_t cz, float tolerance, bool tryA, bool tryB) const {
  // Outside the samples no cell can be read: no hit.
  if (!CellInside(cx, cz)) return kTerrainNoHit;
  const float e0 = static_cast<float>(Sample(cx, cz)) / kHeightUnit;
  const float e1 = static_cast<float>(Sample(cx + 1, cz)) / kHeightUnit;
  const float e2 = static_cast<float>(Sample(cx, cz + 1)) / kHeightUnit;
  const float e3 = static_cast<float>(Sample(cx + 1, cz + 1)) / kHeightUnit;
  const Vector3 local(start.x - static_cast<float>(cx), start.y / kHeightUnit,
                      start.z - static_cast<float>(cz));
  const Vector3 step(delta.x, delta.y / kHeightUnit, delta.z);
  const float c = tolerance;
  PlaneHit a;
  PlaneHit b;
  if (tryA) {
    // Triangle A has corners (0, 0), (1, 0) and (1, 1), the half where x is at least z; its plane
    // gives e0 + (e1 - e0) + (e3 - e1) = e3 at (1, 1). The tolerance widens the triangle slightly
    // so that a ray along a shared edge does not slip between neighbours.
    a = Cross(CellPlane{e0, e1 - e0, e3 - e1}, local, step,
              [c](float x, float z) { return x + c >= z && z >= -c && x <= 1 + c; });
  }
  if (tryB) {
    // Triangle B is the other half, with corners (0, 0), (0, 1) and (1, 1). It shares the diagonal
    // with A, and both planes agree there.
    b = Cross(CellPlane{e0, e3 - e2, e2 - e0}, local, step,
              [c](float x, float z) { return x <= z + c && z <= 1 + c && x >= -c; });
  }
  if (!a.counts && !b.counts) return kTerrainNoHit;
  // The crossing nearer the start wins, and a tie, as on the diagonal, goes to A.
  const bool takeA = a.counts && (!b.counts || a.fraction <= b.fraction);
  const PlaneHit& taken = takeA ? a : b;
  const auto fx = static_cast<float>(cx);
  const auto fz = static_cast<float>(cz);
  hit.x = taken.x + fx;
  hit.z = taken.z + fz;
  hit.height = start.y + taken.s * delta.y;
  hit.fraction = taken.fraction;
  // Dividing by 1024 and multiplying back is exact for 16-bit samples in a float, so the corners
  // carry the original sample values.
  const float r0 = e0 * kHeightUnit, r1 = e1 * kHeightUnit, r2 = e2 * kHeightUnit,
              r3 = e3 * kHeightUnit;
  // Both corner lists turn the same way in the x-z plane, so a normal taken from them faces the
  // same side for either triangle.
  if (takeA)
    hit.triangle = {{{fx, fz, r0}, {fx + 1, fz + 1, r3}, {fx + 1, fz, r1}}};
  else
    hit.triangle = {{{fx, fz, r0}, {fx, fz + 1, r2}, {fx + 1, fz + 1, r3}}};
  hit.cellX = cx;
  hit.cellZ = cz;
  return holeMasks_ && IsHole(cx, cz) ? kTerrainHitHole : kTerrainHit;
}

int32_t Terrain::RayCastCell(const Vector3& start, const Vector3&, const Vector3& delta,
                             TerrainHit& hit, int32_t cx, int32_t cz, float tolerance) const {
  return TestCell(start, delta, hit, cx, cz, tolerance, true, true);
}

int32_t Terrain::RayCastSingleCell(const Vector3& start, const Vector3& end, TerrainHit& hit,
                                   int32_t cx, int32_t cz, float tolerance) const {
  // Local x minus local z: positive on A's side of the diagonal, negative on B's. In cell (4, 7),
  // a start at (4.75, 7.25) gives 0.5 and an end at (4.25, 7.5) gives -0.25, so both triangles are
  // tried.
  const float startSide = (start.x - static_cast<float>(cx)) - (start.z - static_cast<float>(cz));
  const float endSide = (end.x - static_cast<float>(cx)) - (end.z - static_cast<float>(cz));
  const Vector3 delta(end.x - start.x, end.y - start.y, end.z - start.z);
  // Both ends in one closed half of the cell: that half's triangle alone.
  // An end on the diagonal belongs to both halves, so the other end
  // decides; a segment along the diagonal lies on both planes.
  if (startSide >= 0 && endSide >= 0)
    return TestCell(start, delta, hit, cx, cz, tolerance, true, false);
  if (startSide <= 0 && endSide <= 0)
    return TestCell(start, delta, hit, cx, cz, tolerance, false, true);
  return TestCell(start, delta, hit, cx, cz, tolerance, true, true);
}

bool Terrain::RayCast(const Vector3& start, const Vector3& end, float, float, TerrainHit& hit,
                      bool acceptHoles) const {
  const float xs = start.x, zs = start.z, xe = end.x, ze = end.z;
  if (!std::isfinite(xs) || !std::isfinite(zs) || !std::isfinite(xe) || !std::isfinite(ze) ||
      !std::isfinite(start.y) || !std::isfinite(end.y))
    return false;
  // Far outside the grid the cell numbers would not fit: nothing there.
  constexpr float kFar = 1 << 24;
  if (std::fabs(xs) > kFar || std::fabs(zs) > kFar || std::fabs(xe) > kFar || std::fabs(ze) > kFar)
    return false;
  const Vector3 delta(xe - xs, end.y - start.y, ze - zs);
  // The cells the segment crosses, in order from its start: the next cell
  // is across the nearer of the two next cell borders, x first at a corner.
  auto cx = static_cast<int32_t>(std::floor(xs));
  auto cz = static_cast<int32_t>(std::floor(zs));
  const auto endX = static_cast<int32_t>(std::floor(xe));
  const auto endZ = static_cast<int32_t>(std::floor(ze));
  constexpr float kNever = std::numeric_limits<float>::infinity();
  const int32_t stepX = delta.x > 0 ? 1 : -1;
  const int32_t stepZ = delta.z > 0 ? 1 : -1;
  // The part of the segment between two x borders. From x 2.25 to 6.25 the span is 0.25, and the
  // first border, at 3, is reached at 0.75 * 0.25 = 0.1875. An axis without movement gets
  // infinity, so the other axis is stepped.
  const float spanX = delta.x != 0 ? 1 / std::fabs(delta.x) : kNever;
  const float spanZ = delta.z != 0 ? 1 / std::fabs(delta.z) : kNever;
  float nextX = delta.x > 0   ? (static_cast<float>(cx + 1) - xs) * spanX
                : delta.x < 0 ? (xs - static_cast<float>(cx)) * spanX
                              : kNever;
  float nextZ = delta.z > 0   ? (static_cast<float>(cz + 1) - zs) * spanZ
                : delta.z < 0 ? (zs - static_cast<float>(cz)) * spanZ
                              : kNever;
  // One step per border crossed plus the starting cell: from (2, 3) to (5, 1) that is 3 + 2 + 1 =
  // 6. It also ends the march if rounding makes it miss the end cell.
  const int32_t cells = std::abs(endX - cx) + std::abs(endZ - cz) + 1;
  for (int32_t i = 0; i < cells; ++i) {
    // The tolerance grows along the march to absorb the stepping's drift.
    const float tolerance = static_cast<float>(i) * 0.00003125f + 0.001f;
    // Cells outside the grid are stepped through as misses, so a ray may start outside and still
    // hit further on.
    const int32_t result = RayCastCell(start, end, delta, hit, cx, cz, tolerance);
    // A hole that is not accepted has already written to hit, so its contents mean something only
    // when the answer is true.
    if (result == kTerrainHit || (acceptHoles && result == kTerrainHitHole)) return true;
    if (cx == endX && cz == endZ) break;
    if (nextX <= nextZ) {
      cx += stepX;
      nextX += spanX;
    } else {
      cz += stepZ;
      nextZ += spanZ;
    }
  }
  return false;
}

// Height has its own scale, so y comes out in raw sample units while x and z come out in cells.
Vector3 Terrain::ToCell(const Vector3& world) const {
  return Vector3((world.x - origin_.x) * inverseCellSize_,
                 (world.y - origin_.y) * inverseHeightScale_,
                 (world.z - origin_.z) * inverseCellSize_);
}

Vector3 Terrain::ToWorld(const Vector3& cell) const {
  return Vector3(origin_.x + cell.x * cellSize_, origin_.y + cell.y * heightScale_,
                 origin_.z + cell.z * cellSize_);
}

// The first tile texture larger than 1 sets the size for all tiles. When there is none, or the
// size is unchanged, the existing mappings stay.
void Terrain::UpdateTextureSize() {
  int32_t size = 0;
  for (const uint16_t each : textures_.tileTextureSizes) {
    if (each > 1) {
      size = each;
      break;
    }
  }
  if (size < 2 || size == textures_.textureSize) return;
  textures_.textureSize = size;
  textures_.groups[2].SetSize(size, 0, CellsPerTile(), tilesPerBlock_);
  for (TerrainTile& tile : tiles_) tile.UpdateTextureMapping(size);
}

void Terrain::SetDetailLevel(int32_t level, int32_t textureLevel) {
  // Only the detail level is compared, so a call with a new textureLevel but the same level
  // changes nothing.
  if (level == textures_.detailLevel) return;
  textures_.detailLevel = level;
  UpdateTextureSize();
  textures_.groups[1].Update(textureLevel, CellsPerTile(), tilesPerBlock_);
  textures_.groups[0].Update(textureLevel, CellsPerTile(), tilesPerBlock_);
}

}  // namespace zrn

// The Landscape's side of the terrain segment cache: the texture tile the
// lattice follows, the per-segment height ranges, the under-water answers
// and the detail distance of road meshes.

#include <algorithm>
#include <cmath>
#include <limits>

#include "landscape/landscape.h"
#include "landscape/terrain_materials.h"

namespace terrain_segments {

bool IsLayeredTerrainShader(PixelShaderID shader) {
  return shader == PixelShaderID::TerrainX || shader == PixelShaderID::TerrainSNX ||
         IsTerrainNumbered(shader);
}

// Load() runs before stage 0 is read. A null material gives a null texture, so cells without a
// material compare equal to one another.
const Texture* FirstStageTexture(TexMaterial* material) {
  if (material == nullptr) return nullptr;
  material->Load();
  return material->stages[0].texture.Get();
}

}  // namespace terrain_segments

void Landscape::ConfigureSegmentCache(bool force) {
  _segCache->Configure(*this, force);
  // The under-water grid is sized and indexed by the segment size and offset, so it is emptied
  // after the cache is configured; answers kept under another layout would name the wrong
  // segments.
  ResetUnderWaterGrid();
}

// Counts the cells from (x, z) towards higher z whose first stage texture is the very same object.
// The start cell counts itself, so a start inside the grid gives at least 1.
int Landscape::TextureRunLength(int x, int z) const {
  const Scenery& scenery = *_scenery;
  const TerrainTextureEntry* first = GetCellTexture(z, x);
  const Texture* texture = terrain_segments::FirstStageTexture(first != nullptr ? first->material.Get() : nullptr);
  int run = 0;
  for (int cz = z; cz < scenery._landRange; ++cz) {
    const TerrainTextureEntry* entry = GetCellTexture(cz, x);
    if (terrain_segments::FirstStageTexture(entry != nullptr ? entry->material.Get() : nullptr) != texture) break;
    ++run;
  }
  return run;
}

// Returns the tile length in land cells and the offset of its first border. The run at z = 0 may
// be a tile cut by the grid's edge, so the next run is measured too and the longer one taken: runs
// of 3 and then 8 give {8, 3}, while 8 and 8 give {8, 0}.
std::pair<int, int> Landscape::TextureTileSize() const {
  const Scenery& scenery = *_scenery;
  if (scenery._landRange <= 0 || scenery._texIndex.Get(0, 0) >= scenery._textures.size()) return {1, 0};
  const TerrainTextureEntry* entry = GetCellTexture(0, 0);
  TexMaterial* material = entry != nullptr ? entry->material.Get() : nullptr;
  if (material == nullptr ||
      !terrain_segments::IsLayeredTerrainShader(material->GetPixelShaderID()))
    return {1, 0};
  const int a = TextureRunLength(0, 0);
  // A first run that reaches the grid's end has no successor, and c = 0 then leaves the choice to
  // a.
  const int c = a < scenery._landRange ? TextureRunLength(0, a) : 0;
  const int tile = std::max({a, c, 1});
  return {tile, a % tile};
}

void Landscape::BuildSegmentMinMax() {
  const Scenery& scenery = *_scenery;
  const int shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  const int size = GetSegmentSize() << shift;
  const int offset = GetSegmentOffsetZ() << shift;
  // GetSegmentMinMaxBox aligns its origin the same way in land cells; both must agree, or it would
  // read the range of another row.
  const int firstZ = AlignToGrid(0, size, offset);
  const int range = scenery._terrainRange;
  // Rounds up so that a partial last segment gets its own entry: a range of 1024 with size 96
  // gives 11 columns.
  const int columns = std::max((range + size - 1) / size, 1);
  const int rows = std::max((range - firstZ + size - 1) / size, 1);
  _segMinMax.Dim(columns, rows);
  for (int row = 0; row < rows; ++row) {
    const int z0 = firstZ + row * size;
    for (int column = 0; column < columns; ++column) {
      const int x0 = column * size;
      float lo = std::numeric_limits<float>::max();
      float hi = -std::numeric_limits<float>::max();
      // Both ends are included, because neighbouring segments share their border points and each
      // needs them in its range.
      for (int z = z0; z <= z0 + size; ++z) {
        for (int x = x0; x <= x0 + size; ++x) {
          const float h = scenery.GridSample(x, z);
          lo = std::min(lo, h);
          hi = std::max(hi, h);
        }
      }
      _segMinMax(column, row) = {lo, hi};
    }
  }
}

void Landscape::ResetUnderWaterGrid() {
  const int size = GetSegmentSize();
  const int count = (_scenery->_landRange + size - 1) / size + 2;
  _underWater.Dim(count, count);
  _underWater.Fill(-1);
}

bool Landscape::IsSegmentDeepUnderWater(int x0, int z0) {
  const int size = GetSegmentSize();
  // Division truncates towards zero, so with size 12 both -5 and 5 give 0; the added one keeps
  // them apart as columns 0 and 1.
  const int column = x0 / size + (x0 >= 0 ? 1 : 0);
  const int zRelative = z0 - GetSegmentOffsetZ();
  const int row = zRelative / size + (zRelative >= 0 ? 1 : 0);
  if (!_underWater.Inside(column, row)) return false;
  int8_t& known = _underWater(column, row);
  if (known >= 0) return known == 1;
  const Scenery& scenery = *_scenery;
  const int shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  const int last = scenery._terrainRange - 1;
  // The start is held to the last point and the end to one past it, so a segment beyond the high
  // edge still tests the edge points.
  const int tx0 = std::clamp(x0 << shift, 0, last);
  const int tz0 = std::clamp(z0 << shift, 0, last);
  const int tx1 = std::clamp((x0 + size) << shift, 0, scenery._terrainRange);
  const int tz1 = std::clamp((z0 + size) << shift, 0, scenery._terrainRange);
  const float limit = _seaLevelBase - 20.0f;
  bool deep = true;
  for (int z = tz0; z < tz1 && deep; ++z) {
    for (int x = tx0; x < tx1; ++x) {
      if (scenery.Height(x, z) > limit) {
        deep = false;
        break;
      }
    }
  }
  // Stored through the reference into the grid, so the heights are scanned once per segment until
  // the next reset.
  known = deep ? 1 : 0;
  return deep;
}

// Grows in three parts: 0.714 of the view up to 700, then a line from 500 to 1350, then a constant
// 1350. A view of 2000 gives 500 + 1300 * 850 / 27300, about 540.
float Landscape::DetailDistance() const {
  const float view = SceneViewDistance();
  float cap = 0.714f * view;
  if (view > 28000.0f) {
    cap = 1350.0f;
  } else if (view > 700.0f) {
    cap = 500.0f + (view - 700.0f) * (1350.0f - 500.0f) / (28000.0f - 700.0f);
  }
  return std::min(view, cap);
}

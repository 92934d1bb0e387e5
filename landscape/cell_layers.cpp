// The dominant surface layer of each terrain cell, from the layer masks of
// the land cells' materials.

#include <algorithm>
#include <array>

#include "landscape/landscape.h"
#include "textures/tex_material.h"

// Lets the texels of the layer mask under the cell vote: the cell's corners are taken into mask
// space, the rectangle between them is sampled a texel apart, and the slot with most votes wins.
// The result is -1 when there is no material, mask item or mask stage, when the mask is empty, or
// when no sample names a slot in range.
int Landscape::DominantLayer(int x, int z) {
  const Scenery& scenery = *_scenery;
  // Materials belong to land cells, so terrain coordinates are shifted down first: with range logs
  // 12 and 10, terrain cell 7 lies in land cell 1. GetCellTexture takes z before x.
  const int finer = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  const TerrainTextureEntry* const entry = GetCellTexture(z >> finer, x >> finer);
  TexMaterial* const material = entry != nullptr ? entry->material.Get() : nullptr;
  if (material == nullptr) return -1;
  bool ready = false;
  const Ref<LayerMaskCacheItem> item = _layerMaskCache->GetItem(*material, true, &ready);
  const int maskStage = material->MaskStage();
  if (!item || maskStage < 0) return -1;
  const int width = item->Mask().Width();
  const int height = item->Mask().Height();
  if (width <= 0 || height <= 0) return -1;

  const Matrix4& m = material->StageTransform(maskStage);
  const float grid = scenery._terrainGrid;
  const Vector3 first = m.TransformPoint(Vector3(static_cast<float>(x) * grid, 0.0f, static_cast<float>(z) * grid));
  const Vector3 last =
      m.TransformPoint(Vector3(static_cast<float>(x + 1) * grid, 0.0f, static_cast<float>(z + 1) * grid));
  // The transform may mirror an axis, so the smaller corner is picked for each axis apart.
  const float uMin = std::min(first.x, last.x);
  const float vMin = std::min(first.y, last.y);
  // Beyond the mask's own size more samples would only read the clamped
  // edge again: a transform from a material file cannot make the walk
  // unbounded.
  const auto samples = [](float range, int size) {
    // A range of 2 over 256 texels is cut to 256 samples; a cell smaller than a texel still gets
    // one.
    const int n = NearestCell(range * static_cast<float>(size) - 0.5f);
    return n < 2 ? 1 : std::min(n, size);
  };
  const int nu = samples(std::max(first.x, last.x) - uMin, width);
  const int nv = samples(std::max(first.y, last.y) - vMin, height);
  const float du = 1.0f / static_cast<float>(width);
  const float dv = 1.0f / static_cast<float>(height);

  std::array<int, TexMaterial::kMaxTerrainLayers> votes{};
  float v = vMin;
  for (int j = 0; j < nv; ++j, v += dv) {
    float u = uMin;
    for (int i = 0; i < nu; ++i, u += du) {
      const int slot = item->GetLayer(*material, u, v);
      if (slot >= 0 && slot < TexMaterial::kMaxTerrainLayers) ++votes[static_cast<size_t>(slot)];
    }
  }
  const auto most = std::max_element(votes.begin(), votes.end());
  // max_element returns the first maximum, so a tie goes to the lower slot: votes 3, 5, 5 give 1.
  return *most > 0 ? static_cast<int>(most - votes.begin()) : -1;
}

// Without compute the cells stay at 0 from Dim, which reads as slot 0 and not as the -1 of a cell
// without a layer.
void Landscape::InitCellLayers(bool compute) {
  const int range = _scenery->_terrainRange;
  _cellLayer.Dim(range, range);
  if (!compute) return;
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) _cellLayer(x, z) = static_cast<int8_t>(DominantLayer(x, z));
  }
}

// Recomputes the layers only for world versions below 22, and only if at least one material's mask
// has pixels; otherwise the grid is left as it was.
void Landscape::CompleteCellLayers() {
  if (_worldVersion >= 22) return;
  bool pixels = false;
  for (const TerrainTextureEntry& entry : _scenery->_textures) {
    if (!entry.material) continue;
    const Ref<LayerMaskCacheItem> item = _layerMaskCache->GetItem(*entry.material, true, nullptr);
    if (item && item->Mask().HasPixels()) pixels = true;
  }
  if (pixels) InitCellLayers(true);
}

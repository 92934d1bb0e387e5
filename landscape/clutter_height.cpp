// How deep a point stands in ground clutter: the clutter the generation
// would place at the nearest clutter grid point, read from the layer mask
// of the land cell's material. Without mask pixels (the server's textures)
// nothing grows, so the answer is 0.

#include <cmath>

#include "core/random/integer_hash.h"
#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "landscape/terrain_grid.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"

namespace clutter_height {

// How much of the model's height counts, from the alpha of its colour:
// sparse (nearly transparent) clutter hides less of a character.
float HeightShare(uint32_t packedColor) {
  const float alpha = static_cast<float>(packedColor >> 24) / 255.0f;
  if (alpha < 0.1f) return 0.6f;
  if (alpha > 0.8f) return 0.9f;
  return 0.6f + (alpha - 0.1f) * 1.4285715f * 0.29999995f;
}

}  // namespace clutter_height

float Landscape::ClutterHeightAt(float x, float z, std::span<Object* const> roadwayObjects) {
  const float grid = _clutterGrid;
  if (!(grid > 0.0f) || _clutterTypes.empty()) return 0.0f;
  const int i = NearestCell(x / grid);
  const int j = NearestCell(z / grid);
  const float px = static_cast<float>(i) * grid;
  const float pz = static_cast<float>(j) * grid;

  const float landGrid = _scenery->_landGrid;
  const TerrainTextureEntry* const entry = GetCellTexture(static_cast<int>(std::floor(pz / landGrid)),
                                                          static_cast<int>(std::floor(px / landGrid)));
  TexMaterial* const material = entry != nullptr ? entry->material.Get() : nullptr;
  if (material == nullptr) return 0.0f;
  const int maskStage = material->MaskStage();
  if (maskStage < 0) return 0.0f;
  const Ref<LayerMaskCacheItem> item = _layerMaskCache->GetItem(*material, true, nullptr);
  if (!item) return 0.0f;

  const Vector3 uv = material->StageTransform(maskStage).TransformPoint(Vector3(px, 0.0f, pz));
  const SurfaceInfo& surface = item->GetSurface(*material, uv.x, uv.y);
  const int32_t seed = InterleaveBits(i, j);
  const float draw = RandomFromSeed(seed);
  const SurfaceClutter* chosen = nullptr;
  for (const SurfaceClutter& entry : surface.clutter) {
    if (draw <= entry.probability) {
      chosen = &entry;
      break;
    }
  }
  if (chosen == nullptr || chosen->index < 0 || static_cast<size_t>(chosen->index) >= _clutterTypes.size()) {
    return 0.0f;
  }
  if (CheckRoadway(roadwayObjects, Vector3(px, SurfaceY(px, pz), pz)) != nullptr) return 0.0f;
  const GroundClutterType& type = _clutterTypes[static_cast<size_t>(chosen->index)];
  const LODShape* const shape = type.shape.Get();
  if (shape == nullptr) return 0.0f;

  const float modelHeight = shape->minMax[1].y + shape->boundingCenter.y;
  const float scale = type.scaleMin + RandomFromSeed(seed + 4) * (type.scaleMax - type.scaleMin);
  const float height = clutter_height::HeightShare(shape->color) * modelHeight * scale;
  return height > 0.0f ? height : 0.0f;
}

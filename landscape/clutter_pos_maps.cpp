// The Landscape's side of the clutter maps and caches: the caches made with
// it, the position maps of the terrain's layered materials made at world
// load, their density textures, and the flushes and invalidations when
// terrain or objects change.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "landscape/clutter_cache.h"
#include "landscape/clutter_maps.h"
#include "landscape/landscape.h"
#include "landscape/layer_mask_cache.h"
#include "landscape/scenery.h"
#include "models/lod_shape.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace clutter_pos_maps {

// More clutter cells than this per side of a land cell make no maps.
constexpr float kMaxCellsPerSide = 1024.0f;

// These two shader kinds are the whole test, so a material with another shader gets no maps even
// when the terrain lists it.
bool IsLayeredTerrain(TexMaterial& material) {
  const PixelShaderID shader = material.GetPixelShaderID();
  return shader == PixelShaderID::TerrainX || shader == PixelShaderID::TerrainSNX;
}

// Null both for a material without custom data and for one whose custom data is of another kind,
// so callers can tell clutter maps from data that belongs to someone else.
GroundClutterPosMaps* PosMapsOf(const TexMaterial& material) {
  return dynamic_cast<GroundClutterPosMaps*>(material.customData.Get());
}

}  // namespace clutter_pos_maps

// Has to run before CreateClutterPosMaps, which dereferences _clutterCache without a test. The
// flush, invalidate and release methods below accept caches that do not exist yet.
void Landscape::CreateClutterCaches() {
  _layerMaskCache = new LayerMaskCache;
  _clutterCache = new GroundClutterCache;
}

// Null when the layer has no texture, no surface or no clutter entry whose type has a model. The
// caller stores that null in the slot.
Ref<GroundClutterPosMapWithTex> Landscape::CreateClutterPosMap(TexMaterial& material, int layer) {
  const Texture* const texture = material.LayerTexture(layer);
  const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
  if (surface == nullptr || surface->clutter.empty()) return nullptr;
  int32_t seed = 0;
  float tallest = 0.0f;
  bool modelled = false;
  for (const SurfaceClutter& entry : surface->clutter) {
    if (entry.name.IsEmpty()) continue;
    const int index = FindClutterType(entry.name);
    if (index < 0) continue;
    const LODShape* const model = _clutterTypes[static_cast<size_t>(index)].shape.Get();
    if (model == nullptr) continue;
    modelled = true;
    // The seed mixes the type indices in list order: indices 2 then 5 give 33 * 2 + 5 = 71, while
    // 5 then 2 give 167. It is computed unsigned so that a long list wraps instead of overflowing.
    // Reordering the world's clutter table changes the seeds and so the placement.
    seed = static_cast<int32_t>(33u * static_cast<uint32_t>(seed) + static_cast<uint32_t>(index));
    tallest = std::max(tallest, model->minMax[1].y - model->minMax[0].y);
  }
  if (!modelled) return nullptr;
  // Rounded to a whole number of cells: a land cell of 40 with a grid of 1.2 gives 33.3, hence 33.
  // The caller has already bounded the ratio, which keeps the cast in range.
  const int cells = static_cast<int>(std::nearbyint(_scenery->_landGrid / _clutterGrid));
  Ref<GroundClutterPosMapWithTex> map(new GroundClutterPosMapWithTex(cells, cells, seed, surface->clutter));
  // The source takes a counted reference to the map that holds its texture, so the map's count
  // cannot reach zero while the source lives.
  if (tallest > 0.1f) {
    map->densityTexture = GetTextBank().CreateTexture(
        RString(), std::make_unique<GroundClutterTextureSource>(map, *this, _clutterCache->PosMaps()));
  }
  return map;
}

void Landscape::CreateClutterPosMaps() {
  using namespace clutter_pos_maps;
  // Each map copies its surface's clutter list, so the indices must be in the surfaces before the
  // first map is made; resolving later would not reach the copies.
  TextureBankSurfaces().ForEach([this](SurfaceInfo& surface) { ResolveSurfaceClutter(surface); });
  std::vector<TexMaterial*> wanting;
  for (const TerrainTextureEntry& entry : _scenery->_textures) {
    TexMaterial* const material = entry.material.Get();
    if (material != nullptr && !material->customData && IsLayeredTerrain(*material)) wanting.push_back(material);
  }
  if (wanting.empty()) return;
  // Written as negated comparisons so that a NaN grid is refused along with zero and negative
  // ones. With a land cell of 40, a grid of 0.04 gives 1000 cells and passes, while 0.02 gives
  // 2000 and is refused.
  if (!(_clutterGrid > 0.0f) || !(_scenery->_landGrid / _clutterGrid <= kMaxCellsPerSide)) {
    LstF("%s: a clutterGrid of %g gives more than %g clutter cells along a land cell: no clutter maps",
         _clutterWorldClass.c_str(), static_cast<double>(_clutterGrid), static_cast<double>(kMaxCellsPerSide));
    return;
  }
  for (TexMaterial* const material : wanting) {
    Ref<GroundClutterPosMaps> maps(new GroundClutterPosMaps(&_clutterCache->PosMaps()));
    // A last stage of 8 gives (8 - 2) / 2 = 3 layers, and 14 or more fills all six slots. A last
    // stage below 4 gives zero or less, so the loop does not run and every slot stays null.
    const int layers = std::min((material->GetLastStage() - 2) / 2, GroundClutterPosMaps::kSlots);
    for (int layer = 0; layer < layers; ++layer) maps->slots[static_cast<size_t>(layer)] = CreateClutterPosMap(*material, layer);
    // Set even if every slot is null, which keeps a later call from collecting this material
    // again.
    material->customData = maps;
  }
}

// Null also for a layer that has a map but no clutter tall enough for a density texture, so null
// does not mean that the layer is without clutter.
Texture* Landscape::GetLayerClutterTexture(const TexMaterial& material, int layer) const {
  const GroundClutterPosMaps* const maps = clutter_pos_maps::PosMapsOf(material);
  if (maps == nullptr || layer < 0 || layer >= GroundClutterPosMaps::kSlots) return nullptr;
  const GroundClutterPosMapWithTex* const map = maps->slots[static_cast<size_t>(layer)].Get();
  return map != nullptr ? map->densityTexture.Get() : nullptr;
}

void Landscape::FlushClutter() {
  if (_layerMaskCache) _layerMaskCache->FreeAll();
  FlushClutterCache();
}

void Landscape::FlushClutterCache() {
  if (_clutterCache) _clutterCache->Flush();
}

void Landscape::InvalidateClutterUnder(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (!_clutterCache || shape == nullptr) return;
  const Vector3 position = object.GetVisualState().Position();
  const float radius = shape->boundingSphere * object.GetVisualState().Scale();
  const float k = _scenery->_invTerrainGrid;
  // Must come before the conversions below: std::clamp lets a NaN through, and casting one to int
  // is undefined.
  if (!std::isfinite(position.x) || !std::isfinite(position.z) || !std::isfinite(radius)) return;
  // Subtracting a half before rounding gives the floor, below zero too. With cells of 10, 27
  // becomes 2.7 - 0.5 = 2.2, cell 2, and -3 becomes -0.8, cell -1, where a plain cast would give
  // 0.
  const auto floorIndex = [k](float v) { return std::nearbyint(v * k - 0.5f); };
  // Clutter is made no farther out than a grid's width beyond its edges:
  // a huge circle walks no more cells than that.
  const float range = static_cast<float>(_scenery->_terrainRange);
  // Clamped while still a float, because casting a value too large for int is undefined. A range
  // of 512 allows the indices -512 to 1024.
  const auto clamped = [range](float index) { return static_cast<int>(std::clamp(index, -range, 2.0f * range)); };
  const int x0 = clamped(floorIndex(position.x - radius));
  const int x1 = clamped(floorIndex(position.x + radius));
  const int z0 = clamped(floorIndex(position.z - radius));
  const int z1 = clamped(floorIndex(position.z + radius));
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) _clutterCache->InvalidateCell(x, z);
  }
}

// Walks the whole material bank rather than the terrain's own list, so materials the terrain no
// longer names lose their maps as well. With the custom data cleared, CreateClutterPosMaps can
// make new maps for them.
void Landscape::ReleaseClutterPosMaps() {
  if (_clutterCache) _clutterCache->PosMaps().FreeAll();
  GetMaterialBank().ForEach([](TexMaterial& material) {
    if (clutter_pos_maps::PosMapsOf(material) != nullptr) material.customData = nullptr;
  });
}

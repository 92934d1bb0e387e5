/*
 * Changes layered terrain materials in place, loading each one before its stages are touched. A
 * merge compares the layer masks of both materials, then copies whole layers, two stages at a
 * time, into pairs the target has empty; a layer the target already uses, even in one stage, stays
 * as it is.
 */
#include "landscape/terrain_materials.h"

#include <algorithm>

#include "core/diagnostics.h"

namespace {

// Stages 3 + 2k and 4 + 2k hold layer k.
constexpr int kFirstLayerStage = 3;

// One bit per layer: 31 is five layers, 63 is six, which every shader but TerrainSNX counts as.
uint32_t LayerMask(TexMaterial& material) {
  return material.GetPixelShaderID() == PixelShaderID::TerrainSNX ? 31u : 63u;
}

bool StageEmpty(const TexMaterial& material, int stage) { return material.stages[stage].texture == nullptr; }

void CopyStage(TexMaterial& target, const TexMaterial& source, int stage) {
  target.stages[stage] = source.stages[stage];
  // The stage refers to its texGen by index, so that slot is carried over under the same index; an
  // index out of range copies the stage alone.
  const int32_t index = source.stages[stage].texGen;
  if (index >= 0 && index < TexMaterial::kTexGenCount)
    target.texGens[index] = source.texGens[index];
}

}  // namespace

void AttachMidDetailTexture(Texture* texture, TexMaterial& material) {
  material.Load();
  material.renderFlags |= RenderFlagBit(RenderFlag::LandShadow);
  material.stages[TexMaterial::kMidDetailStage].texture = texture;
  // The last stage only rises, so stages already in use beyond this one stay counted.
  material.lastStage = std::max(material.lastStage, TexMaterial::kMidDetailStage);
}

void MergeTerrainMaterial(TexMaterial& target, TexMaterial& source) {
  target.Load();
  source.Load();
  const uint32_t targetMask = LayerMask(target);
  const uint32_t sourceMask = LayerMask(source);
  const uint32_t combined = sourceMask | targetMask;
  const int sourceLayers = source.TerrainLayerCount();
  // True when the target has six layers or both have five: 31 | 63 is 63, which differs from a
  // target of 31.
  if (combined == targetMask) {
    const PixelShaderID shader = target.GetPixelShaderID();
    if (shader == source.GetPixelShaderID() &&
        (shader == PixelShaderID::TerrainX || shader == PixelShaderID::TerrainSNX)) {
      for (int layer = 0; layer < sourceLayers; ++layer) {
        const int first = kFirstLayerStage + 2 * layer;
        if (first + 1 >= TexMaterial::kStageCount) break;
        // Skipped so that an empty pair does not raise the target's last stage.
        if (StageEmpty(source, first) && StageEmpty(source, first + 1)) continue;
        if (!StageEmpty(target, first) || !StageEmpty(target, first + 1)) continue;
        CopyStage(target, source, first);
        CopyStage(target, source, first + 1);
        target.lastStage = std::max(target.lastStage, first + 1);
      }
    }
    return;
  }
  // A six-layer source into a five-layer target: the union, stage by stage.
  for (int layer = 0; layer < sourceLayers; ++layer) {
    const int first = kFirstLayerStage + 2 * layer;
    if (first + 1 >= TexMaterial::kStageCount) break;
    if (!StageEmpty(target, first) || !StageEmpty(target, first + 1)) continue;
    CopyStage(target, source, first);
    CopyStage(target, source, first + 1);
    target.lastStage = std::max(target.lastStage, first + 1);
  }
  LstF("%s", "Stage count changing no longer supported");
  target.pixelShaderID = static_cast<PixelShaderID>(25 + static_cast<int32_t>(combined));
}

#include "landscape/terrain_materials.h"

#include <algorithm>
#include <array>

#include "core/diagnostics.h"

namespace {

constexpr std::array<const char*, 9> kUVSourceNames = {"None", "Tex",      "TexWaterAnim", "Pos",
                                                        "Norm", "Tex1",     "WorldPos",     "WorldNorm",
                                                        "TexShoreAnim"};
constexpr std::array<const char*, 15> kTerrainNames = {
    "Terrain1", "Terrain2",  "Terrain3",  "Terrain4",  "Terrain5",  "Terrain6",  "Terrain7", "Terrain8",
    "Terrain9", "Terrain10", "Terrain11", "Terrain12", "Terrain13", "Terrain14", "Terrain15"};

// Stages 3 + 2k and 4 + 2k hold layer k.
constexpr int kFirstLayerStage = 3;

uint32_t LayerMask(TexMaterial& material) {
  return material.PixelShaderId() == TerrainShaders::kTerrainSNX ? 31u : 63u;
}

bool StageEmpty(const TexMaterial& material, int stage) { return material.stages[stage].texture == nullptr; }

void CopyStage(TexMaterial& target, const TexMaterial& source, int stage) {
  target.stages[stage] = source.stages[stage];
  const int32_t index = source.stages[stage].transformIndex;
  if (index >= 0 && index < TexMaterial::kTransformCount) target.transforms[index] = source.transforms[index];
}

}  // namespace

const char* UVSourceName(UVSource source) {
  const auto value = static_cast<size_t>(source);
  return value < kUVSourceNames.size() ? kUVSourceNames[value] : nullptr;
}

const char* TerrainPixelShaderName(int32_t id) {
  if (id >= TerrainShaders::kTerrainFirst && id <= TerrainShaders::kTerrainLast) {
    return kTerrainNames[static_cast<size_t>(id - TerrainShaders::kTerrainFirst)];
  }
  switch (id) {
    case TerrainShaders::kTerrainX: return "TerrainX";
    case TerrainShaders::kTerrainSimpleX: return "TerrainSimpleX";
    case TerrainShaders::kTerrainGrassX: return "TerrainGrassX";
    case TerrainShaders::kTerrainSNX: return "TerrainSNX";
    default: return nullptr;
  }
}

TexMaterialTypeNormal& TexMaterialTypeNormal::Instance() {
  // One reference is never given back: the instance lives with the program.
  static TexMaterialTypeNormal* const normal = [] {
    auto* const made = new TexMaterialTypeNormal;
    made->AddRef();
    return made;
  }();
  return *normal;
}

bool TexMaterialTypeModelSpace::SameOriginAndBase(const TexMaterialTypeModelSpace& other) const {
  return origin_.x == other.origin_.x && origin_.y == other.origin_.y && origin_.z == other.origin_.z &&
         Base().IsSameAs(other.Base());
}

bool TexMaterialTypeModelSpace::EqualsModelSpace(const TexMaterialTypeModelSpace& other) const {
  // A simple-terrain type is a model-space type of another kind.
  return dynamic_cast<const TexMaterialTypeSimpleTerrain*>(&other) == nullptr && SameOriginAndBase(other);
}

void TexMaterialTypeModelSpace::ApplyTo(TexMaterial& material) const {
  Matrix4 translation;
  translation.SetIdentity();
  translation.position = origin_;
  // Stages may share a transform: each is shifted once.
  std::array<bool, TexMaterial::kTransformCount> shifted{};
  const int last = std::min<int>(material.stageCount, TexMaterial::kStageCount - 1);
  for (int stage = 0; stage <= last; ++stage) {
    const int32_t index = material.stages[stage].transformIndex;
    if (index < 0 || index >= TexMaterial::kTransformCount) continue;
    TexStageTransform& transform = material.transforms[index];
    if (shifted[static_cast<size_t>(index)]) continue;
    if (transform.uvSource != UVSource::WorldPos) continue;
    transform.transform = transform.transform * translation;
    transform.uvSource = UVSource::Pos;
    shifted[static_cast<size_t>(index)] = true;
  }
}

Ref<TexMaterial> DerivedMaterials::Request(TexMaterial& source, const Ref<TexMaterialType>& type) {
  source.Load();
  const std::string name = source.GetName().CStr();
  std::vector<Entry>& entries = name.empty() ? unnamed_ : entries_[name];
  for (const Entry& entry : entries) {
    if (type->IsSameAs(*entry.type)) return entry.material;
  }
  Ref<TexMaterial> made = new TexMaterial(source.GetName(), source.GetType());
  made->emissive = source.emissive;
  made->ambient = source.ambient;
  made->diffuse = source.diffuse;
  made->forcedDiffuse = source.forcedDiffuse;
  made->fifthColor = source.fifthColor;
  made->sixthColor = source.sixthColor;
  made->seventhColor = source.seventhColor;
  made->recordFloat = source.recordFloat;
  made->pixelShaderId = source.pixelShaderId;
  made->vertexShaderId = source.vertexShaderId;
  made->recordValues = source.recordValues;
  made->surfaceName = source.surfaceName;
  made->flagWord = source.flagWord;
  made->stageCount = source.stageCount;
  made->stages = source.stages;
  made->transforms = source.transforms;
  made->extraStage = source.extraStage;
  made->nextPass = source.nextPass;
  made->Load();
  type->ApplyTo(*made);
  // Only named sources are kept: an unnamed one has no key to find it by.
  if (!name.empty()) entries.push_back(Entry{type, made});
  return made;
}

size_t DerivedMaterials::Size() const {
  size_t size = 0;
  for (const auto& [name, entries] : entries_) size += entries.size();
  return size;
}

DerivedMaterials& GetDerivedMaterials() {
  static DerivedMaterials materials;
  return materials;
}

void AttachMidDetailTexture(Texture* texture, TexMaterial& material) {
  material.Load();
  material.flagWord |= TerrainShaders::kLandShadow;
  material.stages[TerrainShaders::kMidDetailStage].texture = texture;
  material.stageCount = std::max(material.stageCount, TerrainShaders::kMidDetailStage);
}

void MergeTerrainMaterial(TexMaterial& target, TexMaterial& source) {
  target.Load();
  source.Load();
  const uint32_t targetMask = LayerMask(target);
  const uint32_t sourceMask = LayerMask(source);
  const uint32_t combined = sourceMask | targetMask;
  const int sourceLayers = source.TerrainLayerCount();
  if (combined == targetMask) {
    const int32_t shader = target.PixelShaderId();
    if (shader == source.PixelShaderId() &&
        (shader == TerrainShaders::kTerrainX || shader == TerrainShaders::kTerrainSNX)) {
      for (int layer = 0; layer < sourceLayers; ++layer) {
        const int first = kFirstLayerStage + 2 * layer;
        if (first + 1 >= TexMaterial::kStageCount) break;
        if (StageEmpty(source, first) && StageEmpty(source, first + 1)) continue;
        if (!StageEmpty(target, first) || !StageEmpty(target, first + 1)) continue;
        CopyStage(target, source, first);
        CopyStage(target, source, first + 1);
        target.stageCount = std::max(target.stageCount, first + 1);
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
    target.stageCount = std::max(target.stageCount, first + 1);
  }
  LstF("%s", "Stage count changing no longer supported");
  target.pixelShaderId = 25 + static_cast<int32_t>(combined);
}

TexMaterialTypeRoad& RoadMaterialType() {
  static const Ref<TexMaterialTypeRoad> type(new TexMaterialTypeRoad);
  return *type;
}

#include "textures/tex_material.h"

#include <vector>

#include <algorithm>

#include "textures/lower_case_name.h"

namespace {

// Pixel shaders that blend by alpha.
constexpr int32_t kAlphaPixelShaders[] = {1, 3, 58, 60, 61, 107, 108, 109, 114, 115, 116, 117, 120, 129};

}  // namespace

void TexMaterial::Load() {
  // The definition arrives with the material's record; nothing is left to
  // read on the server.
  if (loadState_ < kLoaded) loadState_ = kLoaded;
}

bool TexMaterial::IsAlphaShader() {
  const int32_t shader = PixelShaderId();
  return std::find(std::begin(kAlphaPixelShaders), std::end(kAlphaPixelShaders), shader) !=
         std::end(kAlphaPixelShaders);
}

UVSource TexMaterial::StageUVSource(int stage) const {
  const int32_t index = stages[stage].transformIndex;
  if (index < 0 || index >= kTransformCount) return UVSource::None;
  return transforms[index].uvSource;
}

int TexMaterial::TerrainLayerCount() {
  return PixelShaderId() == kTerrainSNXPixelShader ? 5 : kMaxTerrainLayers;
}

uint32_t TexMaterial::LayerPresenceBits() {
  const int layers = TerrainLayerCount();
  uint32_t bits = 0;
  for (int k = 0; k < layers; ++k) {
    const int stage = 3 + 2 * k;
    if (stage < kStageCount && stages[stage].texture) bits |= 1u << k;
  }
  return bits;
}

Texture* TexMaterial::ColorTexture() {
  Load();
  return stages[kColorStage].texture.Get();
}

Texture* TexMaterial::LayerMaskTexture() {
  Load();
  return stages[kLayerMaskStage].texture.Get();
}

Texture* TexMaterial::LayerTexture(int layer) {
  Load();
  const int stage = 3 + 2 * layer;
  if (layer < 0 || stage >= kStageCount) return nullptr;
  return stages[stage].texture.Get();
}

int TexMaterial::MaskStage() {
  const int32_t last = std::min(StageCount(), static_cast<int32_t>(kStageCount - 1));
  for (int stage = 0; stage <= last; ++stage) {
    if (StageUVSource(stage) == UVSource::WorldPos) return stage;
  }
  return -1;
}

const Matrix4& TexMaterial::StageTransform(int stage) const {
  static const Matrix4 identity = TexStageTransform::IdentityTransform();
  const int32_t index = stage >= 0 && stage < kStageCount ? stages[stage].transformIndex : -1;
  if (index < 0 || index >= kTransformCount) return identity;
  return transforms[index].transform;
}

float TexMaterial::StageUVDeterminant2(int stage) const {
  const int32_t index = stages[stage].transformIndex;
  if (index < 0 || index >= kTransformCount) return 0.0f;
  const Matrix3& m = transforms[index].transform.orientation;
  return m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
}

float TexMaterial::StageUVDeterminant3(int stage) const {
  const int32_t index = stages[stage].transformIndex;
  if (index < 0 || index >= kTransformCount) return 0.0f;
  return transforms[index].transform.orientation.Determinant();
}

Ref<TexMaterial> TexMaterialBank::Request(const char* name, MaterialType type) {
  std::pair<std::string, MaterialType> key(LowerCaseName(name), type);
  std::lock_guard guard(lock_);
  const auto found = materials_.find(key);
  if (found != materials_.end()) return found->second;
  Ref<TexMaterial> made = new TexMaterial(RString(key.first.c_str()), type);
  materials_.emplace(std::move(key), made);
  return made;
}

void TexMaterialBank::ForEach(const std::function<void(TexMaterial&)>& visit) {
  std::vector<Ref<TexMaterial>> listed;
  {
    std::lock_guard guard(lock_);
    listed.reserve(materials_.size());
    for (const auto& [key, material] : materials_) listed.push_back(material);
  }
  for (const Ref<TexMaterial>& material : listed) visit(*material);
}

TexMaterialBank& GetMaterialBank() {
  static TexMaterialBank bank;
  return bank;
}

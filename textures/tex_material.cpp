#include "textures/tex_material.h"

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

TexMaterialBank& GetMaterialBank() {
  static TexMaterialBank bank;
  return bank;
}

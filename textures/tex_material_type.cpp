/*
 * Converts a freshly copied material in place into the form its type stands for. The road
 * conversion brings the supported shaders to one layout of four stages before it swaps in the road
 * shader pair. The model-space conversion folds an origin into the coordinate generators instead
 * and leaves stages and shaders alone. The two shared type objects are made on first use.
 */
#include "textures/tex_material_type.h"

#include "core/diagnostics.h"
#include "textures/tex_material.h"

namespace {

constexpr const char* kGreyTexture = "#(argb,1,1,1)color(0.5,0.5,0.5,1)";
// Read as a packed normal, 0.5 unpacks to 0 and 1 to 1, so this one points straight out of the
// surface and changes no lighting.
constexpr const char* kFlatNormalTexture = "#(argb,1,1,1)color(0.5,0.5,1,1)";
constexpr const char* kWhiteTexture = "#(argb,1,1,1)color(1,1,1,1)";

// Fills a stage with a procedural texture over a plain generator of its own
// index; the stage's environment flag stays as it was.
void FillStage(TexMaterial& material, int stage, const char* texture) {
  TexStageInfo& s = material.stages[static_cast<size_t>(stage)];
  s.texture = LoadTexture(texture);
  s.filter = TextureFilter::Trilinear;
  s.texGen = stage;
  material.texGens[static_cast<size_t>(stage)].ResetPlain();
}

void UseFourStages(TexMaterial& material) {
  material.texGenCount = 4;
  material.lastStage = 3;
}

void FillNormalMapStages(TexMaterial& material) {
  FillStage(material, 2, kGreyTexture);
  FillStage(material, 3, kWhiteTexture);
  UseFourStages(material);
}

// The specular map moves from stage 2 to stage 3, grey takes its place.
void MoveSpecularMap(TexMaterial& material) {
  // Stage 2 and its generator must be copied before FillStage overwrites both with grey. The
  // copied stage still names generator 2, hence the reset to 3.
  TexStageInfo& moved = material.stages[3];
  moved = material.stages[2];
  moved.texGen = 3;
  material.texGens[3] = material.texGens[2];
  FillStage(material, 2, kGreyTexture);
  UseFourStages(material);
}

}  // namespace

void TexMaterialTypeRoad::Convert(TexMaterial& material) const {
  // The shader ID read next decides everything, so the material has to be loaded first.
  material.Load();
  switch (material.GetPixelShaderID()) {
    case PixelShaderID::Normal:
      FillStage(material, 1, kFlatNormalTexture);
      FillNormalMapStages(material);
      break;
    case PixelShaderID::NormalMap:
      FillNormalMapStages(material);
      break;
    case PixelShaderID::NormalMapSpecularMap:
      MoveSpecularMap(material);
      break;
    case PixelShaderID::NormalMapDetailSpecularMap:
      break;
    case PixelShaderID::AlphaShadow:
    case PixelShaderID::AlphaNoShadow:
      // Returns at once, because the assignments after the switch would replace the two-pass
      // shader with the plain road one.
      material.pixelShaderID = PixelShaderID::Road2Pass;
      material.vertexShaderID = VertexShaderID::Terrain;
      return;
    default:
      // Only a warning: the material still gets the road shaders, with its stages as they were.
      LstF("Warning: Pixel shader %s not supported for roads.",
           PixelShaderName(material.pixelShaderID).CStr());
      break;
  }
  material.pixelShaderID = PixelShaderID::Road;
  material.vertexShaderID = VertexShaderID::Terrain;
}

bool TexMaterialTypeModelSpace::SameOriginAndBase(const TexMaterialTypeModelSpace& other) const {
  return origin_.x == other.origin_.x && origin_.y == other.origin_.y &&
         origin_.z == other.origin_.z && Base().IsEqual(other.Base());
}

void TexMaterialTypeModelSpace::Convert(TexMaterial& material) const {
  Matrix4 translation;
  translation.SetIdentity();
  translation.position = origin_;
  const int count = material.texGenCount < TexMaterial::kTexGenCount ? material.texGenCount
                                                                     : TexMaterial::kTexGenCount;
  for (int i = 0; i < count; ++i) {
    TexGenInfo& generator = material.texGens[static_cast<size_t>(i)];
    if (generator.uvSource != UVSource::WorldPos) continue;
    // The translation is applied to the position first: with an origin x of 100, a vertex at 3 is
    // taken back to 103 before the old transform sees it. Changing the source to Pos also keeps a
    // second run from shifting it again.
    generator.uvTransform = generator.uvTransform * translation;
    generator.uvSource = UVSource::Pos;
  }
}

const Ref<TexMaterialType>& NormalMaterialType() {
  static const Ref<TexMaterialType> normal(new TexMaterialTypeNormal);
  return normal;
}

const Ref<TexMaterialType>& RoadMaterialType() {
  static const Ref<TexMaterialType> road(new TexMaterialTypeRoad(NormalMaterialType()));
  return road;
}

/*
 * Answers questions about a material from its stored shaders, colours, stages and coordinate
 * generators, and about a model face from its material and texture. Vertex needs, stage masks and
 * filter biases come from switches on a shader number first brought into its table.
 * PrepareTextures ties the pieces together: it turns each stage's coordinate transform into an
 * area scale, asks the stage textures whether they are ready for it, and once all are, lets
 * ResolveFilters settle the filters. The world's environment texture comes through one installed
 * function pointer shared by all materials.
 */
#include "textures/material_queries.h"

#include <atomic>
#include <cmath>

#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "textures/env_texture_source.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace {

std::atomic<EnvTextureSource> envTextureSource{nullptr};

// None, Norm and WorldNorm belong neither here nor to the position sources; for them GetUVScale
// has no scale to give and PrepareTextures asks for the whole texture.
bool IsTextureSource(UVSource source) {
  return source == UVSource::Tex || source == UVSource::TexWaterAnim || source == UVSource::Tex1 ||
         source == UVSource::TexShoreAnim;
}

bool IsPositionSource(UVSource source) {
  return source == UVSource::Pos || source == UVSource::WorldPos;
}

float Luminance(const Color& c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

Color Modulated(const Color& a, const Color& b) {
  return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Base plus material in r, g, b, the material's alpha.
Color Added(const Color& base, const Color& material) {
  return Color(base.r + material.r, base.g + material.g, base.b + material.b, material.a);
}

// The results are sets of bits: 39 is 7 plus 32, and 2087 is 39 plus 2048. None contains 8, the
// bit GetVertexNeeds adds for Tex1. Without a default, a compiler can warn when a new shader is
// left out.
int32_t VertexNeedsOf(VertexShaderID id) {
  switch (id) {
    case VertexShaderID::Basic:
    case VertexShaderID::Grass:
    case VertexShaderID::BasicAS:
    case VertexShaderID::Glass:
    case VertexShaderID::TreePRT:
    case VertexShaderID::TreePRTNoFade:
      return 7;
    case VertexShaderID::NormalMap:
    case VertexShaderID::NormalMapDiffuse:
    case VertexShaderID::Water:
    case VertexShaderID::WaterSimple:
    case VertexShaderID::NormalMapThrough:
    case VertexShaderID::NormalMapAS:
    case VertexShaderID::NormalMapDiffuseAS:
    case VertexShaderID::NormalMapSpecularThrough:
    case VertexShaderID::NormalMapThroughNoFade:
    case VertexShaderID::NormalMapSpecularThroughNoFade:
    case VertexShaderID::Super:
    case VertexShaderID::Multi:
    case VertexShaderID::Tree:
    case VertexShaderID::TreeNoFade:
    case VertexShaderID::Skin:
    case VertexShaderID::CalmWater:
    case VertexShaderID::TreeAdv:
    case VertexShaderID::TreeAdvTrunk:
      return 39;
    case VertexShaderID::Terrain:
    case VertexShaderID::Shore:
    case VertexShaderID::TerrainGrass:
      return 2087;
    case VertexShaderID::Sprite:
      return 4;
    case VertexShaderID::Point:
      return 261;
    case VertexShaderID::ShadowVolume:
      return 64;
    case VertexShaderID::SkyClouds:
      return 512;
    case VertexShaderID::SkyCloudsCPU:
      return 1024;
    case VertexShaderID::Dummy1:
    case VertexShaderID::Dummy2:
    case VertexShaderID::Dummy3:
      break;
  }
  return 0;
}

// The stage whose texture tells the shader's texel density, and the stages
// whose textures are prepared with the flag.
struct ShaderStages {
  int32_t tiSource = 0;
  // Bit i stands for stage i: 0x80 marks stage 7, and 0x0E marks stages 1, 2 and 3.
  uint32_t mask = 0;
};

ShaderStages StagesOf(PixelShaderID id) {
  switch (id) {
    case PixelShaderID::DetailMacroAS:
    case PixelShaderID::NormalMapMacroAS:
    case PixelShaderID::NormalMapMacroASSpecularMap:
    case PixelShaderID::NormalMapMacroASSpecularDIMap:
      return {2, 0};
    case PixelShaderID::NormalMapDiffuseMacroAS:
    case PixelShaderID::NormalMapDetailMacroASSpecularMap:
    case PixelShaderID::NormalMapDetailMacroASSpecularDIMap:
      return {3, 0};
    case PixelShaderID::Super:
    case PixelShaderID::CalmWater:
    case PixelShaderID::SuperExt:
    case PixelShaderID::SuperAToC:
    case PixelShaderID::SuperHair:
    case PixelShaderID::SuperHairAToC:
      return {0, 0x80};
    case PixelShaderID::Multi:
      return {0, 0x0E};
    default:
      return {};
  }
}

bool IsTerrainShader(PixelShaderID id) {
  return IsTerrainNumbered(id) || IsTerrainSimpleNumbered(id) || IsTerrainGrassNumbered(id) ||
         id == PixelShaderID::TerrainX || id == PixelShaderID::TerrainSimpleX ||
         id == PixelShaderID::TerrainGrassX;
}

// Steps along the TextureFilter numbers, added to FilterBase: a colour map starts at 5, so Road
// gets 7 (Anizotropic16), Tree gets 4 (Anizotropic2), and Road2Pass gets 3, which BiasedFilter
// turns into Trilinear.
int32_t FilterBias(PixelShaderID id) {
  switch (id) {
    case PixelShaderID::NormalMapThrough:
    case PixelShaderID::NormalMapSpecularThrough:
    case PixelShaderID::Grass:
    case PixelShaderID::NormalMapThroughSimple:
    case PixelShaderID::NormalMapSpecularThroughSimple:
    case PixelShaderID::Tree:
    case PixelShaderID::TreePRT:
    case PixelShaderID::TreeSimple:
    case PixelShaderID::TreeAdv:
    case PixelShaderID::TreeAdvSimple:
    case PixelShaderID::TreeAdvTrunk:
    case PixelShaderID::TreeAdvTrunkSimple:
    case PixelShaderID::TreeSN:
      return -1;
    case PixelShaderID::Road:
      return 2;
    case PixelShaderID::Road2Pass:
      return -2;
    default:
      return 0;
  }
}

// The filter a usage class starts from: Anizotropic4 (5) for colour maps,
// Anizotropic2 (4) for the detail kinds; -1 for Trilinear without bias.
int32_t FilterBase(int32_t usageClass) {
  switch (usageClass) {
    case 0:
    case 1:
      return 5;
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
    case 11:
      return 4;
    default:
      return -1;
  }
}

// Number 3 is the plain Anizotropic that marks a stage as still unresolved, so a sum below 4 must
// not be used as it is and becomes Trilinear; sums above 7 stay at the highest entry.
TextureFilter BiasedFilter(int32_t base, int32_t bias) {
  const int32_t value = base + bias;
  if (value > 7) return TextureFilter::Anizotropic16;
  if (value < 4) return TextureFilter::Trilinear;
  return static_cast<TextureFilter>(value);
}

}  // namespace

EnvTextureSource InstallEnvTextureSource(EnvTextureSource source) {
  return envTextureSource.exchange(source, std::memory_order_acq_rel);
}

Texture* WorldEnvTexture() {
  // Loaded once into a local: testing and calling the atomic separately could call null if the
  // source were removed in between.
  const EnvTextureSource source = envTextureSource.load(std::memory_order_acquire);
  return source != nullptr ? source() : nullptr;
}

zrn::PhysicsMaterial* FacePhysicsMaterial(TexMaterial* material, const Texture* texture) {
  if (material != nullptr) {
    const SurfaceInfo* const named = material->GetSurfaceInfo();
    if (named != nullptr && named->physicsMaterial != nullptr) return named->physicsMaterial;
  }
  if (texture != nullptr) {
    const SurfaceInfo* const surface = texture->Surface();
    return surface != nullptr ? surface->physicsMaterial : nullptr;
  }
  zrn::PhysicsManager* const manager = zrn::GetPhysicsManager();
  if (manager == nullptr) return nullptr;
  // The manager keeps its default; the reference handed out goes back.
  zrn::PhysicsMaterial* const fallback = manager->GetDefaultMaterial();
  if (fallback != nullptr) fallback->Release();
  return fallback;
}

Texture* TexStageInfo::GetTexture() const {
  if (useWorldEnvMap) {
    if (Texture* const world = WorldEnvTexture()) return world;
  }
  return texture.Get();
}

// Gives the factor by which the transform changes area. For texture coordinates it is the 2x2
// determinant of the first two axes: u times 4 and v times 2 gives 8. For positions the
// determinant measures volume, and the power 2/3 makes it an area: a uniform scale of 2 has
// determinant 8 and gives 4. The absolute value admits mirrored transforms and keeps pow from a
// negative base, which would give NaN.
float TexGenInfo::GetUVScale() const {
  const Matrix3& m = uvTransform.orientation;
  const Vector3 aside = m.Aside();
  const Vector3 up = m.Up();
  if (IsTextureSource(uvSource)) return std::fabs(up.y * aside.x - up.x * aside.y);
  if (IsPositionSource(uvSource)) return std::pow(std::fabs(m.Determinant()), 2.0f / 3.0f);
  return -1.0f;
}

// An emissive material replaces the base colours completely; any other multiplies ambient and
// diffuse with the base and adds the rest. Each output field depends on no other field of the base
// than its own, so out and base may be the same object.
void TexMaterial::CombineColors(MaterialColors& out, const MaterialColors& base) {
  Load();
  if (Luminance(emmisive) > 9.999999e-9f) {
    out.emmisive = emmisive;
    out.ambient = ambient;
    out.diffuse = diffuse;
    out.forcedDiffuse = forcedDiffuse;
    out.specular = specular;
    out.specularPower = static_cast<int32_t>(specularPower);
    out.carried = 0;
    return;
  }
  out.ambient = Modulated(ambient, base.ambient);
  out.diffuse = Modulated(diffuse, base.diffuse);
  out.forcedDiffuse = Added(base.forcedDiffuse, forcedDiffuse);
  out.specular = Added(base.specular, specular);
  out.emmisive = Added(base.emmisive, emmisive);
  // Added as floats, then cut towards zero: a base of 10 with a material power of 2.6 gives 12.
  out.specularPower = static_cast<int32_t>(static_cast<float>(base.specularPower) + specularPower);
  out.carried = base.carried;
}

int32_t TexMaterial::GetVertexNeeds() {
  Load();
  int32_t needs = VertexNeedsOf(CheckedVertexShader(vertexShaderID));
  const int32_t generators = std::min(texGenCount, kTexGenCount);
  for (int32_t i = 0; i < generators; ++i) {
    if (texGens[static_cast<size_t>(i)].uvSource == UVSource::Tex1) return needs | 8;
  }
  return needs;
}

bool TexMaterial::IsThroughLit() {
  switch (GetPixelShaderID()) {
    case PixelShaderID::NormalDXTA:
    case PixelShaderID::NormalMapThrough:
    case PixelShaderID::NormalMapSpecularThrough:
    case PixelShaderID::NormalMapThroughSimple:
    case PixelShaderID::NormalMapSpecularThroughSimple:
    case PixelShaderID::Tree:
    case PixelShaderID::TreePRT:
    case PixelShaderID::TreeSimple:
    case PixelShaderID::TreeAdv:
    case PixelShaderID::TreeAdvSimple:
    case PixelShaderID::TreeAdvTrunk:
    case PixelShaderID::TreeAdvTrunkSimple:
    case PixelShaderID::TreeSN:
    case PixelShaderID::SuperHair:
      return true;
    default:
      return false;
  }
}

// Returns true when every stage texture present is ready. result is written only on failure, as 0,
// so the caller has to set it beforehand. area1 goes with stages that read Tex1, area0 with the
// other texture sources; position sources use an area of 1.
bool TexMaterial::PrepareTextures(float area0, float area1, float scale, float* result) {
  // 1.
  if (LoadState() < kLoaded) {
    if (result != nullptr) *result = 0.0f;
    return false;
  }
  const PixelShaderID shader = CheckedPixelShader(pixelShaderID);
  const ShaderStages shaderStages = StagesOf(shader);
  bool ready = true;
  bool metTiSource = false;
  float tiScale = 0.0f;
  float tiArea = 1.0f;
  // 2.
  const int32_t last = std::min(lastStage, kStageCount - 1);
  // Goes on after a texture that is not ready, so the later stages are asked in the same call too.
  for (int32_t i = 0; i <= last; ++i) {
    const TexStageInfo& stage = stages[static_cast<size_t>(i)];
    // Takes the stage's own texture, not GetTexture(): the world's environment map is not prepared
    // here.
    Texture* const texture = stage.texture.Get();
    if (texture == nullptr) continue;
    const TexGenInfo& generator =
        texGens[static_cast<size_t>(std::clamp(stage.texGen, 0, kTexGenCount - 1))];
    const bool flag = (shaderStages.mask >> i & 1u) != 0;
    float s = 0.0f;
    float area = 1.0f;
    if (IsTextureSource(generator.uvSource)) {
      s = generator.GetUVScale();
      area = generator.uvSource == UVSource::Tex1 ? area1 : area0;
    } else if (IsPositionSource(generator.uvSource)) {
      s = generator.GetUVScale();
    }
    // Another source needs the whole texture.
    const bool whole =
        !IsTextureSource(generator.uvSource) && !IsPositionSource(generator.uvSource);
    if (!texture->ReadyForArea(whole ? 0.0f : s * scale, area, flag)) {
      ready = false;
      if (result != nullptr) *result = 0.0f;
    }
    // Reached only when this stage has a texture; without one, the texture in stageTI is not asked
    // either.
    if (i == shaderStages.tiSource) {
      metTiSource = true;
      tiScale = whole ? 0.0f : s * scale;
      tiArea = area;
    }
  }
  // 3.
  if (ready && !filtersResolved) ResolveFilters();
  // 4.
  if (metTiSource && stageTI.texture) stageTI.texture->ReadyForArea(tiScale, tiArea, false);
  return ready;
}

// Terrain shaders get fixed filters whatever was stored; for the others only stages left at plain
// Anizotropic are resolved, so an explicit choice stays.
void TexMaterial::ResolveFilters() {
  const PixelShaderID shader = CheckedPixelShader(pixelShaderID);
  const int32_t last = std::min(lastStage, kStageCount - 1);
  if (IsTerrainShader(shader)) {
    stages[0].filter = TextureFilter::Anizotropic8;
    stages[1].filter = TextureFilter::Anizotropic4;
    stages[2].filter = TextureFilter::Anizotropic4;
    // Stages from 3 on are set in pairs, so with last at 5 stage 6 is set too; the check inside
    // keeps the second of a pair within the array.
    for (int32_t i = 3; i <= last; i += 2) {
      stages[static_cast<size_t>(i)].filter = TextureFilter::Anizotropic4;
      if (i + 1 < kStageCount)
        stages[static_cast<size_t>(i + 1)].filter = TextureFilter::Anizotropic4;
    }
    filtersResolved = true;
    return;
  }
  const int32_t bias = FilterBias(shader);
  for (int32_t i = 0; i <= last; ++i) {
    TexStageInfo& stage = stages[static_cast<size_t>(i)];
    if (stage.filter != TextureFilter::Anizotropic) continue;
    if (!stage.texture) {
      // Without a texture there is no usage class to ask: stage 0 takes Anizotropic4, and any
      // other stage keeps Anizotropic.
      if (i == 0) stage.filter = TextureFilter::Anizotropic4;
      continue;
    }
    const int32_t base = FilterBase(stage.texture->UsageClass());
    stage.filter = base < 0 ? TextureFilter::Trilinear : BiasedFilter(base, bias);
  }
  filtersResolved = true;
}

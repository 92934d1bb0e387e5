// The ground beyond the terrain grid: the outside-terrain material of the
// world class's "OutsideTerrain" (a satellite texture, an optional
// satellite normal map and the first layer's textures), and the outside
// height data a terrain synthesiser continues the grid with.

#include <string>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/sky_materials.h"
#include "landscape/terrain_synthesizer.h"
#include "models/model_engine_link.h"

namespace {

using namespace sky_materials;

constexpr const char* kBlackTexture = "#(argb,1,1,1)color(0,0,0,1)";

// A negative generator leaves the stage's texGen as the material was created with.
void SetStage(TexMaterial& material, int stage, Ref<Texture> texture, TextureFilter filter,
              int32_t generator) {
  TexStageInfo& s = material.stages[static_cast<size_t>(stage)];
  s.texture = std::move(texture);
  s.filter = filter;
  if (generator >= 0) s.texGen = generator;
}

// An empty name and a name outside the data root both give null, so the material is still built,
// with that stage empty. The second case is logged with the config entry's context.
Ref<Texture> OutsideTexture(const std::string& name, const ParamEntry& owner) {
  if (name.empty()) return nullptr;
  const std::string file = WorldTextureName(name.c_str());
  if (!IsDataRootName(file)) {
    LstF("%s: '%s' lies outside the data, not loaded", owner.GetContext().CStr(), file.c_str());
    return nullptr;
  }
  return LoadTexture(file.c_str());
}

}  // namespace

// Builds the material stage by stage: 0 the satellite texture, 1 plain black, 2 the mid-detail
// texture, 3 and 4 the first layer's "nopx" and "texture", and 14 the optional normal map. The
// synthesiser flag is written on every path, so without an "OutsideTerrain" class the caller gets
// null and false.
Ref<TexMaterial> Landscape::CreateOutsideTerrainMaterial(const ParamEntry& worldClass, TexMaterial* baseMaterial,
                                                         bool& enableTerrainSynth) const {
  enableTerrainSynth = false;
  const ParamEntryPtr outside = worldClass.FindEntry("OutsideTerrain");
  if (!outside || !outside->IsClass()) return nullptr;
  const ParamEntry& c = *outside;
  enableTerrainSynth = c.GetEntry("enableTerrainSynth")->GetBool();
  const std::string satellite = c.GetEntry("satellite")->GetValueString().CStr();
  std::string normalMap;
  // The normal map is optional, and an empty value counts as none. The choice decides the pixel
  // shader, the extra stages and the last stage further down, which must agree with each other.
  if (const ParamEntryPtr normal = c.FindEntry("satelliteNormalMap")) normalMap = normal->GetValueString().CStr();
  const bool withNormalMap = !normalMap.empty();

  Ref<TexMaterial> material =
      NewMaterial(nullptr, withNormalMap ? kPixelTerrainSNX : kPixelTerrainX, kVertexTerrain, kLightNone, kFogFog);
  material->renderFlags |= 1u << kRenderLandShadow;
  SetStage(*material, 0, OutsideTexture(satellite, c), kFilterAnizotropic, 3);
  SetStage(*material, 1, LoadTexture(kBlackTexture), kFilterPoint, 4);
  // Without a mid-detail texture the engine's generic default texture
  // stands in; the server's engine loads none, so there the stage stays
  // empty.
  SetStage(*material, 2, _midDetailTexture ? _midDetailTexture : GetModelEngineLink().DefaultTexture(),
           kFilterAnizotropic, -1);
  // The normal map sits at stage 14, so the stages between the layer and it are filled in without
  // textures. It uses generator 3, as the satellite texture does, so both are mapped alike.
  if (withNormalMap) {
    for (int stage = 5; stage <= 13; ++stage) SetStage(*material, stage, nullptr, kFilterAnizotropic, stage);
    SetStage(*material, 14, OutsideTexture(normalMap, c), kFilterLinear, 3);
  }
  if (baseMaterial != nullptr) {
    // The base is loaded before its colours are copied, and before its generator transforms are
    // read below. Without a base the new material keeps its own colours.
    baseMaterial->Load();
    material->ambient = baseMaterial->ambient;
    material->diffuse = baseMaterial->diffuse;
    material->forcedDiffuse = baseMaterial->forcedDiffuse;
    // The record's colour and float after the forced diffuse are the
    // specular colour and power.
    material->specular = baseMaterial->specular;
    material->specularPower = baseMaterial->specularPower;
  }
  const ParamEntryPtr layer = c.GetEntry("Layers")->GetEntry("Layer0");
  SetStage(*material, 3, OutsideTexture(layer->GetEntry("nopx")->GetValueString().CStr(), c), kFilterAnizotropic, 1);
  SetStage(*material, 4, OutsideTexture(layer->GetEntry("texture")->GetValueString().CStr(), c), kFilterAnizotropic,
           2);
  // This bounds the stages in use, and the usage-class loop below runs up to it.
  material->lastStage = withNormalMap ? 14 : 4;

  const Matrix4 identity = TexGenInfo::Identity();
  // The transforms come from the base material, so the outside ground continues the mapping of the
  // grid's own texture; without a base they are the identity.
  const auto baseTransform = [&](int i) {
    return baseMaterial != nullptr ? baseMaterial->texGens[static_cast<size_t>(i)].uvTransform
                                   : identity;
  };
  const auto setGenerator = [&](int i, UVSource source, const Matrix4& transform) {
    TexGenInfo& generator = material->texGens[static_cast<size_t>(i)];
    generator.uvSource = source;
    generator.uvTransform = transform;
  };
  // Generators 0 to 2 take texture coordinates, 3 and 4 the world position. Generator 2 copies the
  // transform just given to 1, and 4 the one given to 3, so each source must be set before its
  // copy.
  setGenerator(0, UVSource::Tex, baseTransform(0));
  setGenerator(1, UVSource::Tex, baseTransform(1));
  setGenerator(2, UVSource::Tex, material->texGens[1].uvTransform);
  setGenerator(3, UVSource::WorldPos, baseTransform(3));
  setGenerator(4, UVSource::WorldPos, material->texGens[3].uvTransform);
  material->texGenCount = 5;
  material->filtersResolved = true;
  // Stages without a texture are passed over, such as 5 to 13 or a name that was refused.
  for (int stage = 0; stage <= material->lastStage; ++stage) {
    if (Texture* const texture = material->stages[static_cast<size_t>(stage)].texture.Get()) texture->SetUsageClass(1);
  }
  return material;
}

// Takes as base the material of the texture that cell (0, 0) uses, or none if its index lies past
// the texture table. The synthesiser flag is stored in every case, so a null class switches it
// off, while the default texture is replaced only when a material was made.
void Landscape::ApplyOutsideTerrain(const ParamEntry* worldClass) {
  Scenery& scenery = *_scenery;
  const size_t index = scenery._texIndex.Get(0, 0);
  TexMaterial* const base = index < scenery._textures.size() ? scenery._textures[index].material.Get() : nullptr;
  bool synth = false;
  const Ref<TexMaterial> material =
      worldClass != nullptr ? CreateOutsideTerrainMaterial(*worldClass, base, synth) : nullptr;
  scenery._enableTerrainSynth = synth;
  if (material) {
    TerrainTextureEntry entry;
    entry.material = material;
    scenery._defaultTexture = entry;
  }
}

// Drops the old data first, so a switched-off synthesiser leaves none behind. It reads the flag
// ApplyOutsideTerrain stores, which must therefore run first for a new world, with the heights
// already in place.
void Scenery::RebuildOutsideData() {
  _outsideData.reset();
  if (!_enableTerrainSynth) return;
  _outsideData = TheTerrainSynthesizer().Build(_heights, _terrainRange, _terrainRange, _terrainGrid);
}

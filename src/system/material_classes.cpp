#include "src/system/material_classes.h"

#include <new>

namespace zrn {
namespace {

// The built-in classes whose behaviour is all the material system's: a
// class of their own name here.
constexpr std::string_view kBuiltInNames[] = {"MatEngineCommon",
                                              "MatWidgetCommon",
                                              "MatFontInternall",
                                              "MatHeightMapShadowCaster",
                                              "MatSimplePix",
                                              "MatSimplePixLine",
                                              "MatSimplePBR",
                                              "MatCommon",
                                              "MatCommonSkinned",
                                              "MatTreeTrunk",
                                              "MatTreeCrown",
                                              "MatSuper",
                                              "MatSuperSkinned",
                                              "MatSkin",
                                              "MatSkinSkinned",
                                              "MatBasic",
                                              "MatBasicSkinned",
                                              "MatMulti",
                                              "MatMultiSkinned",
                                              "MatNormal",
                                              "MatNormalSkinned",
                                              "MatGrass",
                                              "MatGrassSkinned",
                                              "MatTerrainOld",
                                              "MatTerrainOldSimple",
                                              "MatRoad",
                                              "MatWaterPool",
                                              "MatOceanOld",
                                              "MatOceanOldShore",
                                              "MatSkyOld",
                                              "MatSkyOldClouds",
                                              "MatSkyOldStars",
                                              "MatSkyOldFlares",
                                              "TerrainGenMaterial",
                                              "MatSimulSky",
                                              "MatSimulCloud",
                                              "MatOldSprite",
                                              "MatParticle",
                                              "MatParticleSprite",
                                              "MatParticleStreak",
                                              "MatUnderWater",
                                              "MatSSAO",
                                              "MatDepthOfField",
                                              "MatRotBlur",
                                              "MatGodRays",
                                              "MatRain",
                                              "MatFilmGrain",
                                              "MatRadialBlur",
                                              "MatChromAber",
                                              "MatWetDistort",
                                              "MatDynamicBlur",
                                              "MatColorGrading",
                                              "MatColors",
                                              "MatGlow",
                                              "MatSMAA",
                                              "MatFXAA",
                                              "MatSunMask",
                                              "MatGaussImageFilter"};

// A class that could not be allocated is registered as null.
template <typename ClassType, typename... Arguments>
std::unique_ptr<MaterialClass> Make(Arguments&&... arguments) {
  return std::unique_ptr<MaterialClass>(new (std::nothrow)
                                            ClassType(std::forward<Arguments>(arguments)...));
}

}  // namespace

TileCounts MatParticle::GetTileCounts(const MaterialParameterValues& material) const {
  return {material.IntParameter("TileU"), material.IntParameter("TileV")};
}

void RecordingMaterialClassRegistry::RegisterMaterialClass(
    std::unique_ptr<MaterialClass> materialClass) {
  classes_.push_back(std::move(materialClass));
}

const MaterialClass* RecordingMaterialClassRegistry::FindMaterialClass(
    std::string_view className) const {
  for (const std::unique_ptr<MaterialClass>& registered : classes_)
    if (registered != nullptr && registered->Name() == className) return registered.get();
  return nullptr;
}

const std::vector<std::string_view>& BuiltInMaterialClassNames() {
  static const std::vector<std::string_view> names(std::begin(kBuiltInNames),
                                                   std::end(kBuiltInNames));
  return names;
}

void RegisterMaterialClasses(MaterialClassRegistry& registry) {
  for (const std::string_view name : kBuiltInNames) {
    if (name == "MatParticle") {
      registry.RegisterMaterialClass(Make<MatParticle>());
    } else if (name == "MatParticleSprite") {
      registry.RegisterMaterialClass(Make<MatParticleSprite>());
    } else if (name == "MatParticleStreak") {
      registry.RegisterMaterialClass(Make<MatParticleStreak>());
    } else {
      registry.RegisterMaterialClass(Make<MaterialClass>(name, std::string_view()));
    }
  }
}

}  // namespace zrn

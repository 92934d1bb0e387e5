#include "src/system/material_classes.h"

#include <array>
#include <atomic>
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

constexpr size_t kRowCount = std::size(kBuiltInNames);

// The makers of the rows whose classes are built above the engine core.
std::array<std::atomic<MaterialClassMaker>, kRowCount> gMakers{};

bool MadeAbove(std::string_view row) {
  return row == "MatWidgetCommon";
}

size_t RowIndex(std::string_view row) {
  for (size_t i = 0; i < kRowCount; ++i) {
    if (kBuiltInNames[i] == row) return i;
  }
  return kRowCount;
}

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

void SetMaterialClassMaker(std::string_view row, MaterialClassMaker maker) {
  if (const size_t index = RowIndex(row); index < kRowCount) gMakers[index].store(maker);
}

std::vector<std::string_view> MaterialClassesNotPresent(
    const RecordingMaterialClassRegistry& registry) {
  std::vector<std::string_view> missing;
  const auto& classes = registry.Classes();
  for (size_t i = 0; i < classes.size() && i < kRowCount; ++i) {
    if (classes[i] == nullptr) missing.push_back(kBuiltInNames[i]);
  }
  return missing;
}

void RegisterMaterialClasses(MaterialClassRegistry& registry) {
  for (size_t index = 0; index < kRowCount; ++index) {
    const std::string_view name = kBuiltInNames[index];
    if (const MaterialClassMaker maker = gMakers[index].load()) {
      registry.RegisterMaterialClass(maker());
    } else if (MadeAbove(name)) {
      registry.RegisterMaterialClass(nullptr);
    } else if (name == "MatParticle") {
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

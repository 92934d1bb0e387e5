/*
 * Keeps a fixed table of names and hands it out as one shared, read-only vector. The vector is
 * built from the table at the first call and the same object is returned from then on, so callers
 * can hold the reference instead of copying. The entries are views of string literals, which makes
 * building the vector a copy of pointers and lengths without any text.
 */
#include "src/system/material_classes.h"

#include <iterator>

namespace zrn {
namespace {

// The position in this table is the position in the returned vector, so moving a line changes the
// order callers see. The size is deduced from the initialisers: a name is added or removed here
// alone. Nothing checks for duplicates, and a name written twice would be returned twice.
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
                                              "MatSkyKitSky",
                                              "MatSkyKitCloud",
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

}  // namespace

// The reference stays good until the program's static objects are destroyed, so code run from the
// destructor of another static object should not rely on it. The views in the vector point at
// literals and stay usable when copied out.
const std::vector<std::string_view>& BuiltInMaterialClassNames() {
  // A function-local static is initialised once, even when several threads make the first call
  // together, and it is ready for callers that run while other files are still initialising their
  // statics.
  static const std::vector<std::string_view> names(std::begin(kBuiltInNames),
                                                   std::end(kBuiltInNames));
  return names;
}

}  // namespace zrn

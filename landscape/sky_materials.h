#pragma once
// The material enumerations the sky, clouds and outside terrain set by
// name, and a material made with them.

#include <cstdint>

#include "core/ref_count.h"
#include "textures/tex_material.h"

namespace sky_materials {

inline constexpr int32_t kPixelInterpolation = 7;
inline constexpr int32_t kPixelCloud = 100;
inline constexpr int32_t kPixelHorizon = 101;
inline constexpr int32_t kPixelTerrainX = 104;
inline constexpr int32_t kPixelTerrainSNX = 122;
inline constexpr int32_t kPixelPlanet = 132;
inline constexpr int32_t kVertexDefault = 0;
inline constexpr int32_t kVertexPoint = 10;
inline constexpr int32_t kVertexTerrain = 13;
inline constexpr int32_t kLightNone = 0;
inline constexpr int32_t kLightSky = 2;
inline constexpr int32_t kLightHorizon = 3;
inline constexpr int32_t kLightSunObject = 5;
inline constexpr int32_t kLightSunHaloObject = 6;
inline constexpr int32_t kLightMoonObject = 7;
inline constexpr int32_t kLightMoonHaloObject = 8;
inline constexpr int32_t kFogNone = 0;
inline constexpr int32_t kFogFog = 1;
inline constexpr int32_t kFogAlpha = 2;
inline constexpr int32_t kFilterPoint = 0;
inline constexpr int32_t kFilterLinear = 1;
inline constexpr int32_t kFilterAnizotropic = 3;
// The render flag number of "LandShadow".
inline constexpr int kRenderLandShadow = 2;

// A new material of the name (null: unnamed) with the settings, counted as
// loaded: it has no definition file.
inline Ref<TexMaterial> NewMaterial(const char* name, int32_t pixelShader, int32_t vertexShader, int32_t mainLight,
                                    int32_t fogMode) {
  Ref<TexMaterial> material(new TexMaterial(name != nullptr ? RString(name) : RString(), MaterialType::Default));
  material->Load();
  material->pixelShaderId = pixelShader;
  material->vertexShaderId = vertexShader;
  material->mainLight = mainLight;
  material->fogMode = fogMode;
  return material;
}

}  // namespace sky_materials

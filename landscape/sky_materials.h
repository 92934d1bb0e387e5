#pragma once
// The material enumerations the sky, clouds and outside terrain set by
// name, and a material made with them.

#include <cstdint>

#include "core/ref_count.h"
#include "textures/tex_material.h"

namespace sky_materials {

inline constexpr PixelShaderID kPixelInterpolation = PixelShaderID::Interpolation;
inline constexpr PixelShaderID kPixelCloud = PixelShaderID::Cloud;
inline constexpr PixelShaderID kPixelHorizon = PixelShaderID::Horizon;
inline constexpr PixelShaderID kPixelTerrainX = PixelShaderID::TerrainX;
inline constexpr PixelShaderID kPixelTerrainSNX = PixelShaderID::TerrainSNX;
inline constexpr PixelShaderID kPixelPlanet = PixelShaderID::Planet;
inline constexpr VertexShaderID kVertexDefault = VertexShaderID::Basic;
inline constexpr VertexShaderID kVertexPoint = VertexShaderID::Point;
inline constexpr VertexShaderID kVertexTerrain = VertexShaderID::Terrain;
inline constexpr MainLight kLightNone = MainLight::None;
inline constexpr MainLight kLightSky = MainLight::Sky;
inline constexpr MainLight kLightHorizon = MainLight::Horizon;
inline constexpr MainLight kLightSunObject = MainLight::SunObject;
inline constexpr MainLight kLightSunHaloObject = MainLight::SunHaloObject;
inline constexpr MainLight kLightMoonObject = MainLight::MoonObject;
inline constexpr MainLight kLightMoonHaloObject = MainLight::MoonHaloObject;
inline constexpr FogMode kFogNone = FogMode::None;
inline constexpr FogMode kFogFog = FogMode::Fog;
inline constexpr FogMode kFogAlpha = FogMode::Alpha;
inline constexpr TextureFilter kFilterPoint = TextureFilter::Point;
inline constexpr TextureFilter kFilterLinear = TextureFilter::Linear;
inline constexpr TextureFilter kFilterAnizotropic = TextureFilter::Anizotropic;
// The render flag number of "LandShadow".
inline constexpr int kRenderLandShadow = static_cast<int>(RenderFlag::LandShadow);

// A new material of the name (null: unnamed) with the settings, counted as
// loaded: it has no definition file.
inline Ref<TexMaterial> NewMaterial(const char* name, PixelShaderID pixelShader,
                                    VertexShaderID vertexShader, MainLight mainLight,
                                    FogMode fogMode) {
  Ref<TexMaterial> material(new TexMaterial(MaterialRequest(name != nullptr ? name : ""), true));
  material->pixelShaderID = pixelShader;
  material->vertexShaderID = vertexShader;
  material->mainLight = mainLight;
  material->fogMode = fogMode;
  return material;
}

}  // namespace sky_materials

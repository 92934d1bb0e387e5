#pragma once
// The words a material definition names its shaders, light and fog modes,
// render flags, stage filters and coordinate sources by, and their numbers.
//
// A value is its name's position in its table (the first is 0); the numbers
// are what material records store and other layers compare. Records and
// files are foreign input, so a stored number may lie outside its table:
// every lookup by number answers the default's entry there.

#include <cstdint>

#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"

enum class FogMode : int32_t { None, Fog, Alpha, FogAlpha };

enum class MainLight : int32_t {
  None,
  Sun,
  Sky,
  Horizon,
  Stars,
  SunObject,
  SunHaloObject,
  MoonObject,
  MoonHaloObject,
};

// Bit n of a material's render flags.
enum class RenderFlag : int32_t {
  AlwaysInShadow,
  NoZWrite,
  LandShadow,
  Dummy0,
  NoColorWrite,
  NoAlphaWrite,
  AddBlend,
  AlphaTest32,
  AlphaTest64,
  AlphaTest128,
  Road,
  NoTiWrite,
};
inline constexpr int32_t kRenderFlagCount = 12;
constexpr uint32_t RenderFlagBit(RenderFlag flag) {
  return 1u << static_cast<int32_t>(flag);
}

// Spelled "Anizotropic", as the definition files spell it.
enum class TextureFilter : int32_t {
  Point,
  Linear,
  Trilinear,
  Anizotropic,
  Anizotropic2,
  Anizotropic4,
  Anizotropic8,
  Anizotropic16,
};

// Where a texture stage takes its coordinates from.
enum class UVSource : int32_t {
  None,
  Tex,
  TexWaterAnim,
  Pos,
  Norm,
  Tex1,
  WorldPos,
  WorldNorm,
  TexShoreAnim,
};

enum class VertexShaderID : int32_t {
  Basic,
  NormalMap,
  NormalMapDiffuse,
  Grass,
  Dummy1,
  Dummy2,
  ShadowVolume,
  Water,
  WaterSimple,
  Sprite,
  Point,
  NormalMapThrough,
  Dummy3,
  Terrain,
  BasicAS,
  NormalMapAS,
  NormalMapDiffuseAS,
  Glass,
  NormalMapSpecularThrough,
  NormalMapThroughNoFade,
  NormalMapSpecularThroughNoFade,
  Shore,
  TerrainGrass,
  Super,
  Multi,
  Tree,
  TreeNoFade,
  TreePRT,
  TreePRTNoFade,
  Skin,
  CalmWater,
  TreeAdv,
  TreeAdvTrunk,
  SkyClouds,
  SkyCloudsCPU,
};
inline constexpr int32_t kVertexShaderIDCount = 35;

// The numbered families (Terrain1..15, TerrainSimple1..15, TerrainGrass1..15,
// Crater1..14) are named by their first member; the others follow in order.
enum class PixelShaderID : int32_t {
  Normal,
  NormalDXTA,
  NormalMap,
  NormalMapThrough,
  NormalMapGrass,
  NormalMapDiffuse,
  Detail,
  Interpolation,
  Water,
  WaterSimple,
  White,
  WhiteAlpha,
  AlphaShadow,
  AlphaNoShadow,
  Dummy0,
  DetailMacroAS,
  NormalMapMacroAS,
  NormalMapDiffuseMacroAS,
  NormalMapSpecularMap,
  NormalMapDetailSpecularMap,
  NormalMapMacroASSpecularMap,
  NormalMapDetailMacroASSpecularMap,
  NormalMapSpecularDIMap,
  NormalMapDetailSpecularDIMap,
  NormalMapMacroASSpecularDIMap,
  NormalMapDetailMacroASSpecularDIMap,
  Terrain1 = 26,
  Terrain15 = 40,
  TerrainSimple1 = 41,
  TerrainSimple15 = 55,
  Glass = 56,
  NonTL,
  NormalMapSpecularThrough,
  Grass,
  NormalMapThroughSimple,
  NormalMapSpecularThroughSimple,
  Road,
  Shore,
  ShoreWet,
  Road2Pass,
  ShoreFoam,
  NonTLFlare,
  NormalMapThroughLowEnd,
  TerrainGrass1 = 69,
  TerrainGrass15 = 83,
  Crater1 = 84,
  Crater14 = 97,
  Sprite = 98,
  SpriteSimple,
  Cloud,
  Horizon,
  Super,
  Multi,
  TerrainX,
  TerrainSimpleX,
  TerrainGrassX,
  Tree,
  TreePRT,
  TreeSimple,
  Skin,
  CalmWater,
  TreeAToC,
  GrassAToC,
  TreeAdv,
  TreeAdvSimple,
  TreeAdvTrunk,
  TreeAdvTrunkSimple,
  TreeAdvAToC,
  TreeAdvSimpleAToC,
  TreeSN,
  SpriteExtTi,
  TerrainSNX,
  SkyClouds,
  SkyCloudsWithLightning,
  SkyCloudsCPU,
  SkyCloudsWithLightningCPU,
  SuperExt,
  SuperAToC,
  SuperHair,
  SuperHairAToC,
  NonTLHeatHaze,
  Planet,
};
inline constexpr int32_t kPixelShaderIDCount = 133;

// The tables, rows in value order, each ended by a row of value -1 and an
// empty name.
const EnumName* FogModeNames();
const EnumName* MainLightNames();
const EnumName* RenderFlagNames();
const EnumName* TextureFilterNames();
const EnumName* UVSourceNames();
const EnumName* VertexShaderIDNames();
const EnumName* PixelShaderIDNames();

// The flag number of a name (case ignored); EnumNameTable::kNotFound for an
// empty or unknown one.
int32_t RenderFlagFromName(const RString& name);
// The names of numbers; empty outside their tables.
const RString& PixelShaderIDName(int32_t value);
const RString& RenderFlagName(int32_t value);
// The names by which reports and the other layers name a stored value; the
// default's name outside the table (records are foreign input).
const RString& PixelShaderName(PixelShaderID id);
const RString& VertexShaderName(VertexShaderID id);
const RString& UVSourceName(UVSource source);

// A stored value brought into its table: the default when it lies outside.
PixelShaderID CheckedPixelShader(PixelShaderID id);
VertexShaderID CheckedVertexShader(VertexShaderID id);
MainLight CheckedMainLight(MainLight light);
FogMode CheckedFogMode(FogMode mode);

// The families the stage normalisation and the terrain code tell apart.
bool IsTerrainNumbered(PixelShaderID id);        // Terrain1..Terrain15
bool IsTerrainSimpleNumbered(PixelShaderID id);  // TerrainSimple1..15
bool IsTerrainGrassNumbered(PixelShaderID id);   // TerrainGrass1..15
// The layer mask the number of a numbered terrain shader carries (1..15).
int32_t TerrainNumberedMask(PixelShaderID id);

/*
 * Maps numbers to names and back through seven tables, each a static inside its function, built on
 * the first call and read-only afterwards. A row's number is its position, so the strings here
 * must keep the order of the enumerators in the header. The listing functions hand out the raw
 * rows with their closing row, the name functions read one row, and the Checked functions test a
 * number against the same table. The terrain predicates at the end use no table and only compare
 * numbers.
 */
#include "textures/material_enums.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// A table built once from its names in value order; numbered families are
// appended as "<stem>1".."<stem><count>".
class NameTable {
 public:
  // The new row's number is the current row count, so a repeated or dropped name shifts every
  // later number. Call it before Close(): a later row would land behind the closing one.
  void Add(const char* name) {
    rows_.push_back(EnumName{static_cast<int32_t>(rows_.size()), RString(name)});
  }
  void Add(std::initializer_list<const char*> names) {
    for (const char* name : names) Add(name);
  }
  // Counts from 1, not 0: AddNumbered("Crater", 14) appends Crater1 to Crater14. A name too long
  // for the 64 bytes would be cut short by snprintf, not overrun the buffer.
  void AddNumbered(const char* stem, int count) {
    for (int i = 1; i <= count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%d", stem, i);
      Add(name);
    }
  }
  // Closes the table; the rows stay where they are from then on.
  void Close() { rows_.push_back(EnumName{-1, RString()}); }

  // Points into the vector, so it may be handed out only once the table is closed; a further Add
  // could move the rows.
  const EnumName* Rows() const { return rows_.data(); }
  // Leaves out the closing row, so the count is right only after Close(): the four fog rows and
  // the end make five, and the answer is 4.
  int32_t Count() const { return static_cast<int32_t>(rows_.size()) - 1; }
  bool Holds(int32_t value) const { return value >= 0 && value < Count(); }
  // Returns a reference in both cases, so the empty name has to be a static that outlives the
  // call.
  const RString& NameOf(int32_t value) const {
    static const RString empty;
    return Holds(value) ? rows_[static_cast<size_t>(value)].name : empty;
  }

 private:
  std::vector<EnumName> rows_;
};

// The lambda runs once, on the first call, and C++ makes concurrent first callers wait for it; the
// other table functions work the same way.
const NameTable& FogModes() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"None", "Fog", "Alpha", "FogAlpha"});
    t.Close();
    return t;
  }();
  return table;
}

const NameTable& MainLights() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"None", "Sun", "Sky", "Horizon", "Stars", "SunObject", "SunHaloObject", "MoonObject",
           "MoonHaloObject"});
    t.Close();
    return t;
  }();
  return table;
}

// Dummy0 keeps position 3 occupied, so NoColorWrite stays 4 and NoTiWrite 11; dropping it would
// shift every flag bit from there on.
const NameTable& RenderFlags() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"AlwaysInShadow", "NoZWrite", "LandShadow", "Dummy0", "NoColorWrite", "NoAlphaWrite",
           "AddBlend", "AlphaTest32", "AlphaTest64", "AlphaTest128", "Road", "NoTiWrite"});
    t.Close();
    return t;
  }();
  return table;
}

// The filter code does arithmetic on these numbers: Anizotropic is 3, and Anizotropic2 to
// Anizotropic16 are 4 to 7 in rising order.
const NameTable& TextureFilters() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"Point", "Linear", "Trilinear", "Anizotropic", "Anizotropic2", "Anizotropic4",
           "Anizotropic8", "Anizotropic16"});
    t.Close();
    return t;
  }();
  return table;
}

const NameTable& UVSources() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"None", "Tex", "TexWaterAnim", "Pos", "Norm", "Tex1", "WorldPos", "WorldNorm",
           "TexShoreAnim"});
    t.Close();
    return t;
  }();
  return table;
}

const NameTable& VertexShaders() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"Basic",
           "NormalMap",
           "NormalMapDiffuse",
           "Grass",
           "Dummy1",
           "Dummy2",
           "ShadowVolume",
           "Water",
           "WaterSimple",
           "Sprite",
           "Point",
           "NormalMapThrough",
           "Dummy3",
           "Terrain",
           "BasicAS",
           "NormalMapAS",
           "NormalMapDiffuseAS",
           "Glass",
           "NormalMapSpecularThrough",
           "NormalMapThroughNoFade",
           "NormalMapSpecularThroughNoFade",
           "Shore",
           "TerrainGrass",
           "Super",
           "Multi",
           "Tree",
           "TreeNoFade",
           "TreePRT",
           "TreePRTNoFade",
           "Skin",
           "CalmWater",
           "TreeAdv",
           "TreeAdvTrunk",
           "SkyClouds",
           "SkyCloudsCPU"});
    t.Close();
    return t;
  }();
  return table;
}

const NameTable& PixelShaders() {
  static const NameTable table = [] {
    NameTable t;
    t.Add({"Normal",
           "NormalDXTA",
           "NormalMap",
           "NormalMapThrough",
           "NormalMapGrass",
           "NormalMapDiffuse",
           "Detail",
           "Interpolation",
           "Water",
           "WaterSimple",
           "White",
           "WhiteAlpha",
           "AlphaShadow",
           "AlphaNoShadow",
           "Dummy0",
           "DetailMacroAS",
           "NormalMapMacroAS",
           "NormalMapDiffuseMacroAS",
           "NormalMapSpecularMap",
           "NormalMapDetailSpecularMap",
           "NormalMapMacroASSpecularMap",
           "NormalMapDetailMacroASSpecularMap",
           "NormalMapSpecularDIMap",
           "NormalMapDetailSpecularDIMap",
           "NormalMapMacroASSpecularDIMap",
           "NormalMapDetailMacroASSpecularDIMap"});
    // The 26 names above take 0 to 25, so Terrain1 lands on 26 and Terrain15 on 40; the fixed
    // values in PixelShaderID rely on this.
    t.AddNumbered("Terrain", 15);
    t.AddNumbered("TerrainSimple", 15);
    t.Add({"Glass", "NonTL", "NormalMapSpecularThrough", "Grass", "NormalMapThroughSimple",
           "NormalMapSpecularThroughSimple", "Road", "Shore", "ShoreWet", "Road2Pass", "ShoreFoam",
           "NonTLFlare", "NormalMapThroughLowEnd"});
    t.AddNumbered("TerrainGrass", 15);
    t.AddNumbered("Crater", 14);
    t.Add({"Sprite",
           "SpriteSimple",
           "Cloud",
           "Horizon",
           "Super",
           "Multi",
           "TerrainX",
           "TerrainSimpleX",
           "TerrainGrassX",
           "Tree",
           "TreePRT",
           "TreeSimple",
           "Skin",
           "CalmWater",
           "TreeAToC",
           "GrassAToC",
           "TreeAdv",
           "TreeAdvSimple",
           "TreeAdvTrunk",
           "TreeAdvTrunkSimple",
           "TreeAdvAToC",
           "TreeAdvSimpleAToC",
           "TreeSN",
           "SpriteExtTi",
           "TerrainSNX",
           "SkyClouds",
           "SkyCloudsWithLightning",
           "SkyCloudsCPU",
           "SkyCloudsWithLightningCPU",
           "SuperExt",
           "SuperAToC",
           "SuperHair",
           "SuperHairAToC",
           "NonTLHeatHaze",
           "Planet"});
    t.Close();
    return t;
  }();
  return table;
}

// The enums have int32_t as their fixed underlying type, so a stored number without an enumerator
// is still a valid value to test. The fallback must itself be in the table, as callers index with
// the result.
template <class E>
E Checked(const NameTable& table, E value, E fallback) {
  return table.Holds(static_cast<int32_t>(value)) ? value : fallback;
}

bool InRange(PixelShaderID id, PixelShaderID first, PixelShaderID last) {
  return static_cast<int32_t>(id) >= static_cast<int32_t>(first) &&
         static_cast<int32_t>(id) <= static_cast<int32_t>(last);
}

}  // namespace

const EnumName* FogModeNames() {
  return FogModes().Rows();
}
const EnumName* MainLightNames() {
  return MainLights().Rows();
}
const EnumName* RenderFlagNames() {
  return RenderFlags().Rows();
}
const EnumName* TextureFilterNames() {
  return TextureFilters().Rows();
}
const EnumName* UVSourceNames() {
  return UVSources().Rows();
}
const EnumName* VertexShaderIDNames() {
  return VertexShaders().Rows();
}
const EnumName* PixelShaderIDNames() {
  return PixelShaders().Rows();
}

int32_t RenderFlagFromName(const RString& name) {
  return EnumNameTable::GetValueByString(RenderFlagNames(), name);
}

// Unlike PixelShaderName, shows an unknown number as an empty name: 200 gives an empty string here
// and "Normal" there.
const RString& PixelShaderIDName(int32_t value) {
  return PixelShaders().NameOf(value);
}
const RString& RenderFlagName(int32_t value) {
  return RenderFlags().NameOf(value);
}

const RString& PixelShaderName(PixelShaderID id) {
  return PixelShaders().NameOf(static_cast<int32_t>(CheckedPixelShader(id)));
}
const RString& VertexShaderName(VertexShaderID id) {
  return VertexShaders().NameOf(static_cast<int32_t>(CheckedVertexShader(id)));
}
const RString& UVSourceName(UVSource source) {
  return UVSources().NameOf(static_cast<int32_t>(Checked(UVSources(), source, UVSource::Tex)));
}

PixelShaderID CheckedPixelShader(PixelShaderID id) {
  return Checked(PixelShaders(), id, PixelShaderID::Normal);
}
VertexShaderID CheckedVertexShader(VertexShaderID id) {
  return Checked(VertexShaders(), id, VertexShaderID::Basic);
}
// Falls back to Sun, entry 1, and not to None, entry 0; the fog mode below likewise falls back to
// Fog.
MainLight CheckedMainLight(MainLight light) {
  return Checked(MainLights(), light, MainLight::Sun);
}
FogMode CheckedFogMode(FogMode mode) {
  return Checked(FogModes(), mode, FogMode::Fog);
}

bool IsTerrainNumbered(PixelShaderID id) {
  return InRange(id, PixelShaderID::Terrain1, PixelShaderID::Terrain15);
}
bool IsTerrainSimpleNumbered(PixelShaderID id) {
  return InRange(id, PixelShaderID::TerrainSimple1, PixelShaderID::TerrainSimple15);
}
bool IsTerrainGrassNumbered(PixelShaderID id) {
  return InRange(id, PixelShaderID::TerrainGrass1, PixelShaderID::TerrainGrass15);
}

// The result counts from 1 in each family: TerrainSimple3 has the value 43 and gives 43 - 41 + 1 =
// 3. Shaders outside the three families, TerrainX and the Crater ones included, give 0, so 0 means
// that the number carries no mask.
int32_t TerrainNumberedMask(PixelShaderID id) {
  const int32_t value = static_cast<int32_t>(id);
  if (IsTerrainNumbered(id)) return value - static_cast<int32_t>(PixelShaderID::Terrain1) + 1;
  if (IsTerrainSimpleNumbered(id))
    return value - static_cast<int32_t>(PixelShaderID::TerrainSimple1) + 1;
  if (IsTerrainGrassNumbered(id))
    return value - static_cast<int32_t>(PixelShaderID::TerrainGrass1) + 1;
  return 0;
}

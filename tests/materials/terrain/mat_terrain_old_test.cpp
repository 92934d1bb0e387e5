// The old terrain classes: the quality level an entry selects, the defaults
// of a fresh terrain material, the pixel blocks of the colour and per-light
// passes, the pass constants, and the depth and stencil states of each pass.

#include "materials/terrain/mat_terrain_old.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "materials/material.h"
#include "materials/material_system.h"
#include "src/render/pipeline/render_view.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace {

const MatTerrainOld::Rows& OldRows() {
  return MatTerrainOld::TerrainOldRows();
}

std::string ShaderKeyOf(const RendererShader* shader) {
  // The downcast relies on the shader coming from the fake renderer, which makes no other type. An
  // unbound shader reads as "none" so that a comparison fails with a readable text.
  return shader != nullptr ? static_cast<const test::CountedShader*>(shader)->key : "none";
}

class OldTerrainTest : public test::BuiltInClassesTest {
 protected:
  MatTerrainOld& Old() { return static_cast<MatTerrainOld&>(*system_.FindClass("MatTerrainOld")); }
  MatTerrainOldSimple& Simple() {
    return static_cast<MatTerrainOldSimple&>(*system_.FindClass("MatTerrainOldSimple"));
  }
  // Returns what the last write left in the slot; a slot not written yet gives an empty vector.
  // The reference shows later writes too.
  const std::vector<float>& Bound(uint32_t stage, uint32_t slot) {
    return renderer_.constants[{stage, slot}];
  }
  // The pixel shaders a colour and the per-light pass bind.
  std::pair<std::string, std::string> PassShaders(MatGeneric& terrain, const Material& material) {
    terrain.SetShaders(0, material, 4, kDefNormalCustom, kVariantPlain);
    // The key has to be copied out here, because the second SetShaders replaces the bound pixel
    // shader.
    const std::string colour = ShaderKeyOf(renderer_.pixelShader);
    terrain.SetShaders(0, material, 6, kDefNormalCustom, kVariantPlain);
    return {colour, ShaderKeyOf(renderer_.pixelShader)};
  }
};

TEST_F(OldTerrainTest, TheQualityEntrySelectsTheLevelsShaders) {
  MatTerrainOld& old = Old();
  // The shaders are made once, before any entry is applied. The loop does not call it again, so a
  // change of level has to show in which shaders get bound.
  old.CreateShaders();
  Material& material = Make("MatTerrainOld");
  struct Case {
    const char* entry;
    int32_t level;
    const char* main;
    const char* light;
  };
  // The entry is read as a number and limited to 0 to 3: 7 becomes 3 and -2 becomes 0. A number
  // too large to hold ends at 3, while text without a number and a missing entry give 0. Levels 1
  // and 3 differ in the colour pass but share the light shader.
  const Case cases[] = {
      {"7", 3, "world/ps_terrainOld/4 PARALLAX HEIGHTSHADOW HIGHQ",
       "world/ps_terrainOld/4 LIGHTS PARALLAX"},
      {"1", 1, "world/ps_terrainOld/4 PARALLAX", "world/ps_terrainOld/4 LIGHTS PARALLAX"},
      {"-2", 0, "world/ps_terrainOld/4", "world/ps_terrainOld/4 LIGHTS"},
      {"high", 0, "world/ps_terrainOld/4", "world/ps_terrainOld/4 LIGHTS"},
      {"99999999999999999999", 3, "world/ps_terrainOld/4 PARALLAX HEIGHTSHADOW HIGHQ",
       "world/ps_terrainOld/4 LIGHTS PARALLAX"},
      {nullptr, 0, "world/ps_terrainOld/4", "world/ps_terrainOld/4 LIGHTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry == nullptr ? "missing" : c.entry);
    TiXmlElement root("settings");
    TiXmlElement video("video");
    if (c.entry != nullptr) video.SetAttribute("qwterrainshaders", c.entry);
    // TinyXML inserts a copy of the element, so the attribute must be set before this, and later
    // changes are visible through root and not through video.
    root.InsertEndChild(video);
    EXPECT_TRUE(old.ApplySettings(&root));
    EXPECT_EQ(old.QualityLevel(), c.level);
    const auto [main, light] = PassShaders(old, material);
    EXPECT_EQ(main, c.main);
    EXPECT_EQ(light, c.light);
    if (c.entry == nullptr) {
      // A missing entry is written back into the document with the default, so the check reads the
      // copy inside root.
      EXPECT_STREQ(root.FirstChildElement("video")->Attribute("qwterrainshaders"), "0");
    }
  }
  // The vertex side does not follow the quality level: one set serves them all, with a lit and an
  // unlit shader and a depth family.
  const ShaderSet& set = old.Set(kDefNormalCustom, kVariantPlain);
  EXPECT_EQ(ShaderKeyOf(set.unlit), "world/vs_terrainOld/3 DEF_NormalCustom");
  EXPECT_EQ(ShaderKeyOf(set.lit), "world/vs_terrainOld/3 DEF_NormalCustom LIGHTS");
  ASSERT_NE(set.depthWrite, nullptr);
  EXPECT_EQ(set.depthWrite->Name(), "world/vs_terrainolddepth");
  EXPECT_EQ(ShaderKeyOf(old.Set(kDefBasic, kVariantPlain).unlit), "world/vs_generic/3 DEF_Basic")
      << "the other sets stay the generic ones";

  // The simple class has no level to apply first; both of its pass shaders carry SATMASK.
  Simple().CreateShaders();
  const auto [main, light] = PassShaders(Simple(), Make("MatTerrainOldSimple"));
  EXPECT_EQ(main, "world/ps_terrainOld/4 SATMASK");
  EXPECT_EQ(light, "world/ps_terrainOld/4 SATMASK LIGHTS");
}

TEST_F(OldTerrainTest, AFreshMaterialTakesTheEngineDefaultTexturesAndItsSortBias) {
  Material& material = Make("MatTerrainOld");
  // Gives the texture of a row's first entry, or null when the row has no value or no entries.
  const auto textureOf = [&](uint32_t row) {
    const MaterialValue* const value = material.Value(row);
    return value != nullptr && !value->entries.empty() ? value->entries[0].texture : nullptr;
  };
  EXPECT_EQ(textureOf(OldRows().maskMap), system_.VariableTexture(kMvDefMaskTex));
  EXPECT_EQ(textureOf(OldRows().detailMap), system_.VariableTexture(kMvDefDetailTex));
  for (uint32_t k = 0; k < MatTerrainOld::kLayers; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(textureOf(OldRows().layerAlbedo[k]), system_.VariableTexture(kMvDefAlbedoTex));
    EXPECT_EQ(textureOf(OldRows().layerNormal[k]), system_.VariableTexture(kMvDefNormalTex));
    EXPECT_EQ(material.Value(OldRows().layerVector[k]), nullptr) << "the vectors get no value";
    // Layers take two texture slots each from slot 3 on, normal before albedo: layer 0 uses 3 and
    // 4, layer 1 uses 5 and 6.
    EXPECT_EQ(Old().TextureSlotRow(2 * k + 3), static_cast<int32_t>(OldRows().layerNormal[k]));
    EXPECT_EQ(Old().TextureSlotRow(2 * k + 4), static_cast<int32_t>(OldRows().layerAlbedo[k]));
  }
  // Slot 15 has no parameter row, since the pass itself binds the shadow texture there.
  EXPECT_EQ(Old().TextureSlotRow(15), -1);
  EXPECT_EQ(material.SortBias(), -3);
  EXPECT_EQ(material.GetFlags() & kGenericMaterialFlag, 0u);
  EXPECT_TRUE(Old().HasFeature(kTerrainOldCreationMask));

  // The blend mode is set before Prepare runs, so the test shows that preparing the material
  // forces it back to off even when a value was given.
  Material& simple = Make("MatTerrainOldSimple", [](Material& m) {
    m.SetParamInt(MatGeneric::GenericRows().blendMode, kBlendAdd);
  });
  EXPECT_EQ(simple.GetParamInt(MatGeneric::GenericRows().blendMode, -1), kBlendOff);
  EXPECT_EQ(simple.SortBias(), -2);
  EXPECT_EQ(simple.GetFlags() & kGenericMaterialFlag, 0u);
}

TEST_F(OldTerrainTest, TheColourAndLightBlocksCarryTheAlphaReferenceLayersAndBounds) {
  struct Case {
    float alphaTest;
    int32_t blend;
    float reference;
    float blendTerm;
  };
  // An alpha test of exactly 1 is replaced by 0.9980392. This is no upper limit, as 0.999 is
  // larger and passes unchanged. The blend term is 100000 with blending off and 1 with additive
  // blending.
  const Case cases[] = {
      {1.0f, kBlendOff, 0.9980392f, 100000.0f},
      {0.999f, kBlendOff, 0.999f, 100000.0f},
      {0.5f, kBlendAdd, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alphaTest);
    Material& material = Make("MatTerrainOld", [&](Material& m) {
      m.SetParamFloat(MatGeneric::GenericRows().alphaTest, c.alphaTest);
      m.SetParamInt(MatGeneric::GenericRows().blendMode, c.blend);
    });
    const TerrainOldConstants colour = Old().Constants(4, material, {});
    ASSERT_EQ(colour.Rows(), 17u);
    EXPECT_EQ(colour.Float(0, 3), c.reference);
    EXPECT_EQ(colour.Float(0, 2), c.blendTerm);
    // Passes 4 and 5 both use the colour block, so each class is checked with one of them. The
    // simple block is 9 rows against 17.
    const TerrainOldConstants simple = Simple().Constants(5, material, {});
    ASSERT_EQ(simple.Rows(), 9u);
    EXPECT_EQ(simple.Float(0, 3), c.reference);
  }
  const float layer[4] = {1, 2, 3, 4};
  Material& material = Make(
      "MatTerrainOld", [&](Material& m) { m.SetParamVector(OldRows().layerVector[2], layer); });
  const TerrainOldConstants colour = Old().Constants(5, material, {});
  EXPECT_EQ(colour.Float(9, 0), 0.0f) << "an unset layer vector binds as zeros";
  // Layer vectors start at row 9 of the colour block, so layer 2 lands in row 9 + 2 = 11.
  EXPECT_EQ(colour.Float(11, 3), 4.0f);
  // This is 2 to the power 32, which a float holds exactly, so comparing for equality is sound.
  EXPECT_EQ(colour.Float(15, 0), 4294967296.0f);
  EXPECT_EQ(colour.Float(16, 1), 4294967296.0f);
  EXPECT_EQ(colour.Float(16, 2), 0.0f);
  WorldLightCounts counts;
  counts.point = 2;
  counts.spot = 1;
  const TerrainOldConstants light = Old().Constants(6, material, counts);
  ASSERT_EQ(light.Rows(), 16u);
  // Row 2 starts at word 2 * 4 = 8. The counts are stored as integer bits, so they are read
  // through words; as floats the same bits would not read as 2 and 1.
  EXPECT_EQ(light.words[2 * 4], 2u) << "the light counts are integers";
  EXPECT_EQ(light.words[2 * 4 + 1], 1u);
  // In the light block the layer vectors start one row earlier, at row 8, so layer 2 is found in
  // row 10.
  EXPECT_EQ(light.Float(10, 3), 4.0f);
  EXPECT_EQ(light.Float(14, 3), 4294967296.0f);
  EXPECT_EQ(Simple().Constants(6, material, counts).Rows(), 7u);
  // Pass 1 has no pixel block, and an empty one with zero rows is returned.
  EXPECT_EQ(Old().Constants(1, material, {}).Rows(), 0u);
}

TEST_F(OldTerrainTest, EachPassSetsItsDepthStencilAndThePassFloats) {
  MatTerrainOld& old = Old();
  ASSERT_GE(old.LightPassState(), 0);
  // Undoes the numbering of the fake renderer, which hands out 600 plus the index. The check above
  // makes sure a state was registered before its handle is used as an index.
  const DepthStencilDescription& described =
      renderer_.stencilStates.at(static_cast<size_t>(old.LightPassState() - 600));
  EXPECT_FALSE(described.depthWrite);
  EXPECT_EQ(described.depthCompare, 4u);
  EXPECT_EQ(described.stencilCompare, 6u);
  EXPECT_EQ(described.stencilPass, 1u);

  RenderView view;
  // The view keeps a raw pointer, so this reference holds the texture alive until the end of the
  // test.
  const TextureRef shadow = renderer_.CreateTexture("shadow", 4, 4, 87, 0, 1);
  view.shadowTexture = shadow.Get();
  Material& material = Make("MatTerrainOld");
  old.BeginPass(0, &view, 4);
  // Eight floats are two registers, all set to 1 when the pass begins and before any material is
  // bound.
  ASSERT_EQ(Bound(1, 2), std::vector<float>(8, 1.0f));
  struct Case {
    int32_t pass;
    uint32_t depth;
    uint32_t stencil;
  };
  // Passes 1 and 4 test and write depth, pass 5 accepts equal depth only, and pass 6 uses the
  // class's own registered state. That last one is also the only pass with stencil reference 1.
  const Case cases[] = {
      {1, renderer_.DepthModeState(DepthMode::kTestWrite), 0},
      {4, renderer_.DepthModeState(DepthMode::kTestWrite), 0},
      {5, renderer_.DepthModeState(DepthMode::kEqual), 0},
      {6, static_cast<uint32_t>(old.LightPassState()), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    // Both are preset to values that no case expects, so a pass that left either one unset would
    // fail instead of matching what the previous pass wrote.
    renderer_.depthState = 0;
    renderer_.stencilReference = 9;
    EXPECT_EQ(old.BindMaterial(0, c.pass, material, nullptr), 0);
    EXPECT_EQ(renderer_.depthState, c.depth);
    EXPECT_EQ(renderer_.stencilReference, c.stencil);
  }
  // Still the state of the last case, pass 6, so this has to be checked before the next bind.
  EXPECT_EQ(renderer_.blendState, renderer_.BlendState(BlendPreset::kAdd));
  // Back to the colour pass: the slot last held the light pass's block, which is 16 rows and not
  // the 17 * 4 = 68 floats expected below.
  old.BindMaterial(0, 4, material, nullptr);
  EXPECT_EQ(renderer_.pixelTextures[15], shadow.Get());
  EXPECT_EQ(Bound(0, 0).size(), 17u * 4);

  Simple().BeginPass(0, &view, 4);
  EXPECT_EQ(Bound(1, 2), std::vector<float>(8, 1.0f));
}

}  // namespace
}  // namespace zrn

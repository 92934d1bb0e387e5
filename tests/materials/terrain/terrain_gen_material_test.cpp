// The terrain layers' class: its internal materials in order (a refused one
// logged and left out), the defaults a layer gets (the shared generator's
// debug colour, parallax forced off), the process-wide settings, the
// creation-flag filter, and what its passes, objects and tiles bind.

#include "materials/terrain/terrain_gen_material.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "materials/terrain/terrain.h"
#include "materials/world/mat_object_classes.h"
#include "src/render/pipeline/render_view.h"
#include "src/system/shared_random_state.h"
#include "src/system/streams.h"
#include "tests/materials/support/built_in_classes_fixture.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using Write = test::FakeMaterialRenderer::ConstantWrite;

const TerrainGenMaterial::Rows& LayerRows() {
  return TerrainGenMaterial::TerrainRows();
}

// Feeds the class a settings tree with one render element. A null argument leaves its attribute
// out, which is how the missing case is tested. The attributes are set before the insertion
// because TinyXML inserts a copy. The values are process-wide and stay in force for later calls,
// so a test that depends on them applies its own.
void ApplyRender(TerrainGenMaterial& terrain, const char* detail, const char* salpha) {
  TiXmlElement root("settings");
  TiXmlElement render("render");
  if (detail != nullptr) render.SetAttribute("terraindetail", detail);
  if (salpha != nullptr) render.SetAttribute("terrainsalpha", salpha);
  root.InsertEndChild(render);
  EXPECT_TRUE(terrain.ApplySettings(&root));
}

std::unique_ptr<Terrain> TwoByTwoTiles() {
  TerrainDesc desc;
  // Five samples a tile make 4 cells, and 9 samples a side make 8 cells, so the grid is two whole
  // tiles each way with 9 * 9 = 81 samples.
  desc.samplesPerTile = 5;
  desc.samplesX = 9;
  desc.samplesZ = 9;
  desc.samples.assign(81, 32768);
  desc.cellSize = 2.0f;
  desc.heightScale = 0.5f;
  desc.origin = Vector3(10, 20, 30);
  return Terrain::Build(std::move(desc));
}

class TerrainMaterialTest : public test::BuiltInClassesTest {
 protected:
  // Inside the fixture and its tests this accessor hides the type of the same name, which is why
  // the terrain itself is built by a free function and held with auto.
  TerrainGenMaterial& Terrain() {
    return static_cast<TerrainGenMaterial&>(*system_.FindClass("TerrainMaterial"));
  }
  // Stage 0 is the pixel stage and stage 1 the vertex stage. Asking for a slot that was never
  // written adds an empty vector, so a missing write shows up as a wrong size; check the size
  // before indexing.
  const std::vector<float>& Slot(uint32_t stage, uint32_t slot) {
    return renderer_.constants[{stage, slot}];
  }
  bool Asked(const std::string& request) const {
    return std::find(renderer_.requests.begin(), renderer_.requests.end(), request) !=
           renderer_.requests.end();
  }
};

TEST_F(TerrainMaterialTest, InternalMaterialsAreMadeInOrderWithTheirLayerCounts) {
  TerrainGenMaterial& terrain = Terrain();
  const char* const names[] = {"__TerrainSuperTextureMaterial__", "__TerrainDebugTextureMaterial__",
                               "__TerrainDetailMaterial__0",      "__TerrainDetailMaterial__1",
                               "__TerrainDetailMaterial__2",      "__TerrainDetailMaterial__3",
                               "__TerrainDetailMaterial__4",      "terrain/default_material.emat"};
  // A detail material at index 2 + n serves n layers; the others hold -1. The fallback 99 below
  // matches none of these, so a row that was never set cannot pass for one.
  const int32_t layers[] = {-1, -1, 0, 1, 2, 3, 4, -1};
  for (uint32_t i = 0; i < TerrainGenMaterial::kInternalMaterials; ++i) {
    SCOPED_TRACE(names[i]);
    const Material* const material = terrain.InternalMaterial(i);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName().Name(), names[i]);
    EXPECT_EQ(material->GetClass(), &terrain);
    EXPECT_EQ(material->GetParamInt(LayerRows().layerCount, 99), layers[i]);
  }
  EXPECT_EQ(renderer_.declarations.size() >= 2, true);

  // A second registration finds them all, as they are, with no report.
  test::EngineLogCapture log;
  // This second instance is not registered. It is asked for its resources directly, and 0 means it
  // got them; as it shares the system, the names lead to the materials already made.
  TerrainGenMaterial second(system_);
  EXPECT_EQ(second.CreateDeviceResources(nullptr), 0);
  for (uint32_t i = 0; i + 1 < TerrainGenMaterial::kInternalMaterials; ++i)
    EXPECT_EQ(second.InternalMaterial(i), terrain.InternalMaterial(i)) << names[i];
  // The default layer is left out of the loop above and has only to exist, not to be the same
  // object.
  EXPECT_NE(second.InternalMaterial(TerrainGenMaterial::kInternalMaterials - 1), nullptr);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST(TerrainMaterialClass, AnInternalMaterialOfAnotherClassIsLoggedAndLeftOut) {
  test::FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  auto basic = std::make_unique<MatBasic>(system);
  // Registering moves the ownership into the system, so the plain pointer is taken beforehand. The
  // terrain class below is handled the same way.
  MaterialClass* const basicClass = basic.get();
  ASSERT_TRUE(system.RegisterClass(std::move(basic)));
  // The name is held by a material of another class when the terrain
  // class registers.
  Material* const taken =
      system.GetOrCreateMaterial(ResourceName::FromName("__TerrainDetailMaterial__2"));
  ASSERT_TRUE(taken->SetClass(basicClass));
  test::EngineLogCapture log;
  auto made = std::make_unique<TerrainGenMaterial>(system);
  TerrainGenMaterial& terrain = *made;
  ASSERT_TRUE(system.RegisterClass(std::move(made)));
  // Index 4 is the detail material for two layers. Its place stays null and the later ones do not
  // move up, so code that picks a material by layer count must expect a gap. The registration as a
  // whole still succeeds.
  EXPECT_EQ(terrain.InternalMaterial(4), nullptr);
  EXPECT_EQ(taken->GetClass(), basicClass) << "the other class's material is left alone";
  EXPECT_NE(terrain.InternalMaterial(3), nullptr);
  EXPECT_NE(terrain.InternalMaterial(5), nullptr) << "the ones after it are still made";
  // The lines are counted, not just searched, so a report given twice fails as well.
  int said = 0;
  for (const auto& line : log.Lines())
    if (line.text ==
        "TerrainGenMaterial : Cannot create one of default materials "
        "(__TerrainDetailMaterial__2)") {
      ++said;
      EXPECT_EQ(line.channel, 4u);
    }
  EXPECT_EQ(said, 1);
}

TEST_F(TerrainMaterialTest, AMissingDebugColourTakesThreeDrawsOfTheSharedGenerator) {
  // From state 1 the generator draws 41, 18467, 6334 and then 26500. The state is set before the
  // layer is made because making it is what draws the colour.
  SharedRandomState() = 1;
  Material& layer = Make("TerrainMaterial");
  float colour[4];
  layer.GetParamVector(colour, LayerRows().debugColor);
  // The channels are filled from blue back to red, each a draw divided by 32767, and alpha is a
  // fixed 1. Changing the order of the draws would change the colours of every layer without a set
  // one.
  EXPECT_FLOAT_EQ(colour[2], 41.0f / 32767.0f) << "the first draw is blue";
  EXPECT_FLOAT_EQ(colour[1], 18467.0f / 32767.0f);
  EXPECT_FLOAT_EQ(colour[0], 6334.0f / 32767.0f);
  EXPECT_EQ(colour[3], 1.0f);
  // The next draw is the fourth number of the sequence, so neither more nor fewer than three were
  // taken.
  EXPECT_EQ(SharedRandomDraw(), 26500u) << "the state moved on by exactly three draws";

  const float set[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  SharedRandomState() = 1;
  Material& given =
      Make("TerrainMaterial", [&](Material& m) { m.SetParamVector(LayerRows().debugColor, set); });
  given.GetParamVector(colour, LayerRows().debugColor);
  EXPECT_EQ(colour[0], 0.1f);
  EXPECT_EQ(SharedRandomState(), 1u) << "a set colour draws nothing";
}

TEST_F(TerrainMaterialTest, ParallaxIsForcedOffWhenTooSmallOrOnAVerticalProjection) {
  struct Case {
    float parallax;
    int32_t projection;
    float expected;
    bool logged;
  };
  // Two limits are at work. On projection 0, values such as 0.000001, negatives and NaN become 0
  // without a word. On projection 1, 0.01 is large enough to be switched off with a warning, while
  // 0.00005 is below the warning's limit and stays as it was.
  const Case cases[] = {
      {0.000001f, 0, 0.0f, false}, {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, false},
      {-0.5f, 0, 0.0f, false},     {0.01f, 0, 0.01f, false},
      {0.01f, 1, 0.0f, true},      {0.00005f, 1, 0.00005f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parallax << " projection " << c.projection);
    // The capture starts anew for each case and before the layer is made, so a line from an
    // earlier case cannot count for this one.
    test::EngineLogCapture log;
    Material& layer = Make("TerrainMaterial", [&](Material& m) {
      m.SetParamFloat(LayerRows().parallaxScale, c.parallax);
      m.SetParamInt(LayerRows().projection, c.projection);
    });
    // An exact comparison is right here: the value is either replaced by 0 or left untouched. The
    // fallback of -1 exposes a row that is missing.
    EXPECT_EQ(layer.GetParamFloat(LayerRows().parallaxScale, -1.0f), c.expected);
    bool said = false;
    for (const auto& line : log.Lines())
      if (line.text.find("vertical material defined with parallax, disabling parallax effect") !=
          std::string::npos) {
        said = true;
        EXPECT_EQ(line.level, 2u);
        EXPECT_EQ(line.channel, 4u);
        EXPECT_NE(line.text.find(layer.NameText()), std::string::npos);
      }
    EXPECT_EQ(said, c.logged);
  }
}

TEST_F(TerrainMaterialTest, DefaultsFillUnsetRowsAndOnlyTheSuperMaterialKeepsItsPassMask) {
  Material& layer = Make("TerrainMaterial", [](Material& m) {
    m.SetPassMask(0xFFFF);
    m.SetParamFloat(LayerRows().specularPower, 64.0f);
  });
  // Bits 1, 2 and 3 are cleared, so 0xFFFF becomes 0xFFF1.
  EXPECT_EQ(layer.PassMask(), 0xFFFF & ~0xE);
  // A layer tests depth without writing it.
  EXPECT_EQ(layer.GetFlags() & kMatDepthWrite, 0u);
  EXPECT_NE(layer.GetFlags() & kMatSingleSided, 0u);
  EXPECT_NE(layer.GetFlags() & kMatDepthTest, 0u);
  EXPECT_EQ(layer.GetParamFloat(LayerRows().specularPower, 0), 64.0f) << "a set value stays";
  EXPECT_EQ(layer.GetParamFloat(LayerRows().scaleU, 0), 5.0f);
  EXPECT_EQ(layer.GetParamFloat(LayerRows().edScaleNormalMap, 0), 5.0f);
  EXPECT_EQ(layer.GetParamBool(LayerRows().edGenSupertexture), 1);
  // The fallback 7 differs from the default, so this shows that the row was filled with 0 and not
  // merely absent.
  EXPECT_EQ(layer.GetParamInt(LayerRows().projection, 7), 0);
  ASSERT_NE(layer.Value(MatWorldClass::WorldRows().albedoMap), nullptr);
  EXPECT_EQ(layer.Value(MatWorldClass::WorldRows().albedoMap)->entries[0].texture,
            system_.VariableTexture(kMvDefDetailTex));
  EXPECT_EQ(layer.Value(LayerRows().normalMap)->entries[0].texture,
            system_.VariableTexture(kMvIdentNormalDxtTexture));

  // The super material already exists, so its mask is set again and the defaults are filled by a
  // direct call. The check then does not depend on Prepare doing it a second time. Unlike a layer,
  // it keeps the three bits and writes depth.
  Material& super = *Terrain().InternalMaterial(0);
  super.SetPassMask(0xFFFF);
  super.Prepare();
  Terrain().FillDefaults(super);
  EXPECT_EQ(super.PassMask(), 0xFFFF);
  EXPECT_NE(super.GetFlags() & kMatDepthWrite, 0u);
}

TEST_F(TerrainMaterialTest, TheDetailLevelIsClampedAndTheFamiliesFollowIt) {
  TerrainGenMaterial& terrain = Terrain();
  ApplyRender(terrain, "1", "1");
  terrain.CreateShaders();
  EXPECT_TRUE(Asked("terrain/ps_zrnterrain_super/4"));
  EXPECT_TRUE(Asked("terrain/vs_zrnterrain_depth/3"));
  struct Case {
    const char* detail;
    int32_t level;
    float factor;
  };
  // The level is held within 0 to 3: 7 becomes 3 and -2 becomes 0. Text that is no number gives 0,
  // but a missing attribute gives 1. The factors for levels 0 to 3 are 0, 0.75, 0.5 and 1, so they
  // cannot be worked out by scaling the level.
  const Case cases[] = {
      {"7", 3, 1.0f}, {"-2", 0, 0.0f}, {"2", 2, 0.5f}, {"x", 0, 0.0f}, {nullptr, 1, 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail == nullptr ? "missing" : c.detail);
    ApplyRender(terrain, c.detail, "1");
    EXPECT_EQ(TerrainGenMaterial::DetailLevel(), c.level);
    EXPECT_EQ(TerrainGenMaterial::DetailFactor(c.level), c.factor);
    // The shaders were created before this loop, so each change of level must still leave a pixel
    // family to draw with.
    ASSERT_NE(terrain.DetailPixelFamily(), nullptr);
  }
  ApplyRender(terrain, "1", "0");
  EXPECT_FALSE(TerrainGenMaterial::SeparateAlpha());
  ApplyRender(terrain, "2", "0");
  // The family is asked for again after the settings change, since its fixed defines depend on
  // them.
  const auto& fixed = terrain.DetailPixelFamily()->FixedDefines();
  EXPECT_TRUE(std::none_of(fixed.begin(), fixed.end(), [](const auto& define) {
    return define.name == "SALPHA";
  })) << "no separate alpha without \"terrainsalpha\" 1";
  ApplyRender(terrain, "1", "1");
  const auto& withAlpha = terrain.DebugPixelFamily()->FixedDefines();
  EXPECT_TRUE(std::any_of(withAlpha.begin(), withAlpha.end(),
                          [](const auto& define) { return define.name == "SALPHA"; }));
  EXPECT_TRUE(std::any_of(withAlpha.begin(), withAlpha.end(),
                          [](const auto& define) { return define.name == "DEBUG"; }));
}

TEST_F(TerrainMaterialTest, TheClassServesTheTerrainCreationFlag) {
  TerrainGenMaterial& terrain = Terrain();
  EXPECT_TRUE(terrain.HasFeature(0x8));
  EXPECT_FALSE(terrain.HasFeature(0x4));
  EXPECT_TRUE(terrain.MatchesFilter({nullptr, 0x8}));
  // An empty name counts as no name, so the flags decide alone, and one shared bit is enough: 0x9
  // contains 0x8.
  EXPECT_TRUE(terrain.MatchesFilter({"", 0x9}));
  EXPECT_FALSE(terrain.MatchesFilter({nullptr, 0x4}));
  // With a name given, the name decides: the right one matches even with no flags, and the wrong
  // one fails although its flag fits.
  EXPECT_TRUE(terrain.MatchesFilter({"TerrainMaterial", 0}));
  EXPECT_FALSE(terrain.MatchesFilter({"MatBasic", 0x8}));
  EXPECT_TRUE(terrain.IsKindOf("MatWorldClass"));
  // Kinds are compared by registered names. The C++ name is not one; the class is registered as
  // TerrainMaterial.
  EXPECT_FALSE(terrain.IsKindOf("TerrainGenMaterial"));
}

TEST_F(TerrainMaterialTest, PassesBindTheirShadersAndThePerLightPassDrawsNothing) {
  TerrainGenMaterial& terrain = Terrain();
  terrain.CreateShaders();
  // Index 2 holds the detail material without layers, so 2 + 3 is the one for three, and variant 3
  // of both shader families must follow from it.
  Material& detail = *terrain.InternalMaterial(2 + 3);
  Material& super = *terrain.InternalMaterial(0);
  RenderView view;
  terrain.BeginPass(0, &view, 4);
  // A result of 1 means the geometry is to be drawn, 0 that it is skipped.
  ASSERT_EQ(terrain.BindMaterial(0, 4, detail, nullptr), 1);
  EXPECT_EQ(renderer_.pixelShader, terrain.DetailPixelFamily()->GetVariant(3))
      << "variant = layers";
  EXPECT_EQ(renderer_.vertexShader, terrain.DetailVertexFamily()->GetVariant(3));
  // Detail layers are blended over what is there, while the super material below replaces it;
  // neither writes depth in these passes.
  EXPECT_EQ(renderer_.blendState, renderer_.BlendState(BlendPreset::kPremultiplied));
  EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(DepthMode::kTest));
  EXPECT_EQ(Slot(0, 0).size(), 7u * 4) << "the 112-byte lighting block";

  ASSERT_EQ(terrain.BindMaterial(0, 5, super, nullptr), 1);
  EXPECT_EQ(renderer_.blendState, renderer_.BlendState(BlendPreset::kOff));
  EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(DepthMode::kTest));
  EXPECT_NE(renderer_.pixelShader, nullptr);
  EXPECT_EQ(static_cast<const test::CountedShader*>(renderer_.pixelShader)->key,
            "terrain/ps_zrnterrain_super/4");

  for (const int32_t pass : {1, 2, 3, 8})
    EXPECT_EQ(terrain.BindMaterial(0, pass, detail, nullptr), 1);
  EXPECT_EQ(terrain.BindMaterial(0, 6, detail, nullptr), 0);
  EXPECT_EQ(terrain.BindMaterial(0, 4, *terrain.InternalMaterial(1), nullptr), 0)
      << "a debug view without enabled layers is not drawn";

  // The pointer is cleared so that a shader left from the binds above cannot pass for one bound by
  // the start of the depth pass.
  renderer_.pixelShader = nullptr;
  terrain.BeginPass(0, &view, 1);
  EXPECT_EQ(renderer_.pixelShader, terrain.DepthPixelFamily()->GetVariant(1)) << "LINEAR in pass 1";
  EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(DepthMode::kTestWrite));
  terrain.BeginPass(0, &view, 2);
  EXPECT_EQ(renderer_.pixelShader, terrain.DepthPixelFamily()->GetVariant(0));
}

TEST_F(TerrainMaterialTest, ABoundTerrainSendsItsMappingAndATileItsBlockAndLayers) {
  TerrainGenMaterial& terrain = Terrain();
  terrain.CreateShaders();
  // Level 0 has the factor 0, which the parallax checks further down rely on until level 3 is
  // applied.
  ApplyRender(terrain, "-2", "1");
  auto built = TwoByTwoTiles();
  ASSERT_NE(built, nullptr);
  // The four factors all differ, so a mapping built from the wrong one shows. With these, its
  // first value comes to -1 / 16 and its second to 1.5.
  built->TextureManager().depthFactors = {2, 1, 3, 4};
  built->DrawData().shadows.resize(2);
  // The second of two records is made current, so code that takes the first one fails.
  built->DrawData().currentShadow = 1;
  Material& layer = Make("TerrainMaterial", [](Material& m) {
    m.SetParamFloat(LayerRows().parallaxScale, 0.02f);
    m.SetParamFloat(LayerRows().scaleU, 4.0f);
    m.SetParamFloat(LayerRows().scaleV, 8.0f);
  });
  built->TileAt(1, 0)->SetLayerMaterial(0, &layer);
  built->TileAt(1, 0)->SetLayerMaterial(1, &layer);
  const TerrainDrawObject item(*built);
  RenderView view;
  terrain.BeginPass(0, &view, 4);
  terrain.BindObject(0, &item);

  const std::vector<float>& mapping = Slot(1, 2);
  ASSERT_EQ(mapping.size(), 20u);
  EXPECT_FLOAT_EQ(mapping[0], -1.0f / (4 * 2 * (3 - 1)));
  EXPECT_FLOAT_EQ(mapping[1], 3.0f / 2.0f);
  // The terrain's origin follows in x and z, then the cell size, then the height of the full
  // 16-bit range: 0.5 * 65536 = 32768.
  EXPECT_EQ(mapping[4], 10.0f);
  EXPECT_EQ(mapping[6], 30.0f);
  EXPECT_EQ(mapping[8], 2.0f);
  EXPECT_EQ(mapping[9], 0.5f * 65536.0f);
  // Whole numbers travel in the float block by their bits, so they have to be read back as
  // integers; read as floats they would be tiny fractions.
  EXPECT_EQ(std::bit_cast<uint32_t>(mapping[17]), 4u) << "cells per tile";
  EXPECT_EQ(std::bit_cast<uint32_t>(mapping[18]), 2u) << "tiles along x";
  const std::vector<float>& cells = Slot(0, 2);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0], 0.5f);
  EXPECT_EQ(cells[2], 5.0f);
  ASSERT_EQ(renderer_.shadowRecords.size(), 1u);
  EXPECT_EQ(renderer_.shadowRecords[0].first, built->CurrentShadowData());
  // The record is handed over with a frame number three ahead of the system's counter.
  EXPECT_EQ(renderer_.shadowRecords[0].second, system_.FrameCounter() + 3);
  terrain.BindObject(0, &item);
  EXPECT_EQ(renderer_.shadowRecords.size(), 1u) << "an unchanged record is not handed again";
  EXPECT_EQ(renderer_.streamStride, 8u);

  // Tile 1 of block 0 with two layers.
  MaterialGeometry geometry;
  // The key packs the layer count from bit 0, the tile from bit 4 and the texture block from bit
  // 22, here 2 + 16 + 0 = 18. The material bound next is the one for two layers, to agree with it.
  geometry.drawKey = 2u | (1u << 4) | (0u << 22);
  ASSERT_EQ(terrain.BindMaterial(0, 4, *terrain.InternalMaterial(4), nullptr), 1);
  // Earlier writes are dropped so that the count below sees just the two draws. The block looked
  // for is vertex slot 3 with 3 rows of 16 bytes.
  renderer_.constantWrites.clear();
  terrain.DrawGeometry(0, geometry);
  terrain.DrawGeometry(0, geometry);
  size_t blocks = 0;
  for (const Write& w : renderer_.constantWrites) blocks += w == Write{1, 3, 3} ? 1 : 0;
  EXPECT_EQ(blocks, 1u) << "the 48-byte block is bound once per texture block";
  const std::vector<float>& pixel = Slot(0, 1);
  ASSERT_EQ(pixel.size(), 24u) << "two 12-value layer records";
  EXPECT_EQ(pixel[4], 0.0f) << "detail level 0 turns parallax off";
  EXPECT_EQ(std::bit_cast<uint32_t>(pixel[8]), 0u);
  const std::vector<float>& vertex = Slot(1, 5);
  ASSERT_EQ(vertex.size(), 32u);
  // Each layer takes 16 values. The 2 m cell is divided by the layer's scales, giving 2 / 4 = 0.5
  // along u and -2 / 8 = -0.25 along v, where the sign turns the direction round.
  EXPECT_EQ(vertex[0], 2.0f / 4.0f);
  EXPECT_EQ(vertex[5], -2.0f / 8.0f);
  EXPECT_EQ(vertex[8], 1.0f) << "identity texture rows without modifiers";
  EXPECT_EQ(vertex[13], 1.0f);
  EXPECT_EQ(Slot(1, 4).size(), 8u) << "two layers add the tile's 32-byte block";
  EXPECT_EQ(renderer_.pixelTextures[4],
            layer.Value(MatWorldClass::WorldRows().albedoMap)->entries[0].texture);

  ApplyRender(terrain, "3", "1");
  // Nothing is bound again after the new level, so the layer records must be rebuilt by the draw
  // itself. Were they kept from the last draw of this tile, the parallax would still be 0.
  terrain.DrawGeometry(0, geometry);
  EXPECT_FLOAT_EQ(Slot(0, 1)[4], 0.02f) << "level 3 keeps the whole parallax";
  EXPECT_EQ(std::bit_cast<uint32_t>(Slot(0, 1)[8]), 1u);
  built->TileAt(1, 0)->SetLayerMaterial(0, nullptr);
  built->TileAt(1, 0)->SetLayerMaterial(1, nullptr);
}

// The default layer's file names the class being registered: the class is
// found while it makes its internal materials, so the file's values arrive
// and the layer is the terrain's clone of it.
Material* ReadSampleLayer(IMaterialSystem& system, const char* name) {
  // The system may ask for other names too. Null for those leaves them without a file, and only
  // the default layer is parsed.
  if (std::string_view(name) != TerrainGenMaterial::kDefaultMaterial) return nullptr;
  // The file is read on the first call and its text kept for the life of the process, so the
  // stream's pointer into it stays valid.
  static const std::string text =
      vorn::test::ReadSourceFile("data/sample/source/engine_pack/terrain/default_material.emat");
  CBufferInputStream stream(text.data(), text.size());
  return ParseMaterialFile(system, ResourceName::FromName(name), stream);
}

TEST(TerrainMaterialClass, TheDefaultLayerIsReadFromItsFileAtRegistration) {
  test::EngineLogCapture log;
  test::FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  // The parser has to be in place before the class is registered, because registration is what
  // makes the internal materials.
  system.SetFileParser(&ReadSampleLayer);
  auto made = std::make_unique<TerrainGenMaterial>(system);
  TerrainGenMaterial& terrain = *made;
  ASSERT_TRUE(system.RegisterClass(std::move(made)));
  const Material* const layer =
      terrain.InternalMaterial(TerrainGenMaterial::kInternalMaterials - 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetClass(), &terrain);
  EXPECT_EQ(layer->CreationFlags(), kTerrainCreationFlag);
  EXPECT_EQ(layer->GetParamFloat(LayerRows().specularPower, 0), 32.0f) << "the file's value";
  // A layer without a file gets 5 here, so 4 shows that the file's value survived the filling of
  // defaults.
  EXPECT_EQ(layer->GetParamFloat(LayerRows().scaleU, 0), 4.0f);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

// A class that refuses its resources: found by name while it tries, not
// left among the classes after.
bool gRefusingFoundItself = false;

class RefusingClass final : public MaterialClass {
 public:
  explicit RefusingClass(IMaterialSystem& owner) : MaterialClass(owner) {}
  void GetClassName(const char*& name) const override { name = "Refusing"; }
  int32_t CreateDeviceResources(const TiXmlElement*) override {
    // The answer goes to a global because the test gives the object away when registering it and
    // has no pointer left to ask. Any result other than 0 refuses the class.
    gRefusingFoundItself = Owner().FindClass("Refusing") == this;
    return 1;
  }
};

TEST(TerrainMaterialClass, ARefusedClassIsFoundWhileItTriesAndTakenOutAfter) {
  test::FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  // Reset first, so that a true left by an earlier run in the same process cannot satisfy the
  // check.
  gRefusingFoundItself = false;
  EXPECT_FALSE(system.RegisterClass(std::make_unique<RefusingClass>(system)));
  EXPECT_TRUE(gRefusingFoundItself);
  EXPECT_EQ(system.FindClass("Refusing"), nullptr);
  EXPECT_TRUE(system.GetClasses().empty());
}

}  // namespace
}  // namespace zrn

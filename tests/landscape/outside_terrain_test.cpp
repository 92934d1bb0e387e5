/*
 * Checks how the OutsideTerrain class of a world's config becomes the material for the ground
 * outside the map and, when switched on, lets a synthesizer continue the terrain.
 * CreateOutsideTerrainMaterial is called directly to look at the stages and at the synth flag it
 * hands back. ApplyOutsideTerrain passes the result to the Scenery, where RebuildOutsideData then
 * acts on the switch. The engine link and the synthesizer are installed from outside, so the tests
 * that need one put in their own before the calls that use it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "landscape/landscape.h"
#include "landscape/sky_materials.h"
#include "landscape/terrain_synthesizer.h"
#include "models/model_engine_link.h"
#include "tests/landscape/world_parameters_fixture.h"

namespace world_parameters_test {
namespace {

using namespace sky_materials;

class OutsideTerrainTest : public WorldParametersTest {
 protected:
  // Makes a new Landscape on each call and keeps a plain pointer to it, so a test can go on with
  // the same landscape. synth is an output: the tests set it beforehand to the opposite of what
  // they expect.
  Ref<TexMaterial> Material(const std::string& members, bool& synth, TexMaterial* base = nullptr) {
    landscape_ = &NewLandscape();
    return landscape_->CreateOutsideTerrainMaterial(WorldWith("Island", members), base, synth);
  }
  Landscape* landscape_ = nullptr;
};

// Upper case and the .tga ending make the name rules visible: Data\L0_NOPX.tga must come back as
// data\l0_nopx.paa. A raw string takes one backslash as it stands, where the expected names need
// two. The text is put inside an OutsideTerrain class by the tests.
constexpr const char* kLayers = R"(class Layers { class Layer0 { nopx = "Data\L0_NOPX.tga"; texture = "data\l0_co.paa"; }; };)";

TEST_F(OutsideTerrainTest, WithoutTheClassThereIsNoMaterialAndNoSynthesis) {
  bool synth = true;
  EXPECT_FALSE(Material("", synth));
  EXPECT_FALSE(synth);
  Scenery& scenery = landscape_->GetScenery();
  scenery._textures.push_back(TerrainTextureEntry("data\\grass.qwmat"));
  scenery._texIndex.Set(0, 0, 1);
  landscape_->ApplyOutsideTerrain(&WorldWith("Plain", ""));
  scenery.RebuildOutsideData();
  EXPECT_FALSE(scenery._enableTerrainSynth);
  EXPECT_EQ(scenery._outsideData, nullptr);
  // With no outside material, the refresh takes the default texture from the terrain's own
  // entries, here the grass pushed above.
  landscape_->RefreshLayout(false);
  EXPECT_EQ(scenery._defaultTexture.name, "data\\grass.qwmat");
}

TEST_F(OutsideTerrainTest, TheMaterialTakesTheStageTableAndTheBaseColours) {
  Ref<TexMaterial> base(new TexMaterial(MaterialRequest(RString("base")), true));
  base->Load();
  // The channels all differ, so a mixed-up colour or component would show in the checks on
  // ambient.g and diffuse.b.
  base->ambient = Color(0.1f, 0.2f, 0.3f, 1);
  base->diffuse = Color(0.4f, 0.5f, 0.6f, 1);
  // Transforms 1 and 3 of the base are expected one place up, at 2 and 4 of the new material. Two
  // different positions tell them apart.
  base->texGens[1].uvTransform.position = Vector3(1, 2, 3);
  base->texGens[3].uvTransform.position = Vector3(4, 5, 6);
  bool synth = false;
  // Starts from a std::string because + cannot join two plain character pointers.
  Ref<TexMaterial> m = Material(std::string(R"(class OutsideTerrain { enableTerrainSynth = 1;
      satellite = "Data\Sat.PNG"; satelliteNormalMap = ""; )") + kLayers + " };", synth, base.Get());
  ASSERT_TRUE(m);
  EXPECT_TRUE(synth);
  EXPECT_EQ(m->pixelShaderID, kPixelTerrainX);
  EXPECT_EQ(m->vertexShaderID, kVertexTerrain);
  EXPECT_EQ(m->fogMode, kFogFog);
  // Compares the whole mask, so a further flag would fail as well.
  EXPECT_EQ(m->renderFlags, 1u << kRenderLandShadow);
  EXPECT_EQ(m->lastStage, 4);
  EXPECT_STREQ(m->stages[0].texture->GetName().CStr(), "data\\sat.paa");
  EXPECT_EQ(m->stages[0].filter, kFilterAnizotropic);
  EXPECT_EQ(m->stages[0].texGen, 3);
  EXPECT_STREQ(m->stages[1].texture->GetName().CStr(), "#(argb,1,1,1)color(0,0,0,1)");
  EXPECT_EQ(m->stages[1].filter, kFilterPoint);
  EXPECT_EQ(m->stages[1].texGen, 4);
  EXPECT_STREQ(m->stages[2].texture->GetName().CStr(), "data\\mid.paa");
  EXPECT_STREQ(m->stages[3].texture->GetName().CStr(), "data\\l0_nopx.paa");
  EXPECT_EQ(m->stages[3].texGen, 1);
  EXPECT_STREQ(m->stages[4].texture->GetName().CStr(), "data\\l0_co.paa");
  EXPECT_EQ(m->stages[4].texGen, 2);
  // Five generators, 0 to 4, cover the ones named by the stages above. Number 3, used by the
  // satellite texture, works from the world position.
  EXPECT_EQ(m->texGenCount, 5);
  EXPECT_EQ(m->texGens[0].uvSource, UVSource::Tex);
  EXPECT_EQ(m->texGens[2].uvTransform.position, Vector3(1, 2, 3));
  EXPECT_EQ(m->texGens[3].uvSource, UVSource::WorldPos);
  EXPECT_EQ(m->texGens[4].uvTransform.position, Vector3(4, 5, 6));
  EXPECT_FLOAT_EQ(m->ambient.g, 0.2f);
  EXPECT_FLOAT_EQ(m->diffuse.b, 0.6f);
  EXPECT_TRUE(m->filtersResolved);
}

TEST_F(OutsideTerrainTest, ASatelliteNormalMapAddsTheLastStage) {
  bool synth = true;
  Ref<TexMaterial> m = Material(std::string(R"(class OutsideTerrain { enableTerrainSynth = 0;
      satellite = "sat.paa"; satelliteNormalMap = "Data\SatNormal.tga"; )") + kLayers + " };", synth);
  ASSERT_TRUE(m);
  EXPECT_FALSE(synth);
  // The normal map changes the pixel shader and moves the last stage from 4 to 14.
  EXPECT_EQ(m->pixelShaderID, kPixelTerrainSNX);
  EXPECT_EQ(m->lastStage, 14);
  // The stages in between hold no texture, and each names the generator of its own number.
  for (int stage = 5; stage <= 13; ++stage) {
    EXPECT_FALSE(m->stages[static_cast<size_t>(stage)].texture) << stage;
    EXPECT_EQ(m->stages[static_cast<size_t>(stage)].texGen, stage);
  }
  // Taken as written but for the extension rule.
  EXPECT_STREQ(m->stages[14].texture->GetName().CStr(), "data\\satnormal.paa");
  EXPECT_EQ(m->stages[14].filter, kFilterLinear);
  // The same generator as the satellite texture on stage 0, so both lie on the ground in the same
  // way.
  EXPECT_EQ(m->stages[14].texGen, 3);
}

// A drawing engine whose generic default texture is known.
// Installs a link for a test's span.
class EngineLinkScope {
 public:
  explicit EngineLinkScope(ModelEngineLink* link) : previous_(InstallModelEngineLink(link)) {}
  ~EngineLinkScope() { Restore(); }
  // Puts the earlier link back once. After an early call the destructor does nothing, so a link
  // installed in the meantime is not overwritten.
  void Restore() {
    if (!restored_) InstallModelEngineLink(previous_);
    restored_ = true;
  }

 private:
  ModelEngineLink* previous_;
  bool restored_ = false;
};

// Hands out the one texture it holds, so a test can compare against that very object instead of a
// name.
class DefaultTextureEngine final : public ModelEngineLink {
 public:
  Ref<Texture> DefaultTexture() override { return texture; }
  Ref<Texture> texture = LoadTexture("data\\default_co.paa");
};

TEST_F(OutsideTerrainTest, WithoutAMidDetailTextureTheEnginesDefaultTextureStandsIn) {
  DefaultTextureEngine engine;
  // Declared after engine and so destroyed before it: the link is put back while the engine still
  // exists, also when an ASSERT leaves the test early.
  EngineLinkScope installed(&engine);
  const std::string outside = std::string(R"(class OutsideTerrain { enableTerrainSynth = 0; satellite = "s.paa"; )") +
                              kLayers + " };";
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Bare", R"(midDetailTexture = "";)"));
  bool synth = true;
  Ref<TexMaterial> fallback = landscape.CreateOutsideTerrainMaterial(WorldWith("Island", outside), nullptr, synth);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->stages[2].texture, engine.texture);

  // The world's own mid-detail texture comes first.
  landscape.InitWorld(&WorldWith("Detailed", ""));
  // The test engine is still installed here, so getting data\mid.paa shows that the world's
  // texture wins over an available default.
  Ref<TexMaterial> own = landscape.CreateOutsideTerrainMaterial(WorldWith("Island2", outside), nullptr, synth);
  ASSERT_TRUE(own);
  ASSERT_TRUE(own->stages[2].texture);
  EXPECT_STREQ(own->stages[2].texture->GetName().CStr(), "data\\mid.paa");

  // The server's engine loads no default textures: the stage stays empty.
  installed.Restore();
  // The same setting as in the first case, now without the test engine, so the difference comes
  // from the link alone.
  landscape.InitWorld(&WorldWith("Bare2", R"(midDetailTexture = "";)"));
  Ref<TexMaterial> none = landscape.CreateOutsideTerrainMaterial(WorldWith("Island3", outside), nullptr, synth);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->stages[2].texture);
}

class FlatSynthesizer final : public TerrainSynthesizer {
 public:
  class Flat final : public TerrainOutsideData {
   public:
    float Height(int, int) const override { return 7; }
    void MinMax(int, int, int, int, float& lo, float& hi) const override {}
  };
  // Ignores the heights and notes the width, so the test can see what the Scenery passed in.
  std::unique_ptr<TerrainOutsideData> Build(const Array2D<float>&, int width, int, float) override {
    lastWidth = width;
    return std::make_unique<Flat>();
  }
  int lastWidth = 0;
};

TEST_F(OutsideTerrainTest, TheSwitchLetsTheSynthesiserContinueTheTerrain) {
  FlatSynthesizer synthesizer;
  // Must happen before RebuildOutsideData, which is where the synthesizer gets called.
  TerrainSynthesizer* const previous = InstallTerrainSynthesizer(&synthesizer);
  Landscape& landscape = NewLandscape();
  landscape.ApplyOutsideTerrain(&WorldWith(
      "Island", std::string(R"(class OutsideTerrain { enableTerrainSynth = 1; satellite = "s.paa"; )") + kLayers + " };"));
  Scenery& scenery = landscape.GetScenery();
  EXPECT_TRUE(scenery._defaultTexture.material);
  scenery.RebuildOutsideData();
  ASSERT_NE(scenery._outsideData, nullptr);
  // The width handed over is the Scenery's terrain range.
  EXPECT_EQ(synthesizer.lastWidth, scenery._terrainRange);
  // The default entry made of the material stays through a layout refresh.
  landscape.RefreshLayout(false);
  EXPECT_TRUE(scenery._defaultTexture.material);
  // Changing the switch is followed by another rebuild, which drops the data built before.
  scenery._enableTerrainSynth = false;
  scenery.RebuildOutsideData();
  EXPECT_EQ(scenery._outsideData, nullptr);
  InstallTerrainSynthesizer(previous);
}

}  // namespace
}  // namespace world_parameters_test

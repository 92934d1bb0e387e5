// The road, shore and old sprite classes: what their defaults force whatever
// a file says, the shore's phase, the sprite's passes and instanced batches,
// their vertex and pixel blocks, and that none of them draws in a
// depth-only pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_system.h"
#include "materials/world/geometry_preparation.h"
#include "materials/world/mat_road_shore_sprite.h"
#include "src/render/pipeline/render_view.h"
#include "src/system/streams.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace road_shore_sprite_test {

const MatWorldClass::Rows& W() {
  return MatWorldClass::WorldRows();
}
const MatGeneric::Rows& G() {
  return MatGeneric::GenericRows();
}

// Geometry preparation for the tests: it ignores its arguments and reports a non-indexed draw. An
// empty MaterialGeometry is then enough for a draw to reach the renderer.
WorldDrawKind DrawNonIndexed(MaterialClass&, int32_t, int32_t, const MaterialGeometry&,
                             const MaterialDrawObject*, int32_t, const Material*) {
  return WorldDrawKind::kNonIndexed;
}

class OldSurfaces : public test::BuiltInClassesTest {
 protected:
  // The preparation hook is installed through a free function and outlives a single test, so it is
  // reset here for the tests that follow. The parsed materials are released here too, because this
  // destructor runs before the base fixture destroys the system they belong to.
  ~OldSurfaces() override {
    InstallGeometryPreparation(nullptr);
    for (Material* material : parsed_) material->Release();
  }
  // The name must belong to a registered class: the null check records a failure but does not stop
  // the test before the reference is formed. Callers that need road or shore members cast the
  // result down further.
  MatGeneric& Class(const char* name) {
    auto* const found = static_cast<MatGeneric*>(system_.FindClass(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  // Numbers each resource name by the count parsed so far (m/parsed0.emat, then m/parsed1.emat),
  // so two texts in one test do not share a name. The material goes into parsed_, so the caller
  // must not release it.
  Material& Parse(const std::string& text) {
    CBufferInputStream stream(text.data(), text.size());
    const std::string name = "m/parsed" + std::to_string(parsed_.size()) + ".emat";
    Material* const material =
        ParseMaterialFile(system_, ResourceName::FromName(name.c_str()), stream);
    EXPECT_NE(material, nullptr) << text;
    parsed_.push_back(material);
    return *material;
  }
  // Holds one reference per parsed material, given back in the destructor.
  std::vector<Material*> parsed_;
};

TEST_F(OldSurfaces, ARoadIsBlendedWithoutDepthWritesAndReceivesButCastsNoShadow) {
  // Every key in this text contradicts what the class forces, so a value taken from the file would
  // fail a check below.
  Material& road = Parse(
      "material \"road\" : MatRoad\n{\n\tBlendMode None\n\tZWrite true\n\tZBias 4\n"
      "\tCastShadow true\n\tReceiveShadow false\n}\n");
  ASSERT_EQ(ClassNameOf(road.GetClass()), "MatRoad");
  EXPECT_EQ(road.GetParamInt(G().blendMode, -1), kBlendPremultiplied) << "AlphaBlend";
  EXPECT_EQ(road.GetParamBool(W().zWrite), 0);
  EXPECT_EQ(road.GetParamBool(W().zEnable), 1);
  EXPECT_FLOAT_EQ(road.GetParamFloat(W().zBias, 0), -16.0f);
  EXPECT_EQ(road.GetFlags() & kMatCastShadow, 0u);
  EXPECT_NE(road.GetFlags() & kMatReceiveShadow, 0u);
  EXPECT_EQ(road.GetFlags() & kMatConstant, 0u);
  // The flags are checked as well as the parameters because they are stored apart; a forced row
  // that left its flag behind would still show depth writes here.
  EXPECT_EQ(road.GetFlags() & kWorldZWriteFlag, 0u) << "the flags follow the forced rows";
  EXPECT_EQ(road.SortGroup(), 0);
  EXPECT_EQ(road.SortBias(), -1);

  auto& roadClass = static_cast<MatRoad&>(Class("MatRoad"));
  EXPECT_EQ(roadClass.GetDefaultTexture(MatRoad::RoadRows().smdiMap),
            system_.VariableTexture(kMvDefSmdiTex));
  EXPECT_EQ(roadClass.GetDefaultTexture(W().color), nullptr);
  const DepthStencilDescription& stencil = roadClass.DepthStencil();
  EXPECT_TRUE(stencil.depthEnable);
  EXPECT_FALSE(stencil.depthWrite);
  EXPECT_EQ(stencil.stencilPass, 3u) << "replace: the road marks the stencil";
  EXPECT_EQ(stencil.stencilCompare, 8u);
  // The block size depends on the pass: 144 bytes in the colour pass, 128 in the per-light pass
  // and nothing in a depth pass.
  EXPECT_EQ(roadClass.Constants(4, road, {}, {}).bytes, 144u);
  EXPECT_EQ(roadClass.Constants(6, road, {}, {}).bytes, 128u);
  EXPECT_EQ(roadClass.Constants(1, road, {}, {}).bytes, 0u);
  EXPECT_FLOAT_EQ(roadClass.Constants(4, road, {}, {}).Float(0, 2), 1.0f) << "blended";
  // BeginPass accepts a null view and still uploads its pass constants: one row of ones and one of
  // zeros, recorded by the test renderer under the key {1, 2}.
  roadClass.BeginPass(0, nullptr, 4);
  const std::vector<float> expected{1, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ((renderer_.constants[std::pair{1u, 2u}]), expected);
}

TEST_F(OldSurfaces, TheShoreIsADecalWithAPhaseCyclingEveryEightUnits) {
  Material& shore = Parse(
      "material \"shore\" : MatOceanOldShore\n{\n\tBlendMode Additive\n\tZWrite true\n"
      "\tZBias 2\n}\n");
  EXPECT_EQ(shore.SortGroup(), 3);
  EXPECT_EQ(shore.SortBias(), 14);
  // The road's file asks for a bias of 4 and this one for 2, yet both read -16, so the result does
  // not depend on the file.
  EXPECT_FLOAT_EQ(shore.GetParamFloat(W().zBias, 0), -16.0f);
  EXPECT_EQ(shore.GetParamInt(G().blendMode, -1), kBlendPremultiplied);
  EXPECT_EQ(shore.GetParamBool(W().zWrite), 0);
  auto& shoreClass = static_cast<MatOceanOldShore&>(Class("MatOceanOldShore"));
  EXPECT_NE(shore.Value(shoreClass.NormalMapRow()), nullptr);
  const float pi = std::numbers::pi_v<float>;
  const struct {
    // The phase is the time wrapped into 0 to 8, divided by 8 and multiplied by 2 pi. Time 12
    // wraps to 4 and gives pi; -1 wraps upwards to 7 and gives 0.875 of a turn, not a negative
    // angle. Both 8 and -8 land on 0, not on a full turn.
    float time, phase;
  } phases[] = {{12, pi}, {-1, 2 * pi * 0.875f}, {0, 0}, {8, 0}, {-8, 0}, {2, pi / 2}};
  for (const auto& c : phases) {
    const MaterialConstants block = shoreClass.ShoreConstants(c.time);
    EXPECT_NEAR(block.Float(0, 3), c.phase, 1e-5) << c.time;
    EXPECT_EQ(block.Float(0, 0), 0.0f) << "the shore values start at 0";
    // Row 1 carries the time as passed in, without the wrapping applied to the phase.
    EXPECT_FLOAT_EQ(block.Float(1, 2), c.time);
  }
  EXPECT_EQ(shoreClass.Constants(4, shore, {}, {}).bytes, 112u);
  // The shore has no constants for the per-light pass, unlike the road with its 128 bytes.
  EXPECT_EQ(shoreClass.Constants(6, shore, {}, {}).bytes, 0u);
  EXPECT_FALSE(shoreClass.IsSelectable());
}

TEST_F(OldSurfaces, SpritesDrawInColourPassesAndGlowingOnesGetNoLitPass) {
  // Bit n of a pass mask stands for pass n, so this mask covers passes 1, 2, 3 and 8, and the next
  // one pass 6.
  constexpr uint16_t kDepthPasses = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 8);
  constexpr uint16_t kLitPass = 1 << 6;
  const struct {
    float grey;
    bool set;
    bool lit;
  } cases[] = {{0.2f, true, false}, {0.1f, true, false}, {0.09f, true, true}, {0, false, true}};
  for (const auto& c : cases) {
    Material& m = Make("MatOldSprite", [&](Material& m) {
      if (c.set) {
        const float emissive[4] = {c.grey, c.grey, c.grey, 1};
        m.SetParamVector(W().emissive, emissive);
      }
      // The depth test is switched off and the single-sided flag set on purpose; the checks below
      // show that the class overrides both.
      m.SetParamBool(W().zEnable, 0);
      m.SetFlags(m.GetFlags() | kMatSingleSided);
    });
    SCOPED_TRACE(c.grey);
    EXPECT_EQ(m.PassMask() & kDepthPasses, 0);
    EXPECT_EQ((m.PassMask() & kLitPass) != 0, c.lit);
    EXPECT_EQ(m.SortGroup(), kSortTranslucent);
    EXPECT_EQ(m.GetFlags() & kMatSingleSided, 0u);
    EXPECT_EQ(m.GetParamBool(W().zEnable), 1);
  }
  MatGeneric& sprite = Class("MatOldSprite");
  EXPECT_TRUE(sprite.IsKindOf("MatCommon"));
  EXPECT_EQ(sprite.CreationMask(), 0x4000u);
}

TEST_F(OldSurfaces, SpritesDrawInBatchesOf256WithThreeRowsEach) {
  InstallGeometryPreparation(&DrawNonIndexed);
  MatGeneric& sprite = Class("MatOldSprite");
  Material& m = Make("MatOldSprite");
  // Each float holds its own index, so a value found in the uploaded constants tells which record
  // and which component it came from.
  std::vector<float> records(300 * 16);
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<float>(i);
  const MaterialGeometry geometry;
  // The item must be prepared before its instances are drawn: this call supplies the pass and
  // material, which DrawInstances does not take.
  sprite.PrepareMaterialItem(0, 4, nullptr, m, geometry);
  sprite.DrawInstances(0, geometry, records.data(), 300);
  // 300 sprites split into a full batch of 256 and a rest of 44.
  EXPECT_EQ(renderer_.instanceCounts, (std::vector<uint32_t>{256, 44}));
  // The constants left here are those of the second batch, 44 * 12 = 528 floats. Its first value
  // is 256 * 16 = 4096; the next sprite starts 12 floats later with 4112, because the last four
  // floats of each record are not uploaded.
  const std::vector<float>& last = renderer_.constants[std::pair{1u, 4u}];
  ASSERT_EQ(last.size(), 44u * 12);
  EXPECT_EQ(last[0], 256.0f * 16) << "the batch starts at its first sprite";
  EXPECT_EQ(last[12], 257.0f * 16) << "12 floats of each 16-float record";
  EXPECT_EQ(last[11], 256.0f * 16 + 11);
}

TEST_F(OldSurfaces, NoneOfThemDrawsInADepthOnlyPass) {
  InstallGeometryPreparation(&DrawNonIndexed);
  const MaterialGeometry geometry;
  for (const char* name : {"MatRoad", "MatOceanOldShore", "MatOldSprite"}) {
    SCOPED_TRACE(name);
    MatGeneric& materialClass = Class(name);
    // Shaders are created before the query, so a missing depth shader is a property of the class
    // and not the result of asking too early.
    materialClass.CreateShaders();
    EXPECT_FALSE(materialClass.HasDepthShaders());
    Material& m = Make(name);
    for (const int32_t pass : {1, 2, 3, 8}) {
      // The draw count is taken anew for each pass, so a stray draw is reported under the pass
      // that made it.
      const int draws = renderer_.draws;
      materialClass.PrepareMaterialItem(0, pass, nullptr, m, geometry);
      materialClass.DrawInstances(0, geometry, nullptr, 1);
      EXPECT_EQ(renderer_.draws, draws) << "pass " << pass;
    }
    // The same calls in pass 4 must add exactly one draw. This shows that the setup can draw, and
    // that the unchanged counts above come from the pass.
    const int draws = renderer_.draws;
    materialClass.PrepareMaterialItem(0, 4, nullptr, m, geometry);
    materialClass.DrawInstances(0, geometry, nullptr, 1);
    EXPECT_EQ(renderer_.draws, draws + 1) << "the colour pass draws";
  }
  // A class that does have depth shaders proves that the query can also return true.
  EXPECT_TRUE(Class("MatSuper").HasDepthShaders());
}

TEST_F(OldSurfaces, ShaderSetsUseTheOlderSources) {
  // Compares the whole request string, so the source, the shader model and the order of the
  // defines must all match.
  const auto has = [&](const std::string& key) {
    return std::find(renderer_.requests.begin(), renderer_.requests.end(), key) !=
           renderer_.requests.end();
  };
  // The requests are recorded while shaders are created, so this loop has to run before the
  // lookups.
  for (const char* name : {"MatRoad", "MatOceanOldShore", "MatOldSprite"})
    Class(name).CreateShaders();
  EXPECT_TRUE(has("world/vs_terrainOld/3 DEF_NormalCustom ROAD"));
  EXPECT_TRUE(has("world/vs_terrainOld/3 DEF_NormalCustom ROAD LIGHTS"));
  EXPECT_TRUE(has("world/ps_road/4 LIGHTS"));
  EXPECT_TRUE(has("world/vs_shoreOld/3 DEF_NormalCustom"));
  EXPECT_TRUE(has("particles/vs_SpriteOld/3 DEF_Tex0Only INST LIGHTS"));
  EXPECT_TRUE(has("particles/ps_SpriteOld/4"));
  EXPECT_FALSE(has("particles/vs_SpriteOld/3 DEF_Tex0Only SKIN"));
  EXPECT_EQ(Class("MatRoad").Set(kDefNormalCustom, kVariantPlain).depthWrite, nullptr);
  EXPECT_EQ(Class("MatRoad").DepthPixelShader(), nullptr);
}

// The road's own depth-stencil state is registered from its description and
// marks the stencil in the colour passes; those passes blend premultiplied
// and read the view's shadow texture, the per-light pass adds.
TEST_F(OldSurfaces, TheRoadBindsItsStencilStateBlendAndShadowTexture) {
  auto& road = static_cast<MatRoad&>(Class("MatRoad"));
  // The test renderer numbers these states from 600, so subtracting 600 gives the index into its
  // list. The assertion keeps a smaller handle from turning into a huge unsigned index.
  ASSERT_GE(road.DepthStencilHandle(), 600);
  const DepthStencilDescription& registered =
      renderer_.stencilStates.at(static_cast<size_t>(road.DepthStencilHandle() - 600));
  EXPECT_EQ(registered.stencilPass, 3u);
  EXPECT_EQ(registered.stencilCompare, 8u);
  EXPECT_FALSE(registered.depthWrite);

  const TextureRef shadow = renderer_.CreateTexture("shadow", 4, 4, 87, 0, 1);
  RenderView view;
  view.shadowTexture = shadow.Get();
  Material& material = Make("MatRoad");
  for (const int32_t pass : {4, 5}) {
    SCOPED_TRACE(pass);
    road.BeginPass(0, &view, pass);
    // Slot 15 is emptied between the two calls, so the texture found there afterwards must have
    // been bound by BindMaterial and not left over from BeginPass.
    renderer_.pixelTextures.erase(15u);
    road.BindMaterial(0, pass, material, nullptr);
    EXPECT_EQ(renderer_.depthState, static_cast<uint32_t>(road.DepthStencilHandle()));
    EXPECT_EQ(renderer_.stencilReference, 1u);
    EXPECT_EQ(renderer_.blendState, renderer_.BlendState(BlendPreset::kPremultiplied));
    EXPECT_EQ(renderer_.pixelTextures[15u], shadow.Get());
  }
  // The per-light pass uses the plain depth-test state instead of the road's own one, so it does
  // not mark the stencil again.
  road.BeginPass(0, &view, 6);
  road.BindMaterial(0, 6, material, nullptr);
  EXPECT_EQ(renderer_.blendState, renderer_.BlendState(BlendPreset::kAdd));
  EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(DepthMode::kTest));
  // The flag is cleared on the material and only BindMaterial is repeated, which shows that the
  // depth state is chosen from the material's flags at each bind.
  material.SetFlags(material.GetFlags() & ~kWorldZEnableFlag);
  road.BindMaterial(0, 6, material, nullptr);
  EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(DepthMode::kOff))
      << "without a depth test the per-light pass turns depth off";
}

TEST_F(OldSurfaces, SpritesReadTheViewsDepthTextureAtSlotThirteen) {
  MatGeneric& sprite = Class("MatOldSprite");
  const TextureRef depth = renderer_.CreateTexture("depth", 4, 4, 40, 0, 1);
  RenderView view;
  view.depthTexture = depth.Get();
  // A filter value set beforehand shows that BeginPass writes the slot itself: 77 must give way to
  // the point filter.
  renderer_.filters[13] = 77;
  sprite.BeginPass(0, &view, 4);
  EXPECT_EQ(renderer_.pixelTextures[13u], depth.Get());
  EXPECT_EQ(renderer_.filters[13], renderer_.FilterState(FilterPreset::kPoint));
  EXPECT_EQ(renderer_.addresses[13], renderer_.AddressState(AddressMode::kClamp));
  // A second pass without a view must replace the texture bound by the first, or the sprites would
  // go on reading the earlier view's depth.
  sprite.BeginPass(0, nullptr, 4);
  EXPECT_EQ(renderer_.pixelTextures[13u], nullptr) << "a view of none binds none";
}

}  // namespace road_shore_sprite_test
}  // namespace zrn

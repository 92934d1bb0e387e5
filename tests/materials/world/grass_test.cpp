// The grass class: the wind phases advanced once per material and frame and
// kept finite, the wind block (speed, perlin direction weights, noise
// octaves, global normal rectangle), the perlin request, the alpha to
// coverage switch and shaders, and the defaults a grass file cannot change.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/mat_grass.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace grass_test {

// Checks the grass material class against a fake renderer that records what it is sent. Two
// instances take part: the registered one, made before the texture loader is installed and so
// without a perlin texture, and one the fixture builds afterwards, which has it. The tests make
// materials, set the wind frame (frame number, speed, direction, time step, multisampling) where
// it matters, then bind or ask for a constant block and compare values by row and column.
// SetWindFrame has to come before the bind, because binding advances the phases kept in the
// material from that frame's values.
const MatGeneric::Rows& G() {
  return MatGeneric::GenericRows();
}
const MatGrass::Rows& R() {
  return MatGrass::GrassRows();
}

// Holds the arguments of the latest perlin load. The kind starts at -1, so a load that never took
// place cannot match the expected 8.
struct PerlinRequest {
  std::string name;
  uint32_t loadFlags = 0;
  int32_t kind = -1;
};
// The loader is a plain function with no context argument, so its renderer and the request it saw
// travel through these globals. The fixture constructor points this one at the current test's
// renderer before a load can happen.
test::FakeMaterialRenderer* gRenderer = nullptr;
PerlinRequest gRequest;

TextureRef LoadPerlin(const char* name, uint32_t loadFlags, int32_t kind) {
  // The 256 texel width below is what the octave test counts on: the highest set bit of 256 is bit
  // 8, so PerlinLevels() gives 8. Another width changes that result.
  gRequest = {name, loadFlags, kind};
  return gRenderer->CreateTexture(name, 256, 256, 28, 0, 1);
}

class Grass : public test::BuiltInClassesTest {
 protected:
  // The order counts: the loader dereferences gRenderer, and MatGrass asks for its perlin texture
  // while it is being constructed, so both must be in place before make_unique runs.
  Grass() {
    gRenderer = &renderer_;
    system_.SetTextureLoader(&LoadPerlin);
    perlinGrass_ = std::make_unique<MatGrass>(system_);
  }
  MatGrass& Registered() { return *static_cast<MatGrass*>(system_.FindClass("MatGrass")); }
  // The -1 equals none of the phases expected in these tests, so it cannot pass for a real phase
  // if it comes back.
  float Slow(const Material& m) { return m.GetParamFloat(Registered().Wind().slowPhaseRow, -1); }
  float Fast(const Material& m) { return m.GetParamFloat(Registered().Wind().fastPhaseRow, -1); }

  // Made after the loader is installed, so it holds a perlin texture.
  std::unique_ptr<MatGrass> perlinGrass_;
};

// The fast rate climbs from 10 per second in calm air to 15 at speed 40 and stays there: speed 10
// gives 10 + 5 * 10 / 40 = 11.25, and speed 200 still gives 15. The slow rate is 0.05 in calm air
// and already 0.055 at speed 10. A speed or time step that is not finite must leave both phases
// where they were, since a NaN once added would stay in the material for good.
TEST_F(Grass, PhasesAdvanceOncePerFrameWithTheWindSpeed) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float speed, dt;
    float slow, fast;  // advance in one frame
  } cases[] = {
      {0, 0.1f, 0.05f * 0.1f, 10 * 0.1f},
      {40, 0.1f, 0.055f * 0.1f, 15 * 0.1f},
      {10, 0.2f, 0.055f * 0.2f, 11.25f * 0.2f},
      {200, 1, 0.055f, 15},
      {nan, 0.1f, 0, 0},
      {10, inf, 0, 0},
      {10, nan, 0, 0},
  };
  MatGrass& grass = Registered();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    SCOPED_TRACE(c.dt);
    Material& m = Make("MatGrass");
    ASSERT_EQ(Slow(m), 0.0f);
    // The frame number is 7 in every round. That still advances each time because the material is
    // new, and the once-per-frame rule is kept per material.
    grass.SetWindFrame({7, c.speed, 1, 0, c.dt, false});
    grass.BindMaterial(0, 4, m, nullptr);
    // A second bind in the same frame, with another pass, must add nothing to the phases.
    grass.BindMaterial(0, 6, m, nullptr);
    EXPECT_NEAR(Slow(m), c.slow, 1e-6);
    EXPECT_NEAR(Fast(m), c.fast, 1e-5);
    EXPECT_TRUE(std::isfinite(Slow(m)) && std::isfinite(Fast(m)));
  }
  Material& m = Make("MatGrass");
  grass.SetWindFrame({1, 0, 1, 0, 0.5f, false});
  grass.BindMaterial(0, 4, m, nullptr);
  grass.BindMaterial(0, 1, m, nullptr);
  EXPECT_FLOAT_EQ(Fast(m), 5.0f) << "two binds in one frame advance once";
  grass.SetWindFrame({2, 0, 1, 0, 0.5f, false});
  grass.BindMaterial(0, 7, m, nullptr);
  EXPECT_FLOAT_EQ(Fast(m), 10.0f) << "every pass kind advances in a new frame";
}

TEST_F(Grass, TheWindBlockCarriesSpeedDirectionWeightsAndOctaves) {
  MatGrass& grass = Registered();
  // The three rows fit g1 = 10^(1 - 2 * dirAff) and g2 = 1 - g1. For dirAff 0 that is 10 and -9,
  // for 0.5 it is 1 and 0, so the two weights add up to 1.
  const struct { float dirAff, g1, g2; } weights[] = {{0, 10, -9}, {0.5f, 1, 0}, {1, 0.1f, 0.9f}};
  for (const auto& c : weights) {
    Material& m =
        Make("MatGrass", [&](Material& m) { m.SetParamFloat(R().windPerlinDirAff, c.dirAff); });
    const MaterialConstants block = grass.WindConstants(m);
    EXPECT_NEAR(block.Float(2, 1), c.g1, 1e-5) << c.dirAff;
    EXPECT_NEAR(block.Float(2, 2), c.g2, 1e-5) << c.dirAff;
  }
  Material& m = Make("MatGrass");
  grass.SetWindFrame({1, 0, 0.6f, 0.8f, 0.1f, false});
  MaterialConstants calm = grass.WindConstants(m);
  // 80 bytes are five rows of four floats; the global normal rectangle is the last, row 4.
  EXPECT_EQ(calm.bytes, 80u);
  EXPECT_FLOAT_EQ(calm.Float(0, 0), 0.6f);
  EXPECT_FLOAT_EQ(calm.Float(0, 1), 0.8f);
  EXPECT_EQ(calm.Float(0, 2), 0.0f);
  EXPECT_FLOAT_EQ(calm.Float(0, 3), 0.0015f);
  EXPECT_FLOAT_EQ(calm.Float(1, 2), 0.5f) << "5 x WindLightness";
  EXPECT_EQ(calm.Int(3, 0), 1) << "WindStiffness 0.1";
  grass.SetWindFrame({1, 40, 0.6f, 0.8f, 0.1f, false});
  // Speed 40 is sent as strength 1 and speed 0 as strength 0, the same speed at which the fast
  // phase reaches its full rate.
  EXPECT_FLOAT_EQ(grass.WindConstants(m).Float(0, 2), 1.0f);
  EXPECT_FLOAT_EQ(grass.WindConstants(m).Float(0, 3), 0.2f * 0.1f + 0.0015f);
  Material& stiff =
      Make("MatGrass", [](Material& m) { m.SetParamFloat(R().windStiffness, 0.001f); });
  // Row 3 x is read as an integer switch: the default stiffness of 0.1 turns it on, 0.001 is too
  // little.
  EXPECT_EQ(grass.WindConstants(stiff).Int(3, 0), 0);

  // Octaves: the perlin width's highest bit, 1 without a texture.
  EXPECT_EQ(gRequest.name, "system/textures/perlin.edds");
  EXPECT_EQ(gRequest.loadFlags, 0x10u);
  EXPECT_EQ(gRequest.kind, 8);
  EXPECT_EQ(perlinGrass_->Wind().PerlinLevels(), 8u);
  // The octave count is multiplied by 0.5 before it is sent, so 8 levels arrive as 4. The
  // registered instance has no texture, counts as one level and sends 0.5.
  EXPECT_FLOAT_EQ(perlinGrass_->WindConstants(m).Float(2, 3), 8 * 0.5f);
  EXPECT_EQ(grass.Wind().Perlin(), nullptr) << "registered before the loader";
  EXPECT_FLOAT_EQ(grass.WindConstants(m).Float(2, 3), 0.5f);
}

TEST_F(Grass, TheGlobalNormalRectangleIsScaledOnlyWithAGlobalNormalMap) {
  MatGrass& grass = Registered();
  const float black[4] = {0, 0, 0, 1};
  Texture* const map = system_.GetColorTexture(black, 0);
  const struct {
    float rect[4];
    float sent[4];
  } cases[] = {
      {{0, 0, 0.5f, 0.5f}, {0, 0, 1, 1}},
      {{-1024, -1024, 1024, 1024}, {-0.5f, -0.5f, 1.0f / 2048, 1.0f / 2048}},
      {{10, 20, 10, 20}, {10, 20, 1, 1}},
  };
  for (const auto& c : cases) {
    Material& with = Make("MatGrass", [&](Material& m) {
      m.SetParamVector(R().globNormalMapWorldRect, c.rect);
      // One reference is added per hand-over, because the same texture goes to a new material in
      // each round.
      map->AddRef();
      m.SetParamTexture(R().globNormalMap, map, 0);
    });
    Material& without = Make(
        "MatGrass", [&](Material& m) { m.SetParamVector(R().globNormalMapWorldRect, c.rect); });
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(grass.WindConstants(with).Float(4, i), c.sent[i]) << i;
      EXPECT_FLOAT_EQ(grass.WindConstants(without).Float(4, i), i < 2 ? 0.0f : 1.0f) << i;
    }
  }
}

TEST_F(Grass, AGrassFileCannotBlendOrMoveItsAlphaTest) {
  // The unary plus turns each lambda into a plain function pointer. Without it the three closures
  // have different types and the braced list has no common element type.
  for (const auto& setUp : {+[](Material& m) { m.SetParamFloat(G().alphaTest, 0.2f); },
                            +[](Material& m) { m.SetParamInt(G().blendMode, kBlendPremultiplied); },
                            +[](Material& m) { m.SetFlags(m.GetFlags() | kMatSingleSided); }}) {
    Material& m = Make("MatGrass", setUp);
    EXPECT_FLOAT_EQ(m.GetParamFloat(G().alphaTest, -1), 0.5f);
    EXPECT_EQ(m.GetParamInt(G().blendMode, -1), kBlendOff);
    EXPECT_EQ(m.GetFlags() & kMatSingleSided, 0u) << "drawn from both sides";
    EXPECT_EQ(m.Value(R().globNormalMap), nullptr);
    EXPECT_NE(m.Value(R().colorizeMap), nullptr);
    EXPECT_FLOAT_EQ(m.GetParamFloat(R().windSmoothness, -1), 0.5f);
  }
  MatGrass& grass = Registered();
  Material& m = Make("MatGrass");
  // The grass alpha test is fixed at 0.5, so even an untouched material fills the two rows of the
  // depth block.
  EXPECT_EQ(grass.Constants(1, m, {}, {}).bytes, 32u) << "a depth block for every grass material";
  EXPECT_EQ(grass.Constants(4, m, {}, {}).bytes, 160u);
  EXPECT_EQ(grass.Constants(6, m, {}, {}).bytes, 112u);
  WorldLighting limited;
  // A limit this low would pull row 8 x far below 2 if grass applied the specular normalisation.
  limited.specularLimit = 0.01f;
  EXPECT_FLOAT_EQ(grass.Constants(4, m, limited, {}).Float(8, 0), 2.0f) << "no normalisation";
}

TEST_F(Grass, AlphaToCoverageNeedsTheSettingsLowestBitAndMultisampling) {
  const struct {
    const char* atoc;
    bool multisampling;
    bool inUse;
  } cases[] = {
      {"1", false, false}, {"1", true, true}, {"2", true, false}, {"4", true, false},
      {"3", true, true},   {"5", true, true}, {"", true, false},  {nullptr, true, false},
  };
  MatGrass& grass = Registered();
  // Called once before the loop: the later rounds switch between shaders that already exist, with
  // no new creation after a settings or multisampling change.
  grass.CreateShaders();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atoc == nullptr ? "missing" : c.atoc);
    TiXmlElement root("settings");
    TiXmlElement video("video");
    if (c.atoc != nullptr) video.SetAttribute("atoc", c.atoc);
    // InsertEndChild stores a copy of the element, so the attribute added by ApplySettings has to
    // be read back through root, not through video.
    root.InsertEndChild(video);
    EXPECT_TRUE(grass.ApplySettings(&root));
    if (c.atoc == nullptr) {
      EXPECT_STREQ(root.FirstChildElement("video")->Attribute("atoc"), "0") << "added";
    }
    grass.SetWindFrame({1, 0, 1, 0, 0, c.multisampling});
    EXPECT_EQ(grass.AlphaToCoverageInUse(), c.inUse);
    const auto* const unlit = static_cast<const test::CountedShader*>(grass.PixelShaderFor(4));
    const auto* const lit = static_cast<const test::CountedShader*>(grass.PixelShaderFor(6));
    ASSERT_NE(unlit, nullptr);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(unlit->key, c.inUse ? "world/ps_grassVorn/4 ATOC" : "world/ps_grassVorn/4");
    EXPECT_EQ(lit->key,
              c.inUse ? "world/ps_grassVorn/4 LIGHTS ATOC" : "world/ps_grassVorn/4 LIGHTS");
    // Dropping the recorded states makes sure the value read next was set by this BeginPass.
    renderer_.states.clear();
    grass.BeginPass(0, nullptr, 4);
    EXPECT_EQ(renderer_.RenderState(0, kStateAlphaToCoverage), c.inUse ? 1u : 0u);
    grass.ResetRenderState(0);
    EXPECT_EQ(renderer_.RenderState(0, kStateAlphaToCoverage), 0u);
  }
  renderer_.states.clear();
  grass.BeginPass(0, nullptr, 2);
  EXPECT_EQ(renderer_.RenderState(0, kStateAlphaToCoverage), 0u) << "not in the shadow pass";
}

TEST_F(Grass, ABindSendsThePixelBlockAndTheWindBlock) {
  MatGrass& grass = Registered();
  Material& m = Make("MatGrass");
  grass.SetWindFrame({3, 40, 1, 0, 0.1f, false});
  grass.BindMaterial(0, 4, m, nullptr);
  const std::vector<float>& wind = renderer_.constants[std::pair{1u, 2u}];
  EXPECT_EQ(wind.size(), 20u);
  // Stops the test before wind[4] is read when the block is too short; the size check above only
  // reports.
  ASSERT_GE(wind.size(), 5u);
  // Index 4 is row 1 x. Finding the new phase there shows that the bind advances the phases first
  // and fills the block afterwards.
  EXPECT_FLOAT_EQ(wind[4], Slow(m)) << "the advanced phase";
  EXPECT_GT(Slow(m), 0.0f);
  // The extra parentheses keep the comma inside the braces from splitting the macro argument. 40
  // floats are the 160 bytes of the pass 4 block.
  EXPECT_EQ((renderer_.constants[std::pair{0u, 0u}].size()), 40u);
  EXPECT_TRUE(grass.IsKindOf("MatWorldClass"));
  MaterialClass* const skinned = system_.FindClass("MatGrassSkinned");
  ASSERT_NE(skinned, nullptr);
  EXPECT_TRUE(skinned->IsKindOf("MatGrass"));
  EXPECT_FALSE(skinned->IsSelectable());
}

// The vertex textures the grass shaders sample: the perlin noise at slot 0
// for every pass, and the identity normal at slot 2 wherever the global
// normal map is not the material's own.
TEST_F(Grass, ThePerlinAndTheIdentityNormalReachTheirVertexSlots) {
  // The registered instance has no perlin texture, so only this one can show the binding at slot
  // 0.
  MatGrass& grass = *perlinGrass_;
  ASSERT_NE(grass.Wind().Perlin(), nullptr);
  grass.BeginPass(0, nullptr, 4);
  ASSERT_EQ(renderer_.vertexTextures.count(0u), 1u);
  EXPECT_EQ(renderer_.vertexTextures[0].texture, grass.Wind().Perlin());
  EXPECT_EQ(renderer_.vertexTextures[0].filter, renderer_.FilterState(FilterPreset::kTrilinear));
  EXPECT_EQ(renderer_.vertexTextures[0].address, renderer_.AddressState(AddressMode::kWrap));

  Texture* const identity = system_.VariableTexture(kMvIdentNormalDxtTexture);
  Material& plain = Make("MatGrass");
  const TextureRef own = renderer_.CreateTexture("glob", 4, 4, 28, 0, 1);
  Material& withMap = Make("MatGrass", [&](Material& m) {
    own->AddRef();
    m.SetParamTexture(R().globNormalMap, own.Get(), 0);
  });
  struct Case {
    const Material* material;
    int32_t pass;
    bool identityBound;
  };
  // A material with its own map goes without the identity normal in pass 5 but still gets it in
  // pass 6. Passes 1 and 3 leave slot 2 alone even for a material without a map.
  const Case cases[] = {{&plain, 4, true},   {&plain, 6, true},  {&withMap, 5, false},
                        {&withMap, 6, true}, {&plain, 1, false}, {&plain, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.material == &plain ? "plain" : "own map") << " pass " << c.pass);
    // A binding left by the previous case would otherwise hide a missing one here.
    renderer_.vertexTextures.erase(2u);
    // The cast is well defined because both materials are non-const objects; the bind needs write
    // access to store the phases.
    grass.BindMaterial(0, c.pass, const_cast<Material&>(*c.material), nullptr);
    ASSERT_EQ(renderer_.vertexTextures.count(2u), c.identityBound ? 1u : 0u);
    if (!c.identityBound) continue;
    EXPECT_EQ(renderer_.vertexTextures[2].texture, identity);
    EXPECT_EQ(renderer_.vertexTextures[2].filter, renderer_.FilterState(FilterPreset::kPoint));
    EXPECT_EQ(renderer_.vertexTextures[2].address, renderer_.AddressState(AddressMode::kClamp));
  }
}

}  // namespace grass_test
}  // namespace zrn

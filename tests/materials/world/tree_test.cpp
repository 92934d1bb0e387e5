// The tree classes: the perlin direction weights and octaves, the wind
// phases advanced once per frame and copied between materials, the
// specular normalisation cap, the crown's alpha to coverage factors, the
// colourisation size repair, the affine product of the UV rows, and the
// bytes of the two noise textures.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/matrix34_concatenate.h"
#include "materials/world/mat_tree.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace tree_test {

const MatTreeTrunk::Rows& T() {
  return MatTreeTrunk::TreeRows();
}

// The texture loader is a plain function without a context argument, so the renderer it creates
// textures in reaches it through this global. The fixture's constructor sets it anew for each
// test.
test::FakeMaterialRenderer* gRenderer = nullptr;
// Width and height of the texture that `LoadPerlin` creates. It outlives a test, so a test that
// changes it must put 256 back.
uint32_t gPerlinWidth = 256;

// Stands in for the loading of a file: the name only labels the texture, and the other two
// arguments are ignored.
TextureRef LoadPerlin(const char* name, uint32_t, int32_t) {
  return gRenderer->CreateTexture(name, gPerlinWidth, gPerlinWidth, 28, 0, 1);
}

class Trees : public test::BuiltInClassesTest {
 protected:
  // `gRenderer` is set before the loader is installed, because `LoadPerlin` dereferences it
  // without a check.
  Trees() {
    gRenderer = &renderer_;
    system_.SetTextureLoader(&LoadPerlin);
  }
  MatTreeTrunk& Trunk() { return *static_cast<MatTreeTrunk*>(system_.FindClass("MatTreeTrunk")); }
  MatTreeCrown& Crown() { return *static_cast<MatTreeCrown*>(system_.FindClass("MatTreeCrown")); }
};

// The two weights add up to 1 in every row, so d2 may be negative: affection 0 gives 10 and -9.
// The quarter shows that the lower half is no straight line: 1 / 0.55 is about 1.82, while the
// middle between 10 and 1 would be 5.5.
TEST(TreeWind, PerlinDirectionWeightsFollowTheAffection) {
  const struct {
    float affection, d1, d2;
  } cases[] = {{0, 10, -9}, {0.5f, 1, 0}, {1, 0.1f, 0.9f}, {0.25f, 1 / 0.55f, 1 - 1 / 0.55f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.affection);
    float d1 = 0, d2 = 0;
    MatTreeTrunk::DirectionWeights(c.affection, d1, d2);
    EXPECT_NEAR(d1, c.d1, 1e-5f);
    EXPECT_NEAR(d2, c.d2, 1e-5f);
  }
}

// A width that is no power of two is rounded down: 300 lies between 256 and 512 and gives 8, as
// 256 does. Width 1 gives 0 octaves.
TEST_F(Trees, TheNoiseOctavesAreTheHighestBitOfThePerlinWidth) {
  const struct {
    uint32_t width;
    float levels;
  } cases[] = {{256, 8}, {1, 0}, {300, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    gPerlinWidth = c.width;
    // A trunk of its own for each case, made after the width is set, so that the perlin texture it
    // gets has the width of the case.
    MatTreeTrunk trunk(system_);
    // Row 22 holds the smoothness times the octaves in its fourth component. A smoothness of 1
    // leaves the octave count itself to compare.
    Material& m = Make("MatTreeTrunk", [](Material& m) { m.SetParamFloat(T().windSmoothness, 1); });
    EXPECT_FLOAT_EQ(trunk.VertexConstants(m).Float(22, 3), c.levels);
  }
  // Puts the shared width back for later tests. Clearing the loader then gives the next trunk no
  // perlin texture, so its factor is 1 and the smoothness of 0.5 comes through unchanged.
  gPerlinWidth = 256;
  system_.SetTextureLoader(nullptr);
  MatTreeTrunk without(system_);
  Material& m =
      Make("MatTreeTrunk", [](Material& m) { m.SetParamFloat(T().windSmoothness, 0.5f); });
  EXPECT_FLOAT_EQ(without.VertexConstants(m).Float(22, 3), 0.5f) << "no perlin: one octave";
}

// The first `AdvanceWind` of a frame moves the phases and stamps the material with the frame. A
// second call finds the stamp and answers false, so a material drawn in several passes moves once.
TEST_F(Trees, PhasesAdvanceOncePerFrameAndCopyBetweenMaterials) {
  MatTreeTrunk& trunk = Trunk();
  Material& a = Make("MatTreeTrunk");
  trunk.SetWindFrame({5, 20, 1, 0, 0.5f, false});
  ASSERT_TRUE(trunk.AdvanceWind(a));
  // I = clamp(2) = 1, W = clamp(0.5) = 0.5.
  const float slow = (0.025f + 0.0005f) * 0.5f;
  // With the clamped values this is (2.5 + 0.5) * 0.5 = 1.5, and the slow phase is 0.0255 * 0.5 =
  // 0.01275. Both start from 0, so the first step is the whole phase.
  const float fast = (5 * 0.5f + 0.5f) * 0.5f;
  const uint32_t slowRow = trunk.Wind().slowPhaseRow, fastRow = trunk.Wind().fastPhaseRow;
  EXPECT_FLOAT_EQ(a.GetParamFloat(slowRow, -1), slow);
  EXPECT_FLOAT_EQ(a.GetParamFloat(fastRow, -1), fast);
  // Two binds in different passes of the same frame; neither may move the phases again.
  trunk.BindMaterial(0, 4, a, nullptr);
  trunk.BindMaterial(0, 6, a, nullptr);
  EXPECT_FLOAT_EQ(a.GetParamFloat(slowRow, -1), slow) << "a second draw of the frame";
  // The vertex block is 96 floats, or 24 rows of four. Index 21 * 4 + 1 is the second component of
  // row 21, which holds the fast phase.
  const std::vector<float>& block = renderer_.constants[std::pair{1u, 3u}];
  ASSERT_EQ(block.size(), 96u);
  EXPECT_FLOAT_EQ(block[21 * 4 + 1], fast);

  // The scene copies the three wind values of the model's first tree
  // material into the others through the setters.
  Material& crown = Make("MatTreeCrown");
  // The row numbers are asked of the class that owns the material. Trunk and crown may number
  // their wind rows differently, so a trunk row must not be used on a crown material.
  const MatTreeCrown& c = Crown();
  crown.SetParamFloat(c.Wind().slowPhaseRow, a.GetParamFloat(slowRow, 0));
  crown.SetParamFloat(c.Wind().fastPhaseRow, a.GetParamFloat(fastRow, 0));
  // The stamp has to travel with the phases. Without it the crown would count as not yet moved in
  // this frame and would step on from the copied values, out of time with the trunk.
  crown.SetParamInt(c.Wind().frameStampRow, a.GetParamInt(trunk.Wind().frameStampRow, 0));
  Crown().SetWindFrame({5, 20, 1, 0, 0.5f, false});
  EXPECT_FALSE(Crown().AdvanceWind(crown)) << "already stamped with the frame";
  const MaterialConstants copied = Crown().VertexConstants(crown);
  EXPECT_FLOAT_EQ(copied.Float(21, 0), slow);
  EXPECT_FLOAT_EQ(copied.Float(21, 1), fast);
}

TEST_F(Trees, ANonFiniteStepLeavesThePhases) {
  MatTreeTrunk& trunk = Trunk();
  Material& m = Make("MatTreeTrunk");
  // The fifth value is the time step. Once an infinity was added to a phase, no later finite step
  // could bring it back, so the whole step is refused and both phases and answer show it.
  trunk.SetWindFrame({2, 10, 1, 0, std::numeric_limits<float>::infinity(), false});
  EXPECT_FALSE(trunk.AdvanceWind(m));
  // The fallback of -1 tells a row that holds 0 from a row without a value.
  EXPECT_EQ(m.GetParamFloat(trunk.Wind().slowPhaseRow, -1), 0.0f);
}

// Powers of 0 and below give the factor 1, and a huge power stops at 1000000. With a white
// specular colour and a multiplier of 1, row 7 is half the factor: 0.5 for power 0 and 500000 for
// 1e30.
TEST_F(Trees, TheLightBlockCapsTheSpecularNormalisation) {
  const struct { float power, j; } cases[] = {{0, 1}, {1e30f, 1000000}, {-5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.power);
    Material& m = Make("MatTreeTrunk", [&](Material& m) {
      m.SetParamFloat(MatGeneric::GenericRows().specularPow, c.power);
      m.SetParamFloat(MatGeneric::GenericRows().specularMul, 1);
      const float white[4] = {1, 1, 1, 1};
      m.SetParamVector(MatGeneric::GenericRows().specular, white);
    });
    // An empty light list is enough, since the specular rows come from the material. The 144 bytes
    // are nine rows, so row 7 lies inside the block.
    const MaterialConstants block = Trunk().LightConstants(m, {});
    EXPECT_EQ(block.bytes, 144u);
    EXPECT_FLOAT_EQ(block.Float(7, 0), 0.5f * c.j);
  }
}

// Coverage needs both a setting of 2 or 4 and multisampling in the frame. One crown object serves
// all cases, so each case applies its settings and its frame again before anything is read.
TEST_F(Trees, TheCrownUsesAlphaToCoverageOnlyForItsTwoBitsWithMultisampling) {
  const struct {
    const char* atoc;
    bool multisampling;
    bool inUse;
  } cases[] = {{"2", true, true},
               {"4", true, true},
               {"1", true, false},
               {"2", false, false},
               {"", true, false}};
  MatTreeCrown& crown = Crown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atoc);
    TiXmlElement root("settings");
    TiXmlElement video("video");
    // The attribute is set before the insertion because `InsertEndChild` stores a copy of the
    // element; a later change to `video` would not reach `root`.
    video.SetAttribute("atoc", c.atoc);
    root.InsertEndChild(video);
    ASSERT_TRUE(crown.ApplySettings(&root));
    // The last value is the multisampling switch. The crown takes it from the wind frame, not from
    // the settings.
    crown.SetWindFrame({1, 0, 1, 0, 0, c.multisampling});
    EXPECT_EQ(crown.CoverageInUse(), c.inUse);
    Material& m = Make("MatTreeCrown",
                       [](Material& m) { m.SetParamFloat(MatGeneric::GenericRows().alphaMul, 1); });
    // Coverage raises the alpha factor from 1 to 1.2 in the colour pass and in depth pass 1. Depth
    // pass 2 uses 1.5 in either case.
    const float k = c.inUse ? 1.2f : 1.0f;
    EXPECT_FLOAT_EQ(crown.ColorConstants(m).Float(1, 3), k);
    EXPECT_FLOAT_EQ(crown.DepthConstants(1, m).Float(1, 3), k);
    EXPECT_FLOAT_EQ(crown.DepthConstants(2, m).Float(1, 3), 1.5f);
    const float g = c.inUse ? 2.0f : 1.0f;
    const double c54 = std::cos(54.0 * M_PI / 180), c65 = std::cos(65.0 * M_PI / 180);
    // The cosines are about 0.4226 and 0.5878, so the value is near -6.05 without coverage. With
    // it both cosines are doubled, which halves the result to about -3.03.
    EXPECT_NEAR(crown.FadeConstants().Float(1, 2), 1 / (g * c65 - g * c54), 1e-4);
    // Recorded states are dropped so that the value read below stems from this `BeginPass` and not
    // from the case before.
    renderer_.states.clear();
    crown.BeginPass(0, nullptr, 4);
    EXPECT_EQ(renderer_.RenderState(0, kStateAlphaToCoverage), c.inUse ? 1u : 0u);
    crown.ResetRenderState(0);
  }
  // `ApplySettings` also writes: a tree without the entry gains a `video` element holding the
  // default, so the caller's tree is changed.
  TiXmlElement bare("settings");
  crown.ApplySettings(&bare);
  ASSERT_NE(bare.FirstChildElement("video"), nullptr);
  EXPECT_STREQ(bare.FirstChildElement("video")->Attribute("atoc"), "0") << "added when missing";
}

// A NaN fails every ordered comparison, so a test for "less than 1" would let it through; the
// repair has to catch it as well. Exactly 1 is kept.
TEST_F(Trees, AColorizeMapSizeBelowOneBecomesAHundred) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // False leaves the row untouched, which is a different case from writing 0; `size` is then not
  // used.
  const struct {
    bool set;
    float size, expected;
  } cases[] = {{false, 0, 100}, {true, 0.5f, 100}, {true, nan, 100}, {true, 1, 1}, {true, 40, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Material& m = Make("MatTreeTrunk", [&](Material& m) {
      if (c.set) m.SetParamFloat(T().worldColorizeMapSize, c.size);
    });
    EXPECT_FLOAT_EQ(m.GetParamFloat(T().worldColorizeMapSize, -1), c.expected);
    // The shader gets the inverse of the size: 100 becomes 0.01 and 40 becomes 0.025. The repair
    // keeps a zero from ever being the divisor here.
    EXPECT_FLOAT_EQ(Trunk().VertexConstants(m).Float(19, 3), 1 / c.expected);
  }
  // With no colourisation row set, the height offset defaults to 1000. Setting one of them, here
  // `colorizeDir`, is enough to keep the offset at 0.
  Material& quiet = Make("MatTreeTrunk");
  EXPECT_FLOAT_EQ(quiet.GetParamFloat(T().colorizeHeightOffset, -1), 1000) << "pushed away";
  Material& partial =
      Make("MatTreeTrunk", [](Material& m) { m.SetParamFloat(T().colorizeDir, 2); });
  EXPECT_FLOAT_EQ(partial.GetParamFloat(T().colorizeHeightOffset, -1), 0) << "its default";
}

// The matrices are three rows of four, with the translation in elements 3, 7 and 11. The output
// comes first, then the two factors.
TEST(Matrix34, TheProductAppliesTheSecondFirst) {
  const float m[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const float translation[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  float out[12];
  Matrix34Concatenate(out, identity, m);
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(out[i], m[i]) << i;
  // With the translation as first factor, only the last column changes, by 1, 2 and 3: 4 becomes
  // 5, 8 becomes 10 and 12 becomes 15.
  Matrix34Concatenate(out, translation, m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(out[r * 4 + c], m[r * 4 + c] + (c == 3 ? static_cast<float>(r + 1) : 0));
  const float scale[12] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0};
  // With the scale as second factor, the columns of `m` are scaled: element 1 is 2 * 3 = 6 and the
  // translation stays 4. In the other order the rows would be scaled, giving 4 and 8.
  Matrix34Concatenate(out, m, scale);
  EXPECT_FLOAT_EQ(out[0], 2);
  EXPECT_FLOAT_EQ(out[1], 6);
  EXPECT_FLOAT_EQ(out[3], 4) << "the first's translation is kept";
}

TEST(TreeNoise, LevelsFadeTowardsTheNeutralValue) {
  constexpr uint32_t kSize = MatTreeTrunk::RandNoiseTexture::kSize;
  std::vector<uint8_t> top(kSize * kSize);
  // Level 0 takes the same buffer as target and source. It has to be filled first, because the
  // smaller levels below are sampled from it.
  MatTreeTrunk::RandNoiseTexture::FillLevel(top.data(), top.data(), kSize, kSize, kSize, kSize, 0,
                                            7);
  EXPECT_GE(*std::min_element(top.begin(), top.end()), 128);
  EXPECT_GT(*std::max_element(top.begin(), top.end()), 200);
  uint8_t one = 0;
  // The last of the seven levels is a single texel, and it must be exactly 128: nothing of the
  // noise is left at the far end of the chain.
  MatTreeTrunk::RandNoiseTexture::FillLevel(&one, top.data(), 1, 1, kSize, kSize, 6, 7);
  EXPECT_EQ(one, 128);
  std::vector<uint8_t> half(32 * 32);
  MatTreeTrunk::RandNoiseTexture::FillLevel(half.data(), top.data(), 32, 32, kSize, kSize, 1, 7);
  // Level 1 keeps 6/7 of each sample's distance from 128.
  const float sample =
      0.5f * (0.5f * top[0] + 0.5f * top[1]) + 0.5f * (0.5f * top[kSize] + 0.5f * top[kSize + 1]);
  // Texel 0 averages the 2 x 2 block at the corner of the top level. An average of 198, for
  // example, lies 70 above 128 and becomes 70 * 6 / 7 + 128 = 188. The tolerance of 1 allows for
  // the rounding to a byte.
  EXPECT_NEAR(half[0], (static_cast<int>(sample) - 128) * 6.0f / 7 + 128, 1.0f);
  // The top level has no value below 128 and fading pulls towards 128, so no texel may fall below
  // it.
  for (const uint8_t texel : half) EXPECT_GE(texel, 128);

  std::vector<uint8_t> dissolve(32 * 32);
  MatTreeTrunk::DisolveTexture::FillLevel(dissolve.data(), 32 * 32);
  // Unlike the noise above, these values have to reach both ends of the byte range, below 8 and
  // above 247 within 1024 texels.
  EXPECT_LT(*std::min_element(dissolve.begin(), dissolve.end()), 8);
  EXPECT_GT(*std::max_element(dissolve.begin(), dissolve.end()), 247);
}

// Kinship runs one way: a crown is a trunk, a trunk is no crown. The creation mask 0xC00 is the
// two bits 0x800 and 0x400, of which the second is asked for alone.
TEST_F(Trees, TheClassesAnswerTheirNamesAndSlots) {
  EXPECT_TRUE(Crown().IsKindOf("MatTreeTrunk"));
  EXPECT_TRUE(Trunk().IsKindOf("MatWorldClass"));
  EXPECT_FALSE(Trunk().IsKindOf("MatTreeCrown"));
  EXPECT_EQ(Trunk().CreationMask(), 0xC00u);
  EXPECT_TRUE(Trunk().HasFeature(0x400));
  Material& crown = Make("MatTreeCrown");
  EXPECT_EQ(crown.GetParamBool(MatTreeCrown::CrownRows().fadeFaces), 1) << "on by default";
  EXPECT_EQ(crown.GetParamBool(MatTreeCrown::CrownRows().oldTree), 0);
  // The switch is stored in the block as an integer, so it is read with `Int`; the bits of integer
  // 1 read as a float would be a tiny number close to 0.
  EXPECT_EQ(Crown().ColorConstants(crown).Int(14, 0), 1);
  EXPECT_EQ(Crown().TextureSlotRow(4), static_cast<int32_t>(MatTreeCrown::CrownRows().treeMoveMap));
  // The requests are recorded while the shaders are created, so this call must come before the
  // search. The search asks for one variant and leaves the order and the number of the others
  // open.
  Trunk().CreateShaders();
  const auto& requests = renderer_.requests;
  EXPECT_NE(std::find(requests.begin(), requests.end(), "world/ps_tree/4 TRUNK LIGHTS"),
            requests.end());
}

}  // namespace tree_test
}  // namespace zrn

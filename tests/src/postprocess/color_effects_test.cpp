// The colour effects run only for a material of their own class with
// parameters past their thresholds (non-finite ones never), and draw with
// the constants and identity colour table their frames need.

#include "src/postprocess/color_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/src/postprocess/post_process_fixture.h"

namespace zrn {
namespace {

using test::PostProcessFixture;

// One parameter to override, named by its row; the test turns the name into an index with Row, so
// the order of settings carries no meaning.
struct ColorSetting {
  const char* row;
  float value;
};

struct ColorCase {
  const char* effect;
  // Rows not listed keep their class defaults, so an empty list tests the defaults themselves.
  std::vector<ColorSetting> settings;
  bool active;
};

class ColorActivity : public PostProcessFixture, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorActivity, FollowsTheThresholds) {
  const ColorCase& c = GetParam();
  Material& material = Make(c.effect, [&](Material& m) {
    for (const ColorSetting& s : c.settings) m.SetParamFloat(Row(c.effect, s.row), s.value);
  });
  EffectRef effect = manager_.GetEffect(c.effect);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->IsActive(0, nullptr, nullptr, &material), c.active);
}

// NaN makes every ordered comparison false and infinity exceeds any finite threshold, so a
// threshold test alone can't be relied on to reject both.
const float kColorNaN = std::numeric_limits<float>::quiet_NaN();
const float kColorInfinity = std::numeric_limits<float>::infinity();

// The cases sit on either side of each limit. For the aberration one power at 0.0005 is enough,
// but a NaN in one power stops the effect even when the other is 0.01. For the colours, a
// saturation of 0.995 counts as changed and 0.996 doesn't, and the offset of -0.005 shows that
// negative changes count too.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ColorActivity,
    ::testing::Values(
        ColorCase{"ChromAberEffect", {{"PowerX", 0.0004f}, {"PowerY", 0}}, false},
        ColorCase{"ChromAberEffect", {{"PowerX", 0.0004f}, {"PowerY", 0.0005f}}, true},
        ColorCase{"ChromAberEffect", {}, true},  // defaults 0.005
        ColorCase{"ChromAberEffect", {{"PowerX", kColorNaN}, {"PowerY", 0.01f}}, false},
        ColorCase{"ColorsEffect", {}, false},
        ColorCase{"ColorsEffect", {{"Saturation", 0.995f}}, true},
        ColorCase{"ColorsEffect", {{"Saturation", 0.996f}}, false},
        ColorCase{"ColorsEffect", {{"Offset", -0.005f}}, true},
        ColorCase{"ColorsEffect", {{"Brightness", 1.004f}}, false},
        ColorCase{"ColorsEffect", {{"Contrast", 0.99f}}, true},
        ColorCase{"ColorsEffect", {{"OverlayFactor", 0.005f}}, true},
        ColorCase{"ColorsEffect", {{"Brightness", kColorInfinity}}, false},
        ColorCase{"ColorGradingEffect", {}, false}));

TEST_F(PostProcessFixture, AMaterialOfAnotherClassOrNoneNeverRunsAnEffect) {
  // Brightness 2 makes this material active for its own effect, as the last check confirms, so the
  // aberration's refusal comes from the class and not from the values.
  Material& colors = Make("ColorsEffect", [&](Material& m) {
    m.SetParamFloat(Row("ColorsEffect", "Brightness"), 2.0f);
  });
  EffectRef aberration = manager_.GetEffect("ChromAberEffect");
  EffectRef colorsEffect = manager_.GetEffect("ColorsEffect");
  EXPECT_FALSE(aberration->IsActive(0, nullptr, nullptr, &colors));
  EXPECT_FALSE(aberration->AcceptsMaterial(&colors, nullptr, nullptr));
  EXPECT_FALSE(colorsEffect->IsActive(0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(colorsEffect->IsActive(0, nullptr, nullptr, &colors));
}

TEST(ColorConstants, TheAberrationCentreIsTheViewportsInTextureCoordinates) {
  // The viewport is the right half of the output: (960 + 960 / 2) / 1920 = 0.75 across and (1080 /
  // 2) / 1080 = 0.5 down.
  const auto c = ChromAberConstants(0.01f, 0.02f, {960, 0, 960, 1080}, 1920, 1080);
  EXPECT_FLOAT_EQ(c[0], 0.01f);
  EXPECT_FLOAT_EQ(c[1], 0.02f);
  EXPECT_FLOAT_EQ(c[2], 0.75f);
  EXPECT_FLOAT_EQ(c[3], 0.5f);
}

TEST(ColorConstants, GradingLooksUpTexelCentres) {
  // Scale is 31 / 32 and offset 0.5 / 32, so an input of 0 lands on 0.015625 and 1 on 0.984375,
  // the centres of the first and last texels.
  const auto c = ColorGradingConstants(32);
  EXPECT_FLOAT_EQ(c[0], 0.96875f);
  EXPECT_FLOAT_EQ(c[1], 0.015625f);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 0);
}

TEST(ColorConstants, TheIdentityTableMapsEveryColourToItself) {
  const std::vector<uint8_t> table = IdentityColorTable(16, 16, 16);
  ASSERT_EQ(table.size(), 16u * 16 * 16 * 4);
  // Columns vary fastest, then rows, then slices, at four bytes a texel: (1, 2, 3) starts at ((16
  // + 2) * 16 + 3) * 4 = 1164.
  const auto texel = [&](uint32_t s, uint32_t r, uint32_t c) {
    const size_t at = ((s * 16 + r) * 16 + c) * 4;
    return std::vector<uint8_t>(table.begin() + at, table.begin() + at + 4);
  };
  EXPECT_EQ(texel(15, 0, 15), (std::vector<uint8_t>{255, 0, 255, 255}));
  EXPECT_EQ(texel(0, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
  // Sixteen steps span 0 to 255, so each is 255 / 15 = 17. The first byte follows the slice, the
  // second the row and the third the column.
  EXPECT_EQ(texel(1, 2, 3), (std::vector<uint8_t>{17, 34, 51, 255}));
  // Any size: the steps follow its sides.
  const std::vector<uint8_t> small = IdentityColorTable(2, 3, 1);
  // This is the last of 2 * 3 * 1 texels. The side of length 1 has no step to divide by and has to
  // give 0, while the other two end at 255.
  EXPECT_EQ(std::vector<uint8_t>(small.begin() + 4 * 5, small.end()),
            (std::vector<uint8_t>{0, 255, 255, 255}));
}

TEST_F(PostProcessFixture, TheColoursConstantsCarryTheMaterialsValuesInRegisterOrder) {
  Material& material = Make("ColorsEffect", [&](Material& m) {
    m.SetParamFloat(Row("ColorsEffect", "Brightness"), 1.5f);
    m.SetParamFloat(Row("ColorsEffect", "OverlayFactor"), 0.25f);
    m.SetParamFloat(Row("ColorsEffect", "Saturation"), 0.5f);
  });
  // The array is a flat run of four-float registers, so index 7 is the last component of the
  // second one. Contrast between set and untouched rows matters here: c[1] stays at 1.
  const auto c = ColorsConstants(material);
  EXPECT_FLOAT_EQ(c[0], 1.5f);
  EXPECT_FLOAT_EQ(c[1], 1.0f);
  EXPECT_FLOAT_EQ(c[4], 1.0f) << "overlay red";
  EXPECT_FLOAT_EQ(c[7], 0.25f);
  EXPECT_FLOAT_EQ(c[11], 0.5f);
  // These are the well-known Rec. 601 luma weights for red and blue.
  EXPECT_FLOAT_EQ(c[12], 0.299f);
  EXPECT_FLOAT_EQ(c[14], 0.114f);
  EXPECT_EQ(c[15], 0);
}

}  // namespace
}  // namespace zrn

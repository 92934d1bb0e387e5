// The pixel constants of the basic, common and normal classes: the layout
// of each class and pass, the emissive and alpha-reference rules, the light
// counts of a lit pass and the specular normalisation.

#include "materials/world/material_constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "materials/world/mat_object_classes.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace {

using MaterialConstantsFixture = test::BuiltInClassesTest;

const MatGeneric::Rows& GenericRowsOf() {
  return MatGeneric::GenericRows();
}

// The table pairs a kind, a material and a pass with the byte size of the block. Each non-zero
// size is a multiple of 16, so rows of four 4-byte values fit: the normal class's 144 bytes in
// pass 6 are nine rows, and row 8 is the last one another test may read.
TEST_F(MaterialConstantsFixture, EachClassAndPassHasItsLayout) {
  Material& basic = Make("MatBasic");
  Material& common = Make("MatCommon");
  Material& normal = Make("MatNormal");
  // This material differs from the plain basic one by its alpha test. With it pass 2 yields 32
  // bytes, while the plain material yields an empty block in pass 1.
  Material& tested =
      Make("MatBasic", [](Material& m) { m.SetParamFloat(GenericRowsOf().alphaTest, 0.5f); });
  const struct {
    ObjectClassKind kind;
    Material* material;
    int32_t pass;
    uint32_t bytes;
  } cases[] = {
      {ObjectClassKind::kBasic, &basic, 4, 144},   {ObjectClassKind::kCommon, &common, 5, 112},
      {ObjectClassKind::kNormal, &normal, 4, 160}, {ObjectClassKind::kBasic, &basic, 6, 112},
      {ObjectClassKind::kCommon, &common, 6, 112}, {ObjectClassKind::kNormal, &normal, 6, 144},
      {ObjectClassKind::kBasic, &basic, 1, 0},     {ObjectClassKind::kBasic, &tested, 2, 32},
      {ObjectClassKind::kBasic, &basic, 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillMaterialConstants(c.kind, c.pass, *c.material, {}, {}, 0).bytes, c.bytes)
        << static_cast<int>(c.kind) << " pass " << c.pass;
}

TEST_F(MaterialConstantsFixture,
       AnEmissiveAlphaOfAtLeastOneScalesTheColourElseTheLightingMultiplierDoes) {
  WorldLighting lighting;
  // The multiplier is 3 so that the two possible scales give different results for a colour of
  // 0.2: an alpha of 2 gives 0.4, the multiplier gives 0.6.
  for (float& e : lighting.emissive) e = 3.0f;
  // Builds a fresh material with the given emissive alpha, fills the pass 4 block and returns the
  // first component of rows 3 and 4, in that order. Index 0 of the result is therefore row 3.
  const auto r3r4 = [&](ObjectClassKind kind, float alpha) {
    Material& m =
        Make(kind == ObjectClassKind::kNormal ? "MatNormal" : "MatBasic", [&](Material& m) {
          const float emissive[4] = {0.2f, 0.2f, 0.2f, alpha};
          m.SetParamVector(MatWorldClass::WorldRows().emissive, emissive);
        });
    const MaterialConstants c = FillMaterialConstants(kind, 4, m, lighting, {}, 0);
    return std::vector<float>{c.Float(3, 0), c.Float(4, 0)};
  };
  EXPECT_NEAR(r3r4(ObjectClassKind::kBasic, 2.0f)[0], 0.4f, 1e-6);
  EXPECT_NEAR(r3r4(ObjectClassKind::kBasic, 2.0f)[1], 0.4f, 1e-6);
  // An alpha below 1 is not used as a scale, so the lighting value takes over: 0.2 * 3 = 0.6.
  EXPECT_NEAR(r3r4(ObjectClassKind::kBasic, 0.5f)[0], 0.6f, 1e-6);
  EXPECT_EQ(r3r4(ObjectClassKind::kNormal, 2.0f)[0], 0.0f) << "the normal class has no emissive";
}

TEST_F(MaterialConstantsFixture,
       ATranslucentAlphaTestedMaterialRaisesItsReferenceOnlyInDepthPasses) {
  // Both settings matter here: the alpha test supplies a reference of 0.5 and the blend mode makes
  // the material translucent. Pass 1 replaces the 0.5 in row 0, column 3, and pass 4 keeps it.
  Material& m = Make("MatBasic", [](Material& m) {
    m.SetParamFloat(GenericRowsOf().alphaTest, 0.5f);
    m.SetParamInt(GenericRowsOf().blendMode, kBlendPremultiplied);
  });
  EXPECT_FLOAT_EQ(FillMaterialConstants(ObjectClassKind::kBasic, 1, m, {}, {}, 0).Float(0, 3),
                  0.99607843f);
  const MaterialConstants colour = FillMaterialConstants(ObjectClassKind::kBasic, 4, m, {}, {}, 0);
  EXPECT_FLOAT_EQ(colour.Float(0, 3), 0.5f);
  EXPECT_FLOAT_EQ(colour.Float(0, 2), 1.0f) << "blended: b = 1";
  // A reference of 2.0 lies above the alpha range, so even the colour pass lowers it to just under
  // 1. This material is not blended, which is why column 2 holds 100000 instead of the 1 seen
  // above.
  Material& high =
      Make("MatBasic", [](Material& m) { m.SetParamFloat(GenericRowsOf().alphaTest, 2.0f); });
  EXPECT_FLOAT_EQ(FillMaterialConstants(ObjectClassKind::kBasic, 4, high, {}, {}, 0).Float(0, 3),
                  0.9980392f);
  EXPECT_FLOAT_EQ(FillMaterialConstants(ObjectClassKind::kBasic, 4, high, {}, {}, 0).Float(0, 2),
                  100000.0f);
}

TEST_F(MaterialConstantsFixture, ALitPassCarriesTheBoundLightCounts) {
  Material& basic = Make("MatBasic");
  Material& normal = Make("MatNormal");
  // The values within each pair differ so that a swapped order shows up. Row 2 takes the first two
  // counts as they stand, while row 6 takes the last two in reverse, so {1, 0} arrives as 0, 1.
  const WorldLightCounts counts{3, 0, 1, 0};
  for (const auto& [kind, material] :
       {std::pair{ObjectClassKind::kBasic, &basic}, std::pair{ObjectClassKind::kNormal, &normal}}) {
    const MaterialConstants c = FillMaterialConstants(kind, 6, *material, {}, counts, 0);
    EXPECT_EQ(c.Int(2, 0), 3);
    EXPECT_EQ(c.Int(2, 1), 0);
    EXPECT_EQ(c.Int(5, 0), 1) << "a leading light";
    EXPECT_EQ(c.Int(6, 0), 0) << "leading spot count first";
    EXPECT_EQ(c.Int(6, 1), 1);
  }
  // Rows 7 and 8 are checked for the normal class alone. No specular power was set, so the default
  // of 128 applies; it arrives unchanged in column 3, and column 0 is half its normalisation,
  // about 7.04 / 2 = 3.52.
  const MaterialConstants lit =
      FillMaterialConstants(ObjectClassKind::kNormal, 6, normal, {}, counts, 0);
  EXPECT_NEAR(lit.Float(7, 0), 0.5f * SpecularNormalisation(128.0f), 1e-4) << "P7 with SM 1, S 1";
  EXPECT_FLOAT_EQ(lit.Float(7, 3), 128.0f);
  EXPECT_EQ(lit.Int(8, 0), 1) << "NormSpecSrcDI defaults to true";
  // With all counts zero the leading-light flag in row 5 falls back to 0.
  EXPECT_EQ(FillMaterialConstants(ObjectClassKind::kBasic, 6, basic, {}, {}, 0).Int(5, 0), 0);
}

// Powers of zero or below return exactly 1, and a huge power such as 1e30 stays bounded by
// 1000000, so the factor remains finite at both ends.
TEST(SpecularNormalisation, FollowsTheHalfIntensityAngle) {
  EXPECT_NEAR(SpecularNormalisation(128.0f), 7.04f, 0.01f);
  EXPECT_EQ(SpecularNormalisation(0.0f), 1.0f);
  EXPECT_EQ(SpecularNormalisation(-3.0f), 1.0f);
  EXPECT_LE(SpecularNormalisation(1e30f), 1000000.0f);
}

}  // namespace
}  // namespace zrn

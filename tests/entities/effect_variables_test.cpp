// The effect variable sets and the start values of a destroyed hit
// point's effects.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/effect_variables.h"
#include "tests/entities/type_model_fixtures.h"

namespace entities_test {
namespace {

// Keeps the parsed configuration in the fixture, because the entries handed out by Entry are
// references into it and have to stay valid for the whole test.
class EffectVariablesTest : public EntityTest {
 protected:
  // The name has to be a top-level entry of the text, since the lookup's result is dereferenced
  // without a check.
  const ParamEntry& Entry(const std::string& text, const char* name) {
    ParseConfig(file_, text);
    return *file_.FindEntry(name);
  }
  ParamFile file_;
};

TEST_F(EffectVariablesTest, SetsHaveTheirNamesAndCounts) {
  struct Case {
    int32_t kind;
    int32_t count;
    const char* first;
    const char* last;
  };
  // Kind, number of names, then the first and last name. Pinning both ends together with the count
  // catches a table that has shifted or lost a name.
  const Case cases[] = {{0, 16, "intensity", "outDirZ"}, {1, 8, "intensity", "speedZ"}, {2, 8, "density", "speedZ"},
                        {3, 8, "density", "speedZ"},     {4, 5, "damage", "positionZ"},  {5, 5, "speed", "positionZ"},
                        {6, 2, "burning", "power"},      {7, 5, "colorR", "speed"},      {8, 1, "time", "time"}};
  for (const Case& c : cases) {
    // Stops the test on a wrong count, because the count is used below as the index of the last
    // name.
    ASSERT_EQ(EffectVariableCount(c.kind), c.count) << c.kind;
    EXPECT_STREQ(EffectVariableNames(c.kind)[0], c.first) << c.kind;
    EXPECT_STREQ(EffectVariableNames(c.kind)[c.count - 1], c.last) << c.kind;
    // Interned once: the same text each time.
    EXPECT_EQ(EffectVariableNames(c.kind)[0], EffectVariableNames(c.kind)[0]);
    EXPECT_EQ(EffectVariables(c.kind, 2.0f).Values().Size(), c.count);
  }
}

TEST_F(EffectVariablesTest, ImpactsSplitIntoSpeedAndDirection) {
  // Each vector fills four places, its length and then its unit direction. The first, of length 1
  // along y, starts at 4, so its y is at 6; the second, {0, 0, -3}, starts at 8 with speed 3, and
  // its z at 11 is -3 / 3 = -1; the third fills 12 to 15.
  const EffectVariables set = EffectVariables::FromImpact({{0, 1, 0}, {0, 0, -3}, {0, 0, 0}}, 7.0f);
  EXPECT_FLOAT_EQ(set[0], 7.0f);
  EXPECT_FLOAT_EQ(set[6], 1.0f);
  EXPECT_FLOAT_EQ(set[8], 3.0f);
  EXPECT_FLOAT_EQ(set[11], -1.0f);
  // No way out: speed 0 and no direction.
  for (int32_t i = 12; i < 16; ++i) EXPECT_FLOAT_EQ(set[i], 0.0f) << i;

  EffectVariables unsplit(1, 0.0f);
  // With the last argument false the vector is stored as it is, with no place for a speed: 4, 5
  // and 6 go to places 2, 3 and 4.
  unsplit.SetVector(2, {4, 5, 6}, false);
  EXPECT_FLOAT_EQ(unsplit[2], 4.0f);
  EXPECT_FLOAT_EQ(unsplit[4], 6.0f);
}

TEST_F(EffectVariablesTest, EntriesAreFormulasOverTheSetsNames) {
  const ParamEntry& root = Entry(R"(class E { doubled = "intensity * 2"; wrong = "speed"; plain = 4;
      old[] = {1, 2}; two[] = {"0.5", "0.5"}; three[] = {"intensity / 3", 0.5, "0"}; };)",
                                 "E");
  // Intensity starts at 3, so "intensity * 2" gives 6 and "intensity / 3" gives 1.
  EffectVariables set(0, 3.0f);
  EXPECT_FLOAT_EQ(set.EvaluateEntry(*root.FindEntry("doubled")), 6.0f);
  // "speed" is no input of kind 0: it does not compile, and counts as 0.
  EXPECT_FLOAT_EQ(set.EvaluateEntry(*root.FindEntry("wrong")), 0.0f);
  EXPECT_FLOAT_EQ(set.EvaluateEntry(*root.FindEntry("plain")), 4.0f);
  // An array is not evaluated as a single value: it gives 0 and leaves a log line with the entry's
  // name.
  EXPECT_FLOAT_EQ(set.EvaluateEntry(*root.FindEntry("old")), 0.0f);
  EXPECT_TRUE(Logged("Polynoms no longer supported - used in old"));

  // A colour needs an array of at least three elements. Two elements, or a plain number, give
  // opaque white rather than a partly filled colour.
  const std::array<float, 4> white{1, 1, 1, 1};
  EXPECT_EQ(set.EvaluateColor(*root.FindEntry("two")), white);
  EXPECT_EQ(set.EvaluateColor(*root.FindEntry("plain")), white);
  // Elements may be formulas or numbers: 3 / 3 = 1, then 0.5, then 0. The missing fourth element,
  // alpha, becomes 1.
  const std::array<float, 4> three = set.EvaluateColor(*root.FindEntry("three"));
  EXPECT_FLOAT_EQ(three[0], 1.0f);
  EXPECT_FLOAT_EQ(three[1], 0.5f);
  EXPECT_FLOAT_EQ(three[2], 0.0f);
  EXPECT_FLOAT_EQ(three[3], 1.0f);
}

TEST_F(EffectVariablesTest, ADestructionsValuesAreTakenWithTheDescriptionsFactors) {
  DestructionEffectInfo effect;
  effect.intensity = 2.0f;
  effect.interval = 0.5f;
  effect.lifeTime = 0.1f;
  DestructionParameters values;
  values.smokeIntensity = 1.2f;
  values.smokeInterval = 0.036f;
  values.fireIntensity = 0.6f;
  values.fireInterval = 0.018f;
  values.lifeTime = 30.0f;
  // Intensity scales both strengths and interval both intervals: 2 * 1.2 = 2.4, 0.5 * 0.036 =
  // 0.018, 2 * 0.6 = 1.2, 0.5 * 0.018 = 0.009. The life time has its own factor: 0.1 * 30 = 3.
  const EffectVariables set = DestructionEffectVariables(effect, values);
  EXPECT_FLOAT_EQ(set[0], 2.4f);
  EXPECT_FLOAT_EQ(set[1], 0.018f);
  EXPECT_FLOAT_EQ(set[2], 1.2f);
  EXPECT_FLOAT_EQ(set[3], 0.009f);
  EXPECT_FLOAT_EQ(set[4], 3.0f);
}

// Three selections in the hit-points level of a model of radius 2.
constexpr const char* kBoxesModel = R"({"levels": [
  {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
  {"resolution": "hitpoints", "points": {"big": [[0, 0, 0], [4, 0, 0]], "small": [[0, 0, 0], [0, 0.4, 0]],
                                         "huge": [[-4, 0, 0], [4, 0, 0]]}}
]})";

class EffectPlacementTest : public TypeModelTest {};

TEST_F(EffectPlacementTest, SizeAndRatioFollowTheSelectionsBox) {
  LODShape* const model = EnterModel("test\\boxes", kBoxesModel);
  ASSERT_NE(model, nullptr);
  UseConfig(R"(class CfgNonAIVehicles { class Boxes { simulation = "alwayshide"; model = "test\boxes"; }; };)");
  EntityType* const type = BoundType("Boxes");
  ASSERT_NE(type, nullptr);
  // Set by hand so that the expected ratios rest on a known radius and not on one computed from
  // the model's boxes.
  model->boundingSphere = 2.0f;
  struct Case {
    const char* selection;
    float size;
    float ratio;
    float centerX;
  };
  // Size is half the selection's extent, with a lower bound of 0.5, and ratio is size over the
  // model's radius, capped at 1. "big" is 4 long: size 2, ratio 2 / 2. "small" is 0.4 long: 0.2 is
  // raised to 0.5, ratio 0.25. "huge" is 8 long: size 4, and 4 / 2 is cut to 1.
  const Case cases[] = {{"big", 2.0f, 1.0f, 2.0f}, {"small", 0.5f, 0.25f, 0.0f}, {"huge", 4.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    const HitPoint& hitPoint = type->GetHitPoint(type->AddHitPointByName(c.selection, 1.0f, -1));
    HitPoint::EffectPlacement placement;
    ASSERT_TRUE(hitPoint.ComputeEffectPlacement(*model, placement)) << c.selection;
    EXPECT_FLOAT_EQ(placement.size, c.size) << c.selection;
    EXPECT_FLOAT_EQ(placement.ratio, c.ratio) << c.selection;
    EXPECT_FLOAT_EQ(placement.center.x, c.centerX) << c.selection;
  }
  // Without a selection there is no box to place effects in.
  HitPoint::EffectPlacement none;
  EXPECT_FALSE(type->GetHitPoint(type->AddHitPointByName("absent", 1.0f, -1)).ComputeEffectPlacement(*model, none));
}

}  // namespace
}  // namespace entities_test

// The frame's light selection: the projected-size threshold, the cut to
// the 32 most important, daylight adaptation, and the grid of cells with
// its edge cells and its release when no light is active.

#include "scene/scene_light_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/ref_count.h"
#include "entities/lights/light_point.h"

namespace {

// Builds light candidates by hand and runs them through one LightSelection, with no scene, engine
// or world behind it. Each test first calls SelectActive, which filters and orders the candidates
// for a view; SelectIntoGrid and CollectHeatHaze then work on that result, so they must come after
// it. Candidates hold plain pointers, so the fixture's list of references keeps their lights alive
// for the whole test.
class LightSelectionTest : public ::testing::Test {
 protected:
  // A point light at the position, radius 50, brightness b.
  LightCandidate Candidate(const Vector3& position, float brightness = 1.0f) {
    lights_.emplace_back(new LightPoint(Color(1, 1, 1, 1), Color(1, 1, 1, 1)));
    LightPoint& light = *lights_.back();
    light.Frame().SetPosition(position);
    light.SetBrightness(brightness);
    LightCandidate candidate;
    candidate.light = &light;
    candidate.on = true;
    candidate.position = position;
    // Read back from the light, so the candidate and its light agree on the value.
    candidate.brightness = light.Brightness();
    candidate.intensity = 1.0f;
    candidate.size = 1.0f;
    return candidate;
  }

  // The view leaves its position at the default, and the tests measure distance from the origin.
  // At size 1 a light d metres away projects to 1500 / d.
  LightSelectionView View() const {
    LightSelectionView view;
    view.viewDistance = 1000.0f;
    view.pixelsPerTangent = 1500.0f;
    view.mainLuminance = 1.0f;
    return view;
  }

  std::vector<Ref<LightPoint>> lights_;
  LightSelection selection_;
};

TEST(QuickInvSqrtTest, OneNewtonStepIsCloseToTheTrueValue) {
  // Multiplying by the root makes this a relative error, so one tolerance serves 0.25 and 1e6
  // alike.
  for (const float x : {0.25f, 1.0f, 2.0f, 100.0f, 1e6f})
    EXPECT_NEAR(QuickInvSqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
}

TEST_F(LightSelectionTest, ALightIsActiveOnlyAboveOneHundredFiftyProjectedUnits) {
  // s = 1500 / d: 149 at d = 10.0671, 151 at d = 9.9338.
  const struct {
    float distance;
    bool active;
  } cases[] = {{1500.0f / 149.0f, false}, {1500.0f / 151.0f, true}};
  for (const auto& row : cases) {
    std::vector<LightCandidate> candidates{Candidate({0, 0, row.distance})};
    selection_.SelectActive(candidates, View());
    EXPECT_EQ(selection_.Active().size(), row.active ? 1u : 0u) << row.distance;
  }
  // At distance 1 the projected size is 1500, far above the threshold, so only the intensity can
  // rule this light out. The loop ended with an active light, so an empty result also shows that a
  // new selection replaces the last.
  std::vector<LightCandidate> weak{Candidate({0, 0, 1})};
  weak[0].intensity = 0.04f;
  selection_.SelectActive(weak, View());
  EXPECT_TRUE(selection_.Active().empty()) << "intensity below 0.05";
  std::vector<LightCandidate> off{Candidate({0, 0, 1})};
  off[0].on = false;
  selection_.SelectActive(off, View());
  EXPECT_TRUE(selection_.Active().empty());
}

TEST_F(LightSelectionTest, FortyCandidatesKeepTheThirtyTwoMostImportant) {
  std::vector<LightCandidate> candidates;
  // Added dimmest first, 0.10 to 0.49, so the order checked below must come from the selection.
  // Entry 0 is 0.49 and entry 31 is 0.18; the eight from 0.10 to 0.17 drop out.
  for (int i = 0; i < 40; ++i)
    candidates.push_back(Candidate({0, 0, 1}, 0.1f + 0.01f * static_cast<float>(i)));
  selection_.SelectActive(candidates, View());
  ASSERT_EQ(selection_.Active().size(), 32u);
  for (size_t i = 0; i < 32; ++i) {
    EXPECT_NEAR(selection_.Active()[i].brightness, 0.1f + 0.01f * static_cast<float>(39 - i), 1e-5f)
        << "brightest first";
  }
  EXPECT_EQ(selection_.AllActive().size(), 32u);
  EXPECT_EQ(selection_.AllActive().back(), 31);
}

TEST_F(LightSelectionTest, ADaylightLightInBrightDaylightGetsBoostTen) {
  std::vector<LightCandidate> candidates{Candidate({0, 0, 1}, 0.25f), Candidate({0, 0, 1}, 0.25f)};
  candidates[0].flags = kLightByDay;
  LightSelectionView view = View();
  // Derived from the light's own brightness to fix the ratio at 4. The boost is written back into
  // the caller's candidates, where the checks read it.
  view.mainLuminance = 4.0f * candidates[0].brightness;
  selection_.SelectActive(candidates, view);
  EXPECT_FLOAT_EQ(candidates[0].adaptationBoost, 10.0f);
  EXPECT_FLOAT_EQ(candidates[1].adaptationBoost, 1.0f) << "only daylight-adapting lights";
}

TEST_F(LightSelectionTest, WithoutActiveLightsTheGridGoesAndEveryCellIsEmpty) {
  std::vector<LightCandidate> candidates{Candidate({0, 0, 5})};
  selection_.SelectActive(candidates, View());
  selection_.SelectIntoGrid(2000.0f, 2000.0f, true, nullptr);
  EXPECT_GT(selection_.CellCount(), 0u);
  EXPECT_EQ(selection_.GridLightsAt(0, 5).size(), 1u) << "the light's own cell";
  EXPECT_TRUE(selection_.GridLightsAt(400, 400).empty()) << "beyond its reach";

  std::vector<LightCandidate> none;
  selection_.SelectActive(none, View());
  selection_.SelectIntoGrid(2000.0f, 2000.0f, true, nullptr);
  EXPECT_EQ(selection_.CellCount(), 0u) << "released";
  // Compares addresses: without cells a lookup still returns a valid reference, to the shared
  // empty list.
  EXPECT_EQ(&selection_.GridLightsAt(0, 5), &selection_.NoLights());
}

TEST_F(LightSelectionTest, APointBeyondTheGridUsesTheNearestEdgeCell) {
  std::vector<LightCandidate> candidates{Candidate({600, 0, 5})};
  // At size 1 it would project to 1500 / 600 = 2.5 and never become active.
  candidates[0].size = 100.0f;  // large enough to matter 600 m away
  selection_.SelectActive(candidates, View());
  selection_.SelectIntoGrid(2000.0f, 2000.0f, true, nullptr);
  const std::array<int32_t, 4> rect = selection_.GridRect();
  EXPECT_EQ(rect[2], 6) << "500 m, half a cell and rounding to even";
  EXPECT_EQ(&selection_.GridLightsAt(5000, 5),
            &selection_.GridLightsAt(rect[2] * 100.0f + 50.0f, 5));
  // Needed beside the address check, which would also pass if both lookups gave the shared empty
  // list.
  EXPECT_EQ(selection_.GridLightsAt(5000, 5).size(), 1u) << "the edge cell holds the light near it";
}

// A light that counts the heat-haze spots it is asked for.
class CountingLight final : public LightPoint {
 public:
  // Adds nothing to the drawing, so the result of CollectHeatHaze is tested apart from any spots
  // drawn.
  void CollectHeatHaze(LightDrawing&) const override { ++asked; }
  mutable int asked = 0;
};

TEST_F(LightSelectionTest, OnlyActiveHeatHazeLightsWithRadiusAndPowerAddSpots) {
  const struct {
    uint32_t flags;
    float radius;
    float power;
    bool asked;
  } cases[] = {{kLightHeatHaze, 2, 1, true},
               {0, 2, 1, false},
               {kLightHeatHaze, 0, 1, false},
               {kLightHeatHaze, 2, -1, false}};
  // Each row after the first breaks one condition only, while distance 1 keeps the light active.
  for (const auto& row : cases) {
    Ref<CountingLight> light(new CountingLight());
    std::vector<LightCandidate> candidates{Candidate({0, 0, 1})};
    candidates[0].light = light.Get();
    candidates[0].flags = row.flags;
    candidates[0].heatHazeRadius = row.radius;
    candidates[0].heatHazePower = row.power;
    selection_.SelectActive(candidates, View());
    LightDrawing drawing;
    EXPECT_EQ(selection_.CollectHeatHaze(drawing), row.asked)
        << row.flags << " " << row.radius << " " << row.power;
    EXPECT_EQ(light->asked, row.asked ? 1 : 0);
  }
}

}  // namespace

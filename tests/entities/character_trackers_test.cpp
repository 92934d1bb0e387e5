// The light and surroundings trackers: when they recompute, the enclosure
// weights of grid objects and the distance blend.

#include <vector>

#include <gtest/gtest.h>

#include "entities/character_trackers.h"

namespace entities_test {
namespace {

// Checks how a character's light level and enclosure value are gathered through two global seams,
// with fakes in place of the scene's lights and the landscape. GetLevel and GetValue decide
// whether the cached result still holds; if not, the tracker asks the installed fake, which counts
// the call and feeds its list to the tracker's visitor. Update recomputes at once, which lets a
// test change the fakes and read new sums without moving the owner or the clock. Game time is
// global too, so the fixture sets it along with the fakes and restores it afterwards.
class FakeLights final : public ISceneLights {
 public:
  void ForEachIllumination(const Vector3& /*position*/, const Vector3& normal, LightVisitor& visitor) const override {
    ++calls;
    EXPECT_EQ(normal.y, 1.0f);
    for (const Color& light : lights) visitor.Visit(light);
  }
  std::vector<Color> lights;
  mutable int calls = 0;
};

class FakeLandscape final : public ILandscapeSurroundings {
 public:
  void ForEachObjectInRange(const Vector3& /*position*/, float radius, SurroundingObjectVisitor& visitor) const override {
    ++calls;
    EXPECT_EQ(radius, 30.0f);
    for (const SurroundingObject& object : objects) visitor.Visit(object);
  }
  float CellCoverage(const Vector3& /*position*/) const override { return coverage; }
  std::vector<SurroundingObject> objects;
  float coverage = 0;
  mutable int calls = 0;
};

// A static map object the owner's size (1) at a distance along x.
SurroundingObject Rock(float x, float secondSize = 1.0f) {
  SurroundingObject object;
  object.identity = &object;
  // Kind 1 and flag 0x04 let the object count; ObjectWeights changes one of them at a time, to
  // kind 2 or flags 0, and expects a weight of 0.
  object.kind = 1;
  object.objectFlags = 0x04;
  object.boundingRadius = 1.0f;
  object.secondSize = secondSize;
  object.position = Vector3(x, 0, 0);
  return object;
}

class TrackerTest : public testing::Test {
 protected:
  TrackerTest() : savedTime_(GlobalGameTime) {
    GlobalGameTime = Time(1000000);
    SetSceneLights(&lights_);
    SetLandscapeSurroundings(&landscape_);
  }
  ~TrackerTest() override {
    // The destructor body runs before the members go, so the globals are cleared while both fakes
    // still exist.
    SetSceneLights(nullptr);
    SetLandscapeSurroundings(nullptr);
    GlobalGameTime = savedTime_;
  }
  Time savedTime_;
  FakeLights lights_;
  FakeLandscape landscape_;
  TrackerOwner owner_{this, 1.0f};
};

TEST_F(TrackerTest, LightRecomputesFirstThenEveryFiveSecondsOrFiveMetres) {
  lights_.lights = {Color(0.05f, 0.05f, 0.05f)};
  LightTracker tracker;
  EXPECT_FLOAT_EQ(tracker.GetLevel(owner_, Vector3()), 0.4f);
  EXPECT_EQ(lights_.calls, 1);
  lights_.lights = {Color(1, 1, 1)};
  GlobalGameTime = Time(1005000);
  // The light is already white here, so 0.4 can only be the cached level.
  EXPECT_FLOAT_EQ(tracker.GetLevel(owner_, Vector3(4.9f, 0, 0)), 0.4f);  // exactly 5 s, under 5 m
  GlobalGameTime = Time(1005001);
  EXPECT_FLOAT_EQ(tracker.GetLevel(owner_, Vector3()), 1.0f);  // bright light saturates
  EXPECT_EQ(lights_.calls, 2);
  lights_.lights.clear();
  // The clock has not moved since the last recompute, so the 5.1 m from its position must trigger
  // this one alone.
  EXPECT_FLOAT_EQ(tracker.GetLevel(owner_, Vector3(5.1f, 0, 0)), 0.0f);
  EXPECT_EQ(lights_.calls, 3);
}

TEST_F(TrackerTest, LuminanceWeightsTheChannels) {
  lights_.lights = {Color(0.1f, 0, 0), Color(0, 0.05f, 0), Color(0, 0, 0.2f)};
  LightTracker tracker;
  // Red 0.1 x 0.299, green 0.05 x 0.587 and blue 0.2 x 0.114 sum to 0.08205; times 8 that is about
  // 0.656, below the cap of 1, which would hide a wrong weight.
  EXPECT_NEAR(tracker.GetLevel(owner_, Vector3()), 8 * (0.0299f + 0.02935f + 0.0228f), 1e-5);
  // A negative sum is no light at all.
  lights_.lights = {Color(-1, -1, -1)};
  // Neither time nor place has changed, so GetLevel alone would return the cached level.
  tracker.Update(owner_, Vector3());
  EXPECT_EQ(tracker.GetLevel(owner_, Vector3()), 0.0f);
}

TEST_F(TrackerTest, SurroundingsRecomputeFirstAndOnlyAfterAMove) {
  SurroundTracker tracker;
  tracker.GetValue(owner_, Vector3(), 10);
  EXPECT_EQ(landscape_.calls, 1);
  GlobalGameTime = Time(9000000);  // standing still for hours
  // Exactly 5 m from the origin, which is not yet enough; with z 4.1 the distance is about 5.08 m.
  tracker.GetValue(owner_, Vector3(3, 0, 4), 10);
  EXPECT_EQ(landscape_.calls, 1);
  tracker.GetValue(owner_, Vector3(3, 0, 4.1f), 10);
  EXPECT_EQ(landscape_.calls, 2);
}

TEST_F(TrackerTest, ObjectWeights) {
  // Sizes are compared with the owner's 1: a ratio of 2 either way cuts the full weight of 0.2 to
  // a quarter, 0.05.
  struct Case {
    const char* what;
    SurroundingObject object;
    // The near weight falls with 6.25 / d^2, so from 2.5 m on, the far weight with 225 / d^2, from
    // 15 m on. At 20 m that leaves 0.003125 and 0.1125.
    float nearSum;
    float farSum;
  };
  SurroundingObject road = Rock(2);
  road.kind = 2;
  SurroundingObject moving = Rock(2);
  moving.objectFlags = 0;
  SurroundingObject small = Rock(2);
  small.boundingRadius = 0.4f;
  SurroundingObject self = Rock(2);
  // The fixture is also the identity in owner_, so this object counts as the owner itself.
  self.identity = this;
  const Case cases[] = {
      {"same size at 2 m", Rock(2), 0.2f, 0.2f},
      {"same size at 10 m", Rock(10), 0.2f * 6.25f / 100, 0.2f},
      {"same size at 20 m", Rock(20), 0.2f * 6.25f / 400, 0.2f * 225.0f / 400},
      {"twice the size", Rock(2, 2.0f), 0.05f, 0.05f},
      {"half the size", Rock(2, 0.5f), 0.05f, 0.05f},
      {"road", road, 0, 0},
      {"not static", moving, 0, 0},
      {"radius below 0.5", small, 0, 0},
      {"the owner", self, 0, 0},
  };
  for (const Case& c : cases) {
    landscape_.objects = {c.object};
    SurroundTracker tracker;
    tracker.Update(owner_, Vector3());
    EXPECT_NEAR(tracker.Near(), c.nearSum, 1e-6) << c.what;
    EXPECT_NEAR(tracker.Far(), c.farSum, 1e-6) << c.what;
  }
}

TEST_F(TrackerTest, SumsAreCappedAndCoverageRaisesThem) {
  // Ten rocks at the full weight of 0.2 would sum to 2, well over the cap.
  landscape_.objects.assign(10, Rock(1));
  SurroundTracker tracker;
  tracker.Update(owner_, Vector3());
  EXPECT_FLOAT_EQ(tracker.Near(), 0.9f);
  EXPECT_FLOAT_EQ(tracker.Far(), 0.9f);
  landscape_.objects.clear();
  landscape_.coverage = 0.5f;
  tracker.Update(owner_, Vector3());
  // With no objects left the sums come from coverage alone, which counts more for far than for
  // near.
  EXPECT_FLOAT_EQ(tracker.Near(), 0.35f);
  EXPECT_FLOAT_EQ(tracker.Far(), 0.45f);
  // A sizeless owner sees everything as tiny rather than dividing by 0.
  landscape_.coverage = 0;
  landscape_.objects = {Rock(2)};
  tracker.Update(TrackerOwner{this, 0.0f}, Vector3());
  EXPECT_FLOAT_EQ(tracker.Near(), 0.0f);
}

TEST_F(TrackerTest, ValueBlendsNearAndFarBetween50And300) {
  // At 10 m the sums differ, 0.0125 near and 0.2 far; at 2 m both would be 0.2 and the blend could
  // not be seen.
  landscape_.objects = {Rock(10)};
  SurroundTracker tracker;
  const float nearValue = tracker.GetValue(owner_, Vector3(), 0);
  const float farValue = tracker.GetValue(owner_, Vector3(), 1000);
  ASSERT_NE(nearValue, farValue);
  EXPECT_FLOAT_EQ(tracker.GetValue(owner_, Vector3(), 50), nearValue);
  EXPECT_FLOAT_EQ(tracker.GetValue(owner_, Vector3(), 300), farValue);
  // Halfway through the blend: (175 - 50) / (300 - 50) = 0.5.
  EXPECT_FLOAT_EQ(tracker.GetValue(owner_, Vector3(), 175), (nearValue + farValue) / 2);
}

TEST(TrackerSeams, WithoutLandscapeOrLightsEverythingIsZero) {
  SetSceneLights(nullptr);
  SetLandscapeSurroundings(nullptr);
  const TrackerOwner owner{nullptr, 1.0f};
  LightTracker light;
  SurroundTracker surround;
  EXPECT_EQ(light.GetLevel(owner, Vector3()), 0.0f);
  EXPECT_EQ(surround.GetValue(owner, Vector3(), 100), 0.0f);
}

}  // namespace
}  // namespace entities_test

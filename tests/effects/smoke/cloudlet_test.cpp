// Cloudlets: their colour tables and the cached types built from
// configuration, their step (growth, rise between bounds, sideways
// friction, colour over time), and the ground stains that grow and fade.

#include "effects/smoke/cloudlet.h"

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/strings/rstring.h"
#include "effects/smoke/cloudlet_type.h"
#include "effects/smoke/slop.h"
#include "effects/smoke/sprite_shape.h"
#include "entities/vehicle_type_bank.h"
#include "tests/effects/effects_test_support.h"

namespace cloudlet_test {
namespace {

using effects_test::EffectsTest;

// Checks hand-worked numbers for smoke puffs and ground stains, from configuration to single
// simulation steps. Colour tables are tested alone first, then through the bank that builds and
// shares types from configuration classes, and last on moving cloudlets that look their colour up
// over time. The step tests set fields directly and call Simulate with fixed steps, so each
// expected value follows from the one before. The order inside a step matters throughout: growth
// and fades are read before their timers run down, while speed changes before position.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The keys lie two units apart, so a time t between them blends by (t - 1) / 2: t = 2 is halfway.
// Several tests below take their expected colours from this spacing.
Ref<CloudletTTable> RedThenBlue() {
  Ref<CloudletTTable> table(new CloudletTTable());
  table->Add({1.0f, kRed});
  table->Add({3.0f, kBlue});
  return table;
}

void ExpectColor(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

TEST(CloudletColorTableTest, TheFirstColourHoldsBeforeTheLastAfterAndNeighboursBlendBetween) {
  const Ref<CloudletTTable> table = RedThenBlue();
  struct Case {
    float t;
    Color expected;
  };
  // The case at 2.5 is (2.5 - 1) / (3 - 1) = 0.75 of the way, which leaves 0.25 red and gives 0.75
  // blue. Times outside 1 to 3 are held at the end keys and not extrapolated, even for a negative
  // time.
  const Case cases[] = {{-4.0f, kRed}, {0.5f, kRed}, {1.0f, kRed}, {2.0f, {0.5f, 0, 0.5f, 1}},
                        {2.5f, {0.25f, 0, 0.75f, 1}}, {3.0f, kBlue}, {5.0f, kBlue}};
  // The temporary string lives until the end of this full expression, so its character pointer
  // stays valid for the whole call.
  for (const Case& c : cases) ExpectColor(table->GetColor(c.t), c.expected, std::to_string(c.t).c_str());
  ExpectColor(CloudletTTable().GetColor(2.0f), kWhite, "empty");
}

// Puff repeats the keys of RedThenBlue, but its second colour has only three numbers so that the
// default alpha shows. Plain has no Table at all, and the shape entry gives its model path without
// an extension.
constexpr const char* kCloudletConfig =
    "class CfgCloudlets {\n"
    "  class Puff { class Table { class T0 { maxT = 1; color[] = {1, 0, 0, 1}; };\n"
    "                             class T1 { maxT = 3; color[] = {0, 0, 1}; }; }; };\n"
    "  class Plain { interval = 1; };\n"
    "};\n"
    "class CfgCloudletShapes { cloudletBasic = \"data\\cl_basic\"; };\n";

class CloudletTypeTest : public EffectsTest {
 protected:
  CloudletTypeTest() { UseGlobalConfig(std::string(effects_test::kEffectBoxClass) + kCloudletConfig); }
  ParamEntryPtr Class(const char* name) const { return GlobalConfig().GetEntry("CfgCloudlets")->GetEntry(name); }
};

TEST_F(CloudletTypeTest, ATypeReadsItsClassTableInOrderAndAClassWithoutOneIsWhite) {
  const Ref<CloudletType> puff = TheCloudletTypeBank().New(Class("Puff"));
  ASSERT_EQ(puff->Table()->Items().Size(), 2);
  ExpectColor(puff->Table()->GetColor(2.0f), {0.5f, 0, 0.5f, 1}, "puff at 2");
  // Three numbers are an opaque colour.
  EXPECT_FLOAT_EQ(puff->Table()->Items()[1].color.a, 1.0f);

  const Ref<CloudletType> plain = TheCloudletTypeBank().New(Class("Plain"));
  EXPECT_EQ(plain->Table()->Items().Size(), 0);
  // A null entry is a legal request: it yields a type with no entry and an empty table, which
  // reads as white.
  const Ref<CloudletType> none = TheCloudletTypeBank().New(ParamEntryPtr());
  EXPECT_EQ(none->Entry(), nullptr);
  ExpectColor(none->Table()->GetColor(1.0f), kWhite, "no configuration");
}

TEST_F(CloudletTypeTest, TheBankSharesALiveTypeAndReusesTheSlotOfADeadOne) {
  // This reference keeps the Puff type alive for the whole test, which is why the next request
  // gets the same object back.
  const Ref<CloudletType> first = TheCloudletTypeBank().New(Class("Puff"));
  EXPECT_EQ(TheCloudletTypeBank().New(Class("Puff")).Get(), first.Get());
  // The returned reference is a temporary that dies at the end of this statement, so the bank is
  // left with one dead slot for the next request to fill.
  EXPECT_NE(TheCloudletTypeBank().New(Class("Plain")).Get(), first.Get());
  // The plain type died with the last reference: its slot is taken again.
  const size_t slots = TheCloudletTypeBank().SlotCount();
  const Ref<CloudletType> none = TheCloudletTypeBank().New(ParamEntryPtr());
  EXPECT_EQ(TheCloudletTypeBank().SlotCount(), slots);
  // The null entry is a key like any other: while its type lives, asking again returns the same
  // one.
  EXPECT_EQ(TheCloudletTypeBank().New(ParamEntryPtr()).Get(), none.Get());
}

TEST_F(CloudletTypeTest, AShapeNameResolvesThroughTheShapeClassAndBecomesAModelFileName) {
  // A name listed in the shape class is replaced by its value, an unlisted one is taken as a path
  // itself, and both get the model extension.
  EXPECT_EQ(std::string(ResolveCloudletShapeName("cloudletBasic").CStr()), "data\\cl_basic.p3d");
  EXPECT_EQ(std::string(ResolveCloudletShapeName("data\\other").CStr()), "data\\other.p3d");
}

class CloudletStepTest : public EffectsTest {
 protected:
  // The reference stays valid when later calls grow the vector, because only the Ref handles move
  // and not the cloudlets they point to.
  Cloudlet& MakeCloudlet(float timeToLive) {
    cloudlets_.push_back(Ref<Cloudlet>(new Cloudlet(nullptr, 0.0f, timeToLive)));
    return *cloudlets_.back();
  }
  std::vector<Ref<Cloudlet>> cloudlets_;
};

TEST_F(CloudletStepTest, ACloudletGrowsFromNothingRisesWithinItsBoundsAndMovesBySpeed) {
  Cloudlet& cloudlet = MakeCloudlet(5.0f);
  cloudlet.size = 2.0f;
  // These three belong together: the full growing time, the part still left, and the inverse of
  // the full time. Growth is one minus the time left times the inverse, so a mismatch would give
  // wrong scales.
  cloudlet.growUp = cloudlet.growUpTime = 1.0f;
  cloudlet.invGrowUp = 1.0f;
  cloudlet.accY = 2.0f;
  cloudlet.minYSpeed = -1.0f;
  cloudlet.maxYSpeed = 1.5f;
  cloudlet.SetFramePosition({10, 0, 0});
  cloudlet.SetFrameScale(0.0f);
  cloudlet.SetSpeed({0, 0, 0});

  // Speed becomes 0 + 0.5 x 2 = 1 first and then moves the cloudlet by 1 x 0.5 = 0.5. Moving
  // before accelerating would leave it at 0.
  cloudlet.Simulate(0.5f, 0);
  // Growth from the time left before the step: nothing yet.
  EXPECT_FLOAT_EQ(cloudlet.grow, 0.0f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Scale(), 0.0f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Speed().y, 1.0f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Position().y, 0.5f);

  // Half of the growing time was left before this step, so growth is 0.5 and the scale 0.5 x 2 =
  // 1. The height uses the speed already held at the bound: 0.5 + 1.5 x 0.5 = 1.25.
  cloudlet.Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(cloudlet.grow, 0.5f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Scale(), 1.0f);
  EXPECT_FLOAT_EQ(cloudlet.VisualRadius(), 0.5f);
  // 1 + 0.5 x 2 is held at the upper bound.
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Speed().y, 1.5f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Position().y, 1.25f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Position().x, 10.0f);

  cloudlet.Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(cloudlet.grow, 1.0f);
  EXPECT_FLOAT_EQ(cloudlet.CurrentState().Scale(), 2.0f);
}

TEST_F(CloudletStepTest, SidewaysFrictionSlowsBothDirectionsToRestAndNoFrictionLeavesTheSpeed) {
  struct Case {
    float speed;
    float friction;
    float after;
  };
  // Steps of 0.5 s: a friction of 1.5 takes 0.75 m/s off either sign.
  const Case cases[] = {{2.0f, 1.5f, 1.25f}, {-2.0f, 1.5f, -1.25f}, {0.5f, 1.5f, 0.0f},
                        {-0.5f, 1.5f, 0.0f}, {-2.0f, 0.0f, -2.0f},  {3.0f, 0.0f, 3.0f}};
  for (const Case& c : cases) {
    Cloudlet& cloudlet = MakeCloudlet(5.0f);
    cloudlet.frictionX = cloudlet.frictionZ = c.friction;
    // The two axes get opposite signs, so each case tests both directions in one step. For 0.5 m/s
    // the loss of 0.75 would overshoot to -0.25; the speed must stop at zero instead.
    cloudlet.SetSpeed({c.speed, 0, -c.speed});
    cloudlet.Simulate(0.5f, 0);
    EXPECT_FLOAT_EQ(cloudlet.CurrentState().Speed().x, c.after) << c.speed << " with " << c.friction;
    EXPECT_FLOAT_EQ(cloudlet.CurrentState().Speed().z, -c.after) << c.speed << " with " << c.friction;
  }
}

TEST_F(CloudletStepTest, TheColourFollowsTheTableTimesTheCoefficientAndStaysWithoutColourSpeed) {
  Cloudlet& moving = MakeCloudlet(5.0f);
  // The coefficient is set before the table because the colour is expected to include it as soon
  // as the table is given.
  moving.colorCoef = {0.5f, 1, 1, 1};
  // The table time starts at 1 and runs at 2 per second, so half a second reaches 2. The blend
  // (0.5, 0, 0.5) times the coefficient gives (0.25, 0, 0.5).
  moving.SetColorTable(1.0f, 2.0f, RedThenBlue());
  ExpectColor(moving.GetColor(), {0.5f, 0, 0, 1}, "at creation");
  moving.Simulate(0.5f, 0);
  ExpectColor(moving.GetColor(), {0.25f, 0, 0.5f, 1}, "after half a second");

  Cloudlet& still = MakeCloudlet(5.0f);
  still.SetColorTable(2.0f, 0.0f, RedThenBlue());
  for (int i = 0; i < 5; ++i) still.Simulate(0.5f, 0);
  ExpectColor(still.GetColor(), {0.5f, 0, 0.5f, 1}, "no colour speed");
}

TEST_F(CloudletStepTest, ACloudletIsDeletedOnceItsLifeAndItsFadeOutHaveRun) {
  Cloudlet& cloudlet = MakeCloudlet(0.5f);
  cloudlet.SetFade(0.0f, 0.5f);
  int steps = 0;
  // Two steps use up the life, two more the fade-out, and the fifth finds nothing left and
  // deletes. The cap of 100 steps keeps a cloudlet that never ends from hanging the test.
  while (!cloudlet.IsMarkedDeleted() && steps < 100) {
    cloudlet.Simulate(0.25f, 0);
    ++steps;
  }
  EXPECT_EQ(steps, 5);
}

class SlopTest : public EffectsTest {
 protected:
  Slop& MakeSlop(float timeToLive, float size) {
    slops_.push_back(Ref<Slop>(new Slop(nullptr, GVehicleTypeBank().New("#smoke"), Matrix4{kIdentityMatrix3, {1, 2, 3}},
                                        timeToLive, size)));
    return *slops_.back();
  }
  std::vector<Ref<Slop>> slops_;
};

TEST_F(SlopTest, AStainOfAHundredSecondsGrowsElevenStaysSeventyFiveAndFadesTwentyFive) {
  Slop& slop = MakeSlop(100.0f, 2.0f);
  EXPECT_FLOAT_EQ(slop.TimeToLive(), 75.0f);
  EXPECT_FLOAT_EQ(slop.FadeOutTime(), 25.0f);
  EXPECT_FLOAT_EQ(slop.GrowTime(), 11.0f);
  float time = 0.0f;
  float grownAt = -1.0f;
  float fadingAt = -1.0f;
  while (!slop.IsMarkedDeleted() && time < 200.0f) {
    slop.Simulate(0.5f, 0);
    time += 0.5f;
    if (grownAt < 0.0f && slop.Grow() >= 1.0f) grownAt = time;
    // The first drop below full is kept. The condition on the time stops a low fade value in the
    // first second from being taken for the fade-out.
    if (fadingAt < 0.0f && slop.FadeValue() < 1.0f && time > 1.0f) fadingAt = time;
  }
  // Each phase's value is read before its time is counted down.
  EXPECT_FLOAT_EQ(grownAt, 11.5f);
  // The 75 s take 150 steps. Step 151 still reads the full fade-out time, hence a value of one,
  // and step 152, at 76 s, is the first below it.
  EXPECT_FLOAT_EQ(fadingAt, 76.0f);
  EXPECT_FLOAT_EQ(time, 100.5f);
  EXPECT_FLOAT_EQ(slop.CurrentState().Scale(), 2.0f);
  EXPECT_FLOAT_EQ(slop.CurrentState().Position().z, 3.0f);
}

TEST_F(SlopTest, AStainWithoutLifeStaysVisibleForeverAndNeverShrinksToNothing) {
  // A life of zero means no end here, not an immediate one, and a size of zero still ends at a
  // scale of 0.1.
  Slop& slop = MakeSlop(0.0f, 0.0f);
  for (int i = 0; i < 50; ++i) slop.Simulate(1.0f, 0);
  EXPECT_FALSE(slop.IsMarkedDeleted());
  EXPECT_TRUE(slop.FirstLoop());
  EXPECT_FLOAT_EQ(slop.FadeValue(), 1.0f);
  EXPECT_FLOAT_EQ(slop.Animation(), 1.0f);
  EXPECT_FLOAT_EQ(slop.CurrentState().Scale(), 0.1f);
}

}  // namespace
}  // namespace cloudlet_test

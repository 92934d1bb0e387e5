// One step of a character: the lean moves at most 6 per second, the hunch
// catches up, the breath never exceeds what tiredness leaves, water contact
// follows the water depth, and non-finite wanted speeds are dropped.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_simulate_test {
namespace {

// Each test builds a fresh man from the small config class Plain, writes its wanted values
// straight into fields, runs Simulate with a fixed step and reads the fields back. The constructor
// binds the config, so BoundType in MakeMan has a class to find. Expected numbers follow from rate
// times step length: at 6 per second a step of 0.1 s moves a value by at most 0.6.
class ManSimulateTest : public man_type_test::ManTypeTest {
 protected:
  ManSimulateTest() { UseMen("class Plain: ManBase {};"); }
  Ref<man_test::TestMan> MakeMan() { return man_test::MakeTestMan(*static_cast<ManType*>(BoundType("Plain"))); }
};

TEST_F(ManSimulateTest, TheLeanMovesAtMostSixPerSecondTowardItsWantedValue) {
  Ref<man_test::TestMan> man = MakeMan();
  man->leanZRotWanted = 1.0f;
  man->Simulate(0.1f, 0);
  EXPECT_NEAR(man->leanZRot, 0.6f, 1e-6f);
  man->Simulate(0.1f, 0);
  EXPECT_NEAR(man->leanZRot, 1.0f, 1e-6f) << "the lean stops at the wanted value";
  // From 1.0 toward -1.0 in a step of 0.05 s the limit is 6 x 0.05 = 0.3, hence 0.7.
  man->leanZRotWanted = -1.0f;
  man->Simulate(0.05f, 0);
  EXPECT_NEAR(man->leanZRot, 0.7f, 1e-6f);
}

TEST_F(ManSimulateTest, TheHunchStepsByAtMostSixPerSecondAndSnapsWhenTheStepIsSmall) {
  Ref<man_test::TestMan> man = MakeMan();
  man->hunchWanted = 1.0f;
  man->Simulate(0.1f, 0);
  EXPECT_NEAR(man->hunch, 0.6f, 1e-6f);
  // The gap is now 0.62 - 0.6 = 0.02, below 0.04, so the value is assigned and an exact comparison
  // holds.
  man->hunchWanted = 0.62f;
  man->Simulate(0.1f, 0);
  EXPECT_EQ(man->hunch, 0.62f) << "a step below 0.04 reaches the wanted hunch at once";
  man->Simulate(0.1f, 0);
  EXPECT_EQ(man->hunchWanted, 0.0f) << "a reached hunch lets go of its wanted value";
}

TEST_F(ManSimulateTest, TheBreathReserveNeverExceedsWhatTirednessLeaves) {
  Ref<man_test::TestMan> man = MakeMan();
  man->tired = 0.3f;
  man->breathReserve = 1.0f;
  man->holdBreath = 0.0f;
  // Twenty steps make 2 s, starting above the cap of 1 - 0.3 = 0.7.
  for (int i = 0; i < 20; ++i) man->Simulate(0.1f, 0);
  EXPECT_LE(man->breathReserve, 0.7f + 1e-6f);
  EXPECT_GE(man->breathReserve, 0.0f);
}

TEST_F(ManSimulateTest, WaterContactFollowsTheWaterDepth) {
  Ref<man_test::TestMan> man = MakeMan();
  man->waterDepth = 0.0f;
  man->Simulate(0.1f, 0);
  EXPECT_FALSE(man->IsInWater());
  man->waterDepth = 0.4f;
  man->Simulate(0.1f, 0);
  EXPECT_TRUE(man->IsInWater());
}

TEST_F(ManSimulateTest, ANonFiniteWantedSpeedIsDroppedAndCounted) {
  Ref<man_test::TestMan> man = MakeMan();
  // The count is shared by all men, so the test compares with its earlier value.
  const int64_t before = Man::DroppedNonFiniteInputs();
  man->walkSpeedWanted = std::numeric_limits<float>::quiet_NaN();
  man->turnSpeedWanted = std::numeric_limits<float>::infinity();
  man->sideSpeedWanted = 1.5f;
  man->Simulate(0.1f, 0);
  EXPECT_EQ(man->walkSpeedWanted, 0.0f);
  EXPECT_EQ(man->turnSpeedWanted, 0.0f);
  EXPECT_EQ(man->sideSpeedWanted, 1.5f);
  EXPECT_EQ(Man::DroppedNonFiniteInputs(), before + 2);
  EXPECT_TRUE(Reported("non-finite"));
}

TEST_F(ManSimulateTest, ABadStepLengthChangesNothing) {
  Ref<man_test::TestMan> man = MakeMan();
  man->leanZRotWanted = 1.0f;
  // A wanted lean of 1 is pending, so an accepted step would show in leanZRot.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -0.1f}) man->Simulate(bad, 0);
  EXPECT_EQ(man->leanZRot, 0.0f);
  EXPECT_EQ(man->simulatedTime, 0.0f);
}

TEST_F(ManSimulateTest, AnInsaneFrameIsLoggedByItsFirstFault) {
  Ref<man_test::TestMan> man = MakeMan();
  EXPECT_TRUE(man->CheckTransform());
  Matrix4 frame = kIdentityMatrix4;
  // Column 1 is the up direction; the other columns stay those of the identity.
  frame.orientation.SetColumn(1, Vector3());
  man->ManState().SetTransform(frame);
  EXPECT_FALSE(man->CheckTransform());
  EXPECT_TRUE(Reported("DirectionUp zero"));
}

}  // namespace
}  // namespace man_simulate_test

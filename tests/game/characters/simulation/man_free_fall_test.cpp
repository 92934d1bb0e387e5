// A free-falling character: gravity pulls it down in the air, the ground
// takes the normal part of its speed with friction, a landing within 0.6 s
// ends the fall, and a non-finite state is not moved.

#include <gtest/gtest.h>

#include <limits>

#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_free_fall_test {
namespace {

// Steps a plain character through SimulateFreeFall with land contact, speed and fall timers set by
// hand. No ground test runs in between, so the contact flag stays as the test left it. The step
// returns true when it has handled the state, even if it refused to move it, and false when a
// ragdoll is in charge.
class ManFreeFallTest : public man_type_test::ManTypeTest {
 protected:
  ManFreeFallTest() { UseMen("class Plain: ManBase {};"); }
  Ref<man_test::TestMan> MakeMan() { return man_test::MakeTestMan(*static_cast<ManType*>(BoundType("Plain"))); }
};

TEST_F(ManFreeFallTest, InTheAirGravityPullsTheBodyDown) {
  Ref<man_test::TestMan> man = MakeMan();
  man->SetLandContact(false);
  ManVisualState& state = man->ManState();
  state.SetPosition(Vector3(0, 10, 0));
  state.SetSpeed(Vector3(2, 0, 0));
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  EXPECT_NEAR(state.Speed().y, -0.98066f, 1e-5f) << "gravity pulls for the next step";
  EXPECT_NEAR(state.Speed().x, 2.0f, 1e-6f);
  EXPECT_NEAR(state.Position().x, 0.2f, 1e-5f);
  EXPECT_NEAR(man->freeFallTime, 0.1f, 1e-6f);
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  // The body moves with the speed it had before gravity was added. The first step therefore leaves
  // the height at 10, and the second lowers it by 0.98066 x 0.1.
  EXPECT_NEAR(state.Position().y, 10.0f - 0.098066f, 1e-5f);
}

TEST_F(ManFreeFallTest, OnTheGroundTheImpactIsTakenAndTheSlideSlowed) {
  Ref<man_test::TestMan> man = MakeMan();
  man->SetLandContact(true);
  man->freeFallTime = 1.0f;  // a long fall: no landing shortcut
  // The mark lies ahead of the fall time, so the fall is still running when the ground is touched.
  man->freeFallMark = 2.0f;
  ManVisualState& state = man->ManState();
  state.SetSpeed(Vector3(3, -9, 0));
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  // The 9 m/s into the ground are gone; the slide loses 0.4 x 9 = 3.6, all
  // of its 3 m/s.
  EXPECT_NEAR(state.Speed().y, 0.0f, 1e-5f);
  // Friction stops the slide at zero; taking the full 3.6 from 3 would send the body backwards.
  EXPECT_NEAR(state.Speed().x, 0.0f, 1e-5f);

  // Here the slide outlasts the friction: 0.4 x 5 = 2 is taken from 10, which leaves 8.
  state.SetSpeed(Vector3(10, -5, 0));
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  EXPECT_NEAR(state.Speed().x, 8.0f, 1e-4f);
}

TEST_F(ManFreeFallTest, ALandingWithinTheWindowEndsTheFallAtOnce) {
  Ref<man_test::TestMan> man = MakeMan();
  man->SetLandContact(true);
  // Even with the 0.1 s of this step the fall has lasted 0.3 s, inside the 0.6 s window.
  man->freeFallTime = 0.2f;
  man->freeFallMark = 3.0f;
  ManVisualState& state = man->ManState();
  state.SetSpeed(Vector3(0, -20, 0));
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  EXPECT_EQ(man->freeFallTime, 0.0f);
  EXPECT_EQ(man->freeFallMark, 0.0f) << "a fast landing does not extend the fall";
}

TEST_F(ManFreeFallTest, AFastBodyInTheAirKeepsFalling) {
  Ref<man_test::TestMan> man = MakeMan();
  man->SetLandContact(false);
  ManVisualState& state = man->ManState();
  state.SetSpeed(Vector3(0, -5, 0));
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  // Falling at 5 m/s pushes the mark at least a second past the fall time, so the fall cannot run
  // out in mid-air.
  EXPECT_GE(man->freeFallMark, man->freeFallTime + 1.0f - 1e-6f);
  man->swimming = true;
  const float mark = man->freeFallMark;
  man->RaiseLevelMark(10.0f);
  EXPECT_EQ(man->freeFallMark, mark) << "a swimmer is not falling";
}

TEST_F(ManFreeFallTest, ANonFiniteStateIsNotMovedAndTheRagdollIsLeftAlone) {
  Ref<man_test::TestMan> man = MakeMan();
  man->SetLandContact(false);
  ManVisualState& state = man->ManState();
  state.SetPosition(Vector3(1, 2, 3));
  state.SetSpeed(Vector3(0, std::numeric_limits<float>::quiet_NaN(), 0));
  ASSERT_TRUE(man->SimulateFreeFall(state, 0.1f));
  EXPECT_EQ(state.Position().y, 2.0f);
  // The NaN has been replaced by a finite speed, so it cannot spread into later steps.
  EXPECT_TRUE(state.Speed().IsFinite());
  EXPECT_TRUE(Reported("non-finite"));

  man->ragdollActive = true;
  // A finite speed again, so that the unchanged height is due to the ragdoll and not to the
  // non-finite check.
  state.SetSpeed(Vector3(0, -5, 0));
  EXPECT_FALSE(man->SimulateFreeFall(state, 0.1f));
  EXPECT_EQ(state.Position().y, 2.0f);
}

}  // namespace
}  // namespace man_free_fall_test

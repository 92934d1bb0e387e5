/*
 * Feeds timed positions into a history and steps playback through them, checking the blended
 * position, the playback time and the interpolator built on the way. States are only stored when
 * added; a later Interpolate call turns them into an interpolator and moves playback. State times
 * are in milliseconds while frame steps are in seconds. The last test does the same for car
 * values, which are looked up by time.
 */
#include "network/manager/remote_states_history.h"

#include <gtest/gtest.h>

namespace {

Matrix3 Identity() {
  Matrix3 m;
  m.SetIdentity();
  return m;
}

class RemoteStatesHistoryTest : public ::testing::Test {
 protected:
  void Add(float x, int32_t time) { history_.AddPosition({x, 0.0f, 0.0f}, Identity(), {}, time); }
  // Writes into the fixture's orientation_ and position_, which tests read afterwards. A step of
  // 0.05 moves playback by 50 ms, for example from 1000 to 1050.
  bool Step(float deltaT, bool advance = true) {
    return history_.Interpolate(deltaT, orientation_, position_, advance);
  }

  int32_t clock_ = 0;
  // Reads clock_ through this at each call, so a test moves the arrival clock by assigning the
  // field.
  RemoteStatesHistory history_{[this] { return clock_; }};
  Matrix3 orientation_;
  Vector3 position_;
};

TEST_F(RemoteStatesHistoryTest, FourStatesBuildTheInterpolatorAndPlaybackStartsAtTheFirst) {
  for (int i = 0; i < 4; ++i) Add(static_cast<float>(i), 1000 + 100 * i);
  EXPECT_FALSE(history_.Interpolator());
  // The first step builds the interpolator and puts playback on the first state's time, without
  // adding its own 16 ms.
  EXPECT_TRUE(Step(0.016f));
  ASSERT_TRUE(history_.Interpolator());
  EXPECT_EQ(history_.Interpolator()->StartTime(), 1000);
  EXPECT_EQ(history_.Interpolator()->EndTime(), 1300);
  EXPECT_EQ(history_.PlaybackTime(), 1000);
  EXPECT_FLOAT_EQ(position_.x, 0.0f);
  // Playback then follows the frames, blending between the states.
  EXPECT_TRUE(Step(0.05f));
  EXPECT_EQ(history_.PlaybackTime(), 1050);
  EXPECT_NEAR(position_.x, 0.5f, 1e-5f);
  EXPECT_NEAR(orientation_(0, 0), 1.0f, 1e-5f);
}

TEST_F(RemoteStatesHistoryTest, StatesOlderThanPlaybackOrEqualToTheNewestAreDropped) {
  Add(1.0f, 0);  // playback starts at 5 ms
  EXPECT_TRUE(history_.IsEmpty() || history_.NewestTime() == 0);
  Add(1.0f, 1000);
  Add(2.0f, 1100);
  // Has the same time as the state before it, so the earlier one wins and x stays 2.
  Add(3.0f, 1100);
  EXPECT_EQ(history_.NewestTime(), 1100);
  Vector3 velocity;
  Matrix3 orientation;
  Vector3 position;
  ASSERT_TRUE(history_.GetStateAt(1100, orientation, position));
  EXPECT_FLOAT_EQ(position.x, 2.0f);
}

TEST_F(RemoteStatesHistoryTest, ALongGapWithoutAMoveStartsANewRunAShortOneContinues) {
  struct Case {
    int32_t gapMs;
    size_t segments;
  };
  // The position is the same throughout, so the gap alone decides: 3000 ms opens a second segment
  // and 1000 ms does not.
  for (const Case& c : {Case{3000, 2}, Case{1000, 1}}) {
    RemoteStatesHistory history([] { return 0; });
    history.AddPosition({}, Identity(), {}, 1000);
    history.AddPosition({}, Identity(), {}, 1100);
    history.AddPosition({}, Identity(), {}, 1100 + c.gapMs);
    EXPECT_EQ(history.SegmentCount(), c.segments) << c.gapMs;
    EXPECT_EQ(history.NewestTime(), 1100 + c.gapMs);
  }
}

TEST_F(RemoteStatesHistoryTest, ALoneStateSnapsAndIsDuplicatedFiveMillisecondsLater) {
  Add(7.0f, 2000);
  // Far ahead of playback: the first frame snaps to it.
  EXPECT_TRUE(Step(0.016f));
  EXPECT_FLOAT_EQ(position_.x, 7.0f);
  EXPECT_EQ(history_.PlaybackTime(), 2010);
  // One state cannot span an interval, so this step builds one from the state and its copy, 2000
  // to 2005, with x held at 7.
  EXPECT_TRUE(Step(0.016f));
  ASSERT_TRUE(history_.Interpolator());
  EXPECT_EQ(history_.Interpolator()->StartTime(), 2000);
  EXPECT_EQ(history_.Interpolator()->EndTime(), 2005);
  EXPECT_FLOAT_EQ(position_.x, 7.0f);
}

TEST_F(RemoteStatesHistoryTest, PlaybackHoldsTheLastStateThenDropsTheInterpolatorUntilDataComes) {
  for (int i = 0; i < 4; ++i) Add(static_cast<float>(i), 1000 + 100 * i);
  ASSERT_TRUE(Step(0.016f));
  EXPECT_TRUE(Step(0.25f));
  EXPECT_TRUE(Step(0.04f));  // reaches 1290
  // 1290 plus 10 ms reaches the end time of 1300, where the last state's x of 3 still counts as a
  // result.
  EXPECT_TRUE(Step(0.01f));
  EXPECT_FLOAT_EQ(position_.x, 3.0f);
  // Past the end with nothing new: the rebuild finds no states.
  EXPECT_FALSE(Step(0.05f));
  EXPECT_FALSE(history_.Interpolator());
  EXPECT_FALSE(Step(0.05f));
  Add(5.0f, 1500);
  Add(6.0f, 1600);
  Add(7.0f, 1700);
  Add(8.0f, 1800);
  EXPECT_TRUE(Step(0.016f));
}

TEST_F(RemoteStatesHistoryTest, ATargetBeforeTheFirstStateWaitsThere) {
  for (int i = 0; i < 4; ++i) Add(static_cast<float>(i + 1), 500 + 100 * i);
  // Playback stays at its initial 5 ms, well before the first state at 500, so that state's x of 1
  // is shown.
  EXPECT_TRUE(Step(0.0f, false));
  EXPECT_FLOAT_EQ(position_.x, 1.0f);
  EXPECT_EQ(history_.PlaybackTime(), 5);
  // Goes straight to the first state's time; 5 + 100 would only give 105.
  EXPECT_TRUE(Step(0.1f));
  EXPECT_EQ(history_.PlaybackTime(), 500);
}

TEST_F(RemoteStatesHistoryTest, ClearForgetsTheStatesAndResetsPlayback) {
  for (int i = 0; i < 4; ++i) Add(static_cast<float>(i), 1000 + 100 * i);
  Step(0.016f);
  history_.Clear();
  EXPECT_TRUE(history_.IsEmpty());
  EXPECT_EQ(history_.PlaybackTime(), 5);
  EXPECT_FALSE(Step(0.016f));
  Matrix3 orientation;
  Vector3 position;
  EXPECT_FALSE(history_.GetStateAt(1000, orientation, position));
}

TEST_F(RemoteStatesHistoryTest, GetStateAtTakesTheStateAtOrBeforeATime) {
  for (int i = 0; i < 3; ++i) Add(static_cast<float>(i), 1000 + 100 * i);
  Matrix3 orientation;
  Vector3 position;
  struct Case {
    int32_t time;
    bool found;
    float x;
  };
  // Nothing is blended here: 1150 yields the state at 1100, and a time past the end yields the
  // last one. Rows that find nothing expect the zero that position was reset to.
  for (const Case& c : {Case{-1, false, 0}, Case{999, false, 0}, Case{1000, true, 0},
                        Case{1150, true, 1}, Case{1200, true, 2}, Case{5000, true, 2}}) {
    position = {};
    EXPECT_EQ(history_.GetStateAt(c.time, orientation, position), c.found) << c.time;
    EXPECT_FLOAT_EQ(position.x, c.x) << c.time;
  }
}

TEST_F(RemoteStatesHistoryTest, ArrivalsSpacedEvenlySetTheDelayFromTheirSpacing) {
  for (int i = 0; i < 20; ++i) {
    // Arrival clock, state times and playback steps all advance by 200 ms, so there is no jitter
    // and playback has no reason to speed up or slow down.
    clock_ = 200 * i;
    Add(static_cast<float>(i), 1000 + 200 * i);
    Step(0.2f);
  }
  // Every window settles on 0.2 s: the delay is 1.5 times that.
  EXPECT_EQ(history_.DelayMs(), 300);
  EXPECT_NEAR(history_.Rate(), 1.0f, 1e-4f);
}

TEST_F(RemoteStatesHistoryTest, TimeNearPositionWalksToTheNearestCommittedState) {
  for (int i = 0; i < 4; ++i) Add(static_cast<float>(i), 1000 + 100 * i);
  Step(0.016f);
  int32_t time = 0;
  // The search starts at 1000 and x = 2.1 lies closest to the state with x = 2, at 1200.
  EXPECT_TRUE(history_.TimeNearPosition({2.1f, 0.0f, 0.0f}, 1000, time));
  EXPECT_EQ(time, 1200);
  EXPECT_FALSE(history_.TimeNearPosition({0.0f, 0.0f, 0.0f}, 1250, time));
  EXPECT_EQ(time, 1200);
}

TEST(CarDataHistoryTest, ValuesBlendBetweenTimesAndAreHeldBrieflyAfterTheLast) {
  CarDataHistory history([] { return 0; });
  EXPECT_TRUE(history.IsKindOf(RemoteStatesHistory::Kind::States));
  history.AddCarData(1000, 0.0f, 10.0f, 1);
  history.AddCarData(1100, 1.0f, 20.0f, 2);
  float a = 0.0f;
  float b = 0.0f;
  int32_t c = 0;
  // Halfway between the two entries the floats are averaged, 10 and 20 giving 15, but the integer
  // is taken from the earlier entry.
  ASSERT_TRUE(history.GetCarData(1050, a, b, c));
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 15.0f);
  EXPECT_EQ(c, 1);
  // 50 ms after the last entry its values are still held; 200 ms after, at 1300, they are not, and
  // a time before the first entry finds nothing either.
  ASSERT_TRUE(history.GetCarData(1150, a, b, c));
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_EQ(c, 2);
  EXPECT_FALSE(history.GetCarData(1300, a, b, c));
  EXPECT_FALSE(history.GetCarData(900, a, b, c));
  history.Clear();
  EXPECT_FALSE(history.GetCarData(1050, a, b, c));
}

}  // namespace

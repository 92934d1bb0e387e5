/*
 * Drives a PredictionHistory through a fake owner and checks what its ring and blend hold
 * afterwards. Record samples the owner's state at that moment, so a test changes the owner first
 * and records second. Reconcile then compares an authoritative state with the entry of the same
 * step, drops the entries before it and carries the correction into those that remain. A
 * noticeable correction also lowers the blend, which AdvanceBlend raises again and Smooth uses to
 * mix the state shown before with the new one.
 */
#include "entities/prediction_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

class FakeOwner : public PredictionOwner {
 public:
  std::optional<BodyState> ActiveBodyState() const override { return body; }
  Matrix3 VisualOrientation() const override { return visualOrientation; }
  Vector3 VisualPosition() const override { return visualPosition; }

  // Empty by default, which makes Record take the visual orientation and position with zero
  // velocities. Once set, the body wins over the visual pair.
  std::optional<BodyState> body;
  Matrix3 visualOrientation = kIdentityMatrix3;
  Vector3 visualPosition;
};

Matrix3 RotationY(float radians) {
  Matrix3 m;
  m.SetRotationY(radians);
  return m;
}

void ExpectNear(const Matrix3& actual, const Matrix3& expected, const char* what) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << what << " element " << i;
}

// A history whose entries are steps `first`, `first + 1`, ... at x = step.
struct RecordedHistory {
  // The history reads this struct's own `owner` at every Record, so the struct must stay where it
  // was built: a moved copy would hold a history still tied to the old owner.
  explicit RecordedHistory(int32_t first, int32_t count) {
    history = PredictionHistory::Create(owner);
    for (int32_t step = first; step < first + count; ++step) {
      owner.visualPosition = {static_cast<float>(step), 10.0f, 0.0f};
      history->Record(step);
    }
  }
  // Index 0 is the oldest entry, so the values come out in step order.
  std::vector<float> Xs() {
    std::vector<float> xs;
    for (uint32_t i = 0; i < history->Ring().Count(); ++i) xs.push_back(history->Ring().At(i).position.x);
    return xs;
  }

  // Declared before `history` so that it is destroyed after it.
  FakeOwner owner;
  std::unique_ptr<PredictionHistory> history;
};

// Orientation and velocities keep their defaults; a test that records a moving body must set them,
// or they count as errors too.
PredictedState AuthoritativeAt(int32_t step, const Vector3& position) {
  PredictedState state;
  state.step = step;
  state.position = position;
  return state;
}

}  // namespace

TEST(PredictionHistoryTest, TheRingKeepsTwoSlotsFreeAndDropsTheOldest) {
  RecordedHistory recorded(0, 1023);
  PredictionRing& ring = recorded.history->Ring();
  EXPECT_EQ(ring.Capacity(), 1024u);
  // 1023 records went in, steps 0 to 1022, and 1022 fit: step 0 is the one dropped.
  EXPECT_EQ(ring.Count(), 1022u);
  EXPECT_EQ(ring.Oldest().step, 1);
  EXPECT_EQ(ring.Newest().step, 1022);
  // The last step recorded is 2999, so the 1022 entries left run from 1978 to 2999.
  for (int32_t step = 1023; step < 3000; ++step) recorded.history->Record(step);
  EXPECT_EQ(ring.Count(), 1022u);
  EXPECT_EQ(ring.Oldest().step, 3000 - 1022);
}

TEST(PredictionHistoryTest, RecordReadsTheActiveBodyElseTheVisualStateWithNoVelocity) {
  FakeOwner owner;
  const std::unique_ptr<PredictionHistory> history = PredictionHistory::Create(owner);
  owner.visualOrientation = RotationY(0.5f);
  owner.visualPosition = {1, 2, 3};
  history->Record(7);
  const PredictedState visual = history->Ring().Newest();
  EXPECT_EQ(visual.step, 7);
  EXPECT_EQ(visual.position, (Vector3{1, 2, 3}));
  EXPECT_EQ(visual.orientation, RotationY(0.5f));
  EXPECT_EQ(visual.linearVelocity, Vector3{});
  EXPECT_EQ(visual.angularVelocity, Vector3{});
  EXPECT_EQ(visual.correction, kIdentityMatrix3);
  EXPECT_EQ(visual.flags, 0u);

  // The visual state keeps its earlier, different values, so reading the wrong source would show
  // up below.
  owner.body = PredictionOwner::BodyState{RotationY(1.0f), {4, 5, 6}, {1, 0, 0}, {0, 2, 0}};
  history->Record(8);
  const PredictedState body = history->Ring().Newest();
  EXPECT_EQ(body.position, (Vector3{4, 5, 6}));
  EXPECT_EQ(body.orientation, RotationY(1.0f));
  EXPECT_EQ(body.linearVelocity, (Vector3{1, 0, 0}));
  EXPECT_EQ(body.angularVelocity, (Vector3{0, 2, 0}));
}

TEST(PredictionHistoryTest, ReconcileCorrectsOnlyWhenTheStepIsHeldAndTheErrorMatters) {
  struct Case {
    const char* what;
    int32_t authoritativeStep;
    Vector3 error;  // added to the recorded position of that step
    std::vector<float> xsAfter;
  };
  // Entries: steps 10 to 14 at x = 10 ... 14, y = 10.
  const Case cases[] = {
      {"older than every entry", 5, {1, 0, 0}, {10, 11, 12, 13, 14}},
      {"height error 0.05 alone", 12, {0, 0.05f, 0}, {12, 13, 14}},
      {"sideways error 0.001", 12, {0.001f, 0, 0}, {12.001f, 13.001f, 14.001f}},
      {"forward error 0.001", 11, {0, 0, 0.001f}, {11, 12, 13, 14}},
      {"newer than every entry", 20, {1, 0, 0}, {}},
  };
  // Each case starts from a new history, as Reconcile changes the entries. For step 12 with a
  // sideways error of 0.001, steps 10 and 11 go and 12 to 14 each shift by 0.001. A step newer
  // than every entry empties the ring, while an older one leaves it whole.
  for (const Case& c : cases) {
    RecordedHistory recorded(10, 5);
    const Vector3 at{static_cast<float>(c.authoritativeStep), 10.0f, 0.0f};
    recorded.history->Reconcile(AuthoritativeAt(c.authoritativeStep, at + c.error));
    const std::vector<float> xs = recorded.Xs();
    // Must stop the test on a mismatch, since the loop indexes both vectors by the size of one.
    ASSERT_EQ(xs.size(), c.xsAfter.size()) << c.what;
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i], c.xsAfter[i]) << c.what;
  }
  // The forward error shows in z on every later entry.
  RecordedHistory recorded(10, 5);
  recorded.history->Reconcile(AuthoritativeAt(11, {11, 10, 0.001f}));
  for (uint32_t i = 0; i < recorded.history->Ring().Count(); ++i)
    EXPECT_FLOAT_EQ(recorded.history->Ring().At(i).position.z, 0.001f);
}

TEST(PredictionHistoryTest, ReconcileOfAStepNotRecordedDropsTheOlderEntriesOnly) {
  FakeOwner owner;
  const std::unique_ptr<PredictionHistory> history = PredictionHistory::Create(owner);
  history->Reconcile(AuthoritativeAt(3, {1, 0, 0}));  // empty: nothing
  for (const int32_t step : {10, 12, 14, 16}) history->Record(step);
  // Step 13 falls between two entries: 10 and 12 go, and 14 and 16 stay where they were recorded,
  // as there is no entry to measure the error of 5 against.
  history->Reconcile(AuthoritativeAt(13, {5, 0, 0}));
  ASSERT_EQ(history->Ring().Count(), 2u);
  EXPECT_EQ(history->Ring().Oldest().step, 14);
  EXPECT_EQ(history->Ring().Oldest().position, Vector3{});
}

TEST(PredictionHistoryTest, ACorrectionTurnsEntriesNudgesVelocitiesAndBlendsWhenNoticeable) {
  FakeOwner owner;
  const std::unique_ptr<PredictionHistory> history = PredictionHistory::Create(owner);
  owner.body = PredictionOwner::BodyState{kIdentityMatrix3, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  history->Record(1);
  owner.body->position = {0, 0, 1};
  history->Record(2);

  // A small sideways error moves the shown state too little to blend.
  PredictedState small = AuthoritativeAt(1, {0.05f, 0, 0});
  // Equals the recorded velocity. Left at zero it would count as an error and nudge the entries,
  // upsetting the 1.2 expected further down.
  small.linearVelocity = {1, 0, 0};
  history->Reconcile(small);
  EXPECT_FLOAT_EQ(history->CurrentBlend(), 1.0f);

  // A turn of 0.2 rad with a velocity error: every entry turns about its
  // own position's frame, the velocities move by a tenth of the error and
  // the blend starts.
  PredictedState turned = AuthoritativeAt(1, {0.05f, 0, 0});
  // The position error is already gone, because the first Reconcile moved step 1 to x = 0.05. What
  // remains is the turn and the velocities.
  turned.orientation = RotationY(0.2f);
  turned.linearVelocity = {3, 0, 0};
  turned.angularVelocity = {0, 1, 0};
  history->Reconcile(turned);
  const PredictedState& newest = history->Ring().Newest();
  ExpectNear(newest.orientation, RotationY(0.2f), "newest orientation");
  // 1 + 0.1 * (3 - 1) = 1.2, and for the angular velocity 0 + 0.1 * (1 - 0) = 0.1.
  EXPECT_FLOAT_EQ(newest.linearVelocity.x, 1.2f);
  EXPECT_FLOAT_EQ(newest.angularVelocity.y, 0.1f);
  EXPECT_FLOAT_EQ(history->CurrentBlend(), 0.1f);
  // Half of the way from 0.1 to 1: 0.1 + 0.5 * 0.9 = 0.55.
  history->AdvanceBlend(0.5f);
  EXPECT_FLOAT_EQ(history->CurrentBlend(), 0.55f);
}

TEST(PredictionHistoryTest, SmoothBlendsPositionAndOrientationAndShowsTheNewStateAtUnitBlend) {
  FakeOwner owner;
  const std::unique_ptr<PredictionHistory> history = PredictionHistory::Create(owner);
  PredictedState first;
  first.step = 1;
  first.position = {0.1f, 0.7f, 0.3f};
  EXPECT_EQ(history->Smooth(first).position, first.position);

  PredictedState second;
  second.step = 2;
  second.position = {0.3f, 0.1f, 1.7f};
  second.orientation = RotationY(1.3f);
  const PredictedState& shown = history->Smooth(second);
  // Compared exactly, not within a tolerance: at a blend of 1 the new state must come through bit
  // for bit, which a + (b - a) * 1 does not guarantee in floats.
  EXPECT_EQ(shown.position, second.position);
  EXPECT_EQ(shown.orientation, second.orientation);

  // A fresh history at the correction blend, smoothing from 0 towards 90
  // degrees.
  const std::unique_ptr<PredictionHistory> blending = PredictionHistory::Create(owner);
  owner.body = PredictionOwner::BodyState{kIdentityMatrix3, {}, {}, {}};
  blending->Record(5);
  // An error of 1 in x is enough to start the blend, unlike the 0.05 of the previous test.
  blending->Reconcile(AuthoritativeAt(5, {1, 0, 0}));
  ASSERT_FLOAT_EQ(blending->CurrentBlend(), 0.1f);
  PredictedState from;
  from.step = 3;
  // Gives the next call a state to blend from. The blend is not advanced in between, so it is
  // still 0.1 there.
  blending->Smooth(from);
  PredictedState to;
  to.step = 4;
  to.position = {10, 0, 0};
  const float quarter = std::numbers::pi_v<float> / 2;
  to.orientation = RotationY(quarter);
  const PredictedState& blended = blending->Smooth(to);
  EXPECT_FLOAT_EQ(blended.position.x, 1.0f);
  // A tenth of the angle, 9 degrees. Mixing the matrices element by element would give a sine term
  // of 0.1 instead of about 0.156 and fail.
  ExpectNear(blended.orientation, RotationY(quarter * 0.1f), "a tenth of the turn");
}

// A moves layer's pose and timing, and its state between two snapshots.

#include "modelanim/moves/move_pose.h"

#include <gtest/gtest.h>

#include "modelanim/moves/move_queue.h"
#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/modelanim/skeletal/fake_model_view.h"

namespace moves_test {
namespace {

// Checks how a moves layer is turned into something to draw and measure: phases mixed around the
// cycle, a state built between two snapshots, and the velocity, times, blend lists and points
// derived from a state. The helpers build MoveState values by hand, so no queue has to play
// anything first. In a state the primary move weighs primaryFactor and the secondary the rest, and
// nearly each expected number follows from that split. The fixture's tests add a loaded moves
// type, which supplies speeds and animations, and feed the blend lists from AddBlends on to the
// point and matrix functions.
TEST(MovePhaseLerp, TakesTheShorterArc) {
  // A phase is a point on a circle of length 1. From 0.9 to 0.1 the short way is forward by 0.2,
  // so halfway lies at 1.0, which wraps to 0. From 0.2 to 0.8 it is backward by 0.4, so a quarter
  // of the way gives 0.1. From 0.2 to 0.4 nothing wraps and the middle is 0.3.
  struct Case {
    float a, b, t, phase;
  } cases[] = {{0.9f, 0.1f, 0.5f, 0.0f}, {0.1f, 0.9f, 0.5f, 0.0f}, {0.2f, 0.4f, 0.5f, 0.3f},
               {0.8f, 0.2f, 0.25f, 0.9f}, {0.2f, 0.8f, 0.25f, 0.1f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(MovePhaseLerp(c.a, c.b, c.t), c.phase, 1e-6f) << c.a << " " << c.b << " " << c.t;
  }
}

// With dtime left at 0 the move counts as not having advanced in its last step, so there is
// nothing for an interpolation to step back by.
MovePlayback PlaybackOf(int32_t move, float time, float dtime = 0.0f) {
  MovePlayback playback;
  playback.move = move;
  playback.time = time;
  playback.dtime = dtime;
  return playback;
}

// Gives the blend progress and the primary's weight the same number. In play the weight is the
// eased progress; here the plain equality keeps the expected values easy to work out.
MoveState StateOf(MovePlayback primary, MovePlayback secondary, float factor) {
  MoveState state;
  state.primary = primary;
  state.secondary = secondary;
  state.primaryFactor = factor;
  state.blendProgress = factor;
  return state;
}

// Interpolate is given no moves type, so these ids need not exist anywhere; they just have to
// differ from one another and from -1, which means no move.
constexpr int32_t kM = 3;
constexpr int32_t kN = 5;
constexpr int32_t kO = 7;

TEST(MoveStateInterpolate, MatchesTheMovesOfTheTwoSnapshots) {
  // Weights are matched by move, not by slot. In the swapped case M weighs 0.8 and later, as the
  // secondary, 1 - 0.6 = 0.4, so halfway it weighs 0.6 at phase (0.2 + 0.4) / 2 = 0.3. Resting on
  // M and then blending gives (1 + 0.75) / 2 = 0.875. In the cut the snapshots share no move, so
  // the later one is stepped back by half of its dtime: 0.05 - 0.3 = -0.25, which wraps to 0.75.
  struct Case {
    const char* name;
    MoveState earlier;
    MoveState later;
    float t;
    int32_t primary;
    int32_t secondary;
    float primaryTime;
    float factor;
  } cases[] = {
      {"same moves across the wrap", StateOf(PlaybackOf(kM, 0.9f), PlaybackOf(kM, 0.9f), 1.0f),
       StateOf(PlaybackOf(kM, 0.1f), PlaybackOf(kM, 0.1f), 1.0f), 0.5f, kM, kM, 0.0f, 1.0f},
      {"swapped moves", StateOf(PlaybackOf(kM, 0.2f), PlaybackOf(kN, 0.6f), 0.8f),
       StateOf(PlaybackOf(kN, 0.7f), PlaybackOf(kM, 0.4f), 0.6f), 0.5f, kM, kN, 0.3f, 0.6f},
      {"resting on M, then blending from M to N", StateOf(PlaybackOf(kM, 0.2f), PlaybackOf(-1, 0.0f), 1.0f),
       StateOf(PlaybackOf(kN, 0.1f), PlaybackOf(kM, 0.4f), 0.25f), 0.5f, kM, kN, 0.3f, 0.875f},
      {"blending from M to N, then resting on N", StateOf(PlaybackOf(kN, 0.2f), PlaybackOf(kM, 0.5f), 0.4f),
       StateOf(PlaybackOf(kN, 0.4f), PlaybackOf(kO, 0.0f), 1.0f), 0.5f, kN, kM, 0.3f, 0.7f},
      {"a cut steps the later move back and wraps", StateOf(PlaybackOf(kM, 0.5f), PlaybackOf(-1, 0.0f), 1.0f),
       StateOf(PlaybackOf(kN, 0.05f, 0.6f), PlaybackOf(kO, 0.0f), 1.0f), 0.5f, kN, kO, 0.75f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveState result;
    MoveState::Interpolate(c.earlier, c.later, c.t, result);
    EXPECT_EQ(result.primary.move, c.primary);
    EXPECT_EQ(result.secondary.move, c.secondary);
    EXPECT_NEAR(result.primary.time, c.primaryTime, 1e-5f);
    EXPECT_NEAR(result.primaryFactor, c.factor, 1e-5f);
    // The result is a moment between two steps, so it reports no advance of its own, not even in
    // the cut case, where the later snapshot had 0.6.
    EXPECT_FLOAT_EQ(result.primary.dtime, 0.0f);
  }
}

TEST(MoveStateInterpolate, UnmatchedBlendsTakeTheNearerSnapshotWhole) {
  MoveState earlier = StateOf(PlaybackOf(kM, 0.2f), PlaybackOf(kN, 0.6f), 0.6f);
  // Four different moves leave nothing to match, and mixing four playbacks does not fit into two
  // slots. So 0.4 gives the earlier snapshot and 0.6 the later one, with its finished flag and its
  // blend progress of 0.3 unmixed.
  MoveState later = StateOf(PlaybackOf(kO, 0.7f), PlaybackOf(kO + 1, 0.4f), 0.3f);
  later.finished = true;
  MoveState result;
  MoveState::Interpolate(earlier, later, 0.4f, result);
  EXPECT_EQ(result.primary.move, kM);
  EXPECT_FALSE(result.finished);
  MoveState::Interpolate(earlier, later, 0.6f, result);
  EXPECT_EQ(result.primary.move, kO);
  EXPECT_TRUE(result.finished);
  EXPECT_FLOAT_EQ(result.blendProgress, 0.3f);
}

class MovePoseTest : public ::testing::Test {
 protected:
  // Still names no file and so has no animation, which the tests use for the cases without one.
  // The list of moving animations is filled before Load, which reads the moves and gives the type
  // that the tests ask for ids.
  MovePoseTest()
      : moves(MovesClassText(R"(
          class Walk: Default { file = "anims\walk"; speed = 0.5; relSpeedMin = -1; relSpeedMax = 2000; };
          class Still: Default { speed = 2; };
          class Stand: Default { file = "anims\stand"; speed = 2; relSpeedMin = 0.5; relSpeedMax = 3; };)", ""),
              {"root"}) {
    moves.animations.moving = {"anims\\walk.rtm", "anims\\stand.rtm"};
    type = &moves.Load();
  }
  int32_t Id(const char* name) const { return type->GetMoveId(name); }

  LoadedMoves moves;
  MovesTypeBase* type = nullptr;
  MoveQueue queue{0};
};

TEST_F(MovePoseTest, VelocityAndTimesFollowTheDominantMoves) {
  MoveState state;
  // A default state plays no move, which gives no velocity and the range 0 to 1000.
  const MoveVelocity none = queue.GetMoveVelocity(state, *type);
  EXPECT_EQ(none.vx, 0.0f);
  EXPECT_EQ(none.vz, 0.0f);
  EXPECT_EQ(none.relMin, 0.0f);
  EXPECT_EQ(none.relMax, 1000.0f);

  state = StateOf(PlaybackOf(Id("walk"), 0.25f), PlaybackOf(Id("stand"), 0.5f), 0.75f);
  const MoveVelocity blended = queue.GetMoveVelocity(state, *type);
  // Steps (1, 2, 3) a cycle: walk at 0.5, stand at 2 a second.
  EXPECT_NEAR(blended.vx, 0.25f * -2.0f + 0.75f * -0.5f, 1e-5f);
  // Walk weighs 0.75 and stand 0.25, so along z this is -1.5 - 1.125 = -2.625. The velocity has
  // the opposite sign of the animation's step.
  EXPECT_NEAR(blended.vz, 0.25f * -6.0f + 0.75f * -1.5f, 1e-5f);
  // The range is not weighted like the velocity: it comes out as stand's 0.5 to 3, although walk
  // is the heavier move.
  EXPECT_FLOAT_EQ(blended.relMin, 0.5f);
  EXPECT_FLOAT_EQ(blended.relMax, 3.0f);
  // Walk runs half a cycle a second, so phase 0.25 is reached after 0.25 / 0.5 = 0.5 seconds, and
  // the other 0.75 of the cycle takes 1.5.
  EXPECT_NEAR(queue.GetElapsedSeconds(state, *type), 0.5f, 1e-6f) << "walk dominates";
  EXPECT_NEAR(queue.GetRemainingSeconds(state, *type), 1.5f, 1e-6f);

  // At exactly 0.5 the elapsed time is measured on the secondary: stand at phase 0.5 and two
  // cycles a second gives 0.25.
  state.primaryFactor = 0.5f;
  EXPECT_NEAR(queue.GetElapsedSeconds(state, *type), 0.25f, 1e-6f) << "measured on the secondary at 0.5";
  // The remaining time at the same factor is measured on the primary: (1 - 0.25) / 2 = 0.375,
  // where stand would give 0.25.
  state.primary.move = Id("still");
  EXPECT_NEAR(queue.GetRemainingSeconds(state, *type), 0.375f, 1e-6f) << "no animation needed";
  state.primaryFactor = 1.0f;
  EXPECT_EQ(queue.GetElapsedSeconds(state, *type), 0.0f) << "no animation, no elapsed time";
}

TEST_F(MovePoseTest, BlendsAddTheWeightedMovesThatHaveAnimations) {
  MoveState state = StateOf(PlaybackOf(Id("walk"), 0.25f), PlaybackOf(Id("stand"), 0.5f), 0.75f);
  AnimationBlendLists lists;
  queue.AddBlends(state, lists, *type, 1.0f, nullptr);
  ASSERT_FALSE(lists.plain.Empty());
  float weights = 0.0f;
  for (const AnimationBlendItem& item : lists.plain) weights += item.weight;
  EXPECT_NEAR(weights, 1.0f, 1e-5f);
  // Each item points back to the move's info in the loaded type, so the type has to outlive the
  // lists.
  EXPECT_EQ(lists.plain[0].user, type->GetMoveInfo(Id("walk")));

  state.primaryFactor = 1.0f;
  state.primary.move = Id("still");
  AnimationBlendLists none;
  queue.AddBlends(state, none, *type, 1.0f, nullptr);
  EXPECT_TRUE(none.plain.Empty()) << "the secondary weighs nothing, the primary has no animation";
}

TEST_F(MovePoseTest, AnimatedPointsKeepTheirRestPlaceWithoutBonesAndZeroOutsideTheLevel) {
  // Point 0 gets no weights entry and point 1 an empty one; both must come out at their rest
  // place. The level has two points, so index 2 and index -1 both fall outside it and give zero.
  model_view_test::FakeModelView shape({"root"});
  shape.points = {Vector3(1, 2, 3), Vector3(4, 5, 6)};
  VertexBoneWeights none;
  shape.weights[1] = none;
  AnimationBlendLists lists;
  MoveState state = StateOf(PlaybackOf(Id("walk"), 0.25f), PlaybackOf(-1, 0.0f), 1.0f);
  queue.AddBlends(state, lists, *type, 1.0f, nullptr);
  const Vector3 rest = GetAnimatedPoint(lists, *type, shape, 0, 0);
  EXPECT_EQ(rest.x, 1.0f) << "no bone weights";
  EXPECT_EQ(GetAnimatedPoint(lists, *type, shape, 0, 1).y, 5.0f) << "weights without pairs";
  EXPECT_EQ(GetAnimatedPoint(lists, *type, shape, 0, 2).z, 0.0f) << "beyond the level";
  EXPECT_EQ(GetAnimatedPoint(lists, *type, shape, 0, -1).z, 0.0f);
  EXPECT_EQ(shape.locks, 0) << "every level read is released";

  // The matrices are prepared per bone of the level, so the shape takes on the skeleton of the
  // moves type first. With the single bone root that makes one matrix.
  shape.skeleton = type->GetSkeleton();
  AutoArray<Matrix4> matrices;
  PrepareLevelMatrices(matrices, shape, 0, lists);
  EXPECT_EQ(matrices.Size(), 1) << "one matrix per bone-list entry";
}

}  // namespace
}  // namespace moves_test

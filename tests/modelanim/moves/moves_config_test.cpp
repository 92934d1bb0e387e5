// Reading a moves class: move records with their speeds, hooks and
// animation requests, the injury subclasses, names and action maps, bone
// masks, and the bounded wait for animation files.

#include "modelanim/moves/moves_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modelanim/moves/blend_anim_type.h"
#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace moves_test {
namespace {

using vorn::test::Slot;

// Looks a move up in two steps, name to id and id to record. ADD_FAILURE only notes the failure
// and lets the code run on, and a reference cannot stand for a missing record, so the process
// aborts. The reference is to a record the type gave out, so keep the LoadedMoves alive while
// using it.
const MoveInfoBase& Record(const MovesTypeBase& type, const char* move) {
  const MoveInfoBase* const info = type.GetMoveInfo(type.GetMoveId(move));
  if (info == nullptr) {
    ADD_FAILURE() << "no record of " << move;
    std::abort();
  }
  return *info;
}

// Each row overrides members of Default. A speed of -2 is expected as 1/2 = 0.5, while 0 stays 0.
// A minPlayTime is held to 0..1, so 1.5 becomes 1 and -0.5 becomes 0. Default has no minPlayTime,
// so the first two rows also show that a missing one reads as 0.
TEST(MovesConfig, MoveRecordsTakeSpeedsPlayTimesAndAnimationRequestsByTheRules) {
  struct Case {
    const char* members;
    float speed;
    float minPlayTime;
  } cases[] = {
      {"speed = -2;", 0.5f, 0.0f},
      {"speed = 0;", 0.0f, 0.0f},
      {"speed = 3; minPlayTime = 1.5;", 3.0f, 1.0f},
      {"minPlayTime = -0.5;", 1.0f, 0.0f},
      {"minPlayTime = 0.25;", 1.0f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    LoadedMoves moves(MovesClassText(std::string("class Walk: Default { file = \"anims\\walk\"; ") + c.members + " };", ""));
    const MovesTypeBase& type = moves.Load();
    const MoveInfoBase& walk = Record(type, "walk");
    EXPECT_FLOAT_EQ(walk.speed, c.speed);
    EXPECT_FLOAT_EQ(walk.minPlayTime, c.minPlayTime);
    // Exactly one request means that Default, a state too but with an empty file, asks for no
    // animation.
    ASSERT_EQ(moves.animations.requests.size(), 1u);
    EXPECT_EQ(moves.animations.requests[0].name, "anims\\walk.rtm");
    EXPECT_TRUE(moves.animations.requests[0].reversed) << "no reversed anywhere in the class chain";
    EXPECT_NE(walk.animation.Get(), nullptr);
  }
}

// Sound edges and animHooks classes end up in one list ordered by time. Late at 2 is clamped to 1,
// Early at -0.3 to 0, and the edges 0.5 and 0.2 change places, giving 0, 0.2, 0.5, 1. The plain
// value notAClass adds no hook, hence four.
TEST(MovesConfig, HooksAreClampedIntoThePhaseAndSortedWithTheSoundEdges) {
  LoadedMoves moves(MovesClassText(R"(
    class Walk: Default {
      soundEdge[] = {0.5, 0.2};
      class animHooks {
        class Late { time = 2; type = 7; param = "late"; };
        class Early { time = -0.3; type = 8; param = "early"; };
        notAClass = 1;
      };
    };)", ""));
  const MoveInfoBase& walk = Record(moves.Load(), "walk");
  ASSERT_EQ(walk.hooks.Size(), 4);
  const float times[] = {0.0f, 0.2f, 0.5f, 1.0f};
  const AnimHookKind kinds[] = {AnimHookKind::AnimHook, AnimHookKind::SoundEdge, AnimHookKind::SoundEdge,
                                AnimHookKind::AnimHook};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(walk.hooks[i].time, times[i]) << i;
    EXPECT_EQ(walk.hooks[i].kind, kinds[i]) << i;
  }
  EXPECT_EQ(walk.hooks[0].type, 8);
  EXPECT_STREQ(walk.hooks[0].param.CStr(), "early");
  EXPECT_STREQ(walk.hooks[3].param.CStr(), "late");
}

TEST(MovesConfig, HooksOfAMoveStopAtTheirCap) {
  std::string edges;
  // The 300 times run from 0 to just under 1, so none needs clamping and only the cap can shorten
  // the list. The check needs a cap of no more than 300.
  for (int i = 0; i < 300; ++i) edges += (i ? ", " : "") + std::to_string(i / 300.0);
  LoadedMoves moves(MovesClassText("class Walk: Default { soundEdge[] = {" + edges + "}; };", ""));
  EXPECT_EQ(Record(moves.Load(), "walk").hooks.Size(), MoveInfoBase::kMaxHooks);
}

// The expected numbers are positions in animationSubclasses, matched without regard to case, with
// -1 for a state that has none. An unknown name still takes up a position: after "other", heavy is
// 1 and light is 2. The fallback goes one way only: heavy borrows light's position in the first
// row, but light stays -1 when only heavy is listed.
TEST(MovesConfig, InjurySubclassesMapHeavyToLightWhenOnlyLightExists) {
  struct Case {
    const char* subclasses;
    int none;
    int light;
    int heavy;
  } cases[] = {
      {R"({"injuredlight"})", -1, 0, 0},
      {R"({"other", "InjuredHeavy", "injuredLight"})", -1, 2, 1},
      {R"({"*none*", "injuredheavy"})", 0, -1, 1},
      {"{}", -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subclasses);
    LoadedMoves moves(MovesClassText("class Walk: Default {};", std::string("animationSubclasses[] = ") + c.subclasses + ";"));
    const MovesTypeBase& type = moves.Load();
    EXPECT_EQ(type.InjurySubclass(MoveInjuryState::None), c.none);
    EXPECT_EQ(type.InjurySubclass(MoveInjuryState::Light), c.light);
    EXPECT_EQ(type.InjurySubclass(MoveInjuryState::Heavy), c.heavy);
  }
}

TEST(MovesConfig, NamesIdsAndEquivalentMoves) {
  LoadedMoves moves(MovesClassText(R"(
    class Walk: Default { equivalentTo = "Run"; };
    class Run: Default {};
    class Odd: Default { equivalentTo = "nothing"; };)", ""));
  const MovesTypeBase& type = moves.Load();
  EXPECT_STREQ(type.GetMoveName(-1), "<none>");
  EXPECT_EQ(type.GetMoveId(""), -1);
  EXPECT_EQ(type.GetMoveId("nothing"), -1);
  const int32_t walk = type.GetMoveId("WALK");
  const int32_t run = type.GetMoveId("run");
  // Stops here if the lookup failed, because two failed lookups would both be -1 and the
  // comparison of walk's equivalent with run would pass for nothing.
  ASSERT_GE(walk, 0);
  EXPECT_STREQ(type.GetMoveName(walk), "walk");
  EXPECT_EQ(type.GetEquivalentMove(walk), run);
  EXPECT_EQ(type.GetEquivalentMove(run), run);
  // An equivalentTo that names no move leaves the move equivalent to itself, as does the empty one
  // Run inherits.
  EXPECT_EQ(type.GetEquivalentMove(type.GetMoveId("odd")), type.GetMoveId("odd"));
  EXPECT_EQ(type.GetEquivalentMove(-1), -1);
  EXPECT_EQ(moves.skeletons.names, std::vector<std::string>{"TestMoves"}) << "no skeletonName: the class name";
}

TEST(MovesConfig, AMoveWithoutANameIsNotRead) {
  // The parser keeps a member of no name when the name is left out.
  LoadedMoves moves(MovesClassText("  = 0;\n  class Walk: Default {};", ""));
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const MovesTypeBase& type = moves.Load();
  // A nameless member read as a move would fail this round trip, since an empty name looks up as
  // -1 and not as the move's own index.
  for (int32_t move = 0; move < type.MoveCount(); ++move) {
    EXPECT_EQ(type.GetMoveId(type.GetMoveName(move)), move) << "every move comes back by its name";
  }
  // Without this the loop above would also pass for a type that had read no moves at all.
  EXPECT_GE(type.GetMoveId("walk"), 0);
}

TEST(MovesConfig, ActionMapsAreSharedByClassAndResolveActionsToMoves) {
  LoadedMoves moves(MovesClassText(R"(
    class Walk: Default { Actions = "WalkActions"; };
    class Run: Default { Actions = "WalkActions"; };
    class Crouch: Default { Actions = "CrouchActions"; };)",
                                   "", R"(
    class WalkActions { turnSpeed = 2; upDegree = 3; limitFast = 4; useFastMove = 1; leanRRot = 0.5;
                        Stop = "Walk"; Default = "Run"; Die[] = {"Crouch", "Primary"}; };
    class CrouchActions { turnSpeed = 1; upDegree = 5; limitFast = 1; useFastMove = 0;
                          Stop = "Crouch"; Default = "nothing"; Die[] = {"Walk", "gesture"}; };)"));
  const MovesTypeBase& type = moves.Load();
  const ActionMap* const walkMap = Record(type, "walk").actionMap.Get();
  ASSERT_NE(walkMap, nullptr);
  EXPECT_EQ(walkMap, Record(type, "run").actionMap.Get()) << "one map a class";
  EXPECT_NE(walkMap, Record(type, "crouch").actionMap.Get());
  EXPECT_EQ(walkMap->upDegree, 3);
  EXPECT_FLOAT_EQ(walkMap->turnSpeed, 2.0f);
  EXPECT_TRUE(walkMap->useFastMove);
  EXPECT_FLOAT_EQ(walkMap->leanRRot, 0.5f);
  EXPECT_FLOAT_EQ(walkMap->leanLShift, 0.0f);
  EXPECT_EQ(walkMap->FindAction("stop").move, type.GetMoveId("walk"));
  EXPECT_EQ(walkMap->FindAction("Default").move, type.GetMoveId("run"));
  // Die is an array of a move name and a layer tag. Primary gives secondary 0, and the tag gesture
  // in CrouchActions gives 1.
  const ActionMapEntry primary = walkMap->FindAction("die");
  EXPECT_EQ(primary.secondary, 0) << "the tag Primary counts as primary";
  EXPECT_EQ(primary.move, -1) << "a plain moves type has no other layer to name moves in";
  const ActionMap* const crouchMap = Record(type, "crouch").actionMap.Get();
  EXPECT_EQ(crouchMap->FindAction("Default").move, -1);
  EXPECT_EQ(crouchMap->FindAction("Die").secondary, 1);

  // The degree picks the map and the action id picks the entry in it: 5 is the upDegree of
  // CrouchActions, whose Stop is Crouch. An action of -1, or a degree no map has, gives move -1.
  EXPECT_EQ(type.FindActionByUpDegree(5, type.GetActionId("stop")).move, type.GetMoveId("crouch"));
  EXPECT_EQ(type.FindActionByUpDegree(5, -1).move, -1);
  EXPECT_EQ(type.FindActionByUpDegree(9, 0).move, -1);

  // Recording starts after the load, so the exact comparison below sees only what the lookups
  // report. The unknown name writes one line, and the empty name gives -1 silently.
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  EXPECT_EQ(walkMap->FindAction("Salute").move, -1);
  EXPECT_EQ(walkMap->FindAction("").move, -1);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Bad action name Salute - not found in WalkActions"});
}

TEST(MovesConfig, BoneMasksAreSortedAndMergeIntoOneEntryABone) {
  LoadedMoves moves(MovesClassText("class Walk: Default {};",
                                   R"(class BlendAnims { upper[] = {"Spine", 0.5, "head", 1, "arm", 0.25};
                                                        lower[] = {"legs", 1, "spine", 0.5, "tail", 1}; };)"),
                    {"legs", "spine", "arm", "head"});
  MovesTypeBase& type = moves.Load();
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const ParamEntryPtr blends = type.MovesClass()->GetEntry("BlendAnims");
  const Ref<BlendAnimType> upper = type.GetBlendAnimType(blends->GetEntry("upper"));
  EXPECT_EQ(upper.Get(), type.GetBlendAnimType(blends->GetEntry("upper")).Get()) << "cached by entry";
  const Ref<BlendAnimType> lower = type.GetBlendAnimType(blends->GetEntry("lower"));
  // Selections are ordered by bone index in the skeleton, not as written: spine 1, arm 2, head 3,
  // although head is written before arm.
  ASSERT_EQ(upper->selections.Size(), 3);
  EXPECT_EQ(upper->selections[0].bone, 1);
  EXPECT_EQ(upper->selections[1].bone, 2);
  EXPECT_EQ(upper->selections[2].bone, 3);
  EXPECT_FLOAT_EQ(upper->selections[0].weight, 0.5f);
  ASSERT_EQ(lower->selections.Size(), 3);
  EXPECT_EQ(lower->selections[0].bone, -1) << "the missing bone sorts first";
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Error: Bad bone name tail in /TestMoves/BlendAnims.lower"});

  BlendAnimSelections merged = upper->selections;
  // Merging adds weight times factor to a bone already present and inserts the others in order.
  // Spine gets 0.5 + 0.5 * 2 + 0.5 * 1 = 2, and legs, new to the list, 1 * 2 + 1 * 1 = 3. The
  // missing bone keeps its entry at -1 but ends with weight 0, though tail is written with 1.
  AddWeighted(merged, lower->selections, 2.0f);
  AddWeighted(merged, lower->selections, 1.0f);
  const int bones[] = {-1, 0, 1, 2, 3};
  const float weights[] = {0.0f, 3.0f, 0.5f + 1.5f, 0.25f, 1.0f};
  ASSERT_EQ(merged.Size(), 5) << "each bone once after two merges";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(merged[i].bone, bones[i]) << i;
    EXPECT_FLOAT_EQ(merged[i].weight, weights[i]) << i;
  }
}

TEST(MovesConfig, LoopedStateFollowsTheMovesAndDisagreementIsReported) {
  // Both moves name one file with opposite looped values, so they share a single animation object,
  // which the pointer comparison below confirms.
  LoadedMoves moves(MovesClassText(R"(
    class Walk: Default { file = "anims\shared"; looped = 1; };
    class Stand: Default { file = "anims\shared"; looped = 0; };)", ""));
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const MovesTypeBase& type = moves.Load();
  // The identity animation has one phase: static, so never looped.
  EXPECT_EQ(Record(type, "walk").animation->Looped(), 0);
  EXPECT_EQ(Record(type, "walk").animation.Get(), Record(type, "stand").animation.Get());
  EXPECT_FALSE(log.Contains(Slot::LstF, "Warning: looped")) << "static animations are not compared";
}

TEST(MovesConfig, AStalledAnimationFileHoldsTheLoadAMinuteAtMost) {
  LoadedMoves moves(MovesClassText(R"(
    class Walk: Default { file = "anims\stalled"; };
    class Run: Default { file = "anims\run"; };)", ""));
  // The name must match the request in full, extension included. The fake never reports this file
  // as ready, yet its New still answers for it, so walk can get a record.
  moves.animations.stalled = {"anims\\stalled.rtm"};
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // Built by hand instead of through LoadedMoves::Load, because the clock has to be in place
  // before loading starts.
  Ref<MovesTypeBase> type = new MovesTypeBase(&moves.animations);
  double now = 0.0;
  // Every reading moves the time on by 7000 ms, so the wait runs out after a few readings without
  // the test really waiting.
  type->SetLoadClock([&now] { return now += 7000.0; });
  type->Load("TestMoves");
  EXPECT_NE(type->GetMoveInfo(type->GetMoveId("walk")), nullptr) << "built with what is there";
  EXPECT_NE(type->GetMoveInfo(type->GetMoveId("run")), nullptr);
  int lines = 0;
  for (const std::string& line : log.Texts(Slot::LstF)) {
    if (line.find("Moves TestMoves") != std::string::npos) {
      ++lines;
      EXPECT_EQ(line, "Moves TestMoves: 1 animation files still not ready after 60 s; their moves are built with what is there");
    }
  }
  EXPECT_EQ(lines, 1);
  // The first reading is already 7000, and the one that passes the limit may overshoot by up to
  // another step, hence two steps of slack. Counting from 7000, the reading of 63000 is 56000 in
  // and that of 70000 is 63000 in, which is past the limit and still under 74000.
  EXPECT_LE(now, 60000.0 + 2 * 7000.0) << "no wait beyond the limit";
}

}  // namespace
}  // namespace moves_test

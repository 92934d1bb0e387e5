// The sample human's moves classes as the sample configuration writes them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modelanim/moves/motion_type.h"
#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/source_tree.h"

namespace moves_test {
namespace {

const std::vector<std::string> kHumanBones = {
    "pelvis", "spine", "spine1", "spine2", "spine3", "neck", "head", "leftshoulder", "leftarm", "leftforearm",
    "lefthand", "rightshoulder", "rightarm", "rightforearm", "righthand", "weapon", "leftupleg", "leftleg",
    "leftfoot", "lefttoebase", "rightupleg", "rightleg", "rightfoot", "righttoebase"};

// The test reads the sample configuration itself, so a change to its moves, actions or blend
// selections has to be matched here. Line comments are cut from the text before the fixture gets
// it.
TEST(SampleMoves, TheHumanReachesCrouchThroughStandAndSalutesWithItsGestures) {
  LoadedMoves moves(vorn::test::WithoutLineComments(vorn::test::ReadSourceFile("data/sample/models/config.cpp")), kHumanBones);
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  MovesTypeBase& type = moves.Load("CfgMovesHumanSample");
  ASSERT_GE(type.MoveCount(), 5);
  MovePath path;
  // Run has no edge of its own to crouch, as checked just below, so the search has to go by stand.
  // The start is left out of the names.
  ASSERT_TRUE(type.FindPath(path, type.GetMoveId("run"), MoveRequest(type.GetMoveId("crouch"))));
  std::vector<std::string> names;
  for (const MoveRequest& step : path) names.push_back(type.GetMoveName(step.move));
  EXPECT_EQ(names, (std::vector<std::string>{"stand", "crouch"}));
  EXPECT_EQ(type.FindEdge(type.GetMoveId("run"), type.GetMoveId("crouch")).kind, MoveEdgeKind::None);
  EXPECT_TRUE(type.GetMoveInfo(type.GetMoveId("die"))->terminal);
  EXPECT_EQ(type.GetEquivalentMove(type.GetMoveId("run")), type.GetMoveId("walk"));
  EXPECT_EQ(type.InjurySubclass(MoveInjuryState::Heavy), 0);

  const ActionMap* const stand = type.GetMoveActionMap(type.GetMoveId("stand"), -1);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(stand->FindAction("Salute").secondary, 1) << "the gesture layer's move";
  EXPECT_EQ(stand->FindAction("Down").move, type.GetMoveId("crouch"));
  // Looked up by up degree and action, without naming a map, this has to end at the same move as
  // Down above.
  EXPECT_EQ(type.FindActionByUpDegree(4, type.GetActionId("stop")).move, type.GetMoveId("crouch"));
  EXPECT_EQ(type.GetSkeleton()->collisionVertexPattern.Size(), 4);
  const Ref<BlendAnimType> upper = type.GetBlendAnimType(type.MovesClass()->GetEntry("BlendAnims")->GetEntry("upperBody"));
  EXPECT_EQ(upper->selections.Size(), 14);
  EXPECT_EQ(moves.animations.made.count("structures\\anims\\run.rtm"), 1u);

  // The gestures are a second moves type over the same fake, with move ids of their own, so their
  // names must be looked up in gestures and not in type.
  Ref<MovesTypeBase> gestures = new MovesTypeBase(&moves.animations);
  gestures->Load("CfgGesturesHumanSample");
  const ActionMap* const none = gestures->GetMoveActionMap(gestures->GetMoveId("gesturenone"), -1);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->FindAction("Salute").move, gestures->GetMoveId("gesturesalute"));
  // The recorder was set up before both loads, so a line from either that is not about an absent
  // file fails the test.
  for (const std::string& line : log.Texts(vorn::test::Slot::LstF)) {
    EXPECT_NE(line.find("not found or empty"), std::string::npos) << "only the fake's missing files: " << line;
  }
}

}  // namespace
}  // namespace moves_test

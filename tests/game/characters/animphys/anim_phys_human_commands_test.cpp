// The human commands on the sample's player graph: what each operation
// writes to the graph's variables and queues of its commands, the action's
// phases from the graph's tags, and a graph that lacks names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>
#include <numbers>

#include "animation/authored/anim_graph_controls.h"
#include "game/characters/animphys/anim_phys_human_commands.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "tests/src/physics/support/character_scene.h"

namespace gamelib::anim_phys_test {
namespace {

class AnimPhysHumanCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene_.LoadPlayerType(type_));
    // The agent is built on the loaded type and a pointer to the owner. It is declared after both,
    // so it is destroyed before either of them.
    agent_ = std::make_unique<AnimPhysAgent>(type_, &owner_);
  }
  // These helpers resolve the name on each call and read the agent's current value, so a test sees
  // a command's write at once, without a simulation step.
  float Float(const char* name) const { return agent_->GetFloatVariable(type_.FindFloatVariable(name)); }
  int32_t Int(const char* name) const { return agent_->GetIntVariable(type_.FindIntVariable(name)); }
  bool Bool(const char* name) const { return agent_->GetBoolVariable(type_.FindBoolVariable(name)); }
  // The arguments of the queued graph command, null when it is not queued.
  const zrn::AnimActiveCommand* Queued(const char* name) const {
    return agent_->GraphControl()->FindCommand(type_.FindCommand(name));
  }
  // Entries stay queued as long as nothing simulates the agent, which lets the tests count what
  // several calls left behind.
  uint32_t QueuedCount() const { return agent_->GraphControl()->ActiveCommandCount(); }

  // Declared first so that it already listens while the scene and the type load.
  zrn::animation_test::LogLines log_;
  AnimPhysSampleScene scene_;
  AnimPhysAgentType type_;
  zrn::test::PlacedEntity owner_;
  std::unique_ptr<AnimPhysAgent> agent_;
};

TEST_F(AnimPhysHumanCommandsTest, EveryNameTheCommandsBindIsInTheSampleGraph) {
  // Constructing a command is enough to bind its names, and a name that the graph lacks is logged
  // then. No operation has to be called for the check below to mean something.
  AnimPhysCommandHumanMove move(agent_.get());
  AnimPhysCommandHumanAction action(agent_.get(), false);
  AnimPhysCommandHumanLookAt look(agent_.get());
  AnimPhysCommandHumanWeapons weapons(agent_.get());
  EXPECT_EQ(log_.Count("doesn't exist"), 0u);
}

TEST_F(AnimPhysHumanCommandsTest, StancesAndTheirRaisedForms) {
  AnimPhysCommandHumanMove move(agent_.get());
  const struct {
    int32_t stance;
    int32_t variable;
    bool raised;
  } cases[] = {{0, 0, false}, {2, 2, false}, {3, 0, true}, {4, 1, true}, {5, 2, true}};
  for (const auto& each : cases) {
    move.SetStance(each.stance);
    EXPECT_EQ(Int("Stance"), each.variable) << each.stance;
    EXPECT_EQ(Bool("Raised"), each.raised) << each.stance;
    EXPECT_EQ(move.GetStance(), each.variable) << each.stance;
  }
}

TEST_F(AnimPhysHumanCommandsTest, SpeedAndDirectionInDegreesTheDirectionKeptAtRest) {
  AnimPhysCommandHumanMove move(agent_.get());
  // The direction is given in radians and stored in degrees, so pi / 2 becomes 90.
  move.SetSpeedAndDirection(1.0f, std::numbers::pi_v<float> / 2.0f);
  EXPECT_FLOAT_EQ(Float("MovementSpeed"), 1.0f);
  EXPECT_NEAR(Float("MovementDirection"), 90.0f, 1e-4f);
  // At zero speed the direction argument is ignored. One radian would have been about 57.3
  // degrees, yet the variable stays at 90, so a stopping character keeps its last heading.
  move.SetSpeedAndDirection(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(Float("MovementSpeed"), 0.0f);
  EXPECT_NEAR(Float("MovementDirection"), 90.0f, 1e-4f);
  move.SetSpeedAndDirection(3.0f, 0.0f);
  // Becoming the main command resets the speed of 3 written just before. A caller that wants the
  // character moving has to set the speed after this call.
  agent_->SetMainCommand(&move);
  EXPECT_FLOAT_EQ(Float("MovementSpeed"), 0.0f) << "activation stops the character";
  move.Roll(3);
  ASSERT_NE(Queued("CMD_Roll"), nullptr);
  EXPECT_EQ(Queued("CMD_Roll")->intArgument, 3);
}

TEST_F(AnimPhysHumanCommandsTest, LookingQueuesOnlyOnAChangeOfTheEnabledFlag) {
  AnimPhysCommandHumanLookAt look(agent_.get());
  look.SetLookAt(true, 10.0f, -5.0f);
  look.SetLookAt(true, 12.0f, -6.0f);
  // The first angle goes to LookDirY and the second to LookDirX. SetAim further down follows the
  // same order with AimY and AimX.
  EXPECT_FLOAT_EQ(Float("LookDirY"), 12.0f);
  EXPECT_FLOAT_EQ(Float("LookDirX"), -6.0f);
  // The second call changed the angles but not the flag, so it wrote the variables and queued
  // nothing.
  EXPECT_EQ(QueuedCount(), 1u);
  ASSERT_NE(Queued("CMD_Look"), nullptr);
  EXPECT_EQ(Queued("CMD_Look")->intArgument, 1);
  look.SetLookAt(false, 0.0f, 0.0f);
  // Turning the look off does queue the command again, but the entry still waiting is overwritten:
  // the count stays 1 while its argument goes from 1 to 0.
  EXPECT_EQ(QueuedCount(), 1u) << "one entry per command in a step";
  EXPECT_EQ(Queued("CMD_Look")->intArgument, 0);
  AnimPhysCommandHumanWeapons weapons(agent_.get());
  weapons.SetAim(4.0f, -2.0f);
  EXPECT_FLOAT_EQ(Float("AimY"), 4.0f);
  EXPECT_FLOAT_EQ(Float("AimX"), -2.0f);
  EXPECT_EQ(weapons.GetCommandType(), 255);
  // IsCommandType refuses 255 even for a command whose own type is 255, so that value cannot be
  // used to pick out a command.
  EXPECT_FALSE(weapons.IsCommandType(255));
}

TEST_F(AnimPhysHumanCommandsTest, TwoStartsInAStepQueueOneActionWithTheSecondArgument) {
  AnimPhysCommandHumanAction upper(agent_.get(), false);
  upper.Start(4);
  // Nothing consumes the queue between the two starts, so 9 replaces 4 in the same entry and the
  // first action is lost.
  upper.Start(9);
  EXPECT_EQ(QueuedCount(), 1u);
  ASSERT_NE(Queued("CMD_Action"), nullptr);
  EXPECT_EQ(Queued("CMD_Action")->intArgument, 9);
  EXPECT_EQ(Queued("CMD_Action")->floatArgument, 0.0f);
  // The constructor's flag chooses which graph command Start queues. The upper body entry queued
  // above is a separate one and does not stand in the way.
  AnimPhysCommandHumanAction full(agent_.get(), true);
  full.Start(2);
  ASSERT_NE(Queued("CMD_FullBodyAction"), nullptr);
  EXPECT_EQ(Queued("CMD_FullBodyAction")->intArgument, 2);
  full.InternalAction(6);
  ASSERT_NE(Queued("CMD_InternalAction"), nullptr);
  EXPECT_EQ(Queued("CMD_InternalAction")->intArgument, 6);
}

// The body tag is tested first: without it the phase is 0 and the action is finished, whatever
// else is set. Then the first match wins in the order In, Loop, End, End2, Loop2, Action, giving 1
// to 6, and the body tag alone gives 7. Most rows set two neighbours of that order to pin it. In
// the row for phase 3, End wins although End2 is listed before it, so the order of the tag array
// does not matter.
TEST_F(AnimPhysHumanCommandsTest, TheActionPhaseFollowsTheTags) {
  zrn::AnimCore& core = scene_.Core();
  const auto tag = [&](const char* name) { return core.InternName(name); };
  const struct {
    bool fullBody;
    std::vector<const char*> tags;
    int32_t phase;
    bool finished;
  } cases[] = {
      {false, {"TagActionsIn", "TagActionsLoop"}, 0, true},
      {false, {"TagActions", "TagActionsIn", "TagActionsLoop"}, 1, false},
      {false, {"TagActions", "TagActionsLoop", "TagActionsEnd"}, 2, false},
      {false, {"TagActions", "TagActionsEnd2", "TagActionsEnd"}, 3, false},
      {false, {"TagActions", "TagActionsEnd2", "TagActionsLoop2"}, 4, false},
      {false, {"TagActions", "TagActionsAction", "TagActionsLoop2"}, 5, false},
      {false, {"TagActions", "TagActionsAction"}, 6, false},
      {false, {"TagActions"}, 7, false},
      {true, {"TagActions", "TagActionsIn"}, 0, true},
      {true, {"TagFullBodyActions", "TagActionsLoop"}, 2, false},
  };
  for (const auto& each : cases) {
    // A new command for each row, so a finished flag or phase from the row before cannot leak in.
    AnimPhysCommandHumanAction action(agent_.get(), each.fullBody);
    std::vector<int32_t> tags;
    for (const char* name : each.tags) tags.push_back(tag(name));
    AnimPhysPrePhysContext context;
    // The context borrows the array, so the vector has to outlive the PrePhysUpdate call.
    context.tags = tags.data();
    context.tagCount = static_cast<uint32_t>(tags.size());
    action.PrePhysUpdate(context);
    EXPECT_EQ(action.Phase(), each.phase) << each.tags.size() << " " << each.tags.front();
    EXPECT_EQ(action.IsFinished(), each.finished) << each.phase;
    AnimPhysPostPhysContext post;
    // The return value says whether the command wants to stay: false once it is finished.
    EXPECT_EQ(action.PostPhysUpdate(post), !each.finished) << each.phase;
    if (each.finished) {
      action.Start(1);
      EXPECT_FALSE(action.IsFinished()) << "a start clears the finished flag";
    }
  }
}

TEST_F(AnimPhysHumanCommandsTest, AListedActionLeavesTheAgentWhenTheGraphDropsItsTag) {
  auto* const action = new AnimPhysCommandHumanAction(agent_.get(), false);
  // With this flag the agent deletes the command when it leaves the list, so it is made with new
  // and not deleted here. From that moment the pointer must not be used.
  action->SetFlags(kAnimPhysCommandDeleteOnLeave);
  AnimPhysCommandHumanMove move(agent_.get());
  agent_->SetMainCommand(&move);
  ASSERT_TRUE(agent_->AddCommand(action));
  action->Start(0);
  bool sawAction = false;
  // At most 90 steps of 1/30 s, three seconds, so a graph that never ends the action fails the
  // test and does not hang it.
  for (int frame = 0; frame < 90 && !agent_->Commands().empty(); ++frame) {
    agent_->Simulate(1.0f / 30.0f, false, nullptr);
    // The list is checked again before the pointer is read, because the step just taken may have
    // removed and deleted the action. A phase other than 0 shows that the graph really played it,
    // as opposed to the command leaving at once.
    if (!agent_->Commands().empty() && action->Phase() != 0) sawAction = true;
  }
  EXPECT_TRUE(sawAction) << "the graph played the action";
  EXPECT_TRUE(agent_->Commands().empty()) << "and the action left once its tag was gone";
}

TEST_F(AnimPhysHumanCommandsTest, AGraphLackingANameLeavesTheRestUnboundAndUnwritten) {
  // The variables exist, but a graph without "CMD_Roll" stops the move's
  // binding at its last name; one without "LookDirX" stops the look-at's
  // before its command, which is then never queued.
  AnimPhysAgentType bare;
  zrn::animation_test::LogLines lines;
  ASSERT_TRUE(bare.Load("player.agr", "Player", "", "meshes/figure.xob"));
  // A reference into the graph itself, so the erase below changes the live declarations. The copy
  // in saved puts them back at the end of the test.
  zrn::AnimGraphControls& controls = bare.Graph()->GetControls();
  const auto saved = controls;
  // This has to come before the look-at command is constructed, since that is when the names are
  // bound.
  std::erase_if(controls.variables, [](const zrn::AnimVarDecl& variable) {
    return std::string_view(zrn::AnimNameText(variable.nameId)) == "LookDirX";
  });
  zrn::test::PlacedEntity owner;
  AnimPhysAgent agent(bare, &owner);
  AnimPhysCommandHumanLookAt look(&agent);
  // The missing name is reported once, at construction. Using the command afterwards is allowed
  // and leaves the queue empty.
  EXPECT_EQ(lines.Count("LookDirX"), 1u);
  look.SetLookAt(true, 3.0f, 4.0f);
  EXPECT_EQ(agent.GraphControl()->ActiveCommandCount(), 0u) << "the unbound command is not queued";
  controls = saved;
}

// Keeps the tags of the last step.
class TagRecorder final : public AnimPhysCommand {
 public:
  explicit TagRecorder(AnimPhysAgent* agent) : AnimPhysCommand(agent) {}
  void OnActivate(AnimPhysCommand*) override {}
  bool PreAnimUpdate(const AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const AnimPhysPrePhysContext& context) override {
    // Copies the tags, since the context holds just a pointer and a count. Assigning replaces the
    // earlier contents, so nothing from previous steps piles up.
    tags.assign(context.tags, context.tags + context.tagCount);
  }
  // Returning true keeps the recorder in the agent's list for the whole test.
  bool PostPhysUpdate(AnimPhysPostPhysContext&) override { return true; }
  bool Has(const char* name) const { return std::find(tags.begin(), tags.end(), zrn::AnimFindName(name)) != tags.end(); }
  std::vector<int32_t> tags;
};

TEST_F(AnimPhysHumanCommandsTest, TheSampleGraphTakesTheStancesWithTheirTags) {
  AnimPhysCommandHumanMove move(agent_.get());
  agent_->SetMainCommand(&move);
  TagRecorder recorder(agent_.get());
  ASSERT_TRUE(agent_->AddCommand(&recorder));
  const auto stepSecond = [&] {
    // Thirty steps of 1/30 s give the graph a full second to finish a transition, so the tags read
    // afterwards belong to the settled state.
    for (int frame = 0; frame < 30; ++frame) agent_->Simulate(1.0f / 30.0f, false, nullptr);
  };
  stepSecond();
  EXPECT_TRUE(recorder.Has("TagErected"));
  const struct {
    int32_t stance;
    const char* tag;
  } cases[] = {{4, "TagCrouch"}, {0, "TagErected"}, {2, "TagProne"}, {3, "TagErected"}};
  for (const auto& each : cases) {
    move.SetStance(each.stance);
    stepSecond();
    EXPECT_TRUE(recorder.Has(each.tag)) << each.stance;
    // The other two tags must be gone as well, which would catch a transition still blending two
    // postures.
    for (const char* other : {"TagErected", "TagCrouch", "TagProne"}) {
      if (std::string_view(other) != each.tag) {
        EXPECT_FALSE(recorder.Has(other)) << each.stance << " " << other;
      }
    }
  }
}

TEST_F(AnimPhysHumanCommandsTest, TheSampleGraphsTurnTurnsTheCharacterInPlace) {
  // Built here rather than by a shared "Placed" helper: several of those
  // exist, and which one a unity batch sees depends on its neighbours.
  Matrix4 start = kIdentityMatrix4;
  start.position = Vector3(4.0f, 0.0f, 7.0f);
  // The owner is placed before the agent is built on it, and away from the origin, so a turn that
  // reset the position would be noticed.
  owner_.SetWorldTransform(start);
  AnimPhysAgent agent(type_, &owner_);
  AnimPhysCommandHumanMove move(&agent);
  // Made the main command before any speed is set, because activation sets the speed to zero.
  agent.SetMainCommand(&move);
  // Standing (below the move state's 0.1 m/s), facing a quarter turn away.
  move.SetSpeedAndDirection(0.05f, std::numbers::pi_v<float> / 2.0f);
  // One step with the 90 degree request is enough to set off the turn. Here the second argument is
  // true, unlike in the tests above, and the owner's transform is what gets checked.
  agent.Simulate(1.0f / 30.0f, true, nullptr);
  // Facing the way asked again once the turn runs.
  move.SetSpeedAndDirection(0.05f, 0.0f);
  // 45 steps are 1.5 seconds, which leaves the turn time to play out after the request has gone
  // back to straight ahead.
  for (int frame = 0; frame < 45; ++frame) agent.Simulate(1.0f / 30.0f, true, nullptr);
  const Matrix4 placed = owner_.GetTransform();
  EXPECT_NEAR(placed.position.x, 4.0f, 1e-3f);
  EXPECT_NEAR(placed.position.z, 7.0f, 1e-3f);
  // The turn's clip turns by a quarter about the vertical axis, left
  // before its last tenth of a second.
  const float yaw = std::atan2(placed.orientation.Direction().x, placed.orientation.Direction().z);
  // The owner started at yaw 0 and a full quarter turn is about 1.571 radians. The bounds allow
  // roughly 69 to 92 degrees, as the clip is left early, and the absolute value leaves the
  // direction of the turn open.
  EXPECT_GT(std::fabs(yaw), 1.2f);
  EXPECT_LT(std::fabs(yaw), 1.6f);
  // The up axis still points straight up, so the turn added no tilt.
  EXPECT_NEAR(placed.orientation.Up().y, 1.0f, 1e-4f);
}

TEST(AnimPhysCommandTypeNamesTest, OnlyTheActionHasAName) {
  EXPECT_EQ(AnimPhysCommandTypeName(20), "AnimPhysCommandHumanAction");
  // Types without a name give an empty string and not an error, including 255 at the top of the
  // uint8_t range.
  for (int type : {0, 1, 10, 11, 30, 255}) EXPECT_EQ(AnimPhysCommandTypeName(static_cast<uint8_t>(type)), "") << type;
}

}  // namespace
}  // namespace gamelib::anim_phys_test

// The commands a human character's scripts start: the move command's
// stance changes (the item may refuse one), its speed spring and direction
// filter and its saved record; the full-body action that first takes an
// allowed stance; the action modifier with its callback (events, cancel
// conditions, the finish reported once); the movement state; and a
// character's destruction, which takes its commands off the agent first.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "game/characters/human/human_command_action.h"
#include "game/characters/human/human_command_move.h"
#include "game/characters/human/human_input_controller.h"
#include "game/characters/human/human_item_accessor.h"
#include "game/characters/human/human_temp.h"
#include "src/system/streams.h"
#include "core/zrn/input_stream.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace human_commands_test {
namespace {

// Steps human commands by hand and checks what they decide, what they write to the animation graph
// and what they report to their callback. The fixture loads the sample player graph and one
// character class, and MakeMan links each character to the fixture's own input and item. Tests
// then call the command's stages directly: PreAnimUpdate reads the input, PrePhysUpdate gets tags
// and events the test made up, and PostPhysUpdate says whether the command goes on. StepCommands
// runs only where an action has to end by itself. A value set in the input or item stays for the
// next character until a test changes it.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = std::numbers::pi_v<float>;

// A raw string keeps its single backslash, so the model named here equals the "test\\command_man"
// that the fixture's constructor enters.
constexpr const char* kCommandClasses = R"(
    class CommandMan: ManBase { simulation = "humantemp"; model = "test\command_man";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

// The player's input as a test sets it.
class SetInput final : public HumanInputController {
 public:
  void GetMovement(float& s, Vector3& d) const override {
    s = speed;
    d = direction;
  }
  int32_t GetStanceRequest() const override { return stance; }
  int32_t GetLean() const override { return lean; }
  bool IsWeaponRaised() const override { return raised; }
  float speed = 0.0f;
  Vector3 direction{0.0f, 0.0f, 1.0f};
  int32_t stance = kNoStance;
  int32_t lean = kNoLean;
  bool raised = false;
};

// An item whose stance mask and per-stance movement masks a test sets.
class SetItem final : public HumanItemAccessor {
 public:
  bool HasHandsChanged() const override { return false; }
  bool UpdateHands() override { return false; }
  const HumanItemBehaviourEntry* GetProfile() const override { return nullptr; }
  bool IsStanceBit3() const override { return false; }
  // Bit n stands for stance index n: the default 63 (0b111111) allows indices 0 to 5, and 0b111011
  // refuses only index 2.
  bool IsStanceAllowed(int32_t stance) const override { return (stanceMask & (1 << stance)) != 0; }
  // Only ever lowers the level, and by the same limit in every stance: 2.0 with fastest at 1.0
  // becomes 1.0, while 0.5 stays.
  void ClampMovement(int32_t, float& level) const override { level = std::min(level, fastest); }
  const char* GetProfileClassName() const override { return nullptr; }
  int32_t stanceMask = 63;
  float fastest = 3.0f;
};

// What the command tells its callback.
class HeardCallback final : public HumanCommandActionCallback {
 public:
  void OnFinish(bool canceled) override { finishes.push_back(canceled); }
  void OnAnimationEvent(int32_t userValue) override { events.push_back(userValue); }
  // With handlesEvents off, even the right name gives kNoMethod, which makes a registration end in
  // kNoHandler.
  int32_t FindMethod(const char* name) const override {
    return std::string(name) == "OnAnimationEvent" && handlesEvents ? 3 : kNoMethod;
  }
  std::vector<bool> finishes;
  std::vector<int32_t> events;
  bool handlesEvents = true;
};

// Held in a base class listed before ManTypeTest, so the log and the scene are built before that
// fixture and destroyed after it. As plain members of the test class they would be destroyed
// first.
struct CommandScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class HumanCommandsTest : protected CommandScene, public man_type_test::ManTypeTest {
 protected:
  // The model has to be entered before UseMen, whose class text refers to it by name.
  HumanCommandsTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\command_man");
    UseMen(kCommandClasses);
  }

  // A character steered by the test's input, with the test's item.
  Ref<HumanTemp> MakeMan() {
    // The character gets the addresses of fixture members. Characters are locals of the test body,
    // so they are gone before the input and item they point to.
    auto* const type = static_cast<HumanType*>(BoundType("CommandMan"));
    Ref<HumanTemp> man(new HumanTemp(*type, true, CreationRecord{}));
    man->inputController = &input;
    man->itemAccessor = &item;
    return man;
  }
  // The reference is taken before std::move empties the pointer. The character owns the command
  // from then on, so use the reference only while it is still the main command.
  HumanCommandMove& StartMove(HumanTemp& man) {
    std::unique_ptr<HumanCommandMove> move = HumanCommandMove::Create(man);
    HumanCommandMove& started = *move;
    EXPECT_TRUE(man.StartMainCommand(std::move(move)));
    return started;
  }
  // Runs one stage only. The graph does not advance, so the checks after it see the command's own
  // decision and the variables it wrote.
  static bool Pre(gamelib::AnimPhysCommand& command) { return command.PreAnimUpdate({kDt}); }
  float GraphFloat(const HumanTemp& man, const char* name) const {
    return man.Agent()->GetFloatVariable(man.Agent()->Type().FindFloatVariable(name));
  }
  int32_t GraphStance(const HumanTemp& man) const {
    return man.Agent()->GetIntVariable(man.Agent()->Type().FindIntVariable("Stance"));
  }
  // A pre-physics step in which the graph shows the tags.
  static gamelib::AnimPhysPrePhysContext Tagged(const std::vector<int32_t>& tags) {
    // The context points into the caller's vector and copies nothing. A braced list passed inside
    // a call lives until that call returns; a context kept in a variable needs a named vector that
    // outlives it.
    gamelib::AnimPhysPrePhysContext context;
    context.dt = kDt;
    context.tags = tags.data();
    context.tagCount = static_cast<uint32_t>(tags.size());
    return context;
  }
  static int32_t Tag(const char* name) { return zrn::AnimCore::Current()->InternName(name); }
  // Counts matching lines, not matches: a line holding the text twice adds one.
  size_t Listed(const std::string& text) const {
    size_t said = 0;
    for (const std::string& line : recorder_.Texts(vorn::test::Slot::LstF)) said += line.find(text) != std::string::npos;
    return said;
  }

  SetInput input;
  SetItem item;
};

// Stance indices 0, 1 and 2 are erect, crouched and prone, and adding 3 gives the same stance with
// the weapon raised. Raising from prone is therefore 2 to 5, and standing up while raised is 4 to
// 3.
TEST_F(HumanCommandsTest, TheStanceFollowsTheRequestAndTheRaiseWhereTheItemAllowsIt) {
  struct Case {
    const char* what;
    int32_t from;  // stance index before
    int32_t request;
    bool raised;
    int32_t allowed;  // the item's stance mask
    int32_t expected;
  };
  const Case cases[] = {
      {"crouch while crouched", 1, HumanInputController::kCrouched, false, 63, 1},
      {"raise while prone", 2, HumanInputController::kNoStance, true, 63, 5},
      {"lower while prone", 5, HumanInputController::kNoStance, false, 63, 2},
      {"stand with the weapon raised", 4, HumanInputController::kErect, true, 63, 3},
      {"prone refused by the item", 0, HumanInputController::kProne, false, 0b111011, 0},
      {"raise refused by the item", 1, HumanInputController::kNoStance, true, 0b000111, 1},
  };
  for (const Case& c : cases) {
    Ref<HumanTemp> man = MakeMan();
    HumanCommandMove& move = StartMove(*man);
    // Reach the starting stance with everything allowed.
    item.stanceMask = 63;
    // Turns the index back into the input that leads to it: for 5, 5 % 3 + 1 = 3 requests prone
    // and 5 >= 3 raises the weapon.
    input.stance = c.from % 3 + 1;
    input.raised = c.from >= 3;
    Pre(move);
    ASSERT_EQ(move.StanceIndex(), c.from) << c.what;
    // The mask is narrowed only now, so that a refusal can come from the second step alone. In the
    // last row a raise from 1 asks for index 4, whose bit is clear in 0b000111, and both the
    // stance and Raised() stay as they were.
    item.stanceMask = c.allowed;
    input.stance = c.request;
    input.raised = c.raised;
    Pre(move);
    EXPECT_EQ(move.StanceIndex(), c.expected) << c.what;
    // The graph's variable holds only the three base stances, so index 5 shows there as 2; the
    // raise is checked apart from it.
    EXPECT_EQ(GraphStance(*man), c.expected % 3) << c.what << ": the graph's stance";
    EXPECT_EQ(move.Raised(), c.expected >= 3) << c.what;
  }
}

TEST_F(HumanCommandsTest, ASprintTurnedTooFarSettlesToARunThroughTheSpringAndAStartTakesTheInputsDirection) {
  Ref<HumanTemp> man = MakeMan();
  HumanCommandMove& move = StartMove(*man);
  input.speed = 3.0f;
  input.direction = Vector3(0.0f, 0.0f, 1.0f);
  Pre(move);
  EXPECT_FLOAT_EQ(move.CurrentSpeed(), 3.0f) << "from below a run the speed is taken at once";
  EXPECT_EQ(move.MovementIndex(), 3);
  Pre(move);
  EXPECT_FLOAT_EQ(move.CurrentSpeed(), 3.0f) << "straight ahead the sprint holds";

  // The input still asks for speed 3, so the fall towards 2 comes from the angle alone. With +z
  // ahead, a direction of +x is a turn of pi/2.
  input.direction = Vector3(1.0f, 0.0f, 0.0f);  // a quarter turn, past the sprint angle
  Pre(move);
  EXPECT_GT(move.CurrentSpeed(), 2.0f) << "not at once";
  EXPECT_LT(move.CurrentSpeed(), 3.0f);
  // 120 steps of 1/60 s give the spring and the direction filter two seconds to settle.
  for (int frame = 0; frame < 120; ++frame) Pre(move);
  EXPECT_NEAR(move.CurrentSpeed(), 2.0f, 0.01f) << "settled to a run";
  EXPECT_NEAR(move.CurrentDirection(), kPi / 2.0f, 0.01f);

  // A fresh character is needed because the filter is passed over only when starting from
  // standstill, and the first one is already moving.
  Ref<HumanTemp> other = MakeMan();
  HumanCommandMove& start = StartMove(*other);
  input.speed = 2.0f;
  input.direction = Vector3(-1.0f, 0.0f, 0.0f);
  Pre(start);
  EXPECT_FLOAT_EQ(start.CurrentDirection(), -kPi / 2.0f) << "a start from standstill is not filtered";
  // The command keeps radians and the graph takes degrees: -pi/2 arrives as -90.
  EXPECT_NEAR(GraphFloat(*other, "MovementDirection"), -90.0f, 0.01f);
  input.direction = Vector3(1.0f, 0.0f, 0.0f);
  Pre(start);
  EXPECT_GT(start.CurrentDirection(), -kPi / 2.0f) << "a moving character's turn is filtered";
  EXPECT_LT(start.CurrentDirection(), kPi / 2.0f);
}

// The command's own speed stays at the requested 2 while the graph gets 1, so the item's limit is
// applied on the way out and never enters the speed the spring works on.
TEST_F(HumanCommandsTest, TheItemLimitsTheSpeedTheGraphGetsNotTheSpring) {
  Ref<HumanTemp> man = MakeMan();
  HumanCommandMove& move = StartMove(*man);
  item.fastest = 1.0f;
  input.speed = 2.0f;
  Pre(move);
  EXPECT_FLOAT_EQ(move.CurrentSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(GraphFloat(*man, "MovementSpeed"), 1.0f);
}

// A single step from standstill takes speed and direction unfiltered, so the record holds exact
// values: speed 2, angle pi/2, and prone plus raised as index 5.
TEST_F(HumanCommandsTest, TheMoveRecordRoundTripsAndARecordOutOfRangeChangesNothing) {
  Ref<HumanTemp> man = MakeMan();
  HumanCommandMove& move = StartMove(*man);
  input.speed = 2.0f;
  input.direction = Vector3(1.0f, 0.0f, 0.0f);
  input.stance = HumanInputController::kProne;
  input.raised = true;
  Pre(move);
  std::vector<uint8_t> bytes(64);
  size_t written = 0;
  {
    zrn::CUserMemoryOutputStream out(bytes.data(), static_cast<uint32_t>(bytes.size()));
    {
      gamelib::AnimPhysStateWriter writer(out);
      ASSERT_TRUE(move.WriteState(writer));
      // Flushed before the length is read from the stream; that length then bounds both readers
      // below, not the 64 bytes of the buffer.
      ASSERT_TRUE(writer.Flush());
    }
    written = out.Tell();
  }
  EXPECT_EQ(written, 19u);

  // No step is run on this character, so the values checked below can come only from the record
  // and not from the shared input.
  Ref<HumanTemp> copy = MakeMan();
  HumanCommandMove& read = StartMove(*copy);
  {
    zrn::CBufferInputStream in(bytes.data(), written);
    gamelib::AnimPhysStateReader reader(in);
    ASSERT_TRUE(read.ReadState(reader));
  }
  EXPECT_FLOAT_EQ(read.CurrentSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(read.CurrentDirection(), kPi / 2.0f);
  EXPECT_EQ(read.StanceIndex(), 5);
  EXPECT_EQ(read.MovementIndex(), 2);
  EXPECT_TRUE(read.Raised());

  // The other 18 bytes are the ones just read successfully, so the refusal is due to this index
  // alone; 5 is the highest stance. The speed must stay 0 as well, which shows that a refused
  // record is not applied in part.
  bytes[16] = 9;  // a stance index past the raised prone
  Ref<HumanTemp> untouched = MakeMan();
  HumanCommandMove& refused = StartMove(*untouched);
  zrn::CBufferInputStream in(bytes.data(), written);
  gamelib::AnimPhysStateReader reader(in);
  EXPECT_FALSE(refused.ReadState(reader));
  EXPECT_FLOAT_EQ(refused.CurrentSpeed(), 0.0f);
  EXPECT_EQ(refused.StanceIndex(), 0);
}

// The mask 0b100 allows only index 2, while a new character stands at 0. The action therefore asks
// the graph for prone and holds action 7 back until the tags show the stance was reached; setting
// the graph's variable is not enough.
TEST_F(HumanCommandsTest, AFullBodyActionForProneStartedErectWaitsForTheGraphsProneTag) {
  Ref<HumanTemp> man = MakeMan();
  Ref<HeardCallback> callback(new HeardCallback());
  ASSERT_TRUE(man->StartFullBodyAction(7, callback, 0b100));
  // A static_cast keeps a null pointer null but does not check the type, so both the null check
  // and the command type check are needed.
  auto* const action = static_cast<HumanCommandActionFullBody*>(man->MainCommand());
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetCommandType(), kHumanCommandActionFullBody);
  EXPECT_EQ(action->PendingStance(), 2);
  EXPECT_EQ(action->PendingAction(), 7);
  EXPECT_EQ(GraphStance(*man), 2) << "prone is requested from the graph";
  EXPECT_EQ(callback->Command(), action);

  input.stance = HumanInputController::kErect;
  Pre(*action);
  EXPECT_EQ(GraphStance(*man), 2) << "while waiting the player changes nothing";
  action->PrePhysUpdate(Tagged({Tag("TagErected")}));
  EXPECT_EQ(action->PendingAction(), 7) << "still erect: still waiting";
  action->PrePhysUpdate(Tagged({Tag("TagProne")}));
  EXPECT_EQ(action->PendingStance(), HumanCommandActionFullBody::kNone);
  EXPECT_EQ(action->PendingAction(), HumanCommandActionFullBody::kNone) << "prone reached: the action plays";

  Ref<HumanTemp> other = MakeMan();
  // Bit 0 is set and the character is erect, so nothing is pending. This also covers starting an
  // action without a callback.
  ASSERT_TRUE(other->StartFullBodyAction(8, nullptr, 0b001));
  EXPECT_EQ(static_cast<HumanCommandActionFullBody*>(other->MainCommand())->PendingStance(),
            HumanCommandActionFullBody::kNone)
      << "an action allowed erect plays at once";
}

// Canceling and reporting are separate steps: PostPhysUpdate marks the action canceled, and the
// callback hears of it only when the command is removed.
TEST_F(HumanCommandsTest, TheDefaultCancelConditionsAndTheFinishReportedOnce) {
  struct Case {
    const char* what;
    bool fullBody;
    float speed;
    bool raised;
    int32_t stance;  // the move command's request, for the modifier
    bool cancels;
  };
  const Case cases[] = {
      {"full body, raised", true, 0.0f, true, 0, true},
      {"full body, sprinting", true, 3.0f, false, 0, true},
      {"full body, running", true, 2.0f, false, 0, false},
      {"modifier beside a sprint", false, 3.0f, false, 0, true},
      {"modifier beside a raised stance", false, 0.0f, true, 0, true},
      {"modifier beside a walk", false, 1.0f, false, HumanInputController::kCrouched, false},
  };
  for (const Case& c : cases) {
    Ref<HumanTemp> man = MakeMan();
    HumanCommandMove& move = StartMove(*man);
    // Assigned in place, so the character's pointer to the input stays good while the previous
    // row's values are cleared.
    input = SetInput();
    input.speed = c.speed;
    input.raised = c.raised;
    input.stance = c.stance;
    Pre(move);
    Ref<HeardCallback> callback(new HeardCallback());
    HumanCommandAction* action = nullptr;
    if (c.fullBody) {
      ASSERT_TRUE(man->StartFullBodyAction(1, callback, 0b111));
      action = AsHumanCommandAction(man->MainCommand());
    } else {
      ASSERT_TRUE(man->StartActionModifier(1, callback));
      action = man->ActionModifier();
    }
    ASSERT_NE(action, nullptr) << c.what;
    // The tag shows the action as playing in the graph. Without it the rows that expect no cancel
    // could end because the action counts as finished.
    action->PrePhysUpdate(Tagged({Tag(c.fullBody ? "TagFullBodyActions" : "TagActions")}));
    gamelib::AnimPhysPostPhysContext post{kDt, 0};
    EXPECT_EQ(action->PostPhysUpdate(post), !c.cancels) << c.what;
    EXPECT_EQ(action->IsCanceled(), c.cancels) << c.what;
    EXPECT_TRUE(callback->finishes.empty()) << c.what << ": reported when the command goes";
    // A main command goes by being replaced and a modifier by being deleted; the action pointer
    // must not be used after either.
    if (c.fullBody) {
      man->StartMainCommand(HumanCommandMove::Create(*man));
    } else {
      man->DeleteCommandModifier(action);
    }
    // Comparing the whole list also catches a second report. A row that does not cancel reports
    // false even though the command was removed from outside.
    EXPECT_EQ(callback->finishes, std::vector<bool>{c.cancels}) << c.what;
    EXPECT_EQ(callback->Command(), nullptr) << c.what << ": the kept callback reaches no deleted command";
  }
}

// Starting a second modifier cancels the first and reports true at once, and only one modifier
// stays in the agent's list.
TEST_F(HumanCommandsTest, AReplacedModifierReportsCanceledAndAFinishedOneLeavesTheListReportingDone) {
  Ref<HumanTemp> man = MakeMan();
  StartMove(*man);
  Ref<HeardCallback> first(new HeardCallback());
  Ref<HeardCallback> second(new HeardCallback());
  ASSERT_TRUE(man->StartActionModifier(1, first));
  ASSERT_TRUE(man->StartActionModifier(2, second));
  EXPECT_EQ(first->finishes, std::vector<bool>{true}) << "the replaced modifier was canceled";
  ASSERT_EQ(man->Agent()->Commands().size(), 1u);
  EXPECT_EQ(man->ActionModifier()->Callback(), second.Get());

  // Once the graph no longer shows the action it finished; the agent drops
  // and deletes it.
  for (int frame = 0; frame < 1200 && !man->Agent()->Commands().empty(); ++frame) man->StepCommands(kDt, false);
  EXPECT_TRUE(man->Agent()->Commands().empty());
  EXPECT_EQ(second->finishes, std::vector<bool>{false});
}

TEST_F(HumanCommandsTest, AnimationEventsReachTheHandlerByTheirFirstSlotAndBadRegistrationsAreSaid) {
  Ref<HumanTemp> man = MakeMan();
  StartMove(*man);
  Ref<HeardCallback> callback(new HeardCallback());
  ASSERT_TRUE(man->StartActionModifier(1, callback));
  const int32_t step = Tag("Step");
  const int32_t grab = Tag("Grab");
  using R = HumanCommandActionCallback::Registration;
  EXPECT_EQ(callback->RegisterAnimationEvent("Step", 10), R::kRegistered);
  EXPECT_EQ(callback->RegisterAnimationEvent("Grab", 20), R::kRegistered);
  EXPECT_EQ(callback->RegisterAnimationEvent("Step", 30), R::kRegistered);
  EXPECT_EQ(callback->RegisterAnimationEvent("NoSuchEventAnywhere", 1), R::kNoEvent);
  EXPECT_EQ(Listed("RegisterAnimationEvent failed, NoSuchEventAnywhere event doesn't exist"), 1u);
  // Three slots are taken, and i from 3 to 7 fills the rest of the eight. The repeated "Grab"
  // entries also give that event later slots, which must not win over its first one.
  for (int i = 3; i < HumanCommandActionCallback::kEventSlots; ++i) callback->RegisterAnimationEvent("Grab", i);
  EXPECT_EQ(callback->RegisterAnimationEvent("Grab", 99), R::kFull) << "a ninth is refused";

  const zrn::AnimFiredEvent fired[] = {{grab, 0.0f, "", 0}, {step, 0.5f, "", 0}};
  // Named because the context is kept over several lines and points into this vector.
  const std::vector<int32_t> tags = {Tag("TagActions")};
  gamelib::AnimPhysPrePhysContext context = Tagged(tags);
  context.events = fired;
  context.eventCount = 2;
  man->ActionModifier()->PrePhysUpdate(context);
  // Grab fired first and was first registered with 20; Step follows with 10, not the 30 of its
  // later slot. Each fired event is heard once, however many slots name it.
  EXPECT_EQ(callback->events, (std::vector<int32_t>{20, 10})) << "in order, each by its first slot";

  Ref<HeardCallback> deaf(new HeardCallback());
  deaf->handlesEvents = false;
  EXPECT_EQ(deaf->RegisterAnimationEvent("Step", 1), R::kNoHandler);
  EXPECT_EQ(Listed("RegisterAnimationEvent failed, fn OnAnimationEvent doesn't exist"), 1u);
}

// With no main command only the command type is written, so a caller that reuses the struct still
// sees the old stance, here 4.
TEST_F(HumanCommandsTest, TheMovementStateNamesTheMainCommand) {
  Ref<HumanTemp> man = MakeMan();
  HumanTemp::SMovementState state;
  state.m_iStanceIdx = 4;
  man->GetMovementState(state);
  EXPECT_EQ(state.m_CommandTypeId, HumanTemp::SMovementState::kNoCommand);
  EXPECT_EQ(state.m_iStanceIdx, 4) << "left as it was";

  HumanCommandMove& move = StartMove(*man);
  input.stance = HumanInputController::kCrouched;
  input.speed = 3.0f;
  Pre(move);
  man->GetMovementState(state);
  EXPECT_EQ(state.m_CommandTypeId, kHumanCommandMove);
  EXPECT_EQ(state.m_iStanceIdx, 1);
  EXPECT_EQ(state.m_iMovement, 3);

  // The stance now comes from the graph, which still holds the 1 written by the move command's
  // step. Movement reads 0 although the input still asks for a sprint.
  ASSERT_TRUE(man->StartFullBodyAction(1, nullptr, 0b010));
  man->GetMovementState(state);
  EXPECT_EQ(state.m_CommandTypeId, kHumanCommandActionFullBody);
  EXPECT_EQ(state.m_iStanceIdx, 1) << "the graph's stance";
  EXPECT_EQ(state.m_iMovement, 0);
}

// The callbacks are held outside the inner block so that they outlive the character. Its end
// reports both actions as not canceled, once each, and clears the callbacks' links to command and
// character.
TEST_F(HumanCommandsTest, DestroyingTheCharacterReportsItsActionsAndLeavesTheCallbacksUnlinked) {
  Ref<HeardCallback> modifier(new HeardCallback());
  Ref<HeardCallback> fullBody(new HeardCallback());
  {
    Ref<HumanTemp> man = MakeMan();
    ASSERT_TRUE(man->StartFullBodyAction(1, fullBody, 0b001));
    ASSERT_TRUE(man->StartActionModifier(2, modifier));
  }
  EXPECT_EQ(modifier->finishes, std::vector<bool>{false});
  EXPECT_EQ(fullBody->finishes, std::vector<bool>{false});
  EXPECT_EQ(modifier->Command(), nullptr);
  EXPECT_EQ(fullBody->Character(), nullptr);
}

}  // namespace
}  // namespace human_commands_test

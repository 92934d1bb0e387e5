// Playing moves: phase advance with hooks and sound edges, transitions by
// their rules, the blend and its reversal, the step blending, finish
// requests, and a layer saved and loaded with each playback's context.

#include "modelanim/moves/move_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace moves_test {
namespace {

using vorn::test::Slot;

// Records what the moves tell it.
class TestContext final : public ActionContextBase {
 public:
  // The id comes back through GetFunction and is saved with the context, so a test can tell which
  // context it has after a load, when the pointer is a new one.
  explicit TestContext(int32_t id = 0) : id(id) {}
  void OnStart() override { events.push_back("begin"); }
  void OnAnimHook(int32_t type, const RString& param) override {
    events.push_back("hook " + std::to_string(type) + " " + param.CStr());
  }
  void OnFinish(MovesOwner*) override { events.push_back("finish"); }
  void OnCancel() override { events.push_back("cancel"); }
  int32_t GetActionValue() const override { return value; }
  bool GetActionFlag() const override { return flag; }
  int32_t GetFunction() const override { return id; }
  // Writes the type name ahead of the context's own data because the factory reads that entry to
  // decide what to create, before there is an object to load the id into.
  LSError Serialize(ParamArchive& archive) override {
    RString type("test");
    if (const LSError result = archive.SerializeString("type", type, 0); result != LSOK) return result;
    return archive.SerializeInt("id", id, 0);
  }

  int32_t id;
  int32_t value = -1;
  bool flag = false;
  std::vector<std::string> events;
};

class TestContexts final : public ActionContextFactory {
 public:
  // Installs itself on construction and puts the previous factory back on destruction, so one
  // local variable covers a test. Nested instances must be destroyed in reverse order, which
  // scopes give for free.
  TestContexts() : previous_(InstallActionContextFactory(this)) {}
  ~TestContexts() override { InstallActionContextFactory(previous_); }
  // Answers with an empty context, which is then filled by its own Serialize. A type name other
  // than test gives null, meaning no context.
  Ref<ActionContextBase> Create(ParamArchive& archive) override {
    RString type;
    archive.SerializeString("type", type, 0);
    return type == "test" ? new TestContext() : nullptr;
  }

 private:
  ActionContextFactory* previous_;
};

// The moves cover the cases the tests need: looped ones, Jump and Land, which stop at their end,
// Die and Fast without a file, and Hooked with hooks and sound edges. The tests look them up in
// lower case, which is also how names are reported and saved.
const char* const kStates = R"(
  class Stand: Default { file = "anims\stand"; speed = 1; interpolationSpeed = 4; };
  class Walk: Default { file = "anims\walk"; speed = 0.5; walkcycles = 2; interpolationSpeed = 5; };
  class Run: Default { file = "anims\run"; speed = 1; walkcycles = 1; interpolationRestart = 0; };
  class Jump: Default { file = "anims\jump"; looped = 0; speed = 1; minPlayTime = 0.5; };
  class Land: Default { file = "anims\land"; looped = 0; minPlayTime = 0.9; ignoreMinPlayTime[] = {"Stand"}; };
  class Die: Default { terminal = 1; };
  class Hooked: Default {
    file = "anims\hooked"; soundEnabled = 1; soundOverride = "step"; soundEdge[] = {0.2, 0.7};
    class animHooks {
      class Half { time = 0.5; type = 1; param = "half"; };
      class Early { time = 0.02; type = 2; param = "early"; };
      class Zero { time = 0; type = 3; param = "zero"; };
    };
  };
  class Fast: Default { speed = 200000; };
  class Skilled: Default { file = "anims\skilled"; speed = 0.5; skillSpeedCoef = 3; interpolationSpeed = 5; };
)";

// The simple and interpolated lists are read in groups of three: from, to and a number. The
// walking group links its three moves with one another, so Stand to Walk and Walk to Run both
// blend. Hooked, Fast and Skilled appear in no rule, so SetTarget cannot reach them and the tests
// put them in place directly.
const char* const kTransitions = R"(
  class Interpolations { walking[] = {1, "Stand", "Walk", "Run"}; };
  transitionsSimple[] = {"Stand", "Jump", 1, "Stand", "Die", 1, "Jump", "Walk", 1};
  transitionsInterpolated[] = {"Jump", "Stand", 1, "Land", "Stand", 1, "Stand", "Land", 1};
)";

class MoveQueueTest : public ::testing::Test {
 protected:
  // The rules and the list of moving animations have to be complete before Load, since the type
  // that the tests play on is made there. The queue and the state start afresh for each test.
  MoveQueueTest() : moves(MovesClassText(kStates, kTransitions), {"root"}) {
    moves.animations.moving = {"anims\\stand.rtm",  "anims\\walk.rtm", "anims\\run.rtm",
                               "anims\\jump.rtm",   "anims\\land.rtm", "anims\\hooked.rtm",
                               "anims\\skilled.rtm"};
    type = &moves.Load();
  }

  int32_t Id(const char* name) const { return type->GetMoveId(name); }
  // Plays the move alone from the phase.
  void Play(const char* move, float time, Ref<ActionContextBase> context = Ref<ActionContextBase>()) {
    // The switch skips the transition rules and drops what was queued. The phase is written after
    // it, so it replaces whatever phase the switch leaves.
    queue.SwitchMove(state, Id(move), std::move(context));
    state.primary.time = time;
  }
  // Clears the result and passedEnd first, so an expectation after a step sees what that one step
  // reported and nothing from earlier ones.
  bool Step(float dt, float speedFactor = 1.0f, bool stepBlending = false) {
    result = MoveStepResult();
    passedEnd = false;
    return queue.Advance(state, *type, dt, speedFactor, result, passedEnd, stepBlending, nullptr);
  }
  // Gives back whether the layer took the request. Accepting it puts it on the path; the move
  // itself changes in a later step, except when a running blend is reversed.
  bool Want(const char* move, Ref<ActionContextBase> context = Ref<ActionContextBase>()) {
    bool changed = false;
    return queue.SetTarget(state, *type, changed, MoveRequest(Id(move), std::move(context)));
  }

  LoadedMoves moves;
  MovesTypeBase* type = nullptr;
  MoveQueue queue{10};
  MoveState state;
  MoveStepResult result;
  bool passedEnd = false;
};

// A move's speed steps every character's phase each frame: a hostile one
// takes the default of one cycle a second, with a line naming it.
TEST(MoveSpeedTest, AHostileSpeedIsReadAsOneCycleASecondWithALine) {
  // The bad values differ in kind: not a number, a number too large for a float, a huge negative
  // one and a word. Each must end as 1.0, so no phase step is ever computed from them. Stand is
  // the control, with a usable speed.
  const char* const states = R"(
    class Stand: Default { file = "anims\stand"; speed = 1; };
    class Nan: Default { speed = "nan"; };
    class Infinite: Default { speed = "1e999"; };
    class Endless: Default { speed = -1000000000; };
    class Word: Default { speed = "quick"; };
  )";
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  LoadedMoves moves(MovesClassText(states, kTransitions), {"root"});
  moves.animations.moving = {"anims\\stand.rtm"};
  const MovesTypeBase& type = moves.Load();
  for (const char* name : {"Nan", "Infinite", "Endless", "Word"}) {
    SCOPED_TRACE(name);
    const MoveInfoBase* const info = type.GetMoveInfo(type.GetMoveId(name));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->speed, 1.0f);
    bool said = false;
    // Searches for the slash, the class name and the entry name together, so a line about one move
    // does not count for another.
    for (const std::string& text : log.Texts(vorn::test::Slot::LstF))
      said = said || text.find(std::string("/") + name + ".speed = ") != std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(log.Texts(vorn::test::Slot::LstF));
  }
  EXPECT_EQ(type.GetMoveInfo(type.GetMoveId("Stand"))->speed, 1.0f);
}

TEST_F(MoveQueueTest, PhasesWrapForLoopedMovesAndStopAtTheEndOtherwise) {
  // Stand goes from 0.9 by 0.2 to 1.1 and wraps to 0.1. Jump is not looped: it stops at 1.0, and
  // its dtime is the 0.1 it really moved, not the 0.2 asked for. Fast would cover 20000 cycles in
  // a tenth of a second; it is put at phase 0 with no advance, yet counts as finished.
  struct Case {
    const char* move;
    float time;
    float dt;
    float endTime;
    float dtime;
    bool finished;
  } cases[] = {
      {"Stand", 0.9f, 0.2f, 0.1f, 0.2f, true},
      {"Stand", 0.9f, 1.5f, 0.5f, 1.5f, true},
      {"Stand", 0.2f, 0.3f, 0.5f, 0.3f, false},
      {"Jump", 0.9f, 0.2f, 1.0f, 0.1f, true},
      {"Fast", 0.4f, 0.1f, 0.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.move) + " from " + std::to_string(c.time));
    Play(c.move, c.time);
    Step(c.dt);
    EXPECT_NEAR(state.primary.time, c.endTime, 1e-5f);
    EXPECT_NEAR(state.primary.dtime, c.dtime, 1e-5f);
    EXPECT_EQ(state.finished, c.finished);
  }
  // The end also has to be reported through the separate passedEnd argument when a looped move
  // wraps and plays on.
  Play("Stand", 0.9f);
  Step(0.2f);
  EXPECT_TRUE(passedEnd);
}

TEST_F(MoveQueueTest, HooksFireOnceWhenTheirTimeIsPassedAndSoundEdgesAlternate) {
  const Ref<TestContext> context = new TestContext();
  Play("Hooked", 0.4f, context.Get());
  // Starting the move has already logged a begin, which is dropped here so that the list holds
  // just the hooks.
  context->events.clear();
  // Hooked sets no speed and runs one cycle a second, so this step goes from 0.4 to 0.5. A hook
  // fires when the phase arrives exactly at its time, and the next step, starting from that very
  // phase, leaves it alone.
  Step(0.1f);
  EXPECT_EQ(context->events, std::vector<std::string>{"hook 1 half"});
  Step(0.1f);
  EXPECT_EQ(context->events, std::vector<std::string>{"hook 1 half"}) << "not again from 0.5";

  // The edges are at 0.2 and 0.7. The step from 0.1 to 0.25 passes the first one, index 0, which
  // is the even edge; the one from 0.6 to 0.75 passes the second.
  state.primary.time = 0.1f;
  Step(0.15f);
  EXPECT_TRUE(result.soundEvent);
  EXPECT_TRUE(result.evenEdge) << "the first edge";
  EXPECT_STREQ(result.soundName.CStr(), "step");
  state.primary.time = 0.6f;
  Step(0.15f);
  EXPECT_TRUE(result.soundEvent);
  EXPECT_FALSE(result.evenEdge) << "the second edge";

  context->events.clear();
  state.primary.time = 0.95f;
  Step(0.1f);
  EXPECT_NEAR(state.primary.time, 0.05f, 1e-5f);
  Step(0.1f);
  EXPECT_TRUE(context->events.empty()) << "0.02 is compared with 1.05, then with 0.05; 0 never fires";
}

TEST_F(MoveQueueTest, TransitionsWaitForTheirRules) {
  // A simple transition waits for the end of the move.
  Play("Stand", 0.2f);
  // The request is accepted at once but has to wait: at 0.3 Stand is still playing, at 1.05 it has
  // finished, and the step after that makes the change. A simple transition does not blend, so
  // Jump has the full weight and there is no secondary.
  ASSERT_TRUE(Want("Jump"));
  Step(0.1f);
  EXPECT_EQ(state.primary.move, Id("stand"));
  Step(0.75f);
  EXPECT_TRUE(state.finished);
  Step(0.1f);
  EXPECT_EQ(state.primary.move, Id("jump"));
  EXPECT_EQ(state.secondary.move, -1);
  EXPECT_FLOAT_EQ(state.primaryFactor, 1.0f);

  // An interpolated one waits for minPlayTime of a move that is not looped.
  Play("Jump", 0.2f);
  // Jump has a minPlayTime of 0.5. The first step reaches 0.3 and must not change anything; the
  // second reaches 0.6, and the step of no length then starts the blend with no time added to it.
  ASSERT_TRUE(Want("Stand"));
  Step(0.1f);
  EXPECT_EQ(state.primary.move, Id("jump")) << "0.3 is below 0.5";
  Step(0.3f);
  Step(0.0f);
  EXPECT_EQ(state.primary.move, Id("stand"));
  EXPECT_EQ(state.secondary.move, Id("jump"));
  EXPECT_FLOAT_EQ(state.primaryFactor, 0.0f) << "the blend starts";

  // unless the transition ignores it.
  Play("Land", 0.1f);
  // Land has to play to 0.9 as a rule, but its ignoreMinPlayTime names Stand, so the change
  // already happens at phase 0.1.
  ASSERT_TRUE(Want("Stand"));
  Step(0.0f);
  EXPECT_EQ(state.primary.move, Id("stand"));
}

TEST_F(MoveQueueTest, AnInterpolationStartsTheNewMoveByItsRestartRule) {
  Play("Walk", 0.3f);
  ASSERT_TRUE(Want("Run"));
  // A step of zero seconds carries out the transition without advancing either phase, so the start
  // phase can be compared exactly.
  Step(0.0f);
  EXPECT_EQ(state.primary.move, Id("run"));
  EXPECT_NEAR(state.primary.time, 0.6f, 1e-5f) << "walkcycles 2 at 0.3 over walkcycles 1";
  EXPECT_NEAR(state.secondary.time, 0.3f, 1e-5f);
}

TEST_F(MoveQueueTest, AskingForTheMoveBlendedFromReversesTheBlend) {
  Play("Stand", 0.0f);
  ASSERT_TRUE(Want("Walk"));
  Step(0.0f);
  ASSERT_EQ(state.primary.move, Id("walk"));
  // Progress and factor are set as a pair, since the factor is the eased progress. On reversal the
  // progress becomes 1 - 0.3 = 0.7. The ease is symmetric about the middle, so the factor goes
  // from 0.18 to 0.82: each move keeps the weight it had and the pose does not jump.
  state.blendProgress = 0.3f;
  state.primaryFactor = MoveEase(0.3f);
  ASSERT_TRUE(Want("Stand"));
  EXPECT_EQ(state.primary.move, Id("stand"));
  EXPECT_EQ(state.secondary.move, Id("walk"));
  EXPECT_NEAR(state.blendProgress, 0.7f, 1e-6f);
  EXPECT_NEAR(state.primaryFactor, MoveEase(0.7f), 1e-6f);
  // The reversal happens within SetTarget itself, so no step is needed and nothing is left waiting
  // on the path.
  EXPECT_TRUE(queue.GetPath().Empty());
}

TEST_F(MoveQueueTest, ABlendWithoutAPrimaryMoveLastsASixthOfASecond) {
  Play("Stand", 0.0f);
  // Without a primary there is no interpolationSpeed to read, so the blend runs at 6 a second.
  // After 0.16 seconds it stands at 0.96; another 0.01 would make 1.02, and both values stop at 1.
  state.primary.move = -1;
  state.primaryFactor = 0.0f;
  state.blendProgress = 0.0f;
  EXPECT_TRUE(Step(0.16f));
  EXPECT_LT(state.primaryFactor, 1.0f);
  Step(0.01f);
  EXPECT_FLOAT_EQ(state.primaryFactor, 1.0f);
  EXPECT_FLOAT_EQ(state.blendProgress, 1.0f);
}

// A hook's handler may put another move in the primary's place in the
// middle of a blending step: the rest of the step blends at the new
// primary's speed, not at the one the step began with.
TEST(MoveQueueHookTest, AHookThatReplacesThePrimaryBlendsTheRestOfTheStepAtTheNewPrimarysSpeed) {
  // The two interpolation speeds, 4 and 1, are far enough apart for the resulting progress to tell
  // which move's speed was used.
  const char* const states = R"(
    class Stand: Default { file = "anims\stand"; speed = 1; interpolationSpeed = 4; };
    class Hooked: Default { file = "anims\hooked"; speed = 1; interpolationSpeed = 1;
      class animHooks { class Back { time = 0.5; type = 1; param = "back"; }; };
    };
  )";
  LoadedMoves moves(
      MovesClassText(states, R"(class Interpolations { pair[] = {1, "Stand", "Hooked"}; };)"),
      {"root"});
  moves.animations.moving = {"anims\\stand.rtm", "anims\\hooked.rtm"};
  const MovesTypeBase& type = moves.Load();
  MoveQueue queue(10);
  MoveState state;

  // Runs a given function from the hook. It is called in the middle of Advance, while that method
  // is still working on the state the function changes.
  class Replace final : public ActionContextBase {
   public:
    explicit Replace(std::function<void()> back) : back_(std::move(back)) {}
    void OnAnimHook(int32_t, const RString&) override { back_(); }
    LSError Serialize(ParamArchive&) override { return LSOK; }

   private:
    std::function<void()> back_;
  };
  const int32_t stand = type.GetMoveId("stand");
  const int32_t hooked = type.GetMoveId("hooked");
  bool changed = false;
  // The lambda holds the queue, the state and the type by reference, so they must outlive the
  // context; all are locals of this test, declared before it.
  const Ref<ActionContextBase> context =
      new Replace([&] { queue.SetPrimaryMove(state, type, MoveRequest(stand)); });
  queue.SwitchMove(state, stand, Ref<ActionContextBase>());
  ASSERT_TRUE(queue.SetTarget(state, type, changed, MoveRequest(hooked, context)));
  MoveStepResult result;
  bool passedEnd = false;
  // This step of no length turns the queued request into the running blend, with Hooked as the
  // primary carrying the context.
  queue.Advance(state, type, 0.0f, 1.0f, result, passedEnd, false, nullptr);
  ASSERT_EQ(state.primary.move, hooked);
  // One cycle a second for 0.05 seconds takes the phase from 0.47 to 0.52, past the hook at 0.5,
  // so the handler runs within the next step.
  state.primary.time = 0.47f;
  state.blendProgress = 0.3f;
  state.primaryFactor = MoveEase(0.3f);

  queue.Advance(state, type, 0.05f, 1.0f, result, passedEnd, false, nullptr);
  ASSERT_EQ(state.primary.move, stand) << "the hook put Stand in the primary's place";
  // Stand blends at 4 a second, which adds 0.2 to the 0.3 already reached. At the speed of Hooked
  // the progress would be 0.35. It also shows that replacing the primary leaves the progress as it
  // was.
  EXPECT_NEAR(state.blendProgress, 0.3f + 0.05f * 4.0f, 1e-5f);
  EXPECT_NEAR(state.primaryFactor, MoveEase(0.5f), 1e-5f);
}

TEST(MoveEase, IsQuadraticAtTheEndsAndLinearBetween) {
  // The first third follows 2x², so 0.1 gives 0.02 and 1/3 gives 2/9. The last third mirrors it, 1
  // - 2/9 = 7/9 at 2/3, and the straight line between the two passes through 0.5 in the middle.
  struct Case {
    float x;
    float eased;
  } cases[] = {{0.0f, 0.0f}, {1.0f / 3.0f, 2.0f / 9.0f}, {0.5f, 0.5f}, {2.0f / 3.0f, 7.0f / 9.0f}, {1.0f, 1.0f},
               {0.1f, 0.02f}};
  for (const Case& c : cases) EXPECT_NEAR(MoveEase(c.x), c.eased, 1e-6f) << c.x;
}

TEST_F(MoveQueueTest, StepBlendingEasesTheVelocityAndFadesOldMovesThreeTimesFaster) {
  Play("Walk", 0.0f);
  // Speed 0.5 x factor 20 over the step (1, 2, 3) aims at 10 along x.
  Step(0.1f, 20.0f, true);
  // The aim is 10, but the velocity gains just 2 in a tenth of a second, and 2 more in the next:
  // its change is limited to 20 a second. The offset is that velocity over the step with the sign
  // turned, -2 x 0.1.
  EXPECT_NEAR(queue.StepVelocity().x, 2.0f, 1e-5f);
  EXPECT_NEAR(result.offsetX, -0.2f, 1e-5f);
  Step(0.1f, 20.0f, true);
  EXPECT_NEAR(queue.StepVelocity().x, 4.0f, 1e-5f);

  ASSERT_EQ(queue.StepBlend().Size(), 1);
  // Copied before the update, because the entry in the queue's own list is changed by it.
  const float walkWeight = queue.StepBlend()[0].weight;
  queue.UpdateStepBlend(0.05f, 1.0f, *type, Id("stand"), false, -1, CurrentAnimSpeedCoef());
  ASSERT_EQ(queue.StepBlend().Size(), 2);
  // Walk is no longer the current move, so it fades at three times its interpolationSpeed of 5 and
  // loses 0.75 in 0.05 seconds. Stand comes in at its plain speed of 4 and reaches 0.2.
  EXPECT_NEAR(queue.StepBlend()[0].weight, walkWeight - 3.0f * 0.05f * 5.0f, 1e-5f);
  EXPECT_NEAR(queue.StepBlend()[1].weight, 0.05f * 4.0f, 1e-5f);
}

// A caller stepping many layers reads the difficulty's share of the skill
// speed once and passes it: every move the step times, the primary, the
// secondary of a blend and the step blend's entries, runs at that share,
// whatever the difficulty says.
TEST_F(MoveQueueTest, TheSkillShareACallerPassesTimesEveryMoveOfTheStep) {
  for (const float share : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(share);
    // Skilled has speed 0.5 and skillSpeedCoef 3. The share scales what the coefficient adds above
    // 1, so shares of 0, 0.5 and 1 give 0.5, 1 and 1.5 cycles a second.
    const float speed = 0.5f * (1.0f + 2.0f * share);
    // A new queue for each share starts with no step velocity and an empty step blend. A reused
    // one would carry the last round's velocity into the check.
    MoveQueue fresh{10};
    MoveState alone;
    fresh.SwitchMove(alone, Id("skilled"), Ref<ActionContextBase>());
    result = MoveStepResult();
    fresh.Advance(alone, *type, 0.1f, 1.0f, result, passedEnd, true, nullptr, share);
    EXPECT_NEAR(alone.primary.dtime, speed * 0.1f, 1e-6f);
    // One entry: its weight cancels, the velocity aims at the step's x
    // times the speed, within the step's change limit.
    EXPECT_NEAR(fresh.StepVelocity().x, speed, 1e-5f);

    MoveQueue blending{10};
    MoveState blend;
    blending.SwitchMove(blend, Id("stand"), Ref<ActionContextBase>());
    // No transition reaches Skilled, so the blend is put together by hand, with progress and
    // factor agreeing through MoveEase. Stand has no skill coefficient, so the secondary's dtime
    // is the one that shows the share.
    blend.secondary.move = Id("skilled");
    blend.blendProgress = 0.5f;
    blend.primaryFactor = MoveEase(0.5f);
    result = MoveStepResult();
    blending.Advance(blend, *type, 0.1f, 1.0f, result, passedEnd, false, nullptr, share);
    EXPECT_NEAR(blend.secondary.dtime, speed * 0.1f, 1e-6f);
  }
}

TEST_F(MoveQueueTest, TerminalMovesRefuseAndUnreachableMovesLeaveTheMovesAlone) {
  Play("Stand", 0.5f);
  EXPECT_FALSE(Want("Hooked")) << "no transition reaches it";
  EXPECT_TRUE(queue.GetPath().Empty());
  EXPECT_EQ(state.primary.move, Id("stand"));
  ASSERT_TRUE(Want("Die"));
  // Stand to Die is a simple transition: this step takes Stand from 0.5 past its end, and the next
  // one makes the change.
  Step(0.6f);
  Step(0.0f);
  ASSERT_EQ(state.primary.move, Id("die"));
  EXPECT_FALSE(Want("Stand"));
  EXPECT_EQ(queue.GetFinalMove(state), Id("die"));
}

TEST_F(MoveQueueTest, ContextsBeginFinishAndAnswerInTheQueuesOrder) {
  const Ref<TestContext> jump = new TestContext(4);
  jump->value = 7;
  jump->flag = true;
  Play("Stand", 0.95f);
  ASSERT_TRUE(Want("Jump", jump.Get()));
  // Jump is still waiting while Stand plays, yet the layer already answers with the values of the
  // queued context and with the name of the move it is heading for.
  EXPECT_EQ(queue.GetActionValue(state), 7) << "from the path";
  EXPECT_TRUE(queue.GetActionFlag(state));
  EXPECT_STREQ(queue.GetFinalMoveName(state, *type), "jump");
  // The first step finishes Stand and the second starts Jump. The context hears begin at that
  // point, not when it was queued.
  Step(0.1f);
  Step(0.1f);
  ASSERT_EQ(state.primary.move, Id("jump"));
  EXPECT_EQ(jump->events, std::vector<std::string>{"begin"});
  EXPECT_TRUE(queue.HasContext(state, 4, false));
  Step(1.0f);
  EXPECT_TRUE(state.finished);
  // The finished context travels out in the step's result and the primary lets go of it, so it is
  // not handed out again by a later step.
  EXPECT_EQ(result.finishedContext.Get(), jump.Get()) << "the finished move hands its context on";
  EXPECT_EQ(state.primary.context.Get(), nullptr);

  const Ref<TestContext> first = new TestContext(1);
  const Ref<TestContext> second = new TestContext(2);
  queue.AddFinishRequest(MoveRequest(Id("walk"), first.Get()));
  queue.AddFinishRequest(MoveRequest(Id("run"), second.Get()));
  // Reaches the pending request alone; the second one is still waiting behind it. The update then
  // moves Run up into the pending place.
  queue.NotifyFinishRequest(nullptr);
  EXPECT_EQ(first->events, std::vector<std::string>{"finish"});
  queue.UpdateFinishRequests();
  EXPECT_EQ(queue.PendingFinishRequest().move, Id("run"));
  // With no requests left, the pending request falls back to the move last reported, so the order
  // matters: report, clear, update.
  queue.SetReportedMove(Id("walk"));
  queue.ClearFinishRequests();
  queue.UpdateFinishRequests();
  EXPECT_EQ(queue.PendingFinishRequest().move, Id("walk")) << "the last reported move";
}

TEST_F(MoveQueueTest, ARequestTheLayerDropsIsCancelledOnceAndOneItKeepsIsNot) {
  using Events = std::vector<std::string>;
  // Asking for the playing move again empties the queue.
  Play("Stand", 0.5f);
  const Ref<TestContext> queued = new TestContext(1);
  ASSERT_TRUE(Want("Jump", queued.Get()));
  // Stand is what already plays, so there is nowhere to go and the path is emptied; the dropped
  // Jump hears its cancel straight away.
  ASSERT_TRUE(Want("Stand"));
  EXPECT_EQ(queued->events, Events{"cancel"});

  // A new plan replaces the queued one: only the left-out request hears it.
  const Ref<TestContext> replaced = new TestContext(2);
  const Ref<TestContext> planned = new TestContext(3);
  ASSERT_TRUE(Want("Jump", replaced.Get()));
  ASSERT_TRUE(Want("Walk", planned.Get()));
  EXPECT_EQ(replaced->events, Events{"cancel"});
  EXPECT_TRUE(planned->events.empty());
  // Asking for the queued move again keeps the queued context and drops
  // the new one.
  const Ref<TestContext> again = new TestContext(4);
  ASSERT_TRUE(Want("Walk", again.Get()));
  EXPECT_EQ(again->events, Events{"cancel"});
  EXPECT_TRUE(planned->events.empty());
  ASSERT_FALSE(queue.GetPath().Empty());
  EXPECT_EQ(queue.GetPath()[queue.GetPath().Size() - 1].context.Get(), planned.Get());
  // Handing the last queued request another context cancels its own.
  const Ref<TestContext> handedOn = new TestContext(8);
  queue.SetLastContext(handedOn.Get());
  EXPECT_EQ(planned->events, Events{"cancel"});
  // The log is emptied so that the later check on this context can show that nothing more reached
  // it. Handing the context back puts it on the queue again.
  planned->events.clear();
  queue.SetLastContext(planned.Get());
  EXPECT_EQ(handedOn->events, Events{"cancel"});

  // A performed context is not cancelled; the switch's own context begins.
  planned->performed = true;
  const Ref<TestContext> own = new TestContext(5);
  // The switch throws the queue away together with the planned request. Marked as performed, that
  // context hears nothing, while the new one is told to begin.
  Play("Run", 0.0f, own.Get());
  EXPECT_TRUE(planned->events.empty());
  EXPECT_EQ(own->events, Events{"begin"});
  EXPECT_TRUE(queue.GetPath().Empty());

  // A request the layer refuses: an unreachable move, and any move once the
  // primary is terminal.
  Play("Stand", 0.5f);
  const Ref<TestContext> unreachable = new TestContext(6);
  EXPECT_FALSE(Want("Hooked", unreachable.Get()));
  EXPECT_EQ(unreachable->events, Events{"cancel"});
  Play("Die", 0.0f);
  const Ref<TestContext> late = new TestContext(7);
  EXPECT_FALSE(Want("Stand", late.Get()));
  EXPECT_EQ(late->events, Events{"cancel"});
  EXPECT_EQ(own->events, Events{"begin"}) << "a replaced playing move is not a dropped request";
}

// On its cancel it asks for its move again.
class InsistingContext final : public ActionContextBase {
 public:
  // Keeps a reference to the function, not a copy, because the function creates further contexts
  // of this kind that refer to it in turn. The function must outlive them all.
  explicit InsistingContext(const std::function<void()>& again) : again_(again) {}
  void OnCancel() override { again_(); }
  LSError Serialize(ParamArchive&) override { return LSOK; }

 private:
  const std::function<void()>& again_;
};

TEST_F(MoveQueueTest, ARequestACancelAsksForAndTheLayerDropsIsLetGoWithoutAnotherCancel) {
  int32_t cancels = 0;
  // Declared before it is assigned, since the lambda needs the variable's own name to build the
  // next context around it.
  std::function<void()> again;
  again = [&] {
    ++cancels;
    Want("Stand", new InsistingContext(again));
  };
  Play("Die", 0.0f);
  // Die refuses the request, the cancel asks once more from inside that call, and the new request
  // is refused too. If that one also heard a cancel, the calls would nest without end; the counter
  // at 1 shows that they stop.
  EXPECT_FALSE(Want("Stand", new InsistingContext(again)));
  EXPECT_EQ(cancels, 1) << "the terminal move refuses each again; only the first hears it";
}

TEST_F(MoveQueueTest, CancellingAFinishRequestTakesThePendingOneElseTheFirstWaitingWithAContext) {
  using Events = std::vector<std::string>;
  const Ref<TestContext> pending = new TestContext(1);
  const Ref<TestContext> waiting = new TestContext(2);
  const Ref<TestContext> last = new TestContext(3);
  queue.AddFinishRequest(MoveRequest(Id("walk"), pending.Get()));
  // A request without a context has nobody to tell, so cancelling passes over it and it keeps its
  // place in the line.
  queue.AddFinishRequest(MoveRequest(Id("run")));
  queue.AddFinishRequest(MoveRequest(Id("jump"), waiting.Get()));
  queue.AddFinishRequest(MoveRequest(Id("land"), last.Get()));
  queue.CancelFinishRequest();
  EXPECT_EQ(pending->events, Events{"cancel"});
  // The pending request loses its context through the cancel. That is why the next call goes on to
  // the waiting ones, where it passes over Run and takes Jump.
  EXPECT_FALSE(queue.PendingFinishRequest().context);
  queue.CancelFinishRequest();
  EXPECT_EQ(waiting->events, Events{"cancel"});
  EXPECT_TRUE(last->events.empty());
  // Run and Land are left: the cancelled Jump was taken out of the list, the request without a
  // context was not.
  ASSERT_EQ(queue.WaitingFinishRequests().Size(), 2);
  EXPECT_EQ(queue.WaitingFinishRequests()[0].move, Id("run")) << "a request without a context stays";
  // Clearing cancels what is left; a switch at once cancels the queue too.
  queue.ClearFinishRequests();
  EXPECT_EQ(last->events, Events{"cancel"});
  Play("Stand", 0.5f);
  const Ref<TestContext> queued = new TestContext(4);
  ASSERT_TRUE(Want("Jump", queued.Get()));
  // Reset puts Walk in place at once and gives up the queued Jump, whose context must hear of it
  // just as it does on a replaced plan.
  queue.Reset(state, *type, MoveRequest(Id("walk")));
  EXPECT_EQ(queued->events, Events{"cancel"});
  EXPECT_EQ(pending->events, Events{"cancel"}) << "each once";
}

// A loading archive over what a save archive wrote.
ParamClass& SavedRoot(const ParamArchive& archive) {
  // The cast is unchecked and relies on the save archive keeping its current class as a
  // ParamClassEntry. The result is a reference into the saved data, so the archive has to stay
  // alive while it is used.
  return *static_cast<const ParamClassEntry*>(archive.GetCurrentClass())->GetEntry()->GetClassInterface();
}

// Reads straight from the given class, which must outlive the archive. Loading runs in passes, and
// the caller picks which one this archive performs.
std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(ParamClass& root, int32_t pass) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(pass);
  return load;
}

TEST_F(MoveQueueTest, ALayerSavesUnderItsPrefixAndEachPlaybackKeepsItsContext) {
  // Needed for the loading half: without an installed factory the saved contexts would be left
  // out.
  TestContexts contexts;
  Play("Walk", 0.25f, new TestContext(1));
  state.secondary.SetMove(MoveRequest(Id("stand"), new TestContext(2)), false);
  state.secondary.time = 0.5f;
  state.primaryFactor = 0.5f;
  state.finished = true;
  // A second layer with other values goes into the same archive. The prefixes move and gesture are
  // all that keeps the entries of the two apart.
  MoveQueue gestures(-1);
  MoveState gestureState;
  gestures.SwitchMove(gestureState, Id("run"), new TestContext(3));

  ParamArchiveSave save(1);
  ASSERT_EQ(queue.Serialize(state, "move", type, save), LSOK);
  ASSERT_EQ(gestures.Serialize(gestureState, "gesture", type, save), LSOK);
  ParamClass& root = SavedRoot(save);
  EXPECT_STREQ(root.FindEntry("movePrimaryid")->GetValueString().CStr(), "walk");
  EXPECT_FLOAT_EQ(root.FindEntry("movePrimaryTime")->GetFloat(), 0.25f);
  EXPECT_TRUE(root.FindEntry("moveFinished")->GetBool());
  EXPECT_EQ(root.FindEntry("moveDefaultUpDegree")->GetInt(), 10);
  EXPECT_FALSE(root.FindEntry("movePrimaryDTime")) << "a default is not written";
  EXPECT_EQ(root.FindEntry("gestureDefaultUpDegree")->GetInt(), -1);
  EXPECT_TRUE(root.FindEntry("movePrimarycontext"));
  EXPECT_TRUE(root.FindEntry("moveSecondarycontext"));
  // Each context is saved under its playback's own prefixed name, so no class with the bare name
  // is written.
  EXPECT_FALSE(root.FindEntry("context"));

  // Both queues start with a default up degree of 0, so the 10 and the -1 checked below can have
  // come from the archive alone.
  MoveQueue loadedQueue(0);
  MoveState loaded;
  MoveQueue loadedGestures(0);
  MoveState loadedGesture;
  // Both passes go over the same queues and states, each with a new archive on the same data, and
  // the results are checked after the second.
  for (int32_t pass : {1, 2}) {
    const auto load = LoadFrom(root, pass);
    ASSERT_EQ(loadedQueue.Serialize(loaded, "move", type, *load), LSOK);
    ASSERT_EQ(loadedGestures.Serialize(loadedGesture, "gesture", type, *load), LSOK);
  }
  EXPECT_EQ(loaded.primary.move, Id("walk"));
  EXPECT_FLOAT_EQ(loaded.primary.time, 0.25f);
  EXPECT_EQ(loaded.secondary.move, Id("stand"));
  EXPECT_FLOAT_EQ(loaded.primaryFactor, 0.5f);
  EXPECT_EQ(loadedQueue.DefaultUpDegree(), 10);
  EXPECT_EQ(loadedGestures.DefaultUpDegree(), -1);
  // Turns a missing context into 0, which none of the saved ids uses, so a lost context fails the
  // comparison instead of crashing the test.
  const auto idOf = [](const Ref<ActionContextBase>& context) { return context ? context->GetFunction() : 0; };
  EXPECT_EQ(idOf(loaded.primary.context), 1);
  EXPECT_EQ(idOf(loaded.secondary.context), 2);
  EXPECT_EQ(idOf(loadedGesture.primary.context), 3);
  EXPECT_EQ(idOf(loadedGesture.secondary.context), 3) << "switched with the same context";
}

TEST_F(MoveQueueTest, AnOlderSavesOneContextGoesToTheMainPrimaryOnly) {
  TestContexts contexts;
  ParamFile file;
  // Written by hand in the older form: three moves but a single class named context, without a
  // prefix to say which playback it belongs to.
  ParseInto(file, R"(version = 1; movePrimaryid = "walk"; moveSecondaryid = "stand"; gesturePrimaryid = "run";
                     class context { type = "test"; id = 9; };)");
  const auto load = LoadFrom(file, 1);
  MoveQueue main(0);
  MoveState mainState;
  MoveQueue gestures(0);
  MoveState gestureState;
  ASSERT_EQ(main.Serialize(mainState, "move", type, *load), LSOK);
  ASSERT_EQ(gestures.Serialize(gestureState, "gesture", type, *load), LSOK);
  ASSERT_NE(mainState.primary.context.Get(), nullptr);
  EXPECT_EQ(mainState.primary.context->GetFunction(), 9);
  // The one context must not be handed to each playback that asks, or several moves would share
  // it. The primary saved under the prefix move gets it; the secondary and the gesture layer get
  // none.
  EXPECT_EQ(mainState.secondary.context.Get(), nullptr);
  EXPECT_EQ(gestureState.primary.context.Get(), nullptr);
  EXPECT_EQ(gestureState.primary.move, Id("run"));
}

TEST_F(MoveQueueTest, WithoutAContextFactoryASavedContextIsNotRestoredAndSaysSo) {
  ParamFile file;
  // No factory is installed in this test, so the type name in the text is never turned into an
  // object; it comes back in the logged line.
  ParseInto(file, R"(version = 1; movePrimaryid = "walk"; class movePrimarycontext { type = "drink"; };)");
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  MoveState loaded;
  // The layer still loads with success and keeps its move: a context that cannot be restored costs
  // the context, not the save. The temporary archive lives until the end of this statement, which
  // is long enough for the call.
  ASSERT_EQ(queue.Serialize(loaded, "move", type, *LoadFrom(file, 1)), LSOK);
  EXPECT_EQ(loaded.primary.move, Id("walk"));
  EXPECT_EQ(loaded.primary.context.Get(), nullptr);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Action context of type drink not restored: no action contexts are installed"});
}

}  // namespace
}  // namespace moves_test

// The headless client's controls as the server's player controller reads
// them: each control recorded through the client's networked input, over
// the wire, replayed step by step on the server, and read by the player's
// input controller under the action and query it uses.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/input_actions.h"
#include "game/characters/player/vorn_player_input_controller.h"
#include "network/manager/input_steppable.h"
#include "network/manager/network_input.h"
#include "tools/headless_client/headless_input.h"

namespace headless_input_test {
namespace {

// Goes both to Replay and to the controller's Update. ControlsWorld ignores the player number it
// is asked about, so the same character answers for whichever value is used here.
constexpr int32_t kControlsPlayer = 5;
// The controller's time step and the length the character reports for a fixed step. The expected
// yaw values are a turn rate times this.
constexpr float kStepSeconds = 1.0f / 60.0f;

// What the player controller read in one replayed step.
struct ReadStep {
  // GetMovement fills speed and direction through references. Speed carries no sign: walking back
  // reads as 2 with direction z at -1.
  float speed = 0.0f;
  Vector3 direction;
  int32_t stance = 0;
  float yaw = 0.0f;
  bool defaultAction = false;
  // The trigger's press and release edges, as the soldier reads them.
  bool pressed = false;
  bool released = false;
};

// The player's new character: its counter not set until its first step.
class ControlledCharacter final : public SteppedEntity {
 public:
  int32_t StepCounter() const override { return counter; }
  void SetStepCounter(int32_t step) override { counter = step; }
  // Called once for a replayed step, so the length of steps counts the replays. Update has to run
  // before the getters, which read what it took from the input.
  void SimulateStep() override {
    controller.Update(*input, kControlsPlayer, kStepSeconds);
    ReadStep& read = steps.emplace_back();
    controller.GetMovement(read.speed, read.direction);
    read.stance = controller.GetStanceRequest();
    read.yaw = controller.GetAimChange().yaw;
    read.defaultAction = controller.IsDefaultAction();
    // Read straight from the input and not through the controller: query 0 answers in the step the
    // trigger goes down, query 1 in the step it comes up.
    read.pressed = input->Keyed(input_action::kDefaultAction, 0) != 0;
    read.released = input->Keyed(input_action::kDefaultAction, 1) != 0;
    // Cleared only after the stance has been stored above; clearing first would lose the request
    // from the record.
    controller.ClearStanceRequest();
  }
  float FixedStepSeconds() const override { return kStepSeconds; }
  bool IsSteppedByPlayer(int32_t) const override { return true; }
  bool ControllerSendsState() const override { return false; }
  void SendBacktrackingState(int32_t) override {}
  ActionStart StartAction(int32_t, const InputAction&, bool) override { return ActionStart::kRefused; }

  // Below step 0, so the session's first batch is a new step for the character. It is 0 after that
  // batch and 9 after ten of them.
  int32_t counter = -1;
  // Not owned. SimulateStep dereferences it without a check, so it must be set before the first
  // replay, and the remote must live as long as steps are replayed.
  NetworkInputRemote* input = nullptr;
  VornPlayerInputController controller;
  std::vector<ReadStep> steps;
};

// The smallest world a replay can run in: the person and the controlled entity are one character
// on foot, with empty hands and no objects or actions around it.
class ControlsWorld final : public IInputSteppable {
 public:
  SteppedEntity* PersonOf(int32_t) override { return &character; }
  SteppedEntity* ControlledBy(int32_t) override { return &character; }
  NetworkId PersonId(int32_t) override { return {}; }
  NetworkId ControlledId(int32_t) override { return {}; }
  NetworkId HandsItem(int32_t) override { return {}; }
  bool InVehicle(int32_t) override { return false; }
  bool Exists(const NetworkId&) override { return false; }
  void ListActions(int32_t, const NetworkId&, std::vector<OfferedAction>&) override {}
  std::optional<Vector3> PersonPosition(int32_t) override { return std::nullopt; }
  void SurfaceActions(int32_t, const std::string&, const Vector3&, std::vector<OfferedAction>&) override {}

  ControlledCharacter character;
};

// The client's side of one session: the controls, the recording and the
// steps numbered from 0 as after the server selected the person.
class ControlsSession {
 public:
  // One input step of the controls as the headless client sends it; the
  // batch crosses the wire and the server replays it.
  void Step(ControlsWorld& world, NetworkInputRemote& remote) {
    // The order matters: the controls are recorded, the batch is built from that recording, and
    // only then is the recording cleared, so the next batch starts without this step's records.
    controls.RecordStep(local_);
    // The batch takes the number before the increment: 0 for the first call, 1 for the second.
    const InputBatch batch = local_.BuildBatch(step_++);
    local_.ClearCurrent();
    size_t cut = 0;
    remote.Receive(DecodeInputBatch(EncodeInputBatch(batch), NetworkInputLocal::kMaxRecordsPerMessage, cut));
    // The records of one step have to fit the message limit, or a control could go missing before
    // the replay.
    EXPECT_EQ(cut, 0u);
    // The server's clock moves with the client's steps.
    remote.Replay(world, kControlsPlayer, nowMs_);
    // A step lasts 16.67 ms, rounded up here so that the server's clock does not fall behind: 60
    // steps move it 1020 ms for 1000 ms of input.
    nowMs_ += 17;
  }

  HeadlessInput controls;

 private:
  // Built from controls, which therefore has to be declared before it.
  NetworkInputLocal local_{controls};
  int32_t step_ = 0;
  uint64_t nowMs_ = 1000;
};

class HeadlessInputTest : public testing::Test {
 protected:
  HeadlessInputTest() { world_.character.input = &remote_; }
  // Needs at least one replayed step, as back() on an empty vector is undefined.
  const ReadStep& Last() const { return world_.character.steps.back(); }

  ControlsWorld world_;
  NetworkInputRemote remote_;
  ControlsSession session_;
};

TEST_F(HeadlessInputTest, TheFirstStepOfANewCharacterIsReplayedNotJumped) {
  session_.controls.Move(1.0f, 0.0f);
  session_.Step(world_, remote_);
  ASSERT_EQ(world_.character.steps.size(), 1u) << "step 0 is the character's first step";
  EXPECT_EQ(world_.character.counter, 0);
  for (int i = 0; i < 9; ++i) session_.Step(world_, remote_);
  EXPECT_EQ(world_.character.steps.size(), 10u) << "one replayed step per input step";
  EXPECT_EQ(world_.character.counter, 9);
}

TEST_F(HeadlessInputTest, EachControlReachesThePlayerControllerUnderItsActionAndQuery) {
  // The first five values are set on the controls and the rest are expected from the controller.
  // The stance serves as both.
  struct Case {
    const char* what;
    float forward, side, turn;
    int32_t stance;
    bool trigger;
    float speed;
    Vector3 direction;
    float yawPerStep;
    bool defaultAction;
  };
  // Forward 1 and side -1 have length 1.414, so the unit direction has 0.7071 on each axis.
  const float diagonal = std::sqrt(0.5f);
  const Case cases[] = {
      {"forward runs", 1.0f, 0.0f, 0.0f, 0, false, 2.0f, {0, 0, 1}, 0.0f, false},
      {"back", -1.0f, 0.0f, 0.0f, 0, false, 2.0f, {0, 0, -1}, 0.0f, false},
      {"the side comes from the turn actions", 0.0f, 1.0f, 0.0f, 0, false, 2.0f, {1, 0, 0}, 0.0f, false},
      {"left and forward", 1.0f, -1.0f, 0.0f, 0, false, 2.0f, {-diagonal, 0, diagonal}, 0.0f, false},
      {"a small push stands", 0.05f, 0.0f, 0.0f, 0, false, 0.0f, {0, 0, 1}, 0.0f, false},
      {"the quantised aim axis turns", 0.0f, 0.0f, 1.0f, 0, false, 0.0f, {0, 0, 0}, kStepSeconds, false},
      {"a negative rate turns left", 0.0f, 0.0f, -0.5f, 0, false, 0.0f, {0, 0, 0}, -0.5f * kStepSeconds, false},
      {"crouch", 0.0f, 0.0f, 0.0f, HeadlessInput::kCrouchRequest, false, 0.0f, {0, 0, 0}, 0.0f, false},
      {"prone", 0.0f, 0.0f, 0.0f, HeadlessInput::kProneRequest, false, 0.0f, {0, 0, 0}, 0.0f, false},
      {"the trigger", 0.0f, 0.0f, 0.0f, 0, true, 0.0f, {0, 0, 0}, 0.0f, true},
  };
  // Each case gets its own world, remote and session, so no held control, step number or counter
  // carries over from the case before.
  for (const Case& c : cases) {
    ControlsWorld world;
    NetworkInputRemote remote;
    world.character.input = &remote;
    ControlsSession session;
    session.controls.Move(c.forward, c.side);
    session.controls.Turn(c.turn);
    session.controls.Stance(c.stance);
    session.controls.DefaultAction(c.trigger);
    session.Step(world, remote);
    ASSERT_EQ(world.character.steps.size(), 1u) << c.what;
    const ReadStep& read = world.character.steps.back();
    EXPECT_FLOAT_EQ(read.speed, c.speed) << c.what;
    // A direction means nothing while standing, so the one listed for the small push is not
    // compared.
    if (c.speed > 0.0f) {
      EXPECT_NEAR(read.direction.x, c.direction.x, 1e-5f) << c.what;
      EXPECT_NEAR(read.direction.z, c.direction.z, 1e-5f) << c.what;
    }
    // Both turn rates are whole multiples of 1/256, so quantising leaves them exact: -0.5 gives
    // -0.5 / 60, about -0.00833 a step.
    EXPECT_NEAR(read.yaw, c.yawPerStep, 1e-6f) << c.what;
    EXPECT_EQ(read.stance, c.stance) << c.what;
    EXPECT_EQ(read.defaultAction, c.defaultAction) << c.what;
  }
}

TEST_F(HeadlessInputTest, AStanceIsActiveForOneStepAndAHeldTriggerStaysHeld) {
  session_.controls.Stance(HeadlessInput::kStandRequest);
  session_.controls.DefaultAction(true);
  // The controls are set once and not touched between the three steps: the stance shows in the
  // first only, while the trigger stays down until it is set to false.
  for (int i = 0; i < 3; ++i) session_.Step(world_, remote_);
  ASSERT_EQ(world_.character.steps.size(), 3u);
  EXPECT_EQ(world_.character.steps[0].stance, HeadlessInput::kStandRequest);
  EXPECT_EQ(world_.character.steps[1].stance, 0);
  EXPECT_EQ(world_.character.steps[2].stance, 0);
  for (const ReadStep& read : world_.character.steps) EXPECT_TRUE(read.defaultAction);
  session_.controls.DefaultAction(false);
  session_.Step(world_, remote_);
  EXPECT_FALSE(Last().defaultAction);
}

TEST_F(HeadlessInputTest, ATriggerHeldForThreeStepsIsPressedInTheFirstAndReleasedInTheFourth) {
  session_.controls.DefaultAction(true);
  for (int i = 0; i < 3; ++i) session_.Step(world_, remote_);
  session_.controls.DefaultAction(false);
  // The second step with the trigger up shows that the release is an edge too: it reads true at
  // index 3 and false again at index 4.
  for (int i = 0; i < 2; ++i) session_.Step(world_, remote_);
  std::vector<bool> pressed;
  std::vector<bool> released;
  for (const ReadStep& read : world_.character.steps) {
    pressed.push_back(read.pressed);
    released.push_back(read.released);
  }
  EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(released, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(HeadlessInputTest, AnAimRateIsQuantisedToTheStepTheServerSees) {
  // 0.3 is not a multiple of 1/256: the server reads 77/256.
  session_.controls.Turn(0.3f);
  session_.Step(world_, remote_);
  // 0.3 * 256 is 76.8, which rounds to 77, so the rate becomes 0.30078 and the yaw about 0.005013
  // instead of 0.005.
  EXPECT_FLOAT_EQ(Last().yaw, 77.0f / 256.0f * kStepSeconds);
}

}  // namespace
}  // namespace headless_input_test

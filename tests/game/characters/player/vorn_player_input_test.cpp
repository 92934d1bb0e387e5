// The player character's input controller over a player's replayed network
// input: the movement direction and speed chosen from the actions, the
// stance request kept until the frame clears it, the aim change and the
// heading it turns (not during free look), lean and shoulder, the raise
// toggle, and values from the client held to the soldier's ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

#include "game/characters/input_actions.h"
#include "game/characters/player/vorn_player_input_controller.h"
#include "network/manager/network_input.h"

namespace vorn_player_input_test {
namespace {

namespace ia = input_action;
// Each test builds frames of input, sends them through the batch encoding and decoding into a
// server-side input object, and checks what the controller makes of them. A frame becomes one
// record, which is received, stepped to and handed to Update with the player number and the frame
// time. The fixture keeps one input object and one controller for a whole test, so its frames
// build on each other and a getter describes the frames fed so far. The table of movement cases
// instead makes a controller per case.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// A player of its own: the soldier input says a non-finite value once per
// player, and the soldier tests count that line for theirs.
constexpr int32_t kPlayer = 4242;

// One frame of a player's input as the client records it.
struct PlayerFrame {
  // Tests fill a frame by position, so the member order matters: {{{action, 1.0f}}} is an analog
  // value, while {{}, {}, {action}} is an activation.
  std::map<int32_t, float> values = {};
  // Sent as quantized values, which have a narrower range than the analog ones.
  std::map<int32_t, float> axes = {};
  std::vector<int32_t> active = {};
};

// The server's copy of the player's input, fed one recorded batch per
// frame through the message coding.
class ReplayedPlayerInput {
 public:
  // Every frame is sent as step 1 to an input object that was just reset, so none depends on the
  // steps received before it. The returned reference is to the member, which the next call
  // changes.
  NetworkInputRemote& Feed(const PlayerFrame& frame) {
    remote_.Reset();
    InputBatch batch;
    batch.step = 1;
    InputRecord record;
    for (const auto& [action, value] : frame.values) record.analog[action] = value;
    for (const auto& [action, value] : frame.axes) record.quantized[action] = value;
    for (const int32_t action : frame.active) record.digital[action] = 1;
    batch.records.push_back(record);
    size_t cut = 0;
    remote_.Receive(DecodeInputBatch(EncodeInputBatch(batch), 60, cut));
    // If the batch yields no input, the object is returned as the reset left it.
    if (remote_.NextInput()) remote_.StepInput(-1);
    return remote_;
  }

 private:
  NetworkInputRemote remote_;
};

class PlayerInputTest : public ::testing::Test {
 protected:
  // Returns the result of Update, which the free look test compares as the heading. Aim tests pass
  // a longer dt so that rate times time gives round numbers.
  float Frame(const PlayerFrame& frame, float dt = 1.0f / 60.0f) {
    return controller_.Update(input_.Feed(frame), kPlayer, dt);
  }
  float Speed() const {
    // No movement gives -1, so a speed that GetMovement left unset would show.
    float speed = -1.0f;
    Vector3 direction;
    controller_.GetMovement(speed, direction);
    return speed;
  }
  Vector3 Direction() const {
    float speed = -1.0f;
    Vector3 direction;
    controller_.GetMovement(speed, direction);
    return direction;
  }

  ReplayedPlayerInput input_;
  VornPlayerInputController controller_;
};

TEST_F(PlayerInputTest, TheDirectionIsTheUnitSumOfTheMoveActionsAndTheSpeedComesFromTheGaitActions) {
  struct Case {
    const char* what;
    PlayerFrame frame;
    Vector3 direction;
    float speed;
  };
  // Two full perpendicular actions sum to (1, 1), of length sqrt(2), so each component is 1 /
  // sqrt(2), about 0.707.
  const float diagonal = std::sqrt(0.5f);
  // The speeds are 0 for standing, 1 walk, 2 run and 3 sprint. Direction and speed are separate
  // results: under the dead zone the direction is still forward while the speed is 0, and opposite
  // actions give a zero direction, not a division by zero length.
  const Case cases[] = {
      {"diagonal at full value", {{{ia::kMoveForward, 1.0f}, {ia::kTurnRight, 1.0f}}}, {diagonal, 0.0f, diagonal}, 2.0f},
      {"back and left", {{{ia::kMoveBack, 1.0f}, {ia::kTurnLeft, 1.0f}}}, {-diagonal, 0.0f, -diagonal}, 2.0f},
      {"a slight push is its direction, the speed still from the gait",
       {{{ia::kMoveForward, 0.2f}}}, {0.0f, 0.0f, 1.0f}, 2.0f},
      {"below the dead zone nothing moves", {{{ia::kMoveForward, 0.05f}}}, {0.0f, 0.0f, 1.0f}, 0.0f},
      {"turbo sprints", {{{ia::kMoveForward, 1.0f}, {ia::kTurbo, 1.0f}}}, {0.0f, 0.0f, 1.0f}, 3.0f},
      {"the run toggle sprints", {{{ia::kMoveForward, 1.0f}}, {}, {ia::kWalkRunToggle}}, {0.0f, 0.0f, 1.0f}, 3.0f},
      {"the temporary walk walks", {{{ia::kMoveForward, 1.0f}, {ia::kWalkRunTemp, 1.0f}}}, {0.0f, 0.0f, 1.0f}, 1.0f},
      {"toggle and temporary walk cancel", {{{ia::kMoveForward, 1.0f}, {ia::kWalkRunTemp, 1.0f}}, {}, {ia::kWalkRunToggle}},
       {0.0f, 0.0f, 1.0f}, 2.0f},
      {"opposite actions cancel", {{{ia::kMoveForward, 1.0f}, {ia::kMoveBack, 1.0f}}}, {0.0f, 0.0f, 0.0f}, 0.0f},
  };
  for (const Case& c : cases) {
    // A gait toggle kept from one case would change the next: with it on, the temporary walk would
    // give 2 instead of 1.
    VornPlayerInputController fresh;
    fresh.Update(input_.Feed(c.frame), kPlayer, 1.0f / 60.0f);
    float speed = -1.0f;
    Vector3 direction;
    fresh.GetMovement(speed, direction);
    EXPECT_NEAR(direction.x, c.direction.x, 1e-3f) << c.what;
    EXPECT_EQ(direction.y, 0.0f) << c.what;
    EXPECT_NEAR(direction.z, c.direction.z, 1e-3f) << c.what;
    EXPECT_EQ(speed, c.speed) << c.what;
  }
}

TEST_F(PlayerInputTest, AStanceRequestStaysForTheFrameUntilClearedAndTheFirstActiveStanceWins) {
  Frame({{}, {}, {ia::kCrouch}});
  EXPECT_EQ(controller_.GetStanceRequest(), HumanInputController::kCrouched);
  Frame({});
  EXPECT_EQ(controller_.GetStanceRequest(), HumanInputController::kCrouched) << "kept until the frame ends";
  controller_.ClearStanceRequest();
  Frame({});
  EXPECT_EQ(controller_.GetStanceRequest(), HumanInputController::kNoStance) << "gone the next frame";
  // Prone is listed first and standing still wins, so the precedence is the controller's own and
  // not the order of activation.
  Frame({{}, {}, {ia::kProne, ia::kStand, ia::kCrouch}});
  EXPECT_EQ(controller_.GetStanceRequest(), HumanInputController::kErect);
  // Without this the request to stand would still be there and hide what the analog value does.
  controller_.ClearStanceRequest();
  Frame({{{ia::kProne, 1.0f}}});
  EXPECT_EQ(controller_.GetStanceRequest(), HumanInputController::kNoStance) << "an analog value is no activation";
}

TEST_F(PlayerInputTest, TheAimAxisTurnsTheHeadingByItsRateExceptDuringFreeLook) {
  // An axis of 3 is 3 rad/s, not a value held to [-1, 1].
  Frame({{}, {{ia::kAimRight, 3.0f}}}, 0.5f);
  EXPECT_FLOAT_EQ(controller_.GetAimChange().yaw, 1.5f);
  EXPECT_NEAR(controller_.GetHeading(), kTwoPi - 1.5f, 1e-5f) << "turning right lowers the heading, wrapped";
  // -3 rad/s over 0.5 s undoes the first turn and brings the heading back to a full circle, which
  // reads 0. The pitch is 2 * 0.5 = 1.
  Frame({{}, {{ia::kAimRight, -3.0f}, {ia::kAimUp, 2.0f}}}, 0.5f);
  EXPECT_NEAR(controller_.GetHeading(), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(controller_.GetAimChange().pitch, 1.0f);

  const float before = Frame({{}, {{ia::kAimRight, 1.0f}}}, 0.25f);
  // The yaw change is 2 * 0.25 = 0.5, yet the heading must equal the one from the frame before.
  const float held = Frame({{{ia::kLookAround, 1.0f}}, {{ia::kAimRight, 2.0f}}}, 0.25f);
  EXPECT_TRUE(controller_.CameraIsFreeLook());
  EXPECT_FLOAT_EQ(held, before) << "free look keeps the heading";
  EXPECT_FLOAT_EQ(controller_.GetAimChange().yaw, 0.5f) << "the cameras still get the yaw change";
  Frame({{{ia::kLookAround, 0.5f}}}, 0.25f);
  EXPECT_FALSE(controller_.CameraIsFreeLook()) << "free look needs more than half";
  // Each frame adds 0.5 rad, 25 rad in all, so the heading passes the full circle several times
  // and must be wrapped each time.
  for (int i = 0; i < 50; ++i) Frame({{}, {{ia::kAimRight, -5.0f}}}, 0.1f);
  EXPECT_GE(controller_.GetHeading(), 0.0f);
  EXPECT_LT(controller_.GetHeading(), kTwoPi);
}

TEST_F(PlayerInputTest, TheClientsValuesAreHeldToTheSoldiersRangesNeverToOne) {
  // With a dt of one second the aim change equals the rate that was accepted.
  Frame({{}, {{ia::kAimRight, 1000.0f}}}, 1.0f);
  EXPECT_FLOAT_EQ(controller_.GetAimChange().yaw, 128.0f) << "an axis is held to its 16-bit range";
  Frame({{{ia::kMoveForward, std::numeric_limits<float>::quiet_NaN()}}}, 1.0f);
  EXPECT_EQ(Speed(), 0.0f) << "a non-finite value reads 0";
  EXPECT_TRUE(std::isfinite(controller_.GetHeading()));
  // Only finiteness is asked here: one bad value kept in the heading would spoil every later turn.
  Frame({{}, {{ia::kAimRight, std::numeric_limits<float>::infinity()}}}, 1.0f);
  EXPECT_TRUE(std::isfinite(controller_.GetHeading()));
}

TEST_F(PlayerInputTest, LeanIsPerFrameTheShoulderIsKeptAndHoldingTheRaiseToggleFlipsItEachFrame) {
  Frame({{}, {}, {ia::kLeanLeft, ia::kLeanRight}});
  EXPECT_EQ(controller_.GetLean(), HumanInputController::kLeanRight) << "right wins";
  EXPECT_TRUE(controller_.Camera3rdIsRightShoulder());
  Frame({{}, {}, {ia::kLeanLeft}});
  EXPECT_EQ(controller_.GetLean(), HumanInputController::kLeanLeft);
  Frame({});
  EXPECT_EQ(controller_.GetLean(), HumanInputController::kNoLean);
  EXPECT_FALSE(controller_.Camera3rdIsRightShoulder()) << "the shoulder stays where the last lean put it";

  std::vector<bool> raised;
  for (int i = 0; i < 3; ++i) {
    Frame({{{ia::kToggleRaiseWeapon, 1.0f}}});
    raised.push_back(controller_.IsWeaponRaised());
  }
  // The weapon starts lowered, so three held frames give raised, lowered, raised.
  EXPECT_EQ(raised, (std::vector<bool>{true, false, true}));
  Frame({});
  EXPECT_TRUE(controller_.IsWeaponRaised()) << "the toggle stays after release";
  // A fourth held frame lowers the weapon again, so in the next frame only the temporary action
  // can raise it.
  Frame({{{ia::kToggleRaiseWeapon, 1.0f}}});
  Frame({{{ia::kTempRaiseWeapon, 0.002f}, {ia::kDefaultAction, 0.002f}}});
  EXPECT_TRUE(controller_.IsWeaponRaised()) << "held temporarily";
  EXPECT_TRUE(controller_.IsDefaultAction());
  // 0.002 counts as held and 0.001 does not, so the limit lies between them. With the toggle off,
  // the weapon then comes down.
  Frame({{{ia::kTempRaiseWeapon, 0.001f}, {ia::kDefaultAction, 0.001f}}});
  EXPECT_FALSE(controller_.IsWeaponRaised());
  EXPECT_FALSE(controller_.IsDefaultAction());
}

}  // namespace
}  // namespace vorn_player_input_test

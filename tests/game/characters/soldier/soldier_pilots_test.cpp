// The soldier's control from its player's received input: the walking
// speeds and moves, the stances, the look and lean, the zoom, the safe
// reading of the input and the other pilots.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "entities/person.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "tests/game/characters/soldier/soldier_pilot_fixture.h"

// The cases name only the inputs they press.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace soldier_pilots_test {
namespace {

namespace ia = input_action;
using soldier_pilot_test::InputStep;
using soldier_pilot_test::SoldierPilotTest;

// The world a test sets: the camera type and the suspended player.
class PilotWorld final : public SoldierWorld {
 public:
  PilotWorld() : previous_(InstallSoldierWorld(this)) {}
  ~PilotWorld() override { InstallSoldierWorld(previous_); }
  int32_t CameraType() const override { return camera; }
  bool IsPlayerSuspended() const override { return suspended; }
  int32_t camera = kInternalCamera;
  bool suspended = false;

 private:
  SoldierWorld* previous_;
};

// A process with a network server, as the dedicated server is.
class ServingPlayers final : public IPersonPlayers {
 public:
  ServingPlayers() { SetPersonPlayers(this); }
  ~ServingPlayers() override { SetPersonPlayers(nullptr); }
  bool FindIdentity(int32_t, PersonPlayerIdentity&) const override { return false; }
  void ResendSubscriptions(bool) override {}
  bool HasServer() const override { return true; }
};

struct WalkCase {
  const char* name;
  InputStep input;
  // The soldier before the step.
  const char* move = "Stand";
  bool brokenLegs = false;
  float slope = 0.0f;
  float waterDepth = 0.0f;
  bool raised = false;
  // What the step chose.
  float walkSpeed = 0.0f;
  const char* chosen = "";
};

TEST_F(SoldierPilotTest, TheStepChoosesTheWalkingSpeedAndMoveFromTheInput) {
  const WalkCase cases[] = {
      {"turbo runs fast, unclamped", {{{ia::kMoveForward, 1.0f}, {ia::kTurbo, 1.0f}}}, "Stand", false, 0.0f, 0.0f,
       false, 10.0f, "MFastF"},
      {"forward alone is the slow class", {{{ia::kMoveForward, 1.0f}}}, "Stand", false, 0.0f, 0.0f, false, 5.0f,
       "MSlowF"},
      {"the walk toggle halves the speed and walks",
       {{{ia::kMoveForward, 1.0f}}, {}, {ia::kWalkRunToggle}},
       "Stand", false, 0.0f, 0.0f, false, 1.25f, "MWalkF"},
      {"broken legs go down", {{{ia::kMoveForward, 1.0f}}}, "Stand", true, 0.0f, 0.0f, false, 5.0f, "MLying"},
      {"inside the dead zone the soldier stops", {{{ia::kMoveForward, 0.05f}, {ia::kTurnRight, 0.08f}}}, "Stand",
       false, 0.0f, 0.0f, false, 0.05f * 2.5f, "MStop"},
      {"the raised dead zone stops raised", {{{ia::kMoveForward, 0.05f}}}, "Stand", false, 0.0f, 0.0f, true,
       0.05f * 2.5f, "MStopRaised"},
      {"prone on a steep slope does nothing", {{}, {}, {ia::kProne}}, "Stand", false, 0.8f, 0.0f, false, 0.0f,
       "MStop"},
      {"prone on flat ground goes prone", {{}, {}, {ia::kProne}}, "Stand", false, 0.0f, 0.0f, false, 0.0f,
       "MPlayerProne"},
      {"lying on a steep slope stands up", {}, "Prone", false, 0.8f, 0.0f, false, 0.0f, "PPlayerStand"},
      {"lying on a steep slope with broken legs crouches", {}, "Prone", true, 0.8f, 0.0f, false, 0.0f,
       "PPlayerCrouch"},
      {"deep water limits the speed to 1.5", {{{ia::kMoveForward, 1.0f}}}, "Stand", false, 0.0f, 1.2f, false, 1.5f,
       "MWalkF"},
      {"shallow water limits the speed to 2.5", {{{ia::kMoveForward, 1.0f}}}, "Stand", false, 0.0f, 0.8f, false,
       2.5f, "MWalkF"},
      {"a sum of keys above 1 still counts", {{{ia::kMoveForward, 2.0f}}}, "Stand", false, 0.0f, 0.0f, false, 5.0f,
       "MSlowF"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Soldier> soldier = MakeSoldier(c.move);
    if (c.brokenLegs) soldier->SetDamageRaw(0.99f);
    soldier->slopeGradientForward = c.slope;
    soldier->waterDepth = c.waterDepth;
    soldier->weaponRaised = c.raised;
    Step(*soldier, c.input);
    EXPECT_NEAR(soldier->walkSpeedWanted, c.walkSpeed, 1e-5f);
    EXPECT_EQ(MoveName(soldier->netMove), Lower(c.chosen));
    EXPECT_EQ(MoveName(soldier->moveWanted), Lower(c.chosen));
  }
}

TEST_F(SoldierPilotTest, OpticsWalkSlowlyAndTheSideInputMovesSideways) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->opticsOn = true;
  soldier->weaponRaised = true;
  Step(*soldier, {{{ia::kMoveForward, 1.0f}, {ia::kTurnRight, 1.0f}}});
  // Slow: half of 5 m/s, in the walking class, clamped to 0.6 x limitFast.
  EXPECT_NEAR(soldier->walkSpeedWanted, 2.5f, 1e-5f);
  EXPECT_NEAR(soldier->sideSpeedWanted, 2.5f, 1e-5f);
  Step(*soldier, {{{ia::kTurnLeft, 1.0f}}});
  EXPECT_NEAR(soldier->sideSpeedWanted, -2.5f, 1e-5f);
}

TEST_F(SoldierPilotTest, TurboStaysOnlyWhileMovingForward) {
  Ref<Soldier> soldier = MakeSoldier();
  Step(*soldier, {{{ia::kMoveForward, 1.0f}}, {}, {ia::kToggleTurbo}});
  EXPECT_TRUE(soldier->turboToggle);
  EXPECT_EQ(MoveName(soldier->netMove), Lower("MFastF"));
  Step(*soldier, {});
  EXPECT_FALSE(soldier->turboToggle);
  Step(*soldier, {{{ia::kMoveForward, 1.0f}}});
  EXPECT_EQ(MoveName(soldier->netMove), Lower("MSlowF"));
}

TEST_F(SoldierPilotTest, AnAirborneSoldierNeitherWalksNorTurnsAndStopsForEvasionWhileLying) {
  Ref<Soldier> soldier = MakeSoldier("Prone");
  soldier->fallingFree = true;
  soldier->freeFallTime = 0.6f;
  Step(*soldier, {{{ia::kMoveForward, 1.0f}, {ia::kEvasiveLeft, 1.0f}, {ia::kMoveRight, 1.0f}}});
  EXPECT_EQ(soldier->walkSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->turnSpeedWanted, 0.0f);
  EXPECT_EQ(MoveName(soldier->netMove), Lower("PStop"));

  soldier->fallingFree = false;
  soldier->freeFallTime = 0.0f;
  soldier->tired = 0.5f;
  Step(*soldier, {{{ia::kEvasiveLeft, 1.0f}}});
  EXPECT_EQ(MoveName(soldier->netMove), Lower("PEvasiveLeft"));
  EXPECT_NEAR(soldier->sideSpeedWanted, 0.5f * 1.1f - 1.7f, 1e-5f);
}

TEST_F(SoldierPilotTest, TheBodyTurnsWithTheTurnAndTheAimInput) {
  Ref<Soldier> soldier = MakeSoldier();
  Step(*soldier, {{{ia::kMoveRight, 1.0f}}});
  EXPECT_NEAR(soldier->turnSpeedWanted, 1.5f, 1e-5f);
  // Empty hands aim with the head: the horizontal aim turns the body.
  Step(*soldier, {{{ia::kMoveLeft, 1.0f}}, {{ia::kAimRight, 0.5f}}});
  EXPECT_NEAR(soldier->turnSpeedWanted, -1.5f + 0.5f, 1e-5f);
  EXPECT_EQ(soldier->gunYRotWanted, soldier->headYRotWanted);
}

TEST_F(SoldierPilotTest, StancesAndTheRaiseFollowTheirKeys) {
  struct Case {
    const char* name;
    InputStep input;
    const char* move;
    const char* chosen;
  };
  const Case cases[] = {
      {"up", {{}, {}, {ia::kMoveUp}}, "Stand", "MUp"},
      {"down", {{}, {}, {ia::kMoveDown}}, "Stand", "MDown"},
      {"stand", {{}, {}, {ia::kStand}}, "Prone", "PPlayerStand"},
      {"crouch", {{}, {}, {ia::kCrouch}}, "Stand", "MPlayerCrouch"},
      {"prone while lying stands", {{}, {}, {ia::kProne}}, "Prone", "PPlayerStand"},
      {"get over", {{}, {}, {ia::kGetOver}}, "Stand", "MGetOver"},
      {"evasive back", {{}, {}, {ia::kEvasiveBack}}, "Stand", "MEvasiveBack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Soldier> soldier = MakeSoldier(c.move);
    Step(*soldier, c.input);
    EXPECT_EQ(MoveName(soldier->netMove), Lower(c.chosen));
  }
  Ref<Soldier> soldier = MakeSoldier();
  Step(*soldier, {{{ia::kMoveForward, 1.0f}}, {}, {ia::kToggleRaiseWeapon}});
  EXPECT_TRUE(soldier->weaponRaised);
  EXPECT_EQ(MoveName(soldier->netMove), Lower("MSlowRaisedF"));
  Step(*soldier, {{}, {}, {ia::kToggleRaiseWeapon}});
  EXPECT_FALSE(soldier->weaponRaised);
}

TEST_F(SoldierPilotTest, TheSuspendedPlayerStandsStillWhateverTheInput) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->walkSpeedWanted = 3.0f;
  soldier->leanZRotWanted = 1.0f;
  soldier->holdBreath = 0.5f;
  soldier->SuspendedPilot(0.1f, 0);
  EXPECT_EQ(soldier->walkSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->leanZRotWanted, 0.0f);
  EXPECT_EQ(soldier->holdBreath, 0.0f);
  EXPECT_EQ(MoveName(soldier->netMove), Lower("MStop"));
}

// ---- look and lean ----

TEST_F(SoldierPilotTest, TheContinuousLookTurnsTheHeadAndTheForcedLookMovesDiagonally) {
  Ref<Soldier> soldier = MakeSoldier();
  Step(*soldier, {{{ia::kLookLeftCont, 1.0f}}});
  EXPECT_NEAR(soldier->headYRotWantedCont, std::numbers::pi_v<float>, 1e-6f);

  input_.Receive({{{ia::kLookLeftUp, 1.0f}}});
  const SoldierInput reader(input_.remote, 3);
  soldier->lookXRotWanted = soldier->lookYRotWanted = 0.0f;
  soldier->ProcessLookInput(reader, 0.5f, true);
  EXPECT_NEAR(soldier->lookYRotWanted, 0.70710677f, 1e-6f);
  EXPECT_NEAR(soldier->lookXRotWanted, 0.70710677f, 1e-6f);

  // Without the forced look the diagonal is a pan angle.
  soldier->ProcessLookInput(reader, 0.5f, false);
  EXPECT_NEAR(soldier->headYRotWantedPan, 0.7853982f, 1e-6f);
  EXPECT_EQ(soldier->lookYRotWanted, 0.0f);
}

TEST_F(SoldierPilotTest, TheLeanLatchesFollowTheirToggles) {
  struct LeanStep {
    InputStep input;
    float lean;
  };
  struct Case {
    const char* name;
    std::vector<LeanStep> steps;
  };
  const Case cases[] = {
      {"a left toggle leans fully and stays after the release",
       {{{{}, {}, {ia::kLeanLeftToggle}}, -1.0f}, {{}, -1.0f}}},
      {"a full right lean releases the left latch at once",
       {{{{}, {}, {ia::kLeanLeftToggle}}, -1.0f}, {{{{ia::kLeanRight, 1.0f}}}, 1.0f}}},
      {"a toggle while the same side is held leans fully",
       {{{{{ia::kLeanLeft, 1.0f}}, {}, {ia::kLeanLeftToggle}}, -1.0f}, {{{{ia::kLeanLeft, 1.0f}}}, -1.0f}}},
      {"a second toggle returns to the analog lean",
       {{{{}, {}, {ia::kLeanRightToggle}}, 1.0f}, {{{{ia::kLeanRight, 0.3f}}, {}, {ia::kLeanRightToggle}}, 0.3f}}},
      {"both sides at once cancel", {{{{{ia::kLeanLeft, 1.0f}, {ia::kLeanRight, 1.0f}}}, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Soldier> soldier = MakeSoldier();
    for (const LeanStep& step : c.steps) {
      input_.Receive(step.input);
      soldier->ProcessLeanInput(SoldierInput(input_.remote, 3));
      EXPECT_NEAR(soldier->leanZRotWanted, step.lean, 1e-6f);
    }
  }
}

TEST_F(SoldierPilotTest, AShoulderSwitchHoldsTheLeanForThreeTenthsOfASecond) {
  PilotWorld world;
  world.camera = SoldierWorld::kExternalCamera;
  ServingPlayers players;
  const Time saved = GlobalGameTime;
  Ref<Soldier> soldier = MakeSoldier();
  input_.Receive({{{ia::kLeanLeft, 1.0f}}});
  const SoldierInput reader(input_.remote, 3);
  soldier->ProcessLeanInput(reader);
  EXPECT_TRUE(soldier->cameraLeftShoulder);
  EXPECT_EQ(soldier->leanZRotWanted, 0.0f);
  GlobalGameTime += 0.2f;
  soldier->ProcessLeanInput(reader);
  EXPECT_EQ(soldier->leanZRotWanted, 0.0f);
  GlobalGameTime += 0.2f;
  soldier->ProcessLeanInput(reader);
  EXPECT_EQ(soldier->leanZRotWanted, -1.0f);
  GlobalGameTime = saved;
}

// ---- zoom ----

TEST_F(SoldierPilotTest, TheZoomStaysInsideTheViewLimitsAndChangesAtMostEightfoldPerSecond) {
  Ref<Soldier> soldier = MakeSoldier();
  const float initial = soldier->zoom.fov;
  ASSERT_GT(initial, 0.0f);
  constexpr float kStep = 0.05f;
  const float stepLimit = std::pow(8.0f, kStep);
  input_.Receive({{{ia::kZoomIn, 1.0f}}});
  float before = soldier->zoom.fov;
  for (int i = 0; i < 40; ++i) {
    soldier->ControlZoom(SoldierInput(input_.remote, 3), kStep, false);
    EXPECT_GE(soldier->zoom.fov, 0.42f - 1e-6f);
    EXPECT_GE(soldier->zoom.fov * stepLimit, before * (1.0f - 1e-5f));
    before = soldier->zoom.fov;
  }
  EXPECT_NEAR(soldier->zoom.fov, 0.42f, 1e-5f) << "a quarter of the view, limited";
  input_.Receive({{{ia::kZoomOut, 1.0f}}});
  for (int i = 0; i < 40; ++i) {
    soldier->ControlZoom(SoldierInput(input_.remote, 3), kStep, false);
    EXPECT_LE(soldier->zoom.fov, 0.85f + 1e-6f);
    EXPECT_LE(soldier->zoom.fov, before * stepLimit * (1.0f + 1e-5f));
    before = soldier->zoom.fov;
  }
  EXPECT_NEAR(soldier->zoom.fov, 0.85f, 1e-5f);
  input_.Receive({{{ia::kZoomIn, 1.0f}}});
  soldier->ControlZoom(SoldierInput(input_.remote, 3), kStep, true);
  EXPECT_EQ(soldier->zoom.fov, soldier->zoom.fovWanted);
  EXPECT_EQ(soldier->zoom.fovTarget, soldier->zoom.fovWanted);
  EXPECT_NEAR(soldier->zoom.fov, 0.42f, 1e-5f);
}

TEST_F(SoldierPilotTest, TheLookAroundToggleLocksFreeLookForTwoReleasedSteps) {
  Ref<Soldier> soldier = MakeSoldier();
  input_.Receive({{}, {}, {ia::kLookAroundToggle}});
  soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.1f, false);
  EXPECT_TRUE(soldier->zoom.lookAroundToggleEnabled);
  EXPECT_EQ(soldier->zoom.lookAroundLocked, 2);
  soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.1f, false);
  EXPECT_FALSE(soldier->zoom.lookAroundToggleEnabled);
}

// ---- the input's values are outside input ----

TEST_F(SoldierPilotTest, ReceivedValuesAreMadeSafeButNotHeldToOne) {
  InputBatch batch;
  batch.step = 1;
  InputRecord record;
  record.analog[ia::kMoveForward] = std::numeric_limits<float>::quiet_NaN();
  record.analog[ia::kMoveBack] = 20.0f;
  record.analog[ia::kTurnRight] = -3.0f;
  record.analog[ia::kTurbo] = 1.5f;
  record.quantized[ia::kAimRight] = 500.0f;
  record.quantized[ia::kAimUp] = -std::numeric_limits<float>::infinity();
  record.quantized[ia::kAimHeadUp] = -2.5f;
  batch.records.push_back(record);
  NetworkInputRemote remote;
  remote.Receive(batch);
  ASSERT_TRUE(remote.NextInput());
  remote.StepInput(-1);
  const int64_t before = SoldierInput::NonFiniteValues();
  const SoldierInput reader(remote, 7);
  EXPECT_EQ(reader.Value(ia::kMoveForward), 0.0f);
  EXPECT_EQ(reader.Value(ia::kMoveBack), 8.0f);
  EXPECT_EQ(reader.Value(ia::kTurnRight), 0.0f);
  EXPECT_EQ(reader.Value(ia::kTurbo), 1.5f);
  EXPECT_EQ(reader.Axis(ia::kAimRight), 128.0f);
  EXPECT_EQ(reader.Axis(ia::kAimUp), 0.0f);
  EXPECT_EQ(reader.Axis(ia::kAimHeadUp), -2.5f);
  EXPECT_EQ(SoldierInput::NonFiniteValues() - before, 2);
  EXPECT_TRUE(Reported("Player 7: a non-finite input action value was read as 0"));
  EXPECT_TRUE(Reported("Player 7: a non-finite input axis value was read as 0"));

  // A soldier stepped from such input keeps finite wanted values.
  Ref<Soldier> soldier = MakeSoldier();
  soldier->InputPilot(reader, 0.1f, 0);
  EXPECT_TRUE(std::isfinite(soldier->walkSpeedWanted));
  EXPECT_TRUE(std::isfinite(soldier->turnSpeedWanted));
  EXPECT_TRUE(std::isfinite(soldier->gunXRotWanted));
}

// ---- the other pilots ----

TEST_F(SoldierPilotTest, TheProxyPlaysTheReportedMoveAndTheAIPilotStops) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->turnSpeedWanted = 1.0f;
  soldier->ProxyPilot(0.1f, 0);
  EXPECT_EQ(soldier->turnSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->movesLayer.GetPath().Size(), 0) << "nothing reported, nothing played";
  soldier->pendingNetMove = Id("MSlowF");
  soldier->ProxyPilot(0.1f, 0);
  const MoveQueue::Path& path = soldier->movesLayer.GetPath();
  ASSERT_GT(path.Size(), 0);
  EXPECT_EQ(MoveName(path[path.Size() - 1].move), Lower("MSlowF"));

  soldier->walkSpeedWanted = soldier->sideSpeedWanted = 2.0f;
  soldier->AIPilot(0.1f, 0);
  EXPECT_EQ(soldier->walkSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->sideSpeedWanted, 0.0f);
}

}  // namespace
}  // namespace soldier_pilots_test

#pragma GCC diagnostic pop

// The soldier's control from its player's received input: the walking
// speeds and moves, the stances, the look and lean, the zoom, the safe
// reading of the input and the other pilots.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "entities/person.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_aim_assist.h"
#include "game/characters/soldier/soldier_aim_helper.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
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
  // The constructor installs this world and keeps the one it replaces, and the destructor puts
  // that one back. A test therefore changes the world just for the lifetime of its local
  // PilotWorld.
  PilotWorld() : previous_(InstallSoldierWorld(this)) {}
  ~PilotWorld() override { InstallSoldierWorld(previous_); }
  int32_t CameraType() const override { return camera; }
  bool IsPlayerSuspended() const override { return suspended; }
  // The wanted camera is written down but not applied: `camera` keeps the value the test gave it,
  // so entering the optics does not change what CameraType() answers.
  void SetWantedCameraType(int32_t cameraType) override { wantedCameras.push_back(cameraType); }
  void LeaveOptics(const Soldier&) override { ++opticsLeft; }
  bool AllowsExternalCamera() const override { return external; }
  // Tests start in the internal view. One that needs the external camera assigns this field before
  // calling the control step.
  int32_t camera = kInternalCamera;
  bool suspended = false;
  bool external = false;
  std::vector<int32_t> wantedCameras;
  int32_t opticsLeft = 0;

 private:
  SoldierWorld* previous_;
};

// A process with a network server, as the dedicated server is.
class ServingPlayers final : public IPersonPlayers {
 public:
  // Unlike PilotWorld this keeps no previous instance. The destructor installs null, so two of
  // these must not be nested.
  ServingPlayers() { SetPersonPlayers(this); }
  ~ServingPlayers() override { SetPersonPlayers(nullptr); }
  // No identity is ever found; the tests need just the answer of HasServer().
  bool FindIdentity(int32_t, PersonPlayerIdentity&) const override { return false; }
  void ResendSubscriptions(bool) override {}
  bool HasServer() const override { return true; }
};

// One row of the walking table. The rows are filled by position, so a new field in the middle
// would shift the values of all rows below.
struct WalkCase {
  const char* name;
  InputStep input;
  // The soldier before the step.
  const char* move = "Stand";
  // Applied as damage of 0.99 before the step, not as a flag of its own on the soldier.
  bool brokenLegs = false;
  float slope = 0.0f;
  float waterDepth = 0.0f;
  bool raised = false;
  // What the step chose.
  float walkSpeed = 0.0f;
  // A name starting with M comes from the standing action map and one starting with P from the
  // prone map, so the first letter also shows which map the step looked in.
  const char* chosen = "";
};

TEST_F(SoldierPilotTest, TheStepChoosesTheWalkingSpeedAndMoveFromTheInput) {
  // The type's full speed is 5 m/s. Forward alone wants 5, turbo doubles it to 10 although
  // limitFast is 5, and the walk toggle brings it to 1.25. In the dead zone the move is a stop,
  // yet the small speed stays: 0.05 x 2.5 = 0.125. Water 1.2 deep caps the 5 at 1.5 and water 0.8
  // deep at 2.5, and both change the move from slow to walk. A slope of 0.8 refuses the prone key
  // and also raises a man already lying, with no key pressed.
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
    // Each row gets a new soldier, because the toggles and the wanted speeds live on him and would
    // carry over into the next row.
    Ref<Soldier> soldier = MakeSoldier(c.move);
    if (c.brokenLegs) soldier->SetDamageRaw(0.99f);
    // The slope, depth and raise are written straight into the fields the step reads. They have to
    // be set before Step(), which chooses the speed and the move in a single call.
    soldier->slopeGradientForward = c.slope;
    soldier->waterDepth = c.waterDepth;
    soldier->weaponRaised = c.raised;
    Step(*soldier, c.input);
    EXPECT_NEAR(soldier->walkSpeedWanted, c.walkSpeed, 1e-5f);
    EXPECT_EQ(MoveName(soldier->netMove), Lower(c.chosen));
    // The step must leave the same move in both fields, so a change that updates just one of them
    // fails here.
    EXPECT_EQ(MoveName(soldier->moveWanted), Lower(c.chosen));
  }
}

// With the optics on, the same full forward input that gives 5 m/s in the table above gives half
// of it. The clamp of 0.6 x 5 = 3 m/s lies above 2.5 and so does not show in the result.
TEST_F(SoldierPilotTest, OpticsWalkSlowlyAndTheSideInputMovesSideways) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->opticsOn = true;
  soldier->weaponRaised = true;
  Step(*soldier, {{{ia::kMoveForward, 1.0f}, {ia::kTurnRight, 1.0f}}});
  // Slow: half of 5 m/s, in the walking class, clamped to 0.6 x limitFast.
  EXPECT_NEAR(soldier->walkSpeedWanted, 2.5f, 1e-5f);
  EXPECT_NEAR(soldier->sideSpeedWanted, 2.5f, 1e-5f);
  // Step() replaces the whole input, so forward and right are released here and the left key acts
  // alone. Right counts as positive and left as negative.
  Step(*soldier, {{{ia::kTurnLeft, 1.0f}}});
  EXPECT_NEAR(soldier->sideSpeedWanted, -2.5f, 1e-5f);
}

// Three steps in a row on one soldier: the toggle acts in the step that presses it, a step without
// forward clears it, and the third step shows that moving forward again does not bring it back.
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
  // The soldier has been falling for 0.6 s. This time is set along with the flag, and both are
  // cleared again below before the evasion is tried on the ground.
  soldier->freeFallTime = 0.6f;
  // Walking, evading and turning are all asked for at once, so the zero speeds and the stop show
  // that the fall overrides each of them.
  Step(*soldier, {{{ia::kMoveForward, 1.0f}, {ia::kEvasiveLeft, 1.0f}, {ia::kMoveRight, 1.0f}}});
  EXPECT_EQ(soldier->walkSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->turnSpeedWanted, 0.0f);
  EXPECT_EQ(MoveName(soldier->netMove), Lower("PStop"));

  soldier->fallingFree = false;
  soldier->freeFallTime = 0.0f;
  // Tiredness takes speed off the evasion: at 0.5 the sideways speed is 0.5 x 1.1 - 1.7 = -1.15,
  // negative because he goes left.
  soldier->tired = 0.5f;
  Step(*soldier, {{{ia::kEvasiveLeft, 1.0f}}});
  EXPECT_EQ(MoveName(soldier->netMove), Lower("PEvasiveLeft"));
  EXPECT_NEAR(soldier->sideSpeedWanted, 0.5f * 1.1f - 1.7f, 1e-5f);
}

TEST_F(SoldierPilotTest, TheBodyTurnsWithTheTurnAndTheAimInput) {
  Ref<Soldier> soldier = MakeSoldier();
  Step(*soldier, {{{ia::kMoveRight, 1.0f}}});
  // The move-right action turns the body, at 1.5 for a full input. Sideways walking comes from the
  // turn actions instead, as the optics test shows.
  EXPECT_NEAR(soldier->turnSpeedWanted, 1.5f, 1e-5f);
  // Empty hands aim with the head: the horizontal aim turns the body.
  Step(*soldier, {{{ia::kMoveLeft, 1.0f}}, {{ia::kAimRight, 0.5f}}});
  // The turn from the keys and the turn from the aim axis add up: -1.5 + 0.5 = -1.0.
  EXPECT_NEAR(soldier->turnSpeedWanted, -1.5f + 0.5f, 1e-5f);
  // The two must be exactly equal, not just near: with empty hands the gun's wanted yaw is the
  // head's.
  EXPECT_EQ(soldier->gunYRotWanted, soldier->headYRotWanted);
}

TEST_F(SoldierPilotTest, StancesAndTheRaiseFollowTheirKeys) {
  struct Case {
    const char* name;
    InputStep input;
    const char* move;
    const char* chosen;
  };
  // The prone key works as a toggle: here it makes a lying soldier stand up, while the walking
  // table shows it laying a standing one down on flat ground.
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
  // The raise and the move are settled in the same step: the weapon goes up and the chosen slow
  // move is already the raised one.
  Step(*soldier, {{{ia::kMoveForward, 1.0f}}, {}, {ia::kToggleRaiseWeapon}});
  EXPECT_TRUE(soldier->weaponRaised);
  EXPECT_EQ(MoveName(soldier->netMove), Lower("MSlowRaisedF"));
  // The second press lowers the weapon again. The step between presses needs no release, since
  // each received step is a whole new input.
  Step(*soldier, {{}, {}, {ia::kToggleRaiseWeapon}});
  EXPECT_FALSE(soldier->weaponRaised);
}

TEST_F(SoldierPilotTest, TheSuspendedPlayerStandsStillWhateverTheInput) {
  Ref<Soldier> soldier = MakeSoldier();
  // The fields start away from zero, so the zeros expected below show that the suspended pilot
  // clears them and does not merely leave them alone.
  soldier->walkSpeedWanted = 3.0f;
  soldier->leanZRotWanted = 1.0f;
  soldier->holdBreath = 0.5f;
  // This pilot takes no input reader at all; nothing the player sends can reach it through the
  // call.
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
  // A full continuous look to the left asks for half a turn, pi radians, with left as positive.
  EXPECT_NEAR(soldier->headYRotWantedCont, std::numbers::pi_v<float>, 1e-6f);

  // From here the look is processed on its own, without Step(), so that nothing else in the
  // control step touches the look angles.
  input_.Receive({{{ia::kLookLeftUp, 1.0f}}});
  const SoldierInput reader(input_.remote, 3);
  soldier->lookXRotWanted = soldier->lookYRotWanted = 0.0f;
  soldier->ProcessLookInput(reader, 0.5f, true);
  // The diagonal is shared evenly between the axes: 0.7071 on each gives a combined length of 1,
  // not 1 on both.
  EXPECT_NEAR(soldier->lookYRotWanted, 0.70710677f, 1e-6f);
  EXPECT_NEAR(soldier->lookXRotWanted, 0.70710677f, 1e-6f);

  // Without the forced look the diagonal is a pan angle.
  soldier->ProcessLookInput(reader, 0.5f, false);
  // Up-left is an angle of pi/4 = 0.7853982. The call also clears the look angle that the forced
  // look left behind, as the next check shows.
  EXPECT_NEAR(soldier->headYRotWantedPan, 0.7853982f, 1e-6f);
  EXPECT_EQ(soldier->lookYRotWanted, 0.0f);
}

// The head offsets of the internal view: the analog ones follow their
// actions at once, the digital ones move at 0.6 per second, held to their
// ranges; no other camera moves them.
TEST_F(SoldierPilotTest, TheHeadOffsetsFollowTheLookShiftActionsInTheInternalView) {
  using VS = ManVisualState;
  // It answers with the internal camera, the one view in which this test expects the offsets to
  // move.
  PilotWorld world;
  Ref<Soldier> soldier = MakeSoldier();
  // The soldier must have a unit before the look is processed, so the test stops here if he has
  // none.
  ASSERT_NE(soldier->AIUnit(), nullptr);
  struct Case {
    const char* name;
    InputStep input;
    float deltaT;
    std::array<float, 4> digitalBefore;
    std::array<float, 4> analog;
    std::array<float, 4> digital;
  };
  // The four numbers are sideways, up, forward and roll, with right, up, forward and right roll
  // positive. A digital key moves 0.6 x 0.5 s = 0.3. Back and down stop the digital offsets at 0,
  // while the analog forward offset may reach -1. Free head move adds the aim axis unscaled by
  // time: 0.3 + 0.25 = 0.55 sideways, and up drives forward, 0.3 + 0.5 = 0.8. The centre key wins
  // over a shift key held in the same step.
  const Case cases[] = {
      {"analog shift right and up, rolled left",
       {{{ia::kLookShiftRightCont, 0.5f}, {ia::kLookShiftUpCont, 1.0f}, {ia::kLookRollLeftCont, 0.25f}}},
       0.1f, {}, {0.5f, 1.0f, 0.0f, -0.25f}, {}},
      {"analog past the range", {{{ia::kLookShiftLeftCont, 3.0f}, {ia::kLookShiftBackCont, 2.0f}}}, 0.1f, {},
       {-1.0f, 0.0f, -1.0f, 0.0f}, {}},
      {"digital shifts for half a second", {{{ia::kLookShiftRight, 1.0f}, {ia::kLookShiftForward, 1.0f}}}, 0.5f, {},
       {}, {0.3f, 0.0f, 0.3f, 0.0f}},
      {"digital down and back stop at 0", {{{ia::kLookShiftDown, 1.0f}, {ia::kLookShiftBack, 1.0f}}}, 1.0f,
       {0.0f, 0.2f, 0.1f, 0.0f}, {}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"digital roll is held to one", {{{ia::kLookRollRight, 1.0f}}}, 1.0f, {0.0f, 0.0f, 0.0f, 0.9f}, {},
       {0.0f, 0.0f, 0.0f, 1.0f}},
      {"free head move adds the look and aim inputs",
       {{{ia::kFreeHeadMove, 1.0f}, {ia::kLookRight, 1.0f}, {ia::kLookUp, 1.0f}},
        {{ia::kAimRight, 0.25f}, {ia::kAimUp, 0.5f}}},
       0.5f, {}, {}, {0.55f, 0.0f, 0.8f, 0.0f}},
      {"the centre key clears the digital ones", {{{ia::kLookShiftRight, 1.0f}}, {}, {ia::kLookShiftCenter}}, 0.5f,
       {0.5f, 0.5f, 0.5f, 0.5f}, {}, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VS& state = soldier->ManState();
    // All rows share one soldier, so the analog offsets are cleared and the digital ones set to
    // the row's start before each call.
    state.headOffsets.fill(0.0f);
    state.headOffsetsDigital = c.digitalBefore;
    input_.Receive(c.input);
    const SoldierInput reader(input_.remote, 3);
    soldier->ProcessLookInput(reader, c.deltaT, false);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(state.headOffsets[i], c.analog[i], 1e-6f) << "analog " << i;
      EXPECT_NEAR(state.headOffsetsDigital[i], c.digital[i], 1e-6f) << "digital " << i;
    }
  }
  // The external camera leaves them as they are.
  world.camera = SoldierWorld::kExternalCamera;
  soldier->ManState().headOffsetsDigital.fill(0.0f);
  // The analog and the digital action for the same direction are both pressed, so that either one
  // moving the head would show.
  input_.Receive({{{ia::kLookShiftRightCont, 1.0f}, {ia::kLookShiftRight, 1.0f}}});
  soldier->ProcessLookInput(SoldierInput(input_.remote, 3), 0.5f, false);
  // This array is not cleared after the loop. It holds 0 because the last row ends with analog
  // offsets of 0; a new last row with a sideways one would break the check.
  EXPECT_EQ(soldier->ManState().headOffsets[VS::kHeadSideways], 0.0f);
  EXPECT_EQ(soldier->ManState().headOffsetsDigital[VS::kHeadSideways], 0.0f);
}

// An aim helper that doubles the aim and adds a fixed pitch correction,
// and writes down what the control asks of it.
class RecordingAimHelper final : public SoldierAimHelper {
 public:
  // The lock, arm and update calls are written down in order. Correct() is not, its effect being
  // visible in the aim itself.
  void StopLock() override { calls.push_back("stop"); }
  void Arm(const WeaponModePtr&) override { calls.push_back("arm"); }
  float AimFactor() const override { return 2.0f; }
  // With this answer the control calls Update() in its step, which puts an "update" entry into the
  // list.
  bool WantsUpdate() const override { return true; }
  void Update(float) override { calls.push_back("update"); }
  void Correct(float& pitchStep, float& yawStep) override {
    // The fixed 0.01 is added after the factor of 2 has been applied, which lets the test tell
    // scaling and correction apart.
    pitchStep += 0.01f;
    yawStep += 0.0f;
  }
  // Static, because the soldier owns the helper and the test holds no pointer of this type. The
  // list outlives each helper, so a test has to clear it before it counts.
  static inline std::vector<std::string> calls;
};

// A plain function, since the maker is installed by its address.
std::unique_ptr<SoldierAimHelper> MakeRecordingAimHelper(Soldier&) { return std::make_unique<RecordingAimHelper>(); }

// The optics may be used: the player's optics key turns them on.
class OpticsAllowed final : public ManActionSteps {
 public:
  // The steps replaced here are kept and put back at the end of the test, so other tests do not
  // inherit the permission.
  OpticsAllowed() : previous_(InstallManActionSteps(this)) {}
  ~OpticsAllowed() override { InstallManActionSteps(previous_); }
  bool MayUseOptics(Man&) override { return true; }

 private:
  ManActionSteps* previous_;
};

TEST_F(SoldierPilotTest, TheAimHelperScalesAndCorrectsTheAimAndFollowsTheOptics) {
  // The maker matters at the moment a soldier is created. It is installed for the first soldier
  // and the previous one is restored before the second, which gives one man with the recording
  // helper and one without.
  const SoldierAimHelperMaker previous = InstallSoldierAimHelperMaker(&MakeRecordingAimHelper);
  PilotWorld world;
  const OpticsAllowed optics;
  RecordingAimHelper::calls.clear();
  Ref<Soldier> helped = MakeSoldier();
  InstallSoldierAimHelperMaker(previous);
  Ref<Soldier> plain = MakeSoldier();

  // The pitch step: the axis times the factor times the time step, then
  // the helper's correction.
  const InputStep aimUp{{}, {{ia::kAimUp, 0.5f}}};
  Step(*plain, aimUp, 0.1f);
  Step(*helped, aimUp, 0.1f);
  ASSERT_GT(plain->gunXRotWanted, 0.0f);
  // Half an axis over 0.1 s gives 0.5 x 1 x 0.1 = 0.05. The recording helper makes it 0.5 x 2 x
  // 0.1 + 0.01 = 0.11.
  EXPECT_NEAR(plain->gunXRotWanted, 0.05f, 1e-6f);
  EXPECT_NEAR(helped->gunXRotWanted, 0.05f * 2.0f + 0.01f, 1e-6f);
  // One entry for two steps: the plain soldier's helper does not write to this list.
  EXPECT_EQ(RecordingAimHelper::calls, std::vector<std::string>{"update"});

  // Entering the optics asks the world for the optics camera and aims the
  // view at the optics' initial one; without a weapon the helper is not
  // armed. Leaving them leaves the world's optics and stops the lock.
  RecordingAimHelper::calls.clear();
  helped->weaponRaised = true;
  Step(*helped, {{}, {}, {ia::kOptics}});
  ASSERT_TRUE(helped->opticsOn);
  EXPECT_EQ(world.wantedCameras, std::vector<int32_t>{SoldierWorld::kOpticsCamera});
  EXPECT_EQ(helped->zoom.fovTarget, helped->GetInitialView(SoldierWorld::kOpticsCamera).fieldOfView);
  // Entries are counted rather than compared as a whole list, because each step of this soldier
  // also records an update.
  EXPECT_EQ(std::count(RecordingAimHelper::calls.begin(), RecordingAimHelper::calls.end(), "arm"), 0);
  // Set by hand, so the check below shows that leaving the optics drops a latched lean too.
  helped->leanLeftLatched = true;
  // The same key leaves the optics again. Receive() starts from a reset input, so this counts as a
  // new press.
  Step(*helped, {{}, {}, {ia::kOptics}});
  EXPECT_FALSE(helped->opticsOn);
  EXPECT_EQ(world.opticsLeft, 1);
  EXPECT_FALSE(helped->leanLeftLatched);
  EXPECT_EQ(std::count(RecordingAimHelper::calls.begin(), RecordingAimHelper::calls.end(), "stop"), 1);
}

TEST_F(SoldierPilotTest, ASoldierOwnsTheAimAssistanceReadFromTheConfiguration) {
  // The parameters are added before the soldier is made, because his helper is created along with
  // him.
  ParamClass* const parameters = global_.Config().AddClass("CfgAimHelperParameters");
  ParamClass* const snapping = parameters->AddClass("TargetSnapping");
  snapping->Add("enabled", "1");
  snapping->Add("framesPerSnapAnim", "7");
  ParamClass* const slowing = parameters->AddClass("ScopeSlowing");
  slowing->Add("enabled", "1");
  slowing->Add("speedMultiplier", "0.5");
  PilotWorld world;
  const OpticsAllowed optics;
  Ref<Soldier> soldier = MakeSoldier();
  // No maker is installed in this test, so the cast also checks which helper a soldier gets by
  // default.
  const auto* const assist = dynamic_cast<const SoldierAimAssist*>(soldier->aimHelper.get());
  ASSERT_NE(assist, nullptr);
  EXPECT_TRUE(assist->Helper().SnappingParameters().enabled);
  EXPECT_EQ(assist->Helper().SnappingParameters().framesPerSnapAnim, 7);
  EXPECT_FLOAT_EQ(assist->Helper().ScopeSlowingParameters().speedMultiplier, 0.5f);

  // Nothing to snap to or slow for: the aim is the player's own.
  soldier->aimHelper->Arm(WeaponModePtr());
  EXPECT_TRUE(assist->Helper().IsActive());
  EXPECT_EQ(assist->Helper().Target(), nullptr);
  // Scope slowing is enabled with a multiplier of 0.5, yet the factor stays 1 with no target. The
  // pitch step below is therefore the plain 0.5 x 0.1 = 0.05.
  EXPECT_FLOAT_EQ(soldier->aimHelper->AimFactor(), 1.0f);
  const InputStep aimUp{{}, {{ia::kAimUp, 0.5f}}};
  Step(*soldier, aimUp, 0.1f);
  EXPECT_NEAR(soldier->gunXRotWanted, 0.05f, 1e-6f);
  soldier->aimHelper->StopLock();
  EXPECT_FALSE(assist->Helper().IsActive());
}

TEST_F(SoldierPilotTest, TheLeanLatchesFollowTheirToggles) {
  struct LeanStep {
    InputStep input;
    float lean;
  };
  // The steps of a case run one after the other on the same soldier, since a latch shows itself
  // only in the step after the toggle.
  struct Case {
    const char* name;
    std::vector<LeanStep> steps;
  };
  // Left is -1 and right is +1. In the fourth case the first press latches 1.0 and the second
  // releases it, so the held 0.3 counts again in that same step.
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
      // The lean is processed directly, leaving out the rest of the control step.
      soldier->ProcessLeanInput(SoldierInput(input_.remote, 3));
      EXPECT_NEAR(soldier->leanZRotWanted, step.lean, 1e-6f);
    }
  }
}

TEST_F(SoldierPilotTest, AShoulderSwitchHoldsTheLeanForThreeTenthsOfASecond) {
  PilotWorld world;
  // The external camera and a process with a server are the setting in which this test expects the
  // lean key to switch shoulders first.
  world.camera = SoldierWorld::kExternalCamera;
  ServingPlayers players;
  // The game clock is global. It is saved here and restored on the last line, and the checks
  // between are EXPECTs, which do not return early and skip the restore.
  const Time saved = GlobalGameTime;
  Ref<Soldier> soldier = MakeSoldier();
  input_.Receive({{{ia::kLeanLeft, 1.0f}}});
  const SoldierInput reader(input_.remote, 3);
  soldier->ProcessLeanInput(reader);
  // The first call switches the shoulder at once but holds the lean at 0, although the key is
  // fully pressed.
  EXPECT_TRUE(soldier->cameraLeftShoulder);
  EXPECT_EQ(soldier->leanZRotWanted, 0.0f);
  // 0.2 s after the switch is still inside the hold. The next advance makes it 0.4 s, past the 0.3
  // s, and the full left lean of -1 comes through.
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
  // The largest change in one step: 8 to the power 0.05 is about 1.11, so the view may shrink or
  // grow by some 11 percent.
  const float stepLimit = std::pow(8.0f, kStep);
  input_.Receive({{{ia::kZoomIn, 1.0f}}});
  float before = soldier->zoom.fov;
  // Forty steps of 0.05 s make 2 s, time enough at this rate for the view to settle at its limit.
  for (int i = 0; i < 40; ++i) {
    soldier->ControlZoom(SoldierInput(input_.remote, 3), kStep, false);
    EXPECT_GE(soldier->zoom.fov, 0.42f - 1e-6f);
    // Written as a product so the bound reads as a ratio: the new view times the step limit must
    // reach the old one. The small factor leaves room for rounding.
    EXPECT_GE(soldier->zoom.fov * stepLimit, before * (1.0f - 1e-5f));
    before = soldier->zoom.fov;
  }
  EXPECT_NEAR(soldier->zoom.fov, 0.42f, 1e-5f) << "a quarter of the view, limited";
  input_.Receive({{{ia::kZoomOut, 1.0f}}});
  for (int i = 0; i < 40; ++i) {
    soldier->ControlZoom(SoldierInput(input_.remote, 3), kStep, false);
    EXPECT_LE(soldier->zoom.fov, 0.85f + 1e-6f);
    // On the first pass `before` still holds the last value of the zoom-in loop, so the change of
    // direction is held to the same rate.
    EXPECT_LE(soldier->zoom.fov, before * stepLimit * (1.0f + 1e-5f));
    before = soldier->zoom.fov;
  }
  EXPECT_NEAR(soldier->zoom.fov, 0.85f, 1e-5f);
  input_.Receive({{{ia::kZoomIn, 1.0f}}});
  // With the reset flag the view goes from 0.85 to 0.42 in one call, free of the rate limit, and
  // the target and the wanted view land on the same value.
  soldier->ControlZoom(SoldierInput(input_.remote, 3), kStep, true);
  EXPECT_EQ(soldier->zoom.fov, soldier->zoom.fovWanted);
  EXPECT_EQ(soldier->zoom.fovTarget, soldier->zoom.fovWanted);
  EXPECT_NEAR(soldier->zoom.fov, 0.42f, 1e-5f);
}

TEST_F(SoldierPilotTest, AViewAtRestStaysExactlySoUntilAKeyOrASetToggleMovesIt) {
  Ref<Soldier> soldier = MakeSoldier();
  ASSERT_NE(soldier->AIUnit(), nullptr);
  const float initial = soldier->zoom.fov;
  input_.Receive({});
  // Ten seconds with nothing pressed. The checks below ask for exact equality, so even a rounding
  // drift of the view at rest would fail.
  for (int i = 0; i < 200; ++i) soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.05f, false);
  EXPECT_EQ(soldier->zoom.fov, initial);
  EXPECT_EQ(soldier->zoom.fovWanted, initial);
  EXPECT_EQ(soldier->zoom.fovTarget, initial);
  // A toggle left set holds the narrowest view with nothing pressed.
  soldier->zoomInToggle = true;
  soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.05f, false);
  EXPECT_LT(soldier->zoom.fov, initial);
  soldier->zoomInToggle = false;
  // A view left away from the initial one goes back to it.
  soldier->zoom.fov = soldier->zoom.fovTarget = soldier->zoom.fovWanted = initial * 0.7f;
  soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.05f, false);
  EXPECT_GT(soldier->zoom.fov, initial * 0.7f);
}

// A soldier whose view zooms in steps: the view follows the zoom keys while
// they are held and stays where they leave it.
class StepZoomSoldier final : public Soldier {
 public:
  using Soldier::Soldier;
  // The camera type is ignored: all views of this soldier zoom in steps, and `fixed` can later
  // hold them still.
  bool HasStepZoom(int32_t) const override { return true; }
  bool HasFixedView(int32_t) const override { return fixed; }
  bool fixed = false;
};

TEST_F(SoldierPilotTest, AStepZoomFollowsHeldKeysAtEightfoldPerSecondAndStaysWhereReleased) {
  // Built directly, because MakeSoldier() creates a plain Soldier without these overrides. The
  // plain one beside him serves as the comparison.
  Ref<StepZoomSoldier> soldier(new StepZoomSoldier(*type_, true, CreationRecord{}));
  Ref<Soldier> plain = MakeSoldier();
  ObjectView narrowest;
  narrowest.fieldOfView = 0.0f;
  // A view of 0 is passed in to be limited, which turns it into the narrowest one allowed. The
  // test thus needs no limit written out as a number.
  soldier->LimitView(SoldierWorld::kInternalCamera, narrowest);
  const float initial = soldier->zoom.fov;
  ASSERT_GT(initial, narrowest.fieldOfView);
  constexpr float kStep = 0.1f;
  // 8 to the power 0.1 is about 1.23, the change of one 0.1 s step.
  const float factor = std::pow(8.0f, kStep);
  // Each call replaces the held keys and then runs the zoom once, so an empty step means the key
  // was let go.
  const auto step = [this](Soldier& man, const InputStep& keys, bool reset = false) {
    input_.Receive(keys);
    man.ControlZoom(SoldierInput(input_.remote, 3), kStep, reset);
  };
  // One step in from the initial view: the target and the view move by
  // 8^(-t) together.
  step(*soldier, {{{ia::kZoomIn, 1.0f}}});
  EXPECT_NEAR(soldier->zoom.fovTarget, initial / factor, 1e-5f);
  EXPECT_EQ(soldier->zoom.fovWanted, soldier->zoom.fovTarget);
  EXPECT_NEAR(soldier->zoom.fov, initial / factor, 1e-5f);
  // Released, the step zoom stays; the plain zoom springs back.
  step(*plain, {{{ia::kZoomIn, 1.0f}}});
  // Five steps are half a second, in which the plain view can change by up to 2.8 times, more than
  // the 1.23 it has to win back.
  for (int i = 0; i < 5; ++i) {
    step(*soldier, {});
    step(*plain, {});
  }
  EXPECT_NEAR(soldier->zoom.fov, initial / factor, 1e-5f);
  EXPECT_NEAR(plain->zoom.fov, initial, 1e-5f);
  // Out again, never past the view limits.
  for (int i = 0; i < 40; ++i) {
    const float before = soldier->zoom.fov;
    step(*soldier, {{{ia::kZoomOut, 1.0f}}});
    EXPECT_LE(soldier->zoom.fov, before * factor * (1.0f + 1e-5f));
  }
  ObjectView widest;
  widest.fieldOfView = 1e9f;
  soldier->LimitView(SoldierWorld::kInternalCamera, widest);
  // Forty steps out must end at the widest view, found by limiting a huge one, and not run past
  // it.
  EXPECT_NEAR(soldier->zoom.fov, widest.fieldOfView, 1e-5f);
  // The target lock heads for the narrowest view at the full rate even
  // with no key held.
  soldier->zoom.fov = soldier->zoom.fovTarget = soldier->zoom.fovWanted = initial;
  step(*soldier, {{{ia::kLockTarget, 1.0f}}});
  EXPECT_NEAR(soldier->zoom.fov, initial / factor, 1e-5f);
  // A reset goes all the way at once.
  step(*soldier, {{{ia::kZoomIn, 1.0f}}}, true);
  // The view reaches the narrowest in one step of 0.1 s, so a reset skips the rate for the step
  // zoom as well.
  EXPECT_NEAR(soldier->zoom.fov, narrowest.fieldOfView, 1e-6f);
  EXPECT_EQ(soldier->zoom.fovWanted, soldier->zoom.fov);
  EXPECT_EQ(soldier->zoom.fovTarget, soldier->zoom.fov);
  // A view fixed for the camera does not follow the keys.
  soldier->fixed = true;
  // The reset left the view at its narrowest, where a zoom-in could not be seen to fail. Starting
  // from the initial view makes the missing movement visible.
  soldier->zoom.fov = soldier->zoom.fovTarget = soldier->zoom.fovWanted = initial;
  step(*soldier, {{{ia::kZoomIn, 1.0f}}});
  EXPECT_NEAR(soldier->zoom.fov, initial, 1e-6f);
}

TEST_F(SoldierPilotTest, TheLookAroundToggleLocksFreeLookForTwoReleasedSteps) {
  Ref<Soldier> soldier = MakeSoldier();
  input_.Receive({{}, {}, {ia::kLookAroundToggle}});
  soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.1f, false);
  EXPECT_TRUE(soldier->zoom.lookAroundToggleEnabled);
  EXPECT_EQ(soldier->zoom.lookAroundLocked, 2);
  // No new input is received in between: the same record is read a second time, and the toggle is
  // off again after it.
  soldier->ControlZoom(SoldierInput(input_.remote, 3), 0.1f, false);
  EXPECT_FALSE(soldier->zoom.lookAroundToggleEnabled);
}

// ---- the input's values are outside input ----

TEST_F(SoldierPilotTest, ReceivedValuesAreMadeSafeButNotHeldToOne) {
  // The batch goes to the remote as it is, without the encoding and decoding that Step() puts it
  // through, so the reader meets these raw values.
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
  // The counter is static and may already hold counts from earlier readers. It is taken before the
  // reader is built and compared as a difference.
  const int64_t before = SoldierInput::NonFiniteValues();
  const SoldierInput reader(remote, 7);
  EXPECT_EQ(reader.Value(ia::kMoveForward), 0.0f);
  // Analog values are held to 0 through 8: 20 becomes 8, -3 becomes 0, and 1.5 passes although it
  // is above 1.
  EXPECT_EQ(reader.Value(ia::kMoveBack), 8.0f);
  EXPECT_EQ(reader.Value(ia::kTurnRight), 0.0f);
  EXPECT_EQ(reader.Value(ia::kTurbo), 1.5f);
  // Axes may be negative, so -2.5 passes, and 500 is held to 128. An infinity is read as 0 and not
  // as the limit on its side.
  EXPECT_EQ(reader.Axis(ia::kAimRight), 128.0f);
  EXPECT_EQ(reader.Axis(ia::kAimUp), 0.0f);
  EXPECT_EQ(reader.Axis(ia::kAimHeadUp), -2.5f);
  // Two for one NaN and one infinity. The finite values that were cut to their range are not
  // counted.
  EXPECT_EQ(SoldierInput::NonFiniteValues() - before, 2);
  EXPECT_TRUE(Reported("Player 7: a non-finite input action value was read as 0"));
  EXPECT_TRUE(Reported("Player 7: a non-finite input axis value was read as 0"));

  // A soldier stepped from such input keeps finite wanted values.
  Ref<Soldier> soldier = MakeSoldier();
  // InputPilot() is called directly, since Step() would receive a new input and never use this
  // reader.
  soldier->InputPilot(reader, 0.1f, 0);
  EXPECT_TRUE(std::isfinite(soldier->walkSpeedWanted));
  EXPECT_TRUE(std::isfinite(soldier->turnSpeedWanted));
  EXPECT_TRUE(std::isfinite(soldier->gunXRotWanted));
}

// ---- the other pilots ----

TEST_F(SoldierPilotTest, TheProxyPlaysTheReportedMoveAndTheAIPilotStops) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->turnSpeedWanted = 1.0f;
  // With no move reported the proxy still clears the wanted turn but leaves the move path empty.
  soldier->ProxyPilot(0.1f, 0);
  EXPECT_EQ(soldier->turnSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->movesLayer.GetPath().Size(), 0) << "nothing reported, nothing played";
  soldier->pendingNetMove = Id("MSlowF");
  soldier->ProxyPilot(0.1f, 0);
  const MoveQueue::Path& path = soldier->movesLayer.GetPath();
  ASSERT_GT(path.Size(), 0);
  // The last entry of the path is compared, because the way to the reported move may lead through
  // others.
  EXPECT_EQ(MoveName(path[path.Size() - 1].move), Lower("MSlowF"));

  soldier->walkSpeedWanted = soldier->sideSpeedWanted = 2.0f;
  soldier->AIPilot(0.1f, 0);
  EXPECT_EQ(soldier->walkSpeedWanted, 0.0f);
  EXPECT_EQ(soldier->sideSpeedWanted, 0.0f);
}

// This process as a client while it lives.
class ClientSwitch final : public ObjectNetwork {
 public:
  // The destructor installs null and not the network that was there before, so whoever ends this
  // switch has to install the server's again.
  ClientSwitch() { InstallObjectNetwork(this); }
  ~ClientSwitch() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}
};

// The placings the magazines' use asks for.
class PlacingRecorder final : public MagazineActionServices {
 public:
  PlacingRecorder() { InstallMagazineActionServices(this); }
  ~PlacingRecorder() override { InstallMagazineActionServices(nullptr); }
  bool PlaceExplosive(EntityAI& person, const ActionMagazine& action) override {
    // The request is written down and answered as done; no explosive comes into being.
    placings.push_back({&person, action.Type(), action.SecondId()});
    return true;
  }
  struct Placing {
    EntityAI* person;
    int32_t type;
    NetworkId magazine;
  };
  std::vector<Placing> placings;
};

// A quick-bar key uses the item in its slot: a pipe bomb is placed, as the
// magazine's use asks, only by the key of its own slot, only while the
// soldier still holds it, and only on the server.
TEST_F(SoldierPilotTest, AQuickBarKeyUsesTheItemItsSlotLinksWhileTheSoldierHoldsIt) {
  struct Case {
    const char* name;
    int32_t key;
    bool held;
    bool server;
    bool placed;
  };
  // The bomb sits in slot 2, and each row after the first changes one condition: the key, the
  // holding or the server. A placing that ignored any of them would fail in its own row.
  for (const Case& c : {Case{"the slot's key", ia::kItem0 + 2, true, true, true},
                        Case{"another slot's key", ia::kItem0 + 1, true, true, false},
                        Case{"no longer held", ia::kItem0 + 2, false, true, false},
                        Case{"a client only asks", ia::kItem0 + 2, true, false, false}}) {
    SCOPED_TRACE(c.name);
    PlacingRecorder recorder;
    // The types are built from an empty configuration entry, so the ammunition kind and the
    // magazine's ammunition are set by hand.
    Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
    ammo->simulationKind = AmmoSimulation::kPipeBomb;
    Ref<MagazineType> type(new MagazineType(ParamEntryPtr()));
    type->SetAmmo(ammo.Get());
    Ref<Magazine> bomb(new Magazine(type.Get()));
    const Ref<Soldier> soldier = MakeSoldier();
    soldier->SetItemInHands(bomb.Get());
    soldier->SetEntityInQuickBar(2, bomb.Get());
    // He lets go of the bomb after the slot has been linked, so this row tests a link to an item
    // he no longer holds.
    if (!c.held) soldier->SetItemInHands(nullptr);
    // The client switch comes after the soldier has been made and equipped as on a server, so just
    // the step with the key runs as a client.
    std::unique_ptr<ClientSwitch> client = c.server ? nullptr : std::make_unique<ClientSwitch>();
    Step(*soldier, {.pressed = {c.key}});
    client.reset();
    // Ending the client switch leaves no network installed. The fixture's server is put back here,
    // so the held-key step below runs on the server in all rows.
    InstallObjectNetwork(&server_);
    // An ASSERT, because the next lines read the first placing and must not run on an empty list.
    ASSERT_EQ(recorder.placings.size(), c.placed ? 1u : 0u);
    if (c.placed) {
      EXPECT_EQ(recorder.placings[0].person, soldier.Get());
      EXPECT_EQ(recorder.placings[0].type, action_type::kPutMagazine);
    }
    // A key held on does not use it again.
    Step(*soldier, {.analog = {{c.key, 1.0f}}});
    EXPECT_EQ(recorder.placings.size(), c.placed ? 1u : 0u);
    soldier->SetItemInHands(nullptr);
  }
}

}  // namespace
}  // namespace soldier_pilots_test

#pragma GCC diagnostic pop

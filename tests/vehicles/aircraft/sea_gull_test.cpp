// The sea gull: the ground that holds a landed bird upright and still
// until its engine runs again, the friction of the brake and of a slow
// engine, the beating wings, the autopilot's states by the target's
// distance and its pitch by the height error, the state machines' actions
// and conditions with their parameters checked, the camera commands, a
// bird that wanders over the sea within its heights, messages 98, 80 and
// 81, its skeletal moves with a state machine's switch of them, and what
// it tells the voice system.

#include "vehicles/aircraft/sea_gull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/param_archive.h"
#include "entities/camera_holder.h"
#include "entities/entity_world.h"
#include "entities/fsm_entity_type.h"
#include "entities/voice_listener_link.h"
#include "game/characters/input_actions.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "network/manager/network_input.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "objects/sound_scene.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/type_model_fixtures.h"
#include "vehicles/aircraft/sea_gull_messages.h"
#include "vehicles/aircraft/sea_gull_type.h"
#include "vehicles/aircraft/sea_gull_visual_state.h"

namespace sea_gull_test {
namespace {

// The visual level gives the points that the keyframe test moves, the geometry level the mass and
// the component. Both use the same box, so what is drawn and what collides agree.
inline constexpr const char* kGullModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.3, -0.1, -0.3], "max": [0.3, 0.1, 0.3], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.3, -0.1, -0.3], "max": [0.3, 0.1, 0.3], "selection": "component01"}],
     "mass": 2.0}
  ]
})";

// The tests repeat many of these numbers by hand, such as the heights 5, 15 and 40, the reach of
// 100 and the song's volume of 1, so a change here has to be followed there. MovingGull differs
// from TestGull by its moves alone.
inline constexpr const char* kGullClasses =
    "class CfgVehicles { class TestGull { scope = 2; simulation = \"seagull\"; model = \"data\\gull\";"
    "  minHeight = 5; avgHeight = 15; maxHeight = 40; maxSpeed = 10; minSpeed = 2; straightDistance = 100;"
    "  acceleration = 1; turning = 1; airFriction2[] = {2, 6, 0.4}; airFriction1[] = {20, 60, 2};"
    "  airFriction0[] = {1, 1, 1}; canBeShot = 1; singSound[] = {\"gull_sing\", 1, 1, 100};"
    "  flySound[] = {\"gull_fly\", 1, 1, 50}; };"
    " class MovingGull : TestGull { Moves = \"GullMoves\"; }; };";

// The moves of MovingGull: its actions Default, Fly and Sit; in flight
// "Default" and "Fly" fly and "Sit" sits, sitting every action but "Fly"
// sits on. The maps of up degree 1 are looked at only for a switch.
inline constexpr const char* kGullMoves = R"(class GullMoves {
  class ManActions { Default = ""; Fly = ""; Sit = ""; };
  class Actions {
    class NoActions { turnSpeed = 0; upDegree = 0; limitFast = 1; useFastMove = 0; Default = ""; Fly = ""; Sit = ""; };
    class SitActions : NoActions { upDegree = 1; Default = "GullSit"; Fly = "GullFly"; Sit = "GullSit"; };
    class FlyActions : NoActions { Default = "GullFly"; Fly = "GullFly"; Sit = "GullSit"; };
  };
  primaryActionMaps[] = {"SitActions", "FlyActions"};
  transitionsInterpolated[] = {}; transitionsSimple[] = {}; transitionsDisabled[] = {};
  class Interpolations {};
  class States {
    class GullMove {
      file = ""; preload = 0; looped = 1; Actions = "NoActions"; speed = 1;
      relSpeedMin = 0; relSpeedMax = 1; soundEnabled = 0; soundOverride = "";
      soundEdge[] = {}; class animHooks {}; equivalentTo = ""; interpolationSpeed = 6;
      interpolationRestart = 0; walkcycles = 1; terminal = 0;
      connectFrom[] = {}; connectTo[] = {}; interpolateWith[] = {}; interpolateTo[] = {};
      interpolateFrom[] = {}; connectAs = "";
    };
    class GullFly : GullMove { Actions = "FlyActions"; speed = 2; };
    class GullSit : GullMove { Actions = "SitActions"; };
  };
};)";

// Answers whether the program is a server, and a test may flip that at any moment through the
// public flag. It installs itself when built and puts the former network back when destroyed.
class ServerOrClient final : public ObjectNetwork {
 public:
  // The former network has to be read before the body installs this one, and the member
  // initialiser runs first.
  ServerOrClient() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ~ServerOrClient() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return server; }
  // Left empty: the birds are made locally and no test expects them to be announced.
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;

 private:
  ObjectNetwork* previous_;
};

// Builds a world of 640 x 640 m, land in the west and sea in the east, with a clock that moves
// only when a test moves it. Each test makes its birds through MakeBird, which keeps them alive
// until the fixture goes.
class SeaGullTest : public entities_test::TypeModelTest {
 protected:
  // The tests step by the bird's own simulation period. Their loops count 15 such steps to the
  // second.
  static constexpr float kStep = SeaGull::kPeriod;
  static constexpr int kCells = 64;
  static constexpr float kGroundHeight = 5.0f;
  static constexpr float kLandX = 100.0f;
  static constexpr float kSeaX = 500.0f;
  static constexpr float kZ = 300.0f;

  // The world, the bird's type and the landscape come before any bird is made, so the test bodies
  // can start with MakeBird.
  SeaGullTest() {
    InstallEntityWorld(&world_);
    RegisterSeaGullType();
    StartServerLandscape();
    Landscape* const landscape = ServerLandscape();
    EXPECT_NE(landscape, nullptr);
    // EXPECT does not stop, and gtest's ASSERT cannot be used in a constructor, so a missing
    // landscape is reported above and then stepped around.
    if (landscape != nullptr) {
      EXPECT_TRUE(landscape->SetDimensions(kCells, kCells, kCells, kCells, 10.0f));
      for (int z = 0; z < kCells; ++z) {
        // Cells 0 to 31 are land at 5 m and the rest seabed at -20 m. With cells of 10 m the coast
        // lies at x = 320, the number the tests below compare with.
        for (int x = 0; x < kCells; ++x) landscape->GetScenery().SetHeight(x, z, x < 32 ? kGroundHeight : -20.0f);
      }
    }
    // The name has to match the model key in kGullClasses, or the type would look for another
    // model.
    EnterModel("data\\gull", kGullModel);
    UseConfig(kGullClasses);
  }
  ~SeaGullTest() override {
    // The birds go first, while landscape, types and world still exist. Left to the member's own
    // destructor they would go after this body, when these are gone.
    birds_.clear();
    StopServerLandscape();
    // The name was entered for two families of types, so both entries are emptied. Otherwise later
    // tests in the same run would still find the sea gull.
    VehicleTypeClasses().Register("seagull", nullptr);
    NonAIVehicleTypeClasses().Register("seagull", nullptr);
    // The world is a member and dies after this body, so the global pointer to it must be cleared
    // here.
    InstallEntityWorld(nullptr);
  }

  const SeaGullType& Type() { return static_cast<const SeaGullType&>(*BoundType("TestGull")); }
  // The height counts from the surface and not from 0: at x = 100 a height of 20 puts the bird at
  // y = 25, over the sea at y = 20. The reference stays good while the test runs, as birds_ holds
  // the bird itself and not a copy.
  SeaGullAuto& MakeBird(float x, float height) {
    Ref<Object> made(NewNonAIVehicle("TestGull", "", false, &bank_));
    EXPECT_TRUE(made);
    auto* const bird = static_cast<SeaGullAuto*>(made.Get());
    birds_.push_back(Ref<SeaGullAuto>(bird));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, (x < 320.0f ? kGroundHeight : 0.0f) + height, kZ);
    bird->Move(placed);
    return *bird;
  }
  void Run(SeaGullAuto& bird, float seconds) {
    // The small margin absorbs the rounding in the summed time. Without it a sum that falls a hair
    // short of the end would add a step.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) StepOnce(bird);
  }
  // The clock goes forward before the bird is simulated, so waits and timers already see the new
  // time in this step. Tests that call Simulate directly leave the clock where it is.
  void StepOnce(SeaGullAuto& bird) {
    world_.gameTime = world_.gameTime.AddSeconds(kStep);
    bird.Simulate(kStep, 0);
  }
  Time Now() const { return world_.gameTime; }

  entities_test::RecordingEntityWorld world_;
  ServerOrClient network_;
  // Declared last and so destroyed first, though the destructor's body already empties it.
  std::vector<Ref<SeaGullAuto>> birds_;
};

TEST_F(SeaGullTest, TheTypeReadsItsKeysAndTheBrakingDistance) {
  // One key of each kind is checked: a number, a vector, a flag and a sound's name.
  const SeaGullType& type = Type();
  EXPECT_EQ(type.maxHeight, 40.0f);
  EXPECT_EQ(type.airFriction1, Vector3(20.0f, 60.0f, 2.0f));
  EXPECT_TRUE(type.canBeShot);
  EXPECT_STREQ(type.singSound.CStr(), "gull_sing");
  // 10^2 x 0.5 / 1 x 0.035.
  EXPECT_NEAR(type.brakeDistance, 1.75f, 1e-5f);
}

TEST_F(SeaGullTest, ALandedBirdStaysUprightAndStillUntilItsEngineIsWantedAgain) {
  SeaGullAuto& bird = MakeBird(kLandX, 0.0f);
  // A steered bird does not think for itself, so the engine wish set below stays until the test
  // changes it.
  bird.Command("manual on");
  bird.landed = true;
  bird.rpmWanted = 0.0f;
  bird.rpm = 0.0f;
  Matrix4 tilted = bird.CurrentState().Transform();
  // Tilt and speed are both wrong for a landed bird, so the checks show that the ground corrects
  // them. At 0.4 rad the upright part is about 0.92, well below the 0.999 asked for.
  tilted.orientation.SetRotationZ(0.4f);
  bird.Move(tilted);
  bird.CurrentState().SetSpeed(Vector3(3.0f, 0.0f, 1.0f));
  Run(bird, 2.0f);
  EXPECT_TRUE(bird.landed);
  // Exactly zero, not merely small: the speed is taken away and not braked bit by bit.
  EXPECT_EQ(bird.CurrentState().Speed(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_GT(bird.CurrentState().Orientation().Up().y, 0.999f);
  EXPECT_EQ(bird.restPose, 1.0f) << "wings folded";
  // The wish alone ends the landed state, in the same step in which the engine begins to run up
  // and long before it has any real speed.
  bird.rpmWanted = 1.0f;
  StepOnce(bird);
  EXPECT_FALSE(bird.landed);
  EXPECT_NEAR(bird.rpm, 2.0f * kStep, 1e-5f) << "the engine runs up at 2 a second";
}

TEST_F(SeaGullTest, TheBrakeAndASlowEngineMultiplyTheAirFriction) {
  struct Case {
    const char* what;
    int32_t flags;
    float brakeFactor;
    float rpm;
    float factor;
  };
  // The brake needs both flag and factor: with the flag the factor 10 multiplies the friction by
  // 10, without it the same factor does nothing. An engine at half speed gives 5 with no brake at
  // all.
  const Case cases[] = {{"brake 10", SeaGull::kBrake, 10.0f, 1.0f, 10.0f},
                        {"brake factor without the flag", 0, 10.0f, 1.0f, 1.0f},
                        {"engine at half", 0, 0.0f, 0.5f, 5.0f}};
  for (const Case& c : cases) {
    // Two birds with the same speed are compared, one of them unchanged, so the test needs no
    // friction formula of its own.
    SeaGullAuto& plain = MakeBird(kLandX, 30.0f);
    SeaGullAuto& changed = MakeBird(kLandX + 50.0f, 30.0f);
    for (SeaGullAuto* bird : {&plain, &changed}) {
      bird->Command("manual on");
      bird->CurrentState().SetModelSpeed(Vector3(1.0f, -2.0f, 8.0f));
      // The bird is not turned, so its own axes match the world's and both speeds take the same
      // numbers.
      bird->CurrentState().SetSpeed(Vector3(1.0f, -2.0f, 8.0f));
      bird->rpmWanted = bird == &plain ? 1.0f : c.rpm;
    }
    changed.moveFlags = c.flags;
    changed.brakeFactor = c.brakeFactor;
    // The engine follows its wish at 2 a second: start it there.
    changed.rpm = c.rpm;
    // A step of no length works out the forces for the speed just set without letting them change
    // it.
    plain.Simulate(0.0f, 0);
    changed.Simulate(0.0f, 0);
    // Keeps the ratio below from dividing by zero.
    ASSERT_GT(plain.LastFriction().SquaredSize(), 0.0f) << c.what;
    // Compared along z, where the speed of 8 is the largest of the three.
    EXPECT_NEAR(changed.LastFriction().z / plain.LastFriction().z, c.factor, 1e-3f) << c.what;
  }
}

TEST_F(SeaGullTest, TheWingsWrapTheirPhaseAndChangeTheirRateWithinTenPercent) {
  SeaGullAuto& bird = MakeBird(kLandX, 30.0f);
  bird.Command("manual on");
  int wraps = 0;
  float before = bird.wingPhase;
  for (int i = 0; i < 15 * 10; ++i) {
    // The clock stands still here: the wings are driven by the step length handed in.
    bird.Simulate(kStep, 0);
    // The phase runs upward from 0 to 1, so a smaller value than before means that it has wrapped.
    // The rate is checked at these moments, once for each beat.
    if (bird.wingPhase < before) {
      ++wraps;
      EXPECT_GE(bird.wingRate, 0.9f);
      EXPECT_LE(bird.wingRate, 1.1f);
    }
    EXPECT_GE(bird.wingPhase, 0.0f);
    EXPECT_LT(bird.wingPhase, 1.0f);
    before = bird.wingPhase;
  }
  // Makes sure that the checks inside the wrap branch have really run several times.
  EXPECT_GT(wraps, 3);
}

TEST_F(SeaGullTest, TheAutopilotsStateFollowsTheTargetsDistanceInBrakingDistances) {
  const float b = Type().brakeDistance;
  struct Case {
    const char* what;
    int32_t from;
    float ahead;
    int32_t to;
  };
  // B is 1.75 m with this type, so 30 B are 52.5 m and 70 B are 122.5 m. The rows keep clear of
  // the borders themselves: from straight flight, for example, the change to the approach lies
  // somewhere between 30 B and 55 B.
  const Case cases[] = {{"straight, 30 B ahead", SeaGullAuto::kStraight, 30.0f * b, SeaGullAuto::kApproach},
                        {"straight, 55 B ahead", SeaGullAuto::kStraight, 55.0f * b, SeaGullAuto::kStraight},
                        {"approach, 15 B ahead", SeaGullAuto::kApproach, 15.0f * b, SeaGullAuto::kHover},
                        {"approach, 70 B ahead", SeaGullAuto::kApproach, 70.0f * b, SeaGullAuto::kStraight},
                        {"hovering, 30 B away", SeaGullAuto::kHover, 30.0f * b, SeaGullAuto::kApproach}};
  for (const Case& c : cases) {
    SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
    // The state is set by hand and FlyTo called once without a step, so each row tests a single
    // change of state.
    bird.state = c.from;
    const Vector3 at = bird.CurrentState().Position();
    // The bird is not turned and faces along z, so the target lies straight ahead at its own
    // height.
    bird.FlyTo(Vector3(at.x, at.y, at.z + c.ahead));
    EXPECT_EQ(bird.state, c.to) << c.what;
    // The wished speed keeps to the type's minimum in each of the states, hovering included.
    EXPECT_GE(bird.pilotSpeed.z, Type().minSpeed) << c.what;
    EXPECT_LE(bird.pilotHeight, Type().maxHeight) << c.what;
  }
}

TEST_F(SeaGullTest, TheWantedPitchFollowsTheHeightError) {
  struct Case {
    float error;
    float pitch;
  };
  // The error is the wanted height less the bird's own, so a negative one asks for a descent and a
  // negative pitch. 12 m too high gives -0.6, and so a stick wish of 1.2.
  const Case cases[] = {{-12.0f, -0.6f}, {-7.0f, -0.3f}, {0.0f, 0.0f}, {6.0f, 0.3f}};
  for (const Case& c : cases) {
    SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
    // A steered bird does not think: its wishes stay the test's.
    bird.Command("manual on");
    // Wished heights count from the surface, as in MakeBird, so 20 is the height at which the bird
    // already is.
    bird.pilotHeight = 20.0f + c.error;
    bird.Simulate(0.0f, 0);
    // Level: cyclicForwardWanted = (pitch - 0) x -2.
    EXPECT_NEAR(bird.cyclicForwardWanted, -2.0f * c.pitch, 1e-4f) << c.error;
  }
}

TEST_F(SeaGullTest, TheStateMachinesActionsTakeTheirParametersWithinTheirRanges) {
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  const std::vector<float> twoToFour{2.0f, 4.0f};
  // Two parameters are the ends of a range from which the wait is drawn, so the test can check the
  // span and not one value.
  ASSERT_TRUE(bird.RunAction("wait", twoToFour));
  // The milliseconds are subtracted as whole numbers before the change to float, which could not
  // hold a large clock time exactly.
  const float waited = static_cast<float>((bird.waitUntil.Milliseconds() - Now().Milliseconds())) / 1000.0f;
  EXPECT_GE(waited, 2.0f);
  EXPECT_LE(waited, 4.0f);
  // Nothing in this test moves the clock, so a wait of at least two seconds cannot be over yet.
  EXPECT_FALSE(bird.TestCondition("waitCompleted").value());
  // Written in capitals to show that the names of actions are matched without regard to case.
  ASSERT_TRUE(bird.RunAction("WAIT", {}));
  EXPECT_TRUE(bird.TestCondition("waitCompleted").value()) << "no parameters: at once";
  // 1e9 seconds would be 1e12 milliseconds, more than 32 bits can hold, so the value has to be cut
  // to the hour before it is converted.
  const std::vector<float> forever{1e9f};
  bird.RunAction("setTimer", forever);
  EXPECT_EQ(bird.timerUntil.Milliseconds() - Now().Milliseconds(), 3600000) << "at most an hour";
  // Comparisons with a value that is not a number are false, so it could slip through a simple
  // range check. Here it must count as no wait.
  const std::vector<float> notANumber{std::nanf("")};
  bird.RunAction("wait", notANumber);
  EXPECT_EQ(bird.waitUntil, Now());

  ASSERT_TRUE(bird.RunAction("break", {}));
  EXPECT_EQ(bird.brakeFactor, 10.0f);
  EXPECT_NE(bird.moveFlags & SeaGull::kBrake, 0);
  const std::vector<float> one{1.0f};
  // This flag takes a parameter that switches it on, unlike break and land, which need none.
  bird.RunAction("setNoBackwards", one);
  EXPECT_NE(bird.moveFlags & SeaGull::kNoBackwards, 0);
  bird.RunAction("land", {});
  EXPECT_NE(bird.moveFlags & SeaGull::kLand, 0);
  // A random move clears the hover, brake and land flags.
  bird.RunAction("randomMove", {});
  // An exact compare: it shows both that the brake and land flags are gone and that the one about
  // flying backwards survives.
  EXPECT_EQ(bird.moveFlags, SeaGull::kNoBackwards);

  // One parameter moves the target along the bird's aside axis only (it
  // faces north: east).
  const std::vector<float> aside{7.0f};
  bird.RunAction("relativeMove", aside);
  // The target is kept in world coordinates, so the bird's own place is taken off to see the move
  // that was asked for.
  const Vector3 offset = bird.MoveTarget() - bird.CurrentState().Position();
  EXPECT_NEAR(offset.x, 7.0f, 1e-4f);
  EXPECT_NEAR(offset.y, 0.0f, 1e-4f);
  EXPECT_NEAR(offset.z, 0.0f, 1e-4f);
  EXPECT_FALSE(bird.RunAction("fly to the moon", {}));
  // An unknown condition gives no value at all, which keeps it apart from a known one that is
  // false.
  EXPECT_FALSE(bird.TestCondition("moonReached").has_value());
}

// The state machines reach the bird through their tables; an owner that is
// no bird (another entity of the bird's type) is left alone.
TEST_F(SeaGullTest, TheStateMachinesTablesRunOnTheBirdAndLeaveOtherOwnersAlone) {
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  const FSMEntityActionFunc* const land = SeaGullFSMActionsIn().Find("land");
  const FSMEntityConditionFunc* const waited = SeaGullFSMConditions().Find("waitCompleted");
  ASSERT_NE(land, nullptr);
  ASSERT_NE(waited, nullptr);
  // Called as a state machine would for an action without parameters: a null pointer and a count
  // of 0.
  land->Run(bird, nullptr, 0);
  EXPECT_NE(bird.moveFlags & SeaGull::kLand, 0);
  // No wait was ever started on this bird, so the condition holds at once.
  EXPECT_EQ(waited->Evaluate(bird, nullptr, 0), 1.0f);

  // It carries the bird's type but is no SeaGullAuto. Looking at the type would not be enough; the
  // entry has to look at the object itself before treating it as a bird.
  const Ref<CameraHolder> other(new CameraHolder(const_cast<SeaGullType*>(&Type())));
  // There is no result to compare here: the test is that the call leaves the stranger alone and
  // returns.
  land->Run(*other, nullptr, 0);
  EXPECT_EQ(waited->Evaluate(*other, nullptr, 0), 0.0f);
}

TEST_F(SeaGullTest, ARandomMoveStaysWithinTheReachAndTheHeights) {
  const SeaGullType& type = Type();
  SeaGullAuto& bird = MakeBird(kSeaX, 20.0f);
  // Targets are drawn at random, so fifty draws are checked and not one. The bird itself is not
  // stepped and stays the fixed centre of its reach.
  for (int i = 0; i < 50; ++i) {
    bird.RunAction("randomMove", {});
    const Vector3 target = bird.MoveTarget();
    const Vector3 at = bird.CurrentState().Position();
    EXPECT_LE(std::fabs(target.x - at.x), type.straightDistance);
    EXPECT_LE(std::fabs(target.z - at.z), type.straightDistance);
    // From x = 500 with a reach of 100 the targets fall between 400 and 600, which is over the
    // sea.
    const float sea = target.x >= 320.0f ? 0.0f : kGroundHeight;
    EXPECT_GE(target.y - sea, type.minHeight - 1e-3f);
    EXPECT_LE(target.y - sea, type.maxHeight + 1e-3f);
  }
  // The landing variant gives a target at the height of the surface itself and so leaves the
  // type's lowest flying height aside.
  bird.RunAction("randomMoveLand", {});
  EXPECT_NEAR(bird.MoveTarget().y, bird.MoveTarget().x >= 320.0f ? 0.0f : kGroundHeight, 1e-3f) << "on the surface";
}

TEST_F(SeaGullTest, TheCameraCommandsLandItAndTakeItOff) {
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  ASSERT_TRUE(bird.Command("landed"));
  EXPECT_EQ(bird.state, SeaGullAuto::kLanded);
  EXPECT_EQ(bird.rpmWanted, 0.0f);
  EXPECT_EQ(bird.restPose, 1.0f);
  // Set between the two commands to show that taking off keeps the height wished before and does
  // not put in one of its own.
  bird.pilotHeight = 12.0f;
  ASSERT_TRUE(bird.Command("Airborne"));
  EXPECT_EQ(bird.rpmWanted, 1.0f);
  EXPECT_EQ(bird.mainRotorWanted, 1.5f);
  EXPECT_EQ(bird.pilotHeight, 12.0f);
  ASSERT_TRUE(bird.Command("manual on"));
  EXPECT_TRUE(bird.Manual());
  // An unknown command is refused by its result, as with the actions.
  EXPECT_FALSE(bird.Command("dance"));
}

// The bird's moves are drawn from the program's generator, which the test
// run seeds (a failing flight names its seed and flies again with it; run
// with VORN_TEST_SEED=draw and --gtest_repeat for many flights).
TEST_F(SeaGullTest, ABirdOverTheSeaWandersWithinItsHeights) {
  const SeaGullType& type = Type();
  SeaGullAuto& bird = MakeBird(kSeaX, 15.0f);
  // The first ten seconds are left out of the record, so the bird's way from its starting state
  // into free wandering does not count.
  Run(bird, 10.0f);
  float lowest = 1e9f;
  float highest = -1e9f;
  Vector3 start = bird.CurrentState().Position();
  float farthest = 0.0f;
  float topSpeed = 0.0f;
  for (int i = 0; i < 15 * 60; ++i) {
    StepOnce(bird);
    const Vector3 at = bird.CurrentState().Position();
    // Checked at each step, since std::min and std::max called like this would keep the old value
    // if the new one were not a number, and the broken flight would go unseen.
    ASSERT_TRUE(at.IsFinite());
    lowest = std::min(lowest, at.y);
    highest = std::max(highest, at.y);
    farthest = std::max(farthest, (at - start).Size());
    topSpeed = std::max(topSpeed, bird.CurrentState().Speed().Size());
  }
  // The sea's level is 0. The bird never wants to be higher than its type's
  // highest; what carries it above that is the climb's overshoot, a zoom on
  // the speed it had, which lifts it at most as far as that speed's energy
  // does: v² / 2g.
  const float zoom = topSpeed * topSpeed / (2.0f * 9.81f);
  EXPECT_GT(lowest, type.minHeight) << "above the sea";
  EXPECT_LT(highest, type.maxHeight + zoom)
      << "its highest, and the zoom of its top speed " << topSpeed << " m/s";
  // Guards the other checks: a bird that stood still in the air would pass them.
  EXPECT_GT(farthest, 20.0f) << "it wandered";
}

TEST_F(SeaGullTest, MessagesCarryTheBirdsWishesAndTheServerTakesNoneOfAClients) {
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  EXPECT_EQ(bird.GetNMType(NMCCreate), 98);
  EXPECT_EQ(bird.GetNMType(NMCUpdateGeneric), 80);
  EXPECT_EQ(bird.GetNMType(NMCUpdatePosition), 81);
  EXPECT_EQ(bird.playerId, SeaGullAuto::kNoPlayer);
  // Height, state and thrust get values of their own, so that the records below can be seen to
  // carry them and not defaults.
  bird.pilotHeight = 17.0f;
  bird.state = SeaGullAuto::kHover;
  bird.thrustWanted = 0.25f;
  NetworkMessageUpdateSeagull update;
  NetworkMessageUpdatePositionSeagull position;
  NetworkMessageCreateSeagull creation;
  {
    // Each record goes with its own class of message: the general update, the position and the
    // creation. The same TransferMsg picks the items by that class.
    NetworkMessageContext context(&update, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    bird.TransferMsg(context);
    NetworkMessageContext moved(&position, nullptr, NMCUpdatePosition, NetworkTransferDirection::ObjectToRecord);
    bird.TransferMsg(moved);
    NetworkMessageContext made(&creation, nullptr, NMCCreate, NetworkTransferDirection::ObjectToRecord);
    bird.TransferMsg(made);
  }
  EXPECT_EQ(update.pilotHeight, 17.0f);
  EXPECT_EQ(update.state, SeaGullAuto::kHover);
  EXPECT_EQ(position.controls[5], 0.25f);
  EXPECT_EQ(creation.player, SeaGullAuto::kNoPlayer);
  // Errors: 10 a unit of height, 100 for another state, 10 a unit of control.
  const float base = bird.CameraHolder::CalculateKindError(update, NMCUpdateGeneric);
  bird.pilotHeight = 18.0f;
  bird.state = SeaGullAuto::kApproach;
  // One metre of height makes 10 and the other state 100, together 110.
  EXPECT_NEAR(bird.CalculateKindError(update, NMCUpdateGeneric) - base, 110.0f, 1e-3f);
  const float positionBase = bird.CameraHolder::CalculateKindError(position, NMCUpdatePosition);
  bird.thrustWanted = 0.5f;
  // The thrust moved from 0.25 to 0.5, so the error grows by 0.25 x 10 = 2.5.
  EXPECT_NEAR(bird.CalculateKindError(position, NMCUpdatePosition) - positionBase, 2.5f, 1e-3f);

  // A client's update of the server's bird is not taken; a client's copy
  // takes it within its ranges.
  update.pilotHeight = 5.0f;
  // Neither this state nor the control below is a value the bird may hold. They show the two
  // answers to bad input: a control is cut to its range, an unknown state is dropped.
  update.state = 9;
  position.controls[0] = 4.0f;
  // Reads a record into the bird as if it had just arrived, for whichever class of message is
  // given.
  const auto receive = [&](NetworkMessage& record, int32_t updateClass) {
    NetworkMessageContext context(&record, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    bird.TransferMsg(context);
  };
  receive(update, NMCUpdateGeneric);
  // Still 18, the value set above, since on the server the record is ignored as a whole.
  EXPECT_EQ(bird.pilotHeight, 18.0f);
  network_.server = false;
  receive(update, NMCUpdateGeneric);
  receive(position, NMCUpdatePosition);
  EXPECT_EQ(bird.pilotHeight, 5.0f);
  // The state from before the update stays. It is not cut to the nearest known one.
  EXPECT_EQ(bird.state, SeaGullAuto::kApproach) << "no such state";
  // The first control is the engine wish, and the 4 that was sent becomes 1.
  EXPECT_EQ(bird.rpmWanted, 1.0f);
}

// A scene that plays every sound it is given and records it.
class RecordingScene final : public SoundScene {
 public:
  // The handle given out for each started sound. It reports later moves and volumes back to the
  // scene, so a test can follow a sound that was started long ago.
  class Playing final : public PlayingSound {
   public:
    explicit Playing(RecordingScene& scene) : scene_(scene) {}
    // Sounds never end by themselves here, so a second start of the wings could only come from the
    // bird and not from a sound that ran out.
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3& position, const Vector3&) override { scene_.lastPosition = position; }
    void SetVolume(float volume, float) override { scene_.lastVolume = volume; }
    void Stop() override {}

   private:
    RecordingScene& scene_;
  };
  // Registers its own address for the whole program, which is why copying is forbidden below.
  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  RecordingScene(const RecordingScene&) = delete;
  RecordingScene& operator=(const RecordingScene&) = delete;
  // Distance plays no part, so a sound that is missing was not asked for.
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    // The volume at the start is kept with the start itself; lastVolume changes only through a
    // later SetVolume.
    started.push_back({std::string(start.name), start.volume, start.playback});
    return std::make_unique<Playing>(*this);
  }
  struct Started {
    std::string name;
    float volume;
    SoundPlayback playback;
  };
  std::vector<Started> started;
  Vector3 lastPosition;
  // Below any real volume, so that a hushed sound at 0 can be told from one whose volume was never
  // set.
  float lastVolume = -1.0f;
};

TEST_F(SeaGullTest, TheWingsBeatFollowsTheBirdAndItsOwnerCallsEveryFewSecondsAtHalfVolume) {
  RecordingScene scene;
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  // Sound is called directly and without a step, so the bird stays in place and its position can
  // be compared exactly.
  bird.Sound(false, kStep);
  ASSERT_EQ(scene.started.size(), 1u) << "no call in its first ten seconds";
  // The configuration names the sound without an ending; the bird asks for it with .wss added.
  EXPECT_EQ(scene.started[0].name, "gull_fly.wss");
  EXPECT_EQ(scene.started[0].playback, SoundPlayback::kLooped);
  EXPECT_EQ(scene.lastPosition, bird.CurrentState().Position());
  bird.Sound(true, kStep);
  EXPECT_EQ(scene.lastVolume, 0.0f) << "hushed while silenced";
  // Silence turns the volume down and does not stop the sound, so there is no new start when it
  // becomes loud again.
  EXPECT_EQ(scene.started.size(), 1u) << "the wings' sound plays on";
  std::vector<float> calls;
  for (int i = 0; i < 15 * 80; ++i) {
    world_.gameTime = world_.gameTime.AddSeconds(kStep);
    // The wings are already playing, so any start beyond this count has to be a call.
    const size_t before = scene.started.size();
    bird.Sound(false, kStep);
    if (scene.started.size() > before) {
      EXPECT_EQ(scene.started.back().name, "gull_sing.wss");
      // Half of the volume 1 that singSound has in the configuration.
      EXPECT_EQ(scene.started.back().volume, 0.5f);
      calls.push_back(static_cast<float>(i) * kStep);
    }
  }
  // At least two calls are needed to measure one gap.
  ASSERT_GE(calls.size(), 2u);
  for (size_t i = 1; i < calls.size(); ++i) {
    // The gaps lie between 3 and 33 s. Two steps of slack cover the fact that calls are noticed on
    // whole steps only.
    EXPECT_GE(calls[i] - calls[i - 1], 3.0f - 2.0f * kStep);
    EXPECT_LE(calls[i] - calls[i - 1], 33.0f + 2.0f * kStep);
  }
  // A client's copy beats its wings but does not call.
  network_.server = false;
  SeaGullAuto& copy = MakeBird(kLandX, 20.0f);
  // A copy is a bird that is not local in a program that is not the server, so both have to be
  // set.
  copy.SetLocal(false);
  const size_t before = scene.started.size();
  // 40 s is longer than the longest gap between two calls.
  for (int i = 0; i < 15 * 40; ++i) {
    world_.gameTime = world_.gameTime.AddSeconds(kStep);
    copy.Sound(false, kStep);
  }
  EXPECT_EQ(scene.started.size(), before + 1) << "its wings only";
}

TEST_F(SeaGullTest, TheWingsKeyframesBlendAtTheBeatsPhaseInFlightAndTheFoldedOnesAtRest) {
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  Shape& level = *bird.GetShape()->LevelShape(0);
  // A copy of the resting points, taken before any keyframe is added, so the expected heights do
  // not depend on what the animation does to the level.
  const AutoArray<Vector3> still = level.Data()->positions;
  ASSERT_GT(still.Size(), 0);
  // Flying frames at 0 and 0.5 (the wings 2 m up), folded ones from 1.
  const auto raised = [&still](float by) {
    AnimationPhase phase;
    for (int32_t i = 0; i < still.Size(); ++i) phase.points.Add(still[i] + Vector3(0.0f, by, 0.0f));
    return phase;
  };
  for (const auto& [time, by] : {std::pair{0.0f, 0.0f}, std::pair{0.5f, 2.0f}, std::pair{1.0f, -1.0f},
                                 std::pair{1.5f, -1.0f}}) {
    AnimationPhase phase = raised(by);
    phase.time = time;
    level.AddPhase(phase);
  }
  struct Case {
    float wingPhase;
    float restPose;
    float rise;
  };
  // At phase 0.25 the bird is halfway between the frames 0 and 0.5, so it rises by 1 m. Folded,
  // the same phase gives -1, as the frames from 1 on are both at -1.
  for (const Case& c : {Case{0.25f, 0.0f, 1.0f}, Case{0.5f, 0.0f, 2.0f}, Case{0.25f, 1.0f, -1.0f}}) {
    bird.wingPhase = c.wingPhase;
    bird.restPose = c.restPose;
    AnimationContext context;
    bird.Animate(context, 0, false, nullptr);
    // The moved points have to be in the context's own array; the line below reads them from
    // there.
    ASSERT_TRUE(context.positionsCopied);
    EXPECT_NEAR(context.positions[0].y, still[0].y + c.rise, 1e-4f) << c.wingPhase << " " << c.restPose;
  }
}

// An area that wants its birds gone from the camera as far as it says.
class LeavingArea final : public AmbientController {
 public:
  // Without a camera there is nothing to fly from, so the answer is 0 whatever the test has set.
  float LeaveFactor(const Entity&, const Object* camera) override { return camera != nullptr ? leave : 0.0f; }
  float leave = 0.0f;
};

TEST_F(SeaGullTest, AnAreasBirdStartsInTheAirHeadingNearerTheCentreAndFliesFromTheCameraAsTheAreaWants) {
  // Made on the ground, so that any height after SetAmbient must come from entering the area.
  SeaGullAuto& bird = MakeBird(kLandX, 0.0f);
  const Vector3 ground = bird.CurrentState().Position();
  // Another bird serves as the camera. It stands 60 m to the west on the same z, so straight away
  // from it is due east.
  world_.camera = &MakeBird(kLandX - 60.0f, 0.0f);
  LeavingArea area;
  bird.SetAmbient(&area);
  EXPECT_TRUE(bird.InAmbientArea());
  const Vector3 started = bird.CurrentState().Position();
  EXPECT_GE(started.y - ground.y, Type().minHeight - 1e-3f);
  EXPECT_LE(started.y - ground.y, Type().maxHeight + 1e-3f);
  // The wish matches the height it was lifted to, so the bird does not begin with a climb or a
  // dive.
  EXPECT_NEAR(bird.pilotHeight, started.y - ground.y, 1e-3f);
  EXPECT_EQ(bird.GetDestructType(), DestructType::Man);
  // Its first target lies within its reach at one of its heights.
  const Vector3 target = bird.MoveTarget();
  EXPECT_LE(std::fabs(target.x - started.x), Type().straightDistance);
  EXPECT_LE(std::fabs(target.z - started.z), Type().straightDistance);
  EXPECT_GE(target.y - kGroundHeight, Type().minHeight - 1e-3f);
  EXPECT_LE(target.y - kGroundHeight, Type().maxHeight + 1e-3f);
  // Wanted gone by half, it flies 100 m east of where it is.
  area.leave = 0.5f;
  ASSERT_TRUE(bird.FleeCamera());
  EXPECT_NEAR(bird.MoveTarget().x, started.x + 100.0f, 1e-3f);
  EXPECT_NEAR(bird.MoveTarget().z, started.z, 1e-3f);
  // The flight goes to the type's average height above the ground: 5 + 15 = 20.
  EXPECT_NEAR(bird.MoveTarget().y, kGroundHeight + Type().avgHeight, 1e-3f);
  // Not zero, yet so small that it counts as no wish to leave.
  area.leave = 0.00005f;
  EXPECT_FALSE(bird.FleeCamera()) << "the area lets it stay";
  // Clears the world's pointer as well, which would otherwise still name a bird of this test.
  world_.camera = nullptr;
  area.leave = 0.5f;
  EXPECT_FALSE(bird.FleeCamera()) << "no camera, as on a server";
  bird.SetAmbient(nullptr);
  EXPECT_FALSE(bird.InAmbientArea());
}

// An area saved by its name.
class SavedArea final : public AmbientController {
 public:
  // Saves nothing but its name, the key by which a loaded bird finds its area again.
  LSError Serialize(ParamArchive& archive) override { return archive.SerializeString("name", name_, 1); }

 private:
  RString name_{"gulls"};
};

TEST_F(SeaGullTest, ABirdRestoredIntoItsAreaStaysWhereItWasSaved) {
  SavedArea area;
  SeaGullAuto& saved = MakeBird(kLandX, 0.0f);
  saved.SetAmbient(&area);
  // SetAmbient has lifted the bird off the ground, so this is the height that saving and loading
  // must keep.
  const Vector3 flying = saved.CurrentState().Position();
  ParamArchiveSave archive(0x20000);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  // The world has to know the area under its saved name before the bird is loaded, since the
  // archive holds the name and not the area.
  world_.ambientName = "gulls";
  world_.ambientArea = &area;
  SeaGullAuto& loaded = MakeBird(kLandX, 0.0f);
  ASSERT_EQ(entities_test::LoadBack(entities_test::SavedRoot(archive), loaded), LSOK);
  EXPECT_TRUE(loaded.InAmbientArea());
  // Loading joins the bird to its area too, but must not go through the lift of a first entry,
  // which would move it away from its saved height.
  EXPECT_NEAR(loaded.CurrentState().Position().y, flying.y, 1e-3f) << "not lifted a second time";
}

// One frame of a player's keys, by action.
class KeyInput final : public InputInterface {
 public:
  // Counts first, because the map's own index operator would add an entry for each action that is
  // merely asked about.
  float Analog(int32_t action) override { return keys.count(action) != 0 ? keys[action] : 0.0f; }
  uint8_t Keyed(int32_t, uint8_t) override { return 0; }
  // Anything but zero counts as pressed, however lightly the key is touched.
  uint8_t Digital(int32_t action) override { return Analog(action) != 0.0f ? 1 : 0; }
  float QuantizedAnalog(int32_t action) override { return Analog(action); }
  std::map<int32_t, float> keys;
};

TEST_F(SeaGullTest, APlayersFlyingKeysTurnAndSpeedTheBirdOncePerInputFrame) {
  namespace ia = input_action;
  struct Case {
    std::map<int32_t, float> keys;
    float heading;
    float forward;
    float aside;
  };
  // Each row gives the keys held and the heading, forward and sideways wishes after one frame.
  // Forward speed is not in proportion to the key: half gives 11.25 and full 20. Turbo raises the
  // same mix of fast and normal forward from 7.5 to 10.5.
  const Case cases[] = {
      {{{ia::kHeliRudderRight, 1.0f}}, 2.0f, 0.0f, 0.0f},
      {{{ia::kHeliLeft, 1.0f}, {ia::kSeagullForward, 0.5f}}, -2.4f, 11.25f, 15.0f},
      {{{ia::kHeliCyclicRight, 1.0f}, {ia::kSeagullForward, 1.0f}}, 0.8f, 20.0f, 15.0f},
      {{{ia::kHeliRudderLeft, 1.0f}, {ia::kHeliLeft, 1.0f}, {ia::kSeagullBack, 1.0f}}, -3.0f, -0.5f, 15.0f},
      {{{ia::kSeagullFastForward, 0.2f}, {ia::kSeagullForward, 0.2f}}, 0.0f, 7.5f, 0.0f},
      {{{ia::kSeagullFastForward, 0.2f}, {ia::kSeagullForward, 0.2f}, {ia::kVehicleTurbo, 1.0f}}, 0.0f, 10.5f, 0.0f},
  };
  // Counts on across the cases, so each new reading comes with a frame number not used before.
  int32_t frame = 0;
  for (const Case& c : cases) {
    SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
    bird.Command("manual on");
    KeyInput input;
    input.keys = c.keys;
    // No step follows: ManualPilot only sets wishes, and these are what the test reads.
    bird.ManualPilot(input, ++frame, true, 0.1f);
    EXPECT_NEAR(bird.pilotHeading, c.heading, 1e-5f);
    EXPECT_NEAR(bird.pilotSpeed.z, c.forward, 1e-5f);
    EXPECT_NEAR(bird.pilotSpeed.x, c.aside, 1e-5f);
    // The same frame again changes nothing.
    input.keys = {{ia::kHeliRudderLeft, 1.0f}};
    bird.ManualPilot(input, frame, true, 0.1f);
    EXPECT_NEAR(bird.pilotHeading, c.heading, 1e-5f);
  }
}

TEST_F(SeaGullTest, HeldUpOrDownTheBirdClimbsOrSinksAndBroughtDownItLandsAndLiftedItTakesOff) {
  namespace ia = input_action;
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  bird.Command("manual on");
  KeyInput input;
  int32_t frame = 0;
  // Held hard: 15 m a second from where it is.
  input.keys = {{ia::kSeagullUp, 1.0f}};
  // Four frames of 0.1 s at 15 m/s make 6 m, so the wish goes from 20 to 26. The bird is not
  // stepped and stays at 20 itself.
  for (int i = 0; i < 4; ++i) bird.ManualPilot(input, ++frame, true, 0.1f);
  EXPECT_NEAR(bird.pilotHeight, 20.0f + 4 * 1.5f, 1e-3f);
  // Touched lightly it barely climbs.
  input.keys = {{ia::kSeagullUp, 0.04f}};
  bird.ManualPilot(input, ++frame, true, 0.1f);
  // The light touch adds 0.2 m in 0.1 s, which is 2 m/s against the 15 of a key held hard.
  EXPECT_NEAR(bird.pilotHeight, 26.0f + 0.2f, 1e-3f);
  // Let go, it keeps the height it is at.
  input.keys.clear();
  bird.ManualPilot(input, ++frame, true, 0.1f);
  // Back from 26.2 to the bird's real height, not to the last wish. In flight this keeps it from
  // climbing on after the key is let go.
  EXPECT_NEAR(bird.pilotHeight, 20.0f, 0.1f);
  // At 0.3 m it is near enough to the ground for the down key to mean landing and not just
  // sinking.
  SeaGullAuto& low = MakeBird(kLandX, 0.3f);
  low.Command("manual on");
  input.keys = {{ia::kSeagullDown, 1.0f}};
  low.ManualPilot(input, ++frame, true, 0.1f);
  EXPECT_EQ(low.rpmWanted, 0.0f) << "brought down near the ground it lands";
  // Landing clears the speed wish too, so the bird does not try to slide along the ground.
  EXPECT_EQ(low.pilotSpeed, Vector3(0.0f, 0.0f, 0.0f));
  input.keys = {{ia::kSeagullUp, 1.0f}};
  low.ManualPilot(input, ++frame, true, 0.1f);
  EXPECT_EQ(low.rpmWanted, 1.0f) << "lifted it takes off";
  // Taking off asks for 1 m/s ahead together with the engine.
  EXPECT_EQ(low.pilotSpeed, Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(SeaGullTest, TheLookTurnsOnlyForThePlayerInControlWithinItsLimitsAndFollowsAtTwoRadiansASecond) {
  namespace ia = input_action;
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  bird.Command("manual on");
  KeyInput input;
  input.keys = {{ia::kAimRight, 1.0f}, {ia::kAimUp, 1.0f}};
  int32_t frame = 0;
  // The third argument says whether the player has control of the bird. Without it the held aim
  // keys must do nothing.
  bird.ManualPilot(input, ++frame, false, 0.1f);
  EXPECT_EQ(bird.LookYaw(), 0.0f) << "without the bird's control his aim turns nothing";
  // Three seconds at 2 rad/s would turn 6 rad, far past both limits, so the look has come to rest
  // on them.
  for (int i = 0; i < 30; ++i) bird.ManualPilot(input, ++frame, true, 0.1f);
  // A look to the right has a negative yaw.
  EXPECT_NEAR(bird.LookYaw(), -2.0734513f, 1e-4f);
  EXPECT_NEAR(bird.LookPitch(), 1.4707963f, 1e-4f);
  // Looking right: the look points along the bird's right.
  EXPECT_GT(bird.LookDirection().x, 0.0f);
  EXPECT_GT(bird.LookDirection().y, 0.9f);
  // A held look key swings it the other way at most 0.2 a frame.
  input.keys = {{ia::kLookLeftCont, 1.0f}};
  // The aim keys are no longer held, so this frame shows the look key alone: 2 rad/s x 0.1 s =
  // 0.2.
  bird.ManualPilot(input, ++frame, true, 0.1f);
  EXPECT_NEAR(bird.LookYaw(), -2.0734513f + 0.2f, 1e-4f);
  bird.SetDamage(1.0f, true);
  // The look key is still held, but a destroyed bird ignores it and turns back at the same speed.
  // The three seconds are more than the 2.07 rad need.
  for (int i = 0; i < 30; ++i) bird.ManualPilot(input, ++frame, true, 0.1f);
  EXPECT_NEAR(bird.LookYaw(), 0.0f, 1e-5f) << "a destroyed bird looks ahead";
  EXPECT_NEAR(bird.LookPitch(), 0.0f, 1e-5f);
}


// The global configuration the moves are read from, made before and
// emptied after the birds and types that hold the moves.
struct GullMovesConfig {
  GullMovesConfig() { entities_test::ParseConfig(global.Config(), kGullMoves); }
  // Members are built before the constructor's body, so the scope already stands when the moves
  // are parsed into it.
  vorn::test::GlobalConfigScope global;
};

// A bird with moves.
class SeaGullMovesTest : private GullMovesConfig, public SeaGullTest {
 protected:

  // Answers -2 for a type without moves, because a bird without a move reports -1. With the same
  // number a missing set of moves could pass for a match.
  int32_t MoveOf(SeaGullAuto& bird, const char* name) {
    const MovesTypeBase* const moves = bird.Type().movesType.Get();
    return moves != nullptr ? moves->GetMoveId(name) : -2;
  }
  // As MakeBird, but of the class with moves and at a fixed place 20 m above the land. The bird
  // joins the same list, so it too goes before the landscape does.
  SeaGullAuto& MakeMovingBird() {
    Ref<Object> made(NewNonAIVehicle("MovingGull", "", false, &bank_));
    EXPECT_TRUE(made);
    auto* const bird = static_cast<SeaGullAuto*>(made.Get());
    birds_.push_back(Ref<SeaGullAuto>(bird));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(kLandX, kGroundHeight + 20.0f, kZ);
    bird->Move(placed);
    return *bird;
  }
};

TEST_F(SeaGullMovesTest, ABirdStartsOnTheMoveOfItsDefaultActionAndASwitchPlaysTheMoveOfTheAction) {
  SeaGullAuto& bird = MakeMovingBird();
  ASSERT_NE(bird.Type().movesType.Get(), nullptr);
  // Making and placing the bird chooses no move; the first step does.
  EXPECT_EQ(bird.Moves().primary.move, -1) << "nothing before its first step";
  StepOnce(bird);
  // "Default" of the first map of up degree 0 (the sitting map is of 1).
  EXPECT_EQ(bird.Moves().primary.move, MoveOf(bird, "GullFly"));
  // The move's own speed is 2, so one step takes its time on by two step lengths.
  EXPECT_NEAR(bird.Moves().primary.time, 2.0f * kStep, 1e-4f) << "and it plays";

  struct Case {
    const char* what;
    std::vector<float> parameters;
    const char* move;
  };
  // The rows build on each other: each starts from the move the row before has left, so their
  // order matters. The parameter is the action's place in ManActions: 0 is Default, 1 Fly and 2
  // Sit. So 0.6 rounds to Fly and 2.4 to Sit.
  const Case cases[] = {
      {"Sit, from the flying map", {2.0f}, "GullSit"},
      {"Default sits on, from the sitting map", {}, "GullSit"},
      {"Fly, rounded to the nearest action", {0.6f}, "GullFly"},
      {"no action of that index: it flies on", {7.0f}, "GullFly"},
      {"an index beyond any: it flies on", {1e12f}, "GullFly"},
      {"not a number is no parameter: Default flies on", {std::nanf("")}, "GullFly"},
      {"Sit again", {2.4f}, "GullSit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Moves the time of the current move off 0, so that the 0 read after the last row can only
    // come from the switch.
    StepOnce(bird);
    ASSERT_TRUE(bird.RunAction("switchAction", c.parameters));
    EXPECT_EQ(bird.Moves().primary.move, MoveOf(bird, c.move));
  }
  // A switch plays the move from its start, and a bird that plays a move
  // keeps it: "Default" is only taken while none plays.
  EXPECT_EQ(bird.Moves().primary.time, 0.0f);
  Run(bird, 1.0f);
  EXPECT_EQ(bird.Moves().primary.move, MoveOf(bird, "GullSit"));
}

TEST_F(SeaGullMovesTest, TheBirdsStatesCarryItsMovesAndABlendBetweenTwoBlendsTheMovesPhase) {
  SeaGullAuto& bird = MakeMovingBird();
  StepOnce(bird);
  // A checked cast here, since the plain casts further down rely on the state being the bird's own
  // kind.
  const auto* const stepped = dynamic_cast<const SeaGullVisualState*>(&bird.CurrentState());
  ASSERT_NE(stepped, nullptr) << "the type makes the bird's own states";
  // A copy is needed, as the bird's current state goes on changing with the steps below.
  const Ref<ObjectVisualState> earlier = stepped->Clone();
  EXPECT_EQ(static_cast<const SeaGullVisualState&>(*earlier).moves.primary.move, MoveOf(bird, "GullFly"));
  Run(bird, 0.2f);
  const Ref<ObjectVisualState> later = bird.CurrentState().Clone();
  // Starts as a copy of the later state, so an Interpolate that left the moves alone would keep
  // the later time and fail.
  const Ref<ObjectVisualState> between = bird.CurrentState().Clone();
  earlier->Interpolate(*later, 0.5f, *between);
  const float from = static_cast<const SeaGullVisualState&>(*earlier).moves.primary.time;
  const float to = static_cast<const SeaGullVisualState&>(*later).moves.primary.time;
  // The two times have to differ, or a halfway value would prove nothing. The stretch is short
  // enough for the looped move not to wrap: at speed 2 the time goes from about 0.13 to about
  // 0.53.
  EXPECT_GT(to, from);
  EXPECT_NEAR(static_cast<const SeaGullVisualState&>(*between).moves.primary.time, 0.5f * (from + to), 1e-4f);
}

TEST_F(SeaGullMovesTest, WithoutMovesASwitchDoesNothingAndTheBonesAreTheEntitys) {
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  EXPECT_EQ(bird.Type().movesType.Get(), nullptr);
  StepOnce(bird);
  const std::vector<float> sit{2.0f};
  // The action is known, so it reports success although there is no move to switch to.
  EXPECT_TRUE(bird.RunAction("switchAction", sit));
  EXPECT_EQ(bird.Moves().primary.move, -1);
  AutoArray<Matrix4> bones;
  // False means that the bird gives no bones of its own.
  EXPECT_FALSE(bird.AnimateBones(bones, *bird.GetShape(), 0));
}

// Records what the birds tell the voice system.
class RecordingVoiceListener final : public VoiceListenerLink {
 public:
  // Installing returns the link that was there before, so a single call both puts this one in and
  // remembers the other for the destructor.
  RecordingVoiceListener() : previous_(InstallVoiceListenerLink(this)) {}
  ~RecordingVoiceListener() override { InstallVoiceListenerLink(previous_); }
  void SetListener(const Vector3& position, const Vector3& speed) override {
    listener = position;
    listenerSpeed = speed;
  }
  void SetPlayerVoiceParams(int32_t playerId, float first, float second) override {
    // Appended and not overwritten, so a test can also see how often the bird spoke up.
    params.push_back({playerId, first, second});
  }

  struct Params {
    int32_t playerId;
    float first, second;
  };
  // Optional, so that never being told differs from being told the origin.
  std::optional<Vector3> listener;
  Vector3 listenerSpeed;
  std::vector<Params> params;

 private:
  VoiceListenerLink* previous_;
};

TEST_F(SeaGullTest, ASteeredBirdListensFromTheCameraAndAPlayersBirdHearsHimAtFull) {
  RecordingVoiceListener voice;
  SeaGullAuto& bird = MakeBird(kLandX, 20.0f);
  // The camera is 30 m away and 5 m higher than the bird, so the listener's place shows which of
  // the two was used.
  SeaGullAuto& camera = MakeBird(kLandX + 30.0f, 25.0f);
  world_.camera = &camera;
  StepOnce(bird);
  EXPECT_FALSE(voice.listener.has_value()) << "a bird nobody steers listens for no one";
  EXPECT_TRUE(voice.params.empty()) << "a bird of no player";
  bird.Command("manual on");
  bird.playerId = 7;
  // Told before the step flies the bird on.
  const Vector3 speed = bird.CurrentState().Speed();
  StepOnce(bird);
  ASSERT_TRUE(voice.listener.has_value());
  // The camera bird is not stepped, so its position can be compared exactly. The place comes from
  // the camera while the speed is the steered bird's.
  EXPECT_EQ(*voice.listener, camera.CurrentState().Position());
  EXPECT_EQ(voice.listenerSpeed, speed);
  // One step makes one report for the player, with both values at 1.
  ASSERT_EQ(voice.params.size(), 1u);
  EXPECT_EQ(voice.params[0].playerId, 7);
  EXPECT_EQ(voice.params[0].first, 1.0f);
  EXPECT_EQ(voice.params[0].second, 1.0f);
  // The camera is a bird that the fixture is about to let go, so the world must not keep pointing
  // at it.
  world_.camera = nullptr;
}

}  // namespace
}  // namespace sea_gull_test

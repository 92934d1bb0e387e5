// Script cameras over a small World: what camCreate makes and refuses, the
// setters' clamps and checks, commits by the game clock, the commands each
// kind of camera knows, a holder without a commit of its own, the World's
// camera type and effect, night vision, thermal imaging and the shakes.

#include "bindings/commands/handlers/camera_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/time.h"
#include "entities/camera_construct.h"
#include "entities/camera_holder.h"
#include "entities/camera_vehicle.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "tests/support/camera_shakes_on.h"
#include "world/script_view_state.h"

namespace vorn::test {
namespace camera_commands_test {
namespace {

// A holder with no commit of its own, as the bird is.
class BirdHolder final : public CameraHolder {
 public:
  using CameraHolder::CameraHolder;
};

// Runs camera commands as script text against a small world and checks the camera objects, the
// world's view state and the error code left behind. Two camera classes are added to the world's
// config, and cameras are made by camCreate into script variables, from which the tests fetch the
// object. Setters fill a set of parameters that moves the camera only when it is committed. Tests
// of timed moves therefore advance the global game clock and then step the camera themselves. Many
// tests run a table of scripts on one camera, so a row can depend on the rows before it.
class CameraCommandsTest : public WorldQueriesTest {
 protected:
  // The text is added in the constructor so that it is there before the world is set up. The
  // simulation name decides which kind of camera a class makes.
  CameraCommandsTest() {
    extraVehicles_ =
        "  class Camera : All { scope = 1; simulation = \"camera\"; };\n"
        "  class CamConstruct : All { scope = 1; simulation = \"camconstruct\"; };\n";
  }
  void TearDown() override {
    // The game clock is global, so time added by a test would otherwise carry over into the next.
    GlobalGameTime = savedTime_;
    WorldQueriesTest::TearDown();
  }

  // The camera a script variable holds; null for anything else.
  CameraHolder* Camera(const char* variable) { return AsCameraHolder(GameValueToWorldObject(Run(variable))); }
  // Creates a camera of the class into the variable.
  CameraHolder* Create(const char* variable, const char* className, const char* position = "[100, 100, 5]") {
    Run((std::string(variable) + " = \"" + className + "\" camCreate " + position).c_str());
    // The name is noted even if nothing was created; the caller sees a failure as the null
    // returned below.
    held_.emplace_back(variable);
    return Camera(variable);
  }
  // Moves the clock alone. A camera under a timed commit changes place in its own Simulate call,
  // so the tests use the two together.
  void Advance(float seconds) { GlobalGameTime = GlobalGameTime.AddSeconds(seconds); }
  ScriptViewState& View() { return world_->ScriptView(); }

  Time savedTime_ = GlobalGameTime;
};

TEST_F(CameraCommandsTest, CamCreatePlacesACameraOverTheSurfaceAndListsItButMakesNothingOfOtherTypes) {
  const int listedBefore = world_->Animals().Size();
  CameraHolder* const camera = Create("cam", "Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->AsConstructionCamera(), nullptr);
  const Vector3 at = camera->GetVisualState().Position();
  EXPECT_FLOAT_EQ(at.x, 100.0f);
  // Script positions give the height above the surface last, while the engine keeps height in y.
  // The ground here is at 10, so a height of 5 becomes 15.
  EXPECT_FLOAT_EQ(at.y, 15.0f);
  EXPECT_FLOAT_EQ(at.z, 100.0f);
  EXPECT_EQ(world_->Animals().Size(), listedBefore + 1);
  EXPECT_EQ(View().cameras.Count(), 1u);

  struct Case {
    const char* script;
    EvalError error;
  };
  // A class that is unknown or no camera gives a null object without an error; a malformed
  // position gives null and an error, for its size or for an item that is no number.
  const Case refused[] = {
      {"\"Crate\" camCreate [100, 100, 0]", EvalOK},
      {"\"NoSuchClass\" camCreate [100, 100, 0]", EvalOK},
      {"\"Camera\" camCreate [100]", EvalDim},
      {"\"Camera\" camCreate [\"x\", 1]", EvalType},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(GameValueToWorldObject(Run(c.script)), nullptr);
    EXPECT_EQ(Error(), c.error);
  }
  EXPECT_EQ(world_->Animals().Size(), listedBefore + 1);
  ASSERT_NE(Create("builder", "CamConstruct"), nullptr);
  EXPECT_NE(Camera("builder")->AsConstructionCamera(), nullptr);
}

TEST_F(CameraCommandsTest, AMissionKeepsAtMostItsLimitOfLiveScriptCamerasAndSaysSoBeyondIt) {
  // Each camera is stored at the end of the array, so all 1024 stay referenced while the limit is
  // tried with one more.
  Run("cams = []; for \"_i\" from 1 to 1024 do { cams set [count cams, \"Camera\" camCreate [50, 50, 0]] }");
  held_.emplace_back("cams");
  EXPECT_EQ(Error(), EvalOK);
  // The script's literal 1024 must agree with this constant; if the limit changes, the loop and
  // the reported message below have to change too.
  EXPECT_EQ(View().cameras.Count(), ScriptCameraList::kMaxCameras);
  EXPECT_EQ(Text("\"Camera\" camCreate [50, 50, 0]"), "<NULL-object>");
  EXPECT_TRUE(report_.Contains(Slot::LstF, "camCreate: at most 1024 script cameras"));
}

TEST_F(CameraCommandsTest, TheFieldOfViewSetterClampsWhileThePreparedOneTakesTheNumberAsGiven) {
  CameraHolder* const camera = Create("cam", "Camera");
  ASSERT_NE(camera, nullptr);
  struct Case {
    const char* script;
    float set;
    float range;  // a prepared field of view fixes the live range
    float prepared;
  };
  // The rows build on each other. The setter keeps values within 0.01 to 10, so 25 becomes 10 and
  // -3 becomes 0.01. The last two rows prepare a value: the live field of view stays at the 0.5
  // set before, while the range follows the prepared number, 25 and then 0.
  const Case cases[] = {
      {"cam camSetFov 0", 0.01f, 0.01f, 0.7f},      {"cam camSetFov 25", 10.0f, 10.0f, 0.7f},
      {"cam camSetFov -3", 0.01f, 0.01f, 0.7f},     {"cam camSetFov 0.5", 0.5f, 0.5f, 0.7f},
      {"cam camPrepareFov 25", 0.5f, 25.0f, 25.0f}, {"cam camPrepareFov 0", 0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_FLOAT_EQ(camera->SetParameters().fov, c.set);
    EXPECT_FLOAT_EQ(camera->SetParameters().fovMin, c.range);
    EXPECT_FLOAT_EQ(camera->SetParameters().fovMax, c.range);
    EXPECT_FLOAT_EQ(camera->PreparedParameters().fov, c.prepared);
  }
}

TEST_F(CameraCommandsTest, TheSettersCheckTheirOperandsAndAnythingButACameraChangesNothing) {
  CameraHolder* const camera = Create("cam", "Camera");
  ASSERT_NE(camera, nullptr);
  PlaceEntity("car", "Car", OnGround(200, 100));
  struct Case {
    const char* script;
    EvalError error;
  };
  // Not every refusal is an error. A direction of two numbers or of zero length, which cannot be
  // made a unit vector, is passed over quietly, and so is any setter used on the car.
  const Case cases[] = {
      {"cam camSetFocus [1]", EvalDim},
      {"cam camSetFocus [1, 2, 3]", EvalDim},
      {"cam camSetFocus [\"a\", 2]", EvalType},
      {"cam camPrepareFocus [1]", EvalDim},
      {"cam camSetPos [1]", EvalDim},
      {"cam camSetDir [1, 2]", EvalOK},
      {"cam camSetDir [0, 0, 0]", EvalOK},
      {"cam camSetDive 3", EvalOK},
      {"cam camSetBank 3", EvalOK},
      {"car camSetFov 3", EvalOK},
      {"car camSetPos [1, 2, 3]", EvalOK},
      {"car camCommit 0", EvalOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    // The flags tell whether a value was ever given, so they show that even a half-valid operand,
    // such as a focus with one bad item, left nothing behind.
    EXPECT_FALSE(camera->GivenParameters().position);
    EXPECT_FALSE(camera->GivenParameters().focus);
    EXPECT_FALSE(camera->GivenParameters().direction);
  }
  Run("cam camSetFocus [30, 0.5]; cam camSetDir [0, 2, 0]");
  EXPECT_FLOAT_EQ(camera->SetParameters().focusDistance, 30.0f);
  EXPECT_FLOAT_EQ(camera->SetParameters().focusBlur, 0.5f);
  // North in script order is the engine's third axis; made a unit vector.
  EXPECT_FLOAT_EQ(camera->SetParameters().direction.z, 1.0f);
  EXPECT_FLOAT_EQ(camera->SetParameters().direction.y, 0.0f);
  // These give no value at all for something that is no camera, which prints differently from the
  // null object that camTarget gives for a camera without a target object.
  for (const char* getter : {"camCommitted car", "camPreloaded car", "camTarget car", "camCommitted objNull"}) {
    EXPECT_EQ(Text(getter), "<null>") << getter;
  }
}

TEST_F(CameraCommandsTest, ACommitMovesTheCameraOverItsTimeAndCamCommittedTurnsTrueOnceItHasPassed) {
  CameraHolder* const camera = Create("cam", "Camera");
  ASSERT_NE(camera, nullptr);
  // A camera with no commit running counts as committed.
  EXPECT_EQ(Text("camCommitted cam"), "true");
  // The way from x 100 to 140 takes two seconds, so after one second the camera is halfway, at
  // 120.
  Run("cam camSetPos [140, 100, 5]; cam camCommit 2");
  EXPECT_EQ(Text("camCommitted cam"), "false");
  Advance(1.0f);
  camera->Simulate(1.0f, 0);
  EXPECT_NEAR(camera->GetVisualState().Position().x, 120.0f, 1e-3f);
  EXPECT_EQ(Text("camCommitted cam"), "false");
  Advance(1.0f);
  camera->Simulate(1.0f, 0);
  EXPECT_EQ(Text("camCommitted cam"), "true");
  EXPECT_NEAR(camera->GetVisualState().Position().x, 140.0f, 1e-3f);

  // The prepared set commits the same way; a preload is done once the
  // camera's step finds the scene around the view ready.
  Run("cam camPreparePos [140, 120, 5]; cam camPreload 5");
  EXPECT_EQ(Text("camPreloaded cam"), "false");
  // The clock is not advanced here, so it is the step and not the passing of time that completes
  // the preload.
  camera->Simulate(0.1f, 0);
  EXPECT_EQ(Text("camPreloaded cam"), "true");
  // A commit over zero time takes effect at once, without a step: the prepared 120 to the north is
  // already the camera's z.
  Run("cam camCommitPrepared 0");
  EXPECT_NEAR(camera->GetVisualState().Position().z, 120.0f, 1e-3f);
}

TEST_F(CameraCommandsTest, ATargetObjectIsTheCameraTargetAndRelativePositionsTurnWithIt) {
  CameraHolder* const camera = Create("cam", "Camera");
  ASSERT_NE(camera, nullptr);
  const Ref<QueryEntity> car = PlaceEntity("car", "Car", OnGround(200, 100));
  EXPECT_EQ(Text("camTarget cam"), "<NULL-object>");
  Run("cam camSetTarget car");
  EXPECT_EQ(GameValueToWorldObject(Run("camTarget cam")), car.Get());
  // The car looks along +north: an offset of 10 m back is 10 m south.
  Run("cam camSetRelPos [0, -10, 2]");
  ASSERT_EQ(Error(), EvalOK);
  const Vector3 carAt = car->GetVisualState().Position();
  EXPECT_NEAR(camera->SetParameters().position.x, carAt.x, 1e-3f);
  EXPECT_NEAR(camera->SetParameters().position.y, carAt.y + 2.0f, 1e-3f);
  EXPECT_NEAR(camera->SetParameters().position.z, carAt.z - 10.0f, 1e-3f);

  // A point target: the offset is from the point; camTarget is null.
  Run("cam camSetTarget [100, 150, 0]");
  EXPECT_EQ(Text("camTarget cam"), "<NULL-object>");
  Run("cam camPrepareRelPos [1, 2, 3]");
  // The prepared offset is measured from the live target, not a prepared one: 1 to the east adds
  // to x, and 2 to the north adds to z.
  const Vector3 point = camera->SetParameters().target.position;
  EXPECT_NEAR(camera->PreparedParameters().position.x, point.x + 1.0f, 1e-3f);
  EXPECT_NEAR(camera->PreparedParameters().position.z, point.z + 2.0f, 1e-3f);
  // A null object takes away the target given before, here the point.
  Run("cam camSetTarget objNull");
  EXPECT_FALSE(camera->SetParameters().target.IsGiven());
}

TEST_F(CameraCommandsTest, CamCommandIgnoresCaseAndOnlyTheScriptedCameraKnowsInertia) {
  CameraHolder* const holder = Create("cam", "Camera");
  CameraHolder* const builder = Create("builder", "CamConstruct");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(builder, nullptr);
  // Inertia can be read only from the scripted camera's own class, while the manual mode is on
  // every holder.
  CameraVehicle* const camera = holder->AsScriptedCamera();
  ASSERT_NE(camera, nullptr);
  Run("cam camCommand \"MANUAL ON\"; builder camCommand \"Manual Off\"");
  EXPECT_TRUE(camera->Manual());
  EXPECT_FALSE(builder->Manual());
  // A mode the camera does not know raises no script error, so the refusal is checked below
  // through the return value of Command.
  Run("cam camCommand \"inertia on\"; builder camCommand \"inertia on\"; cam camCommand \"no such mode\"");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_TRUE(camera->Inertia());
  EXPECT_FALSE(builder->Command("inertia on"));
}

TEST_F(CameraCommandsTest, AHolderWithoutACommitOfItsOwnIsCommittedAtOnceAndStaysWhereItIs) {
  auto* const type = dynamic_cast<EntityType*>(GVehicleTypeBank().New("Camera"));
  ASSERT_NE(type, nullptr);
  // Made directly, since camCreate would build the camera its class names. The type is borrowed
  // only to have a valid one.
  const Ref<BirdHolder> bird(new BirdHolder(type));
  Hold("bird", bird.Get());
  Run("bird camSetPos [10, 10, 10]; bird camCommit 5; bird camCommand \"inertia on\"");
  EXPECT_EQ(Error(), EvalOK);
  // The five seconds asked for do not count: with no commit to wait for, the answer is true at
  // once, and the position given is never applied.
  EXPECT_EQ(Text("camCommitted bird"), "true");
  EXPECT_EQ(Text("camPreloaded bird"), "true");
  EXPECT_FLOAT_EQ(bird->GetVisualState().Position().x, 0.0f);
  // Manual mode is handled by the base holder, so it works even for a class that adds nothing.
  Run("bird camCommand \"MANUAL ON\"");
  EXPECT_TRUE(bird->Manual());
}

TEST_F(CameraCommandsTest, TheConstructionCameraTakesItsCentreRadiusAndHeightOnlyFromAWholeDescription) {
  CameraHolder* const holder = Create("builder", "CamConstruct");
  ASSERT_NE(holder, nullptr);
  CameraConstruct* const builder = holder->AsConstructionCamera();
  ASSERT_NE(builder, nullptr);
  const float radius = builder->Radius();
  struct Case {
    const char* script;
    EvalError error;
  };
  // Errors are raised for a wrong count or type in the outer array, but a centre of only two
  // numbers is ignored without one. The last row addresses an ordinary camera, which has no such
  // parameters.
  const Case refused[] = {
      {"builder camConstuctionSetParams [[1, 2, 3], 4]", EvalDim},
      {"builder camConstuctionSetParams [1, 4, 5]", EvalType},
      {"builder camConstuctionSetParams [[1, 2, 3], \"r\", 5]", EvalType},
      {"builder camConstuctionSetParams [[1, 2], 4, 5]", EvalOK},
      {"cam camConstuctionSetParams [[1, 2, 3], 4, 5]", EvalOK},
  };
  // The last row needs "cam" to exist, so that it tests a camera of the wrong kind and not an
  // empty variable.
  Create("cam", "Camera");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    EXPECT_FLOAT_EQ(builder->Radius(), radius);
  }
  Run("builder camConstuctionSetParams [[1, 2, 3], 40, 50]");
  // The centre is given as east, north, height and stored with height second, so [1, 2, 3] becomes
  // (1, 3, 2).
  EXPECT_EQ(builder->Centre(), Vector3(1.0f, 3.0f, 2.0f));
  EXPECT_FLOAT_EQ(builder->Radius(), 40.0f);
  EXPECT_FLOAT_EQ(builder->MaxHeightAboveLand(), 50.0f);
}

TEST_F(CameraCommandsTest, SwitchCameraTakesTheKindsTableAndCameraViewNamesTheFirstNameOfAKind) {
  CameraHolder* const camera = Create("cam", "Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(Text("cameraOn"), "<NULL-object>");
  struct Case {
    const char* script;
    const char* view;
  };
  // "cargo" reads back as "INTERNAL" because both names stand for one kind and the first is
  // reported. The last two rows change nothing, so the "GROUP" of the third row remains.
  const Case cases[] = {
      {"cam switchCamera \"external\"", "\"EXTERNAL\""},
      {"cam switchCamera \"cargo\"", "\"INTERNAL\""},
      {"cam switchCamera \"GROUP\"", "\"GROUP\""},
      {"cam switchCamera \"no such kind\"", "\"GROUP\""},
      {"objNull switchCamera \"EXTERNAL\"", "\"GROUP\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Text("cameraView"), c.view);
  }
  // The switch to a null object in the last row has not taken the view from the camera either.
  EXPECT_EQ(GameValueToWorldObject(Run("cameraOn")), camera);
}

TEST_F(CameraCommandsTest, CameraEffectChecksItsDescriptionAndAnUnknownPositionOrEffectChangesNothing) {
  Create("cam", "Camera");
  struct Case {
    const char* script;
    EvalError error;
  };
  // The description needs two or three items, all strings. The last row is too short but gives no
  // error, so a null object is passed over before its description is checked.
  const Case cases[] = {
      {"cam cameraEffect [\"internal\"]", EvalDim},
      {"cam cameraEffect [\"internal\", 3]", EvalType},
      {"cam cameraEffect [\"internal\", \"back\", 1]", EvalType},
      {"cam cameraEffect [\"internal\", \"nowhere\"]", EvalOK},
      // No effect class is known on this server: nothing is made.
      {"cam cameraEffect [\"internal\", \"back\"]", EvalOK},
      {"cam cameraEffect [\"internal\", \"BACK\", \"rt0\"]", EvalOK},
      {"objNull cameraEffect [\"internal\"]", EvalOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(world_->CurrentCameraEffect(), nullptr);
    EXPECT_FALSE(world_->HasR2TSource("rt0"));
  }
  Run("cameraEffectEnableHUD true");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(CameraCommandsTest, NightVisionThermalImagingAndCameraInterestAreKept) {
  // The thermal mode goes to the nearest whole number: 2.6 is kept as 3.
  Run("camUseNVG true; true setCamUseTi 2.6");
  EXPECT_TRUE(View().nightVision);
  EXPECT_TRUE(View().thermalImaging);
  EXPECT_EQ(View().thermalMode, 3);
  Run("camUseNVG false; false setCamUseTi 1");
  EXPECT_FALSE(View().nightVision);
  EXPECT_FALSE(View().thermalImaging);

  auto* const type = dynamic_cast<EntityAIType*>(GVehicleTypeBank().New("Man"));
  ASSERT_NE(type, nullptr);
  const Ref<EntityAIFull> full(new EntityAIFull(nullptr, type, CreationRecord{}));
  Hold("unit", full.Get());
  PlaceEntity("car", "Car", OnGround(200, 100));
  // Only the full AI entity keeps an interest; the car is given 9 and still reads 0, as a null
  // object does.
  Run("unit setCameraInterest 7; car setCameraInterest 9");
  EXPECT_EQ(Text("cameraInterest unit"), "7");
  EXPECT_EQ(Text("cameraInterest car"), "0");
  EXPECT_EQ(Text("cameraInterest objNull"), "0");
}

TEST_F(CameraCommandsTest, PreloadCameraAnswersWhetherThePositionIsValid) {
  EXPECT_EQ(Text("preloadCamera [100, 100]"), "true");
  EXPECT_EQ(Text("preloadCamera [100, 100, 3]"), "true");
  // A malformed position is answered with false and no error, unlike in camCreate, where the same
  // operands fail.
  EXPECT_EQ(Text("preloadCamera [100]"), "false");
  EXPECT_EQ(Text("preloadCamera [\"x\", 1]"), "false");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(CameraCommandsTest, ShakesAreCheckedAddedAndResetAndTheSettingsStopAtTheFirstBadItem) {
  const vorn::test::CameraShakesOn shakesOn;
  struct Case {
    const char* script;
    EvalError error;
    size_t shakes;
  };
  // The last column is the number of shakes alive after the row, so it adds up until the reset.
  // The product in the third row is too large for a float and becomes infinite, which is refused.
  const Case cases[] = {
      {"addCamShake [1, 2]", EvalDim, 0},
      {"addCamShake [1, 2, \"f\"]", EvalType, 0},
      {"addCamShake [1, 1e30 * 1e30, 3]", EvalGen, 0},
      {"addCamShake [1, 2, 3]", EvalOK, 1},
      {"addCamShake [4, 5, 6]", EvalOK, 2},
      {"resetCamShake", EvalOK, 0},
      {"enableCamShake false", EvalOK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(View().shakes.Sources().size(), c.shakes);
  }
  EXPECT_FALSE(CameraShake::Settings().enabled);
  Run("addCamShake [1, 2, 3]");
  // The list was emptied by the reset, so index 0 is the shake just added; it is accepted although
  // shakes are switched off.
  EXPECT_EQ(View().shakes.Sources()[0].kind, CameraShakeSource::kScriptKind);
  EXPECT_FLOAT_EQ(View().shakes.Sources()[0].frequency, 3.0f);

  // Items are applied one at a time and not taken back: 1 and 2 are stored before the string stops
  // the command.
  Run("setCamShakeParams [1, 2, \"x\"]");
  EXPECT_EQ(Error(), EvalType);
  EXPECT_FLOAT_EQ(CameraShake::Settings().posChangeCoef, 1.0f);
  EXPECT_FLOAT_EQ(CameraShake::Settings().rotXChangeCoef, 2.0f);
  EXPECT_FLOAT_EQ(CameraShake::Settings().rotYChangeCoef, 0.5f) << "the built-in value, kept";
  // Three numbers change the first three values only.
  Run("setCamShakeParams [0.25, 3, 4]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_FLOAT_EQ(CameraShake::Settings().posChangeCoef, 0.25f);
  EXPECT_FLOAT_EQ(CameraShake::Settings().rotXChangeCoef, 3.0f);
  EXPECT_FLOAT_EQ(CameraShake::Settings().rotYChangeCoef, 4.0f);
  EXPECT_FLOAT_EQ(CameraShake::Settings().rotZChangeCoef, 0.5f);
  EXPECT_TRUE(CameraShake::Settings().performLERP);
  Run("setCamShakeParams [5, 6, 7, 8, false]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_FLOAT_EQ(CameraShake::Settings().rotZChangeCoef, 8.0f);
  EXPECT_FALSE(CameraShake::Settings().performLERP);
  // The fifth item must be a boolean; the number 1 is not taken for true.
  Run("setCamShakeParams [5, 6, 7, 8, 1]");
  EXPECT_EQ(Error(), EvalType);

  Run("setCamShakeDefParams [1, 2, 3, 4, 5, 6, 7, 8, 9]");
  EXPECT_FLOAT_EQ(CameraShake::Settings().defaultPassingVehicleCoef, 9.0f);
  // The 20 before the bad item is stored, while the third value is still the 3 from the call
  // above.
  Run("setCamShakeDefParams [10, 20, true]");
  EXPECT_EQ(Error(), EvalType);
  EXPECT_FLOAT_EQ(CameraShake::Settings().defaultDuration, 20.0f);
  EXPECT_FLOAT_EQ(CameraShake::Settings().defaultMaxDistance, 3.0f);
}

}  // namespace
}  // namespace camera_commands_test
}  // namespace vorn::test

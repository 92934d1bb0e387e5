// The cameras the user's input steers, over a cliff of terrain with a
// scripted input: the construction camera's circle and height band, its
// pitch limits, its placement of the committed object and its 45-degree
// steps; the scripted camera's manual flight over the ground and its orbit
// around a target with the yaw wrapped and the pitch and distance bounded.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "entities/camera_construct.h"
#include "entities/camera_input.h"
#include "entities/camera_vehicle.h"
#include "tests/entities/entity_support.h"
#include "tests/objects/inert_object_landscape.h"

namespace camera_steering_test {
namespace {

using entities_test::CountedType;
using entities_test::EntityTest;
using entities_test::ProbeEntity;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Flat at 0 west of x = 50, a 30 m cliff east of it.
class CliffLandscape final : public vorn::test::InertObjectLandscape {
 public:
  // The landscape installs itself for as long as it lives and takes itself out in its destructor,
  // so no test is left with a pointer to a destroyed one.
  CliffLandscape() { InstallObjectLandscape(this); }
  ~CliffLandscape() override { InstallObjectLandscape(nullptr); }
  // The edge belongs to the low side: at exactly x = 50 the height is still 0.
  float SurfaceY(float x, float) const override { return x > 50.0f ? 30.0f : 0.0f; }
};

// The actions and keys a test holds down.
class ScriptedInput final : public CameraInput {
 public:
  ScriptedInput() { InstallCameraInput(this); }
  ~ScriptedInput() override { InstallCameraInput(nullptr); }
  // An action that is not in the map reads as released, so a test lists only what it holds down.
  float Action(CameraAction action) override {
    const auto found = actions.find(action);
    return found != actions.end() ? found->second : 0.0f;
  }
  // Reading does not clear the press, so a button left in the set counts as pressed again in every
  // further step.
  bool ActionPressed(CameraAction action) override { return pressed.contains(action); }
  // Opposite actions cancel out: both held fully give 0.
  float ActionAxis(CameraAction positive, CameraAction negative) override {
    return Action(positive) - Action(negative);
  }
  bool KeyHeld(int32_t scanCode) override { return keys.contains(scanCode); }
  bool HasGameFocus() override { return focus; }

  std::map<CameraAction, float> actions;
  std::set<CameraAction> pressed;
  std::set<int32_t> keys;
  bool focus = true;
};

class CameraSteeringTest : public EntityTest {
 protected:
  template <class Camera>
  Ref<Camera> Placed(const Vector3& at) {
    Ref<Camera> camera(new Camera(type_.Get()));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    camera->Move(transform);
    return camera;
  }
  // The clock and the step length advance together, as in a running game, and by default ten
  // frames make one second.
  void Frames(Entity& camera, int count, float deltaT = 0.1f) {
    for (int i = 0; i < count; ++i) {
      world_.gameTime = world_.gameTime.AddSeconds(deltaT);
      camera.Simulate(deltaT, 0);
    }
  }
  // Height is left out because the construction circle bounds only the horizontal distance.
  static float HorizontalDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
  }

  // The landscape and the input are members, so both are installed before a test body makes its
  // cameras and outlive them.
  CliffLandscape land_;
  ScriptedInput input_;
  Ref<CountedType> type_{new CountedType};
};

TEST_F(CameraSteeringTest, TheConstructionCameraKeepsToItsCircleAndItsHeightBandOverACliff) {
  // The camera starts 10 m short of the cliff, so it meets the 30 m rise on its way outward.
  const Ref<CameraConstruct> camera = Placed<CameraConstruct>({40.0f, 5.0f, 0.0f});
  EXPECT_TRUE(camera->Manual());
  // Full speed along +x, climbing: over the cliff and on to the circle's edge.
  input_.actions[CameraAction::TurnRight] = 1.0f;
  input_.actions[CameraAction::HollUp] = 1.0f;
  const Vector3 start = camera->GetVisualState().Position();
  for (int i = 0; i < 100; ++i) {
    Frames(*camera, 1);
    const Vector3 at = camera->GetVisualState().Position();
    ASSERT_LE(HorizontalDistance(at, camera->Centre()), camera->Radius() + 1e-3f) << i;
    // The ground is taken under the camera's new place. In the frame that passes x = 50 the lowest
    // allowed height jumps from 0.2 to 30.2, and the camera has to be lifted within that same
    // frame.
    const float ground = land_.SurfaceY(at.x, at.z);
    ASSERT_GE(at.y, ground + 0.2f - 1e-4f) << i;
    ASSERT_LE(at.y, ground + camera->MaxHeightAboveLand() + 1e-4f) << i;
  }
  // The circle's centre is the place where the camera stood at the start; it must not travel with
  // the camera, or the radius would bound nothing.
  ExpectNear(camera->Centre(), start);
  EXPECT_GT(camera->GetVisualState().Position().x, 60.0f) << "it did cross the cliff";

  // Diving: never below 0.2 m over the ground.
  input_.actions.clear();
  input_.actions[CameraAction::HollDown] = 1.0f;
  // Steering back at the same time takes the dive over the edge, so the lower limit is checked on
  // both levels.
  input_.actions[CameraAction::TurnLeft] = 1.0f;
  for (int i = 0; i < 100; ++i) {
    Frames(*camera, 1);
    const Vector3 at = camera->GetVisualState().Position();
    ASSERT_GE(at.y, land_.SurfaceY(at.x, at.z) + 0.2f - 1e-4f) << i;
  }
}

TEST_F(CameraSteeringTest,
       PitchingUpPastTheHorizonLevelsTheViewAndDownPastTheVerticalHoldsItJustAbove) {
  const Ref<CameraConstruct> camera = Placed<CameraConstruct>({0.0f, 10.0f, 0.0f});
  // The camera starts level, so all upward input goes past the horizon and the view must still be
  // level after ten frames.
  input_.actions[CameraAction::HollLookUp] = 1.0f;
  Frames(*camera, 10);
  EXPECT_NEAR(camera->GetVisualState().Transform().orientation.Direction().y, 0.0f, 1e-5f);

  input_.actions.clear();
  input_.actions[CameraAction::HollLookDown] = 1.0f;
  Frames(*camera, 60);
  const Vector3 view = camera->GetVisualState().Transform().orientation.Direction();
  // The view is a unit vector, so the arc sine of its negated y is the angle below the horizon.
  // Six seconds of input are enough to reach the limit.
  EXPECT_NEAR(std::asin(-view.y), CameraConstruct::kSteepestPitch, 1e-3f);
  // An up vector that pointed downward would mean the view had passed the vertical and turned
  // over.
  EXPECT_GT(camera->GetVisualState().Transform().orientation.Up().y, 0.0f) << "never over the top";
}

TEST_F(CameraSteeringTest,
       TheCommittedObjectIsPlacedUnderTheViewAndACommitWithoutATargetStopsThePlacement) {
  const Ref<CameraConstruct> camera = Placed<CameraConstruct>({0.0f, 10.0f, 0.0f});
  // Looking 45 degrees down along +z: the ground 10 m ahead.
  Matrix4 transform = camera->GetVisualState().Transform();
  transform.orientation.SetDirectionAndUp(Vector3(0.0f, -1.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
  camera->Move(transform);
  const Ref<ProbeEntity> crate(new ProbeEntity(type_.Get()));
  // The object to place is handed over as the camera's target and becomes the placed one only with
  // the commit.
  camera->SetCameraTargetObject(crate.Get());
  camera->Commit(0.0f);
  EXPECT_EQ(camera->PlacedObject(), crate.Get());
  Frames(*camera, 1);
  // The ground point is searched along the view, and the tolerance of 5 cm leaves room for that.
  ExpectNear(crate->GetVisualState().Position(), {0.0f, 0.0f, 10.0f}, 0.05f);

  // With Control held the object turns in place of the camera; with Alt
  // too, in steps of 45 degrees.
  input_.keys = {camera_keys::kLeftControl, camera_keys::kLeftAlt};
  input_.actions[CameraAction::HollLookLeft] = 1.0f;
  const Vector3 view = camera->GetVisualState().Transform().orientation.Direction();
  Frames(*camera, 10);
  ExpectNear(camera->GetVisualState().Transform().orientation.Direction(), view);
  const Vector3 heading = crate->GetVisualState().Transform().orientation.Direction();
  const float angle = std::atan2(heading.z, heading.x);
  // Divided by 45 degrees the heading must come out as a whole number; the rounding compares it
  // with the nearest one.
  const float steps = angle / (std::numbers::pi_v<float> / 4.0f);
  EXPECT_NEAR(steps, std::round(steps), 1e-3f) << angle;
  // The first heading has an x of 0, while a turn of one step gives about 0.71, so 0.5 tells the
  // two apart.
  EXPECT_GT(std::abs(heading.x), 0.5f) << "turned off its first heading (straight along z)";

  // No target was set since the last commit, and that is what ends the placement.
  camera->Commit(0.0f);
  EXPECT_EQ(camera->PlacedObject(), nullptr);
  input_.keys.clear();
  input_.actions.clear();
  // The camera goes back to its first view of the ground. If the placement still ran, the next
  // frame would pull the crate to (0, 0, 10) and away from where it is put below.
  camera->Move(transform);
  Matrix4 moved = crate->GetVisualState().Transform();
  moved.position = {30.0f, 0.0f, 30.0f};
  crate->Move(moved);
  Frames(*camera, 1);
  ExpectNear(crate->GetVisualState().Position(), {30.0f, 0.0f, 30.0f});
}

TEST_F(CameraSteeringTest, ConstructionCamerasKeepTheirLimitsThroughTheArchive) {
  const Ref<CameraConstruct> saved = Placed<CameraConstruct>({0.0f, 10.0f, 0.0f});
  // The arguments are the centre, the radius and the greatest height over land, each with its own
  // value, so that two swapped in the archive would be noticed.
  saved->SetConstructionParams({5.0f, 0.0f, 6.0f}, 12.0f, 7.0f);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  const Ref<CameraConstruct> loaded(new CameraConstruct(type_.Get()));
  ASSERT_EQ(entities_test::LoadBack(entities_test::SavedRoot(archive), *loaded), LSOK);
  ExpectNear(loaded->Centre(), {5.0f, 0.0f, 6.0f});
  EXPECT_FLOAT_EQ(loaded->Radius(), 12.0f);
  EXPECT_FLOAT_EQ(loaded->MaxHeightAboveLand(), 7.0f);
}

TEST_F(CameraSteeringTest, TheManualCameraFliesOverTheGroundAndNeverSinksBelowIt) {
  const Ref<CameraVehicle> camera = Placed<CameraVehicle>({40.0f, 1.0f, 0.0f});
  camera->Command("manual on");
  Matrix4 transform = camera->GetVisualState().Transform();
  transform.orientation.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  camera->Move(transform);
  input_.actions[CameraAction::MoveForward] = 1.0f;
  input_.actions[CameraAction::HollDown] = 1.0f;
  for (int i = 0; i < 50; ++i) {
    // The manual step is called directly, without the clock, so only the steering acts on the
    // camera. It presses down and flies forward at once, which makes the ground limit hold on the
    // flat and on the cliff.
    camera->SimulateManual(0.1f);
    const Vector3 at = camera->GetVisualState().Position();
    ASSERT_GE(at.y, land_.SurfaceY(at.x, at.z) + 0.2f - 1e-4f) << i << " at x " << at.x;
  }
  EXPECT_GT(camera->GetVisualState().Position().x, 50.0f) << "it flew onto the cliff";
  EXPECT_TRUE(camera->Target().IsGiven()) << "a manual camera without a target looks ahead";

  // Without the game's focus in the step before, nothing moves.
  input_.focus = false;
  camera->SimulateManual(0.1f);
  const Vector3 held = camera->GetVisualState().Position();
  input_.focus = true;
  // The focus is back, but the step before had none, so this step is skipped as well. Forward is
  // still held down, so nothing but the focus explains the camera standing still.
  camera->SimulateManual(0.1f);
  ExpectNear(camera->GetVisualState().Position(), held);
}

TEST_F(CameraSteeringTest, TheManualZoomAndTheLookStayWithinTheirBounds) {
  const Ref<CameraVehicle> camera = Placed<CameraVehicle>({0.0f, 10.0f, 0.0f});
  input_.actions[CameraAction::HollZoomOut] = 1.0f;
  input_.actions[CameraAction::HollLookUp] = 1.0f;
  // Ten seconds of input run far past both limits: the zoom ends at 2.0, for the minimum of the
  // range too, and the view ends straight up.
  for (int i = 0; i < 100; ++i) camera->SimulateManual(0.1f);
  EXPECT_FLOAT_EQ(camera->LastFov(), 2.0f);
  EXPECT_FLOAT_EQ(camera->MinFov(), 2.0f);
  const Vector3 up = camera->GetVisualState().Transform().orientation.Direction();
  EXPECT_LE(up.y, 1.0f);
  EXPECT_GT(up.y, 0.99f) << "looking straight up, not over";

  input_.actions.clear();
  input_.pressed = {CameraAction::HollFreeLook, CameraAction::Headlights, CameraAction::LockTarget};
  // One step only: the buttons stay in the set, so a second step would take them as pressed again.
  // After it the zoom is back at 0.7, the cross hairs are off and the focus blur is 0.
  camera->SimulateManual(0.1f);
  EXPECT_FLOAT_EQ(camera->LastFov(), 0.7f);
  EXPECT_FALSE(camera->CrossHairs());
  EXPECT_FLOAT_EQ(camera->FocusBlur(), 0.0f);
}

TEST_F(CameraSteeringTest, TheOrbitWrapsItsYawAndBoundsItsPitchAndDistance) {
  const Ref<CameraVehicle> camera = Placed<CameraVehicle>({0.0f, 10.0f, 0.0f});
  const Ref<ProbeEntity> centre(new ProbeEntity(type_.Get()));
  Matrix4 at = kIdentityMatrix4;
  at.position = {10.0f, 5.0f, 10.0f};
  centre->Move(at);
  camera->SimulateOrbit(0.1f);
  // Nothing to circle without a target.
  ExpectNear(camera->GetVisualState().Position(), {0.0f, 10.0f, 0.0f});
  camera->SetOrbitTarget(centre.Get());

  // Yaw change per step: input * 2 dt fov = 1 * 2 * 0.1 * 0.7 = 0.14; 22
  // steps turn the yaw by -3.08 on its way to -3.2.
  input_.actions[CameraAction::AimHeadLeft] = 1.0f;
  // The yaw only falls with this input, so a value above the one before can only be the wrap. The
  // 23rd step reaches -3.22, which becomes about 3.06, well within the thirty steps.
  float previous = 0.0f;
  bool wrapped = false;
  for (int i = 0; i < 30; ++i) {
    camera->SimulateOrbit(0.1f);
    ASSERT_LE(std::abs(camera->OrbitYaw()), std::numbers::pi_v<float>) << i;
    wrapped = wrapped || camera->OrbitYaw() > previous;
    previous = camera->OrbitYaw();
  }
  EXPECT_TRUE(wrapped);

  input_.actions.clear();
  input_.actions[CameraAction::AimHeadDown] = 1.0f;
  input_.actions[CameraAction::ZoomOut] = 1.0f;
  for (int i = 0; i < 100; ++i) {
    camera->SimulateOrbit(0.1f);
    // The limit is a quarter turn less 0.01, which keeps the view off the vertical, where the
    // heading would be undefined.
    ASSERT_LE(std::abs(camera->OrbitPitch()), 1.5607964f) << i;
    ASSERT_GE(camera->OrbitDistance(), 1.0f);
    ASSERT_LE(camera->OrbitDistance(), 8.0f);
    const Vector3 position = camera->GetVisualState().Position();
    // The centre is 5 m high and the distance grows to 8, so the circle reaches below the ground
    // and the camera has to be held above it.
    ASSERT_GE(position.y, land_.SurfaceY(position.x, position.z)) << i;
  }
  EXPECT_FLOAT_EQ(camera->OrbitDistance(), 8.0f);
  // It looks at the centre it circles.
  const Vector3 look =
      (centre->GetVisualState().Position() - camera->GetVisualState().Position()).Normalized();
  const Vector3 view = camera->GetVisualState().Transform().orientation.Direction();
  // For unit vectors a dot product over 0.999 means that they are less than about 2.6 degrees
  // apart.
  EXPECT_GT(look.Dot(view), 0.999f);

  input_.actions.clear();
  input_.actions[CameraAction::ZoomIn] = 1.0f;
  for (int i = 0; i < 100; ++i) camera->SimulateOrbit(0.1f);
  EXPECT_FLOAT_EQ(camera->OrbitDistance(), 1.0f);
}

TEST_F(CameraSteeringTest, AYawPastMinusPiIsWrappedOnceToThePositiveSide) {
  const Ref<CameraVehicle> camera = Placed<CameraVehicle>({0.0f, 10.0f, 0.0f});
  const Ref<ProbeEntity> centre(new ProbeEntity(type_.Get()));
  camera->SetOrbitTarget(centre.Get());
  // One step of yaw change 3.2: input 3.2 / (2 * 0.5 * 0.7).
  input_.actions[CameraAction::AimHeadLeft] = 3.2f / 0.7f;
  // The step turns the yaw to -3.2, just below -pi, and adding a full turn of 6.2832 gives 3.0832.
  camera->SimulateOrbit(0.5f);
  EXPECT_NEAR(camera->OrbitYaw(), 3.0832f, 1e-4f);
}

TEST_F(CameraSteeringTest, TheServersInputLeavesEveryCameraWhereItStands) {
  // With the scripted input taken out, the cameras fall back to the input used where no user
  // steers.
  InstallCameraInput(nullptr);
  const Ref<CameraConstruct> builder = Placed<CameraConstruct>({0.0f, 10.0f, 0.0f});
  const Ref<CameraVehicle> camera = Placed<CameraVehicle>({5.0f, 10.0f, 5.0f});
  const Matrix4 before = builder->GetVisualState().Transform();
  Frames(*builder, 10);
  for (int i = 0; i < 10; ++i) camera->SimulateManual(0.1f);
  // The whole matrix is compared exactly, so not even a rounding of the orientation may creep in
  // over ten frames.
  EXPECT_EQ(builder->GetVisualState().Transform(), before);
  ExpectNear(camera->GetVisualState().Position(), {5.0f, 10.0f, 5.0f});
  // The fixture's input is put back for its own clean-up. The checks above are of the kind that
  // does not leave the function, so this runs even after one of them has failed.
  InstallCameraInput(&input_);
}

}  // namespace
}  // namespace camera_steering_test

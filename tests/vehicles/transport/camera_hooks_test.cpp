// The cameras of the player's view a vehicle places: a render target's
// camera at its memory points or its configured place, and the zoom hold of
// the camera person's seat while "LockTarget" is held.

#include <gtest/gtest.h>

#include <string>

#include "models/lod_shape.h"
#include "network/manager/network_input.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"

namespace camera_hooks_test {

// Builds vehicles from an inline model and config text, then checks the camera transforms, zoom
// holds and head headings they end up with. The first test moves one vehicle and compares each
// render target's camera with a place worked out by hand from the same transform. The others seat
// persons, set the camera switch and the camera's unit, call the vehicle's update, then read the
// hold or heading back. Replacement worlds are installed per scope and put the earlier one back
// when they go.
constexpr const char* kScreensModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0], "mirror_pos": [1, 1, 0], "mirror_dir": [1, 1, 1],
                                        "eye": [0, 1, -1]}}
  ]
})";

// The camera's unit.
class CameraWorld final : public VehicleWorld {
 public:
  // Installing returns the world that was there before, kept so the destructor can put it back.
  // Instances must therefore end in the reverse order of their making, which scoped locals ensure.
  explicit CameraWorld(Entity* unit) : unit_(unit), previous_(InstallVehicleWorld(this)) {}
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit_; }

 private:
  Entity* unit_;
  VehicleWorld* previous_;
};

// One analog value for "LockTarget" (action 38), nothing else.
class LockInput final : public InputInterface {
 public:
  // Only the analog query can report the action as held; the keyed, digital and quantized ones
  // stay at zero, so a hold seen in a test came through this value.
  float Analog(int32_t action) override { return action == 38 ? lock : 0.0f; }
  uint8_t Keyed(int32_t, uint8_t) override { return 0; }
  uint8_t Digital(int32_t) override { return 0; }
  float QuantizedAnalog(int32_t) override { return 0.0f; }
  float lock = 0.0f;
};

class CameraHooksTest : public vehicles_test::VehicleTest {
 protected:
  CameraHooksTest() {
    EnterModel("data\\screens", kScreensModel);
    // The three targets cover the ways to place a camera: two different points, one point named
    // for both place and direction, and plain arrays with no points. Their order gives the indices
    // 0, 1 and 2 that the first test pairs with its cases.
    UseVehicles(
        " class Screens : VehicleBase { scope = 2; model = \"data\\screens\"; transportSoldier = 1;"
        "   class Turrets { class Main : TurretBase {}; };"
        "   class RenderTargets {"
        "     class Mirror { renderTarget = \"rt0\";"
        "       class Left { pointPosition = \"mirror_pos\"; pointDirection = \"mirror_dir\"; }; };"
        "     class Eye { renderTarget = \"rt1\"; class Ahead { pointPosition = \"eye\"; pointDirection = \"eye\"; }; };"
        "     class Fixed { renderTarget = \"rt2\";"
        "       class Set { position[] = {0, 2, 3}; direction[] = {1, 0, 0}; }; }; }; };");
  }
};

TEST_F(CameraHooksTest, ARenderTargetsCameraStandsAtItsPointsOrItsConfiguredPlaceTurnedWithTheVehicle) {
  const Ref<Transport> vehicle = MakeVehicle("Screens");
  ASSERT_TRUE(vehicle);
  ASSERT_TRUE(vehicle->HasRenderTargets());
  // The exact count matters: the loops below read indices 0 to 2, and 3 is later used as the first
  // index past the end.
  ASSERT_EQ(vehicle->RenderTargets().Size(), 3);
  // Facing world +x: the model's z is the world's x, its x the world's -z.
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetDirectionAndUp(Vector3(1, 0, 0), Vector3(0, 1, 0));
  placed.position = Vector3(100.0f, 0.0f, 50.0f);
  vehicle->SetTransform(placed);
  const Vector3 centre = vehicle->GetShape()->boundingCenter;
  // Memory points are expected relative to the shape's bounding centre, so the raw coordinates of
  // the model text have it taken off. The configured place is compared as written, without this
  // shift.
  const auto inModel = [&](const Vector3& point) { return point - centre; };
  // Scales to length 1 and so needs a vector that isn't zero.
  const auto unit = [](const Vector3& v) { return v * (1.0f / v.Size()); };
  struct Case {
    const char* what;
    Vector3 position;   // model space
    Vector3 direction;  // model space
  };
  const Case cases[] = {
      {"from one point to the other", inModel({1, 1, 0}), unit(inModel({1, 1, 1}) - inModel({1, 1, 0}))},
      {"one point for both looks towards the model point (0, 0, 1)", inModel({0, 1, -1}),
       unit(Vector3(0, 0, 1) - inModel({0, 1, -1}))},
      {"no points: the configured place", {0, 2, 3}, {1, 0, 0}},
  };
  for (int32_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Matrix4 camera = vehicle->GetRenderTargetCamera(i);
    // For the configured place {0, 2, 3} this gives (103, 2, 50): the model's z of 3 goes along
    // world x from 100. Its direction {1, 0, 0} becomes (0, 0, -1).
    const Vector3 at = placed.TransformPoint(c.position);
    const Vector3 looking = placed.orientation.Transform(c.direction);
    EXPECT_NEAR(camera.position.x, at.x, 1e-4f);
    EXPECT_NEAR(camera.position.y, at.y, 1e-4f);
    EXPECT_NEAR(camera.position.z, at.z, 1e-4f);
    EXPECT_NEAR(camera.orientation.Direction().x, looking.x, 1e-4f);
    EXPECT_NEAR(camera.orientation.Direction().y, looking.y, 1e-4f);
    EXPECT_NEAR(camera.orientation.Direction().z, looking.z, 1e-4f);
    // Asking for the camera also stores it in the target, which the out-of-range check below
    // relies on when it copies these transforms.
    EXPECT_EQ(vehicle->RenderTargets()[i]->transform.position.x, camera.position.x) << "kept with the target";
  }
  // An index equal to the count changes nothing.
  Matrix4 before[3];
  for (int32_t i = 0; i < 3; ++i) before[i] = vehicle->RenderTargets()[i]->transform;
  // Moving the vehicle makes a recomputed camera differ: the third target's x would go from 103 to
  // 0. An unchanged x therefore shows that neither the move nor the two calls with bad indices
  // refreshed a target.
  vehicle->SetTransform(kIdentityMatrix4);
  vehicle->UpdateRenderTargetCamera(3);
  vehicle->UpdateRenderTargetCamera(-1);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vehicle->RenderTargets()[i]->transform.position.x, before[i].position.x) << i;
  }
}

TEST_F(CameraHooksTest, HoldingLockTargetHoldsTheZoomOfTheCameraPersonsSeatOutsideTheGunnersView) {
  const Ref<Transport> vehicle = MakeVehicle("Screens");
  const Ref<Transport> other = MakeVehicle("Screens");
  ASSERT_TRUE(vehicle);
  ASSERT_TRUE(other);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> elsewhere = MakePerson();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
  ASSERT_TRUE(other->GetInDriver(*elsewhere, false, true));
  LockInput input;
  struct Case {
    const char* what;
    Person* cameraPerson;
    float lock;
    int32_t oldType;
    int32_t newType;
    bool driverHold;
    bool gunnerHold;
  };
  // Both holds start on in each case, so an expected false shows a hold being let go. With the
  // input at 1, the gunner loses his only when the old and new camera types are both the gunner's;
  // with it at 0, the driver loses his even in the internal view.
  const Case cases[] = {
      // Only the camera person's seat changes; the other keeps its hold.
      {"the gunner in his own view both times", gunner.Get(), 1.0f, kCameraGunner, kCameraGunner, true, false},
      {"the gunner in the internal view", gunner.Get(), 1.0f, kCameraGunner, kCameraInternal, true, true},
      {"the driver coming from the external view", driver.Get(), 1.0f, kCameraExternal, kCameraGunner, true, true},
      {"the driver not holding it", driver.Get(), 0.0f, kCameraInternal, kCameraInternal, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vehicle->zoom.hold = true;
    vehicle->GetTurret(0).zoom.hold = true;
    input.lock = c.lock;
    world_.cameraSwitch = CameraSwitch{c.oldType, c.newType, 1.0f};
    // Made anew on each pass, so the camera's unit is always the person handed to the update, and
    // the earlier world is back before the next case.
    const CameraWorld world(c.cameraPerson);
    vehicle->UpdateZoomHold(c.cameraPerson, input);
    EXPECT_EQ(vehicle->zoom.hold, c.driverHold);
    EXPECT_EQ(vehicle->GetTurret(0).zoom.hold, c.gunnerHold);
  }
  // A camera person in another vehicle leaves this one's zooms alone.
  vehicle->zoom.hold = true;
  input.lock = 1.0f;
  world_.cameraSwitch = CameraSwitch{kCameraInternal, kCameraInternal, 1.0f};
  const CameraWorld world(elsewhere.Get());
  vehicle->UpdateZoomHold(elsewhere.Get(), input);
  EXPECT_TRUE(vehicle->zoom.hold);
  // The other vehicle's hold is still off because only the first vehicle was updated. Its own
  // update then turns it on, which shows the hold being set from off and not merely kept.
  EXPECT_FALSE(other->zoom.hold);
  other->UpdateZoomHold(elsewhere.Get(), input);
  EXPECT_TRUE(other->zoom.hold);
  vehicle->CleanUpCrew();
  other->CleanUpCrew();
}

TEST_F(CameraHooksTest, ANewCameraTypeBringsTheSeatedPlayersHeadWithinThePilotsViewAndNobodyElses) {
  const Ref<Transport> vehicle = MakeVehicle("Screens");
  ASSERT_TRUE(vehicle);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> walker = MakePerson();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  // Limits wide enough to let the head face 2.5 rad, about 143 degrees, which is inside 170 but
  // must be outside the pilot's view for the test to mean anything.
  ViewPars anywhere;
  // Degrees, as configured.
  anywhere.minAngleY = -170.0f;
  anywhere.maxAngleY = 170.0f;
  CrewHeadLook* const look = vehicle->LookOf(*driver);
  ASSERT_NE(look, nullptr);
  look->Face(2.5f, anywhere);
  const ViewPars& pilot = vehicle->GetAIType()->ViewPilot();
  // The configured limits are in degrees while headings are in radians, hence the conversion
  // before the two are compared.
  const float pilotMost = pilot.maxAngleY * 3.14159265f / 180.0f;
  ASSERT_GT(2.5f, pilotMost) << "the test's heading lies outside the pilot's view";

  vehicle->OnCameraTypeChanged(walker.Get());
  EXPECT_EQ(look->Heading(), 2.5f) << "a person on foot turns nobody's head here";
  vehicle->OnCameraTypeChanged(nullptr);
  EXPECT_EQ(look->Heading(), 2.5f);
  vehicle->OnCameraTypeChanged(driver.Get());
  EXPECT_NEAR(look->Heading(), pilotMost, 1e-5f) << "held to the pilot's view, no turn beyond";
  vehicle->CleanUpCrew();
}

TEST_F(CameraHooksTest, EveryLookStepOfTheCameraPersonTakesTheZoomHoldFromHisInput) {
  const Ref<Transport> vehicle = MakeVehicle("Screens");
  ASSERT_TRUE(vehicle);
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  // Internal before and after, so the gunner's view can't be what ends the hold; only the input's
  // zero is left to do it.
  world_.cameraSwitch = CameraSwitch{kCameraInternal, kCameraInternal, 1.0f};
  const CameraWorld world(driver.Get());
  // Nobody holds "LockTarget" in the test's input: the hold of an earlier
  // step is let go by the look step, not kept for ever.
  vehicle->zoom.hold = true;
  vehicle->OnCameraTypeChanged(driver.Get());
  EXPECT_FALSE(vehicle->zoom.hold);
  vehicle->CleanUpCrew();
}

}  // namespace camera_hooks_test

// What a camera shows of a person seated in a vehicle: the view limits and
// initial look of his position (the driver's pilot view, the gunner's
// turned-out view, the cargo view, the optics), the model level his camera
// shows, the point his camera aims from, and the camera types open to him. With no camera person, as on a
// server, every answer is the one of any object.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/scalar.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace camera_views_test {
namespace {

using vehicles_test::VehicleTest;

constexpr float kDegree = kPi / 180.0f;

// A hull and the three inside views a model may hold: the gunner's (1000)
// and the pilot's (1100); no cargo view (1200).
constexpr const char* kViewsModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "hull"}]},
    {"resolution": 1000.0, "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "gunner_view"}]},
    {"resolution": 1100.0, "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "pilot_view"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "component01"}],
     "mass": 2000.0}
  ]
})";

std::string View(int yaw, int pitch) {
  return "{ initAngleY = 10; minAngleY = -" + std::to_string(yaw) + "; maxAngleY = " + std::to_string(yaw) +
         "; initAngleX = 0; minAngleX = -" + std::to_string(pitch) + "; maxAngleX = " + std::to_string(pitch) +
         "; initFov = 0.7; minFov = 0.5; maxFov = 0.9; };";
}

// The World's camera on one person, or on nobody.
class CameraWorld final : public VehicleWorld {
 public:
  CameraWorld() : previous_(InstallVehicleWorld(this)) {}
  CameraWorld(const CameraWorld&) = delete;
  CameraWorld& operator=(const CameraWorld&) = delete;
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit; }
  bool CameraPosition(Vector3& position) const override {
    position = Vector3(1.0f, 2.0f, 3.0f);
    return true;
  }
  Entity* unit = nullptr;

 private:
  VehicleWorld* previous_;
};

class CameraViewsTest : public VehicleTest {
 protected:
  CameraViewsTest() {
    EnterModel("data\\views", kViewsModel);
    UseVehicles(" class Tankette : VehicleBase { scope = 2; model = \"data\\views\"; transportSoldier = 1;"
                "   hideProxyInCombat = 1; class ViewPilot " + View(100, 20) + " class ViewCargo " + View(40, 10) +
                "   class ViewOptics " + View(5, 5) +
                "   class Turrets { class Main : TurretBase { primaryGunner = 1; outGunnerMayFire = 1;"
                "     class ViewGunner " + View(60, 30) + " }; }; };");
    driver_ = MakePerson();
    rider_ = MakePerson();
    gunner_ = MakePerson();
    vehicle_ = MakeVehicle("Tankette");
    EXPECT_TRUE(vehicle_);
    EXPECT_TRUE(vehicle_->GetInDriver(*driver_, false, true));
    EXPECT_TRUE(vehicle_->GetInCargo(*rider_, 0, false, true));
    EXPECT_TRUE(vehicle_->GetInGunner(*gunner_, false, true));
  }
  ~CameraViewsTest() override {
    if (vehicle_) vehicle_->CleanUpCrew();
  }

  void SetGunnerHidden(float hidden) {
    TurretContextV context;
    ASSERT_TRUE(vehicle_->FindTurret(vehicle_->TransportState(), *gunner_, context));
    ASSERT_NE(context.turretState, nullptr);
    context.turretState->crewHidden = hidden;
  }
  // The heading a request of 2 rad (about 115 degrees) to the side is
  // limited to.
  float LimitedHeading(int32_t viewKind, float& pitch) {
    ObjectView view;
    view.heading = 2.0f;
    view.pitch = 1.0f;
    view.fieldOfView = 0.7f;
    vehicle_->LimitView(viewKind, view);
    pitch = view.pitch;
    return view.heading;
  }

  CameraWorld camera_;
  Ref<Person> driver_;
  Ref<Person> rider_;
  Ref<Person> gunner_;
  Ref<Transport> vehicle_;
};

TEST_F(CameraViewsTest, WithoutACameraPersonTheVehicleAnswersAsAnyObject) {
  const ObjectView initial = vehicle_->GetInitialView(kCameraInternal);
  const ObjectView plain = vehicle_->Object::GetInitialView(kCameraInternal);
  EXPECT_FLOAT_EQ(initial.heading, plain.heading);
  EXPECT_FLOAT_EQ(initial.fieldOfView, plain.fieldOfView);
  float pitch = 0.0f;
  EXPECT_NEAR(LimitedHeading(kCameraInternal, pitch), 2.0f, 1e-5f) << "no seat's limits";
  // Seated, the driver starts where his pilot view does.
  camera_.unit = driver_.Get();
  EXPECT_NEAR(vehicle_->GetInitialView(kCameraInternal).heading, 10.0f * kDegree, 1e-5f);
  camera_.unit = nullptr;
  EXPECT_EQ(vehicle_->GetCameraViewLevel(kCameraInternal), 0);
  EXPECT_TRUE(vehicle_->IsCameraDetached(kCameraGunner));
  EXPECT_TRUE(vehicle_->IsDriverCameraFree(kCameraInternal));
}

TEST_F(CameraViewsTest, EachPositionLimitsTheViewToItsOwnAndAGunnerWhoFiresTurnedOutLooksAlongHisGun) {
  struct Case {
    const char* seat;
    Person* person;
    float gunnerHidden;
    int32_t viewKind;
    float heading;  // degrees
    float pitch;    // degrees
  };
  const Case cases[] = {
      {"the driver's pilot view", driver_.Get(), 1.0f, kCameraInternal, 100.0f, 20.0f},
      {"the cargo view", rider_.Get(), 1.0f, kCameraExternal, 40.0f, 10.0f},
      {"a gunner turned in, his turned-out view", gunner_.Get(), 1.0f, kCameraInternal, 60.0f, 30.0f},
      {"a gunner turned out who may fire", gunner_.Get(), 0.0f, kCameraInternal, 0.0f, 0.0f},
      {"the optics, whoever looks", rider_.Get(), 1.0f, kCameraGunner, 5.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    camera_.unit = c.person;
    SetGunnerHidden(c.gunnerHidden);
    float pitch = 0.0f;
    EXPECT_NEAR(LimitedHeading(c.viewKind, pitch), c.heading * kDegree, 1e-5f);
    EXPECT_NEAR(pitch, c.pitch * kDegree, 1e-5f);
  }
}

TEST_F(CameraViewsTest, TheCameraShowsTheLevelOfItsPositionsInsideView) {
  const LODShape& model = *vehicle_->GetShape();
  const int32_t gunnerLevel = ModelLevelOfResolution(model, 1000.0f);
  const int32_t pilotLevel = ModelLevelOfResolution(model, 1100.0f);
  ASSERT_GT(gunnerLevel, 0);
  ASSERT_GT(pilotLevel, 0);
  vehicle_->TransportState().driverHidden = 1.0f;
  SetGunnerHidden(1.0f);
  struct Case {
    const char* seat;
    Person* person;
    int32_t cameraType;
    int32_t level;
  };
  const Case cases[] = {
      {"the driver", driver_.Get(), kCameraInternal, pilotLevel},
      {"the primary gunner", gunner_.Get(), kCameraInternal, gunnerLevel},
      {"a rider, without a cargo view, the pilot's", rider_.Get(), kCameraInternal, pilotLevel},
      {"the optics", rider_.Get(), kCameraGunner, gunnerLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    camera_.unit = c.person;
    EXPECT_EQ(vehicle_->GetCameraViewLevel(c.cameraType), c.level);
  }
  // Turned out of a vehicle that hides its crew in combat, he sees it
  // from outside.
  camera_.unit = driver_.Get();
  vehicle_->TransportState().driverHidden = 0.0f;
  EXPECT_EQ(vehicle_->GetCameraViewLevel(kCameraInternal), 0);
  camera_.unit = gunner_.Get();
  SetGunnerHidden(0.0f);
  EXPECT_EQ(vehicle_->GetCameraViewLevel(kCameraInternal), 0);
}

TEST_F(CameraViewsTest, CameraTypesOpenToEachPosition) {
  struct Case {
    const char* seat;
    Person* person;
    bool internal;
    bool gunner;
    bool external;
    bool group;
    bool detachedGunner;
  };
  const Case cases[] = {
      {"the driver", driver_.Get(), true, true, true, false, true},
      {"a rider, hidden in combat", rider_.Get(), false, true, true, false, true},
      {"the primary gunner, who may fire turned out", gunner_.Get(), true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    camera_.unit = c.person;
    EXPECT_EQ(vehicle_->IsCameraTypeAvailable(kCameraInternal), c.internal);
    EXPECT_EQ(vehicle_->IsCameraTypeAvailable(kCameraGunner), c.gunner);
    EXPECT_EQ(vehicle_->IsCameraTypeAvailable(kCameraExternal), c.external);
    EXPECT_EQ(vehicle_->IsCameraTypeAvailable(kCameraGroup), c.group);
    EXPECT_EQ(vehicle_->IsCameraDetached(kCameraGunner), c.detachedGunner);
    EXPECT_TRUE(vehicle_->IsCameraDetached(kCameraInternal));
  }
  // A driver without control of the vehicle (the crew brains give none
  // here) has no free inside or outside camera.
  camera_.unit = driver_.Get();
  EXPECT_FALSE(vehicle_->IsDriverCameraFree(kCameraInternal));
  EXPECT_FALSE(vehicle_->IsDriverCameraFree(kCameraExternal));
  EXPECT_TRUE(vehicle_->IsDriverCameraFree(kCameraGunner));
  camera_.unit = rider_.Get();
  EXPECT_TRUE(vehicle_->IsDriverCameraFree(kCameraInternal));
}

// The driver, or whoever is named, has control of the vehicle.
class ControllingBrains final : public CrewBrains {
 public:
  ControllingBrains() : previous_(InstallCrewBrains(this)) {}
  ControllingBrains(const ControllingBrains&) = delete;
  ControllingBrains& operator=(const ControllingBrains&) = delete;
  ~ControllingBrains() override { InstallCrewBrains(previous_); }
  bool HasVehicleControl(const Person& person) override { return &person == controlling; }
  const Person* controlling = nullptr;

 private:
  CrewBrains* previous_;
};

TEST_F(CameraViewsTest, TheCameraAimsFromTheVehicleForItsControllerElseFromTheCamera) {
  ControllingBrains brains;
  Vector3 aim(9.0f, 9.0f, 9.0f);
  EXPECT_FALSE(vehicle_->GetCameraAimPosition(aim)) << "no camera person";
  EXPECT_FLOAT_EQ(aim.x, 9.0f) << "nothing written";
  camera_.unit = driver_.Get();
  brains.controlling = driver_.Get();
  ASSERT_TRUE(vehicle_->GetCameraAimPosition(aim));
  EXPECT_FLOAT_EQ(aim.x, vehicle_->CurrentState().Position().x);
  EXPECT_FLOAT_EQ(aim.z, vehicle_->CurrentState().Position().z);
  // Without control, and for a gunner without a weapon mode, the camera's.
  brains.controlling = nullptr;
  ASSERT_TRUE(vehicle_->GetCameraAimPosition(aim));
  EXPECT_FLOAT_EQ(aim.y, 2.0f);
  camera_.unit = gunner_.Get();
  ASSERT_TRUE(vehicle_->GetCameraAimPosition(aim));
  EXPECT_FLOAT_EQ(aim.z, 3.0f);
}

}  // namespace
}  // namespace camera_views_test

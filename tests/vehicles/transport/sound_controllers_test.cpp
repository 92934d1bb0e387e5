// The sound controllers a vehicle measures each step: the ground's
// surface, the signed speed, the engine switch, and the cockpit's values
// that only a camera's unit inside the vehicle hears.

#include "vehicles/transport/sound_controllers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "entities/person.h"
#include "objects/sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "textures/surface_info.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_world.h"

namespace sound_controllers_test {

using vehicles_test::VehicleTest;

// The controller's value by its name.
float Controller(const Transport& vehicle, const char* name) {
  // Names and values are parallel arrays: the index of the matching name is the index of its
  // value. The comparison is exact, so case counts here.
  const char* const* names = SoundControllerNames();
  for (int32_t i = 0; i < kSoundControllerCount; ++i) {
    if (std::strcmp(names[i], name) == 0) return vehicle.SoundControllerValues()[i];
  }
  // This marks the test as failed without ending it, so a value must still be returned; no check
  // in these tests expects -1.
  ADD_FAILURE() << "no controller " << name;
  return -1.0f;
}

// The controllers fed by the surface's kind weights; they must drop to 0 together once the vehicle
// has no surface.
constexpr const char* kSurfaceControllers[] = {"grass", "rock", "sand", "mud", "gravel", "asphalt"};

class SoundControllersTest : public VehicleTest {
 protected:
  // Van offers only what a rider needs. Hull adds two turrets whose gunners can hide; they differ
  // in viewGunnerInExternal, set on Cupola alone, so a hidden gunner there still counts as seen
  // from outside.
  SoundControllersTest() {
    UseVehicles(" class Van : VehicleBase { scope = 2; transportSoldier = 1; };"
                " class Hull : VehicleBase { scope = 2; hideProxyInCombat = 1; transportSoldier = 1;"
                "   class Turrets { class Main : TurretBase { canHideGunner = 1; };"
                "     class Cupola : TurretBase { canHideGunner = 1; viewGunnerInExternal = 1; }; }; };");
  }
};

TEST_F(SoundControllersTest,
       TheGroundsSurfaceGivesRoughnessDustAndItsKindsWeightsAndNoSurfaceNone) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  // The vehicle is handed a plain pointer to this local, which is destroyed before van; the
  // pointer is set to null further down, while both still exist.
  SurfaceInfo gravel;
  gravel.rough = 0.4f;
  gravel.dust = 0.7f;
  gravel.kindWeights[static_cast<size_t>(SurfaceKind::Gravel)] = 1.0f;
  // The weights are independent: a surface can be fully gravel and a quarter sand, and both values
  // must come through unchanged.
  gravel.kindWeights[static_cast<size_t>(SurfaceKind::Sand)] = 0.25f;
  van->groundSurface = &gravel;
  van->EvaluateSoundControllers();
  EXPECT_FLOAT_EQ(Controller(*van, "roughness"), 0.4f);
  EXPECT_FLOAT_EQ(Controller(*van, "dustness"), 0.7f);
  EXPECT_FLOAT_EQ(Controller(*van, "gravel"), 1.0f);
  EXPECT_FLOAT_EQ(Controller(*van, "sand"), 0.25f);
  EXPECT_EQ(Controller(*van, "asphalt"), 0.0f);
  // Valid kinds are 0 to 5, one for each of the six names above; an index on either side answers 0
  // instead of reading outside the weights.
  EXPECT_EQ(van->GetSurfaceValue(6), 0.0f) << "past the kinds";
  EXPECT_EQ(van->GetSurfaceValue(-1), 0.0f);
  // In the air, or afloat: no surface.
  van->groundSurface = nullptr;
  // The values are a snapshot, so clearing the surface shows only after another evaluation.
  van->EvaluateSoundControllers();
  EXPECT_EQ(Controller(*van, "roughness"), 0.0f);
  EXPECT_EQ(Controller(*van, "dustness"), 0.0f);
  for (const char* name : kSurfaceControllers) EXPECT_EQ(Controller(*van, name), 0.0f) << name;
}

TEST_F(SoundControllersTest, SpeedCarriesTheSignOfTheForwardMotionAndTheEngineSwitchShows) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  van->EvaluateSoundControllers();
  EXPECT_EQ(Controller(*van, "engineOn"), 0.0f) << "a new vehicle's engine is off";
  struct Case {
    Vector3 modelSpeed;
    float speed;
    float kmh;
  };
  // The controller is the full speed with the sign of the forward part, while km/h takes the
  // forward part alone, unsigned. For (3, 0, 4) the length is 5 and the forward part 4, giving 5
  // and 4 * 3.6 = 14.4. Backing at 2 gives -2 but 7.2. Pure sideways motion has no forward sign,
  // so both are 0.
  for (const Case& c :
       {Case{{0.0f, 0.0f, -2.0f}, -2.0f, 7.2f}, Case{{3.0f, 0.0f, 4.0f}, 5.0f, 14.4f},
        Case{{1.0f, 0.0f, 0.0f}, 0.0f, 0.0f}}) {
    // The cases are in the vehicle's own axes and SetSpeed takes world ones; turning them by the
    // orientation keeps the expectations independent of the heading.
    van->SetSpeed(van->CurrentState().Transform().orientation * c.modelSpeed);
    van->EvaluateSoundControllers();
    EXPECT_NEAR(Controller(*van, "speed"), c.speed, 1e-5f) << c.modelSpeed.z;
    EXPECT_NEAR(van->GetSpeedKmh(), c.kmh, 1e-5f) << c.modelSpeed.z;
  }
  van->engineOff = false;
  van->EvaluateSoundControllers();
  EXPECT_EQ(Controller(*van, "engineOn"), 1.0f);
}

// A scene with output that starts nothing.
class OutputScene final : public SoundScene {
 public:
  // The scene is installed only for this object's lifetime, so its place in a test decides which
  // steps have output.
  OutputScene() { InstallSoundScene(this); }
  ~OutputScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  // Null means that no sound was started; the vehicle's step has to cope with that answer.
  std::unique_ptr<PlayingSound> Play(const SoundStart&) override { return nullptr; }
};

TEST_F(SoundControllersTest, TheStepMeasuresThemOnlyWhereTheSoundSceneHasOutput) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  // The switch is changed without an evaluation, so only Simulate can bring the new value into the
  // controllers.
  van->engineOff = false;
  van->Simulate(0.05f, 0);
  EXPECT_EQ(Controller(*van, "engineOn"), 0.0f) << "the server's scene has no output";
  const OutputScene scene;
  van->Simulate(0.05f, 0);
  EXPECT_EQ(Controller(*van, "engineOn"), 1.0f);
}

// A World whose camera is on a unit.
class CameraWorld final : public VehicleWorld {
 public:
  // The world installed before is remembered and put back at destruction, so these objects must
  // end in the reverse order of their creation. The unit is not owned and has to outlive the
  // world.
  explicit CameraWorld(Entity* unit) : unit_(unit), previous_(InstallVehicleWorld(this)) {}
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit_; }

 private:
  Entity* unit_;
  VehicleWorld* previous_;
};

// A vehicle whose cockpit answers every value.
class CockpitVan final : public Transport {
 public:
  using Transport::Transport;
  // The two engines answer differently, so a value read from the wrong engine index shows up in
  // the checks.
  float GetEngineRpm(int32_t engineIndex) const override {
    return engineIndex == 0 ? 900.0f : 1200.0f;
  }
  float GetApu() const override { return 0.5f; }
  bool HasBatteries() const override { return true; }
  float GetStarterRpm(int32_t engineIndex) const override {
    return engineIndex == 0 ? 0.25f : 0.75f;
  }
  float GetMotorDamage() const override { return 0.1f; }
  float GetTransmissionDamage() const override { return 0.2f; }
  float GetRotorBrake() const override { return 0.3f; }
};

TEST_F(SoundControllersTest,
       OnlyTheCamerasUnitInsideHearsTheCockpitAndWithoutACameraTheOutsideIsHeard) {
  const Ref<Transport> van(new CockpitVan(const_cast<TransportType*>(Type("Van")), false));
  van->EvaluateSoundControllers();
  EXPECT_EQ(Controller(*van, "camPos"), 1.0f)
      << "a server has no camera: every listener is outside";
  // The first engine's speed is not a cockpit value: it is heard outside too.
  EXPECT_EQ(Controller(*van, "rpm"), 900.0f);
  // The controllers from index 23 on are the cockpit's; they must stay 0 although this vehicle
  // answers a nonzero value for each.
  for (int32_t i = 23; i < kSoundControllerCount; ++i)
    EXPECT_EQ(van->SoundControllerValues()[i], 0.0f) << i;
  const Ref<Person> rider = MakePerson();
  const Ref<Person> outside = MakePerson();
  ASSERT_TRUE(van->GetInCargo(*rider, 0, false, true));
  {
    // Having a camera unit is not enough: this one is not aboard. The block's end removes this
    // world before the rider's is installed.
    const CameraWorld world(outside.Get());
    van->EvaluateSoundControllers();
    for (int32_t i = 23; i < kSoundControllerCount; ++i)
      EXPECT_EQ(van->SoundControllerValues()[i], 0.0f) << i;
  }
  const CameraWorld world(rider.Get());
  van->EvaluateSoundControllers();
  struct Case {
    const char* name;
    float value;
  };
  // Yes or no becomes 1 or 0, as for the batteries. Engine 0 gives "rpmStarter"; engine 1 gives
  // the names ending in 1.
  for (const Case& c :
       {Case{"apu", 0.5f}, Case{"batteries", 1.0f}, Case{"rpmStarter", 0.25f},
        Case{"rpm1", 1200.0f}, Case{"rpmStarter1", 0.75f}, Case{"motorDamage", 0.1f},
        Case{"transmissionDamage", 0.2f}, Case{"rotorBrake", 0.3f}}) {
    EXPECT_FLOAT_EQ(Controller(*van, c.name), c.value) << c.name;
  }
  van->CleanUpCrew();
}

// "camPos" is 0 (heard inside) only for the camera's unit seeing the
// vehicle from inside, with the camera on the vehicle in an inside view
// that did not come from the group view.
TEST_F(SoundControllersTest, TheCameraHearsTheInsideOnlyFromAnInsideViewOfItsOwnSeatedUnit) {
  const Ref<Transport> hull = MakeVehicle("Hull");
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(hull);
  ASSERT_TRUE(van);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> lookout = MakePerson();
  const Ref<Person> rider = MakePerson();
  const Ref<Person> walker = MakePerson();
  ASSERT_TRUE(hull->GetInDriver(*driver));
  ASSERT_TRUE(hull->GetInTurret(hull->GetTurret(0), *gunner));
  ASSERT_TRUE(hull->GetInTurret(hull->GetTurret(1), *lookout));
  ASSERT_TRUE(hull->GetInCargo(*rider, 0));
  // The hiding is written straight into the visual state, so no simulated step is needed to turn
  // the crew in or out.
  TransportVisualState& state = hull->TransportState();

  struct Case {
    const char* what;
    Person* unit;
    float driverHidden;
    float gunnersHidden;
    int32_t oldType;
    int32_t newType;
    float camPos;
  };
  // A hidden fraction of 1 is fully inside; 0.1 and 0.05 count as turned out. The rows pair an
  // inside case with ones that break a single condition: the lookout is as hidden as the gunner
  // but sits in Cupola, and the last rows differ from the first only in the old or new view.
  const Case cases[] = {
      {"the hidden driver in the internal view", driver.Get(), 1.0f, 1.0f, kCameraInternal, kCameraInternal, 0.0f},
      {"the driver turned out", driver.Get(), 0.1f, 1.0f, kCameraInternal, kCameraInternal, 1.0f},
      {"the hidden gunner in the optics", gunner.Get(), 1.0f, 1.0f, kCameraGunner, kCameraGunner, 0.0f},
      {"the gunner turned out", gunner.Get(), 1.0f, 0.05f, kCameraInternal, kCameraInternal, 1.0f},
      {"a gunner shown in the outside view", lookout.Get(), 1.0f, 1.0f, kCameraInternal, kCameraInternal, 1.0f},
      {"a rider in cargo", rider.Get(), 1.0f, 1.0f, kCameraInternal, kCameraInternal, 0.0f},
      {"a unit outside the vehicle", walker.Get(), 1.0f, 1.0f, kCameraInternal, kCameraInternal, 1.0f},
      {"no camera unit", nullptr, 1.0f, 1.0f, kCameraInternal, kCameraInternal, 1.0f},
      {"from the outside view into the inside one", driver.Get(), 1.0f, 1.0f, kCameraExternal, kCameraInternal, 0.0f},
      {"from the group view into the inside one", driver.Get(), 1.0f, 1.0f, kCameraGroup, kCameraInternal, 1.0f},
      {"in the outside view", driver.Get(), 1.0f, 1.0f, kCameraInternal, kCameraExternal, 1.0f},
  };
  // Two separate things are set up: world_.camera is the object the camera is on, and CameraWorld
  // gives the unit it belongs to. An inside sound needs both to match.
  world_.camera = hull.Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows write every input again, so none depends on what the row before it left behind.
    state.driverHidden = c.driverHidden;
    state.Turret(0).crewHidden = c.gunnersHidden;
    state.Turret(1).crewHidden = c.gunnersHidden;
    world_.cameraSwitch = CameraSwitch{c.oldType, c.newType, 1.0f};
    const CameraWorld world(c.unit);
    hull->EvaluateSoundControllers();
    EXPECT_EQ(Controller(*hull, "camPos"), c.camPos);
  }

  // The table ended in the external view. This restores the state that gives 0, so each check
  // below can turn to 1 only through its own change.
  world_.cameraSwitch = CameraSwitch{kCameraInternal, kCameraInternal, 1.0f};
  state.driverHidden = 1.0f;
  {
    const CameraWorld world(driver.Get());
    world_.camera = van.Get();
    hull->EvaluateSoundControllers();
    EXPECT_EQ(Controller(*hull, "camPos"), 1.0f) << "the camera is on another vehicle";
    // The camera returns to the hull first; otherwise the wreck check would pass because of the
    // other vehicle.
    world_.camera = hull.Get();
    hull->SetDamage(1.0f, true);
    hull->EvaluateSoundControllers();
    EXPECT_EQ(Controller(*hull, "camPos"), 1.0f) << "a wreck is heard from outside";
  }
  // The fixture's world outlives this test's locals, so its camera is cleared before the hull
  // goes.
  world_.camera = nullptr;
  hull->CleanUpCrew();
}

}  // namespace sound_controllers_test

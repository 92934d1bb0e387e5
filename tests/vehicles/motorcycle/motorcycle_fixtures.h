#pragma once
// A motorbike and a bicycle of a test configuration over a small bike
// model (a narrow box with its mass, a land-contact point under each
// wheel, the body, glass, engine, fuel and wheel hit points), made through
// the type bank, on flat dry land 20 m up of the server's landscape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "tests/support/still_entity_world.h"
#include "tests/vehicles/ground/car_fixtures.h"
#include "vehicles/motorcycle/motorcycle.h"
#include "vehicles/motorcycle/motorcycle_type.h"

namespace motorcycle_test {

// The wheels touch at y = -0.55, z = +-0.8 (front +z).
inline constexpr const char* kBikeModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.3, -0.5, -1.0], "max": [0.3, 0.6, 1.0], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.3, -0.5, -1.0], "max": [0.3, 0.6, 1.0], "selection": "component01"}],
     "mass": 200.0},
    {"resolution": "landcontact", "points": {"wheels": [[0, -0.55, 0.8], [0, -0.55, -0.8]]}},
    {"resolution": "hitpoints", "points": {"body": [[0, 0.2, 0]], "engine": [[0, 0, 0.2]], "fuel": [[0, 0.3, 0.3]],
                                            "fwheel": [[0, -0.3, 0.8]], "bwheel": [[0, -0.3, -0.8]],
                                            "rglass": [[0.1, 0.5, 0.6]], "lglass": [[-0.1, 0.5, 0.6]]}}
  ]
})";

inline constexpr const char* kBikeHitPoints =
    "     class HitBody { name = \"body\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitFuel { name = \"fuel\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitBWheel { name = \"bwheel\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitRGlass { name = \"rglass\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitLGlass { name = \"lglass\"; armor = 1; material = -1; passThrough = 0; };";

// Every key of a two-wheeler; the tests' classes change what they look at.
inline std::string BikeBase() {
  return std::string(
             " class BikeBase : TankOrCarBase { simulation = \"motorcycle\"; maxSpeed = 90; fuelCapacity = 10;"
             "   gearBox[] = {-8, 0, 10, 6, 4.5, 3}; turnCoef = 1; terrainCoef = 1; isBicycle = 0;"
             "   damperSize = 0.1; damperForce = 2; damperDamping = 1; wheelCircumference = 2;"
             "   electricConsumptionIgnition = 0; electricConsumptionEngine = 0; electricConsumptionLights = 0;"
             "   class HitPoints {") +
         kBikeHitPoints +
         "     class HitFWheel { name = \"fwheel\"; armor = 1; material = -1; passThrough = 0; }; }; };"
         " class TestBike : BikeBase { scope = 2; model = \"data\\bike\"; };"
         " class TestBicycle : TestBike { isBicycle = 1; };"
         " class NoFrontWheelBike : TestBike { class HitPoints {" +
         kBikeHitPoints + " }; };";
}

class MotorcycleTest : public ground_test::TankOrCarTest {
 protected:
  MotorcycleTest() {
    InstallEntityWorld(&world_);
    RegisterMotorcycleType();
    StartServerLandscape();
    Landscape* const landscape = ServerLandscape();
    EXPECT_NE(landscape, nullptr);
    if (landscape != nullptr) {
      EXPECT_TRUE(landscape->SetDimensions(kCells, kCells, kCells, kCells, 10.0f));
      for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) landscape->GetScenery().SetHeight(x, z, 20.0f);
      }
    }
    EnterModel("data\\bike", kBikeModel);
    UseLandVehicles(BikeBase());
  }
  ~MotorcycleTest() override {
    for (const Ref<Motorcycle>& bike : bikes_) bike->CleanUpCrew();
    bikes_.clear();
    StopServerLandscape();
    VehicleTypeClasses().Register("motorcycle", nullptr);
    InstallEntityWorld(nullptr);
  }

  const MotorcycleType* BikeTypeOf(const char* name) { return static_cast<const MotorcycleType*>(BoundType(name)); }

  // A bike of the class standing on its wheels at x, z, facing +z, its
  // engine running and its tank full.
  Motorcycle& MakeBike(const char* name = "TestBike", float x = 200.0f, float z = 200.0f) {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const bike = static_cast<Motorcycle*>(made.Get());
    bikes_.push_back(Ref<Motorcycle>(bike));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, ServerLandscape()->SurfaceY(x, z) + 0.55f, z);
    bike->SetTransform(placed);
    bike->LandState().fuel = bike->Type().Values().fuelCapacity;
    bike->engineOff = false;
    return *bike;
  }

  Person& SeatRider(Motorcycle& bike) {
    riders_.push_back(MakePerson());
    EXPECT_TRUE(bike.GetInDriver(*riders_.back(), false, true));
    return *riders_.back();
  }

  // The bike's frames of a tenth of a second for the time; a ridden one
  // is stepped as its player's input steps are, the input applied first.
  void Ride(Motorcycle& bike, float seconds, ground_test::DriverInput* input = nullptr) {
    constexpr float kFrame = 0.1f;
    for (float t = 0.0f; t < seconds; t += kFrame) {
      world_.now = world_.now.AddSeconds(kFrame);
      if (input != nullptr && bike.Driver() != nullptr) bike.ApplyDriverControls(*input, kFrame);
      bike.Simulate(kFrame, bike.Driver() != nullptr ? 5 : 0);
    }
  }

  static constexpr int kCells = 64;
  vorn::test::StillEntityWorld world_;
  ground_test::CarNetwork network_;
  ground_test::CarBrains brains_;
  std::vector<Ref<Motorcycle>> bikes_;
  std::vector<Ref<Person>> riders_;
};

}  // namespace motorcycle_test

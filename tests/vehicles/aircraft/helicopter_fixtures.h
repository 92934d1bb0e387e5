#pragma once
// A helicopter class of a test configuration over a small helicopter model
// (a box cabin of 3000 kg with hit points for the hull, the engine and both
// rotors), made through the type bank; the units aboard answer as the
// test's brains say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/aircraft/helicopter_type.h"

namespace aircraft_test {

// The cabin runs 1 m to either side, 1 m up and down and 4 m fore and aft.
inline constexpr const char* kHeliModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "hull"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "component01"}],
     "mass": 3000.0},
    {"resolution": "landcontact", "points": {"skids": [[-1, -1, 3], [1, -1, 3], [-1, -1, -3], [1, -1, -3]]}},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]], "engine": [[0, 1, 0]], "hrotor": [[0, 2, 0]],
                                           "vrotor": [[0, 1, -6]]}},
    {"resolution": "memory", "points": {"gun": [[0, -1, 4]], "pilot": [[0, 0.5, 3]]}}
  ]
})";

inline constexpr const char* kHeliBase =
    " class HeliBase : VehicleBase { simulation = \"helicopter\"; maxSpeed = 250; armor = 30;"
    "   gearRetracting = 1; gearDownTime = 2; gearUpTime = 4; mainRotorSpeed = 1; backRotorSpeed = 3;"
    "   envelope[] = {0.0, 0.4, 1.0, 1.5, 1.6, 1.5}; memoryPointGun = \"gun\"; memoryPointPilot = \"pilot\";"
    "   class HitPoints {"
    "     class HitHull { name = \"hull\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitHRotor { name = \"hrotor\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitVRotor { name = \"vrotor\"; armor = 1; material = -1; passThrough = 0; }; }; };"
    " class TestHeli : HeliBase { scope = 2; model = \"data\\heli\"; };";

class HelicopterTest : public vehicles_test::VehicleTest {
 protected:
  HelicopterTest() { RegisterHelicopterType(); }
  ~HelicopterTest() override {
    for (const Ref<HelicopterAuto>& helicopter : helicopters_) helicopter->CleanUpCrew();
    helicopters_.clear();
    VehicleTypeClasses().Register("helicopter", nullptr);
  }

  // CfgVehicles with the helicopter base, TestHeli and the classes given.
  void UseHelis(const std::string& classes = "") {
    EnterModel("data\\heli", kHeliModel);
    UseVehicles(kHeliBase + classes);
  }

  HelicopterAuto& MakeHeli(const char* name = "TestHeli") {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const helicopter = static_cast<HelicopterAuto*>(made.Get());
    helicopters_.push_back(Ref<HelicopterAuto>(helicopter));
    return *helicopter;
  }

  // A pilot seated in the helicopter.
  Person& SeatPilot(HelicopterAuto& helicopter) {
    pilots_.push_back(MakePerson());
    EXPECT_TRUE(helicopter.GetInDriver(*pilots_.back(), false, true));
    return *pilots_.back();
  }

  // The helicopter at the height, level, heading north.
  static void PlaceAt(HelicopterAuto& helicopter, float height) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(0.0f, height, 0.0f);
    helicopter.Move(placed);
  }

  std::vector<Ref<HelicopterAuto>> helicopters_;
  std::vector<Ref<Person>> pilots_;
};

}  // namespace aircraft_test

#pragma once
// A tank class of a test configuration over a small tank model (a box
// hull with its mass, eight land-contact points under the two tracks, the
// hull, engine and track hit points and a turret's gun and body points), made through the type bank, on a
// terrain of the server's landscape: dry land 20 m up, a gentle ramp and
// a basin of sea water.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "tests/support/still_entity_world.h"
#include "tests/vehicles/ground/car_fixtures.h"
#include "vehicles/ground/tank.h"
#include "vehicles/ground/tank_type.h"

namespace ground_test {

// Tracks touch at x = +-1.4, y = -1, z from -2.7 to 2.7 (front +z).
inline constexpr const char* kTankModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1.6, -0.6, -3.2], "max": [1.6, 1.0, 3.2], "selection": "hull"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1.6, -0.6, -3.2], "max": [1.6, 1.0, 3.2], "selection": "component01"}],
     "mass": 20000.0},
    {"resolution": "landcontact", "points": {"track": [[1.4, -1, 2.7], [1.4, -1, 0.9], [1.4, -1, -0.9], [1.4, -1, -2.7],
                                                       [-1.4, -1, 2.7], [-1.4, -1, 0.9], [-1.4, -1, -0.9], [-1.4, -1, -2.7]]}},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0.5, 0]], "engine": [[0, 0.2, -2.5]],
                                            "ltrack": [[1.5, -0.8, 0]], "rtrack": [[-1.5, -0.8, 0]],
                                            "gun": [[0, 0.8, 2]], "turret": [[0, 0.9, 0]]}},
    {"resolution": "memory", "points": {"cargolight": [0, 1, -3]}}
  ]
})";

// Every key of a tank; the tests' classes change what they look at.
inline constexpr const char* kTankBase =
    " class TankBase : TankOrCarBase { simulation = \"tank\"; maxSpeed = 60; fuelCapacity = 100;"
    "   gearBox[] = {-8, 0, 10, 6, 4.5, 3}; gunnerHasFlares = 0; fireDustEffect = \"TankFireDust\";"
    "   memoryPointCargoLight = \"cargolight\"; electricConsumptionIgnition = 0;"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0;"
    "   class CargoLight { color[] = {0, 0, 0, 0}; ambient[] = {0, 0, 0, 0}; radius = 0; };"
    "   class HitPoints {"
    "     class HitHull { name = \"hull\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitLTrack { name = \"ltrack\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitRTrack { name = \"rtrack\"; armor = 1; material = -1; passThrough = 0; }; }; };";

// Terrain heights: dry land at 20 m; a ramp rising 1 m in 10 m along +z
// from z 300 to 400 over x 0 ... 200; a basin 5 m under the sea from
// x 500 on.
inline float TankTerrainHeight(int x, int z) {
  constexpr float kCell = 10.0f;
  const float px = static_cast<float>(x) * kCell;
  const float pz = static_cast<float>(z) * kCell;
  if (px >= 500.0f) return -5.0f;
  if (px <= 200.0f && pz > 300.0f) return 20.0f + std::min(pz - 300.0f, 100.0f) * 0.1f;
  return 20.0f;
}

class TankTest : public TankOrCarTest {
 protected:
  static constexpr int kCells = 64;

  TankTest() {
    InstallEntityWorld(&world_);
    RegisterTankType();
    StartServerLandscape();
    Landscape* const landscape = ServerLandscape();
    EXPECT_NE(landscape, nullptr);
    if (landscape != nullptr) {
      EXPECT_TRUE(landscape->SetDimensions(kCells, kCells, kCells, kCells, 10.0f));
      for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) landscape->GetScenery().SetHeight(x, z, TankTerrainHeight(x, z));
      }
    }
  }
  ~TankTest() override {
    for (const Ref<Tank>& tank : tanks_) tank->CleanUpCrew();
    tanks_.clear();
    StopServerLandscape();
    VehicleTypeClasses().Register("tank", nullptr);
    VehicleTypeClasses().Register("zsu", nullptr);
    InstallEntityWorld(nullptr);
  }

  // CfgVehicles with the land and tank bases, the tank model entered as
  // "data\tank".
  void UseTanks(const std::string& classes) {
    EnterModel("data\\tank", kTankModel);
    UseLandVehicles(kTankBase + classes);
  }
  const TankType* TankTypeOf(const char* name) { return static_cast<const TankType*>(BoundType(name)); }

  // A tank of the class standing (its tracks just touching) on the
  // ground at x, z, facing +z, its engine running.
  Tank& MakeTank(const char* name, float x = 100.0f, float z = 100.0f) {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const tank = static_cast<Tank*>(made.Get());
    tanks_.push_back(Ref<Tank>(tank));
    Matrix4 placed = kIdentityMatrix4;
    const float ground = ServerLandscape()->SurfaceY(x, z);
    placed.position = Vector3(x, ground + 1.0f, z);
    tank->SetTransform(placed);
    tank->LandState().fuel = 100.0f;
    tank->engineOff = false;
    return *tank;
  }

  Person& SeatDriver(Tank& tank) {
    drivers_.push_back(MakePerson());
    EXPECT_TRUE(tank.GetInDriver(*drivers_.back(), false, true));
    return *drivers_.back();
  }

  // The tank's steps at its contact period; a tank with a driver is
  // stepped as its player's input steps are.
  void Drive(Tank& tank, float seconds) {
    const float step = Tank::kContactPeriod;
    for (float t = 0.0f; t < seconds; t += step) Step(tank);
  }
  // One step, the game clock moved on by it.
  void Step(Tank& tank) {
    world_.now = world_.now.AddSeconds(Tank::kContactPeriod);
    tank.Simulate(Tank::kContactPeriod, tank.Driver() != nullptr ? 5 : 0);
  }

  // The hull's heading: 0 along +z, growing towards +x.
  static float Heading(const Tank& tank) {
    const Vector3 forward = tank.LandState().Orientation().Direction();
    return std::atan2(forward.x, forward.z);
  }

  vorn::test::StillEntityWorld world_;
  CarNetwork network_;
  CarBrains brains_;
  std::vector<Ref<Tank>> tanks_;
  std::vector<Ref<Person>> drivers_;
};

}  // namespace ground_test

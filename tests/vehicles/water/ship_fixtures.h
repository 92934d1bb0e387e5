#pragma once
// A boat class of a test configuration over a small boat model (a box
// hull of 1000 kg, four land-contact points under its bottom, an engine
// hit point and the wake points), made through the type bank.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "network/manager/network_input.h"
#include "objects/object_network.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/water/ship.h"
#include "vehicles/water/ship_type.h"

namespace water_test {

// The hull runs 2 m to either side, 4 m fore and aft; its bottom is at
// y = -0.5. The pilot view holds the pilot's point.
inline constexpr const char* kBoatModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -0.5, -4], "max": [2, 1, 4], "selection": "hull"}]},
    {"resolution": 1100.0, "points": {"pos_pilot": [[0.5, 1.2, -1]]}},
    {"resolution": "geometry", "boxes": [{"min": [-2, -0.5, -4], "max": [2, 1, 4], "selection": "component01"}],
     "mass": 1000.0},
    {"resolution": "landcontact", "points": {"contact": [[1.5, -0.5, 3], [-1.5, -0.5, 3], [1.5, -0.5, -3],
                                                         [-1.5, -0.5, -3]]}},
    {"resolution": "hitpoints", "points": {"engine": [[0, 0, -3]]}},
    {"resolution": "memory", "points": {"engine_left": [[1, -0.3, -4]], "engine_right": [[-1, -0.3, -4]],
                                        "pos_sides": [[-2.5, 0, 0], [2.5, 0, 0]]}}
  ]
})";

// Every key of a boat; the tests' classes change what they look at.
inline constexpr const char* kShipBase =
    " class ShipBase : TankOrCarBase { simulation = \"ship\"; maxSpeed = 40; leftEngineEffect = \"LeftEngine\";"
    "   rightEngineEffect = \"RightEngine\"; pointPilot = \"pos_pilot\"; pointCommander = \"pos_commander\";"
    "   memoryPointsLeftEngineEffect = \"engine_left\"; memoryPointsRightEngineEffect = \"engine_right\";"
    "   electricConsumptionIgnition = 0; electricConsumptionEngine = 0; electricConsumptionLights = 0;"
    "   class HitPoints { class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 0; }; }; };"
    " class TestBoat : ShipBase { scope = 2; model = \"data\\boat\"; };"
    " class SidesBoat : TestBoat { memoryPointsGetInDriver = \"pos_sides\"; };";

// One step of a driver's input, by action.
class BoatInput final : public InputInterface {
 public:
  float Analog(int32_t action) override { return analog[action]; }
  uint8_t Keyed(int32_t action, uint8_t variant) override { return 0; }
  uint8_t Digital(int32_t action) override { return analog[action] != 0.0f ? 1 : 0; }
  float QuantizedAnalog(int32_t action) override { return analog[action]; }

  std::map<int32_t, float> analog;
};

class ServerNetwork final : public ObjectNetwork {
 public:
  ServerNetwork() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ~ServerNetwork() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  ObjectNetwork* previous_;
};

class ShipTest : public ground_test::TankOrCarTest {
 protected:
  ShipTest() { RegisterShipType(); }
  ~ShipTest() override {
    for (const Ref<ShipWithAI>& boat : boats_) boat->CleanUpCrew();
    boats_.clear();
    VehicleTypeClasses().Register("ship", nullptr);
  }

  // CfgVehicles with the land and boat bases and TestBoat, the boat model
  // entered as "data\boat".
  void UseBoats(const std::string& classes = "") {
    EnterModel("data\\boat", kBoatModel);
    UseLandVehicles(kShipBase + classes);
  }
  const ShipType* ShipTypeOf(const char* name) { return static_cast<const ShipType*>(BoundType(name)); }

  ShipWithAI& MakeBoat(const char* name = "TestBoat") {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const boat = static_cast<ShipWithAI*>(made.Get());
    boats_.push_back(Ref<ShipWithAI>(boat));
    return *boat;
  }

  std::vector<Ref<ShipWithAI>> boats_;
};

}  // namespace water_test

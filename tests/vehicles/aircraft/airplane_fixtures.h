#pragma once
// An airplane class of a test configuration over a small airplane model (a
// box fuselage of 5000 kg with wings, three land-contact points under its
// wheels, a hull hit point and the gun and dust points), made through the
// type bank; the units aboard answer as the test says.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "network/manager/network_input.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/crew_brains.h"

namespace aircraft_test {

// The fuselage runs 1 m to either side and 5 m fore and aft, the wings 6 m
// out; the wheels stand 1.5 m under the fuselage's middle.
inline constexpr const char* kPlaneModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "hull"},
                                   {"min": [-6, 0, -1], "max": [6, 0.2, 1], "selection": "wings"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "component01"}],
     "mass": 5000.0},
    {"resolution": "landcontact", "points": {"contact": [[0, -2, 3], [1.5, -2, -1], [-1.5, -2, -1]]}},
    {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]]}},
    {"resolution": "memory", "points": {"gun": [[0, 0, 5]], "dust_left": [[-6, 0, 0]], "dust_right": [[6, 0, 0]],
                                        "cm1": [[0, 0, -5]], "cm2": [[0, 0.5, -5]]}}
  ]
})";

// Every key of an airplane; the tests' classes change what they look at.
inline constexpr const char* kAirplaneBase =
    " class AirplaneBase : VehicleBase { simulation = \"airplane\"; maxSpeed = 300; armor = 40; gunAimDown = 0;"
    "   minGunElev = -10; maxGunElev = 10; minGunTurn = -5; maxGunTurn = 5; gearRetracting = 1;"
    "   cabinOpening = 0; vtol = 0; lightOnGear = 0; gearDownTime = 3; gearUpTime = 2;"
    "   leftDustEffect = \"LeftDust\"; rightDustEffect = \"RightDust\"; damageEffect = \"Damage\";"
    "   dustEffect = \"Dust\"; waterEffect = \"Water\";"
    "   envelope[] = {0.0, 0.2, 0.9, 2.1, 2.5, 3.3, 3.5, 3.6, 3.8, 3.8, 3.5};"
    "   aileronSensitivity = 1; elevatorSensitivity = 1; wheelSteeringSensitivity = 1; landingSpeed = 0;"
    "   flapsFrictionCoef = 0.5; flaps = 1; airBrake = 1; landingAoa = 0.17; ejectDamageLimit = 0.6;"
    "   ejectSpeed[] = {0, 40, 0}; memoryPointGun = \"gun\"; memoryPointLDust = \"dust_left\";"
    "   memoryPointRDust = \"dust_right\";"
    "   class HitPoints { class HitHull { name = \"hull\"; armor = 1; material = -1; passThrough = 1; }; }; };"
    " class TestPlane : AirplaneBase { scope = 2; model = \"data\\plane\"; };";

// One step of a player's input, by action.
class PlaneInput final : public InputInterface {
 public:
  float Analog(int32_t action) override { return analog[action]; }
  uint8_t Keyed(int32_t action, uint8_t variant) override { return 0; }
  uint8_t Digital(int32_t action) override { return analog[action] != 0.0f ? 1 : 0; }
  float QuantizedAnalog(int32_t action) override { return analog[action]; }

  std::map<int32_t, float> analog;
};

// Every person aboard has a unit in the life state given, a player's
// when asked.
class TestBrains final : public CrewBrains {
 public:
  TestBrains() : previous_(InstallCrewBrains(this)) {}
  ~TestBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person&) override { return players; }
  UnitLifeState LifeState(const Person&) override { return life; }
  bool players = false;
  UnitLifeState life = UnitLifeState::Alive;

 private:
  CrewBrains* previous_;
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

class AirplaneTest : public vehicles_test::VehicleTest {
 protected:
  AirplaneTest() { RegisterAirplaneType(); }
  ~AirplaneTest() override {
    for (const Ref<AirplaneAuto>& plane : planes_) plane->CleanUpCrew();
    planes_.clear();
    VehicleTypeClasses().Register("airplane", nullptr);
  }

  // CfgVehicles with the airplane base, TestPlane and the classes given,
  // the model entered as "data\plane".
  void UsePlanes(const std::string& classes = "") {
    EnterModel("data\\plane", kPlaneModel);
    UseVehicles(kAirplaneBase + classes);
  }
  const AirplaneType* PlaneTypeOf(const char* name) { return static_cast<const AirplaneType*>(BoundType(name)); }

  AirplaneAuto& MakePlane(const char* name = "TestPlane") {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const plane = static_cast<AirplaneAuto*>(made.Get());
    planes_.push_back(Ref<AirplaneAuto>(plane));
    return *plane;
  }

  // A pilot seated in the airplane.
  Person& SeatPilot(AirplaneAuto& plane) {
    pilots_.push_back(MakePerson());
    EXPECT_TRUE(plane.GetInDriver(*pilots_.back(), false, true));
    return *pilots_.back();
  }

  // The airplane at the height, level, heading north.
  static void PlaceAt(AirplaneAuto& plane, float height) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(0.0f, height, 0.0f);
    plane.Move(placed);
  }

  // Steps of the airplane alone for the time.
  static void Run(AirplaneAuto& plane, float seconds, float step = 1.0f / 15.0f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) plane.Simulate(step, 0);
  }

  std::vector<Ref<AirplaneAuto>> planes_;
  std::vector<Ref<Person>> pilots_;
};

}  // namespace aircraft_test

#pragma once
// A parachute class of a test configuration over a small parachute model
// (a passenger-sized box whose land-contact points are its base; the model
// is centred on its box, 1 m above that base),
// made through the type bank, over a landscape of flat ground 5 m up in
// the west and sea 20 m deep in the east, with a game clock the test moves
// on and crew brains that say how each passenger left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_world.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "tests/entities/entity_support.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/aircraft/parachute.h"
#include "vehicles/aircraft/parachute_type.h"
#include "vehicles/crew_brains.h"

namespace aircraft_test {

inline constexpr const char* kParachuteModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.5, 0, -0.5], "max": [0.5, 2, 0.5], "selection": "canopy"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.5, 0, -0.5], "max": [0.5, 2, 0.5], "selection": "component01"}],
     "mass": 120.0},
    {"resolution": "landcontact", "points": {"feet": [[-0.3, 0, -0.3], [0.3, 0, -0.3], [-0.3, 0, 0.3], [0.3, 0, 0.3]]}},
    {"resolution": "memory", "points": {"pilot": [[0, 1.5, 0]], "pos_driver": [[1.5, 0, 0]],
                                        "pos_driver_dir": [[2.5, 0, 0]], "balance": [[-2.5, 0, 0]]}}
  ]
})";

inline constexpr const char* kParachuteBase =
    " class ParachuteBase : VehicleBase { simulation = \"parachute\"; maxSpeed = 30; armor = 2;"
    "   memoryPointPilot = \"pilot\"; memoryPointsGetInDriver = \"pos_driver\";"
    "   memoryPointsGetInDriverDir = \"pos_driver_dir\"; };"
    " class TestParachute : ParachuteBase { scope = 2; model = \"data\\parachute\"; };";

// Every passenger has a unit in the life state given; each way out is
// counted, and the plain answer seats him out.
class ExitBrains final : public CrewBrains {
 public:
  ExitBrains() : previous_(InstallCrewBrains(this)) {}
  ~ExitBrains() override { InstallCrewBrains(previous_); }
  ExitBrains(const ExitBrains&) = delete;
  ExitBrains& operator=(const ExitBrains&) = delete;

  bool HasUnit(const Person&) override { return units; }
  UnitLifeState LifeState(const Person&) override { return life; }
  void LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset) override {
    ++left;
    CrewBrains::LeaveVehicle(person, vehicle, offset);
  }
  void GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset) override {
    ++(eject ? ejected : left);
    speedAtExit = person.CurrentState().Speed();
    CrewBrains::GetOutOfVehicle(person, vehicle, eject, offset);
  }

  bool units = true;
  UnitLifeState life = UnitLifeState::Alive;
  int left = 0;
  int ejected = 0;
  // The person's speed as he got out.
  Vector3 speedAtExit{0.0f, 0.0f, 0.0f};

 private:
  CrewBrains* previous_;
};

class ParachuteTest : public vehicles_test::VehicleTest {
 protected:
  static constexpr float kStep = Parachute::kPeriod;
  static constexpr int kCells = 64;
  static constexpr float kGroundHeight = 5.0f;
  // Points over the flat ground and over the open sea.
  static constexpr float kLandX = 100.0f;
  static constexpr float kSeaX = 550.0f;
  static constexpr float kZ = 300.0f;

  ParachuteTest() {
    InstallEntityWorld(&world_);
    RegisterParachuteType();
    StartServerLandscape();
    Landscape* const landscape = ServerLandscape();
    EXPECT_NE(landscape, nullptr);
    if (landscape != nullptr) {
      EXPECT_TRUE(landscape->SetDimensions(kCells, kCells, kCells, kCells, 10.0f));
      for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) landscape->GetScenery().SetHeight(x, z, x < 32 ? kGroundHeight : -20.0f);
      }
    }
  }
  ~ParachuteTest() override {
    for (const Ref<ParachuteAuto>& chute : chutes_) chute->CleanUpCrew();
    chutes_.clear();
    passengers_.clear();
    StopServerLandscape();
    VehicleTypeClasses().Register("parachute", nullptr);
    InstallEntityWorld(nullptr);
  }

  // An upright parachute at the height above the ground or sea level.
  static void PlaceAt(ParachuteAuto& chute, float x, float height, const Vector3& speed = Vector3(0.0f, 0.0f, 0.0f)) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, (x < 320.0f ? kGroundHeight : 0.0f) + height, kZ);
    chute.Move(placed);
    chute.SetSpeed(speed);
    chute.SetModelSpeed(speed);
    chute.WakeUp();
  }

  void UseParachutes(const std::string& classes = "") {
    EnterModel("data\\parachute", kParachuteModel);
    UseVehicles(kParachuteBase + classes);
  }
  ParachuteAuto& MakeChute(const char* name = "TestParachute") {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const chute = static_cast<ParachuteAuto*>(made.Get());
    chutes_.push_back(Ref<ParachuteAuto>(chute));
    return *chute;
  }
  Person& SeatPassenger(ParachuteAuto& chute) {
    passengers_.push_back(MakePerson());
    EXPECT_TRUE(chute.GetInDriver(*passengers_.back(), false, true));
    return *passengers_.back();
  }
  // Steps of the parachute alone, the game clock moving with them.
  void Run(ParachuteAuto& chute, float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) StepOnce(chute);
  }
  void StepOnce(ParachuteAuto& chute) {
    if (!calmAir_) world_.gameTime = world_.gameTime.AddSeconds(kStep);
    chute.Simulate(kStep, 0);
  }
  // With the clock held no turbulence is drawn.
  void HoldClock() { calmAir_ = true; }

  entities_test::RecordingEntityWorld world_;
  bool calmAir_ = false;
  std::vector<Ref<ParachuteAuto>> chutes_;
  std::vector<Ref<Person>> passengers_;
};

}  // namespace aircraft_test

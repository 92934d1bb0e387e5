// A rider's share of a server frame beside a standing character's: 200
// soldiers of the sample survivor seated as drivers, each stepped as his
// car steps him (the human character's crew step: his visual states, moves
// and animation, his AI step, his body's answer to the car's
// acceleration), beside 200 standing on the sample island, each stepped
// as the World steps a soldier (Soldier::Simulate, then Soldier::SimulateAI).
// The figure to read is seated / standing.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "landscape/landscape.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/support/source_tree.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "tools/world_builder/world_description.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/world_link/man_crew_person.h"

namespace man_crew_person_bench {

// Size of each group, seated and standing alike, and the item count per iteration, so the two
// per-item figures compare directly.
constexpr int32_t kRiders = 200;
constexpr float kFrame = 1.0f / 30.0f;

// A soldier sits in the vehicle that holds him; no unit leads one.
class SeatedUnits final : public SoldierAIUnit {
 public:
  // The unit seam found here is kept and put back on destruction, so nested installs must end in
  // reverse order.
  SeatedUnits() : previous_(InstallSoldierAIUnit(this)) {}
  ~SeatedUnits() override { InstallSoldierAIUnit(previous_); }
  bool LeadsSoldier(const Soldier&) const override { return false; }
  bool HasVehicleControl(const Soldier&) const override { return false; }
  bool SitsInVehicle(const Soldier& soldier) const override {
    return soldier.HierParent() != nullptr;
  }

 private:
  SoldierAIUnit* previous_;
};

// Builds both groups whichever benchmark runs, so each measures in the same scene and only the
// stepped group differs. It borrows the test fixture's config, type bank and model helpers.
class RideScene final : public man_type_test::ManTypeTest {
 public:
  // The address of crewPerson_ is handed out here, which is why that member is declared before
  // previous_.
  RideScene() : previous_(InstallCrewPerson(&crewPerson_)) {
    vorn::test::RegisterVehicleSimulation<TransportType>("testtransport");
    // The escaped literal is test\rider, the same text the raw string below gives Rider as its
    // model; the two must stay equal.
    EnterSurvivorModel("test\\rider");
    // Driver maps to the Seat move in StandActions, and CombatActions and NoWeaponActions inherit
    // that, so all three maps give a driver the same move.
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) +
        vehicles_test::VehicleBaseClasses() +
        R"(class Car: VehicleBase { scope = 2; driverAction = "ManActDriver"; driverInAction = "ManActDriver"; };
           class Rider: ManBase { model = "test\rider"; };)" +
        "};" +
        man_moves_test::ManMovesClassText(
            R"(class Stand: Default { Actions = "StandActions"; };
               class Seat: Default { Actions = "StandActions"; };)",
            R"(primaryActionMaps[] = {"StandActions", "CombatActions", "NoWeaponActions"};)",
            "TestMoves", R"(Stop = ""; Default = ""; Die = ""; Driver = "";)",
            R"(class StandActions: NoActions { upDegree = 10; Stop = "Stand"; Default = "Stand"; Die = "Stand";
                                             Driver = "Seat"; };
               class CombatActions: StandActions { upDegree = 8; };
               class NoWeaponActions: StandActions { upDegree = 12; };)");
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                              "sampleisland.json", *landscape_, built_, error);
    ManType& type = *static_cast<ManType*>(BoundType("Rider"));
    const int32_t stand = type.moveType->GetMoveId("Stand");
    // Rows of 20, 4 m apart: i = 45 stands at x = 100 + 5 * 4 = 120, z = 100 + 2 * 4 = 108, and
    // its seated partner is made 2 m further along x, at 122.
    for (int32_t i = 0; i < kRiders; ++i) {
      const float x = 100.0f + static_cast<float>(i % 20) * 4.0f;
      const float z = 100.0f + static_cast<float>(i / 20) * 4.0f;
      standing_.push_back(MakeSoldier(type, stand, Vector3(x, landscape_->SurfaceY(x, z), z)));
      seated_.push_back(
          MakeSoldier(type, stand, Vector3(x + 2.0f, landscape_->SurfaceY(x + 2.0f, z), z)));
      Ref<Object> made(NewVehicle("Car", "", false, &bank_));
      // Car i and rider i share an index, which Seated() relies on. The cast is unchecked, so Car
      // must stay a class whose simulation makes a Transport.
      cars_.emplace_back(static_cast<Transport*>(made.Get()));
      cars_.back()->GetInDriver(*seated_.back(), false, true);
    }
  }
  // Crews are cleaned up while cars, riders and the landscape still exist; the people and cars go
  // next, then the world's objects, then the landscape. The server and unit seams are members, so
  // they stay installed through this whole body.
  ~RideScene() override {
    for (const Ref<Transport>& car : cars_) car->CleanUpCrew();
    cars_.clear();
    seated_.clear();
    standing_.clear();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
    InstallCrewPerson(previous_);
    vorn::test::UnregisterVehicleSimulation("testtransport");
  }
  // The test framework's base leaves this pure virtual; the empty body only lets the scene be
  // created as an ordinary object.
  void TestBody() override {}

  // The cars themselves are not stepped, so the time is the riders' alone.
  void StepSeated() {
    CrewPerson& crew = CurrentCrewPerson();
    // A fixed acceleration stands in for a moving car's, giving each iteration the same input.
    const Vector3 acceleration(0.2f, 0.0f, 1.5f);
    for (const Ref<Soldier>& rider : seated_) {
      crew.SimulateAsCrew(*rider, kFrame, 0, 1.0f);
      crew.ApplyVehicleAcceleration(*rider, acceleration, kFrame);
    }
  }
  void StepStanding() {
    for (const Ref<Soldier>& soldier : standing_) {
      soldier->Simulate(kFrame, 0);
      soldier->SimulateAI(kFrame, 0);
    }
  }
  // How many riders still hold their seats and play its move.
  int64_t Seated() const {
    // Compares identities pair by pair: a car with no driver, or with another one, adds 0, so 200
    // means nobody left his seat.
    int64_t count = 0;
    for (size_t i = 0; i < seated_.size(); ++i)
      count += cars_[i]->Driver() == seated_[i].Get() ? 1 : 0;
    return count;
  }

 private:
  // Starts the moves layer on the given move before placing him; he is not added to the landscape
  // here.
  static Ref<Soldier> MakeSoldier(ManType& type, int32_t move, const Vector3& at) {
    Ref<Soldier> soldier(static_cast<Soldier*>(CreateSoldier(type, true, CreationRecord{})));
    soldier->movesLayer.Reset(soldier->ManState().movesState, *type.moveType, MoveRequest(move));
    soldier->ManState().SetPosition(at);
    return soldier;
  }

  entities_test::InstalledServerNetwork server_;
  SeatedUnits units_;
  ManCrewPerson crewPerson_;
  CrewPerson* previous_;
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  std::vector<Ref<Soldier>> standing_;
  std::vector<Ref<Soldier>> seated_;
  std::vector<Ref<Transport>> cars_;
};

// The scene is built before the timed loop. A seated counter below 200 means some of the measured
// steps were not those of a driver in his car.
void BM_SeatedRidersStep(benchmark::State& state) {
  RideScene scene;
  for (auto _ : state) scene.StepSeated();
  state.counters["seated"] = static_cast<double>(scene.Seated());
  state.SetItemsProcessed(state.iterations() * kRiders);
}

void BM_StandingCharactersStep(benchmark::State& state) {
  RideScene scene;
  for (auto _ : state) scene.StepStanding();
  state.SetItemsProcessed(state.iterations() * kRiders);
}

BENCHMARK(BM_SeatedRidersStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandingCharactersStep)->Unit(benchmark::kMicrosecond);

}  // namespace man_crew_person_bench

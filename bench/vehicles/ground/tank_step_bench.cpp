// One step (1/15 s) of 100 tanks driven straight ahead at full thrust on
// a flat terrain of the server's landscape:
//  - BM_TankStepOurs: each tank's whole step (engine, fuel and gears, the
//    two track forces, ground contacts with the tracks' friction, the
//    integration and the land vehicle's common step);
//  - BM_TankStepPlainBullet: a plain btRigidBody per tank (the same box and
//    mass) lying on a static plane of a btDiscreteDynamicsWorld, pushed by
//    two forces at its tracks each step.
// Each reports the tanks' mean speed. The ratio of the first to the second
// is the figure to read.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/vehicles/plain_bullet_fleet.h"
#include "bench/vehicles/vehicle_bench_scene.h"
#include "bench/vehicles/vehicle_bench_seams.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank.h"
#include "vehicles/ground/tank_type.h"

namespace tank_step_bench {

constexpr int kTanks = 100;
constexpr float kStep = Tank::kContactPeriod;
constexpr float kMass = 20000.0f;
constexpr float kGround = 20.0f;

// Tracks touch at x = +-1.4, y = -1, z from -2.7 to 2.7 (front +z).
constexpr const char* kTankModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1.6, -0.6, -3.2], "max": [1.6, 1.0, 3.2], "selection": "hull"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1.6, -0.6, -3.2], "max": [1.6, 1.0, 3.2], "selection": "component01"}],
     "mass": 20000.0},
    {"resolution": "landcontact", "points": {"track": [[1.4, -1, 2.7], [1.4, -1, 0.9], [1.4, -1, -0.9], [1.4, -1, -2.7],
                                                       [-1.4, -1, 2.7], [-1.4, -1, 0.9], [-1.4, -1, -0.9], [-1.4, -1, -2.7]]}},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

constexpr const char* kTankClass =
    " class BenchTank : VehicleBase { scope = 2; simulation = \"tank\"; model = \"bench\\tank\"; canFloat = 0;"
    "   defaultThrust = 1; gentleThrust = 0.5; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1; oilCapacity = 4;"
    "   coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
    "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\"; electricConsumptionIgnition = 0;"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 0; maxSpeed = 60;"
    "   fuelCapacity = 100; gearBox[] = {-8, 0, 10, 6, 4.5, 3}; gunnerHasFlares = 0; fireDustEffect = \"\";"
    "   turnCoef = 1; memoryPointCargoLight = \"\";"
    "   class CargoLight { color[] = {0, 0, 0}; ambient[] = {0, 0, 0}; radius = 0; }; };";

using vehicle_bench::ServerNetwork;
using vehicle_bench::BenchModel;
using vehicle_bench::BenchVehicleConfig;
using vehicle_bench::FlatServerLandscape;
using vehicle_bench::LivingUnits;

Vector3 Place(int i) {
  return {40.0f + 20.0f * static_cast<float>(i % 10), kGround + 1.0f, 40.0f + 20.0f * static_cast<float>(i / 10)};
}

// The landscape's flat terrain 20 m up (64 cells of 10 m), the tank type
// and 100 driven tanks.
struct TankScene {
  TankScene() {
    RegisterTankType();
    type = config.Type("BenchTank");
    for (int i = 0; i < kTanks; ++i) AddTank(Place(i));
  }
  ~TankScene() {
    for (const Ref<Tank>& tank : tanks) tank->CleanUpCrew();
  }

  void AddTank(const Vector3& at) {
    Ref<Object> made(NewVehicle("BenchTank", "", false, &config.Bank()));
    auto* const tank = static_cast<Tank*>(made.Get());
    tanks.push_back(Ref<Tank>(tank));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    tank->SetTransform(placed);
    drivers.push_back(Ref<Person>(new Person(nullptr, static_cast<EntityAIType*>(personType.Get()), CreationRecord{})));
    tank->GetInDriver(*drivers.back(), false, true);
    tank->LandState().fuel = 100.0f;
    tank->engineOff = false;
  }

  // One step of every tank at full thrust, as its driver's input asks.
  void Step() {
    flat.clock.now = flat.clock.now.AddSeconds(kStep);
    for (const Ref<Tank>& tank : tanks) {
      tank->thrustLWanted = 1.0f;
      tank->thrustRWanted = 1.0f;
      tank->pilotBrake = false;
      tank->Simulate(kStep, 5);
    }
  }

  ServerNetwork network;
  LivingUnits units;
  BenchModel model{kTankModel, "bench\\tank.p3d"};
  BenchVehicleConfig config{"tank_step_bench.cpp", "benchtransport",
                            std::string(vorn::test::kCrewClasses) + kTankClass};
  FlatServerLandscape flat{64, kGround};
  Ref<EntityType> type;
  Ref<EntityType> personType = config.Type("PersonBase");
  std::vector<Ref<Tank>> tanks;
  std::vector<Ref<Person>> drivers;
};

void BM_TankStepOurs(benchmark::State& state) {
  TankScene scene;
  for (int step = 0; step < 45; ++step) scene.Step();
  for (auto _ : state) scene.Step();
  float speed = 0.0f;
  for (const Ref<Tank>& tank : scene.tanks) speed += tank->LandState().Speed().Size();
  state.counters["mean_speed"] = speed / kTanks;
}
// Both fleets run the same 45 steps (3 s) after their start.
BENCHMARK(BM_TankStepOurs)->Unit(benchmark::kMicrosecond)->Iterations(45)->Repetitions(5);

void BM_TankStepPlainBullet(benchmark::State& state) {
  vehicle_bench::PlainBulletFleet fleet(btVector3(1.6f, 0.8f, 3.2f), kMass, kGround);
  for (int i = 0; i < kTanks; ++i) {
    const Vector3 at = Place(i);
    fleet.Add(btVector3(at.x, kGround + 0.8f, at.z), 0.3f);
  }
  // Each track pushes with the tank's full drive from rest (3.15 m/s²).
  const float push = kMass * 3.15f;
  const auto step = [&] {
    for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) {
      const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2) * push;
      const btVector3 side = body->getWorldTransform().getBasis().getColumn(0) * 1.4f;
      const btVector3 down = body->getWorldTransform().getBasis().getColumn(1) * -0.8f;
      body->applyForce(forward, side + down);
      body->applyForce(forward, -side + down);
    }
    fleet.Step(kStep, 1, kStep);
  };
  for (int i = 0; i < 45; ++i) step();
  for (auto _ : state) step();
  float speed = 0.0f;
  for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) speed += body->getLinearVelocity().length();
  state.counters["mean_speed"] = speed / kTanks;
}
BENCHMARK(BM_TankStepPlainBullet)->Unit(benchmark::kMicrosecond)->Iterations(45)->Repetitions(5);

}  // namespace tank_step_bench

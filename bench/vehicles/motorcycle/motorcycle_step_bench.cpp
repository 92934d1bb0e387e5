// One frame (1/15 s, two sub-steps of 1/30 s) of 100 ridden motorbikes
// at full throttle on a flat terrain of the server's landscape:
//  - BM_MotorcycleStepOurs: each bike's whole step (engine, fuel and
//    gears, the drive, the wheels' ground contacts, the upright rule of a
//    ridden bike, the integration and the land vehicle's common step);
//  - BM_MotorcycleStepPlainBullet: a plain btRigidBody per bike (the same
//    box and mass) lying on a static plane of a btDiscreteDynamicsWorld,
//    pushed at its back wheel by the bike's drive from rest each sub-step.
// Each reports the bikes' mean speed. The ratio of the first to the
// second is the figure to read.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/vehicles/plain_bullet_fleet.h"
#include "bench/vehicles/vehicle_bench_scene.h"
#include "bench/vehicles/vehicle_bench_seams.h"
#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/motorcycle/motorcycle.h"
#include "vehicles/motorcycle/motorcycle_type.h"

namespace motorcycle_step_bench {

constexpr int kBikes = 100;
constexpr float kFrame = 1.0f / 15.0f;
constexpr float kSubStep = 1.0f / 30.0f;
constexpr float kMass = 200.0f;
constexpr float kGround = 20.0f;

// The wheels touch at y = -0.55, z = +-0.8 (front +z).
constexpr const char* kBikeModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.3, -0.5, -1.0], "max": [0.3, 0.6, 1.0], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.3, -0.5, -1.0], "max": [0.3, 0.6, 1.0], "selection": "component01"}],
     "mass": 200.0},
    {"resolution": "landcontact", "points": {"wheels": [[0, -0.55, 0.8], [0, -0.55, -0.8]]}},
    {"resolution": "hitpoints", "points": {"body": [[0, 0.2, 0]], "engine": [[0, 0, 0.2]], "fuel": [[0, 0.3, 0.3]],
                                            "fwheel": [[0, -0.3, 0.8]], "bwheel": [[0, -0.3, -0.8]]}}
  ]
})";

constexpr const char* kBikeClass =
    " class BenchBike : VehicleBase { scope = 2; simulation = \"motorcycle\"; model = \"bench\\bike\"; canFloat = 0;"
    "   defaultThrust = 0.6; gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1;"
    "   oilCapacity = 4; coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
    "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\"; electricConsumptionIgnition = 0;"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 0; maxSpeed = 90;"
    "   fuelCapacity = 10; gearBox[] = {-8, 0, 10, 6, 4.5, 3}; turnCoef = 1; terrainCoef = 1; isBicycle = 0;"
    "   damperSize = 0.1; damperForce = 2; damperDamping = 1; wheelCircumference = 2;"
    "   class HitPoints {"
    "     class HitBody { name = \"body\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitFuel { name = \"fuel\"; armor = 1; material = -1; passThrough = 1; };"
    "     class HitFWheel { name = \"fwheel\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitBWheel { name = \"bwheel\"; armor = 1; material = -1; passThrough = 0; }; }; };";

using vehicle_bench::BenchModel;
using vehicle_bench::BenchVehicleConfig;
using vehicle_bench::FlatServerLandscape;
using vehicle_bench::LivingUnits;
using vehicle_bench::ServerNetwork;

Vector3 Place(int i) {
  return {40.0f + 20.0f * static_cast<float>(i % 10), kGround + 0.55f, 40.0f + 20.0f * static_cast<float>(i / 10)};
}

// The landscape's flat terrain 20 m up (64 cells of 10 m), the bike type
// and 100 ridden bikes.
struct BikeScene {
  BikeScene() {
    RegisterMotorcycleType();
    type = config.Type("BenchBike");
    for (int i = 0; i < kBikes; ++i) AddBike(Place(i));
  }
  ~BikeScene() {
    for (const Ref<Motorcycle>& bike : bikes) bike->CleanUpCrew();
  }

  void AddBike(const Vector3& at) {
    Ref<Object> made(NewVehicle("BenchBike", "", false, &config.Bank()));
    auto* const bike = static_cast<Motorcycle*>(made.Get());
    bikes.push_back(Ref<Motorcycle>(bike));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    bike->SetTransform(placed);
    riders.push_back(Ref<Person>(new Person(nullptr, static_cast<EntityAIType*>(personType.Get()), CreationRecord{})));
    bike->GetInDriver(*riders.back(), false, true);
    bike->LandState().fuel = 10.0f;
    bike->engineOff = false;
  }

  // One frame of every bike at full throttle, as its rider's input asks;
  // importance 1 steps it in sub-steps of 1/30 s.
  void Step() {
    flat.clock.now = flat.clock.now.AddSeconds(kFrame);
    for (const Ref<Motorcycle>& bike : bikes) {
      bike->thrustWanted = 1.0f;
      bike->turnWanted = 0.0f;
      bike->pilotBrake = false;
      bike->Simulate(kFrame, 1);
    }
  }

  ServerNetwork network;
  LivingUnits units;
  BenchModel model{kBikeModel, "bench\\bike.p3d"};
  BenchVehicleConfig config{"motorcycle_step_bench.cpp", "benchtransport",
                            std::string(vorn::test::kCrewClasses) + kBikeClass};
  FlatServerLandscape flat{64, kGround};
  Ref<EntityType> type;
  Ref<EntityType> personType = config.Type("PersonBase");
  std::vector<Ref<Motorcycle>> bikes;
  std::vector<Ref<Person>> riders;
};

void BM_MotorcycleStepOurs(benchmark::State& state) {
  BikeScene scene;
  for (int step = 0; step < 45; ++step) scene.Step();
  for (auto _ : state) scene.Step();
  float speed = 0.0f;
  for (const Ref<Motorcycle>& bike : scene.bikes) speed += bike->LandState().Speed().Size();
  state.counters["mean_speed"] = speed / kBikes;
}
// Both fleets run the same 45 frames (3 s) after their start.
BENCHMARK(BM_MotorcycleStepOurs)->Unit(benchmark::kMicrosecond)->Iterations(45)->Repetitions(5);

void BM_MotorcycleStepPlainBullet(benchmark::State& state) {
  vehicle_bench::PlainBulletFleet fleet(btVector3(0.3f, 0.55f, 1.0f), kMass, kGround);
  for (int i = 0; i < kBikes; ++i) {
    const Vector3 at = Place(i);
    // A ridden bike stays upright: the plain body may only pitch.
    fleet.Add(btVector3(at.x, kGround + 0.55f, at.z), 0.3f).setAngularFactor(btVector3(1.0f, 0.0f, 0.0f));
  }
  // The back wheel pushes with the bike's drive from rest (4 m/s²).
  const float push = kMass * 4.0f;
  const auto step = [&] {
    for (int sub = 0; sub < 2; ++sub) {
      for (const std::unique_ptr<btRigidBody>& bike : fleet.Bodies()) {
        const btMatrix3x3& basis = bike->getWorldTransform().getBasis();
        bike->applyForce(basis.getColumn(2) * push, basis.getColumn(2) * -0.8f + basis.getColumn(1) * -0.55f);
      }
      fleet.Step(kSubStep, 1, kSubStep);
    }
  };
  for (int i = 0; i < 45; ++i) step();
  for (auto _ : state) step();
  float speed = 0.0f;
  for (const std::unique_ptr<btRigidBody>& bike : fleet.Bodies()) speed += bike->getLinearVelocity().length();
  state.counters["mean_speed"] = speed / kBikes;
}
BENCHMARK(BM_MotorcycleStepPlainBullet)->Unit(benchmark::kMicrosecond)->Iterations(45)->Repetitions(5);

}  // namespace motorcycle_step_bench

// One step (1/15 s) of 100 airplanes in steady flight 300 m over a flat
// terrain of the server's landscape, each flown by an AI pilot:
//  - BM_AirplaneStepOurs: each airplane's whole step (the autopilot's
//    wishes, controls and engine, the aerodynamic forces, the object query,
//    the integration and the crewed vehicle's common step);
//  - BM_AirplaneStepPlainBullet: a plain btRigidBody per airplane (the same
//    box and mass) in a btDiscreteDynamicsWorld with gravity, given each
//    step the lift that carries it and a thrust and a torque.
// Each reports the airplanes' mean height. The ratio of the first to the
// second is the figure to read.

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
#include "landscape/landscape_start_up.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/crew_brains.h"

namespace airplane_step_bench {

constexpr int kPlanes = 100;
constexpr float kStep = 1.0f / 15.0f;
constexpr float kMass = 5000.0f;
constexpr float kGround = 20.0f;
constexpr float kHeight = 300.0f;

constexpr const char* kPlaneModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "hull"},
                                   {"min": [-6, 0, -1], "max": [6, 0.2, 1], "selection": "wings"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "component01"}],
     "mass": 5000.0},
    {"resolution": "landcontact", "points": {"contact": [[0, -2, 3], [1.5, -2, -1], [-1.5, -2, -1]]}},
    {"resolution": "memory", "points": {"gun": [[0, 0, 5]]}}
  ]
})";

constexpr const char* kPlaneClass =
    " class BenchPlane : VehicleBase { scope = 2; simulation = \"airplane\"; model = \"bench\\plane\"; maxSpeed = 300;"
    "   armor = 40; fuelCapacity = 100; gunAimDown = 0; minGunElev = -10; maxGunElev = 10; minGunTurn = -5;"
    "   maxGunTurn = 5; gearRetracting = 1; cabinOpening = 0; vtol = 0; lightOnGear = 0; gearDownTime = 3;"
    "   gearUpTime = 2; leftDustEffect = \"\"; rightDustEffect = \"\"; damageEffect = \"\"; dustEffect = \"\";"
    "   waterEffect = \"\"; envelope[] = {0.0, 0.2, 0.9, 2.1, 2.5, 3.3, 3.5, 3.6, 3.8, 3.8, 3.5};"
    "   aileronSensitivity = 1; elevatorSensitivity = 1; wheelSteeringSensitivity = 1; landingSpeed = 0;"
    "   flapsFrictionCoef = 0.5; flaps = 1; airBrake = 1; landingAoa = 0.17; ejectDamageLimit = 0.6;"
    "   ejectSpeed[] = {0, 40, 0}; };";

using vehicle_bench::BenchModel;
using vehicle_bench::BenchVehicleConfig;
using vehicle_bench::FlatServerLandscape;
using vehicle_bench::LivingUnits;
using vehicle_bench::ServerNetwork;

Vector3 Place(int i) {
  return {200.0f + 100.0f * static_cast<float>(i % 10), kGround + kHeight,
          200.0f + 100.0f * static_cast<float>(i / 10)};
}

// The landscape's flat terrain 20 m up (256 cells of 10 m), the airplane
// type and 100 airplanes with AI pilots in steady flight north.
struct PlaneScene {
  PlaneScene() {
    RegisterAirplaneType();
    type = config.Type("BenchPlane");
    for (int i = 0; i < kPlanes; ++i) AddPlane(Place(i));
  }
  ~PlaneScene() {
    for (const Ref<AirplaneAuto>& plane : planes) plane->CleanUpCrew();
  }

  void AddPlane(const Vector3& at) {
    Ref<Object> made(NewVehicle("BenchPlane", "", false, &config.Bank()));
    auto* const plane = static_cast<AirplaneAuto*>(made.Get());
    planes.push_back(Ref<AirplaneAuto>(plane));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    plane->SetTransform(placed);
    ServerLandscape()->AddObject(*plane, nullptr, nullptr, false);
    pilots.push_back(Ref<Person>(new Person(nullptr, static_cast<EntityAIType*>(personType.Get()), CreationRecord{})));
    plane->GetInDriver(*pilots.back(), false, true);
    plane->TransportState().fuel = 100.0f;
    plane->SetFlyInHeight(kHeight);
    plane->StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  }

  void Step() {
    flat.clock.now = flat.clock.now.AddSeconds(kStep);
    for (const Ref<AirplaneAuto>& plane : planes) plane->Simulate(kStep, 0);
  }

  ServerNetwork network;
  LivingUnits units;
  BenchModel model{kPlaneModel, "bench\\plane.p3d"};
  BenchVehicleConfig config{"airplane_step_bench.cpp", "benchtransport",
                            std::string(vorn::test::kCrewClasses) + kPlaneClass};
  // Holds the airplanes until it stops, after the scene's own references
  // and before the type bank they return to.
  FlatServerLandscape flat{256, kGround};
  Ref<EntityType> type;
  Ref<EntityType> personType = config.Type("PersonBase");
  std::vector<Ref<AirplaneAuto>> planes;
  std::vector<Ref<Person>> pilots;
};

void BM_AirplaneStepOurs(benchmark::State& state) {
  PlaneScene scene;
  for (int step = 0; step < 45; ++step) scene.Step();
  for (auto _ : state) scene.Step();
  float height = 0.0f;
  for (const Ref<AirplaneAuto>& plane : scene.planes) height += plane->PlaneState().Position().y - kGround;
  state.counters["mean_height"] = height / kPlanes;
}
// Both fleets run the same 45 steps (3 s) after their start.
BENCHMARK(BM_AirplaneStepOurs)->Unit(benchmark::kMicrosecond)->Iterations(45)->Repetitions(5);

void BM_AirplaneStepPlainBullet(benchmark::State& state) {
  vehicle_bench::PlainBulletFleet fleet(btVector3(1.0f, 0.75f, 5.0f), kMass, std::nullopt);
  for (int i = 0; i < kPlanes; ++i) {
    const Vector3 at = Place(i);
    fleet.Add(btVector3(at.x, at.y, at.z)).setLinearVelocity(btVector3(0.0f, 0.0f, 55.0f));
  }
  // The lift carries the weight; the thrust and a small rolling torque are
  // given in the body's frame.
  const auto step = [&] {
    for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) {
      const btMatrix3x3& basis = body->getWorldTransform().getBasis();
      body->applyCentralForce(btVector3(0.0f, kMass * 9.8066f, 0.0f) + basis.getColumn(2) * (kMass * 0.5f));
      body->applyTorque(basis.getColumn(2) * (kMass * 0.01f));
    }
    fleet.Step(kStep, 1, kStep);
  };
  for (int i = 0; i < 45; ++i) step();
  for (auto _ : state) step();
  float height = 0.0f;
  for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) height += body->getWorldTransform().getOrigin().y() - kGround;
  state.counters["mean_height"] = height / kPlanes;
}
BENCHMARK(BM_AirplaneStepPlainBullet)->Unit(benchmark::kMicrosecond)->Iterations(45)->Repetitions(5);

}  // namespace airplane_step_bench

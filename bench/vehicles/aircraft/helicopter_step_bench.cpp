// One step (0.05 s) of 100 helicopters hovering 50 m over a flat terrain of
// the server's landscape, each flown by an AI pilot, with the physics
// world's step:
//  - BM_HelicopterStepOurs: each helicopter's whole step (the autopilot's
//    wishes, the rotor and controls, the lift and torques handed to its
//    body, the crewed vehicle's common step), then the landscape's physics
//    step over the 100 bodies;
//  - BM_HelicopterStepPlainBullet: a plain btRigidBody per helicopter (the
//    same box and mass) in a btDiscreteDynamicsWorld with gravity, given
//    each step the force and torque that hold it in a hover;
//  - BM_HelicopterStepPlainBulletWithPilot: the same plain bodies over the
//    same flat landscape, each step flown by a plain pilot as the step must
//    be: the ground read at the point two seconds ahead, the collective
//    from the height and climb errors, and the attitude torques from the
//    drift and spin, all along the body's own axes.
// Each reports the helicopters' mean height. The ratio of the first to the
// second is the figure to read; the third is the honest peer beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/vehicles/plain_bullet_fleet.h"
#include "bench/vehicles/vehicle_bench_scene.h"
#include "bench/vehicles/vehicle_bench_seams.h"
#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/bullet_shape_makers.h"
#include "src/physics/bullet_manager.h"
#include "src/system/engine.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/aircraft/helicopter_type.h"

namespace helicopter_step_bench {

constexpr int kHelicopters = 100;
constexpr float kStep = 0.05f;
constexpr float kMass = 3000.0f;
constexpr float kGround = 20.0f;
constexpr float kHeight = 50.0f;

constexpr const char* kHeliModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "hull"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -1, -4], "max": [1, 1, 4], "selection": "component01"}],
     "mass": 3000.0},
    {"resolution": "memory", "points": {"gun": [[0, -1, 4]]}}
  ]
})";

constexpr const char* kHeliClass =
    " class BenchHeli : VehicleBase { scope = 2; simulation = \"helicopter\"; model = \"bench\\heli\";"
    "   maxSpeed = 250; armor = 30; fuelCapacity = 100; gearRetracting = 0; mainRotorSpeed = 1;"
    "   backRotorSpeed = 3; envelope[] = {0.0, 0.4, 1.0, 1.5, 1.6, 1.5}; };";

using vehicle_bench::BenchModel;
using vehicle_bench::BenchVehicleConfig;
using vehicle_bench::FlatServerLandscape;
using vehicle_bench::LivingUnits;
using vehicle_bench::ServerNetwork;

Vector3 Place(int i) {
  return {200.0f + 100.0f * static_cast<float>(i % 10), kGround + kHeight,
          200.0f + 100.0f * static_cast<float>(i / 10)};
}

// The landscape's flat terrain 20 m up (256 cells of 10 m) with its Bullet
// world, the helicopter type and 100 helicopters with AI pilots hovering.
struct HeliScene {
  HeliScene() {
    RegisterHelicopterType();
    zrn::test::LoadTestMaterials(physics);
    ServerLandscape()->InstallPhysicsWorld(physics.CreateWorld(""));
    type = config.Type("BenchHeli");
    for (int i = 0; i < kHelicopters; ++i) AddHeli(Place(i));
  }
  ~HeliScene() {
    for (const Ref<HelicopterAuto>& heli : helicopters) {
      heli->CleanUpCrew();
      heli->SetPhysicsController(nullptr);
    }
    ServerLandscape()->ReleasePhysicsWorld();
  }

  void AddHeli(const Vector3& at) {
    Ref<Object> made(NewVehicle("BenchHeli", "", false, &config.Bank()));
    auto* const heli = static_cast<HelicopterAuto*>(made.Get());
    helicopters.push_back(Ref<HelicopterAuto>(heli));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    heli->SetTransform(placed);
    ServerLandscape()->AddObject(*heli, nullptr, nullptr, false);
    pilots.push_back(Ref<Person>(new Person(nullptr, static_cast<EntityAIType*>(personType.Get()), CreationRecord{})));
    heli->GetInDriver(*pilots.back(), false, true);
    heli->TransportState().fuel = 100.0f;
    heli->SetDefPilotHeight(kHeight);
    heli->StartInFlight();
    heli->HeliState().mainRotor = 0.38f;
    heli->mainRotorWanted = 0.38f;
  }

  void Step() {
    flat.clock.now = flat.clock.now.AddSeconds(kStep);
    for (const Ref<HelicopterAuto>& heli : helicopters) heli->Simulate(kStep, 0);
    ServerLandscape()->SimulatePhysics(kStep);
  }

  ServerNetwork network;
  LivingUnits units;
  std::unique_ptr<zrn::Engine> engine = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  zrn::test::TestMaterialTypes materialTypes;
  zrn::BulletManager physics;
  BulletShapeMakers makers;
  ModelPhysicsLink* previousMakers = InstallModelPhysicsLink(&makers);
  BenchModel model{kHeliModel, "bench\\heli.p3d"};
  BenchVehicleConfig config{"helicopter_step_bench.cpp", "benchtransport",
                            std::string(vorn::test::kCrewClasses) + kHeliClass};
  // Holds the helicopters until it stops, after the scene's own references
  // and before the type bank they return to.
  FlatServerLandscape flat{256, kGround};
  Ref<EntityType> type;
  Ref<EntityType> personType = config.Type("PersonBase");
  std::vector<Ref<HelicopterAuto>> helicopters;
  std::vector<Ref<Person>> pilots;
};

void BM_HelicopterStepOurs(benchmark::State& state) {
  HeliScene scene;
  for (int step = 0; step < 60; ++step) scene.Step();
  for (auto _ : state) scene.Step();
  float height = 0.0f;
  for (const Ref<HelicopterAuto>& heli : scene.helicopters) height += heli->HeliState().Position().y - kGround;
  state.counters["mean_height"] = height / kHelicopters;
  InstallModelPhysicsLink(scene.previousMakers);
}
// Both fleets run the same 60 steps (3 s) after their start.
BENCHMARK(BM_HelicopterStepOurs)->Unit(benchmark::kMicrosecond)->Iterations(60)->Repetitions(5);

void BM_HelicopterStepPlainBullet(benchmark::State& state) {
  vehicle_bench::PlainBulletFleet fleet(btVector3(1.0f, 1.0f, 4.0f), kMass, std::nullopt);
  for (int i = 0; i < kHelicopters; ++i) {
    const Vector3 at = Place(i);
    fleet.Add(btVector3(at.x, at.y, at.z));
  }
  // The rotor's lift carries the weight; a small yaw and pitch torque is
  // given in the body's frame.
  const auto step = [&] {
    for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) {
      const btMatrix3x3& basis = body->getWorldTransform().getBasis();
      body->applyCentralForce(basis.getColumn(1) * (kMass * 9.8066f));
      body->applyTorque(basis.getColumn(1) * (kMass * 0.01f) + basis.getColumn(0) * (kMass * 0.01f));
    }
    fleet.Step(kStep, 2, 0.025f);
  };
  for (int i = 0; i < 60; ++i) step();
  for (auto _ : state) step();
  float height = 0.0f;
  for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) height += body->getWorldTransform().getOrigin().y() - kGround;
  state.counters["mean_height"] = height / kHelicopters;
}
BENCHMARK(BM_HelicopterStepPlainBullet)->Unit(benchmark::kMicrosecond)->Iterations(60)->Repetitions(5);

void BM_HelicopterStepPlainBulletWithPilot(benchmark::State& state) {
  FlatServerLandscape flat{256, kGround};
  const Landscape& ground = *ServerLandscape();
  vehicle_bench::PlainBulletFleet fleet(btVector3(1.0f, 1.0f, 4.0f), kMass, std::nullopt);
  for (int i = 0; i < kHelicopters; ++i) {
    const Vector3 at = Place(i);
    fleet.Add(btVector3(at.x, at.y, at.z));
  }
  const auto step = [&] {
    for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) {
      const btTransform& placed = body->getWorldTransform();
      const btMatrix3x3& basis = placed.getBasis();
      const btVector3& at = placed.getOrigin();
      const btVector3& velocity = body->getLinearVelocity();
      const btVector3 ahead = at + velocity * 2.0f;
      const float below = ground.SurfaceY(ahead.x(), ahead.z());
      const float heightError = below + kHeight - at.y();
      const float collective =
          std::clamp(1.0f + 0.05f * heightError - 0.1f * velocity.y(), 0.0f, 2.0f);
      body->applyCentralForce(basis.getColumn(1) * (kMass * 9.8066f * collective));
      // Lean against the drift, seen in the body's frame, and damp the spin.
      const btVector3 drift = velocity * basis;
      const btVector3 spin = body->getAngularVelocity() * basis;
      const btVector3 lean(-0.02f * drift.z() - 0.5f * spin.x(), -0.5f * spin.y(),
                           0.02f * drift.x() - 0.5f * spin.z());
      body->applyTorque(basis * (lean * kMass));
    }
    fleet.Step(kStep, 2, 0.025f);
  };
  for (int i = 0; i < 60; ++i) step();
  for (auto _ : state) step();
  float height = 0.0f;
  for (const std::unique_ptr<btRigidBody>& body : fleet.Bodies()) {
    height += body->getWorldTransform().getOrigin().y() - kGround;
  }
  state.counters["mean_height"] = height / kHelicopters;
}
BENCHMARK(BM_HelicopterStepPlainBulletWithPilot)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(60)
    ->Repetitions(5);

}  // namespace helicopter_step_bench

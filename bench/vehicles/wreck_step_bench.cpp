// One step of 100 resting and 100 falling wrecks over a flat test terrain
// (the wreck's own penalty model) beside a plain Bullet box per wreck in a
// btDiscreteDynamicsWorld over a ground box. Falling wrecks that come down
// near the ground are lifted again, so that half of them fall in every
// step.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bench/vehicles/vehicle_bench_scene.h"
#include "core/diagnostics.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/still_entity_world.h"
#include "tests/support/wreck_box_model.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace wreck_step_bench {

// Two benchmarks put 200 bodies on the same 20-column grid, indices below kEach near the ground
// and the rest at kDropHeight. Each runs 400 untimed steps, then times one step per iteration
// together with the check that lifts low bodies of the second half. The wrecks share one lazily
// built scene whose clock is moved by hand before each step, while the Bullet world is local to
// its run. Both report bodies as items, so their rates compare directly.
constexpr int kEach = 100;
constexpr float kStep = 0.02f;
constexpr float kGround = 5.0f;
constexpr float kDropHeight = 60.0f;
// Measured from the ground, so the lift happens below y = 15. Under the Bullet run's gravity a
// fall from 60 to 15 takes about 3 s, or 151 steps, and ends at roughly 0.6 per step, too slow to
// skip the 10-unit margin and hit the ground.
constexpr float kLiftBelow = 10.0f;

// The terrain, the wreck's class and its model; never destroyed.
struct WreckScene {
  WreckScene() {
    SetLogsSilenced(true);
    InstallEntityWorld(&world);
    vehicle_bench::MakeFlat(*landscape, 64, kGround);
  }
  // Members are built in this order before the constructor body runs, so the landscape already
  // exists when MakeFlat fills it.
  vorn::test::StillEntityWorld world;
  vehicle_bench::BenchModel model{vorn::test::kWreckBoxModel, "bench\\wreck.p3d"};
  vehicle_bench::BenchVehicleConfig config{
      "wreck_step_bench.cpp", "benchwreck",
      " class BenchWreck : VehicleBase { scope = 2; model = \"bench\\wreck\"; maxSpeed = 100; };"};
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
};

WreckScene& TheScene() {
  // Built on the first call and kept for the whole process, so a repeated run continues with the
  // clock where the previous one left it.
  static WreckScene* const scene = new WreckScene;
  return *scene;
}

Matrix4 PlacedAt(float x, float y, float z) {
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(x, y, z);
  return placed;
}

void BM_WreckStep(benchmark::State& state) {
  WreckScene& scene = TheScene();
  std::vector<Ref<Transport>> wrecks;
  for (int i = 0; i < 2 * kEach; ++i) {
    Ref<Object> made(NewVehicle("BenchWreck", "", false, &scene.config.Bank()));
    // This check must come before the static_cast below, which does no checking of its own.
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) {
      state.SkipWithError("no wreck made");
      return;
    }
    auto* const wreck = static_cast<Transport*>(made.Get());
    // For i = 123 this gives column 3 and row 6, so x = 95 and z = 170. The near-ground half fills
    // rows 0 to 4 and the falling half rows 5 to 9, so no wreck falls onto another.
    const float x = 20.0f + static_cast<float>(i % 20) * 25.0f;
    const float z = 20.0f + static_cast<float>(i / 20) * 25.0f;
    wreck->SetTransform(PlacedAt(x, i < kEach ? kGround + 0.55f : kDropHeight, z));
    wreck->WakeUp();
    wrecks.emplace_back(wreck);
  }
  // The resting half settles and stops first.
  for (int s = 0; s < 400; ++s) {
    scene.world.now = scene.world.now.AddSeconds(kStep);
    // Only the first half is stepped during these 8 simulated seconds; the others still hang at
    // the drop height when timing starts.
    for (int i = 0; i < kEach; ++i) wrecks[static_cast<size_t>(i)]->SimulateWreck(kStep, 0);
  }
  for (auto _ : state) {
    scene.world.now = scene.world.now.AddSeconds(kStep);
    for (size_t i = 0; i < wrecks.size(); ++i) {
      Transport& wreck = *wrecks[i];
      wreck.SimulateWreck(kStep, 0);
      if (i >= kEach && wreck.CurrentState().Position().y < kGround + kLiftBelow) {
        const Vector3 at = wreck.CurrentState().Position();
        wreck.SetTransform(PlacedAt(at.x, kDropHeight, at.z));
        // Without this the next fall would start at the old speed and be shorter than the one
        // before.
        wreck.TransportState().SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
      }
    }
    benchmark::ClobberMemory();
  }
  // A count below kEach means that some of the first half was still moving, so the timing was not
  // half resting wrecks.
  int resting = 0;
  for (int i = 0; i < kEach; ++i) resting += wrecks[static_cast<size_t>(i)]->IsMoving() ? 0 : 1;
  state.counters["resting"] = resting;
  state.SetItemsProcessed(state.iterations() * 2 * kEach);
}
BENCHMARK(BM_WreckStep);

void BM_PlainBulletBoxStep(benchmark::State& state) {
  // The world keeps pointers to these four objects, so they are declared before it and destroyed
  // after it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0.0f, -9.8066f, 0.0f));
  // Bullet takes half extents: the slab is 2 thick and centred at y = 4, which puts its top at
  // kGround. It spans -100 to 700 in x and z, well past the grid.
  btBoxShape groundShape(btVector3(400.0f, 1.0f, 400.0f));
  btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(
      0.0f, nullptr, &groundShape, btVector3(0.0f, 0.0f, 0.0f)));
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(300.0f, kGround - 1.0f, 300.0f)));
  world.addRigidBody(&ground);
  btBoxShape boxShape(btVector3(1.0f, 0.5f, 2.0f));
  btVector3 inertia;
  boxShape.calculateLocalInertia(1000.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> boxes;
  for (int i = 0; i < 2 * kEach; ++i) {
    auto box = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(1000.0f, nullptr, &boxShape, inertia));
    const float x = 20.0f + static_cast<float>(i % 20) * 25.0f;
    const float z = 20.0f + static_cast<float>(i / 20) * 25.0f;
    box->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(x, i < kEach ? kGround + 0.5f : kDropHeight, z)));
    world.addRigidBody(box.get());
    boxes.push_back(std::move(box));
  }
  // Zero substeps makes Bullet advance by exactly kStep in one step. Nothing is lifted here, so
  // the second half lands too and is raised in the first timed iteration.
  for (int s = 0; s < 400; ++s) world.stepSimulation(kStep, 0);
  for (auto _ : state) {
    world.stepSimulation(kStep, 0);
    for (int i = kEach; i < 2 * kEach; ++i) {
      btRigidBody& box = *boxes[static_cast<size_t>(i)];
      btTransform placed = box.getWorldTransform();
      if (placed.getOrigin().y() >= kGround + kLiftBelow) continue;
      placed.getOrigin().setY(kDropHeight);
      box.setWorldTransform(placed);
      box.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
      // A box that came to rest may be asleep, and Bullet does not move sleeping bodies, so it
      // would otherwise hang at the drop height.
      box.activate(true);
    }
    benchmark::ClobberMemory();
  }
  // The boxes are destroyed before the world, which must not be left holding pointers to them.
  for (const auto& box : boxes) world.removeRigidBody(box.get());
  world.removeRigidBody(&ground);
  state.SetItemsProcessed(state.iterations() * 2 * kEach);
}
BENCHMARK(BM_PlainBulletBoxStep);

}  // namespace wreck_step_bench

// The Landscape's physics step with 1,000 resting crates on the terrain
// beside Bullet's own stepSimulation of the same world with the same step.
// The Landscape's step walks the bodies for those that came to rest before
// it advances the world.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "tests/src/physics/support/physics_materials.h"

namespace landscape_physics_bench {

// Steps one settled Bullet world in two ways: through the Landscape and straight through Bullet's
// dynamics world. Both benchmarks use the same static RestingScene, so the second carries on from
// the state the first left. The constructor installs the physics world before it makes bodies in
// it, then runs 400 steps of 0.025 s, 10 s in all, ahead of any timing.
constexpr int kBodies = 1000;
constexpr float kStep = 0.025f;

class Crate final : public Entity {
 public:
  explicit Crate(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}
};

struct RestingScene {
  RestingScene() : type(new EntityType(ParamEntryPtr(), 0)) {
    SetLogsSilenced(true);
    zrn::test::LoadTestMaterials(manager);
    landscape = CreateLandscape(nullptr, nullptr);
    landscape->SetDimensions(64, 64, 64, 64, 10.0f);
    landscape->InstallPhysicsWorld(manager.CreateWorld(""));
    bullet = static_cast<zrn::BulletWorld*>(landscape->GetPhysicsWorld());
    box = manager.CreateBoxShape(Vector3(0.5f, 0.5f, 0.5f));
    zrn::GeometryElement element;
    element.shape = box;
    for (int i = 0; i < kBodies; ++i) {
      // The body is given the crate's raw address. Holding crates by unique_ptr keeps that address
      // fixed while the vector grows.
      auto crate = std::make_unique<Crate>(type.Get());
      Matrix4 transform = kIdentityMatrix4;
      // Rows of 32, 2 m apart: crate 999 is in column 7 of row 31, at x = 34 and z = 82.
      transform.position = Vector3(20.0f + 2.0f * (i % 32), 0.55f, 20.0f + 2.0f * (i / 32));
      crate->SetTransform(transform);
      bullet->CreateDynamicBody(crate.get(), &element, 1, Vector3(), 20.0f);
      crates.push_back(std::move(crate));
    }
    // Let them come to rest.
    for (int i = 0; i < 400; ++i) bullet->Advance(kStep);
  }
  // The physics world is released while the crates its bodies were made for still exist, and the
  // landscape is forgotten before the members are destroyed.
  ~RestingScene() {
    landscape->ReleasePhysicsWorld();
    crates.clear();
    zrn::ForgetWorld(landscape.get());
  }
  void ResetRestTimes() {
    for (const auto& crate : crates) {
      // A crate without a controller is passed over.
      if (zrn::PhysicsController* const body = crate->GetPhysicsController()) body->ResetRestTime();
    }
  }

  zrn::test::TestMaterialTypes types;
  zrn::BulletManager manager;
  Ref<EntityType> type;
  LandscapeHandle landscape;
  zrn::BulletWorld* bullet = nullptr;
  btCollisionShape* box = nullptr;
  std::vector<std::unique_ptr<Crate>> crates;
};

RestingScene& Scene() {
  static RestingScene scene;
  return scene;
}

void BM_LandscapeSimulatePhysics(benchmark::State& state) {
  RestingScene& scene = Scene();
  int sinceReset = 0;
  for (auto _ : state) {
    // The crates' rest time would run out after 15 s of steps.
    if (++sinceReset == 400) {
      // 400 steps are 10 s, inside the 15 s limit. The reset is timed too, but spread over 400
      // iterations.
      scene.ResetRestTimes();
      sinceReset = 0;
    }
    scene.landscape->SimulatePhysics(kStep);
  }
  state.counters["bodies"] = static_cast<double>(scene.bullet->GetNumDynamicBodies());
}
BENCHMARK(BM_LandscapeSimulatePhysics);

void BM_BulletStepSimulation(benchmark::State& state) {
  RestingScene& scene = Scene();
  // The fixed step equals the time passed in, so each call adds one substep's worth of time, well
  // under the limit of 10.
  for (auto _ : state) scene.bullet->Dynamics().stepSimulation(kStep, 10, 0.025f);
  state.counters["bodies"] = static_cast<double>(scene.bullet->GetNumDynamicBodies());
}
BENCHMARK(BM_BulletStepSimulation);

}  // namespace landscape_physics_bench

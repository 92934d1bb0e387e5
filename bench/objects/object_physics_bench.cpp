// A static body of a 20-component model made and removed through the
// object, beside the same compound of the model's own child shapes built,
// added to a Bullet collision world over the physics world's broadphase and
// removed directly. The static bodies
// of one model share the compound built for the first of them: the first
// body's cost, the compound built anew, is measured on its own.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <cstdio>
#include <memory>
#include <string>

#include "models/bullet_shape_makers.h"
#include "models/collision_shape.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_variants.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/grid_broadphase.h"
#include "src/physics/physics_world.h"
#include "src/system/engine.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tools/model_builder/model_builder.h"

namespace {

constexpr int kComponents = 20;

std::string TwentyBoxModel() {
  std::string boxes;
  for (int i = 0; i < kComponents; ++i) {
    if (!boxes.empty()) boxes += ",";
    char box[160];
    std::snprintf(box, sizeof box, R"({"min":[%d,0,0],"max":[%d.8,1,1],"selection":"component%02d"})", 2 * i,
                  2 * i, i + 1);
    boxes += box;
  }
  return R"({"levels":[{"resolution":1,"boxes":[{"min":[0,0,0],"max":[40,1,1]}]},)"
         R"({"resolution":"geometry","boxes":[)" +
         boxes + R"(],"mass":200}]})";
}

class PhysicsOwner final : public zrn::BaseWorld {
 public:
  explicit PhysicsOwner(zrn::PhysicsWorld* physics) : physics_(physics) {}
  zrn::PhysicsWorld* Physics() const override { return physics_; }
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override { return nullptr; }

 private:
  zrn::PhysicsWorld* physics_;
};

struct PhysicsScene {
  PhysicsScene() {
    manager.RegisterGlobal();
    zrn::test::LoadTestMaterials(manager);
    previous = InstallModelPhysicsLink(&makers);
    world = manager.CreateWorld("");
    owner = std::make_unique<PhysicsOwner>(world.get());
    std::string error;
    model = model_builder::BuildModel(TwentyBoxModel(), "bench\\wall.p3d", error);
    object = Ref<Object>(new ObjectPlain(model.Get(), CreationRecord{}));
    object->SetWorld(owner.get());
    // The shapes are made once and kept in the model, as for every later
    // body of it.
    int32_t count = 0;
    int32_t level = 0;
    parts = model->GetCollisionShapes(count, -1, true, true, level);
    partCount = count;
  }
  ~PhysicsScene() {
    if (object->GetPhysicsController() != nullptr) world->RemoveBody(object.Get());
    object = nullptr;
    InstallModelPhysicsLink(previous);
  }

  std::unique_ptr<zrn::Engine> engine = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  zrn::test::TestMaterialTypes types;
  zrn::BulletManager manager;
  BulletShapeMakers makers;
  ModelPhysicsLink* previous = nullptr;
  std::unique_ptr<zrn::PhysicsWorld> world;
  std::unique_ptr<PhysicsOwner> owner;
  Ref<LODShape> model;
  Ref<Object> object;
  const PhysicsGeometryPart* parts = nullptr;
  int32_t partCount = 0;
};

PhysicsScene& ThePhysicsScene() {
  static PhysicsScene scene;
  return scene;
}

void BM_CreateStaticPhysics(benchmark::State& state) {
  PhysicsScene& scene = ThePhysicsScene();
  if (scene.partCount != kComponents) {
    state.SkipWithError(("the model has " + std::to_string(scene.partCount) + " collision shapes, not 20").c_str());
    return;
  }
  for (auto _ : state) {
    scene.object->CreateStaticPhysics();
    benchmark::DoNotOptimize(scene.object->GetPhysicsController());
    scene.world->RemoveBody(scene.object.Get());
  }
}
BENCHMARK(BM_CreateStaticPhysics);

void BM_CreateStaticPhysicsFirstBody(benchmark::State& state) {
  PhysicsScene& scene = ThePhysicsScene();
  const Shape* const geometry = scene.model->LevelShape(scene.model->geometryLevel);
  if (scene.partCount != kComponents || geometry == nullptr) {
    state.SkipWithError("the model has no 20 collision shapes");
    return;
  }
  for (auto _ : state) {
    geometry->StaticBodyShape().Reset();
    scene.object->CreateStaticPhysics();
    benchmark::DoNotOptimize(scene.object->GetPhysicsController());
    scene.world->RemoveBody(scene.object.Get());
  }
}
BENCHMARK(BM_CreateStaticPhysicsFirstBody);

void BM_BulletCompoundDirect(benchmark::State& state) {
  PhysicsScene& scene = ThePhysicsScene();
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  zrn::GridBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  for (auto _ : state) {
    // Without the child tree, as the physics world keeps compounds of fewer
    // than 250 children.
    auto compound = std::make_unique<btCompoundShape>(false, scene.partCount);
    for (int32_t i = 0; i < scene.partCount; ++i) {
      const Matrix4& m = scene.parts[i].transform;
      const btMatrix3x3 basis(m.orientation(0, 0), m.orientation(0, 1), m.orientation(0, 2), m.orientation(1, 0),
                              m.orientation(1, 1), m.orientation(1, 2), m.orientation(2, 0), m.orientation(2, 1),
                              m.orientation(2, 2));
      compound->addChildShape(btTransform(basis, btVector3(m.position.x, m.position.y, m.position.z)),
                              scene.parts[i].shape.get());
    }
    auto body = std::make_unique<btCollisionObject>();
    body->setCollisionShape(compound.get());
    body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(body.get(), 2, -3);
    benchmark::DoNotOptimize(body.get());
    world.removeCollisionObject(body.get());
  }
}
BENCHMARK(BM_BulletCompoundDirect);

}  // namespace

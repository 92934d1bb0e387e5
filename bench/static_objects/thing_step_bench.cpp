// 1,000 things stepped for 10 s of game time at 15 frames a second, half
// of them falling from a few metres onto flat ground and half lying at
// rest, beside the same 1,000 boxes as plain Bullet rigid bodies on a box
// ground stepped in steps of at most 0.05 s: what a thing's own
// rigid-body step (contacts, rest, sinking) costs against the library's.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "entities/vehicle_type_bank.h"
#include "models/shape_bank.h"
#include "static_objects/thing.h"
#include "tests/objects/inert_object_landscape.h"
#include "tools/model_builder/model_builder.h"

namespace {

constexpr int kThings = 1000;
constexpr float kFrame = 1.0f / 15.0f;
constexpr int kFrames = 150;  // 10 s

// A cube of edge 0.4 and mass 5, given both as the level of resolution 1 and as the geometry
// level. BulletScene repeats these numbers as half extents of 0.2 and a mass of 5, so a change
// here needs one there.
constexpr const char* kCanModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.2, -0.2, -0.2], "max": [0.2, 0.2, 0.2]}]},
  {"resolution": "geometry", "mass": 5, "boxes": [{"min": [-0.2, -0.2, -0.2], "max": [0.2, 0.2, 0.2],
                                                  "selection": "component01"}]}]})";
constexpr const char* kCanConfig =
    "class CfgVehicles { class BenchCan { scope = 2; simulation = \"thing\"; model = \"bench_can\"; submerged = 0;"
    " submergeSpeed = 0; timetolive = 0; disappearAtContact = 0; airFriction2[] = {0, 0, 0};"
    " airFriction1[] = {0, 0, 0}; airFriction0[] = {0, 0, 0}; airRotation = 0; gravityFactor = 1;"
    " minHeight = 0; avgHeight = 0; maxHeight = 0; }; };";

// Installs itself as the object landscape for as long as it lives and clears the installation on
// destruction, so two must not overlap.
class FlatGround final : public vorn::test::InertObjectLandscape {
 public:
  FlatGround() { InstallObjectLandscape(this); }
  ~FlatGround() override { InstallObjectLandscape(nullptr); }
  void SurfaceSlope(float, float, float& slopeX, float& slopeZ) const override {
    slopeX = 0.0f;
    slopeZ = 0.0f;
  }
  // Reports no contacts between objects, so things are stepped against the ground alone.
  void ObjectCollision(CollisionBuffer&, const Object&, const ObjectVisualState&, bool, bool) const override {}
};

struct ThingScene {
  ThingScene() : config("thing_step_bench") {
    SetLogsSilenced(true);
    // The thing types are registered before the bank is asked to make BenchCan, whose simulation
    // is "thing".
    RegisterThingTypes();
    std::string error;
    model = model_builder::BuildModel(kCanModel, "bench_can.p3d", error);
    model->bankName = InternedString("bench_can.p3d");
    model->bankFlags = 2;
    // The model is entered in the shape bank under its name before the type that refers to it is
    // made. The destructor removes it with the same name and flags.
    GShapeBank().Names().Add(model.Get());
    const std::string text(kCanConfig);
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    bank.SetConfig(&config);
    type = Ref<EntityType>(bank.New("BenchCan"));
    // The scene holds its own shape use from here to the destructor, so the type stays in use
    // between iterations, when no thing exists.
    type->AddShapeUse();
  }
  ~ThingScene() {
    // Teardown runs against the order of setup: the shape use, the type, the bank's contents, and
    // last the model's entry in the shape bank.
    type->ReleaseShapeUse();
    type.Free();
    bank.Clear();
    GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
  }
  std::vector<Ref<Thing>> Make() const {
    std::vector<Ref<Thing>> things;
    things.reserve(kThings);
    auto* const thingType = static_cast<ThingType*>(type.Get());
    for (int i = 0; i < kThings; ++i) {
      const bool falling = i % 2 == 0;
      Ref<Thing> thing(new Thing(thingType));
      Matrix4 place;
      place.SetIdentity();
      // Places the things on a grid 32 wide with a spacing of 2, far more than their 0.4 width.
      // Thing 34 falls from (4, 1.34, 2); thing 35 rests at (6, 0.2, 2), its centre half an edge
      // above the ground.
      place.position = Vector3(2.0f * static_cast<float>(i % 32), falling ? 1.0f + 0.01f * static_cast<float>(i % 300) : 0.2f,
                               2.0f * static_cast<float>(i / 32));
      thing->SetTransform(place);
      // Falling things have both contact flags cleared, so they start out as airborne; resting
      // ones keep the flags they were constructed with.
      if (falling) {
        thing->SetObjectContact(false);
        thing->SetLandContact(false);
      }
      things.push_back(std::move(thing));
    }
    return things;
  }

  // Members are destroyed in reverse order, so the landscape stays installed until the others are
  // gone, and the configuration outlives the bank that points to it.
  FlatGround ground;
  ParamFile config;
  VehicleTypeBank bank;
  Ref<LODShape> model;
  Ref<EntityType> type;
};

void ThingsStep(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the model and type are then made only once.
  static ThingScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration needs new things, since after 150 frames the old ones are no longer in their
    // starting state.
    std::vector<Ref<Thing>> things = scene.Make();
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      for (const Ref<Thing>& thing : things) thing->Simulate(kFrame, 0);
    }
    benchmark::DoNotOptimize(things.front()->GetVisualState().Position());
    state.PauseTiming();
    things.clear();
    state.ResumeTiming();
  }
  // An item is one thing stepped by one frame, 150000 per iteration.
  state.SetItemsProcessed(state.iterations() * kThings * kFrames);
}

struct BulletScene {
  BulletScene() : dispatcher(&collision), world(&dispatcher, &broadphase, &solver, &collision) {
    world.setGravity(btVector3(0, -9.8066f, 0));
    // The sizes are half extents, so with its centre at y = -1 the box has its top face at 0. It
    // reaches 200 each way, well beyond the grid's last position at 62.
    groundShape = std::make_unique<btBoxShape>(btVector3(200, 1, 200));
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(0, -1, 0));
    groundMotion = std::make_unique<btDefaultMotionState>(at);
    // A mass of 0 makes the body static in Bullet.
    ground = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, groundMotion.get(), groundShape.get()));
    world.addRigidBody(ground.get());
    box = std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f));
    // All the boxes share this shape and mass, so the inertia is worked out once and reused in
    // Add.
    box->calculateLocalInertia(5.0f, inertia);
  }
  ~BulletScene() { world.removeRigidBody(ground.get()); }

  // Repeats the layout of ThingScene::Make, so the two must be changed together.
  void Add() {
    for (int i = 0; i < kThings; ++i) {
      const bool falling = i % 2 == 0;
      btTransform at;
      at.setIdentity();
      at.setOrigin(btVector3(2.0f * static_cast<float>(i % 32), falling ? 1.0f + 0.01f * static_cast<float>(i % 300) : 0.2f,
                             2.0f * static_cast<float>(i / 32)));
      motions.push_back(std::make_unique<btDefaultMotionState>(at));
      bodies.push_back(std::make_unique<btRigidBody>(
          btRigidBody::btRigidBodyConstructionInfo(5.0f, motions.back().get(), box.get(), inertia)));
      // The resting half starts asleep, so Bullet does not integrate these bodies unless something
      // wakes them.
      if (!falling) bodies.back()->setActivationState(ISLAND_SLEEPING);
      world.addRigidBody(bodies.back().get());
    }
  }
  void Remove() {
    for (const auto& body : bodies) world.removeRigidBody(body.get());
    // Bodies leave the world before they are destroyed, as it keeps plain pointers to them, and
    // they go before the motion states they point to.
    bodies.clear();
    motions.clear();
  }

  btDefaultCollisionConfiguration collision;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Declared after the dispatcher, broadphase, solver and configuration it points to, so it is
  // constructed after them and destroyed before them.
  btDiscreteDynamicsWorld world;
  std::unique_ptr<btBoxShape> groundShape;
  std::unique_ptr<btDefaultMotionState> groundMotion;
  std::unique_ptr<btRigidBody> ground;
  std::unique_ptr<btBoxShape> box;
  btVector3 inertia{0, 0, 0};
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BulletBodiesStep(benchmark::State& state) {
  BulletScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Add();
    state.ResumeTiming();
    // Bullet keeps the time left over between calls: frames of 0.0667 s take 1, 1 and 2 steps of
    // 0.05 s in turn, about 200 steps in 150 frames. The limit of 2 is thus enough to lose no
    // time.
    for (int frame = 0; frame < kFrames; ++frame) scene.world.stepSimulation(kFrame, 2, 0.05f);
    state.PauseTiming();
    scene.Remove();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kThings * kFrames);
}

}  // namespace

BENCHMARK(ThingsStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletBodiesStep)->Unit(benchmark::kMillisecond);

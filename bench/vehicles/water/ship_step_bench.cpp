// One world frame (1/30 s) of 100 boats afloat, running ahead at full
// thrust on the sample island's sea:
//  - BM_ShipStepOurs: each boat's whole step (wanted into applied
//    thrusts, the engines, the object query, the ground and sea query of
//    its four contact points, buoyancy, drag, the upright torque, the
//    integration and the move into the landscape's grid);
//  - BM_ShipStepPlainBullet: the same hulls as btRigidBody boxes of the
//    same mass in a btDiscreteDynamicsWorld, each given a hand-written
//    buoyancy and drag at the same four points against a flat sea and a
//    constant thrust, then one world step;
//  - BM_ShipStepPlainBulletOnTheIsland: the same plain boats, but each
//    contact point's depth is read from the island's ground and sea under
//    it, as the boat's own step must (the flat sea above asks no landscape).
// Each reports the boats' mean forward speed. The ratio of the first to
// the second is the figure to read; the third is the honest peer beside it.

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/vehicles/vehicle_bench_seams.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/water/ship.h"
#include "vehicles/water/ship_type.h"

namespace ship_step_bench {

constexpr int kBoats = 100;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kMass = 1000.0f;
constexpr float kGravity = 9.8066f;

constexpr const char* kBoatModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -0.5, -4], "max": [2, 1, 4]}]},
    {"resolution": "geometry", "boxes": [{"min": [-2, -0.5, -4], "max": [2, 1, 4], "selection": "component01"}],
     "mass": 1000.0},
    {"resolution": "landcontact", "points": {"contact": [[1.5, -0.5, 3], [-1.5, -0.5, 3], [1.5, -0.5, -3],
                                                         [-1.5, -0.5, -3]]}}
  ]
})";
// The contact points as the model builder centres them.
constexpr std::array<std::array<float, 3>, 4> kContacts = {
    {{1.5f, -0.5f, 3.0f}, {-1.5f, -0.5f, 3.0f}, {1.5f, -0.5f, -3.0f}, {-1.5f, -0.5f, -3.0f}}};

constexpr const char* kBoatClass =
    " class BenchBoat : VehicleBase { scope = 2; simulation = \"ship\"; model = \"bench\\boat\"; "
    "maxSpeed = 40;"
    "   canFloat = 1; defaultThrust = 1; gentleThrust = 0.5; rpmMin = 800; rpmMax = 6000; "
    "brakeFluidCapacity = 0;"
    "   oilCapacity = 4; coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\";"
    "   leftWaterEffect = \"\"; rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = "
    "\"power\";"
    "   electricConsumptionIgnition = 0; electricConsumptionEngine = 0; electricConsumptionLights "
    "= 0;"
    "   electricOutputEngine = 0; leftEngineEffect = \"\"; rightEngineEffect = \"\"; fuelCapacity "
    "= 1e6; };";

using vehicle_bench::ServerNetwork;

// The sea's corner of the sample island: ten by ten boats 12 m apart.
Vector3 Place(int i) {
  return {30.0f + 12.0f * static_cast<float>(i % 10), 0.0f, 30.0f + 12.0f * static_cast<float>(i / 10)};
}

struct ShipScene {
  ShipScene() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape.get());
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"), "sampleisland.json",
                              *landscape, built, error);
    model = model_builder::BuildModel(kBoatModel, "bench\\boat.p3d", error);
    model->bankName = InternedString("bench\\boat.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    RegisterShipType();
    vorn::test::RegisterVehicleSimulation<TransportType>("benchtransport");
    const std::string text = std::string("class CfgVehicles {") + vorn::test::VehicleBaseClass("benchtransport") +
                             vorn::test::kCrewClasses + kBoatClass + "};";
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    config.ParseStream(in);
    bank.SetConfig(&config);
    type = Ref<EntityType>(bank.New("BenchBoat"));
    type->AddShapeUse();
    for (int i = 0; i < kBoats; ++i) {
      Ref<Object> made(NewVehicle("BenchBoat", "", false, &bank));
      auto* const boat = static_cast<ShipWithAI*>(made.Get());
      Matrix4 placed = kIdentityMatrix4;
      placed.position = Place(i);
      placed.position.y = landscape->SeaSurfaceY(placed.position.x, placed.position.z);
      boat->SetTransform(placed);
      landscape->AddObject(*boat, nullptr, nullptr, false);
      // A new vehicle's tank is empty, and an empty tank turns the engine off.
      boat->TransportState().fuel = 1e6f;
      boat->engineOff = false;
      boats.push_back(Ref<ShipWithAI>(boat));
    }
  }
  ~ShipScene() {
    for (const Ref<ShipWithAI>& boat : boats) boat->CleanUpCrew();
    boats.clear();
    type->ReleaseShapeUse();
    type = nullptr;
    bank.ReleaseCache();
    bank.Clear();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape.get());
    built.objects.reset();
    landscape.reset();
    GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    model = nullptr;
    GShapeBank().ClearCaches();
    VehicleTypeClasses().Register("ship", nullptr);
  }

  void Frame() {
    for (const Ref<ShipWithAI>& boat : boats) {
      boat->pilotBrake = false;
      boat->thrustLWanted = 1.0f;
      boat->thrustRWanted = 1.0f;
      boat->Simulate(kFrame, 0);
    }
  }
  float MeanSpeed() const {
    float sum = 0.0f;
    for (const Ref<ShipWithAI>& boat : boats) sum += boat->ShipState().ModelSpeed().z;
    return sum / static_cast<float>(boats.size());
  }

  ServerNetwork network;
  LandscapeHandle landscape;
  world_builder::BuiltWorld built;
  Ref<LODShape> model;
  ParamFile config{"ship_step_bench.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> type;
  std::vector<Ref<ShipWithAI>> boats;
};

void BM_ShipStepOurs(benchmark::State& state) {
  ShipScene scene;
  for (int i = 0; i < 60; ++i) scene.Frame();
  for (auto _ : state) scene.Frame();
  state.counters["meanSpeed"] = scene.MeanSpeed();
}
BENCHMARK(BM_ShipStepOurs)->Unit(benchmark::kMicrosecond);

// Plain Bullet boxes with a hand-written buoyancy and drag per contact
// point against the sea at height 0, or against the ground and sea of the
// landscape when one is given, and the same thrust.
struct PlainScene {
  explicit PlainScene(const Landscape* island = nullptr)
      : island(island),
        dispatcher(&configuration),
        world(&dispatcher, &broadphase, &solver, &configuration),
        hull(btVector3(2.0f, 0.75f, 4.0f)) {
    world.setGravity(btVector3(0.0f, -kGravity, 0.0f));
    btVector3 inertia;
    hull.calculateLocalInertia(kMass, inertia);
    for (int i = 0; i < kBoats; ++i) {
      const Vector3 at = Place(i);
      btTransform start;
      start.setIdentity();
      start.setOrigin(
          btVector3(at.x, island != nullptr ? island->SeaSurfaceY(at.x, at.z) : 0.0f, at.z));
      states.push_back(std::make_unique<btDefaultMotionState>(start));
      btRigidBody::btRigidBodyConstructionInfo info(kMass, states.back().get(), &hull, inertia);
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(bodies.back().get());
    }
  }
  ~PlainScene() {
    for (const auto& body : bodies) world.removeRigidBody(body.get());
  }

  void Frame() {
    for (const auto& body : bodies) {
      const btTransform& placed = body->getWorldTransform();
      const btMatrix3x3& basis = placed.getBasis();
      for (const auto& point : kContacts) {
        const btVector3 local(point[0], point[1], point[2]);
        const btVector3 at = placed * local;
        const float depth = std::max(WaterAt(at.x(), at.z()) - at.y(), 0.0f);
        if (depth <= 0.0f) continue;
        const btVector3 relative = at - placed.getOrigin();
        const btVector3 velocity = body->getVelocityInLocalPoint(relative);
        const float lift = kMass * 0.1397787f * 20.0f * depth;
        const btVector3 drag = -velocity * (kMass * 0.05f * depth);
        body->applyForce(btVector3(0.0f, lift, 0.0f) + drag, relative);
      }
      body->applyCentralForce(basis.getColumn(2) * (kMass * 40.0f * 0.0026f * 3.0f * 3.0f));
    }
    world.stepSimulation(kFrame, 0);
  }
  // The water's surface over the point; none where the ground is above it.
  float WaterAt(float x, float z) const {
    if (island == nullptr) return 0.0f;
    const float sea = island->SeaSurfaceY(x, z);
    return island->SurfaceY(x, z) < sea ? sea : -1e9f;
  }
  float MeanSpeed() const {
    float sum = 0.0f;
    for (const auto& body : bodies) {
      sum += body->getLinearVelocity().dot(body->getWorldTransform().getBasis().getColumn(2));
    }
    return sum / static_cast<float>(bodies.size());
  }

  const Landscape* island;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btBoxShape hull;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_ShipStepPlainBullet(benchmark::State& state) {
  PlainScene scene;
  for (int i = 0; i < 60; ++i) scene.Frame();
  for (auto _ : state) scene.Frame();
  state.counters["meanSpeed"] = scene.MeanSpeed();
}
BENCHMARK(BM_ShipStepPlainBullet)->Unit(benchmark::kMicrosecond);

void BM_ShipStepPlainBulletOnTheIsland(benchmark::State& state) {
  // The boats' own scene only for its island; its boats are not stepped.
  const ShipScene island;
  PlainScene scene(island.landscape.get());
  for (int i = 0; i < 60; ++i) scene.Frame();
  for (auto _ : state) scene.Frame();
  state.counters["meanSpeed"] = scene.MeanSpeed();
}
BENCHMARK(BM_ShipStepPlainBulletOnTheIsland)->Unit(benchmark::kMicrosecond);

}  // namespace ship_step_bench

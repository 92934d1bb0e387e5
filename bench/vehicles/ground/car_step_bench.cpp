// One world frame (1/30 s) of 100 cars driven straight ahead with full
// throttle in first gear on a flat 1 km height field:
//  - BM_CarStepOurs: each car's whole step (the driver's controls, the
//    engine, gearbox, throttle controller and wheel forces), then the
//    physics step with the cars' own wheel ray caster (terrain height,
//    bump, surface and water per wheel) and the read-back after it;
//  - BM_CarStepPlainBullet: the same chassis shapes, masses, wheel places,
//    suspension tunings and tyre friction as plain btRaycastVehicle actions
//    with btDefaultVehicleRaycaster in the same kind of world, on the same
//    grid as Bullet's own height field, with a fixed engine force on the
//    driven wheels.
// Each reports the cars' mean speed. The ratio of the first to the second
// is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btDefaultMotionState.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/vehicles/vehicle_bench_seams.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/input_actions.h"
#include "models/bullet_shape_makers.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "network/manager/network_input.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/system/engine.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/physics/support/test_height_grid.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tools/model_builder/model_builder.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_type.h"

namespace car_step_bench {

constexpr int kCars = 100;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kPlainEngineForce = 3000.0f;
// Cells of 4 m: 1 024 m a side.
constexpr int32_t kGridPoints = 257;

// Wheels touch at x = +-0.8, y = -0.9, z = +-1.4 (front +z).
constexpr const char* kCarModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.9, -0.5, -2], "max": [0.9, 0.7, 2], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.9, -0.5, -2], "max": [0.9, 0.7, 2], "selection": "component01"}],
     "mass": 1200.0},
    {"resolution": "landcontact", "points": {"contact": [[0.8, -0.9, 1.4], [-0.8, -0.9, 1.4], [0.8, -0.9, -1.4],
                                                         [-0.8, -0.9, -1.4]]}},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

constexpr const char* kCarClass =
    " class BenchCar : VehicleBase { scope = 2; simulation = \"car\"; model = \"bench\\car\"; canFloat = 0;"
    "   defaultThrust = 1; gentleThrust = 0.5; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1; oilCapacity = 4;"
    "   coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
    "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\"; electricConsumptionIgnition = 0;"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 0;"
    "   wheelCircumference = 2.2; centerOfMassVerticalOffset = 0; wheelRimRadius = 0.2; forceRatioFront = 0;"
    "   forceRatioBack = 1; brakeForceMax = 1500; brakeRatioFront = 0.6; brakeRatioBack = 0.4;"
    "   throttleProportionalGain = 40; throttleIntegralCoeff = 1; throttleDerivativeCoeff = 0;"
    "   steeringAngleMax = 30; turnIncreaseSpeed[] = {0, 60, 100, 20}; turnDecreaseSpeed[] = {0, 90, 100, 30};"
    "   turnCenteringSpeed[] = {0, 0, 50, 120}; suspensionRestLength = 0.3; maxSuspensionTravel = 20;"
    "   suspensionStiffness = 30; suspensionCompression = 0.3; suspensionDamping = 0.25; maxSuspensionForce = 50000;"
    "   wheelDamageInfluence[] = {0, 0, 1, 0.5}; wheelFrictionFront = 1.2; wheelFrictionBack = 1.2;"
    "   wheelRimFrictionFront = 0.3; wheelRimFrictionBack = 0.3; fuelConsumptionRate = 0.01;"
    "   class anisotropicFriction { longitudinalFront[] = {0, 1}; longitudinalBack[] = {0, 1};"
    "     lateralFront[] = {0, 1}; lateralBack[] = {0, 1}; rimLongFront[] = {0, 0.5}; rimLongBack[] = {0, 0.5};"
    "     rimLatFront[] = {0, 0.5}; rimLatBack[] = {0, 0.5}; };"
    "   class ManualTransmission { timeToCoupleClutch = 0.3; timeToUncoupleClutch = 0.2;"
    "     rpmRange[] = {800, 6000}; finalGearRatios[] = {-3.5, 3.5, 2.2, 1.5, 1.1}; }; };";

using vehicle_bench::ServerNetwork;
using vehicle_bench::LivingUnits;

class PhysicsOwner final : public zrn::BaseWorld {
 public:
  explicit PhysicsOwner(zrn::PhysicsWorld* physics) : physics_(physics) {}
  zrn::PhysicsWorld* Physics() const override { return physics_; }
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override { return nullptr; }

 private:
  zrn::PhysicsWorld* physics_;
};

// The driver's held controls: full throttle, and one press of the shift up.
class FullThrottle final : public InputInterface {
 public:
  float Analog(int32_t action) override { return action == input_action::kCarForward ? 1.0f : 0.0f; }
  uint8_t Keyed(int32_t action, uint8_t variant) override {
    return shift && variant == 0 && action == input_action::kCarShiftGearUp ? 1 : 0;
  }
  uint8_t Digital(int32_t) override { return 0; }
  float QuantizedAnalog(int32_t) override { return 0.0f; }
  bool shift = false;
};

Vector3 Place(int i) {
  return {20.0f + 20.0f * static_cast<float>(i % 10), 1.2f, 20.0f + 20.0f * static_cast<float>(i / 10)};
}

// A Bullet world with the flat field, the car type and 100 cars.
struct CarScene {
  // Bullet's own ray caster drives only on rigid bodies and takes the
  // program's terrain, which is none, for no ground: its scene has none.
  explicit CarScene(bool terrain) {
    SetLogsSilenced(true);
    manager.RegisterGlobal();
    zrn::test::LoadTestMaterials(manager);
    previousMakers = InstallModelPhysicsLink(&makers);
    world = manager.CreateWorld("");
    owner = std::make_unique<PhysicsOwner>(world.get());
    world->SetOwner(owner.get());
    grid = std::make_unique<zrn::test::TestHeightGrid>(kGridPoints, kGridPoints, 4.0f, [](int32_t, int32_t) { return 0.0f; });
    if (terrain) world->AddLandscape(*grid, nullptr);
    std::string error;
    model = model_builder::BuildModel(kCarModel, "bench\\car.p3d", error);
    model->bankName = InternedString("bench\\car.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    RegisterCarType();
    vorn::test::RegisterVehicleSimulation<TransportType>("benchtransport");
    ParseConfig(std::string("class CfgVehicles {") + vorn::test::VehicleBaseClass("benchtransport") +
                vorn::test::kCrewClasses + kCarClass + "};");
    type = Ref<EntityType>(bank.New("BenchCar"));
    type->AddShapeUse();
    personType = Ref<EntityType>(bank.New("PersonBase"));
    personType->AddShapeUse();
  }
  ~CarScene() {
    for (const Ref<Car>& car : cars) {
      car->CleanUpCrew();
      car->SetPhysicsController(nullptr);
    }
    cars.clear();
    drivers.clear();
    type->ReleaseShapeUse();
    personType->ReleaseShapeUse();
    type = nullptr;
    personType = nullptr;
    bank.ReleaseCache();
    bank.Clear();
    GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    model = nullptr;
    GShapeBank().ClearCaches();
    InstallModelPhysicsLink(previousMakers);
  }

  void ParseConfig(const std::string& text) {
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    config.ParseStream(in);
    bank.SetConfig(&config);
  }

  Car& AddCar(const Vector3& at) {
    Ref<Object> made(NewVehicle("BenchCar", "", false, &bank));
    auto* const car = static_cast<Car*>(made.Get());
    cars.push_back(Ref<Car>(car));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    car->SetTransform(placed);
    car->SetWorld(owner.get());
    car->CreatePhysicsBody(0, kIdentityMatrix4);
    drivers.push_back(Ref<Person>(new Person(nullptr, static_cast<EntityAIType*>(personType.Get()), CreationRecord{})));
    car->GetInDriver(*drivers.back(), false, true);
    car->TransportState().fuel = 50.0f;
    car->engineOff = false;
    car->pilotBrake = false;
    return *car;
  }

  // One frame: each car's input step, then the physics step.
  void Frame(FullThrottle& input) {
    for (const Ref<Car>& car : cars) {
      car->ApplyDriverControls(input);
      car->Simulate(kFrame, 5);
    }
    world->Advance(kFrame);
  }

  std::unique_ptr<zrn::Engine> engine = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  ServerNetwork network;
  LivingUnits units;
  zrn::test::TestMaterialTypes types;
  zrn::BulletManager manager;
  BulletShapeMakers makers;
  ModelPhysicsLink* previousMakers = nullptr;
  std::unique_ptr<zrn::PhysicsWorld> world;
  std::unique_ptr<PhysicsOwner> owner;
  std::unique_ptr<zrn::test::TestHeightGrid> grid;
  Ref<LODShape> model;
  ParamFile config{"car_step_bench.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> type;
  Ref<EntityType> personType;
  std::vector<Ref<Car>> cars;
  std::vector<Ref<Person>> drivers;
};

void BM_CarStepOurs(benchmark::State& state) {
  CarScene scene(true);
  for (int i = 0; i < kCars; ++i) scene.AddCar(Place(i));
  FullThrottle input;
  for (int frame = 0; frame < 30; ++frame) scene.Frame(input);
  input.shift = true;
  scene.Frame(input);
  input.shift = false;
  for (int frame = 0; frame < 60; ++frame) scene.Frame(input);
  for (auto _ : state) scene.Frame(input);
  float speed = 0.0f;
  for (const Ref<Car>& car : scene.cars) speed += car->Vehicle()->GetVelocity().Size();
  state.counters["mean_speed"] = speed / kCars;
}
// Both fleets run the same 90 frames (3 s) after their start.
BENCHMARK(BM_CarStepOurs)->Unit(benchmark::kMicrosecond)->Iterations(90)->Repetitions(5);

struct PlainCar {
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> chassis;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

void BM_CarStepPlainBullet(benchmark::State& state) {
  CarScene scene(false);
  // One car of ours lends its chassis shape, wheel places and tunings.
  Car& pattern = scene.AddCar(Vector3(240.0f, 1.2f, 240.0f));
  zrn::BulletVehicleController& ours = *pattern.Vehicle();
  ours.SetActive(0);
  btCollisionShape* const shape = ours.Body().getCollisionShape();
  const btVector3 centre = ours.Body().getCenterOfMassTransform().getOrigin() -
                           btVector3(240.0f, 1.2f, 240.0f);
  btDiscreteDynamicsWorld& dynamics = static_cast<zrn::BulletWorld&>(*scene.world).Dynamics();
  const std::vector<float> heights(static_cast<size_t>(kGridPoints * kGridPoints), 0.0f);
  btHeightfieldTerrainShape field(kGridPoints, kGridPoints, heights.data(), 1.0f, -1.0f, 1.0f, 1, PHY_FLOAT, false);
  field.setLocalScaling(btVector3(4.0f, 1.0f, 4.0f));
  btRigidBody ground(0.0f, nullptr, &field);
  btTransform middle = btTransform::getIdentity();
  middle.setOrigin(btVector3(512.0f, 0.0f, 512.0f));
  ground.setWorldTransform(middle);
  dynamics.addRigidBody(&ground);
  std::vector<PlainCar> cars(kCars);
  const float mass = 1.0f / ours.Body().getInvMass();
  for (int i = 0; i < kCars; ++i) {
    PlainCar& car = cars[static_cast<size_t>(i)];
    const Vector3 at = Place(i);
    btTransform placed = btTransform::getIdentity();
    placed.setOrigin(btVector3(at.x, at.y, at.z) + centre);
    car.motion = std::make_unique<btDefaultMotionState>(placed);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, car.motion.get(), shape, inertia);
    info.m_linearDamping = 0.2f;
    info.m_angularDamping = 0.2f;
    info.m_linearSleepingThreshold = 1.0f;
    info.m_angularSleepingThreshold = 1.0f;
    car.chassis = std::make_unique<btRigidBody>(info);
    dynamics.addRigidBody(car.chassis.get());
    car.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&dynamics);
    btRaycastVehicle::btVehicleTuning tuning;
    car.vehicle = std::make_unique<btRaycastVehicle>(tuning, car.chassis.get(), car.raycaster.get());
    car.vehicle->setCoordinateSystem(0, 1, 2);
    for (int w = 0; w < ours.Vehicle().getNumWheels(); ++w) {
      const btWheelInfo& shown = ours.Vehicle().getWheelInfo(w);
      tuning.m_suspensionStiffness = shown.m_suspensionStiffness;
      tuning.m_suspensionCompression = shown.m_wheelsDampingCompression;
      tuning.m_suspensionDamping = shown.m_wheelsDampingRelaxation;
      tuning.m_maxSuspensionTravelCm = shown.m_maxSuspensionTravelCm;
      tuning.m_maxSuspensionForce = shown.m_maxSuspensionForce;
      tuning.m_frictionSlip = shown.m_frictionSlip;
      btWheelInfo& wheel = car.vehicle->addWheel(shown.m_chassisConnectionPointCS, shown.m_wheelDirectionCS,
                                                 shown.m_wheelAxleCS, shown.getSuspensionRestLength(),
                                                 shown.m_wheelsRadius, tuning, w == 0 || w == 2);
      wheel.m_rollInfluence = shown.m_rollInfluence;
    }
    // The driven back wheels.
    car.vehicle->applyEngineForce(kPlainEngineForce, 1);
    car.vehicle->applyEngineForce(kPlainEngineForce, 3);
    dynamics.addAction(car.vehicle.get());
  }
  for (int frame = 0; frame < 91; ++frame) scene.world->Advance(kFrame);
  for (auto _ : state) scene.world->Advance(kFrame);
  float speed = 0.0f;
  for (PlainCar& car : cars) speed += car.chassis->getLinearVelocity().length();
  state.counters["mean_speed"] = speed / kCars;
  for (PlainCar& car : cars) {
    dynamics.removeAction(car.vehicle.get());
    dynamics.removeRigidBody(car.chassis.get());
  }
  dynamics.removeRigidBody(&ground);
}
BENCHMARK(BM_CarStepPlainBullet)->Unit(benchmark::kMicrosecond)->Iterations(90)->Repetitions(5);

}  // namespace car_step_bench

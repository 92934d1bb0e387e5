/*
 * Builds cars with seated drivers and steps them against a physics world that CarScene either
 * creates or borrows from its caller. Construction installs the shape makers, puts the model in
 * the global shape bank and creates the types from config text; AddCar then places cars, and Frame
 * feeds them input before advancing the physics. The shape bank and the model physics link are
 * global, so the destructor undoes both, and scenes that overlap must end in reverse order of
 * their creation.
 */
#pragma once
// The benchmarks' cars: a small car model and class (first gear of a manual
// gearbox, rear-wheel drive), each car with a seated driver, stepped by a
// driver's held controls and the physics world.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "bench/vehicles/vehicle_bench_seams.h"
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

inline constexpr float kFrame = 1.0f / 30.0f;
inline constexpr float kPlainEngineForce = 3000.0f;
// Cells of 4 m: 1 024 m a side.
inline constexpr int32_t kGridPoints = 257;

// Wheels touch at x = +-0.8, y = -0.9, z = +-1.4 (front +z).
inline constexpr const char* kCarModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.9, -0.5, -2], "max": [0.9, 0.7, 2], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.9, -0.5, -2], "max": [0.9, 0.7, 2], "selection": "component01"}],
     "mass": 1200.0},
    {"resolution": "landcontact", "points": {"contact": [[0.8, -0.9, 1.4], [-0.8, -0.9, 1.4], [0.8, -0.9, -1.4],
                                                         [-0.8, -0.9, -1.4]]}},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

// BenchCar derives from VehicleBase, so this text must come after that class in the config. Its
// model entry has to match the name under which MakeCarType files the built model, bench\car.p3d.
inline constexpr const char* kCarClass =
    " class BenchCar : VehicleBase { scope = 2; simulation = \"car\"; model = \"bench\\car\"; "
    "canFloat = 0;"
    "   defaultThrust = 1; gentleThrust = 0.5; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = "
    "1; oilCapacity = 4;"
    "   coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
    "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\"; "
    "electricConsumptionIgnition = 0;"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 0;"
    "   wheelCircumference = 2.2; centerOfMassVerticalOffset = 0; wheelRimRadius = 0.2; "
    "forceRatioFront = 0;"
    "   forceRatioBack = 1; brakeForceMax = 1500; brakeRatioFront = 0.6; brakeRatioBack = 0.4;"
    "   throttleProportionalGain = 40; throttleIntegralCoeff = 1; throttleDerivativeCoeff = 0;"
    "   steeringAngleMax = 30; turnIncreaseSpeed[] = {0, 60, 100, 20}; turnDecreaseSpeed[] = {0, "
    "90, 100, 30};"
    "   turnCenteringSpeed[] = {0, 0, 50, 120}; suspensionRestLength = 0.3; maxSuspensionTravel = "
    "20;"
    "   suspensionStiffness = 30; suspensionCompression = 0.3; suspensionDamping = 0.25; "
    "maxSuspensionForce = 50000;"
    "   wheelDamageInfluence[] = {0, 0, 1, 0.5}; wheelFrictionFront = 1.2; wheelFrictionBack = 1.2;"
    "   wheelRimFrictionFront = 0.3; wheelRimFrictionBack = 0.3; fuelConsumptionRate = 0.01;"
    "   class anisotropicFriction { longitudinalFront[] = {0, 1}; longitudinalBack[] = {0, 1};"
    "     lateralFront[] = {0, 1}; lateralBack[] = {0, 1}; rimLongFront[] = {0, 0.5}; "
    "rimLongBack[] = {0, 0.5};"
    "     rimLatFront[] = {0, 0.5}; rimLatBack[] = {0, 0.5}; };"
    "   class ManualTransmission { timeToCoupleClutch = 0.3; timeToUncoupleClutch = 0.2;"
    "     rpmRange[] = {800, 6000}; finalGearRatios[] = {-3.5, 3.5, 2.2, 1.5, 1.1}; }; };";

using vehicle_bench::LivingUnits;
using vehicle_bench::ServerNetwork;

// Gives the cars a world object whose only content is the physics world they drive in.
class PhysicsOwner final : public zrn::BaseWorld {
 public:
  explicit PhysicsOwner(zrn::PhysicsWorld* physics) : physics_(physics) {}
  zrn::PhysicsWorld* Physics() const override { return physics_; }
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override { return nullptr; }

 private:
  // Borrowed, not owned: the physics world must outlive any use of this pointer.
  zrn::PhysicsWorld* physics_;
};

// The driver's held controls: full throttle, and one press of the shift up.
class FullThrottle final : public InputInterface {
 public:
  float Analog(int32_t action) override {
    return action == input_action::kCarForward ? 1.0f : 0.0f;
  }
  uint8_t Keyed(int32_t action, uint8_t variant) override {
    // Answers 1 for as long as shift is true, since nothing here clears it. For a single press the
    // caller sets shift, runs the step and clears it again.
    return shift && variant == 0 && action == input_action::kCarShiftGearUp ? 1 : 0;
  }
  uint8_t Digital(int32_t) override { return 0; }
  float QuantizedAnalog(int32_t) override { return 0.0f; }
  bool shift = false;
};

// Lays cars out in rows of ten, 20 m apart: car 23 lands at x = 20 + 3 * 20 = 80 and z = 20 + 2 *
// 20 = 60. At y = 1.2 the wheel contacts, 0.9 below the origin, start 0.3 m above ground at height
// 0.
inline Vector3 Place(int i) {
  return {20.0f + 20.0f * static_cast<float>(i % 10), 1.2f,
          20.0f + 20.0f * static_cast<float>(i / 10)};
}

// The car type and its cars: in a Bullet world of its own with the flat
// field, or in the caller's.
struct CarScene {
  // Bullet's own ray caster drives only on rigid bodies and takes the
  // program's terrain, which is none, for no ground: its scene has none.
  explicit CarScene(bool terrain) : manager(std::make_unique<zrn::BulletManager>()) {
    SetLogsSilenced(true);
    manager->RegisterGlobal();
    zrn::test::LoadTestMaterials(*manager);
    world = manager->CreateWorld("");
    physics = world.get();
    owner = std::make_unique<PhysicsOwner>(physics);
    world->SetOwner(owner.get());
    // Each height is 0, giving a flat field. The grid is made in either case but joins the world
    // only when terrain is asked for.
    grid = std::make_unique<zrn::test::TestHeightGrid>(kGridPoints, kGridPoints, 4.0f,
                                                       [](int32_t, int32_t) { return 0.0f; });
    if (terrain) world->AddLandscape(*grid, nullptr);
    MakeCarType();
  }
  // The caller's world keeps its owner and its materials; the cars are
  // gone before it.
  explicit CarScene(zrn::PhysicsWorld& shared)
      : physics(&shared), owner(std::make_unique<PhysicsOwner>(physics)) {
    // Manager, world and grid stay null on this path, so code shared by both kinds of scene must
    // reach the world through physics.
    MakeCarType();
  }
  // Tears down from the users to what they use: cars and drivers, then types, then the bank, then
  // the model. The caller's world, if one was lent, must still exist here.
  ~CarScene() {
    for (const Ref<Car>& car : cars) {
      // Crew and controller are detached while the physics world is still alive, before the
      // references to the cars are dropped.
      car->CleanUpCrew();
      car->SetPhysicsController(nullptr);
    }
    cars.clear();
    drivers.clear();
    // Balances the AddShapeUse calls in MakeCarType, and must run before the type references are
    // cleared.
    type->ReleaseShapeUse();
    personType->ReleaseShapeUse();
    type = nullptr;
    personType = nullptr;
    bank.ReleaseCache();
    bank.Clear();
    // The entry is removed by the same name and flags it was added with, so this needs the model
    // and comes before its reference is dropped.
    GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    model = nullptr;
    GShapeBank().ClearCaches();
    // The installed link points at the makers member, so leaving it in place would leave a
    // dangling global pointer once the scene is gone.
    InstallModelPhysicsLink(previousMakers);
  }

  void MakeCarType() {
    // Keeps the link that was installed before, for the destructor to put back.
    previousMakers = InstallModelPhysicsLink(&makers);
    std::string error;
    model = model_builder::BuildModel(kCarModel, "bench\\car.p3d", error);
    // Name and flags are set before the model is added to the bank, and must not change
    // afterwards, because the destructor removes it by them.
    model->bankName = InternedString("bench\\car.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    RegisterCarType();
    vorn::test::RegisterVehicleSimulation<TransportType>("benchtransport");
    // Joins the pieces into one CfgVehicles class, with the base class ahead of those that derive
    // from it. Both simulations are registered before any type is created from this text.
    ParseConfig(std::string("class CfgVehicles {") +
                vorn::test::VehicleBaseClass("benchtransport") + vorn::test::kCrewClasses +
                kCarClass + "};");
    type = Ref<EntityType>(bank.New("BenchCar"));
    type->AddShapeUse();
    personType = Ref<EntityType>(bank.New("PersonBase"));
    personType->AddShapeUse();
  }

  // The text is read through a stream local to this call, so a temporary string is fine as the
  // argument. The bank receives the address of the config member, not a copy.
  void ParseConfig(const std::string& text) {
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    config.ParseStream(in);
    bank.SetConfig(&config);
  }

  // Returns a reference that stays valid as more cars are added: the vector holds references to
  // the car objects, so its growth does not move them.
  Car& AddCar(const Vector3& at) {
    Ref<Object> made(NewVehicle("BenchCar", "", false, &bank));
    // The unchecked cast relies on BenchCar having simulation "car", which RegisterCarType
    // registers.
    auto* const car = static_cast<Car*>(made.Get());
    cars.push_back(Ref<Car>(car));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    car->SetTransform(placed);
    // The world and the transform are both set before the body is created.
    car->SetWorld(owner.get());
    car->CreatePhysicsBody(0, kIdentityMatrix4);
    drivers.push_back(Ref<Person>(
        new Person(nullptr, static_cast<EntityAIType*>(personType.Get()), CreationRecord{})));
    car->GetInDriver(*drivers.back(), false, true);
    // Fuel in the tank, engine running and brake released, so that held throttle can drive the car
    // from the first frame.
    car->TransportState().fuel = 50.0f;
    car->engineOff = false;
    car->pilotBrake = false;
    return *car;
  }

  // One frame: each car's input step, then the physics step.
  void Frame(FullThrottle& input) {
    // Input goes first so that the physics step of the same frame works with the forces it leads
    // to. The physics advances once per frame, however many cars there are.
    StepCars(input, kFrame);
    physics->Advance(kFrame);
  }
  // Each car's input step alone.
  void StepCars(InputInterface& input, float seconds) {
    // Controls are applied just before each car simulates, so the step uses this frame's input and
    // not the last one's.
    for (const Ref<Car>& car : cars) {
      car->ApplyDriverControls(input);
      car->Simulate(seconds, 5);
    }
  }

  std::unique_ptr<zrn::Engine> engine = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  ServerNetwork network;
  LivingUnits units;
  zrn::test::TestMaterialTypes types;
  // Declared before world, so that the world is destroyed before the manager that created it.
  std::unique_ptr<zrn::BulletManager> manager;
  BulletShapeMakers makers;
  ModelPhysicsLink* previousMakers = nullptr;
  // The world of its own, if it has one; the one its cars drive in.
  std::unique_ptr<zrn::PhysicsWorld> world;
  zrn::PhysicsWorld* physics = nullptr;
  std::unique_ptr<PhysicsOwner> owner;
  std::unique_ptr<zrn::test::TestHeightGrid> grid;
  Ref<LODShape> model;
  // Declared before bank, which holds a pointer to it, and so destroyed after it.
  ParamFile config{"car_step_bench.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> type;
  Ref<EntityType> personType;
  std::vector<Ref<Car>> cars;
  std::vector<Ref<Person>> drivers;
};

}  // namespace car_step_bench

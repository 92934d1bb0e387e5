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

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btDefaultMotionState.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/vehicles/ground/car_scene.h"

namespace car_step_bench {

constexpr int kCars = 100;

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

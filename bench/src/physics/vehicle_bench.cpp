// One physics frame (1/30 s in substeps of 0.025 s) of 100 four-wheeled
// cars driving in circles on the flat test terrain:
//  - BM_VehiclesOurs: the cars' vehicle controllers (batched wheel rays
//    against the bodies a box query finds near each chassis, ground of any
//    collision object, tyre materials);
//  - BM_VehiclesPlainBullet: the same chassis bodies, wheels and tunings as
//    plain btRaycastVehicle actions with btDefaultVehicleRaycaster, in the
//    same kind of world, on the same flat grid as a static rigid body of
//    Bullet's own height field (Bullet's ray caster drives only on rigid
//    bodies, and its world rays do not walk the program's terrain shape).
// Each reports the cars' mean speed, to show that both drive alike.
// The ratio of the first to the second is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btDefaultMotionState.h>

#include <memory>
#include <vector>

#include "tests/src/physics/support/test_car.h"

namespace zrn {
namespace vehicle_bench {

constexpr int kCars = 100;
constexpr float kEngineForce = 400.0f;
constexpr float kSteering = 0.2f;

Vector3 Place(int i) { return {20.0f + 20.0f * static_cast<float>(i % 10), 1.4f, 20.0f + 20.0f * static_cast<float>(i / 10)}; }

void BM_VehiclesOurs(benchmark::State& state) {
  test::TestCarScene scene;
  scene.AddFlatTerrain();
  std::vector<BulletVehicleController*> cars;
  for (int i = 0; i < kCars; ++i) cars.push_back(scene.AddCar(Place(i)));
  for (BulletVehicleController* car : cars) {
    car->ApplyEngineForce(2, kEngineForce);
    car->ApplyEngineForce(3, kEngineForce);
    car->SetSteering(0, kSteering);
    car->SetSteering(1, kSteering);
  }
  scene.Run(2.0f);
  for (auto _ : state) scene.world_->Advance(test::TestCarScene::kFrame);
  // Both kinds of car should be driving alike.
  float speed = 0.0f;
  for (BulletVehicleController* car : cars) speed += car->GetVelocity().Size();
  state.counters["mean_speed"] = speed / kCars;
}
BENCHMARK(BM_VehiclesOurs)->Unit(benchmark::kMicrosecond);

struct PlainCar {
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> chassis;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

void BM_VehiclesPlainBullet(benchmark::State& state) {
  test::TestCarScene scene;
  btDiscreteDynamicsWorld& dynamics = scene.bullet.Dynamics();
  // The same flat grid as Bullet's own height field, which Bullet's rays
  // know (they do not walk the program's terrain shape).
  const std::vector<float> heights(65 * 65, 0.0f);
  btHeightfieldTerrainShape field(65, 65, heights.data(), 1.0f, -1.0f, 1.0f, 1, PHY_FLOAT, false);
  field.setLocalScaling(btVector3(4.0f, 1.0f, 4.0f));
  // Bullet's own ray caster drives only on rigid bodies.
  btRigidBody ground(0.0f, nullptr, &field);
  btTransform centre = btTransform::getIdentity();
  centre.setOrigin(btVector3(128.0f, 0.0f, 128.0f));
  ground.setWorldTransform(centre);
  dynamics.addRigidBody(&ground);
  const VehicleTuning values = test::TestCarTuning();
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = values.suspensionStiffness;
  tuning.m_suspensionCompression = values.suspensionCompression;
  tuning.m_suspensionDamping = values.suspensionRelaxation;
  tuning.m_maxSuspensionTravelCm = values.maxSuspensionTravel;
  tuning.m_maxSuspensionForce = values.maxSuspensionForce;
  tuning.m_frictionSlip = scene.tyre->Contact().friction;
  std::vector<PlainCar> cars(kCars);
  for (int i = 0; i < kCars; ++i) {
    PlainCar& car = cars[static_cast<size_t>(i)];
    const Vector3 at = Place(i);
    btTransform placed = btTransform::getIdentity();
    placed.setOrigin(btVector3(at.x, at.y - 0.5f, at.z));
    car.motion = std::make_unique<btDefaultMotionState>(placed);
    btVector3 inertia(0, 0, 0);
    scene.chassisShape->calculateLocalInertia(1200.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1200.0f, car.motion.get(), scene.chassisShape, inertia);
    info.m_linearDamping = 0.2f;
    info.m_angularDamping = 0.2f;
    info.m_linearSleepingThreshold = 1.0f;
    info.m_angularSleepingThreshold = 1.0f;
    car.chassis = std::make_unique<btRigidBody>(info);
    dynamics.addRigidBody(car.chassis.get());
    car.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&dynamics);
    car.vehicle = std::make_unique<btRaycastVehicle>(tuning, car.chassis.get(), car.raycaster.get());
    car.vehicle->setCoordinateSystem(0, 1, 2);
    for (const btVector3& corner : {btVector3(-0.9f, -0.1f, -1.4f), btVector3(0.9f, -0.1f, -1.4f),
                                    btVector3(-0.9f, -0.1f, 1.4f), btVector3(0.9f, -0.1f, 1.4f)}) {
      btWheelInfo& wheel = car.vehicle->addWheel(corner, btVector3(0, -1, 0), btVector3(1, 0, 0), 0.45f,
                                                 0.35f + 0.0125f, tuning, false);
      wheel.m_rollInfluence = values.rollInfluence;
    }
    car.vehicle->applyEngineForce(kEngineForce, 2);
    car.vehicle->applyEngineForce(kEngineForce, 3);
    car.vehicle->setSteeringValue(kSteering, 0);
    car.vehicle->setSteeringValue(kSteering, 1);
    dynamics.addAction(car.vehicle.get());
  }
  scene.Run(2.0f);
  for (auto _ : state) scene.world_->Advance(test::TestCarScene::kFrame);
  float speed = 0.0f;
  for (PlainCar& car : cars) speed += car.chassis->getLinearVelocity().length();
  state.counters["mean_speed"] = speed / kCars;
  for (PlainCar& car : cars) {
    dynamics.removeAction(car.vehicle.get());
    dynamics.removeRigidBody(car.chassis.get());
  }
  dynamics.removeRigidBody(&ground);
}
BENCHMARK(BM_VehiclesPlainBullet)->Unit(benchmark::kMicrosecond);

}  // namespace vehicle_bench
}  // namespace zrn

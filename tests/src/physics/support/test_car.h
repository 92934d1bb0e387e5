#pragma once
// A four-wheeled test car on the physics test terrain: a 1,200 kg box
// chassis with its centre of mass half a metre below its origin, wheels at
// its corners on springs stiff enough to carry it. Positive engine force
// drives it toward +z (the axles point along +x).

#include <functional>
#include <memory>
#include <vector>

#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_material.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/physics/support/test_height_grid.h"

namespace zrn::test {

inline VehicleTuning TestCarTuning() {
  VehicleTuning tuning;
  tuning.suspensionStiffness = 40.0f;
  tuning.suspensionCompression = 4.4f;
  tuning.suspensionRelaxation = 2.3f;
  tuning.maxSuspensionTravel = 30.0f;  // in centimetres, as Bullet takes it
  tuning.rollInfluence = 0.1f;
  tuning.maxSuspensionForce = 60000.0f;
  return tuning;
}

class TestCarScene {
 public:
  TestCarScene() : world_(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world_)) {
    LoadTestMaterials(manager);
    world_->SetOwner(&owner);
    tyre = new BulletPhysicsMaterial("tyre");
    tyre->Contact().friction = 1.0f;
    chassisShape = manager.CreateBoxShape(Vector3(1.8f, 0.6f, 4.0f));
  }
  ~TestCarScene() {
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    manager.DestroyShape(chassisShape);
    tyre->Release();
  }
  TestCarScene(const TestCarScene&) = delete;
  TestCarScene& operator=(const TestCarScene&) = delete;

  // Flat ground at height 0, 256 m square, of the cells' surfaces (the
  // default material without).
  void AddFlatTerrain(std::function<PhysicsMaterial*(int32_t, int32_t)> surfaces = nullptr) {
    grid = std::make_unique<TestHeightGrid>(65, 65, 4.0f, [](int32_t, int32_t) { return 0.0f; });
    grid->cellMaterial = std::move(surfaces);
    world_->AddLandscape(*grid, nullptr);
  }
  // The same square at one height.
  void AddLevelTerrain(float height) {
    grid = std::make_unique<TestHeightGrid>(65, 65, 4.0f, [height](int32_t, int32_t) { return height; });
    world_->AddLandscape(*grid, nullptr);
  }
  // The same square climbing `rise` metres a metre toward +z.
  void AddRamp(float rise) {
    grid = std::make_unique<TestHeightGrid>(65, 65, 4.0f,
                                            [rise](int32_t, int32_t z) { return rise * 4.0f * static_cast<float>(z); });
    world_->AddLandscape(*grid, nullptr);
  }

  PlacedEntity& NewEntity(const Vector3& at) {
    entities.push_back(std::make_unique<PlacedEntity>());
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    entities.back()->SetWorldTransform(placed);
    return *entities.back();
  }

  BulletVehicleController* AddCar(const Vector3& at, std::unique_ptr<VehicleRaycaster> raycaster = nullptr,
                                  const VehicleTuning& tuning = TestCarTuning()) {
    PlacedEntity& entity = NewEntity(at);
    GeometryElement element;
    element.shape = chassisShape;
    BulletVehicleController* const car =
        bullet.CreateVehiclePhysics(&entity, Vector3(0.0f, -0.5f, 0.0f), 1200.0f, &element, 1, std::move(raycaster));
    if (car == nullptr) return nullptr;
    for (const Vector3& corner : {Vector3(-0.9f, -0.1f, -1.4f), Vector3(0.9f, -0.1f, -1.4f),
                                  Vector3(-0.9f, -0.1f, 1.4f), Vector3(0.9f, -0.1f, 1.4f)}) {
      car->AddWheel(corner, Vector3(0.0f, -0.45f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.35f, &tuning, *tyre);
    }
    return car;
  }

  void Run(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) world_->Advance(kFrame);
  }

  static constexpr float kFrame = 1.0f / 30.0f;

  TestMaterialTypes types;
  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world_;
  BulletWorld& bullet;
  TestWorld owner;
  std::unique_ptr<TestHeightGrid> grid;
  BulletPhysicsMaterial* tyre = nullptr;
  btCollisionShape* chassisShape = nullptr;
  std::vector<std::unique_ptr<PlacedEntity>> entities;
};

}  // namespace zrn::test

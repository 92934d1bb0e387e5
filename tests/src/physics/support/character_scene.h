#pragma once
// A small world for the character controllers: ground, boxes placed and
// turned where a test wants them, crates, and characters of one capsule
// pair (1.8 m tall, the sweep capsule shorter by the step and twice the
// clearance).

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/physics/bullet_character_ctrl.h"
#include "src/physics/bullet_character_ctrl_simple.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn::test {

inline Matrix4 Placed(float x, float y, float z, float yaw = 0.0f) {
  Matrix4 m = kIdentityMatrix4;
  m.orientation.SetRotationY(yaw);
  m.position = Vector3(x, y, z);
  return m;
}

class CharacterScene {
 public:
  static constexpr float kRadius = 0.3f;
  static constexpr float kHeight = 1.8f;
  static constexpr float kStep = 0.4f;

  CharacterScene()
      : world(manager.CreateWorld("")),
        bullet(static_cast<BulletWorld&>(*world)),
        body(kRadius, kHeight - 2.0f * kRadius),
        sweep(kRadius, kHeight - kStep - 2.0f * BulletCharacterBase::kClearance - 2.0f * kRadius) {
    world->SetOwner(&owner);
  }
  ~CharacterScene() {
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    for (btCollisionShape* shape : shapes) manager.DestroyShape(shape);
  }
  CharacterScene(const CharacterScene&) = delete;
  CharacterScene& operator=(const CharacterScene&) = delete;

  PlacedEntity& NewEntity(const Matrix4& at) {
    entities.push_back(std::make_unique<PlacedEntity>());
    entities.back()->SetWorldTransform(at);
    return *entities.back();
  }

  // A static box of that size; its top face at top when not turned. The
  // turn is about z (a ramp rising along x) or about y.
  BulletController* Box(const Vector3& centre, const Vector3& size, float rollZ = 0.0f, float yaw = 0.0f) {
    Matrix4 at = kIdentityMatrix4;
    Matrix3 roll;
    roll.SetRotationZ(rollZ);
    Matrix3 turn;
    turn.SetRotationY(yaw);
    at.orientation = turn * roll;
    at.position = centre;
    PlacedEntity& entity = NewEntity(at);
    shapes.push_back(manager.CreateBoxShape(size));
    GeometryElement element;
    element.shape = shapes.back();
    return static_cast<BulletController*>(world->CreateStaticBody(&entity, &element, 1));
  }
  // A static box as a closed triangle mesh: rays from inside meet its
  // faces, as they meet a model's collision mesh.
  BulletController* MeshBox(const Vector3& centre, const Vector3& size) {
    const btVector3 h(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
    auto mesh = std::make_unique<btTriangleMesh>();
    const auto corner = [&](int i) {
      return btVector3((i & 1) ? h.x() : -h.x(), (i & 2) ? h.y() : -h.y(), (i & 4) ? h.z() : -h.z());
    };
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : faces) {
      mesh->addTriangle(corner(face[0]), corner(face[1]), corner(face[2]));
      mesh->addTriangle(corner(face[0]), corner(face[2]), corner(face[3]));
    }
    meshShapes.push_back(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
    meshes.push_back(std::move(mesh));
    PlacedEntity& entity = NewEntity(Placed(centre.x, centre.y, centre.z));
    GeometryElement element;
    element.shape = meshShapes.back().get();
    return static_cast<BulletController*>(world->CreateStaticBody(&entity, &element, 1));
  }
  // Flat ground, its top at height.
  BulletController* Ground(float height = 0.0f) { return Box(Vector3(0, height - 0.5f, 0), Vector3(100, 1, 100)); }

  BulletDynamicController* Crate(const Vector3& centre, const Vector3& size, float mass) {
    PlacedEntity& entity = NewEntity(Placed(centre.x, centre.y, centre.z));
    shapes.push_back(manager.CreateBoxShape(size));
    GeometryElement element;
    element.shape = shapes.back();
    return static_cast<BulletDynamicController*>(world->CreateDynamicBody(&entity, &element, 1, {}, mass));
  }

  CharacterParameters Parameters(bool leadProbe = false) {
    CharacterParameters parameters;
    parameters.shapes = CharacterShapeSet{&sweep, &body, kStep};
    parameters.layerMask = -1;
    parameters.mass = 80.0f;
    parameters.leadProbe = leadProbe;
    return parameters;
  }

  BulletCharacterCtrl& Sweeping(const Matrix4& at) {
    PlacedEntity& entity = NewEntity(at);
    const CharacterParameters parameters = Parameters();
    return static_cast<BulletCharacterCtrl&>(*world->CreateCharacterController(&entity, at, &parameters, false));
  }
  BulletCharacterCtrlSimple& Simple(const Matrix4& at, bool leadProbe = false) {
    PlacedEntity& entity = NewEntity(at);
    const CharacterParameters parameters = Parameters(leadProbe);
    return static_cast<BulletCharacterCtrlSimple&>(*world->CreateCharacterController(&entity, at, &parameters, true));
  }

  // One frame of walking: the requested transform is the feet moved by the
  // step; the transform the controller leaves.
  static Matrix4 Walk(PhysicsCharacterCtrl& character, const Vector3& step, float* moved = nullptr) {
    Matrix4 wanted = character.GetTransform();
    wanted.position += step;
    const float fraction = character.Move(wanted);
    if (moved != nullptr) *moved = fraction;
    return wanted;
  }

  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  BulletWorld& bullet;
  TestWorld owner;
  btCapsuleShape body;
  btCapsuleShape sweep;
  std::vector<btCollisionShape*> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;
  std::vector<std::unique_ptr<btBvhTriangleMeshShape>> meshShapes;
  std::vector<std::unique_ptr<PlacedEntity>> entities;
};

}  // namespace zrn::test

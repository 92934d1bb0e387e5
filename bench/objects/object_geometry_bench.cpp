// The object's own geometry queries beside Bullet's on the same box: a
// segment through a box component against Bullet's ray test on a convex
// hull of the box's corners, and the contacts of two overlapping boxes
// against Bullet's box-box detector.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/NarrowPhaseCollision/btDiscreteCollisionDetectorInterface.h>

#include <string>

#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_variants.h"
#include "objects/object_visual_state.h"
#include "tools/model_builder/model_builder.h"

namespace {

Ref<LODShape> BoxModel(float half) {
  const std::string h = std::to_string(half);
  const std::string box = R"({"min":[-)" + h + ",-" + h + ",-" + h + R"(],"max":[)" + h + "," + h + "," + h + "]";
  const std::string json = R"({"levels":[{"resolution":1,"boxes":[)" + box + R"(}]},{"resolution":"geometry","boxes":[)" +
                           box + R"(,"selection":"component01"}]}]})";
  std::string error;
  return model_builder::BuildModel(json, "bench\\box.p3d", error);
}

Matrix4 At(const Vector3& position, float yaw) {
  Matrix4 transform;
  transform.SetRotationY(yaw);
  transform.position = position;
  return transform;
}

// Segments through the box from all sides, the same for both.
struct Segments {
  Segments() {
    for (int i = 0; i < kCount; ++i) {
      const float a = 0.37f * static_cast<float>(i);
      from[i] = Vector3(10.0f * std::cos(a), 0.3f * std::sin(3.0f * a), 10.0f * std::sin(a));
      to[i] = Vector3(-from[i].x, -from[i].y + 0.2f, -from[i].z);
    }
  }
  static constexpr int kCount = 64;
  Vector3 from[kCount];
  Vector3 to[kCount];
};

void BM_ObjectIntersectLine(benchmark::State& state) {
  const Ref<LODShape> model = BoxModel(1.0f);
  const Ref<ObjectPlain> box(new ObjectPlain(model.Get(), CreationRecord{}));
  box->SetTransform(At({0, 0, 0}, 0.3f));
  const Segments segments;
  int hits = 0;
  int i = 0;
  for (auto _ : state) {
    CollisionBuffer result;
    box->IntersectLine(box->GetVisualState(), result, segments.from[i], segments.to[i], 0.0f, IntersectionLevel::Geom,
                       0, nullptr);
    hits += result.Size();
    i = (i + 1) % Segments::kCount;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ObjectIntersectLine);

void BM_BulletConvexHullRayTest(benchmark::State& state) {
  btConvexHullShape hull;
  for (const float x : {-1.0f, 1.0f}) {
    for (const float y : {-1.0f, 1.0f}) {
      for (const float z : {-1.0f, 1.0f}) hull.addPoint(btVector3(x, y, z), false);
    }
  }
  hull.recalcLocalAabb();
  btCollisionObject object;
  object.setCollisionShape(&hull);
  btTransform placed;
  placed.setIdentity();
  placed.setRotation(btQuaternion(btVector3(0, 1, 0), -0.3f));
  object.setWorldTransform(placed);
  const Segments segments;
  int hits = 0;
  int i = 0;
  for (auto _ : state) {
    const btVector3 from(segments.from[i].x, segments.from[i].y, segments.from[i].z);
    const btVector3 to(segments.to[i].x, segments.to[i].y, segments.to[i].z);
    btTransform fromTransform;
    fromTransform.setIdentity();
    fromTransform.setOrigin(from);
    btTransform toTransform;
    toTransform.setIdentity();
    toTransform.setOrigin(to);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    btCollisionObjectWrapper wrapper(nullptr, &hull, &object, placed, -1, -1);
    btCollisionWorld::rayTestSingleInternal(fromTransform, toTransform, &wrapper, callback);
    hits += callback.hasHit() ? 1 : 0;
    i = (i + 1) % Segments::kCount;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BulletConvexHullRayTest);

void BM_ObjectCollideWithBox(benchmark::State& state) {
  const Ref<LODShape> model = BoxModel(1.0f);
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  const Ref<ObjectPlain> entity(new ObjectPlain(model.Get(), CreationRecord{}));
  object->SetTransform(At({0, 0, 0}, 0.0f));
  entity->SetTransform(At({0.3f, 1.9f, 0.2f}, 0.4f));
  int contacts = 0;
  for (auto _ : state) {
    CollisionBuffer result;
    object->CollideWith(result, *entity, object->GetVisualState(), entity->GetVisualState(), false);
    contacts += result.Size();
  }
  benchmark::DoNotOptimize(contacts);
}
BENCHMARK(BM_ObjectCollideWithBox);

// Collects the detector's points.
class CountingResult final : public btDiscreteCollisionDetectorInterface::Result {
 public:
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override {
    ++count;
    sum += depth;
    benchmark::DoNotOptimize(normal);
    benchmark::DoNotOptimize(point);
  }
  int count = 0;
  btScalar sum = 0;
};

void BM_BulletBoxBoxDetector(benchmark::State& state) {
  btBoxShape a(btVector3(1, 1, 1));
  btBoxShape b(btVector3(1, 1, 1));
  btBoxBoxDetector detector(&a, &b);
  btDiscreteCollisionDetectorInterface::ClosestPointInput input;
  input.m_transformA.setIdentity();
  input.m_transformB.setIdentity();
  input.m_transformB.setRotation(btQuaternion(btVector3(0, 1, 0), -0.4f));
  input.m_transformB.setOrigin(btVector3(0.3f, 1.9f, 0.2f));
  int contacts = 0;
  for (auto _ : state) {
    CountingResult result;
    detector.getClosestPoints(input, result, nullptr);
    contacts += result.count;
  }
  benchmark::DoNotOptimize(contacts);
}
BENCHMARK(BM_BulletBoxBoxDetector);

}  // namespace

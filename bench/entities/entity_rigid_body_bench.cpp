// One force step of the entity's rigid body beside a hand-written
// semi-implicit Euler step over the same state (speed, angular momentum,
// the world inverse inertia and the angular velocity from it).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "models/lod_shape.h"
#include "tools/model_builder/model_builder.h"

namespace {

// Measures EntityAI::ApplyForces against a loop that does comparable arithmetic on an EulerBody.
// Both benchmarks build the crate here and use the same forces, step length, starting speed and
// turn about Y. Neither resets its state between passes, so speed and momentum carry over from one
// step to the next.
Ref<LODShape> CrateModel() {
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,-0.5,-1],"max":[1,0.5,1]}]},)"
      R"({"resolution":"geometry","mass":100,"boxes":[{"min":[-1,-0.5,-1],"max":[1,0.5,1],"selection":"component01"}]}]})";
  std::string error;
  return model_builder::BuildModel(json, "bench\\crate.p3d", error);
}

void BM_EntityApplyForces(benchmark::State& state) {
  const Ref<LODShape> model = CrateModel();
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> entity(new EntityAI(model.Get(), type.Get(), CreationRecord{}));
  Matrix4 turned;
  turned.SetRotationY(0.4f);
  entity->SetTransform(turned);
  entity->SetSpeed({3, 0, 1});
  const Vector3 force(50, -981, 20);
  const Vector3 torque(0, 5, 1);
  const Vector3 friction(20, 0, 30);
  const Vector3 angularFriction(1, 1, 1);
  for (auto _ : state) {
    entity->ApplyForces(0.02f, force, torque, friction, angularFriction, 0.0f, false);
    benchmark::DoNotOptimize(entity->AngularVelocity());
  }
}
BENCHMARK(BM_EntityApplyForces);

struct EulerBody {
  Vector3 speed{3, 0, 1};
  Vector3 momentum;
  Vector3 angularVelocity;
  Matrix3 orientation;
  Matrix3 invInertia;
  Matrix3 worldInvInertia;
  // The inverse of the mass of 100 given to the crate's geometry level; the two must change
  // together.
  float invMass = 0.01f;
};

// Adds the acceleration first, then lets friction slow the value without reversing it. With dt =
// 0.02, a momentum of 0 under torque 1 and friction 1 becomes 0.02, which the friction step of
// 0.02 brings back to 0. Friction whose sign differs from the value's is ignored.
float Friction(float value, float friction, float acceleration, float dt) {
  value += acceleration * dt;
  if (value * friction > 0.0f) value = std::fabs(friction * dt) >= std::fabs(value) ? 0.0f : value - friction * dt;
  return value;
}

void BM_HandWrittenEulerStep(benchmark::State& state) {
  const Ref<LODShape> model = CrateModel();
  EulerBody body;
  body.orientation.SetRotationY(0.4f);
  body.invInertia = model->invInertia;
  const Vector3 force(50, -981, 20);
  const Vector3 torque(0, 5, 1);
  const Vector3 friction(20, 0, 30);
  const Vector3 angularFriction(1, 1, 1);
  const float dt = 0.02f;
  for (auto _ : state) {
    Matrix3 toModel;
    toModel.SetInvertGeneral(body.orientation);
    // Force and friction are turned into the body's axes because friction is applied per axis
    // there; the new speed is turned back afterwards.
    const Vector3 a = toModel * (force * body.invMass);
    const Vector3 f = toModel * (friction * body.invMass);
    Vector3 v = toModel * body.speed;
    for (int axis = 0; axis < 3; ++axis) v[axis] = Friction(v[axis], f[axis], a[axis], dt);
    body.speed = body.orientation * v;
    for (int axis = 0; axis < 3; ++axis) {
      body.momentum[axis] = Friction(body.momentum[axis], angularFriction[axis], torque[axis], dt);
    }
    Matrix3 transposed;
    transposed.SetTransposed(body.orientation);
    // Carries the model's inverse inertia into world axes; for a rotation the transpose is the
    // inverse. Momentum is already updated, so the angular velocity includes this step's torque.
    body.worldInvInertia = body.orientation * body.invInertia * transposed;
    body.angularVelocity = body.worldInvInertia * body.momentum;
    benchmark::DoNotOptimize(body.angularVelocity);
  }
}
BENCHMARK(BM_HandWrittenEulerStep);

}  // namespace

// One airborne step of a character: integration of its frame, the drag of
// the air (and of the ground it slides on), a line test that stops it at
// what it meets, and the righting of a body that nears the ground.

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "objects/collision_buffer.h"
#include "objects/object_landscape.h"

namespace man_free_fall_step {
namespace {

// These two limits bound the vertical displacement of one step, not a speed.
constexpr float kLowestSteeredFall = -0.011f;
constexpr float kHighestSteeredFall = 0.002f;
constexpr float kMaxMomentum = 10.0f;
constexpr float kMinCollisionMove = 0.1f;
constexpr float kMinObstacleMass = 10.0f;
constexpr float kMinHitFraction = 0.01f;
constexpr float kRightingHeight = 10.0f;
constexpr float kUprightAtOnceHeight = 2.0f;
constexpr float kUprightTolerance = 0.000001f;
constexpr float kMinAnimationTurn = 0.0001f;
constexpr float kSurfaceProbeLift = 0.5f;

// The animation's horizontal displacement steers the one the fall made.
float SteerAxis(float fall, float animation) {
  // A forward animation never pushes past its own displacement: a fall of -0.2 with an animation
  // of 0.3 gives min(0.3, 0.1) = 0.1, and a fall of 0.1 gives 0.3.
  if (animation > 0.0f && animation > fall) return std::min(animation, fall + animation);
  if (animation < 0.0f && animation < fall) return std::max(animation, fall + animation);
  // Without animation on this axis, or with a fall that already goes as far the same way, the fall
  // stands: 0.5 against 0.3 stays 0.5.
  return fall;
}

}  // namespace
}  // namespace man_free_fall_step

// Returns how far along the line the body gets, 1 when nothing stops it. It also raises the object
// contact and movable collision flags but never clears them, so the caller must reset both
// beforehand.
float Man::FirstHitFractionOnLine(const Vector3& from, const Vector3& to) {
  const Vector3 path = to - from;
  const float length = path.Size();
  float nearest = 1.0f;
  // A path without length, or with a NaN one, ends here, before the division by the length below.
  if (!(length > 0.0f)) return nearest;
  ObjectLandscape& landscape = CurrentObjectLandscape();
  const Vector3 middle = from + path * 0.5f;
  // The sphere about the middle covers the whole segment with 2 to spare: a path of 6 is searched
  // within 5.
  landscape.ForEachObjectNear(middle, length * 0.5f + 2.0f, [&](Object& object) {
    if (&object == this) return;
    CollisionBuffer hits;
    object.IntersectLine(object.GetVisualState(), hits, from, to, 0.0f, IntersectionLevel::Geom, 0, nullptr);
    for (int32_t i = 0; i < hits.Size(); ++i) {
      const CollisionResult& hit = hits[i];
      // A hit may name another object than the one tested; its mass and kind then decide, not
      // those of the tested one.
      const Object* const met = hit.object != nullptr ? hit.object : &object;
      // Light things (a can, a twig) do not stop a falling body; the world's
      // own objects (a bridge, a wall) carry no mass and always do.
      if (!met->IsStaticMapObject() && met->GetMass() < man_free_fall_step::kMinObstacleMass) continue;
      // The flags are set for each hit that counts, even one farther away than the nearest.
      SetObjectContact(true);
      if (!met->IsStaticMapObject()) collisionWithMovable = true;
      nearest = std::min(nearest, std::clamp((hit.position - from).Size() / length, 0.0f, 1.0f));
    }
  });
  return nearest;
}

// Advances the frame by speed and spin, then applies animation, line test and righting, and ends
// with the ground test. The drag is handed out in dragForce and is not taken off the speed here.
// The spin is read for this step's turn and then overwritten; correction is added to, not set.
bool Man::FreeFallStep(ManVisualState& moving, Vector3& dragForce, Vector3& angularVelocity, Vector3& correction,
                       float deltaT, int32_t precision) {
  using namespace man_free_fall_step;
  // The saved values are those of the last step; the ground test at the end rewrites contacts and
  // water depth.
  touchingGroundSaved = IsOnLand();
  touchingWaterSaved = IsInWater();
  waterDepthSaved = waterDepth;
  hideBodySaved = hideBody;
  speedSaved = moving.Speed();
  // Copied because the righting below may set the flag; steering and turning by the animation go
  // by the support the body had when the step began.
  const bool wasSupported = supported;
  int32_t events = 0;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  float turn = 0.0f;
  AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
  if (!std::isfinite(offsetX) || !std::isfinite(offsetZ) || !std::isfinite(turn)) {
    CountDroppedInput("moves displacement");
    offsetX = offsetZ = turn = 0.0f;
  }

  // A bad speed or spin would carry the body anywhere: it is dropped.
  if (!moving.Speed().IsFinite() || !angularVelocity.IsFinite()) {
    CountDroppedInput("free-fall speed");
    moving.SetSpeed(Vector3());
    angularVelocity = Vector3();
  }
  // The frame at the start stays the reference for the steering, the line test and the height over
  // the ground.
  const Matrix4 before = moving.Transform();
  Matrix4 frame = before;
  frame.position = before.position + moving.Speed() * deltaT;
  Matrix3 spin;
  // First-order rotation: the cross-product matrix times the orientation is its rate of change.
  // The sum is no longer a pure rotation, so the axes are rebuilt from direction and up.
  spin.SetCrossProductMatrix(angularVelocity);
  Matrix3 change = Matrix33Multiply(spin, before.orientation);
  change.ScaleInPlace(deltaT);
  Matrix3 turned = before.orientation + change;
  turned.SetDirectionAndUpFromSelf();
  // If the rebuilt axes are not finite the old orientation stays, while the position still
  // advances.
  if (turned.Direction().IsFinite() && turned.Up().IsFinite()) frame.orientation = turned;
  moving.SetTransform(frame);

  if (wasSupported) {
    Vector3 fall = frame.position - before.position;
    // The moves give their offset in the model's axes; the orientation turns it into the world,
    // where the fall is measured.
    const Vector3 animation = before.orientation * Vector3(offsetX, 0.0f, offsetZ);
    // A supported body that hardly moves vertically is still made to sink: 0 becomes -0.011, while
    // -0.05 is left as it is.
    if (fall.y > kLowestSteeredFall && fall.y < kHighestSteeredFall) fall.y = kLowestSteeredFall;
    fall.x = SteerAxis(fall.x, animation.x);
    fall.z = SteerAxis(fall.z, animation.z);
    frame.position = before.position + fall;
    moving.SetTransform(frame);
  }

  // The air holds a body back by its speed; the ground, once touched,
  // holds it more.
  const Vector3 v = frame.orientation.Transform(moving.Speed());
  const float mass = GetMass();
  // Worked out along the model's axes; v times its absolute value keeps the sign, so the force
  // points along the speed, not against it. At a speed of 10 an axis gets 0.2 + 0.1 = 0.3 per unit
  // of mass.
  Vector3 force(mass * (0.002f * v.x * std::fabs(v.x) + 0.01f * v.x), mass * (0.002f * v.y * std::fabs(v.y) + 0.01f * v.y),
                mass * (0.002f * v.z * std::fabs(v.z) + 0.01f * v.z));
  Vector3 momentum = AngularMomentum();
  momentum = Vector3(std::clamp(momentum.x, -kMaxMomentum, kMaxMomentum), std::clamp(momentum.y, -kMaxMomentum, kMaxMomentum),
                     std::clamp(momentum.z, -kMaxMomentum, kMaxMomentum));
  SetAngularMomentum(momentum);
  // Land contact and water depth are still those found before this step, as the ground test runs
  // last.
  if (IsOnLand()) {
    angularVelocity = momentum;
    // The constant term acts like dry friction, strong even at low speed: at 2 it adds (1 + 10) *
    // 0.5 = 5.5 per unit of mass.
    force += Vector3(0.5f * v.x + 10.0f * Sign(v.x), 0.5f * v.y + 10.0f * Sign(v.y), 0.5f * v.z + 10.0f * Sign(v.z)) *
             (mass * 0.5f);
  } else if (waterDepth <= 0.5f) {
    angularVelocity = momentum * 0.3f;
  } else {
    angularVelocity = momentum * 0.6f;
    force += Vector3(0.3f * v.x + 10.0f * Sign(v.x), 0.3f * v.y + 10.0f * Sign(v.y), 0.3f * v.z + 10.0f * Sign(v.z)) *
             mass;
  }
  dragForce = frame.orientation * force;

  SetObjectContact(false);
  collisionWithMovable = false;

  if (deltaT > 0.0f && precision < 1) {
    // The aiming point is taken into the model and carried by the old and the new frame, so the
    // tested line includes the body's turn as well as its travel.
    const Vector3 aimModel = before.orientation.Transform(GetAimingPosition() - before.position);
    const Vector3 from = before.TransformPoint(aimModel);
    const Vector3 to = frame.TransformPoint(aimModel);
    if ((to - from).SquaredSize() > kMinCollisionMove * kMinCollisionMove && collisionsDisabled == 0) {
      float fraction = FirstHitFractionOnLine(from, to);
      if (fraction < 1.0f) {
        // The body always makes a little way along its path.
        fraction = std::max(fraction, kMinHitFraction);
        // The fraction comes from the aiming point's line but is applied to the origin's path:
        // 0.25 of a move of 2 leaves 0.5. The new orientation is kept.
        const Vector3 stopped = before.position + (frame.position - before.position) * fraction;
        correction += stopped - frame.position;
        frame.position = stopped;
        moving.SetTransform(frame);
      }
    }
  }

  // The probe starts above the old position, so a surface slightly higher than the origin is still
  // found below it.
  const Vector3 probe = before.position + Vector3(0.0f, kSurfaceProbeLift, 0.0f);
  const float surface = CurrentObjectLandscape().RoadSurfaceYBelow(probe, nullptr, nullptr, false, this);
  const float height = before.position.y - surface;
  if (height < kRightingHeight) {
    const Vector3 up = frame.orientation.Up();
    const Vector3 vertical(0.0f, 1.0f, 0.0f);
    if ((up - vertical).SquaredSize() > kUprightTolerance) {
      // Only the stored momentum is cleared; the spin already handed out for this step stays.
      if (moving.Speed().y < 0.0f) SetAngularMomentum(Vector3());
      Vector3 righted = vertical;
      if (height >= kUprightAtOnceHeight) {
        const Vector3 step = vertical - up;
        // Each component of up moves by at most deltaT, so 0.02 in a step of 0.02 s; a body lying
        // on its side needs about a second.
        righted = up + Vector3(std::clamp(step.x, -deltaT, deltaT), std::clamp(step.y, -deltaT, deltaT),
                               std::clamp(step.z, -deltaT, deltaT));
      } else {
        supported = true;
      }
      frame.orientation.SetUpAndDirection(righted, frame.orientation.Direction());
      moving.SetTransform(frame);
    } else {
      // A body that is already upright counts as supported anywhere below the righting height.
      supported = true;
    }
  }

  if (wasSupported && std::fabs(turn) > kMinAnimationTurn) TurnBody(moving, turn);
  // Last, so that contacts and height are found for the final frame of the step.
  GroundTest(moving, 0.0f, deltaT, true);
  return true;
}

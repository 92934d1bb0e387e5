/*
 * Moves a character by casting rays instead of sweeping its shape. A move request is stored as a
 * displacement and, on the ground, runs through StepMove: the horizontal ray clips it, the ground
 * rays set its height, and then the origin is written. Each simulation step collects contact
 * impulses, may probe for ground and advances a fall. The origin lies above the feet by the centre
 * offset, so the two must change together. Falling takes its starting velocity from the stored
 * displacement, which therefore has to be set before a fall begins.
 */
#include "src/physics/bullet_character_ctrl_simple.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_world.h"
#include "src/physics/ray_callbacks.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

// The long decimals are the reciprocals of 180 and of pi, so each conversion is a product of
// constants.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;
constexpr float kRadiansToDegrees = 180.0f * 0.31830987f;
// The share of the horizontal velocity that each fall step keeps; the vertical part is not damped.
constexpr float kFallDamping = 0.99999f;
constexpr float kFallStart = 0.2f;

}  // namespace

void BulletCharacterCtrlSimple::RecomputeLeadLimit() { leadLimit_ = std::cos(slopeAngle_ * kRadiansToDegrees); }

// Place comes before SetShape because the shape is measured under the object's transform. SetShape
// returns early without a body shape, so the lead limit is computed here again.
void BulletCharacterCtrlSimple::Initialise(const Matrix4& transform, const CharacterParameters& parameters) {
  SetMass(parameters.mass);
  Place(transform);
  leadProbe_ = parameters.leadProbe;
  SetShape(parameters.shapes);
  layerMask_ = static_cast<uint32_t>(parameters.layerMask);
  record_.layerMask = kGhostLayer;
  Enter(EntityEvents::kContact | EntityEvents::kVisible | EntityEvents::kFrame);
  RecomputeLeadLimit();
  Dynamics().updateSingleAabb(object_.get());
  // Written as an absolute place: the given position is the feet, whatever SetShape did to the
  // origin before.
  SetOrigin(ToBulletVector(transform.position) + btVector3(0.0f, centerOffset_.y(), 0.0f));
}

void BulletCharacterCtrlSimple::UpdateAction(float dt) {
  ProcessImpulses();
  if (fallCheck_) UpdateFalling();
  if (IsFalling()) FallStep(dt);
}

bool BulletCharacterCtrlSimple::TestCollision(const btVector3& from, const btVector3& to, float& fraction,
                                              btVector3& point, btVector3* normal) {
  const ProfilerScope scope("bulletCharSimpTestColl", "zrn::BulletCharacterCtrlSimple::TestCollision");
  // An object that is not placed, or an end that is not finite, reads as no hit. Fraction, point
  // and normal are written only on a hit, so callers set their own defaults first.
  if (!Placed() || !Finite(from) || !Finite(to)) return false;
  RayExceptOne ray(object_.get());
  ray.layers = QueryLayers{&world_->Filter(), layerMask_};
  Dynamics().rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  fraction = ray.m_closestHitFraction;
  point = from + (to - from) * fraction;
  if (normal != nullptr) *normal = ray.m_hitNormalWorld;
  return true;
}

void BulletCharacterCtrlSimple::SetShape(const CharacterShapeSet& shapes) {
  if (shapes.bodyShape == nullptr || !std::isfinite(shapes.stepHeight) || world_ == nullptr) return;
  shape_ = shapes.bodyShape;
  btVector3 minimum;
  btVector3 maximum;
  shape_->getAabb(object_->getWorldTransform(), minimum, maximum);
  // The bounds are taken under the current transform, so a turned body gives the half extents of
  // its turned box.
  const btVector3 half = (maximum - minimum) * 0.5f;
  radius_ = std::max(half.x(), half.z());
  TakeShape(*shape_);
  object_->setCollisionShape(shape_);
  // The feet are worked out with the old offset before it is replaced, so a new shape grows upward
  // from the same ground. With feet at height 2, a half height of 0.9 and a step height of 0.4,
  // the offset becomes 1.3 and the origin 3.3. The step height given here goes only into the
  // offset; stepHeight_ keeps its value.
  const btVector3 feet = Origin() - centerOffset_;
  centerOffset_ = btVector3(0.0f, half.y() + shapes.stepHeight, 0.0f);
  SetOrigin(feet + centerOffset_);
  RecomputeLeadLimit();
  if (Placed()) Dynamics().updateSingleAabb(object_.get());
}

// The knee ray reaches the lead ahead of the move's end. It starts at the
// body, not at the lead: a ray starting on or in a wall meets nothing, and
// the lead's start stands on the wall the move before stopped at.
bool BulletCharacterCtrlSimple::HorizontalMove(btVector3& out) {
  const btVector3 flat(displacement_.x(), 0.0f, displacement_.z());
  btVector3 lead(0, 0, 0);
  // The zero test guards the normalisation, which would divide by zero for a move with no
  // horizontal part.
  if (leadProbe_ && !flat.fuzzyZero()) lead = flat.normalized() * std::min(leadLimit_, radius_);
  btVector3 knee = Origin();
  knee.setY(Origin().y() - centerOffset_.y() + stepHeight_ + clearance_);
  const btVector3 to = knee + lead + flat;
  float fraction = 1.0f;
  btVector3 point;
  // With a lead of 0.3 and a move of 1.0, the ray is 1.3 long. A wall at 0.8 leaves 0.8 - 0.3 =
  // 0.5 of the move; a wall at 0.2 leaves -0.1, which points backwards and is zeroed below.
  out = (TestCollision(knee, to, fraction, point) ? point : to) - Origin();
  out -= lead;
  out.setY(0.0f);
  // A wall within the lead holds the character where it is.
  if (out.dot(flat) < 0.0f) out.setZero();
  return out.x() != 0.0f || out.z() != 0.0f;
}

bool BulletCharacterCtrlSimple::GroundSnap(btVector3& out) {
  const btVector3 feet = Origin() + out - btVector3(0.0f, centerOffset_.y(), 0.0f);
  const btVector3 reach(0.0f, stepHeight_ + clearance_, 0.0f);
  float upFraction = 1.0f;
  btVector3 upPoint;
  const bool upHit = TestCollision(feet, feet + reach, upFraction, upPoint);
  float downFraction = 0.0f;
  btVector3 downPoint;
  const bool downHit = TestCollision(feet, feet - reach, downFraction, downPoint);
  float ground = 0.0f;
  bool found = false;
  // The upward hit is asked first, so ground above the feet wins over ground below them. A hit at
  // the very end of the upward ray or at the very start of the downward one does not count as
  // ground.
  if (upHit && upFraction != 1.0f) {
    ground = upPoint.y();
    found = true;
  } else if (downHit && downFraction != 0.0f) {
    ground = downPoint.y();
    found = true;
  }
  if (found) {
    // The move's height is still zero here, so the new origin ends at ground + clearance + offset.
    // With origin and offset both 1.3 and ground at 0.2, the move rises by 0.2 plus the clearance.
    out.setY(ground - (Origin().y() + out.y()) + clearance_ + centerOffset_.y());
    return true;
  }
  // No ground: the feet keep their height until the fall probe decides.
  out.setY(clearance_);
  if (upHit || downHit) {
    EngineLog(1, 0, "Non-handled physics case!");
  } else if (!IsFalling()) {
    EngineLog(1, 0, "Should be falling but isn't!");
  }
  return false;
}

float BulletCharacterCtrlSimple::StepMove() {
  const btVector3 origin = Origin();
  btVector3 out(0, 0, 0);
  if (!HorizontalMove(out)) return 0.0f;
  // This probe still sees the origin from before the move, as the new one is written on the next
  // line.
  if (!GroundSnap(out)) UpdateFalling();
  SetOrigin(origin + out);
  return 1.0f;
}

float BulletCharacterCtrlSimple::Move(Matrix4& transform) {
  if (!IsFinite(transform) || world_ == nullptr) return 0.0f;
  const Matrix4 current = GetTransform();
  btVector3 displacement = ToBulletVector(transform.position - current.position);
  displacement.setY(0.0f);
  displacement_ = displacement;
  SetOrientation(transform);
  if (IsFalling()) {
    // The probe reaches further down than the fall itself, by half the step height but at least
    // 0.01: a step height of 0.4 gives -0.2.
    const float probe = -std::max(stepHeight_ * 0.5f, 0.01f);
    const btVector3 fall(velocity_.x(), velocity_.y() - fallTime_ * kFallGravity + probe, velocity_.z());
    float fraction = 1.0f;
    btVector3 point;
    if (TestCollision(Origin(), Origin() + fall, fraction, point)) {
      // Any hit ends the sideways drift. The character lands only if the hit is not above its
      // origin or the line test over the same vector is blocked too; otherwise it falls on.
      velocity_.setX(0.0f);
      velocity_.setZ(0.0f);
      if (point.y() <= Origin().y() || CollisionLine(Vector3(fall.x(), fall.y(), fall.z())) != 1.0f) {
        Land(point);
        return 0.0f;
      }
    }
    FallOn(transform);
    return 0.0f;
  }
  return MoveOnGround(transform);
}

void BulletCharacterCtrlSimple::Translate(const Vector3& displacement) {
  const btVector3 move = ToBulletVector(displacement);
  if (!Finite(move) || world_ == nullptr) return;
  displacement_ = move;
  TranslateOnGround();
}

void BulletCharacterCtrlSimple::SetOrientation(const Matrix4& transform) {
  if (IsFinite(transform)) TurnUpright(transform.orientation, up_);
}

void BulletCharacterCtrlSimple::SetPosition(const Vector3& position) {
  if (!IsFinite(position)) return;
  fallTime_ = 0.0f;
  SetOrigin(ToBulletVector(position) + centerOffset_);
  // SetTransform below leaves the velocity as it is; this one clears it.
  velocity_.setZero();
}

void BulletCharacterCtrlSimple::SetTransform(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  fallTime_ = 0.0f;
  SetOrientation(transform);
  SetOrigin(ToBulletVector(transform.position) + centerOffset_);
}

void BulletCharacterCtrlSimple::SetStepHeight(float height) {
  if (std::isfinite(height)) stepHeight_ = height;
}

// The angle comes in degrees; the lead limit is the cosine of the angle's
// own number taken as radians, as the lead has always been measured.
void BulletCharacterCtrlSimple::SetMaxSlope(float degrees) {
  if (!std::isfinite(degrees)) return;
  // For 50 degrees the stored angle is 0.8727, and the limit becomes the cosine of 50 radians,
  // about 0.965.
  slopeAngle_ = degrees * kDegreesToRadians;
  RecomputeLeadLimit();
}

void BulletCharacterCtrlSimple::SetFreeUp(bool freeUp) {
  freeUp_ = freeUp;
  if (!freeUp) up_ = Vector3(0.0f, 1.0f, 0.0f);
}

float BulletCharacterCtrlSimple::CollisionLine(const Vector3& vector) { return Line(ToBulletVector(vector), layerMask_); }

void BulletCharacterCtrlSimple::QueryImpulses(Vector3& impulse) { impulse = ProcessImpulses(); }

void BulletCharacterCtrlSimple::SetFalling(bool falling) {
  // Setting the state it already has changes nothing, so repeated probes do not restart the fall
  // time or the velocity. A displacement of 0.5 starts a fall at 0.1.
  if (falling == IsFalling()) return;
  if (falling) {
    fallTime_ = 1e-5f;
    velocity_ = displacement_ * kFallStart;
  } else {
    fallTime_ = 0.0f;
  }
}

void BulletCharacterCtrlSimple::UpdateFalling() {
  // With an offset of 1.3 and a step height of 0.4, the ray runs from 2.6 above the feet to 0.4
  // plus the clearance below them. A hit anywhere on it counts as ground and ends a fall.
  const btVector3 from = Origin() + centerOffset_;
  const btVector3 to = Origin() - centerOffset_ - btVector3(0.0f, stepHeight_ + clearance_, 0.0f);
  float fraction = 1.0f;
  btVector3 point;
  SetFalling(!TestCollision(from, to, fraction, point));
}

void BulletCharacterCtrlSimple::FallStep(float dt) {
  if (!std::isfinite(dt)) return;
  fallTime_ += dt;
  ProcessImpulses();
  velocity_.setX(velocity_.x() * kFallDamping);
  velocity_.setZ(velocity_.z() * kFallDamping);
  // The step is a distance per call and is not multiplied by dt; dt only lengthens the fall time,
  // which makes each step longer than the last. At a fall time of 0.5 the drop is about 0.31.
  const btVector3 step(velocity_.x(), velocity_.y() - fallTime_ * kFallGravity, velocity_.z());
  float fraction = 1.0f;
  btVector3 point;
  if (TestCollision(Origin(), Origin() + step, fraction, point)) {
    SetOrigin(point + btVector3(0.0f, clearance_, 0.0f));
  } else {
    SetOrigin(Origin() + step);
  }
}

Matrix4 BulletCharacterCtrlSimple::GetBodyTransform() const { return FromBullet(object_->getWorldTransform()); }

Vector3 BulletCharacterCtrlSimple::ProcessImpulses() {
  const ProfilerScope scope("bulletCharSimpImp", "zrn::BulletCharacterCtrlSimple::ProcessImpulses");
  ImpulseRule rule;
  rule.cosine = true;
  rule.controllerMass = true;
  rule.whileFalling = true;
  const btVector3 impulse = CollectImpulses(rule);
  return Vector3(impulse.x(), impulse.y(), impulse.z());
}

}  // namespace zrn

/*
 * Moves a character by convex sweeps. A ground move is raised half a step, swept forward with
 * slides along what it meets, and then set down on the ground. The Bullet action decides whether
 * the character is falling and adds gravity to velocity_, while Move carries the body by that
 * velocity, so a falling character is not carried down unless Move is called. displacement_ links
 * the two, because a fall starts with the last requested move as its velocity. footing_ remembers
 * the last ground check and has to be made invalid when the shape or the layers change.
 */
#include "src/physics/bullet_character_ctrl.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/profiler/profiler.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_world.h"
#include "src/physics/ray_callbacks.h"

namespace zrn {

namespace {

const btVector3 kSweepUp(0, 1, 0);
const Vector3 kSweepEngineUp(0.0f, 1.0f, 0.0f);
constexpr uint32_t kGroundLayer = 0x10;
constexpr uint32_t kFreeLayer = 0x200;
// Bullet gives penetration as a negative distance, so these are starting depths: overlaps up to
// 0.01 for the shape and 0.05 for the box are ignored.
constexpr float kDeepestShapeContact = -0.01f;
constexpr float kDeepestBoxContact = -0.05f;
constexpr float kGravity = 9.81f;
constexpr int kLaunchAttempts = 10;
// The cosine below which a slide counts as going down.
constexpr float kSlideDownEpsilon = 1e-4f;

// The second argument must have length 1. For (3,0,4) and (1,0,0) the result is (0,0,4).
btVector3 Perpendicular(const btVector3& v, const btVector3& unit) { return v - unit * v.dot(unit); }

// A vertical vector has no heading and gives zero, so the normal of level ground (0,1,0) yields
// zero and callers can test for it.
btVector3 Horizontal(const btVector3& v) {
  btVector3 flat(v.x(), 0.0f, v.z());
  return flat.fuzzyZero() ? btVector3(0, 0, 0) : flat.normalized();
}

bool FiniteMatrix(const Matrix4& m) { return IsFinite(m); }

}  // namespace

// The order matters: Place sets the material whose slot SetShape writes into the shapes, and the
// shapes and layer mask are in place before Enter adds the ghost to the world.
void BulletCharacterCtrl::Initialise(const Matrix4& transform, const CharacterParameters& parameters) {
  SetMass(parameters.mass);
  Place(transform);
  SetShape(parameters.shapes);
  record_.layerMask = static_cast<uint32_t>(parameters.layerMask);
  Enter(EntityEvents::kContact | EntityEvents::kVisible);
}

void BulletCharacterCtrl::UpdateAction(float dt) {
  // The ground check comes first, so a fall found in this step also gets its first gravity in this
  // step.
  UpdateFalling();
  if (IsFalling()) FallStep(dt);
}

// Sweeps without turning, from one place to another, past the ghost itself. Null means nothing was
// met: fraction is then 1 and normal and point keep whatever they held, so callers must look at
// the result before using them.
const btCollisionObject* BulletCharacterCtrl::TestCollision(const btVector3& from, const btVector3& to,
                                                            btVector3& normal, btVector3& point, float& fraction,
                                                            bool useBodyShape) {
  const ProfilerScope scope("bulletCharTestColl", "zrn::BulletCharacterCtrl::TestCollision");
  fraction = 1.0f;
  btConvexShape* const shape = useBodyShape ? bodyShape_ : sweepShape_;
  if ((to - from).isZero() || shape == nullptr || !Placed() || !Finite(from) || !Finite(to)) return nullptr;
  const btMatrix3x3& basis = object_->getWorldTransform().getBasis();
  ClosestExceptOne sweep(object_.get());
  const btBroadphaseProxy* const proxy = object_->getBroadphaseHandle();
  if (proxy != nullptr) {
    // The sweep takes the ghost's own group and mask, so it is filtered as the ghost's pairs are.
    sweep.m_collisionFilterGroup = proxy->m_collisionFilterGroup;
    sweep.m_collisionFilterMask = proxy->m_collisionFilterMask;
  }
  sweep.layers = QueryLayers{&world_->Filter(), record_.layerMask};
  Dynamics().convexSweepTest(shape, btTransform(basis, from), btTransform(basis, to), sweep, kSweepAllowance);
  // Written as a negated comparison so that a NaN fraction also counts as no hit.
  if (!(sweep.m_closestHitFraction < 1.0f) || sweep.m_hitCollisionObject == nullptr) return nullptr;
  fraction = sweep.m_closestHitFraction;
  normal = sweep.m_hitNormalWorld;
  point = sweep.m_hitPointWorld;
  return sweep.m_hitCollisionObject;
}

// Moves position forward and returns the share of the displacement used up. lift tells how far the
// caller has raised the body, which the downward probe needs.
float BulletCharacterCtrl::StepForward(btVector3& position, const btVector3& displacement, const btVector3& lift) {
  const float length = displacement.length();
  // Leaves before the division by length further down.
  if (length < FLT_EPSILON) return 0.0f;
  float remaining = 1.0f;
  btVector3 normal(0, 0, 0);
  btVector3 point(0, 0, 0);
  float fraction = 1.0f;
  const btCollisionObject* hit = TestCollision(position, position + displacement, normal, point, fraction);
  if (fraction > 0.0f) {
    position += displacement * fraction;
    remaining = 1.0f - fraction;
  }
  // Walking into a body pushes it, at the point it was met.
  if (hit != nullptr) {
    const CollisionRecord* const record = RecordOf(hit);
    PhysicsController* const pushed =
        record != nullptr && record->entity != nullptr ? record->entity->GetPhysicsController() : nullptr;
    if (pushed != nullptr && pushed != this) {
      // The point is turned into the pushed body's own frame. The impulse is the whole requested
      // displacement times this character's mass, and it is given for the first hit, not for later
      // slides.
      const btVector3 offset = hit->getWorldTransform().invXform(point);
      pushed->ApplyImpulseAt(Vector3(offset.x(), offset.y(), offset.z()), ToEngineVector(displacement * mass_));
    }
  }
  for (int slide = 0; slide < kSlideIterations && remaining > 0.01f && hit != nullptr && !normal.fuzzyZero(); ++slide) {
    // Slopes too steep to walk are walls.
    if (gravityEnabled_ && normal.dot(kSweepUp) < maxSlopeCos_) {
      // Takes the upward part out so that a slide cannot climb: with a limit of 0.7, the normal
      // (0.8,0.6,0) becomes (1,0,0). A normal that points down, from an overhang, keeps its y.
      if (normal.y() > 0.0f) normal.setY(0.0f);
      if (normal.fuzzyZero()) break;
      normal.normalize();
    }
    // Cut from the original displacement and not from the last slide, so every slide still aims
    // where the caller wanted to go.
    const btVector3 rest = displacement * remaining;
    btVector3 slideMove = Perpendicular(rest, normal);
    // Sliding down (beyond rounding): the ground below turns the slide
    // along its fall line. Level ground has none, and the wall's normal
    // stays.
    if (slideMove.dot(lift) < -kSlideDownEpsilon * slideMove.length() * lift.length()) {
      btVector3 groundNormal;
      btVector3 groundPoint;
      float groundFraction = 1.0f;
      // Twice the lift is the full step height: a step of 0.4 gives a lift of 0.2 and a probe of
      // 0.4 plus kProbeOffset.
      if (TestCollision(position, position - lift * 2.0f - kSweepUp * kProbeOffset, groundNormal, groundPoint,
                        groundFraction) != nullptr) {
        const btVector3 fallLine = Horizontal(groundNormal);
        if (!fallLine.isZero()) {
          normal = fallLine;
          slideMove = Perpendicular(rest, normal);
        }
      }
    }
    // The target stands slightly off the surface so that the sweep does not scrape along it. The
    // second sweep below takes that push back.
    const btVector3 target = position + slideMove + normal * kNormalPush;
    float slideFraction = 1.0f;
    hit = TestCollision(position, target, normal, point, slideFraction);
    if (slideFraction > 0.0f) {
      const btVector3 reached = position + (target - position) * slideFraction;
      // Charged by the distance really slid: with length 1, remaining 0.5 and a free slide of 0.3,
      // 0.2 is left for the next turn.
      remaining -= (slideMove.length() / length) * slideFraction;
      btVector3 backNormal;
      btVector3 backPoint;
      float back = 1.0f;
      const btVector3 end = position + slideMove;
      // Goes from the pushed-off place toward the true end of the slide. Its hit is not kept; the
      // next turn works with the hit and normal of the first sweep.
      TestCollision(reached, end, backNormal, backPoint, back);
      position = reached + (end - reached) * back;
    }
  }
  return 1.0f - remaining;
}

// Sets the raised body down. When no ground it may stand on is found, position stays as it is, and
// the later ground check decides about a fall.
void BulletCharacterCtrl::StepDown(btVector3& position, const btVector3& lift) {
  const float reach = stepHeight_ + kClearance;
  const btVector3 down = -lift * 2.0f - kSweepUp * reach;
  btVector3 normal;
  btVector3 point;
  float fraction = 1.0f;
  const btCollisionObject* hit = TestCollision(position, position + down, normal, point, fraction);
  if (hit != nullptr && normal.dot(kSweepUp) < maxSlopeCos_) {
    // On a steep face: try again a little away from it.
    const btVector3 side = Horizontal(normal) * kClearance;
    hit = TestCollision(position + side, position + down + side, normal, point, fraction);
  }
  if (hit != nullptr && (!gravityEnabled_ || normal.dot(kSweepUp) >= maxSlopeCos_)) {
    // The shape comes to rest on the ground and is then raised by reach. With a step of 0.4, reach
    // is 0.44, and after StepMove takes off the lift of 0.2 the sweep shape's underside is 0.24
    // above level ground.
    position += down * fraction + kSweepUp * reach;
  }
}

float BulletCharacterCtrl::StepMove() {
  // Half a step of height lets the forward sweep pass over low edges. The same lift is taken off
  // at the end, whether or not StepDown found ground.
  const btVector3 lift(0.0f, stepHeight_ * 0.5f, 0.0f);
  btVector3 position = Origin() + lift;
  const float moved = StepForward(position, displacement_, lift);
  StepDown(position, lift);
  SetOrigin(position - lift);
  return moved;
}

// The transform holds the wanted place of the feet on entry and the reached one on return. The
// result is the share of the move made, and 0 during a fall even though the body moves.
float BulletCharacterCtrl::Move(Matrix4& transform) {
  const ProfilerScope scope("bulletCharMove", "zrn::BulletCharacterCtrl::Move");
  if (!FiniteMatrix(transform) || world_ == nullptr) return 0.0f;
  const Matrix4 current = GetTransform();
  btVector3 displacement = ToBulletVector(transform.position - current.position);
  // With gravity on, height belongs to the step and the fall, so a requested rise or drop is
  // ignored.
  if (gravityEnabled_) displacement.setY(0.0f);
  // Stored before the fall test because SetFalling copies it: a character that runs off an edge
  // keeps its pace.
  displacement_ = displacement;
  SetOrientation(transform);
  if (IsFalling()) {
    FallMove(transform);
    return 0.0f;
  }
  return MoveOnGround(transform);
}

// A fall meets what lies along its velocity and the step below it. Ground
// under the feet, or a face gentle enough to stand on, ends the fall where
// the sweep met it; a steeper face turns the fall into a slide along it.
// Nothing the sweep met is passed through: a body sunk into the ground
// finds nothing under it and falls for ever.
void BulletCharacterCtrl::FallMove(Matrix4& transform) {
  btVector3 probe = velocity_;
  probe.setY(probe.y() - (stepHeight_ + kClearance));
  btVector3 normal;
  btVector3 point;
  float fraction = 1.0f;
  if (TestCollision(Origin(), Origin() + probe, normal, point, fraction) == nullptr) {
    FallOn(transform);
    return;
  }
  // A hit ends the sideways speed even if the fall goes on, so the slide below comes from the
  // vertical speed alone.
  velocity_.setX(0.0f);
  velocity_.setZ(0.0f);
  // A rising body (a jump) leaves the ground the probe still reaches.
  const bool descending = velocity_.y() <= 0.0f;
  const bool underFeet = point.y() <= Origin().y() - centerOffset_.y();
  const bool standable = !gravityEnabled_ || normal.dot(kSweepUp) >= maxSlopeCos_;
  // The last test sends a ray from the ghost's origin along the probe with every layer bit set. It
  // lets a steep face end the fall when something lies under the middle of the body.
  if (descending && (underFeet || standable || Line(probe, 0xFFFFFFFFu) != 1.0f)) {
    // The feet take the height met; the body stays over the place the
    // sweep reached, since the point met may lie anywhere under a wide
    // shape.
    const btVector3 reached = Origin() + probe * fraction;
    // A steep face met beside the body (a wall, another character's side)
    // ends the fall but is no ground: the feet do not rise to the point
    // met on it, else a long frame's fall into a standing character lifts
    // the body part way up him.
    const float feet = Origin().y() - centerOffset_.y();
    // With the feet at 2.0, a steep face met at 2.6 leaves them at 2.0, and one met at 1.8 lowers
    // them to 1.8.
    const float landing = standable ? point.y() : std::min(point.y(), feet);
    Land(btVector3(reached.x(), landing, reached.z()));
  } else {
    // Removes just the part that goes into the face. Velocity (0,-1,0) against normal (0.8,0.6,0)
    // has a dot of -0.6 and slides by (0.48,-0.64,0). velocity_ itself is left alone and keeps
    // growing.
    const btVector3 slide = velocity_ - normal * std::min(0.0f, velocity_.dot(normal));
    float slid = 1.0f;
    btVector3 slideNormal;
    btVector3 slidePoint;
    TestCollision(Origin(), Origin() + slide, slideNormal, slidePoint, slid);
    SetOrigin(Origin() + slide * slid);
  }
  // The caller learns where the body is, landed or not.
  transform = GetTransform();
}

void BulletCharacterCtrl::Translate(const Vector3& displacement) {
  btVector3 move = ToBulletVector(displacement);
  if (!Finite(move) || world_ == nullptr) return;
  if (gravityEnabled_) move.setY(0.0f);
  // Stored even when a fall or a suspension keeps the sweep from running.
  displacement_ = move;
  TranslateOnGround();
}

void BulletCharacterCtrl::SetOrientation(const Matrix4& transform) {
  if (FiniteMatrix(transform)) TurnUpright(transform.orientation, kSweepEngineUp);
}

void BulletCharacterCtrl::SetPosition(const Vector3& position) {
  if (IsFinite(position)) SetOrigin(ToBulletVector(position) + centerOffset_);
}

// The fall state is not touched. The remembered footing compares the ghost's transform, so a
// standing character moved from here is checked again at the next action.
void BulletCharacterCtrl::SetTransform(const Matrix4& transform) {
  if (!FiniteMatrix(transform)) return;
  SetOrientation(transform);
  SetOrigin(ToBulletVector(transform.position) + centerOffset_);
}

void BulletCharacterCtrl::SetMaxSlope(float angle) {
  // Kept as a cosine to compare straight with a normal's upward part: an angle of 0.785 gives
  // about 0.707, so a normal with y 0.8 can be walked on and one with 0.6 cannot.
  if (std::isfinite(angle)) maxSlopeCos_ = std::cos(angle);
}

void BulletCharacterCtrl::SetShape(const CharacterShapeSet& shapes) {
  // An incomplete set is ignored as a whole and the earlier shapes stay in use.
  if (shapes.sweepShape == nullptr || shapes.bodyShape == nullptr || !std::isfinite(shapes.stepHeight) ||
      world_ == nullptr) {
    return;
  }
  sweepShape_ = shapes.sweepShape;
  bodyShape_ = shapes.bodyShape;
  stepHeight_ = shapes.stepHeight;
  footing_.valid = false;
  TakeShape(*sweepShape_);
  TakeShape(*bodyShape_);
  object_->setCollisionShape(sweepShape_);
  btVector3 minimum;
  btVector3 maximum;
  bodyShape_->getAabb(object_->getWorldTransform(), minimum, maximum);
  // The height comes from the body shape, although the ghost carries the sweep shape.
  const float half = (maximum.y() - minimum.y()) * 0.5f;
  // The feet are worked out with the old offset before it is replaced, so a new height does not
  // move them: from an origin at 0.9 with half height 0.9, a new half of 0.5 puts the origin at
  // 0.5.
  const btVector3 feet = Origin() - centerOffset_;
  centerOffset_ = btVector3(0.0f, half, 0.0f);
  SetOrigin(feet + centerOffset_);
  if (!Placed()) return;
  // The box is refreshed before the contacts, so that the pairs are those of the new shape.
  Dynamics().updateSingleAabb(object_.get());
  RefreshContacts();
  // Out of the deepest penetration, sideways.
  float deepest = kDeepestShapeContact;
  btVector3 offset(0, 0, 0);
  bool found = false;
  const btCollisionObject* const ghost = object_.get();
  ForEachManifold([&](btPersistentManifold& manifold) {
    const bool ghostFirst = manifold.getBody0() == ghost;
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold.getContactPoint(p);
      if (point.getDistance() >= deepest) continue;
      deepest = point.getDistance();
      const btVector3 own = ghostFirst ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
      offset = own - Origin();
      found = true;
    }
  });
  // deepest is negative, so the body moves away from the contact: one on the +x side at -0.1
  // shifts it by 0.1 toward -x. A contact straight below has no horizontal part and moves nothing.
  if (found) SetOrigin(Origin() + Horizontal(offset) * deepest);
}

void BulletCharacterCtrl::SetFalling(bool falling) {
  // Asking for the present state must change nothing, or a repeated call during a fall would reset
  // its velocity.
  if (falling == IsFalling()) return;
  if (falling) {
    // IsFalling tests fallTime_ against zero, so a fall needs a small non-zero start before any
    // time has passed.
    fallTime_ = 1e-5f;
    velocity_ = displacement_;
  } else {
    fallTime_ = 0.0f;
    velocity_.setZero();
  }
}

void BulletCharacterCtrl::UpdateFalling() {
  if (IsFalling()) footing_.valid = false;
  if (IsFalling() || !Placed()) return;
  const btTransform& at = object_->getWorldTransform();
  // A character that has not moved, on terrain of the same generation, needs no new sweep.
  if (footing_.valid && footing_.terrainGeneration == world_->TerrainGeneration() && footing_.at == at) return;
  btVector3 normal;
  btVector3 point;
  float fraction = 1.0f;
  // Starts half a step up, so ground slightly above the present place is still found. With a step
  // of 0.4 the sweep runs from 0.2 above the origin to 0.4 below it.
  const btVector3 from = Origin() + btVector3(0.0f, stepHeight_ * 0.5f, 0.0f);
  // A shape without a step still stands on what lies just under it.
  const btVector3 to = Origin() - btVector3(0.0f, std::max(stepHeight_, kClearance), 0.0f);
  const btCollisionObject* const ground = TestCollision(from, to, normal, point, fraction);
  SetFalling(ground == nullptr);
  const BulletController* const terrain = world_->Terrain();
  // The footing counts as valid just for the world's terrain, whose changes show in its
  // generation. Another body could move away without such a sign, so standing on one is swept at
  // every action.
  footing_ = TerrainFooting{at, world_->TerrainGeneration(),
                            ground != nullptr && terrain != nullptr && ground == &terrain->Object()};
}

void BulletCharacterCtrl::FallStep(float dt) {
  if (!std::isfinite(dt) || world_ == nullptr) return;
  fallTime_ += dt;
  const btVector3 gravity = Dynamics().getGravity() * (dt / 16.0f);
  velocity_.setY(velocity_.y() + gravity.y());
  // The sideways speed loses a thousandth per action, whatever dt is; about 90 percent is left
  // after 100. The vertical speed is not damped.
  velocity_.setX((velocity_.x() + gravity.x()) * 0.999f);
  velocity_.setZ((velocity_.z() + gravity.z()) * 0.999f);
}

// The launch that reaches the target offset, tried with faster launches
// until one reaches it; the fall starts with it.
void BulletCharacterCtrl::Jump(const Vector3& target) {
  // The target is an offset from the character. A jump from mid-fall or to a lower place is
  // ignored.
  if (IsFalling() || !IsFinite(target) || target.y < 0.0f) return;
  const float flatSquared = target.x * target.x + target.z * target.z;
  const float distance = flatSquared > FLT_MIN ? std::sqrt(flatSquared) : 0.0f;
  // The least speed that gains the height: 1 up needs about 4.43.
  float speed = std::sqrt(2.0f * kGravity * target.y);
  float angle = NAN;
  for (int attempt = 0; attempt < kLaunchAttempts; ++attempt) {
    const float v2 = speed * speed;
    // The root is NaN while the speed is too low, which sends the loop to a faster try. A target 3
    // away and 1 up fails at 4.43 and 5.43 and succeeds at 6.43.
    const float q = std::sqrt(v2 * v2 - kGravity * (kGravity * distance * distance + 2.0f * target.y * v2));
    // With no horizontal distance, a positive numerator over zero gives infinity and atan a
    // quarter turn, which is a launch straight up.
    const float low = std::atan((v2 - q) / (kGravity * distance));
    const float high = std::atan((v2 + q) / (kGravity * distance));
    if (!std::isnan(low) || !std::isnan(high)) {
      // The flatter launch is taken when both exist.
      angle = std::isnan(low) ? high : low;
      break;
    }
    speed += 1.0f;
  }
  // When no try reached the target, the character stays standing and its velocity is unchanged.
  if (std::isnan(angle)) return;
  const btVector3 heading = Horizontal(ToBulletVector(target));
  btVector3 launch = heading * (speed * std::cos(angle));
  launch.setY(speed * std::sin(angle));
  // Must come before the velocity is set, because SetFalling writes displacement_ into velocity_.
  SetFalling(true);
  // Fall velocities are per simulation step.
  velocity_ = launch * BulletWorld::kSubstep;
}

float BulletCharacterCtrl::CollisionLine(const Vector3& vector) {
  const ProfilerScope scope("bulletCharCollLine", "zrn::BulletCharacterCtrl::CollisionLine");
  return Line(ToBulletVector(vector), 0xFFFFFFFFu);
}

void BulletCharacterCtrl::DropToGround() {
  btVector3 normal;
  btVector3 point;
  float fraction = 1.0f;
  const btVector3 drop(0.0f, -kDropDistance, 0.0f);
  TestCollision(Origin(), Origin() + drop, normal, point, fraction);
  // With nothing met, fraction is 1 and the body goes down the whole kDropDistance. The fall state
  // is left to the next ground check.
  SetOrigin(Origin() + drop * fraction);
}

// Tells whether the box fits at the character's feet, by giving the ghost a wider box for a moment
// and reading how far obstacles reach into it. The shape, transform and pairs must be put back
// before returning, as the probe lives on the stack.
bool BulletCharacterCtrl::TestFreeSpace(const CharacterBox& box) {
  if (!Placed() || !IsFinite(box.minimum) || !IsFinite(box.maximum) || sweepShape_ == nullptr) return false;
  const float width = box.maximum.x - box.minimum.x;
  const float depth = box.maximum.z - box.minimum.z;
  // Bullet takes half extents, so 0.75 of the width makes a probe 1.5 times as wide as the box.
  btBoxShape probe(btVector3(0.75f * width, (box.maximum.y - box.minimum.y) * 0.5f, 0.75f * depth));
  TakeShape(probe, false);
  const btTransform kept = object_->getWorldTransform();
  object_->setCollisionShape(&probe);
  SetOrigin(Origin() - centerOffset_);
  Dynamics().updateSingleAabb(object_.get());
  // The limits start a quarter of the size outside the box, at the probe's faces when the box is
  // centred, and each obstacle pulls one of them in.
  btVector3 low(box.minimum.x - width * 0.25f, 0.0f, box.minimum.z - depth * 0.25f);
  btVector3 high(box.maximum.x + width * 0.25f, 0.0f, box.maximum.z + depth * 0.25f);
  RefreshContacts();
  const btCollisionObject* const ghost = object_.get();
  ForEachManifold([&](btPersistentManifold& manifold) {
    const bool ghostFirst = manifold.getBody0() == ghost;
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold.getContactPoint(p);
      if (point.getDistance() >= kDeepestBoxContact) continue;
      const btVector3& n = point.m_normalWorldOnB;
      // An obstacle narrows one axis, the one its normal follows most.
      int axis = 0;
      if (std::fabs(n.y()) > std::fabs(n.x())) axis = 1;
      if (std::fabs(n.z()) > std::fabs(n[axis])) axis = 2;
      // Where the obstacle begins, in the probe's axes: the probe's own
      // point lies on its far face, inside the obstacle.
      const btVector3 obstacle = ghostFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
      // The sign tells which side it stands on. For a box from -0.5 to 0.5 the limits start at
      // -0.75 and 0.75; obstacles at 0.6 and -0.3 leave 0.9, less than the width of 1, so it does
      // not fit.
      const float c = object_->getWorldTransform().invXform(obstacle)[axis];
      if (c >= 0.0f) {
        high[axis] = std::min(high[axis], c);
      } else {
        low[axis] = std::max(low[axis], c);
      }
    }
  });
  // Height is left out: contacts with the floor change the y limits, which are not read.
  const bool free = high.x() - low.x() >= width && high.z() - low.z() >= depth;
  // Back to the sweep shape, as every later sweep expects.
  object_->setCollisionShape(sweepShape_);
  // SetOrigin changed both transforms, so both are put back, and the broadphase box is refreshed
  // after them.
  object_->setWorldTransform(kept);
  object_->setInterpolationWorldTransform(kept);
  Dynamics().updateSingleAabb(object_.get());
  // No pair keeps contacts made with the probe.
  Ghost().getOverlappingPairCache()->cleanProxyFromPairs(object_->getBroadphaseHandle(), Dynamics().getDispatcher());
  return free;
}

Vector3 BulletCharacterCtrl::GetImpulses() {
  const ProfilerScope scope("bulletCharGetImp", "zrn::BulletCharacterCtrl::GetImpulses");
  // The default rule uses the plain normal speed and the body's inverse mass, and applies no push
  // during a fall. The call also sends contact events and can start a fall.
  const btVector3 impulse = CollectImpulses(ImpulseRule{});
  return Vector3(impulse.x(), impulse.y(), impulse.z());
}

void BulletCharacterCtrl::QueryImpulses(Vector3& impulse) {
  // A falling character gets zero without looking at its contacts, so no contact events are sent
  // from here.
  impulse = IsFalling() ? Vector3() : GetImpulses();
}

bool BulletCharacterCtrl::EnableGravity(bool enable) {
  gravityEnabled_ = enable;
  // Switching gravity also replaces the layer mask, so a mask of the caller's own has to be set
  // after this call.
  SetInteractionLayer(static_cast<int32_t>(enable ? kGroundLayer : kFreeLayer), -1);
  return gravityEnabled_;
}

void BulletCharacterCtrl::SetInteractionLayer(int32_t mask, int32_t /*child*/) {
  const auto layers = static_cast<uint32_t>(mask);
  // An unchanged mask returns early and spares the footing and the proxy refresh.
  if (layers == record_.layerMask) return;
  record_.layerMask = layers;
  footing_.valid = false;
  // Before Enter there is no proxy to refresh, and the value in the record is enough.
  if (Placed()) world_->RefreshProxy(*object_);
}

int32_t BulletCharacterCtrl::GetInteractionLayer(int32_t /*child*/) const {
  return static_cast<int32_t>(record_.layerMask);
}

}  // namespace zrn

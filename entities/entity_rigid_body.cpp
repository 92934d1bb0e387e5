// The small rigid-body model of entities that move without the physics
// engine's bodies: forces with per-axis friction, impulses, the velocity of
// a body point, contacts with the ground and the objects around and the
// contact forces of free things, the transform a moment ahead, the
// smoothed acceleration, and the placement on the surface below.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_visual_state.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_landscape.h"
#include "src/base_world/physics_controller.h"

namespace {

// Impulses this small (squared) are not worth a step of their own.
constexpr float kNegligibleImpulse = 0.1f;
// The model flags that keep an entity upright: on the surface, keep height.
constexpr uint32_t kUprightSurfaceFlags = 0x900;
// A vertex lower than a candidate base plane by more than this rules it out.
constexpr float kBasePlaneTolerance = 0.01f;
// The base plane's upward component is used as a divisor, so planes standing steeper than this are
// not used for it.
constexpr float kLevelNormal = 0.001f;
// The contact model of free things.
constexpr float kSupportDepth = 0.2f;
// One land contact weighs at most 0.2 * 10 = 2, so two fully sunk ones already reach this total;
// beyond it all are scaled down.
constexpr float kMostWeight = 4.0f;
constexpr float kContactFriction = 15.0f;

// v += a dt, then friction against the motion that never reverses it.
float FrictionStep(float value, float friction, float acceleration, float deltaT) {
  value += acceleration * deltaT;
  // Friction carries the sign of the motion it opposes; with the other sign it would speed the
  // body up, so it is skipped. A value of 1 with friction 30 over 0.05 seconds would lose 1.5 and
  // therefore stops at 0.
  if ((value > 0.0f && friction > 0.0f) || (value < 0.0f && friction < 0.0f)) {
    const float loss = friction * deltaT;
    value = std::fabs(loss) >= std::fabs(value) ? 0.0f : value - loss;
  }
  return value;
}

Vector3 FrictionStep(const Vector3& value, const Vector3& friction, const Vector3& acceleration, float deltaT) {
  return {FrictionStep(value.x, friction.x, acceleration.x, deltaT),
          FrictionStep(value.y, friction.y, acceleration.y, deltaT),
          FrictionStep(value.z, friction.z, acceleration.z, deltaT)};
}

// A general inverse, as a scaled orientation is not undone by its transpose.
Matrix3 Inverse(const Matrix3& orientation) {
  Matrix3 inverse;
  inverse.SetInvertGeneral(orientation);
  return inverse;
}

Matrix3 Transposed(const Matrix3& m) {
  Matrix3 t;
  t.SetTransposed(m);
  return t;
}

// A missing property and one that is not a number both read as 0, so callers cannot tell them from
// a written zero.
float GeometryNumber(const LODShape& shape, const char* name) {
  const RString value = shape.GeometryProperty(name);
  return value.IsEmpty() ? 0.0f : static_cast<float>(std::atof(value.CStr()));
}

bool NamesUprightPlacement(const LODShape& shape) {
  const RString placement = shape.GeometryProperty("placement");
  return strcasecmp(placement.CStr(), "slope") == 0 || strcasecmp(placement.CStr(), "vertical") == 0;
}

// The rotation about the axis of the angular velocity by its length x dt.
Matrix3 TurnOf(const Vector3& angularVelocity, float deltaT) {
  Matrix3 turn;
  turn.SetIdentity();
  const float speed = angularVelocity.Size();
  // Without any turn the identity stays, which also avoids dividing by a zero speed.
  if (speed * deltaT > 0.0f) turn.SetRotationAxis(angularVelocity * (1.0f / speed), speed * deltaT);
  return turn;
}

}  // namespace

// --- model values and state ----------------------------------------------------------------------

Vector3 Entity::CentreOfMassInWorld() const { return GetCenterOfMass(CurrentState()); }

// Momentum is the leading value and angular velocity follows from it, so this has to run after a
// change of momentum or orientation. Without a shape the inertia counts as identity and the
// velocity equals the momentum.
void Entity::RecalculateAngularState() {
  const LODShape* const model = GetShape();
  if (model != nullptr) {
    const Matrix3& orientation = CurrentState().Orientation();
    WorldInvInertia() = orientation * model->invInertia * Transposed(orientation);
  } else {
    WorldInvInertia() = kIdentityMatrix3;
  }
  angVelocity_ = WorldInvInertia() * Momentum();
}

// --- forces ----------------------------------------------------------------------------------------

void Entity::ApplyForces(float deltaT, const Vector3& force, const Vector3& torque, const Vector3& friction,
                         const Vector3& angularFriction, float restForce, bool smooth) {
  EntityVisualState& state = CurrentState();
  const Matrix3& orientation = state.Orientation();
  // Linear friction works along the model's own axes, so the speed, the force and the friction are
  // all brought there and the result is turned back.
  const Matrix3 toModel = Inverse(orientation);
  const float invMass = GetInvMass();
  const Vector3 acceleration = toModel * (force * invMass);
  const Vector3 modelFriction = toModel * (friction * invMass);
  const Vector3 previousSpeed = state.Speed();

  const Vector3 modelSpeed = FrictionStep(toModel * previousSpeed, modelFriction, acceleration, deltaT);
  Vector3 speed = orientation * modelSpeed;
  // The acceleration is recorded before the collected impulses are added, so a sudden hit does not
  // show up in it.
  if (smooth) {
    state.SetAcceleration(SmoothedAcceleration(speed - previousSpeed, deltaT));
  } else {
    state.SetAcceleration(deltaT > 0.0f ? (speed - previousSpeed) * (1.0f / deltaT) : Vector3{});
  }

  // Unlike the linear part, this runs on the vectors as given, without turning them into model
  // axes.
  Momentum() = FrictionStep(Momentum(), angularFriction, torque, deltaT);

  const float factor = GetImpulseFactor();
  // The collected impulses are used up here and must be cleared, or the next step would apply them
  // again. They are not multiplied by the step's length, because they are changes of momentum and
  // not forces.
  speed += impulseForce_ * (invMass * factor);
  Momentum() += impulseTorque_ * factor;
  impulseForce_ = Vector3{};
  impulseTorque_ = Vector3{};
  RecalculateAngularState();

  // The rest force becomes the speed it could take away in one step. With inverse mass 0.01, rest
  // force 200 and a step of 0.05 that is 0.1, and a body slower than this stops instead of
  // creeping.
  const float rest = invMass * restForce * deltaT;
  if (speed.SquaredSize() < rest * rest) speed = Vector3{};
  state.SetSpeed(speed);

  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  const Vector3 up = orientation.Up().Normalized();
  const float spin = up.Dot(angVelocity_);
  // A slow spin about the body's own up axis is stopped too, at half the limit. Momentum is
  // rebuilt from the remaining velocity, since the next RecalculateAngularState would otherwise
  // bring the spin back.
  if (std::fabs(spin) < rest * 0.5f) {
    angVelocity_ -= up * spin;
    Momentum() = (orientation * model->inertia * Transposed(orientation)) * angVelocity_;
  }
}

Vector3 Entity::SmoothedAcceleration(const Vector3& speedChange, float deltaT) {
  if (accelerationRing_ == nullptr) accelerationRing_ = std::make_unique<AccelerationRing>();
  AccelerationRing& ring = *accelerationRing_;
  // The newest sample overwrites the oldest once the ring has gone round.
  ring[accelerationRingIndex_] = AccelerationSample{speedChange, deltaT};
  accelerationRingIndex_ = (accelerationRingIndex_ + 1) % static_cast<int32_t>(ring.size());
  Vector3 change;
  float time = 0.0f;
  for (const AccelerationSample& sample : ring) {
    change += sample.speedChange;
    time += sample.deltaT;
  }
  // Total change over total time, so long steps count for more: changes of 1 in 0.1 seconds and 0
  // in 0.3 seconds give 2.5, not the 5 that averaging the two accelerations would give.
  return time > 0.0f ? change * (1.0f / time) : Vector3{};
}

void Entity::SmoothAcceleration(EntityVisualState& state, const Vector3& previousSpeed, float deltaT) {
  // Feeds the same ring as ApplyForces does when smoothing, so using both in one step files two
  // samples.
  state.SetAcceleration(SmoothedAcceleration(state.Speed() - previousSpeed, deltaT));
}

void Entity::ApplyForcesWithContacts(float deltaT, const Vector3& force, const Vector3& torque,
                                     const EntityContact* contacts, int32_t count) {
  EntityVisualState& state = CurrentState();
  const float invMass = GetInvMass();
  const float mass = GetMass();
  Vector3 speed = state.Speed() + force * (invMass * deltaT);
  Momentum() += torque * deltaT;
  const float factor = GetImpulseFactor();
  speed += impulseForce_ * (invMass * factor);
  Momentum() += impulseTorque_ * factor;
  impulseForce_ = Vector3{};
  impulseTorque_ = Vector3{};
  RecalculateAngularState();
  // Taken after the forces and impulses, so the acceleration set at the end holds only what the
  // contacts changed.
  const Vector3 previousSpeed = speed;
  // PointVelocity reads the speed from the state, so it has to be stored before the contacts are
  // worked through.
  state.SetSpeed(speed);

  if (count > 0 && contacts != nullptr) {
    const Vector3 centre = CentreOfMassInWorld();
    // Depth is used here as a weight, which is what ThingContactForces leaves in it, and not as a
    // length. Weights adding up to more than 1 are scaled back to 1: four of 0.5 become 0.25 each.
    float weights = 0.0f;
    for (int32_t i = 0; i < count; ++i) weights += contacts[i].depth;
    const float scale = weights > 1.0f ? 1.0f / weights : 1.0f;
    // The share of the normal speed taken away in this step: 0.6 at 0.02 seconds, and all of it
    // from a thirtieth of a second on.
    const float k = std::min(deltaT * 30.0f, 1.0f);
    float damping = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
      const EntityContact& contact = contacts[i];
      const Vector3 arm = contact.position - centre;
      // Speed and angular velocity are updated after each contact, so a later contact sees what
      // the earlier ones have already stopped, and the order of the list affects the result.
      Vector3 v = PointVelocity(contact.position);
      if (contact.object != nullptr && contact.object->IsKindOf(NetworkObjectKind::Entity) &&
          (contact.object->ObjectFlags() & kRefreshesGridCell) == 0) {
        // Against another entity only the relative motion counts, so a thing resting on a moving
        // one is carried along by it.
        v -= static_cast<const Entity*>(contact.object)->PointVelocity(contact.position);
      }
      const float vn = v.Dot(contact.normal);
      const Vector3 vt = v - contact.normal * vn;
      const float q = scale * contact.depth;
      const Vector3 normalPart = contact.normal * (vn * q * k);
      // Friction has a fixed size along the sliding direction, whatever the sliding speed, so it
      // could overshoot. Each axis is therefore held to a share of its own sliding speed: weight
      // 0.25 at 0.02 seconds gives 0.075, but sliding at 0.2 along x allows only 0.05.
      Vector3 frictionPart = vt.Normalized() * (q * kContactFriction * deltaT);
      const float limit = std::min(q, 1.0f);
      for (int axis = 0; axis < 3; ++axis) {
        const float most = std::fabs(vt[axis] * limit);
        frictionPart[axis] = std::clamp(frictionPart[axis], -most, most);
      }
      Vector3 change = normalPart + frictionPart;
      // An impulse away from the centre also turns the body, so the touched point may change speed
      // by more than was asked for. The impulse is then scaled down: a wanted change of 0.2 that
      // would give 0.5 is multiplied by 0.4.
      const Vector3 response = ImpulseResponse(contact.position, change * mass);
      const float changeSize = change.Size();
      const float responseSize = response.Size();
      if (responseSize > changeSize && responseSize > 0.0f) change = change * (changeSize / responseSize);
      speed -= change;
      // The impulse acts against the point's motion, hence the minus here and for the speed above.
      Momentum() -= arm.Cross(change * mass);
      angVelocity_ = WorldInvInertia() * Momentum();
      state.SetSpeed(speed);
      damping += q * deltaT;
    }
    damping = std::min(damping, 1.0f);
    // Contacts also drain rotation, by their total weight times the step: full weight at 0.02
    // seconds takes 2 percent. The limit of 1 keeps a long step from reversing the spin.
    Momentum() = Momentum() * (1.0f - damping);
    angVelocity_ = WorldInvInertia() * Momentum();
  }
  state.SetSpeed(speed);
  state.SetAcceleration(deltaT > 0.0f ? (speed - previousSpeed) * (1.0f / deltaT) : Vector3{});
}

// --- impulses --------------------------------------------------------------------------------------

void Entity::ApplyImpulse(const Vector3& force, const Vector3& torque) {
  if (IsLocal()) OnImpulse(force, torque);
  CurrentState().SetSpeed(CurrentState().Speed() + force * GetInvMass());
  Momentum() += torque;
  angVelocity_ = WorldInvInertia() * Momentum();
}

// Only the part of the impulse that acts across the arm from the centre of mass turns the body;
// one aimed straight through the centre changes just the speed.
void Entity::ApplyImpulseAtPoint(const Vector3& impulse, const Vector3& point) {
  CurrentState().SetSpeed(CurrentState().Speed() + impulse * GetInvMass());
  Momentum() += (point - CentreOfMassInWorld()).Cross(impulse);
  angVelocity_ = WorldInvInertia() * Momentum();
}

// Takes the collected impulses in full, without the impulse factor that ApplyForces uses, and with
// the world inertia as it was last worked out.
void Entity::ApplyAccumulatedImpulses() {
  CurrentState().SetSpeed(CurrentState().Speed() + impulseForce_ * GetInvMass());
  Momentum() += impulseTorque_;
  angVelocity_ = WorldInvInertia() * Momentum();
  impulseForce_ = Vector3{};
  impulseTorque_ = Vector3{};
}

void Entity::AddImpulse(const Vector3& force, const Vector3& torque) {
  if ((ObjectFlags() & kRefreshesGridCell) != 0) return;
  // A single non-finite impulse would stay in the running sums and spoil everything added later,
  // so it is turned away here.
  if (!force.IsFinite() || !torque.IsFinite()) return;
  // Dropped only when both parts are small. A force of 0.3 has a squared size of 0.09 and is
  // ignored if the torque is small as well; such impulses are not summed up until they matter.
  if (force.SquaredSize() < kNegligibleImpulse && torque.SquaredSize() < kNegligibleImpulse) return;
  DoAddImpulse(force, torque);
}

// Makes none of the checks of AddImpulse; a direct caller has to bring finite values. With a
// physics body the sums are handed over whole, including anything collected before the body
// existed.
void Entity::DoAddImpulse(const Vector3& force, const Vector3& torque) {
  OnImpulse(force, torque);
  impulseForce_ += force;
  impulseTorque_ += torque;
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body == nullptr) return;
  // The body takes the impulse at once; nothing stays for the own model.
  body->ApplyImpulse(impulseForce_, true);
  body->ApplyTorque(impulseTorque_);
  impulseForce_ = Vector3{};
  impulseTorque_ = Vector3{};
}

void Entity::AddOrApplyImpulse(const Vector3& force, const Vector3& torque) {
  if (!IsLocal()) AddImpulse(force, torque);
  ApplyImpulse(force, torque);
}

// The state's speed is taken as that of the centre of mass; the turn adds the angular velocity
// crossed with the arm to the point.
Vector3 Entity::PointVelocity(const Vector3& point) const {
  return CurrentState().Speed() + angVelocity_.Cross(point - CentreOfMassInWorld());
}

// Gives the change in the point's velocity without applying anything: the impulse over the mass,
// plus the turn it would cause, seen at the same point.
Vector3 Entity::ImpulseResponse(const Vector3& point, const Vector3& impulse) const {
  const Vector3 arm = point - CentreOfMassInWorld();
  return impulse * GetInvMass() + (InvAngInertia() * arm.Cross(impulse)).Cross(arm);
}

// --- contacts --------------------------------------------------------------------------------------

void Entity::GatherContacts(std::vector<EntityContact>& out, const Matrix4& transform, float above,
                            bool skipObjects) {
  ObjectLandscape& landscape = CurrentObjectLandscape();
  ObjectVisualState placed;
  placed.SetTransformDetect(transform);
  // Cleared even when objects are skipped, so the flag speaks only of this call. SmoothRemoteState
  // reads it and takes a received state whole while an object is touched.
  objectContact_ = false;
  if (!skipObjects) {
    CollisionBuffer collisions;
    landscape.ObjectCollision(collisions, *this, placed, false, false);
    for (const CollisionResult& record : collisions) {
      // A contact without an object gives nothing to measure relative motion against, so it is
      // left out and does not set the flag.
      if (record.object == nullptr) continue;
      // The records point into the object; a contact's normal points out
      // of the surface touched.
      out.push_back(EntityContact{record.position, -record.normal, record.under, kObjectContact, record.object});
      objectContact_ = true;
    }
  }
  landContact_ = false;
  waterContact_ = false;
  std::vector<GroundTouch> touches;
  // Contacts are appended to the caller's list, which is not emptied here, with ground and water
  // after the objects.
  landscape.GroundCollision(touches, *this, placed, above);
  for (const GroundTouch& touch : touches) {
    const int32_t type = touch.water ? kWaterContact : kGroundContact;
    // A surface rising by slopeX and slopeZ has the normal (-slopeX, 1, -slopeZ) before scaling: a
    // slope of 1 along x gives about (-0.71, 0.71, 0).
    out.push_back(EntityContact{touch.position, Vector3(-touch.slopeX, 1.0f, -touch.slopeZ).Normalized(), touch.depth,
                                type, nullptr});
    if (touch.water) {
      waterContact_ = true;
    } else {
      landContact_ = true;
    }
  }
}

void Entity::ThingContactForces(const EntityContact* contacts, int32_t count, std::vector<EntityContact>& out,
                                const Matrix4& transform, Vector3& offset, Vector3& force, Vector3& torque) const {
  // The three sums start afresh with each call, while the resulting contacts are added to whatever
  // the list already holds.
  offset = Vector3{};
  force = Vector3{};
  torque = Vector3{};
  const LODShape* const model = GetShape();
  float weightSum = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    if (contacts[i].type != kWaterContact) weightSum += std::min(std::max(contacts[i].depth, 0.0f), kSupportDepth) * 10;
  }
  // Water is left out of this total as it carries by lift and not by support. Three contacts sunk
  // 0.2 or deeper weigh 2 each, 6 in all, so each is scaled to about 1.33.
  const float weightScale = weightSum > kMostWeight ? kMostWeight / weightSum : 1.0f;
  const Vector3 centre = transform.TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});
  const float mass = GetMass();
  const float scale = std::sqrt(std::max(transform.orientation.MeanSquaredScale(), 0.0f));
  const float volume = model != nullptr ? GeometryNumber(*model, kBuoyancyVolumeProperty) : 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const EntityContact& contact = contacts[i];
    // The push out gathered so far is taken off the depth, so contacts with the same normal do not
    // lift the thing twice. After a ground contact of 0.5 has moved it by 0.3, a second of 0.4
    // counts as only 0.1 deep.
    const float h = contact.depth - std::max(offset.Dot(contact.normal), 0.0f);
    if (h < 0.0f) continue;
    EntityContact result = contact;
    if (contact.type == kWaterContact) {
      const float b = model != nullptr ? scale * model->boundingSphere : 0.0f;
      // Written this way round so that a radius that is not a number is skipped as well; it is a
      // divisor below.
      if (!(b > 0.0f)) continue;
      // A model that gives no volume floats on nothing.
      if (volume > 0.0f) {
        // Depth beyond the bounding radius adds no more lift. Radius 1, depth 0.5 and volume 2
        // give 2500 along the normal.
        const Vector3 lift = contact.normal * (std::min(b, h) * b * b / volume * 10000.0f);
        force += lift;
        torque += (contact.position - centre).Cross(lift);
      }
      // From here on the depth of the result is a weight from 0 to 1, the form
      // ApplyForcesWithContacts expects. Water reaches full weight at an eighth of the radius.
      result.depth = std::min(h * 8.0f / b, 1.0f);
    } else {
      const float w = std::min(std::max(contact.depth, 0.0f), kSupportDepth) * 10.0f * weightScale;
      // Only the depth beyond kSupportDepth is pushed out. The rest is left in place so that the
      // thing keeps touching and stays supported instead of hopping.
      if (h > kSupportDepth) offset += contact.normal * (h - kSupportDepth);
      const Vector3 support = contact.normal * (mass * w * 10.0f);
      force += support;
      // The arm runs from the centre of mass of the transform passed in, which need not be the
      // current one.
      torque += (contact.position - centre).Cross(support);
      result.depth = std::min(w, 1.0f);
    }
    out.push_back(result);
  }
}

Matrix4 Entity::PredictTransform(float deltaT) const {
  const EntityVisualState& state = CurrentState();
  const Matrix3 turn = TurnOf(angVelocity_, deltaT);
  const Vector3 centre = CentreOfMassInWorld();
  Matrix4 predicted;
  predicted.orientation = turn * state.Orientation();
  const Vector3 movedCentre = centre + state.Speed() * deltaT;
  // The body turns about its centre of mass, not its origin, so the origin is found again by
  // turning its offset from the centre. The state itself is not changed.
  predicted.position = movedCentre - turn * (centre - state.Position());
  return predicted;
}

// --- placement -------------------------------------------------------------------------------------

BasePlane LowestPlane(const LODShape& model) {
  BasePlane plane;
  const Shape* const geometry = model.LevelShape(model.geometryLevel);
  const Shape* const contact = model.LevelShape(model.landContactLevel);
  // Geometry is preferred, but only once it is loaded; until then the land contact points stand in
  // for it.
  const Shape* const source = geometry != nullptr && geometry->HasData() ? geometry : contact;
  if (source == nullptr || !source->HasData() || source->Data()->positions.Size() == 0) {
    // Without any points the bottom of the bounding box serves as the plane.
    plane.distance = -model.minMax[0].y;
    return plane;
  }
  const AutoArray<Vector3>& points = source->Data()->positions;
  int32_t lowest = 0;
  for (int32_t i = 1; i < points.Size(); ++i) {
    if (points[i].y < points[lowest].y) lowest = i;
  }
  const Vector3 l = points[lowest];
  plane.distance = -l.y;
  // Only loaded geometry with at least three points can give a tilted plane; otherwise the plane
  // stays at the height of the lowest point.
  if (source != geometry || points.Size() <= 2) return plane;
  // The vertex reached from the lowest one by the flattest rise.
  int32_t flattest = -1;
  float flattestSlope = 0.0f;
  for (int32_t i = 0; i < points.Size(); ++i) {
    const Vector3 d = points[i] - l;
    const float across = std::sqrt(d.x * d.x + d.z * d.z);
    // Points straight above the lowest one, and that one itself, have no slope to compare.
    if (!(across > 0.0f)) continue;
    const float slope = d.y / across;
    if (flattest < 0 || slope < flattestSlope) {
      flattest = i;
      flattestSlope = slope;
    }
  }
  if (flattest < 0) return plane;
  const Vector3 m = points[flattest];
  // Every further vertex is tried as the third corner of a plane through the first two. The one
  // facing most nearly upwards wins, provided that no vertex lies below it.
  float bestUp = -1.0f;
  for (int32_t i = 0; i < points.Size(); ++i) {
    if (i == lowest || i == flattest) continue;
    Vector3 normal = (m - l).Cross(points[i] - l);
    // Three points on one line span no plane.
    if (normal.Normalize() == 0.0f) continue;
    // The order of the corners decides which way the cross product points, so it is turned to face
    // up before comparing.
    if (normal.y < 0.0f) normal = -normal;
    // Tested before the pass over all the vertices, so that costly check runs only for planes that
    // could win.
    if (!(normal.y > bestUp)) continue;
    const float d = -normal.Dot(l);
    bool below = false;
    for (int32_t j = 0; j < points.Size() && !below; ++j) below = normal.Dot(points[j]) + d < -kBasePlaneTolerance;
    if (below) continue;
    bestUp = normal.y;
    plane.normal = normal;
    plane.distance = d;
  }
  return plane;
}

const BasePlane& EntityType::ModelBasePlane(const LODShape& model) const {
  // The cache holds one model, recognised by its address. The returned reference points at that
  // single slot, so a call with another model changes what an earlier caller still refers to.
  if (basePlaneModel_ == &model) return basePlane_;
  basePlane_ = LowestPlane(model);
  // Kept only once the geometry it comes from is in memory.
  const Shape* const geometry = model.LevelShape(model.geometryLevel);
  basePlaneModel_ = geometry == nullptr || geometry->HasData() ? &model : nullptr;
  return basePlane_;
}

BasePlane Entity::ModelBasePlane(const LODShape& model) const {
  const EntityType* const type = GetEntityType();
  // Only the type's own shape goes through the cache; another shape would push it out, and is
  // worked out on each call.
  if (type != nullptr && type->GetShape() == &model) return type->ModelBasePlane(model);
  return LowestPlane(model);
}

Vector3 Entity::GetLowestPoint() const {
  const LODShape* const model = GetShape();
  if (model == nullptr) return {};
  // The base class is named explicitly because this class's GetLandContactOffset calls this method
  // again and would never return.
  if ((ObjectFlags() & kRefreshesGridCell) != 0) return Object::GetLandContactOffset();
  const BasePlane plane = ModelBasePlane(*model);
  if (std::fabs(plane.normal.y) <= kLevelNormal) return {};
  // The point where the base plane crosses the model's vertical axis, not a vertex: an upward
  // component of 0.8 and distance 0.4 give -0.5.
  return {0.0f, -plane.distance / plane.normal.y, 0.0f};
}

Vector3 Entity::GetLandContactOffset() const { return GetLowestPoint(); }

void Entity::PlaceOnSurface(Matrix4& transform, bool ignoreWater) const {
  const LODShape* const model = GetShape();
  if (model == nullptr || !transform.IsFinite()) return;
  ObjectLandscape& landscape = CurrentObjectLandscape();
  const float x = transform.position.x;
  const float z = transform.position.z;
  float sx = 0.0f;
  float sz = 0.0f;
  // Only x and z of the transform are used to find the surface; its height is replaced.
  const float surface = ignoreWater ? landscape.RoadSurfaceY(x, z, &sx, &sz, nullptr, 0, this)
                                    : landscape.RoadSurfaceYAboveWater(x, z, &sx, &sz, nullptr, 0, this);
  const EntityType* const type = GetEntityType();
  const bool upright = (model->special & kUprightSurfaceFlags) != 0 || NamesUprightPlacement(*model) ||
                       (type != nullptr && type->Placement() == TypePlacement::Vertical);
  const Vector3 up = upright ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(-sx, 1.0f, -sz).Normalized();
  const Vector3 surfacePoint(x, surface, z);
  Vector3 direction = transform.orientation.Direction();
  // Within about 2.6 degrees of the up vector the direction says nothing about heading, so the
  // thing's own up axis, reversed, takes its place.
  if (std::fabs(direction.Normalized().Dot(up)) > 0.999f) direction = transform.orientation.Up() * -1.0f;
  Matrix3 facing;
  facing.SetUpAndDirection(up, direction);
  if ((ObjectFlags() & kRefreshesGridCell) != 0) {
    transform.orientation = facing;
    // These objects are not tilted by a base plane; the model's own offset property sets their
    // height along the facing's up axis.
    transform.position = surfacePoint + facing * Vector3(0.0f, GeometryNumber(*model, kGroundOffsetProperty), 0.0f);
    return;
  }
  // The model's base plane brought onto the up vector, the direction kept.
  const BasePlane base = ModelBasePlane(*model);
  Matrix3 baseFrame;
  baseFrame.SetUpAndDirection(base.normal, Vector3(0.0f, 0.0f, 1.0f));
  // The transpose first brings the base plane's normal to the vertical, then the facing brings
  // that onto the chosen up vector. Both are applied to model points, so the order of the product
  // matters.
  transform.orientation = facing * Transposed(baseFrame);
  // Needs the new orientation: the turned lowest point plus this position falls exactly on the
  // surface point.
  transform.position = surfacePoint - transform.orientation * GetLowestPoint();
}

// --- the physics body --------------------------------------------------------------------------------

void EntityAI::SetPhysicsVelocity(const Vector3& direction, float speed) {
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body == nullptr) return;
  body->SetActive(1);
  // The direction is not normalised here, so the resulting speed is its length times the given
  // speed.
  body->SetVelocity(direction * speed);
}

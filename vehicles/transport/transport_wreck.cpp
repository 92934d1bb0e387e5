// The rigid-body step of a wreck: a crewed vehicle that no longer runs its
// own drive or flight model falls, touches the ground, water and objects,
// and comes to rest.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/profiler/profiler.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_visual_state.h"
#include "entities/entity_world.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/collision_buffer.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_contact_bodies.h"
#include "vehicles/transport/wreck_contact_forces.h"
#include "objects/object_damage.h"
#include "objects/object_keys.h"
#include "src/physics/car_collisions_contact_resolver.h"

namespace transport_wreck {
namespace {

constexpr float kGravity = 9.8066f;
// Compared with the y of the up vector: below 0.3 the vehicle leans more than about 72 degrees
// from upright.
constexpr float kOverturnedUp = 0.3f;
constexpr float kMovingSquared = 0.1f;
constexpr float kGroundOffset = 0.05f;
constexpr float kMaxPenetration = 0.2f;
constexpr float kMovableMass = 10.0f;
// Squared rest speeds with and without a driver.
constexpr float kRestWithDriver = 0.49f;
constexpr float kRestWithout = 1.44f;

bool IsPerson(const Object& object) { return object.IsKindOf(NetworkObjectKind::Person); }
// Entities that belong to the map count as static, so they are resolved in the second contact
// pass.
bool IsMovable(const Object& object) {
  return object.IsKindOf(NetworkObjectKind::Entity) && !object.IsStaticMapObject();
}

// The land-contact level's point count; 0 without one.
int32_t LandContactPoints(const LODShape* model) {
  if (model == nullptr || model->landContactLevel < 0) return 0;
  const Shape* const level = model->LevelShape(model->landContactLevel);
  return level != nullptr ? level->VertexCount() : 0;
}

// Ground contacts of the state, and its object records up to the cap.
void QueryContacts(Landscape* landscape, const Transport& wreck, const ObjectVisualState& state, float bump,
                   bool checkObjects, GroundContactBuffer& ground, CollisionBuffer& objects) {
  // Both buffers are emptied before the landscape check, so without a landscape the caller sees no
  // contacts instead of those of an earlier query.
  ground.Clear();
  objects.Clear();
  if (landscape == nullptr) return;
  landscape->GroundCollision(ground, wreck, state, kGroundOffset, bump, false, true);
  if (checkObjects) {
    landscape->ObjectCollision(objects, wreck, state, false, false);
    if (objects.Size() > Transport::kMaxWreckObjectRecords) objects.Truncate(Transport::kMaxWreckObjectRecords);
  }
}

// The step's crash sound, unless one waits or its time has not come:
// the strongest of the ground approach, the object impulse and a fast
// splash, an object crash told apart by what the buffer holds.
void ChooseWreckCrashSound(Transport& wreck, const WreckContactForces& forces, float objectSpeed,
                           const CollisionBuffer& objects) {
  // A kind other than 0 means a sound is still waiting, and it is not replaced even by a stronger
  // crash.
  if (wreck.crashSoundKind != 0 || CurrentEntityWorld().GetGameTime().Milliseconds() <= wreck.crashSoundTime) return;
  const float a = forces.GroundApproach();
  const float b = objectSpeed;
  const float c = forces.WaterSpeedSquared();
  int32_t kind = 0;
  float volume = 0.0f;
  // Kind 1 is the ground, 2 the water and 3 an object still to be told apart. With a = 3, b = 5
  // and c = 4 the object wins, with kind 3 and volume 5.
  if (a > b) {
    kind = a > c ? 1 : 2;
    volume = a > c ? a : c;
  } else {
    kind = b > c ? 3 : 2;
    volume = b > c ? b : c;
  }
  // Kind 3 never leaves this function: it becomes 4 for trees, 5 for buildings, 6 for vehicles, or
  // 0 when the buffer holds none of them. The counts are of contact records, so one object touched
  // at three points counts three times. Ties fall to the later kind: two tree and two vehicle
  // records give 6.
  if (kind == 3) {
    int32_t trees = 0;
    int32_t buildings = 0;
    int32_t vehicles = 0;
    for (int32_t i = 0; i < objects.Size(); ++i) {
      if (objects[i].object == nullptr) continue;
      const DestructType type = objects[i].object->GetDestructType();
      trees += type == DestructType::Tree ? 1 : 0;
      buildings += type == DestructType::Building ? 1 : 0;
      vehicles += type == DestructType::Engine || type == DestructType::Wreck ? 1 : 0;
    }
    if (trees == 0 && buildings == 0 && vehicles == 0) {
      kind = 0;
    } else if (trees > buildings) {
      kind = trees > vehicles ? 4 : 6;
    } else {
      kind = buildings > vehicles ? 5 : 6;
    }
  }
  // A strength of 5 gives volume 0.5 and anything from 10 up gives 1.
  volume = std::clamp(volume * 0.1f, 0.0f, 1.0f);
  // Written as a negated comparison so that a volume that is no number also ends as silence.
  if (!(volume >= 0.01f)) {
    kind = 0;
    volume = 0.0f;
  }
  wreck.crashSoundKind = kind;
  wreck.crashSoundVolume = volume;
}

}  // namespace
}  // namespace transport_wreck

// Runs the common vehicle step, then, while the wreck moves, predicts its next transform, pushes
// it out of deep contacts, gathers forces from objects, ground and water, moves the state, limits
// its energy and hands the forces to ApplyForces. The last part decides whether the wreck may come
// to rest. A wreck that is not moving skips all of this and has its speeds and impulses cleared.
void Transport::SimulateWreck(float deltaT, int32_t importance) {
  using namespace transport_wreck;
  TransportVisualState& state = TransportState();
  SetUpsideDown(state.Orientation().Up().y < kOverturnedUp);
  // The qualified call rules out virtual dispatch, so an override in a derived class is not
  // entered from here.
  Transport::Simulate(deltaT, importance);
  if (state.Speed().SquaredSize() > kMovingSquared || AngularVelocity().SquaredSize() > kMovingSquared) WakeUp();
  // The sum of two squared lengths is above zero as soon as either the force or the torque is not
  // zero.
  if (ImpulseForce().SquaredSize() + ImpulseTorque().SquaredSize() > 0.0f) {
    WakeUp();
    DamageOnImpulse(this, ImpulseForce().Size(), Vector3(0.0f, 0.0f, 0.0f));
  }
  if (!IsMoving()) {
    ClearImpulses();
    state.SetModelSpeed(Vector3(0.0f, 0.0f, 0.0f));
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
  }
  // Read before the impulses are applied further down. It stays true only for a step without
  // outside impulses or movable objects touched, and the energy limit below depends on that.
  bool isolated = ImpulseForce() == Vector3(0.0f, 0.0f, 0.0f) && ImpulseTorque() == Vector3(0.0f, 0.0f, 0.0f);
  if (IsMoving()) {
    const ProfilerScope scope("carCD", "Transport::SimulateWreck");
    const LODShape* const model = GetShape();
    const float mass = GetMass();
    // Contacts are tested on a separate state, so the current one keeps the old transform until
    // the turrets and the energy check have used it.
    const Ref<ObjectVisualState> predicted = state.Clone();
    predicted->SetTransform(PredictTransform(deltaT));

    Landscape* const landscape = CurrentLandscape();
    const bool checkObjects = importance <= 1 && IsLocal();
    // Grows with forward or backward speed and shrinks with mass, up to 1: a mass of 10000 at
    // speed 10 gives 0.2 * 10 / 4 = 0.5.
    const float bump =
        mass > 0.0f ? std::min(4000.0f / mass / 2.0f * std::fabs(state.ModelSpeed().z) / 4.0f, 1.0f) : 1.0f;
    GroundContactBuffer ground;
    CollisionBuffer objects;
    QueryContacts(landscape, *this, *predicted, bump, checkObjects, ground, objects);

    // Out of contacts deeper than the penetration allowed, at once.
    Vector3 push(0.0f, 0.0f, 0.0f);
    int32_t pushes = 0;
    for (const GroundContact& contact : ground) {
      // Water never pushes the wreck out, and ground contacts up to 0.2 deep are left to the
      // contact forces.
      if (contact.under <= kMaxPenetration || contact.water != 0) continue;
      const Vector3 n = Vector3(-contact.slopeX, 1.0f, -contact.slopeZ).Normalized();
      // On flat ground a depth of 0.5 pushes up by 0.3. On a slope of 1 the factor n.y is about
      // 0.71, so the push along the normal is about 0.21.
      push += n * ((contact.under - kMaxPenetration) * n.y);
      ++pushes;
    }
    // The loop has no step of its own: it advances past each run of neighbouring records that
    // share an object, and only the deepest record of a run pushes.
    for (int32_t k = 0; checkObjects && k < objects.Size();) {
      Object* const object = objects[k].object;
      if (object == nullptr || IsPerson(*object)) {
        ++k;
        continue;
      }
      int32_t deepest = k;
      int32_t end = k;
      for (; end < objects.Size() && objects[end].object == object; ++end) {
        if (objects[end].under > objects[deepest].under) deepest = end;
      }
      // Objects with a mass below 10 never move the wreck here; the force passes below skip them
      // too.
      if (objects[deepest].under > kMaxPenetration && object->GetMass() >= kMovableMass) {
        push -= objects[deepest].normal * (objects[deepest].under - kMaxPenetration);
        ++pushes;
      }
      k = end;
    }
    if (pushes > 0) {
      Matrix4 moved = predicted->Transform();
      // The mean of the pushes is used, so many contacts on one side do not add up: upward pushes
      // of 0.3 and 0.1 move the wreck by 0.2.
      moved.position += push * (1.0f / static_cast<float>(pushes));
      predicted->SetTransform(moved);
      // The first contacts belong to the transform before the push, so they are gathered again for
      // the new one.
      QueryContacts(landscape, *this, *predicted, bump, checkObjects, ground, objects);
    }

    const WreckPointScales scales = WreckPointScalesOf(LandContactPoints(model));
    WreckBody body;
    body.mass = mass;
    body.orientation = state.Orientation();
    // Comes before the speeds and momentum are copied into the body, so that the contact forces
    // work with whatever the impulses changed.
    ApplyAccumulatedImpulses();
    body.speed = state.Speed();
    body.modelSpeed = state.Orientation().Transform(state.Speed());
    body.angularVelocity = AngularVelocity();
    body.angularMomentum = AngularMomentum();
    body.centreOfMass = predicted->Transform().TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});
    body.predictedUp = predicted->Transform().orientation.Up();
    body.pointScale = scales.point;
    body.waterScale = scales.water;
    WreckContactForces forces(body);
    float objectImpulses = 0.0f;

    if (deltaT > 0.0f) {
      const EntityAIType* const type = GetAIType();
      const float typeSpeed = type != nullptr ? type->Values().maxSpeed / 3.6f : 0.0f;
      // With a top speed of 72 in the type's values, typeSpeed is 20 and the limit 2.8, or 1.68
      // backwards. The cap of 5 takes over above roughly 129.
      const float limit = std::min(5.0f, 0.14f * typeSpeed);
      const Vector3& v = body.modelSpeed;
      body.clampedModelSpeed = Vector3(std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit),
                                       std::clamp(v.z, -0.6f * limit, limit));
      SetObjectContact(false);
      std::vector<TouchPoint> touch;
      std::vector<zrn::VehicleTouch> touches;
      EntityContactBody self(*this);
      // Movable objects first, then the static ones.
      for (int pass = 0; checkObjects && pass < 2; ++pass) {
        for (int32_t k = 0; k < objects.Size();) {
          Object* const object = objects[k].object;
          // Each pass skips the objects of the other one, so an object is handled in just one of
          // them.
          if (object == nullptr || object->GetMass() < kMovableMass || IsMovable(*object) != (pass == 0)) {
            ++k;
            continue;
          }
          SetObjectContact(true);
          int32_t end = k;
          while (end < objects.Size() && objects[end].object == object) ++end;
          if (pass == 0) {
            // A movable object can bring energy into the wreck, so the energy limit is not applied
            // for this step.
            isolated = false;
            if (object->IsKindOf(NetworkObjectKind::Transport)) {
              auto& other = static_cast<Transport&>(*object);
              // A vehicle at rest has to be woken, since it is about to be pushed.
              if (!other.IsMoving()) other.WakeUp();
            }
          }
          if (IsPerson(*object)) {
            touch.clear();
            for (int32_t i = k; i < end; ++i) {
              touch.push_back(TouchPoint{objects[i].position, -objects[i].normal, object, objects[i].component});
            }
            ResolveContactImpulse(touch.data(), 0, static_cast<int32_t>(touch.size()), objectImpulses);
          } else {
            touches.clear();
            for (int32_t i = k; i < end; ++i) {
              touches.push_back(zrn::VehicleTouch{objects[i].position, -objects[i].normal, nullptr});
            }
            EntityContactBody movable(static_cast<Entity&>(*object));
            StaticObjectContactBody still(*object, *this);
            zrn::ContactBody& other = pass == 0 ? static_cast<zrn::ContactBody&>(movable) : still;
            // The touches point to bodies local to this block, so they are valid only until the
            // object is done; the list is cleared before it is filled again.
            for (zrn::VehicleTouch& t : touches) t.touched = &other;
            const DestructType kind = object->GetDestructType();
            const bool breakable = pass == 1 && (kind == DestructType::Tree || kind == DestructType::Tent ||
                                                 kind == DestructType::Man);
            if (breakable) {
              const float strength = object->GetInvArmor() * object->GetInvMass() * 5.0f;
              // The impulse the object withstands, which falls as its inverse armour and inverse
              // mass rise: 0.01 and 0.001 give a strength of 0.00005 and a limit of 20000.
              const float maxImpulse = strength > 0.0f ? 1.0f / strength : 0.0f;
              zrn::CarCollisionsResolverMaxImpulse resolver;
              resolver.Setup(self, touches, 0, touches.size(), maxImpulse);
              resolver.Solve();
              // Reaching the limit means the object gave way, so it takes full damage. Its impulse
              // still counts towards the crash sound.
              if (resolver.TotalImpulse() >= maxImpulse) {
                DoDamageResult broken;
                broken.damage = 1.0f;
                object->ApplyDamageResult(broken, this, nullptr, HitContext{});
              }
              objectImpulses += resolver.TotalImpulse();
            } else {
              zrn::CarCollisionsContactResolver resolver;
              resolver.Setup(self, touches, 0, touches.size());
              resolver.Solve();
              objectImpulses += resolver.TotalImpulse();
            }
          }
          for (int32_t i = k; i < end; ++i) {
            WreckObjectContact contact;
            contact.position = objects[i].position;
            contact.push = -objects[i].normal;
            contact.depth = objects[i].under;
            contact.otherMass = object->GetMass();
            if (IsPerson(*object)) {
              contact.other = WreckObjectContact::Other::Person;
            } else if (pass == 0) {
              contact.other = WreckObjectContact::Other::Movable;
              // Only movable objects other than persons pass their velocity at the contact point;
              // for the rest the contact keeps its default.
              contact.otherVelocity = static_cast<const Entity&>(*object).PointVelocity(contact.position);
            }
            forces.AddObjectContact(contact, objects.Size());
          }
          k = end;
        }
      }
      // Both flags are set anew from this step's contacts, and the rest test at the end reads
      // them.
      SetLandContact(false);
      SetWaterContact(false);
      UpdateGroundSurface(ground);
      for (const GroundContact& contact : ground) {
        // The query reaches a little above the surface, so points that do not touch yet come back
        // with a negative depth. A depth of 0 counts as contact.
        if (contact.under < 0.0f) continue;
        WreckGroundContact point;
        point.position = contact.position;
        point.depth = contact.under;
        point.slopeX = contact.slopeX;
        point.slopeZ = contact.slopeZ;
        if (contact.surface != nullptr && contact.surface->Surface() != nullptr) {
          point.surfaceRoughness = contact.surface->Surface()->rough;
        }
        if (contact.water != 0) {
          SetWaterContact(true);
          forces.AddWaterContact(point);
        } else {
          SetLandContact(true);
          forces.AddGroundContact(point);
        }
      }
      forces.Finish();
      if (IsLocal()) {
        lastContactSpeed = forces.GroundApproach();
        // Impulse times inverse mass is a change of speed, which can be set against the ground
        // approach: 4000 on a mass of 2000 gives 2.
        ChooseWreckCrashSound(*this, forces, objectImpulses * GetInvMass(), objects);
      }
    }

    const Matrix4 before = state.Transform();
    const float oldHeight = before.position.y;
    // Needs both the old and the new transform, so it runs before the state is moved.
    TurretsUpdate(before, predicted->Transform());
    state.SetTransform(predicted->Transform());
    const float kinetic = 0.5f * mass * state.Speed().SquaredSize() + 0.5f * AngularMomentum().Dot(AngularVelocity());
    // Potential energy is counted from the height before this step, which is why lastEnergy holds
    // no height term.
    const float potential = mass * (state.Position().y - oldHeight) * kGravity;
    const float spring = forces.SpringEnergy();
    // Contact springs must not create energy. If the last and this step were both isolated and the
    // sum has grown, the motion is cut to what is left of the last step's energy.
    if (lastInContact && isolated && potential + kinetic + spring > lastEnergy) {
      const float allowed = lastEnergy - potential - spring;
      if (allowed > 0.0f && kinetic > 0.0f) {
        // Kinetic energy goes with the square of speed, hence the root. With lastEnergy 1000,
        // potential 100, no spring energy and kinetic 3600, 900 is allowed and the speed is
        // halved.
        const float scale = std::sqrt(allowed / kinetic);
        state.SetSpeed(state.Speed() * scale);
        SetAngularMomentum(AngularMomentum() * scale);
      } else {
        state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
        ClearAngularMotion();
      }
    }
    // Computed again because the speeds may just have been scaled. This step's forces are applied
    // afterwards, so their work first shows in the next step's sum.
    lastEnergy = 0.5f * mass * state.Speed().SquaredSize() + 0.5f * AngularMomentum().Dot(AngularVelocity()) + spring;
    lastInContact = isolated;
    ApplyForces(deltaT, forces.Force(), forces.Torque(), forces.Friction(), forces.FrictionTorque(), 0.0f, false);

    // A speed or an energy that is no number would only grow: the wreck
    // stays where it is, at rest.
    const bool finite = state.Speed().IsFinite() && AngularVelocity().IsFinite() && std::isfinite(lastEnergy);
    // Squared speeds: the wreck may rest below 0.7 with a driver and below 1.2 without one. The
    // squared angular speed must also be below 0.3 of the same value.
    const float rest = Driver() != nullptr ? kRestWithDriver : kRestWithout;
    if (!finite) {
      // Falls back to the transform from before the step, since a position that is no number could
      // not be simulated further.
      if (!state.Transform().IsFinite()) state.SetTransform(before);
      state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
      ClearAngularMotion();
      lastEnergy = 0.0f;
      // Turns the energy limit off for the next step, which would otherwise be measured against
      // the zero just stored.
      lastInContact = false;
      Stop();
    } else if (IsOnLand() && !IsInWater() && state.Speed().SquaredSize() < rest &&
               AngularVelocity().SquaredSize() < 0.3f * rest) {
      StopWhenIdle();
    } else {
      WakeUp();
    }
    state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
  }
  // Runs for a resting wreck too, as it stands outside the moving branch.
  UpdateFlagProxy(deltaT, importance);
}

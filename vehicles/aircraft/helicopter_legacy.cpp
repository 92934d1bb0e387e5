// The helicopter's legacy flight model, chosen by the engine parameter
// "oldheli": instead of handing its push to a rigid body it adds the
// airframe's drag, the gusting wind and gravity, meets objects, the ground
// and the sea at the predicted transform, takes crash and water damage and
// integrates the motion itself.

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/helicopter.h"

namespace helicopter_legacy {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kGroundOffset = 0.05f;
constexpr float kLightObjectMass = 60.0f;
constexpr float kGustPeriod = 2.0f;

}  // namespace
}  // namespace helicopter_legacy

// Works on copies: force and torque gather the pushes, friction and angularFriction the
// resistance, and worldSpeed and predictedTransform the corrected motion. The live state's motion
// is written only after the finite check near the end, so the contact steps must change the
// copies.
void Helicopter::StepLegacy(float deltaT, int32_t importance, Vector3 force, Vector3 torque) {
  using namespace helicopter_legacy;
  const HelicopterType& type = Type();
  HelicopterVisualState& state = HeliState();
  const LODShape* const model = GetShape();
  Landscape* const landscape = CurrentLandscape();
  const float m = GetMass();
  const float r = model != nullptr ? model->boundingSphere : 0.0f;
  // Stays the orientation from the start of the step. Its Transform turns a world vector into
  // model axes, and multiplying by it turns a model vector back into the world.
  const Matrix3 orientation = state.Orientation();
  const Vector3 v = state.ModelSpeed();
  const float armor = type.Values().armor;
  // Recorded before gravity and the contact pushes are added, so these hold only what the caller
  // passed in.
  lastForce_ = force;
  lastTorque_ = torque;

  // 1-5. Friction, the wind and gravity.
  const float D = std::fabs(v.z) * 0.04f * 0.7f + v.z * v.z * 0.0016f * 0.3f;
  // Spin is damped harder with forward speed and rotor speed. At 50 m/s D is 2.6, which gives a
  // factor of 3.8 * 1.2 = 4.56 at full rotor speed and 0.76 with the rotor stopped.
  Vector3 angularFriction = AngularMomentum() * ((0.5f * D + 2.5f) * (state.rotorSpeed + 0.2f));
  const Time now = CurrentEntityWorld().GetGameTime();
  if (!(now < windGustTime_.AddSeconds(kGustPeriod))) {
    RandomGenerator& random = GlobalRandomGenerator();
    // Each axis gets a gust between -1 and 1, held until the next draw 2 s later.
    windGust_ = Vector3(2.0f * random.RandomFloat() - 1.0f, 2.0f * random.RandomFloat() - 1.0f,
                        2.0f * random.RandomFloat() - 1.0f);
    windGustTime_ = now;
  }
  const Vector3 wind = landscape != nullptr ? landscape->GetWeather().Controls().wind : Vector3(0.0f, 0.0f, 0.0f);
  const Vector3 a = v + orientation.Transform(wind + windGust_);
  // Each axis has a quadratic, a linear and a small constant term. At 10 m/s that is 802 sideways,
  // 5302 vertically and 707 along the nose, so climbing and sinking are braked most.
  Vector3 drag(3.0f * a.x * std::fabs(a.x) + 50.0f * a.x + 2.0f * Sign(a.x),
               3.0f * a.y * std::fabs(a.y) + 500.0f * a.y + 2.0f * Sign(a.y),
               2.05f * a.z * std::fabs(a.z) + 50.0f * a.z + 2.0f * Sign(a.z));
  // A type whose main rotor can tilt gets its own vertical and forward drag; the sideways drag
  // stays. The cubic term tells at speed: at 50 m/s forward the drag is 13756 instead of 7627.
  if (type.maxMainRotorDive > 0.01f) {
    drag.y = 4.0f * a.y * std::fabs(a.y) + 500.0f * a.y + 15.0f * Sign(a.y);
    drag.z = a.z * std::fabs(a.z) + 100.0f * a.z + 6.0f * Sign(a.z) + 0.05f * a.z * a.z * a.z;
  }
  // 1 at full rotor speed, 0.55 at half and 0.4 when stopped. Forward drag is not scaled by it.
  const float spinShare = 0.6f * state.rotorSpeed * state.rotorSpeed + 0.4f;
  drag.x *= spinShare;
  drag.y *= spinShare;
  Vector3 friction = orientation * drag;
  force.y -= kGravity * m;

  Matrix4 predictedTransform = PredictTransform(deltaT);
  // The clone is made once and kept for later steps. It carries the predicted transform into the
  // collision queries while the live state stays where it is.
  if (predicted_ == nullptr) predicted_ = state.Clone();
  ObjectVisualState* const predicted = predicted_.Get();
  predicted->SetTransform(predictedTransform);
  const Vector3 centre = predictedTransform.TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});
  Vector3 worldSpeed = state.Speed();

  if (deltaT > 0.0f) {
    // 6.
    const bool wasOnLand = IsOnLand();
    // The flags are rebuilt from this step's contacts. The old land flag is read just before,
    // because the ground query below still needs it.
    SetLandContact(false);
    SetObjectContact(false);
    SetWaterContact(false);
    Vector3 impulse(0.0f, 0.0f, 0.0f);
    float crash = 0.0f;
    Vector3 crashPoint = centre;
    // Keeps only the worst crash value and its place. As crash starts at 0, a negative value, such
    // as that of a slow touch, changes nothing.
    const auto raiseCrash = [&crash, &crashPoint](float value, const Vector3& at) {
      if (value > crash) {
        crash = value;
        crashPoint = at;
      }
    };
    // 7. Objects, on the owning machine, for the nearer helicopters only.
    if (landscape != nullptr && importance < 2 && IsLocal()) {
      CollisionBuffer objects;
      landscape->ObjectCollision(objects, *this, *predicted, false, false);
      for (int32_t i = 0; i < objects.Size(); ++i) {
        Object* const other = objects[i].object;
        if (other == nullptr || other->IsLight()) continue;
        if (other->IsKindOf(NetworkObjectKind::EntityAI)) {
          auto& touched = static_cast<EntityAI&>(*other);
          if (!touched.IsMoving()) touched.WakeUp();
        }
        // Set before the mass test, so a person or an object under 60 kg still keeps the
        // helicopter from coming to rest, though it neither pushes nor damages it.
        SetObjectContact(true);
        const float otherMass = other->GetMass();
        if (otherMass < kLightObjectMass || other->IsKindOf(NetworkObjectKind::Person)) continue;
        // Used only as a threshold: a movable object of at most a twentieth of the helicopter's
        // mass is passed over, for example 200 kg against 4000 kg. Static map objects always
        // count.
        const float k = other->IsStaticMapObject() ? 1.0f : (m > 0.0f ? std::clamp(otherMass / m, 0.0f, 5.0f) : 0.0f);
        if (!(k > 0.05f)) continue;
        const float depth = objects[i].under;
        const Vector3 outward = -objects[i].normal;
        // The push stops growing at 0.1 m of depth, where it is 4 times the mass. Deeper overlap
        // is eased by the shift below instead, a tenth of what exceeds 0.4 m per step: 0.9 m deep
        // moves it 0.05 m.
        const Vector3 push = outward * (std::min(depth, 0.1f) * m * 40.0f);
        impulse += push;
        torque += (objects[i].position - centre).Cross(push);
        Vector3 otherSpeed(0.0f, 0.0f, 0.0f);
        if (other->IsKindOf(NetworkObjectKind::Entity) && !other->IsStaticMapObject()) {
          otherSpeed = static_cast<const Entity&>(*other).CurrentState().Speed();
        }
        const Vector3 w = worldSpeed - otherSpeed;
        if (depth > 0.4f) predictedTransform.position += outward * ((depth - 0.4f) * 0.1f);
        if (depth - 0.4f > 0.1f) raiseCrash(0.1f * armor, objects[i].position);
        const float w2 = w.SquaredSize();
        // Touching an object while upside down counts as ten times the armor. Otherwise only
        // relative speed above 5 m/s counts: 10 m/s gives (100 - 25) * 2 = 150.
        raiseCrash(predictedTransform.orientation.Up().y <= 0.0f ? 10.0f * armor : (w2 - 25.0f) * 2.0f,
                   objects[i].position);
        if (w2 > 25.0f) {
          const float before = worldSpeed.Size();
          // Cuts the speed relative to the object to 5 m/s, but never lets the helicopter gain
          // speed by it. Hit at 20 m/s while standing still it would get 15 m/s; scaling by before
          // / after leaves it at 0.
          Vector3 slowed = otherSpeed + w * (5.0f / std::sqrt(w2));
          const float after = slowed.Size();
          if (after > before && after > 0.0f) slowed = slowed * (before / after);
          worldSpeed = slowed;
        }
        const Vector3 ms = orientation.Transform(worldSpeed);
        const Vector3 resist(Sign(ms.x) * 20000.0f, std::fabs(ms.y) * ms.y * 1000.0f + 8000.0f * ms.y + Sign(ms.y) * 10000.0f,
                             std::fabs(ms.z) * ms.z * 150.0f + 250.0f * ms.z + Sign(ms.z) * 2000.0f);
        friction += orientation * resist * (m * 0.0004f * std::min(depth, 0.4f));
        angularFriction += AngularMomentum() * 0.15f;
      }
    }
    // 8. The ground and the sea.
    float deepestLand = 0.0f;
    float deepestWater = 0.0f;
    bool touched = false;
    if (landscape != nullptr) {
      // Set again because the object contacts may have shifted the predicted transform.
      predicted->SetTransform(predictedTransform);
      // A model without a land-contact level meets the ground with its
      // geometry.
      const bool gear = !(wasOnLand && orientation.Up().y < 0.985f) && model != nullptr && model->landContactLevel >= 0;
      GroundContactBuffer ground;
      // The last argument is also false when the helicopter was on land and its up axis leans more
      // than about 10 degrees (0.985), so a toppled one is not held up by its gear points.
      const int32_t points = landscape->GroundCollision(ground, *this, *predicted, kGroundOffset, 0.0f, true, gear);
      // Shares the support among the points: one point weighs 3, three weigh 1 each, and five or
      // more 0.6 each.
      const float weight = 3.0f / static_cast<float>(std::max(std::min(points, 5), 1));
      for (const GroundContact& found : ground) {
        const float depth = found.under - kGroundOffset;
        if (depth < 0.0f) continue;
        touched = true;
        float u = 0.0f;
        if (found.water != 0) {
          // Water hardly carries: three points 3 m deep lift with 0.36 times the mass, far below
          // gravity's 9.81, so the helicopter sinks. On land three points balance gravity at about
          // 0.08 m and reach 12 times the mass at the 0.1 m cap.
          u = std::min(depth, 3.0f) * 0.001f;
          deepestWater = std::max(deepestWater, depth);
          SetWaterContact(true);
          if (worldSpeed.SquaredSize() > 64.0f) raiseCrash(armor, found.position);
        } else {
          SetLandContact(true);
          deepestLand = std::max(deepestLand, depth);
          u = std::min(depth, 0.1f);
        }
        const Vector3 normal = Vector3(-found.slopeX, 1.0f, -found.slopeZ).Normalized();
        const Vector3 lift = normal * (u * weight * m * 40.0f);
        impulse += lift;
        torque += (found.position - centre).Cross(lift);
        const Vector3 ms = orientation.Transform(worldSpeed);
        const Vector3 resist(ms.x * 5000.0f + Sign(ms.x) * 10000.0f,
                             std::fabs(ms.y) * ms.y * 1000.0f + 8000.0f * ms.y + Sign(ms.y) * 10000.0f,
                             std::fabs(ms.z) * ms.z * 150.0f + 250.0f * ms.z + Sign(ms.z) * 5000.0f);
        const Vector3 resistance = orientation * resist * (weight * m * 0.0001f);
        friction += resistance;
        // Axes moving slower than 1 m/s turn the helicopter no further.
        Vector3 turning = resistance;
        if (std::fabs(ms.x) < 1.0f) turning.x = 0.0f;
        if (std::fabs(ms.y) < 1.0f) turning.y = 0.0f;
        if (std::fabs(ms.z) < 1.0f) turning.z = 0.0f;
        // Subtracted, while the lift's torque is added, because resistance acts against the
        // motion. Friction goes to the integration as a plain vector, so its turning effect has to
        // be added here.
        torque -= (found.position - centre).Cross(turning);
        angularFriction += AngularMomentum() * (15.0f * depth);
      }
    }
    // 9. The touchdown.
    if (touched && (deepestLand > 0.0f || deepestWater > 0.0f) && landscape != nullptr) {
      const Vector3 at = predictedTransform.position;
      const Vector3 groundNormal = landscape->SurfaceNormal(at.x, at.z);
      const Vector3 up = predictedTransform.orientation.Up();
      const Vector3 ms = orientation.Transform(worldSpeed);
      float c = 0.0f;
      if (up.y <= 0.0f) {
        c = 10.0f * armor;
      } else if (groundNormal.Dot(up) <= 0.866f) {
        c = worldSpeed.SquaredSize();
      } else {
        // With the gear down only a fifth of the forward speed counts. Rolling on at 15 m/s while
        // sinking at 3 m/s gives 9 + 9 - 25, no crash; with the gear up it gives 225 + 9 - 25 =
        // 209. Beyond 30 degrees of tilt from the ground's normal (0.866) the whole squared speed
        // counts, without the allowance of 25.
        const float along = ms.z * ((1.0f - state.gearsUp) * 0.2f + state.gearsUp);
        c = ms.x * ms.x + ms.y * ms.y + along * along - 25.0f;
      }
      // Has to come before the speed is cut below, or a hard landing would be judged by the
      // softened speed.
      raiseCrash(c, centre);
      if (deepestLand > 0.1f) {
        // Lifts it until 0.1 m of depth is left, enough for the contact and its full lift to
        // persist in the next step.
        predictedTransform.position.y += deepestLand - 0.1f;
        const float speed = worldSpeed.Size();
        if (speed > 10.0f) worldSpeed = worldSpeed * (10.0f / speed);
        worldSpeed.y = std::max(worldSpeed.y, -0.1f);
      }
    }
    // 10. The sea floods it, on the owning server; one step's damage never
    // exceeds the whole of the helicopter.
    if (deepestWater > 1.1f && IsLocal() && CurrentObjectNetwork().IsServer()) {
      const Vector3 middle = model != nullptr ? model->boundingCenter : Vector3(0.0f, 0.0f, 0.0f);
      const float radius = state.Scale() * r;
      // The rate grows from 0 at 1.1 m to its limit of 0.2 per second at 1.5 m. Once the water is
      // deeper than half the model's height, the second call adds 5 per second, which amounts to
      // the whole helicopter in 0.2 s.
      LocalDamage(middle, std::min(std::min((deepestWater - 1.1f) * 0.5f, 0.2f) * deltaT, 1.0f), radius);
      const float height = model != nullptr ? model->minMax[1].y - model->minMax[0].y : 0.0f;
      if (deepestWater > 0.5f * height) LocalDamage(middle, std::min(5.0f * deltaT, 1.0f), radius);
    }
    // 11-12.
    force += impulse;
    if (crash > 0.0f && now.Milliseconds() >= crashSoundTime) {
      // This time gates the damage as well as the sound, so a contact lasting many steps hurts at
      // most once every half second.
      crashSoundTime = static_cast<int32_t>(now.AddSeconds(0.5f).Milliseconds());
      crashSoundKind = IsInWater() ? 2 : (HasObjectContact() ? 3 : 1);
      crashSoundVolume = crash;
      Matrix4 inverse;
      inverse.SetInvertScaled(predictedTransform);
      // The damage is placed 70% towards the contact and 30% towards the centre of mass, in model
      // space.
      const Vector3 modelPoint =
          inverse.TransformPoint(crashPoint) * 0.7f + (model != nullptr ? model->centerOfMass : Vector3{}) * 0.3f;
      ApplyCrashDamage(crash, modelPoint, 2.0f);
      if (IsLocal() && armor > 0.0f && crash / armor > 5.0f) {
        // A crash of 10 times the armor gives 0.6 s; from 12.5 times on the lower limit of 0.5 s
        // holds. The test below only ever brings an already set wreck time forward.
        const float t = std::clamp((5.0f - crash / armor * 0.2f) * 0.2f, 0.5f, 3.0f);
        if (now.AddSeconds(t).Milliseconds() < wreckTime) {
          const float delay = GlobalRandomGenerator().RandomValue3(0.0f, 0.3f * t, t);
          wreckTime = static_cast<int32_t>(now.AddSeconds(delay).Milliseconds());
        }
      }
    }
  }

  // A sum that is no number would carry into the transform every client
  // gets: the step ends here with the helicopter as it was.
  if (!force.IsFinite() || !torque.IsFinite() || !friction.IsFinite() || !angularFriction.IsFinite() ||
      !worldSpeed.IsFinite() || !predictedTransform.IsFinite()) {
    // Leaves before speed and transform are written. Contact flags, damage and the crash sound
    // from this step have already taken effect.
    ReportBadStep();
    return;
  }
  // 13. The rest test.
  state.SetSpeed(worldSpeed);
  // Compared with squared speeds: 0.7 m/s with a driver's brain aboard, 1.2 m/s without. The rotor
  // must also have stopped and not be wanted, so a helicopter about to start is not put to rest.
  const float restLimit = GetDriverBrain() != nullptr ? 0.49f : 1.44f;
  if (IsOnLand() && !IsInWater() && !HasObjectContact() && worldSpeed.SquaredSize() < restLimit &&
      AngularVelocity().SquaredSize() < 0.3f * restLimit && state.rotorSpeed <= 0.0f && rotorSpeedWanted <= 0.1f) {
    Stop();
  } else {
    WakeUp();
  }
  // 14-15.
  previousAngularVelocity_ = AngularVelocity();
  // This changes the speed, not predictedTransform, which was worked out earlier; the forces of
  // this step therefore move the helicopter from the next step on.
  ApplyForces(deltaT, force, torque, friction, angularFriction, 0.0f, false);
  if (!state.Speed().IsFinite()) {
    // A speed that is no number is dropped together with the spin, and the return skips the move,
    // so the old position stays.
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    return;
  }
  // Copied before Move replaces it, as the turrets are updated from both the old and the new
  // transform.
  const Matrix4 before = state.Transform();
  TurretsUpdate(before, predictedTransform);
  Move(predictedTransform);
  // Worked out after Move so that it fits the new orientation; the next step takes its drag from
  // it.
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
}

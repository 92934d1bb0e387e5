// The boat's step, once per frame: wanted into applied thrusts, the
// engines' forces, objects, water and ground met at the predicted
// transform, sinking once destroyed, the integration and the move.

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "entities/entity_ai_type.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_network.h"
#include "core/strings/c_string.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/crew_brains.h"
#include "vehicles/water/ship.h"
#include "vehicles/water/ship_forces.h"

namespace ship_simulate {
namespace {

// Marks a step made at the player's input period. Simulate replaces it with 0 before it passes the
// importance on.
constexpr int32_t kInputStepImportance = 5;
// Simulation periods while a player drives and otherwise.
constexpr float kDrivenPeriod = 0.025f;
constexpr float kPeriod = 1.0f / 30.0f;
constexpr float kKmhToMs = 0.2777778f;
constexpr float kEngineFactor = 0.02f * 0.13f;
// The ground query's offset, which contacts give back in their depth.
constexpr float kGroundOffset = 0.5f;
constexpr float kGroundRoughness = 1.0f;
// A move or turn beyond these since the last mark is sent to the clients.
constexpr float kMarkedMove = 0.01f;
// Compared with the distance between the tips of unit vectors, which for small turns is the angle
// in radians: 0.002 is about 0.11 degrees.
constexpr float kMarkedTurn = 0.002f;
constexpr float kMarkedSpeed = 0.05f;

bool IsCar(const Object& object) {
  const ObjectType* const type = object.GetType();
  return type != nullptr && StrICmp(type->GetSimulationName().CStr(), "car") == 0;
}

Vector3 SpeedOf(const Object& object) {
  // The kind is tested before the cast below, which is valid for entities only; everything else
  // counts as standing still.
  if (!object.IsKindOf(NetworkObjectKind::Entity) || object.IsStaticMapObject()) return Vector3(0.0f, 0.0f, 0.0f);
  return static_cast<const Entity&>(object).CurrentState().Speed();
}

// Moves `value` toward `target` by at most `step`.
float Toward(float value, float target, float step) {
  // The min and max stop at the target, so a value cannot swing around it: with step 0.025 and
  // target 1, 0.9 becomes 0.925 and 0.99 becomes 1.
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

}  // namespace
}  // namespace ship_simulate

// Keeps the wanted heading fixed in the world while the hull turns beneath it. The wanted
// direction goes from the old model space to the world and into the new model space, where its
// angle is read again: with 0.3 wanted, a hull that turned 0.1 towards it has 0.2 left.
void Ship::ReconcileTurn(const Matrix3& before, const Matrix3& after) {
  if (!(std::fabs(turnSpeedWanted) > 0.01f)) return;
  Matrix3 turn;
  turn.SetRotationY(-turnSpeedWanted);
  const Vector3 wanted = turn * Vector3(0.0f, 0.0f, 1.0f);
  Matrix3 toNew;
  // The transpose of a rotation is its inverse, so this takes world directions into the new model
  // space.
  toNew.SetTransposed(after);
  const Vector3 relative = (toNew * before) * wanted;
  turnSpeedWanted = std::atan2(relative.x, relative.z);
}

Vector3 Ship::WaterDrag(const Vector3& modelSpeed) const { return ShipForces::WaterDrag(modelSpeed, GetMass()); }

Vector3 Ship::WaterFriction(const Vector3& modelSpeed) const {
  return ShipForces::WaterFriction(modelSpeed, GetMass());
}

void Ship::Simulate(float deltaT, int32_t importance) {
  using namespace ship_simulate;
  // The server steps a player's boat at the player's input period only; a
  // boat of an AI driver, or of none, in every world step.
  const Person* const driver = GetDriverBrain();
  const bool playerDrives = driver != nullptr && CurrentCrewBrains().IsAnyPlayer(*driver);
  // Set before the early return below, so that calls which do not step the boat still keep the
  // period up to date.
  SetSimulationPrecision(playerDrives ? kDrivenPeriod : kPeriod);
  if (CurrentObjectNetwork().IsServer() && playerDrives && importance != kInputStepImportance) return;
  if (importance == kInputStepImportance) importance = 0;
  const ProfilerScope scope("shipS", "Ship::Simulate");
  ShipVisualState& state = ShipState();
  const ShipType& type = Type();
  const LODShape* const model = GetShape();

  // 1-2.
  if (destroyed) SetDestroyedFlag(true);
  // 3. The AI crew look where their units watch.
  ResetCrewViews();
  // 4. Engine and brake rules.
  if (destroyed || tippedOver) engineOff = true;
  // The rules feed one another in this order: a wreck loses its engine, gets the brake and has its
  // wanted thrusts cleared within one step.
  if (engineOff) pilotBrake = true;
  if (pilotBrake) thrustLWanted = thrustRWanted = 0.0f;
  // 5. Each applied thrust moves by at most dt per step.
  state.thrustL = std::clamp(Toward(state.thrustL, std::clamp(thrustLWanted - turnSpeedWanted, -1.0f, 1.0f), deltaT),
                             -1.0f, 1.0f);
  // The heading change enters the two engines with opposite signs: 0.5 wanted on both and a change
  // of 0.2 give targets of 0.3 left and 0.7 right.
  state.thrustR = std::clamp(Toward(state.thrustR, std::clamp(thrustRWanted + turnSpeedWanted, -1.0f, 1.0f), deltaT),
                             -1.0f, 1.0f);
  // 6. A small heading change decays; a large one shrinks as the hull turns.
  {
    const float magnitude = std::fabs(turnSpeedWanted);
    // Falls linearly between the limits: 0.05 per second up to 0.05, 0.025 at 0.1 and nothing from
    // 0.15 on, where only ReconcileTurn reduces the change.
    const float rate = magnitude <= 0.05f ? 0.05f : (magnitude >= 0.15f ? 0.0f : 0.05f * (0.15f - magnitude) / 0.1f);
    if (magnitude >= rate * deltaT) {
      turnSpeedWanted = Toward(turnSpeedWanted, 0.0f, rate * deltaT);
    } else {
      turnSpeedWanted = 0.0f;
    }
  }
  // 7. Propellers.
  state.rotor += (state.thrustR + state.thrustL) * deltaT;
  state.rotorL += state.thrustL * deltaT;
  state.rotorR += state.thrustR * deltaT;

  // 9. Fuel.
  if (!engineOff) {
    // An idling engine burns 0.01 per second, and both at full thrust, ahead or astern, burn 0.03.
    ConsumeFuel((std::fabs(state.thrustR) + std::fabs(state.thrustL) + 1.0f) * 0.01f * deltaT);
    // Running dry already withholds the push further down in this step; the thrusts are cleared by
    // the engine rules of the next one.
    if (!(GetFuel() > 0.0f)) engineOff = true;
  }

  const float mass = GetMass();
  ShipBody body;
  body.mass = mass;
  body.invMass = GetInvMass();
  body.orientation = state.Orientation();
  body.speed = state.Speed();
  body.modelSpeed = state.Orientation().Transform(state.Speed());
  body.angularVelocity = AngularVelocity();
  body.angularMomentum = AngularMomentum();
  body.sizeScale = static_cast<double>(type.GeometryRadius()) * 0.0125;
  body.light = IsLightBoat();
  body.pilotBrake = pilotBrake;
  body.sink = sink;
  // ShipForces keeps a reference to the body. The body has to outlive it, and the sink and centre
  // of mass written below reach the later force calls without being passed again.
  ShipForces forces(body);

  // 10. The engines push only with a contact in the previous step.
  const bool hadWater = IsInWater();
  // The contact flags still describe the previous step here, so this has to run before the
  // collision part overwrites them.
  if (!engineOff && (IsOnLand() || HasObjectContact() || hadWater)) {
    // A top speed of 60 gives 0.156, tripled to 0.468 for a light boat and cut to 0.1404 if that
    // boat had no water contact.
    float factor = type.Values().maxSpeed * kEngineFactor;
    if (body.light) factor *= 3.0f;
    if (!hadWater) factor *= 0.3f;
    forces.AddEngines(state.thrustL, state.thrustR, type.Values().maxSpeed * kKmhToMs, factor);
  }
  // 11, 13, 14.
  forces.StartWorldSums();

  // 12. Sinking.
  if (destroyed) {
    if (hadWater) {
      sink = std::min(sink + kSinkRate * deltaT, kMaxSink);
      const float radius = model != nullptr ? model->boundingSphere : 0.0f;
      // The wreck goes once it is two bounding radii down and clear of land. Without a model the
      // radius is 0, so the first such step is enough.
      if (sink >= 2.0f * radius && !IsOnLand()) SetDelete();
    }
  } else if (sink > 0.0f) {
    sink = std::max(sink - kSinkRate * deltaT, 0.0f);
  }
  body.sink = sink;

  // 14. The predicted state is what collides.
  const Ref<ObjectVisualState> predicted = state.Clone();
  // Collisions are tested on a clone, so the live state keeps its transform until Move.
  Matrix4 predictedTransform = PredictTransform(deltaT);
  predicted->SetTransform(predictedTransform);
  body.centreOfMass = predictedTransform.TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});

  // Contacts change this copy, while the body keeps the speed from the start of the step; the copy
  // is written back just before the integration.
  Vector3 speed = state.Speed();
  bool floats = false;
  if (deltaT > 0.0f) {
    Landscape* const landscape = CurrentLandscape();
    // 16. Objects.
    CollisionBuffer objects;
    if (landscape != nullptr) landscape->ObjectCollision(objects, *this, *predicted, false, false);
    SetObjectContact(objects.Size() > 0);
    for (int32_t i = 0; i < objects.Size(); ++i) {
      Object* const other = objects[i].object;
      if (other == nullptr) continue;
      if (other->IsKindOf(NetworkObjectKind::EntityAI)) {
        auto& touched = static_cast<EntityAI&>(*other);
        if (!touched.IsMoving()) touched.WakeUp();
      }
      ShipObjectContact contact;
      contact.position = objects[i].position;
      // The buffer's normal points the other way from the push that ShipForces expects.
      contact.push = -objects[i].normal;
      contact.depth = objects[i].under;
      contact.otherMass = other->GetMass();
      contact.otherLight = other->IsLight();
      // Light objects and those under 100 in mass are never cars here, which also spares them the
      // name comparison.
      contact.otherIsCar = contact.otherLight || contact.otherMass < 100.0f ? false : IsCar(*other);
      contact.otherSpeed = SpeedOf(*other);
      // The position is handed on by reference, so climbs add up from contact to contact and the
      // ground query below sees the result.
      forces.AddObjectContact(contact, predictedTransform.position, speed);
    }
    // 17.
    forces.ComputeUprightError();
    // 18-19. Ground and water.
    predicted->SetTransform(predictedTransform);
    GroundContactBuffer ground;
    if (landscape != nullptr) {
      landscape->GroundCollision(ground, *this, *predicted, kGroundOffset, kGroundRoughness, true, false);
    }
    SetLandContact(false);
    bool water = false;
    for (const GroundContact& found : ground) {
      ShipGroundContact contact;
      // Undoes the query's offset: a find of 0.62 is 0.12 deep, while one of 0.3 lies above the
      // surface and is skipped.
      contact.depth = found.under - kGroundOffset;
      if (contact.depth < 0.0f) continue;
      contact.position = found.position;
      contact.slopeX = found.slopeX;
      contact.slopeZ = found.slopeZ;
      if (found.surface != nullptr && found.surface->Surface() != nullptr) {
        contact.surfaceRoughness = found.surface->Surface()->rough;
      }
      if (found.water != 0) {
        // The call stands left of the || on purpose: the other way round, the first floating
        // contact would keep all later ones from adding their forces.
        water = forces.AddWaterContact(contact) || water;
      } else {
        SetLandContact(true);
        forces.AddLandContact(contact);
      }
    }
    // 20. Out of deep ground.
    forces.LiftAground(predictedTransform.position, speed);
    // 21-22.
    floats = forces.Finish(water);
    SetWaterContact(floats);
    // 23. The crash only sounds; the boat takes no damage from it.
    double crash = forces.Crash();
    if (crash > 0.1) {
      if (HasObjectContact()) {
        crashSoundKind = 3;
      } else if (IsOnLand()) {
        crashSoundKind = 1;
      } else {
        crashSoundKind = 2;
        // Water softens the sound to a tenth: a crash of 2 gives a volume of 0.1 here but 1.0 on
        // land.
        crash *= 0.1;
      }
      crashSoundVolume = static_cast<float>(crash * 0.5);
    }
  } else {
    forces.Finish(false);
  }

  // 24. Integration.
  state.SetSpeed(speed);
  ApplyForces(deltaT, forces.Force(), forces.Torque(), forces.Friction(), forces.FrictionTorque(), 0.0f, false);
  // Holds a braked boat still once its horizontal speed is below about 0.45 m/s, the root of 0.2.
  // The vertical speed stays, so it can still settle or bob.
  if (pilotBrake && (IsOnLand() || IsInWater()) && !HasObjectContact()) {
    const Vector3 after = state.Speed();
    if (static_cast<double>(after.x) * after.x + static_cast<double>(after.z) * after.z < 0.2) {
      state.SetSpeed(Vector3(0.0f, after.y, 0.0f));
    }
  }
  // A step whose sums were no number leaves the boat where it was, at rest.
  if (!state.Speed().IsFinite() || !predictedTransform.IsFinite()) {
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    predictedTransform = state.Transform();
  }
  // 26.
  ReconcileTurn(state.Orientation(), predictedTransform.orientation);
  // ReconcileTurn has to come before this, while the state holds the old orientation, and the
  // model speed after it, so that it uses the new one.
  Move(predictedTransform);
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
  MarkMovedForClients();
  // 27.
  TankOrCar::Simulate(deltaT, importance);
  UpdateFlagProxy(deltaT, importance);
}

// Measures against the last mark and not the last step, so slow drift adds up: at 0.004 m per step
// the third step, 0.012 m away, is marked.
void Ship::MarkMovedForClients() {
  using namespace ship_simulate;
  const Matrix4 placed = GetTransform();
  const Vector3 speed = ShipState().Speed();
  const bool moved = (placed.position - placedWhenMarked_.position).SquaredSize() > kMarkedMove * kMarkedMove ||
                     (placed.orientation.Direction() - placedWhenMarked_.orientation.Direction()).SquaredSize() >
                         kMarkedTurn * kMarkedTurn ||
                     (placed.orientation.Up() - placedWhenMarked_.orientation.Up()).SquaredSize() >
                         kMarkedTurn * kMarkedTurn ||
                     (speed - speedWhenMarked_).SquaredSize() > kMarkedSpeed * kMarkedSpeed;
  if (!moved) return;
  MarkNetworkDirty(NMCUpdatePosition);
  placedWhenMarked_ = placed;
  speedWhenMarked_ = speed;
}

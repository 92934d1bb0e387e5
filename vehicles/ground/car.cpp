/*
 * Builds a car from its type and joins it to the physics world, then answers for its damage,
 * sounds, plate and saved controls. The constructor copies the type's tuning, makes the wheel
 * materials and works out where the wheels stand; CreatePhysicsBody later uses both to make the
 * chassis and hang its wheels, so they must be ready first. Hit point damage flows back into the
 * wheels through OnHitPointDamaged and also decides whether the car can move or be entered.
 */
#include "vehicles/ground/car.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "config/param_archive.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "entities/archive_defaults.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_network.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_material.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/manager/remote_states_history.h"
#include "vehicles/vehicle_config_reads.h"

namespace car {
namespace {

constexpr float kSecondaryPeriod = 1.0f / 15.0f;
constexpr float kAIPeriod = 1.0f / 15.0f;
// Archives of this range hold no car drive state.
constexpr int32_t kReducedArchiveBits = 0x10000;
constexpr float kRollInfluence = 0.1f;

// Clearing the low 16 bits leaves the range: 0x10005 becomes 0x10000 and matches, while 0x20005
// becomes 0x20000 and does not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

}  // namespace
}  // namespace car

Car::Car(CarType* type, bool flag) : TankOrCar(type, flag) {
  AttachToNativeClass("Car");
  lastEngineOff = engineOff;
  // The first water check comes within a second.
  drownTime = static_cast<int32_t>(std::clamp<int64_t>(
      CurrentEntityWorld().GetGameTime().AddSeconds(RandomFloat()).Milliseconds(), 0, kNeverTime - 1));
  SetSimulationPrecisions(kDrivenPeriod, car::kAIPeriod);
  SetSecondaryPrecisions(car::kSecondaryPeriod);
  // A server replays nobody's remote states; a client keeps the owner's
  // states with its controls, timed by its estimate of the server's clock.
  if (CurrentObjectNetwork().IsServer()) {
    SetRemoteStatesHistory(nullptr);
  } else {
    // The clock is passed as a callable, so the network manager is looked up at each reading and
    // not just once here.
    SetRemoteStatesHistory(std::make_unique<CarDataHistory>(
        [] { return NetworkManagerForwarding::Of(GetNetworkManager()).GetServerTime(); }));
  }
  // A car without a type stops here with the member defaults: no transmission, wheel materials,
  // wheel places or event mask.
  if (type == nullptr) return;
  if (type->manualTransmission != nullptr) {
    transmission = std::make_unique<ManualTransmission>();
    transmission->CopyFrom(type->manualTransmission.get());
    // This pointer only borrows the copy that transmission owns. The destructor clears it because
    // the copy is destroyed before the base class is.
    manualTransmission = transmission.get();
  }
  steeringAngleMax = type->steeringAngleMax;
  forceRatioFront = type->forceRatioFront;
  forceRatioBack = type->forceRatioBack;
  brakeForceMax = type->brakeForceMax;
  brakeRatioFront = type->brakeRatioFront;
  brakeRatioBack = type->brakeRatioBack;
  brakeForce = type->brakeForceMax;
  MakeWheelMaterials();
  PlaceWheels();
  if (LODShape* const model = GetShape(); model != nullptr && type->GetConfigClass()) {
    tracks_.Init(*model, *type->GetConfigClass());
  }
  SetEventMask(kEventMask);
  // The vehicle body is made where the car stands once the landscape takes
  // it in (its object grid gives bodies then): made here, before the car is
  // placed, it would stay at the origin and pull the car there at the first
  // physics step.
}

Car::~Car() {
  // The physics body's wheels hold the materials too; the car lets go of
  // its own references.
  manualTransmission = nullptr;
}

const CarType& Car::Type() const { return static_cast<const CarType&>(TankOrCar::Type()); }

CarVisualState& Car::CarState() const { return static_cast<CarVisualState&>(CurrentState()); }

// Null both without a body and with a controller of another kind; the kind check is what makes the
// downcast valid.
zrn::BulletVehicleController* Car::Vehicle() const {
  zrn::PhysicsController* const controller = GetPhysicsController();
  if (controller == nullptr || !controller->IsOfType(zrn::PhysicsControllerType::kBulletVehicle)) return nullptr;
  return static_cast<zrn::BulletVehicleController*>(controller);
}

void Car::MakeWheelMaterials() {
  const CarType& type = Type();
  for (int i = 0; i < kWheels; ++i) {
    const bool front = CarType::IsFrontWheel(i);
    const auto index = static_cast<size_t>(i);
    wheelFriction[index] = front ? type.wheelFrictionFront : type.wheelFrictionBack;
    const LinCurve1D& longitudinal = type.tyreCurves[front ? CarType::kLongitudinalFront : CarType::kLongitudinalBack];
    const LinCurve1D& lateral = type.tyreCurves[front ? CarType::kLateralFront : CarType::kLateralBack];
    // These point into the type's own curves, so the type must outlive the car's use of them.
    wheelFrictionCurves[index] = {&longitudinal, &lateral};
    // The material is made with its creation's reference, which the Ref
    // takes over.
    auto* const material = new zrn::BulletPhysicsMaterial("carwheel");
    wheelMaterials_[index] = Ref<zrn::BulletPhysicsMaterial>(material);
    material->Release();
    material->Contact().friction = wheelFriction[index];
    material->Contact().SetStiffness(longitudinal.Evaluate(0.0f), lateral.Evaluate(0.0f));
  }
}

void Car::PlaceWheels() {
  hasWheelPlaces_ = false;
  const LODShape* const model = GetShape();
  // Leaving early keeps hasWheelPlaces_ false, and CreatePhysicsBody then makes a chassis without
  // adding wheels.
  if (model == nullptr || model->geometryLevel < 0 || model->landContactLevel < 0) return;
  const Shape* const contact = model->LevelShape(model->landContactLevel);
  const VertexTableData* const data = contact != nullptr ? contact->Data() : nullptr;
  if (data == nullptr || data->positions.Size() == 0) return;
  // The limits start inside out, so the first point replaces all four.
  float minX = std::numeric_limits<float>::max();
  float maxX = -minX;
  float minZ = minX;
  float maxZ = -minX;
  for (int32_t i = 0; i < data->positions.Size(); ++i) {
    const Vector3& p = data->positions[i];
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const float cx = (minX + maxX) * 0.5f;
  const float cz = (minZ + maxZ) * 0.5f;
  // Per axle: the half-track, the height and the axle's offset, each the
  // sum over its points halved (two points an axle).
  struct Axle {
    float halfTrack = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
  } front, back;
  for (int32_t i = 0; i < data->positions.Size(); ++i) {
    const Vector3& p = data->positions[i];
    // Points ahead of the middle of the z range belong to the front axle; one exactly on it counts
    // as back.
    Axle& axle = p.z > cz ? front : back;
    // Two halves add up to a mean only with two points an axle. With points at z 1.5 and -1.3, cz
    // is 0.1; each front point adds 1.4 * 0.5, giving 1.4, and place() returns 0.1 + 1.4 = 1.5.
    axle.halfTrack += std::fabs(p.x - cx) * 0.5f;
    axle.y += p.y * 0.5f;
    axle.z += (p.z - cz) * 0.5f;
  }
  const auto place = [cx, cz](const Axle& axle, bool right) {
    return Vector3(right ? cx + axle.halfTrack : cx - axle.halfTrack, axle.y, cz + axle.z);
  };
  // The order is the car's wheel numbering. CarType::IsFrontWheel, the materials and the axle
  // centres rely on the same indices.
  wheelPlaces_ = {place(front, true), place(back, true), place(front, false), place(back, false)};
  hasWheelPlaces_ = true;
}

bool Car::CreatePhysicsBody(int32_t /*layer*/, const Matrix4& /*transform*/) {
  // A second call makes nothing new; it answers true only if the existing controller is a vehicle.
  if (GetPhysicsController() != nullptr) return Vehicle() != nullptr;
  const LODShape* const model = GetShape();
  if (model == nullptr) return false;
  const CarType& type = Type();
  // AddWheels computes this same point. The two must stay equal, since wheel positions are given
  // relative to the body's centre of mass.
  const Vector3 centreOfMass = model->centerOfMass + Vector3(0.0f, type.centerOfMassVerticalOffset, 0.0f);
  CarWheelGround& wheels = wheelGround;
  CarGround& ground = ground_;
  zrn::BulletVehicleController* const vehicle =
      CreateVehiclePhysics(centreOfMass, GetMass(), [&wheels, &ground](zrn::BulletWorld& world) {
        return std::unique_ptr<zrn::VehicleRaycaster>(
            std::make_unique<CarRaycaster>(world.Dynamics(), &world.Manager(), ground, wheels));
      });
  if (vehicle == nullptr) return false;
  vehicle->SetActive(0);
  driverPhysicsLocal = false;
  if (hasWheelPlaces_) AddWheels(*vehicle);
  // Wheels 0 and 2 are the front pair, 1 and 3 the back pair; each centre is the pair's midpoint,
  // measured from the centre of mass.
  frontAxleCentre = (wheelPlaces_[0] + wheelPlaces_[2]) * 0.5f - centreOfMass;
  backAxleCentre = (wheelPlaces_[1] + wheelPlaces_[3]) * 0.5f - centreOfMass;
  return true;
}

void Car::AddWheels(zrn::BulletVehicleController& vehicle) {
  const CarType& type = Type();
  const LODShape* const model = GetShape();
  const Vector3 centreOfMass = model->centerOfMass + Vector3(0.0f, type.centerOfMassVerticalOffset, 0.0f);
  // Damping is given in the type as a share of critical damping, which is 2 * sqrt(stiffness) for
  // a unit mass. Stiffness 16 and a share of 0.3 give 2 * 4 * 0.3 = 2.4. The max keeps a negative
  // stiffness from making the root NaN.
  const float root = std::sqrt(std::max(type.suspensionStiffness, 0.0f));
  zrn::VehicleTuning tuning;
  tuning.suspensionStiffness = type.suspensionStiffness;
  tuning.suspensionCompression = 2.0f * root * type.suspensionCompression;
  tuning.suspensionRelaxation = 2.0f * root * type.suspensionDamping;
  tuning.maxSuspensionTravel = type.maxSuspensionTravel;
  tuning.rollInfluence = car::kRollInfluence;
  tuning.maxSuspensionForce = type.maxSuspensionForce;
  const float radius = type.WheelRadius(0.0f);
  const float rest = type.suspensionRestLength;
  for (int i = 0; i < kWheels; ++i) {
    // The mount sits above the ground contact place by the rest length plus the radius. With rest
    // 0.3 and radius 0.4 it is 0.7 up, the wheel's centre hangs at 0.4 and its lowest point meets
    // the contact place.
    const Vector3 connection = wheelPlaces_[static_cast<size_t>(i)] - centreOfMass + Vector3(0.0f, rest + radius, 0.0f);
    vehicle.AddWheel(connection, Vector3(0.0f, -rest, 0.0f), Vector3(1.0f, 0.0f, 0.0f), radius, &tuning,
                     *wheelMaterials_[static_cast<size_t>(i)]);
  }
}

float Car::GetDrivingWheelInstrument(const TransportVisualState& state) const {
  return static_cast<const CarVisualState&>(state).turn;
}

float Car::GetRpmSoundValue(float& value) const {
  // A randomizer of 0 gives 95% of the rpm and 1 gives all of it, so cars at equal rpm need not
  // sound alike. The result goes out through value; the return is the thrust.
  value = (randomizer * 0.05f + 0.95f) * CarState().rpm;
  return thrust;
}

float Car::GetSpeedSoundValue(float& value) const {
  value = 1.0f;
  const float top = Type().Values().maxSpeed * kKmhToMetresPerSecond;
  // Written as a negation so that a NaN top speed is turned away along with zero and negative
  // ones, before the division.
  if (!(top > 0.0f)) return 0.0f;
  // The ratio is of squares and has no cap: half the top speed gives 0.25, and going faster than
  // the top speed gives more than 1.
  return CarState().Speed().SquaredSize() / (top * top);
}

RString Car::PlateText(const char* text) {
  std::string clean(text != nullptr ? text : "");
  if (clean.size() > kMaxPlateLength) clean.resize(kMaxPlateLength);
  for (char& c : clean) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // blanked as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return RString(clean.c_str());
}

void Car::SetPlateText(const RString& text) { plateNumber = PlateText(text.CStr()); }

// The flag is kept even when there is no body to tell; creating a body sets it back to false.
void Car::SetDriverPhysicsLocal(bool local) {
  driverPhysicsLocal = local;
  // The body's wheels only wake it when it is simulated here.
  if (zrn::BulletVehicleController* const vehicle = Vehicle()) vehicle->SetWheelWakeDisabled(!local);
}

// With allowCrewInImmobile set this is false even for a wrecked car, so CanBeEntered then rests on
// the base class alone.
bool Car::IsImmobile() const { return !allowCrewInImmobile && !IsAbleToMove(); }

bool Car::IsAbleToMove() const {
  const CarType& type = Type();
  // A negative index means the type lacks that hit point, which counts as undamaged.
  const auto damage = [this](int32_t hit) { return hit >= 0 ? GetHitPointDamage(hit) : 0.0f; };
  // The worse wheel of each axle decides: one wheel at 0.95 stops the car even if the other three
  // are whole. Exactly 0.9 already counts as broken.
  return std::max(damage(type.hitWheel12), damage(type.hitWheel11)) < 0.9f &&
         std::max(damage(type.hitWheel22), damage(type.hitWheel21)) < 0.9f && damage(type.hitEngine) < 0.9f;
}

bool Car::CanBeEntered() const { return !IsImmobile() && TankOrCar::CanBeEntered(); }

void Car::OnHitPointDamaged(int32_t hitPoint) {
  TankOrCar::OnHitPointDamaged(hitPoint);
  const CarType& type = Type();
  // All wheels are refreshed whichever hit point was damaged, so no lookup from hit point to wheel
  // is needed.
  for (int i = 0; i < kWheels; ++i) {
    const int32_t hit = type.wheelHitPoints[static_cast<size_t>(i)];
    wheelDamageInfluence[static_cast<size_t>(i)] =
        type.wheelDamageInfluence.Evaluate(hit >= 0 ? GetHitPointDamage(hit) : 0.0f);
    UpdateWheel(i, false);
  }
}

float Car::BodyDamage() const {
  const CarType& type = Type();
  const auto damage = [this](int32_t hit) { return hit >= 0 ? GetHitPointDamage(hit) : 0.0f; };
  // The worst part wins: body 0.2, overall damage 0.1 and one glass at 0.6 give 0.6. Overall
  // damage is capped at 1 before it is compared.
  return std::max({damage(type.hitBody), std::min(GetDamage(), 1.0f), damage(type.hitGlass1), damage(type.hitGlass2)});
}

void Car::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const CarType& type = Type();
  if (const LODShape* const model = GetShape()) type.wounds.Apply(context, *model, level, CarType::WoundStage(BodyDamage()));
  TankOrCar::Animate(context, level, shadowPass, parent);
}

LSError Car::Serialize(ParamArchive& archive) {
  if (const LSError error = TankOrCar::Serialize(archive); error != LSOK) return error;
  // For these archives the drive values are neither read nor written and keep what they had.
  if (car::ReducedArchive(archive)) return LSOK;
  for (const auto& [name, value] : {std::pair<const char*, float*>{"thrustWanted", &thrustWanted},
                                    {"thrust", &thrust},
                                    {"turnWanted", &turnWanted},
                                    {"turn", &turn}}) {
    if (const LSError error = SerializeWithDefault(archive, name, *value, 0.0f); error != LSOK) return error;
    // A stored value out of its range or no number is taken as none.
    if (!std::isfinite(*value)) *value = 0.0f;
  }
  // The ranges are applied after the finite check because std::clamp passes a NaN through
  // unchanged. Thrust has no negative side, while steering runs both ways from 0.
  thrustWanted = std::clamp(thrustWanted, 0.0f, 1.0f);
  thrust = std::clamp(thrust, 0.0f, 1.0f);
  turnWanted = std::clamp(turnWanted, -1.0f, 1.0f);
  turn = std::clamp(turn, -1.0f, 1.0f);
  return LSOK;
}

bool Car::LoadStorage(ValuePackReader& in) {
  TankOrCar::LoadStorage(in);
  return true;
}

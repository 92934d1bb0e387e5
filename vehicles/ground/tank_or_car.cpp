/*
 * Keeps a land vehicle's fluids, battery charge and brake lights, and feeds its animation, crew
 * actions, storage and input. Each Simulate step first leaks fluids by hit-point damage, then on
 * the server wears the engine and settles the electric balance, and only then runs the crewed
 * vehicle's step. Fluid amounts live in the visual state and change through ChangeFluid; charge
 * mostly moves through TransferPowerToBattery, with a rounding carry kept beside it. The battery
 * is an attachment: its charge is loaded into the vehicle when it appears and written back to its
 * variables as it changes and before it is let go.
 */
#include "vehicles/ground/tank_or_car.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "config/param_entry.h"
#include "core/profiler/profiler.h"
#include "core/value_pack.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "exprscript/game_value.h"
#include "game/characters/input_actions.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "network/manager/network_input.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/manual_transmission.h"
#include "vehicles/vehicle_config_reads.h"

namespace tank_or_car {
namespace {

// These kinds go to the effects factory along with the config class; nothing here reads them back.
constexpr int32_t kExhaustEffects = 1;
constexpr int32_t kDustEffects = 2;
constexpr int32_t kWaterEffects = 3;

// The gate for every fluid and charge change: elsewhere the leak and transfer methods answer 0 and
// leave the state alone.
bool OwnsFluids() {
  return CurrentObjectNetwork().IsServer();
}

// The effect set of the root class the name gives; none for a name that
// names no class.
std::unique_ptr<EntityEffectsLink> LoadEffects(const ParamEntryPtr& typeClass, const RString& name,
                                               int32_t kind) {
  // A null result is normal and means no effect, so whoever uses a loaded link has to test it
  // first.
  if (!typeClass || name.IsEmpty()) return nullptr;
  // The lookup starts at the config root, not inside the vehicle's own class.
  const ParamEntryPtr effects = ConfigRoot(typeClass)->FindEntry(name.CStr());
  if (!effects || !effects->IsClass()) return nullptr;
  return CurrentEntityEffectsFactory().Create(effects, kind);
}

// The battery's capacity: the number its class gives under "Resources".
float BatteryCapacity(const EntityAI& item, const RString& resourceName) {
  // Every miss on the way (no type, no config class, no "Resources", no such entry) answers 0,
  // which the electric code treats as having no usable battery.
  const EntityAIType* const type = item.GetAIType();
  if (type == nullptr || !type->GetConfigClass() || resourceName.IsEmpty()) return 0.0f;
  const ParamEntryPtr resources = type->GetConfigClass()->FindEntry("Resources");
  if (!resources || !resources->IsClass()) return 0.0f;
  const ParamEntryPtr value = resources->FindEntry(resourceName.CStr());
  if (!value || value->IsClass() || value->IsArray()) return 0.0f;
  if (value->IsFloatValue() || value->IsIntValue() || value->IsInt64Value())
    return value->GetFloat();
  // A numeric text counts as its number.
  const RString text = value->GetValueString();
  // The whole text must parse: "50" gives 50, while "50 Wh" leaves end on the space and gives 0,
  // as does an empty text, where end never moves.
  char* end = nullptr;
  const float number = std::strtof(text.CStr(), &end);
  return end != text.CStr() && end != nullptr && *end == 0 ? number : 0.0f;
}

}  // namespace
}  // namespace tank_or_car

// lastBrakeTime starts 60 s in the past so that BrakeLightsLit, which looks back 0.4 s, does not
// light a new vehicle's brake lights.
TankOrCar::TankOrCar(TankOrCarType* type, bool flag)
    : Transport(type, flag),
      drownLevel(std::numeric_limits<float>::lowest()),
      drownTime(std::numeric_limits<int32_t>::max()),
      lastBrakeTime(GlobalGameTime.SubSeconds(60.0f)) {
  using namespace tank_or_car;
  AttachToNativeClass("TankOrCar");
  // Without a type there is no config to read, so the effect links stay null and the exhaust list
  // stays empty.
  if (type == nullptr) return;
  const ParamEntryPtr& cls = type->GetConfigClass();
  // One slot is pushed per configured exhaust, null ones included, so that index i here still
  // matches exhaust i of the type when the smoke is simulated.
  exhaustEffects.reserve(static_cast<size_t>(type->exhausts.Size()));
  for (const ExhaustInfo& exhaust : type->exhausts)
    exhaustEffects.push_back(LoadEffects(cls, exhaust.effect, kExhaustEffects));
  leftDustEffects = LoadEffects(cls, type->leftDustEffect, kDustEffects);
  rightDustEffects = LoadEffects(cls, type->rightDustEffect, kDustEffects);
  leftWaterEffects = LoadEffects(cls, type->leftWaterEffect, kWaterEffects);
  rightWaterEffects = LoadEffects(cls, type->rightWaterEffect, kWaterEffects);
  // The lights its type configures, which its driver switches; on a
  // machine without a scene they are kept as groups only.
  if (type->HasConfiguredLights()) CreateLightGroups();
}

// manualTransmission is a plain pointer and is not freed here, since the car owns it.
TankOrCar::~TankOrCar() = default;

// The cast is unchecked; it holds because the constructor accepts only a TankOrCarType.
const TankOrCarType& TankOrCar::Type() const {
  return static_cast<const TankOrCarType&>(Transport::Type());
}

// Also an unchecked cast, so the current state must be of the land vehicle's class. The reference
// is writable even from const methods.
TankOrCarVisualState& TankOrCar::LandState() const {
  return static_cast<TankOrCarVisualState&>(CurrentState());
}

TankOrCarVisualState& TankOrCar::ShownState() {
  // The drawn state is a copy of the current one, so of the same class.
  return static_cast<TankOrCarVisualState&>(GetRenderVisualState());
}

// A positive amount drains and a negative one fills. With 5 of 10 held, an amount of -8 wants 13,
// is cut to 10 and answers 5. A capacity that is not positive empties the fluid.
float TankOrCar::ChangeFluid(float& fluid, float capacity, float amount) const {
  // An infinite or NaN amount is dropped here, before it could reach the stored fluid.
  if (!tank_or_car::OwnsFluids() || !std::isfinite(amount)) return 0.0f;
  const float old = fluid;
  const float wanted = old - amount;
  fluid = capacity > 0.0f ? std::fmin(std::fmax(wanted, 0.0f), capacity) : 0.0f;
  return fluid - old;
}

// The answer is new minus old, so draining 2 from 5 gives -2. AddBrakeFluid calls this with the
// sign turned, and oil and coolant work the same way.
float TankOrCar::LeakBrakeFluid(float amount) {
  const ProfilerScope scope("carBrakeFluid", "TankOrCar::LeakBrakeFluid");
  return ChangeFluid(LandState().brakeFluid, Type().brakeFluidCapacity, amount);
}
float TankOrCar::LeakOil(float amount) {
  const ProfilerScope scope("carOil", "TankOrCar::LeakOil");
  return ChangeFluid(LandState().oil, Type().oilCapacity, amount);
}
float TankOrCar::LeakCoolant(float amount) {
  const ProfilerScope scope("carCoolant", "TankOrCar::LeakCoolant");
  return ChangeFluid(LandState().coolant, Type().coolantCapacity, amount);
}

// Adds the amount together with the carry left by earlier transfers, so that small amounts are not
// lost against a large charge. At a charge of 100000000, where floats are 8 apart, adding 3 leaves
// the charge as it is and carries 3; adding 3 again gives 6, the charge rises by 8 and the carry
// becomes -2. Both calls answer 3.
float TankOrCar::TransferPowerToBattery(float amount) {
  const ProfilerScope scope("carElectricPower", "TankOrCar::TransferPowerToBattery");
  if (!tank_or_car::OwnsFluids()) return 0.0f;
  TankOrCarVisualState& state = LandState();
  const float oldPower = state.electricPower;
  const float oldRemainder = electricPowerRemainder;
  const float capacity = state.electricCapacity;
  const float remainder = oldRemainder + amount;
  float power = remainder + oldPower;
  // The negated comparison also catches NaN, which then becomes 0 below.
  const bool bound = !(power >= 0.0f) || power > capacity;
  if (power > capacity) power = capacity;
  if (!(power >= 0.0f)) power = 0.0f;
  state.electricPower = power;
  // At a bound the carry is dropped, so the excess does not come back later. With 9.5 of 10 held,
  // adding 1 gives 10, no carry and an answer of 0.5.
  electricPowerRemainder = bound ? 0.0f : remainder - (power - oldPower);
  return (electricPowerRemainder - oldRemainder) + (power - oldPower);
}

// The fraction getters read the amount through the virtual getters, so an override in a derived
// class shows here too.
float TankOrCar::GetBrakeFluidFraction() const {
  return TankOrCarType::Fraction(GetBrakeFluid(), Type().brakeFluidCapacity);
}
float TankOrCar::GetOilFraction() const {
  return TankOrCarType::Fraction(GetOil(), Type().oilCapacity);
}
float TankOrCar::GetCoolantFraction() const {
  return TankOrCarType::Fraction(GetCoolant(), Type().coolantCapacity);
}
float TankOrCar::GetElectricPowerFraction() const {
  return TankOrCarType::Fraction(GetElectricPower(), GetElectricCapacity());
}

int32_t TankOrCar::GetEngagedGear() const {
  return manualTransmission != nullptr ? manualTransmission->CurrentGear() : gearBox.CurrentGear();
}

// The base's actions are collected before any early return, so the light switch is only ever an
// addition to them.
void TankOrCar::GetActions(const ActionCollector& collect, EntityAI* person) {
  Transport::GetActions(collect, person);
  if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Person)) return;
  const Person& unit = static_cast<const Person&>(*person);
  // A player's unit is the one whose request is handled: on the server
  // that player's driver is offered the switch, nobody else aboard.
  if (!IsCrewMember(unit) || &unit != GetDriverBrain() || !CurrentCrewBrains().IsAnyPlayer(unit))
    return;
  if (!LightGroups().HasGroups()) return;
  UIAction entry;
  entry.action = Ref<Action>(
      new ActionBasic(GetLightsOn() > 0.0f ? action_type::kLightOff : action_type::kLightOn, this));
  entry.radius = Type().getInRadius;
  collect(entry);
}

// Only being in water matters here, while the two look-ahead getters also need no land contact. A
// floating vehicle wading over ground thus has a precision of 5 turned into 15 but keeps its
// look-ahead.
float TankOrCar::GetSteeringPrecision() const {
  const float precision = Transport::GetSteeringPrecision();
  return CanFloat() && IsInWater() ? precision * 3.0f : precision;
}

float TankOrCar::GetSteerAheadSimulation() const {
  const float ahead = Transport::GetSteerAheadSimulation();
  return CanFloat() && IsInWater() && !IsOnLand() ? ahead * 8.0f : ahead;
}

float TankOrCar::GetSteerAheadPlanning() const {
  const float ahead = Transport::GetSteerAheadPlanning();
  return CanFloat() && IsInWater() && !IsOnLand() ? ahead * 8.0f : ahead;
}

// The held brake is noted before the test, so it lights at once. Let go at 10.0 s, it is still lit
// at 10.3 (10.0 > 9.9) and dark at 10.5. The time moves only when this is called.
bool TankOrCar::BrakeLightsLit(Time now) {
  if (pilotBrake && !engineOff) lastBrakeTime = now;
  return lastBrakeTime > now.SubSeconds(0.4f);
}

void TankOrCar::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const LODShape* const model = GetShape();
  // A missing model or level skips only this layer's part; the crewed vehicle's animation below
  // still runs.
  if (model != nullptr && model->LevelShape(level) != nullptr) {
    const TankOrCarType& type = Type();
    if (BrakeLightsLit(GlobalGameTime)) {
      type.brakeLights.UnhideLevel(context, *model, level);
    } else {
      type.brakeLights.HideLevel(context, *model, level);
    }
    // The tracks' textures roll with the wheels, in the drawn state.
    if (std::fabs(type.tracksSpeed) > 0.00001f) {
      const auto& drawn = static_cast<const TankOrCarVisualState&>(RenderState());
      // fmod keeps the sign and drops whole turns: a speed of 2 and a phase of 0.75 give -1.5, so
      // an offset of -0.5. Each side uses its own wheel phase, so the tracks can roll differently.
      SetUVOffsetLevel(type.rightTrackOffset.Indices(), context, *model, 0.0f,
                       std::fmod(-type.tracksSpeed * drawn.wheelPhaseR, 1.0f), level);
      SetUVOffsetLevel(type.leftTrackOffset.Indices(), context, *model, 0.0f,
                       std::fmod(-type.tracksSpeed * drawn.wheelPhaseL, 1.0f), level);
    }
  }
  Transport::Animate(context, level, shadowPass, parent);
}

float TankOrCar::GetRpmInstrument(const TransportVisualState& state) const {
  return static_cast<const TankOrCarVisualState&>(state).rpm * 0.001f;
}

bool TankOrCar::EngineOn() {
  // A running engine answers false too. A charge exactly equal to the ignition's cost is enough.
  if (!engineOff || Type().electricConsumptionIgnition > GetElectricPower()) return false;
  if (!Transport::EngineOn()) return false;
  // The cost is paid only if the engine really runs now, as the base's true alone is not taken as
  // proof.
  if (!engineOff) ConsumePower(Type().electricConsumptionIgnition);
  return true;
}

void TankOrCar::Simulate(float deltaT, int32_t importance) {
  // A parent's rescheduled update for an attached wreck waits for the
  // attachment query of the World's objects.
  if (IsDestroyed()) SetDestroyedFlag(true);
  // Fluids and power come before the base's step, so an engine stopped for want of power is
  // already off when that step runs.
  SimulateFluids(deltaT);
  // This needs its own server test because SimulateElectric writes the charge and switches lights
  // and engine directly, not only through the guarded transfer.
  if (tank_or_car::OwnsFluids()) SimulateElectric(deltaT);
  Transport::Simulate(deltaT, importance);
}

void TankOrCar::SimulateFluids(float deltaT) {
  const TankOrCarType& type = Type();
  // A negative index means the type has no such hit point and counts as undamaged.
  const auto damageOf = [this](int32_t hitPoint) {
    return hitPoint >= 0 ? GetHitPointDamage(hitPoint) : 0.0f;
  };
  if (const float rate = type.brakeFluidLeakDebit.Evaluate(damageOf(type.hitBrakes)); rate > 0.0f) {
    LeakBrakeFluid(rate * deltaT);
  }
  if (const float rate = type.oilLeakDebit.Evaluate(damageOf(type.hitOil)); rate > 0.0f)
    LeakOil(rate * deltaT);
  if (const float rate = type.coolantLeakDebit.Evaluate(damageOf(type.hitCoolant)); rate > 0.0f) {
    LeakCoolant(rate * deltaT);
  }
  // The leaks above guard themselves; from here on only the server may add damage, and only to a
  // running engine that has a hit point.
  if (!tank_or_car::OwnsFluids() || engineOff || type.hitEngine < 0) return;
  const float engineDamage = GetHitValue(type.hitEngine);
  if (!(engineDamage < 1.0f)) return;
  // Read after the leaks, so the wear follows the fluid levels of this same step.
  const float fromOil = type.damageFromOil.Evaluate(GetOilFraction());
  const float fromCoolant = type.damageFromCoolant.Evaluate(GetCoolantFraction());
  // The two curves are summed before the sign is dropped: 0.02 and 0.03 over 0.1 s add 0.005
  // damage.
  const float added = std::fabs(fromOil + fromCoolant) * deltaT;
  if (!(added > 0.0f)) return;
  ChangeHit(nullptr, type.hitEngine, engineDamage + added, false);
  UpdateDependentHitPoints(nullptr);
  OnDamaged();
}

void TankOrCar::SimulateElectric(float deltaT) {
  const TankOrCarType& type = Type();
  TankOrCarVisualState& state = LandState();
  // Without capacity no charge or carry may remain; this comes before the battery check, which may
  // load a fresh charge.
  if (!(state.electricCapacity > 0.0f)) {
    state.electricPower = 0.0f;
    electricPowerRemainder = 0.0f;
  }
  // Both checks must precede the reads below: losing the battery turns the engine off, and a belt
  // change switches the alternator.
  TrackBattery();
  TrackEngineBelt();
  const bool running = !engineOff;
  const float output = running && alternatorOn ? type.electricOutputEngine : 0.0f;
  const float engineUse = running ? type.electricConsumptionEngine : 0.0f;
  const float lightUse = GetLightsOn() > 0.0f ? type.electricConsumptionLights : 0.0f;
  // An output of 0.5 against 0.2 for lights and 0.1 for the engine gives 0.01 over 0.05 s.
  const float balance = (output - (lightUse + engineUse)) * deltaT;
  // When this step would use up the charge, lights and engine are switched off. With no battery
  // and no net gain the sum is 0 and ends here too.
  if (!(balance + state.electricPower > 0.0f)) {
    SetPilotLight(false);
    SetCollisionLight(false);
    if (running) EngineOff();
  }
  // The balance worked out before the switch-off is still booked, and the transfer stops it at 0.
  // The item's variable is written only when something changed.
  if (TransferPowerToBattery(balance) != 0.0f) StoreCharge();
}

void TankOrCar::TrackBattery() {
  const int32_t slot = Type().batterySlot;
  EntityAI* const attached = slot >= 0 ? FindAttachment(slot) : nullptr;
  // Compared by identity, so an unchanged battery is not reloaded every step.
  if (attached == battery.Get()) return;
  if (battery) {
    // Must run while the old battery is still referenced, as it writes the charge back to that
    // item. Even a direct swap passes through here and so stops the engine.
    DetachBattery();
    battery = Ref<EntityAI>();
  }
  if (attached != nullptr) {
    AttachBattery(*attached);
    battery = Ref<EntityAI>(attached);
  }
}

void TankOrCar::TrackEngineBelt() {
  const int32_t slot = Type().engineBeltSlot;
  EntityAI* const attached = slot >= 0 ? FindAttachment(slot) : nullptr;
  // Returning on an unchanged belt lets a script's alternator switch stand until the belt is
  // changed.
  if (attached == engineBelt.Get()) return;
  engineBelt = Ref<EntityAI>(attached);
  alternatorOn = attached != nullptr;
  MarkNetworkDirty(0);
}

void TankOrCar::AttachBattery(EntityAI& item) {
  const RString& name = Type().electricPowerResName;
  const float capacity = tank_or_car::BatteryCapacity(item, name);
  float power = 0.0f;
  GameValue stored;
  // A battery with no stored charge starts empty, and a negative stored value counts as 0. The
  // value is not limited to the capacity here; the transfer later in the same step does that.
  if (capacity > 0.0f && !name.IsEmpty() && item.Variables().VarGet(name.CStr(), stored)) {
    power = std::fmax(stored.GetScalar(), 0.0f);
  }
  TankOrCarVisualState& state = LandState();
  state.electricPower = power;
  state.electricCapacity = capacity;
  electricPowerRemainder = 0.0f;
}

void TankOrCar::DetachBattery() {
  // The charge has to be saved before the state is cleared, or the battery would be left with 0.
  StoreCharge();
  TankOrCarVisualState& state = LandState();
  state.electricPower = 0.0f;
  state.electricCapacity = 0.0f;
  electricPowerRemainder = 0.0f;
  // Without a battery the engine dies at once, without its stop event;
  // the clients still learn it.
  if (!engineOff) MarkNetworkDirty(0);
  engineOff = true;
}

// Const for the vehicle, yet it changes the battery item's variables. Without a battery or a
// resource name it does nothing.
void TankOrCar::StoreCharge() const {
  const RString& name = Type().electricPowerResName;
  if (!battery || name.IsEmpty()) return;
  battery->Variables().VarSet(name.CStr(), GameValue(LandState().electricPower), false);
}

void TankOrCar::SaveStorage(ValuePackWriter& out) const {
  Transport::SaveStorage(out);
  const TankOrCarVisualState& state = LandState();
  // Raw floats without tags, so LoadStorage must read them in this same order. The charge is not
  // among them, as the battery item carries it.
  out.WriteRawFloat(state.brakeFluid);
  out.WriteRawFloat(state.oil);
  out.WriteRawFloat(state.coolant);
}

bool TankOrCar::LoadStorage(ValuePackReader& in) {
  if (!Transport::LoadStorage(in)) return false;
  TankOrCarVisualState& state = LandState();
  const TankOrCarType& type = Type();
  for (const auto& [fluid, capacity] :
       {std::pair<float*, float>{&state.brakeFluid, type.brakeFluidCapacity},
        {&state.oil, type.oilCapacity},
        {&state.coolant, type.coolantCapacity}}) {
    float stored = 0.0f;
    // A record that ends early leaves this fluid and the later ones as they were, and the load
    // still succeeds.
    if (!in.ReadRawFloat(stored)) break;
    // With a capacity of 20, a stored 50 becomes 20. A stored 0 is skipped and keeps the present
    // amount.
    if (stored > 0.0f) *fluid = std::fmin(stored, std::fmax(capacity, 0.0f));
  }
  return true;
}

AimInputRates TankOrCar::ReadAimInput(InputInterface& input) const {
  using namespace input_action;
  // Opposite keys cancel out: 1 right and 0.25 left give 0.75. These values are passed on
  // unclamped, unlike the head look's.
  return AimInputRates{input.Analog(kCarAimRight) - input.Analog(kCarAimLeft),
                       input.Analog(kCarAimUp) - input.Analog(kCarAimDown)};
}

AimInputRates TankOrCar::ReadHeadLookInput(InputInterface& input) const {
  using namespace input_action;
  // Each key is limited to -1 to 1 before the subtraction, and a non-finite reading counts as 0,
  // so a difference can still span -2 to 2.
  const auto axis = [&input](int32_t action) {
    const float value = input.Analog(action);
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  };
  return AimInputRates{axis(kAimHeadRight) - axis(kAimHeadLeft), axis(kAimHeadUp) - axis(kAimHeadDown)};
}

bool TankOrCar::ReadPersonViewPressed(InputInterface& input) const {
  return input.Digital(input_action::kPersonView) != 0;
}

bool TankOrCar::ReadDefaultAction(InputInterface& input) const {
  return input.Digital(input_action::kDefaultAction) != 0;
}

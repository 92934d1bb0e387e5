/*
 * Reads and changes the fluids and electrics of land vehicles for scripts. The three fluids share
 * one path: a command names its fluid, and the helpers pick the matching amount, capacity and leak
 * call for it. Getters look the operand up with a plain kind test, while the fluid, charge and
 * capacity setters go through a stricter lookup that also refuses destroyed vehicles. Shares are
 * turned into absolute amounts here, and the vehicle is then asked to move by the difference, so
 * what comes back is the vehicle's own answer.
 */
#include "bindings/commands/handlers/car_fluid_commands.h"

#include <algorithm>
#include <cmath>

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_type.h"

namespace car_fluid_commands {
namespace {

// Gives null for anything but a tank or car, and the kind test is what makes the downcast valid. A
// destroyed vehicle still passes, so the getters can read a wreck.
TankOrCar* LandVehicleOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::TankOrCar)) return nullptr;
  return static_cast<TankOrCar*>(entity);
}

// A land vehicle whose state a script may change.
TankOrCar* ChangeableOf(const GameValue& value) {
  TankOrCar* const vehicle = LandVehicleOf(value);
  // Either sign of destruction is enough to refuse the change.
  if (vehicle == nullptr || vehicle->IsDestroyedFlag() || vehicle->IsDestroyed()) return nullptr;
  return vehicle;
}

// A capacity of zero or less reads as full, which also avoids dividing by zero. 15 of a capacity
// of 60 gives 0.25.
float ShareOf(float amount, float capacity) { return capacity > 0.0f ? amount / capacity : 1.0f; }

// Which fluid a command reads or fills.
enum class Fluid { BrakeFluid, Oil, Coolant };

float AmountOf(const TankOrCar& vehicle, Fluid fluid) {
  switch (fluid) {
    case Fluid::BrakeFluid:
      return vehicle.GetBrakeFluid();
    case Fluid::Oil:
      return vehicle.GetOil();
    case Fluid::Coolant:
      return vehicle.GetCoolant();
  }
  // Reached only by a value outside the enumeration, since each named fluid returns above.
  return 0.0f;
}

float CapacityOf(const TankOrCar& vehicle, Fluid fluid) {
  switch (fluid) {
    case Fluid::BrakeFluid:
      return vehicle.Type().brakeFluidCapacity;
    case Fluid::Oil:
      return vehicle.Type().oilCapacity;
    case Fluid::Coolant:
      return vehicle.Type().coolantCapacity;
  }
  return 0.0f;
}

// The amount is signed: a positive one drains the fluid and a negative one fills it.
float Leak(TankOrCar& vehicle, Fluid fluid, float amount) {
  switch (fluid) {
    case Fluid::BrakeFluid:
      return vehicle.LeakBrakeFluid(amount);
    case Fluid::Oil:
      return vehicle.LeakOil(amount);
    case Fluid::Coolant:
      return vehicle.LeakCoolant(amount);
  }
  return 0.0f;
}

GameValue FluidShare(const GameValue& object, Fluid fluid) {
  const TankOrCar* const vehicle = LandVehicleOf(object);
  if (vehicle == nullptr) return GameValue(0.0f);
  return GameValue(ShareOf(AmountOf(*vehicle, fluid), CapacityOf(*vehicle, fluid)));
}

GameValue FillFluid(const GameValue& object, const GameValue& share, Fluid fluid) {
  TankOrCar* const vehicle = ChangeableOf(object);
  const float wanted = share.GetScalar();
  if (vehicle == nullptr || !std::isfinite(wanted)) return GameValue(0.0f);
  // A negative share counts as empty, and a share above 1 is not cut here. With capacity 50,
  // amount 20 and share 0.8, the target is 40 and the leak is 20 - 40 = -20, which fills by 20.
  const float target = std::max(wanted, 0.0f) * CapacityOf(*vehicle, fluid);
  // The leak moves by the difference and clamps to the capacity; only the
  // server's fluids change.
  return GameValue(Leak(*vehicle, fluid, AmountOf(*vehicle, fluid) - target));
}

}  // namespace
}  // namespace car_fluid_commands

GameValue BrakeFluidOf(GameState*, const GameValue& object) {
  return car_fluid_commands::FluidShare(object, car_fluid_commands::Fluid::BrakeFluid);
}
GameValue OilOf(GameState*, const GameValue& object) {
  return car_fluid_commands::FluidShare(object, car_fluid_commands::Fluid::Oil);
}
GameValue CoolantOf(GameState*, const GameValue& object) {
  return car_fluid_commands::FluidShare(object, car_fluid_commands::Fluid::Coolant);
}
GameValue SetBrakeFluid(GameState*, const GameValue& object, const GameValue& share) {
  return car_fluid_commands::FillFluid(object, share, car_fluid_commands::Fluid::BrakeFluid);
}
GameValue SetOil(GameState*, const GameValue& object, const GameValue& share) {
  return car_fluid_commands::FillFluid(object, share, car_fluid_commands::Fluid::Oil);
}
GameValue SetCoolant(GameState*, const GameValue& object, const GameValue& share) {
  return car_fluid_commands::FillFluid(object, share, car_fluid_commands::Fluid::Coolant);
}

GameValue ElectricCapacityOf(GameState*, const GameValue& object) {
  const TankOrCar* const vehicle = car_fluid_commands::LandVehicleOf(object);
  return GameValue(vehicle != nullptr ? vehicle->GetElectricCapacity() : 0.0f);
}

GameValue SetElectricCapacity(GameState*, const GameValue& object, const GameValue& capacity) {
  TankOrCar* const vehicle = car_fluid_commands::ChangeableOf(object);
  const float wanted = capacity.GetScalar();
  if (vehicle == nullptr || !std::isfinite(wanted)) return {};
  // The operand is an absolute capacity and not a share; a negative one is stored as 0. The stored
  // charge is not adjusted here, so the share that ElectricPowerOf gives moves with the new
  // capacity.
  vehicle->LandState().electricCapacity = std::max(wanted, 0.0f);
  return {};
}

GameValue ElectricPowerOf(GameState*, const GameValue& object) {
  const TankOrCar* const vehicle = car_fluid_commands::LandVehicleOf(object);
  if (vehicle == nullptr) return GameValue(0.0f);
  const float capacity = vehicle->GetElectricCapacity();
  if (capacity > 0.0f) return GameValue(vehicle->GetElectricPower() / capacity);
  // Zero capacity gives 0 here, unlike ShareOf, which would call it full; that is why the helper
  // is not used.
  return GameValue(capacity < 0.0f ? 1.0f : 0.0f);
}

GameValue SetElectricPower(GameState*, const GameValue& object, const GameValue& share) {
  TankOrCar* const vehicle = car_fluid_commands::ChangeableOf(object);
  const float wanted = share.GetScalar();
  if (vehicle == nullptr || !std::isfinite(wanted)) return GameValue(0.0f);
  const float target = std::max(wanted, 0.0f) * vehicle->GetElectricCapacity();
  // The difference is taken the other way round from the fluids, because a transfer adds charge
  // where a leak removes fluid. With capacity 100, charge 30 and share 0.5, the target is 50 and
  // the transfer is +20.
  return GameValue(vehicle->TransferPowerToBattery(target - vehicle->GetElectricPower()));
}

GameValue AlternatorEngaged(GameState*, const GameValue& object) {
  const TankOrCar* const vehicle = car_fluid_commands::LandVehicleOf(object);
  return GameValue(vehicle != nullptr && vehicle->AlternatorOn());
}

GameValue EngageAlternator(GameState* state, const GameValue& object, const GameValue& engaged) {
  // The role test comes first, so where it fails the operand is not even looked up.
  if (!CheckServerRole(*state, "engageAlternator")) return {};
  if (TankOrCar* const vehicle = car_fluid_commands::LandVehicleOf(object)) {
    vehicle->SetAlternatorOn(engaged.GetBool());
  }
  return {};
}

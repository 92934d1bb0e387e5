/*
 * Turns script calls into reads and changes of one world object's fuel, engine, crew, armour,
 * speed limit and simulation. Each handler first converts the script value to the kind of object
 * it needs, then makes its change or builds its answer; a failed conversion ends in an empty value
 * or a fixed neutral answer. The handlers share no state and can run in any order. Both fuel
 * handlers take the capacity from the entity's type through one helper, so they agree on what a
 * full tank is.
 */
#include "bindings/commands/handlers/vehicle_state_commands.h"

#include <algorithm>
#include <cmath>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "bindings/commands/handlers/crew_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "vehicles/transport/transport.h"

namespace vehicle_state_commands {
namespace {

// The lowest armour a script leaves an object with.
constexpr float kLowestArmour = 0.03f;
// 1000 m over 3600 s: a script's 90 km/h becomes 25 m/s.
constexpr float kMetresPerSecondPerKilometrePerHour = 0.2777778f;

// Capacity belongs to the type, not to the single entity. An entity without a type counts as
// having no tank, so callers must be ready for 0.
float FuelCapacityOf(const EntityAI& entity) {
  const EntityAIType* const type = entity.GetAIType();
  return type != nullptr ? type->Values().fuelCapacity : 0.0f;
}

// Destruction is reported in two ways, and either one is enough.
bool IsDestroyed(const EntityAI& entity) { return entity.IsDestroyedFlag() || entity.IsDestroyed(); }

}  // namespace
}  // namespace vehicle_state_commands

GameValue FuelOf(GameState*, const GameValue& object) {
  const EntityAI* const entity = GameValueToWorldEntityAI(object);
  if (entity == nullptr) return GameValue(0.0f);
  const float capacity = vehicle_state_commands::FuelCapacityOf(*entity);
  // Written as a negated comparison so that a NaN capacity also ends here, together with zero and
  // negative ones; the division below needs a positive capacity.
  if (!(capacity > 0.0f)) return GameValue(1.0f);
  return GameValue(entity->GetFuel() / capacity);
}

GameValue SetFuel(GameState*, const GameValue& object, const GameValue& share) {
  Transport* const vehicle = GameValueToTransport(object);
  const float wanted = share.GetScalar();
  // One NaN or infinite share would spread through the multiplication into the tank's level, so it
  // is stopped before any arithmetic.
  if (vehicle == nullptr || vehicle_state_commands::IsDestroyed(*vehicle) || !std::isfinite(wanted)) return {};
  // Refuelling takes a difference, not a level: with a capacity of 80, a share of 0.5 and 60 in
  // the tank, the amount is 40 - 60 = -20, which drains.
  const float capacity = vehicle_state_commands::FuelCapacityOf(*vehicle);
  // The tank's own refuelling acts on the server alone and clamps.
  vehicle->Refuel(wanted * capacity - vehicle->GetFuel());
  return {};
}

GameValue EngineOnOrOff(GameState*, const GameValue& object, const GameValue& on) {
  Transport* const vehicle = GameValueToTransport(object);
  if (vehicle == nullptr) return {};
  if (on.GetBool()) {
    vehicle->EngineOn();
  } else {
    vehicle->EngineOff();
  }
  return {};
}

GameValue IsEngineOn(GameState*, const GameValue& object) {
  const EntityAI* const entity = GameValueToWorldEntityAI(object);
  if (entity == nullptr) return GameValue(false);
  // The kind test must stay ahead of the cast below, which is valid only for a Transport.
  if (!entity->IsKindOf(NetworkObjectKind::Transport)) return GameValue(true);
  return GameValue(!static_cast<const Transport*>(entity)->engineOff);
}

GameValue IsCopilotEnabled(GameState*, const GameValue& object) {
  const Transport* const vehicle = GameValueToTransport(object);
  return GameValue(vehicle != nullptr && vehicle->enableCopilots);
}

GameValue AllowCrewInImmobile(GameState* state, const GameValue& object, const GameValue& allow) {
  // The role is tested before the object is even converted, so outside the server role nothing
  // else happens.
  if (!CheckServerRole(*state, "allowCrewInImmobile")) return {};
  if (Transport* const vehicle = GameValueToTransport(object)) vehicle->SetAllowCrewInImmobile(allow.GetBool());
  return {};
}

GameValue SetVehicleArmor(GameState*, const GameValue& object, const GameValue& armour) {
  Object* const found = GameValueToWorldObject(object);
  const float value = armour.GetScalar();
  if (found == nullptr || !std::isfinite(value)) return {};
  // Armour is the complement of damage: armour 0.4 gives damage 0.6, while armour 0 is raised to
  // 0.03 and gives 0.97, so this command cannot bring damage up to 1.
  found->SetDamage(1.0f - std::max(value, vehicle_state_commands::kLowestArmour), false);
  return {};
}

GameValue VehicleVarName(GameState*, const GameValue& object) {
  const EntityAI* const entity = GameValueToWorldEntityAI(object);
  return GameValue(entity != nullptr ? entity->VarNameAI() : RString());
}

GameValue LimitSpeed(GameState*, const GameValue& object, const GameValue& kilometresPerHour) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  const float limit = kilometresPerHour.GetScalar();
  if (entity == nullptr || !std::isfinite(limit)) return {};
  // The limit is stored in metres per second; sign and zero pass through unchanged.
  entity->SetLimitSpeed(limit * vehicle_state_commands::kMetresPerSecondPerKilometrePerHour);
  return {};
}

// The script's sense is the reverse of the entity's: on = false is passed as disabled = true. An
// object that is no Entity is skipped.
GameValue EnableSimulation(GameState*, const GameValue& object, const GameValue& on) {
  // Only the kinds that allow it switch their simulation.
  if (Entity* const entity = AsWorldEntity(GameValueToWorldObject(object))) entity->SetSimulationDisabled(!on.GetBool());
  return {};
}

GameValue SimulationEnabled(GameState*, const GameValue& object) {
  const Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  // The null test comes first and answers true, so the entity is asked only when there is one.
  return GameValue(entity == nullptr || !entity->SimulationDisabled());
}

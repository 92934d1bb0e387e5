/*
 * Carries movement and naming commands from scripts to the entity, the brain driving it, the
 * aircraft orders or the world's airports. The handlers look up their target and screen the number
 * or name before acting on it. When either step fails, writers change nothing and readers give
 * false or the unknown side. Airport numbers pass through one shared rounding step, RoundedIndex,
 * so the four airport commands agree on which index a number means.
 */
#include "bindings/commands/handlers/vehicle_movement_commands.h"

#include <cctype>
#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "bindings/commands/handlers/aircraft_orders.h"
#include "bindings/commands/handlers/unit_brains.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "unitai/ai_brain.h"
#include "world/world.h"

namespace vehicle_movement_commands {
namespace {

// Longer names are no names a script writes.
constexpr size_t kLongestVarName = 255;

bool IsDestroyed(const EntityAI& entity) { return entity.IsDestroyedFlag() || entity.IsDestroyed(); }

bool IsVariableName(const char* name) {
  if (*name == '\0') return true;
  // The cast matters: isdigit and isalnum are undefined for negative values, which a plain char
  // can hold for bytes above 127.
  if (std::isdigit(static_cast<unsigned char>(*name)) != 0) return false;
  size_t length = 0;
  for (; name[length] != '\0'; ++length) {
    const unsigned char c = static_cast<unsigned char>(name[length]);
    // The length is still an index here, so a name of 255 characters passes and a 256th character
    // fails it.
    if ((std::isalnum(c) == 0 && c != '_') || length >= kLongestVarName) return false;
  }
  return true;
}

// A finite number of the 32-bit range, rounded; false for anything else.
bool RoundedIndex(const GameValue& value, int32_t& index) {
  const float number = value.GetScalar();
  // Written as a negated "less than" so that NaN, which fails every such comparison, is refused
  // along with the infinities. 2.6 gives 3 and -1.2 gives -1; whether such an airport exists is
  // not checked here. On false the index keeps the value the caller gave it.
  if (!(std::fabs(number) < 2147483520.0f)) return false;
  index = RoundToInt(number);
  return true;
}

}  // namespace
}  // namespace vehicle_movement_commands

namespace vmc = vehicle_movement_commands;

GameValue CanMove(GameState*, const GameValue& object) {
  const EntityAI* const entity = GameValueToWorldEntityAI(object);
  return GameValue(entity != nullptr && !vmc::IsDestroyed(*entity) && entity->IsAbleToMove());
}

GameValue ForceSpeed(GameState*, const GameValue& object, const GameValue& speed) {
  AIBrain* const brain = DrivingUnitOf(GameValueToWorldEntityAI(object));
  const float value = speed.GetScalar();
  // Zero and negative speeds are passed on as they are; only NaN and the infinities are held back.
  if (brain != nullptr && std::isfinite(value)) brain->SetForcedSpeed(value);
  return {};
}

GameValue FlyInHeight(GameState*, const GameValue& object, const GameValue& height) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  const float value = height.GetScalar();
  if (entity != nullptr && std::isfinite(value)) TheScriptAircraftOrders().SetFlyingHeight(*entity, value);
  return {};
}

GameValue LandAt(GameState*, const GameValue& object, const GameValue& airport) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  int32_t index = 0;
  if (entity != nullptr && vmc::RoundedIndex(airport, index)) TheScriptAircraftOrders().LandAt(*entity, index);
  return {};
}

GameValue AssignToAirport(GameState*, const GameValue& object, const GameValue& airport) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  int32_t index = 0;
  if (entity != nullptr && vmc::RoundedIndex(airport, index)) {
    TheScriptAircraftOrders().AssignToAirport(*entity, index);
  }
  return {};
}

GameValue IsAutoHoverOn(GameState*, const GameValue& object) {
  const EntityAI* const entity = GameValueToWorldEntityAI(object);
  return GameValue(entity != nullptr && TheScriptAircraftOrders().IsAutoHoverOn(*entity));
}

GameValue AirportSide(GameState*, const GameValue& airport) {
  const World* const world = GetWorld();
  int32_t index = -1;
  if (world == nullptr || !vmc::RoundedIndex(airport, index)) return GameValueExt(TSideUnknown);
  return GameValueExt(static_cast<TargetSide>(world->GetAirportSide(index)));
}

GameValue SetAirportSide(GameState*, const GameValue& airport, const GameValue& side) {
  World* const world = GetWorld();
  int32_t index = -1;
  if (world == nullptr || !vmc::RoundedIndex(airport, index)) return {};
  // The type is tested before the cast, since static_cast would treat the data of another type as
  // a GameDataSide. A value that is no side is not ignored: the airport is then set to
  // TSideUnknown.
  const auto* const data = side.GetType() == GameSide ? static_cast<const GameDataSide*>(side.GetData()) : nullptr;
  world->Airports().SetAirportSide(index, data != nullptr ? data->GetSide() : TSideUnknown);
  return {};
}

GameValue SetVehicleVarName(GameState*, const GameValue& object, const GameValue& name) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  if (entity == nullptr) return {};
  const RString text = name.GetString();
  if (!vmc::IsVariableName(text.CStr())) {
    // At most 64 characters of the refused text are printed, which keeps a very long name from
    // filling the log line.
    LstF("setVehicleVarName: \"%.64s\" is no variable name; %s keeps its name", text.CStr(), entity->GetDebugName());
    return {};
  }
  entity->SetVarName(text);
  return {};
}

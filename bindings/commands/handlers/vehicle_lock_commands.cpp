/*
 * Reads and changes four separate locks of a crewed vehicle: the vehicle-wide lock number, the
 * driver's flag, a flag for each cargo seat and a flag for each turret. The commands turn the
 * script value into a Transport; when that gives null, writers do nothing and readers answer false
 * or -1. Writers of the first three set the lock and then mark the vehicle dirty for the network,
 * while the turret writer sets only its flag. No command here sets more than one kind of lock.
 */
#include "bindings/commands/handlers/vehicle_lock_commands.h"

#include <strings.h>

#include <cmath>

#include "bindings/commands/handlers/crew_commands.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"

namespace vehicle_lock_commands {
namespace {

constexpr int kRecordSize = 2;

struct LockName {
  const char* name;
  int32_t state;
};
constexpr LockName kLockNames[] = {
    {"UNLOCKED", 0}, {"DEFAULT", kLockDefault}, {"LOCKED", kLockedForPlayer}, {"LOCKEDPLAYER", kLockedForPlayers}};

bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

// The seat a number names; -1 outside the vehicle's seats.
int32_t CargoSeatAt(const Transport& vehicle, float number) {
  if (!std::isfinite(number)) return -1;
  const float rounded = std::nearbyint(number);
  if (rounded < 0.0f || rounded >= static_cast<float>(vehicle.CargoSeatCount())) return -1;
  return static_cast<int32_t>(rounded);
}

}  // namespace
}  // namespace vehicle_lock_commands

GameValue LockByFlag(GameState*, const GameValue& vehicle, const GameValue& locked) {
  if (Transport* const transport = GameValueToTransport(vehicle)) {
    // False gives the default state and not "UNLOCKED", so locking and unlocking by flag does not
    // bring back an earlier 0 or 3.
    transport->lock = locked.GetBool() ? kLockedForPlayer : kLockDefault;
    transport->MarkNetworkDirty(0);
  }
  return {};
}

GameValue LockByNumber(GameState*, const GameValue& vehicle, const GameValue& lock) {
  Transport* const transport = GameValueToTransport(vehicle);
  const float number = lock.GetScalar();
  // A number no integer holds changes nothing.
  if (transport == nullptr || !std::isfinite(number) || std::fabs(number) > 1.0e9f) return {};
  // The bound above keeps the rounded number within 32 bits. It is not limited to the named
  // states: 7 is stored as 7.
  transport->lock = RoundToInt(number);
  transport->MarkNetworkDirty(0);
  return {};
}

GameValue SetVehicleLock(GameState*, const GameValue& vehicle, const GameValue& name) {
  Transport* const transport = GameValueToTransport(vehicle);
  if (transport == nullptr) return {};
  for (const auto& entry : vehicle_lock_commands::kLockNames) {
    if (strcasecmp(entry.name, name.GetString().CStr()) != 0) continue;
    transport->lock = entry.state;
    transport->MarkNetworkDirty(0);
    return {};
  }
  return {};
}

GameValue LockedState(GameState*, const GameValue& vehicle) {
  const Transport* const transport = GameValueToTransport(vehicle);
  return GameValue(transport != nullptr ? static_cast<float>(transport->lock) : -1.0f);
}

GameValue LockDriver(GameState*, const GameValue& vehicle, const GameValue& locked) {
  if (Transport* const transport = GameValueToTransport(vehicle)) {
    transport->driverLocked = locked.GetBool();
    transport->MarkNetworkDirty(0);
  }
  return {};
}

GameValue LockedDriver(GameState*, const GameValue& vehicle) {
  const Transport* const transport = GameValueToTransport(vehicle);
  return GameValue(transport != nullptr && transport->driverLocked);
}

GameValue LockAllCargo(GameState*, const GameValue& vehicle, const GameValue& locked) {
  Transport* const transport = GameValueToTransport(vehicle);
  if (transport == nullptr) return {};
  // The marking sits inside the loop, so a vehicle without cargo seats is not marked for the
  // network.
  for (int32_t seat = 0; seat < transport->CargoSeatCount(); ++seat) {
    transport->SetCargoLocked(seat, locked.GetBool());
    transport->MarkNetworkDirty(0);
  }
  return {};
}

GameValue LockCargoSeat(GameState* state, const GameValue& vehicle, const GameValue& record) {
  namespace here = vehicle_lock_commands;
  const GameArrayType& elements = record.GetArray();
  if (!CheckArraySize(*state, elements, here::kRecordSize)) return {};
  // Checked before the vehicle, so a bad index is reported even when the object is no vehicle. The
  // flag's type is checked only after the seat is found, so a wrong flag for a seat outside the
  // vehicle goes unreported.
  if (!here::IsNumber(elements[0])) {
    ReportTypeMismatch(*state, elements[0], GameScalar);
    return {};
  }
  Transport* const transport = GameValueToTransport(vehicle);
  if (transport == nullptr) return {};
  const int32_t seat = here::CargoSeatAt(*transport, elements[0].GetScalar());
  if (seat < 0) return {};
  if (!CheckType(*state, elements[1], GameBool)) return {};
  transport->SetCargoLocked(seat, elements[1].GetBool());
  transport->MarkNetworkDirty(0);
  return {};
}

GameValue LockedCargo(GameState*, const GameValue& vehicle, const GameValue& seat) {
  const Transport* const transport = GameValueToTransport(vehicle);
  if (transport == nullptr) return GameValue(false);
  const int32_t index = vehicle_lock_commands::CargoSeatAt(*transport, seat.GetScalar());
  // The index test must come first, as it keeps -1 from reaching CargoItem. A seat outside the
  // vehicle therefore reads as not locked.
  return GameValue(index >= 0 && transport->CargoItem(index).locked);
}

GameValue LockTurret(GameState* state, const GameValue& vehicle, const GameValue& record) {
  const GameArrayType& elements = record.GetArray();
  if (!CheckArraySize(*state, elements, vehicle_lock_commands::kRecordSize)) return {};
  Transport* const transport = GameValueToTransport(vehicle);
  if (transport == nullptr) return {};
  // The path is looked up on the vehicle, so it is not read at all when there is none. Without a
  // turret the flag's type is not looked at either.
  Turret* const turret = TurretOnPath(*state, *transport, elements[0]);
  if (turret == nullptr || !CheckType(*state, elements[1], GameBool)) return {};
  turret->locked = elements[1].GetBool();
  return {};
}

GameValue LockedTurret(GameState* state, const GameValue& vehicle, const GameValue& path) {
  Transport* const transport = GameValueToTransport(vehicle);
  if (transport == nullptr) return GameValue(false);
  const Turret* const turret = TurretOnPath(*state, *transport, path);
  // False can mean an unlocked turret, no turret at that path or, from the return above, no
  // vehicle.
  return GameValue(turret != nullptr && turret->locked);
}

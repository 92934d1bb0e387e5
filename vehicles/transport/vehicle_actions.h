#pragma once
// The user actions a crewed vehicle offers and performs, by their action
// types, and the action that names a turret by its path.

#include <cstdint>
#include <span>
#include <vector>

#include "core/containers/auto_array.h"
#include "entities/entity_user_actions.h"

namespace vehicle_action {
inline constexpr int32_t kGetInDriver = 1;
inline constexpr int32_t kGetInPilot = 2;
inline constexpr int32_t kGetInCargo = 3;
inline constexpr int32_t kGetInTurret = 4;
inline constexpr int32_t kGetOut = 8;
inline constexpr int32_t kEngineOn = 11;
inline constexpr int32_t kEngineOff = 12;
inline constexpr int32_t kTurnIn = 21;
inline constexpr int32_t kTurnOut = 22;
inline constexpr int32_t kLand = 23;
inline constexpr int32_t kCancelLand = 24;
inline constexpr int32_t kEject = 25;
inline constexpr int32_t kMoveToDriver = 26;
inline constexpr int32_t kMoveToPilot = 27;
inline constexpr int32_t kMoveToGunner = 28;
inline constexpr int32_t kMoveToCommander = 29;
inline constexpr int32_t kMoveToCargo = 30;
inline constexpr int32_t kMoveToTurret = 31;
inline constexpr int32_t kManualFire = 39;
inline constexpr int32_t kManualFireCancel = 40;
inline constexpr int32_t kAutoHover = 41;
inline constexpr int32_t kAutoHoverCancel = 42;
inline constexpr int32_t kLandGear = 52;
inline constexpr int32_t kLandGearUp = 53;
inline constexpr int32_t kFlapsDown = 54;
inline constexpr int32_t kFlapsUp = 55;
inline constexpr int32_t kArtilleryComputer = 77;
inline constexpr int32_t kTakeVehicleControl = 79;
inline constexpr int32_t kSuspendVehicleControl = 80;
inline constexpr int32_t kLockVehicleControl = 81;
inline constexpr int32_t kUnlockVehicleControl = 82;
}  // namespace vehicle_action

// An action on one turret of the vehicle, named by its path (at most
// kMaxTurretPath indexes, as the vehicles' turret trees go).
class ActionTurret final : public Action {
 public:
  static constexpr int32_t kMaxTurretPath = 8;
  ActionTurret(int32_t type, Object* target, AutoArray<int32_t> path = {})
      : Action(type, target), path_(std::move(path)) {}
  const AutoArray<int32_t>& Path() const { return path_; }
  std::vector<uint8_t> WriteParams() const override;
  // A count word, then the indexes; false for an empty or longer path,
  // negative indexes or bytes left over.
  bool ReadParams(std::span<const uint8_t> params) override;
  // Same turret path; ordered by the path's indexes.
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  AutoArray<int32_t> path_;
};

// A player's request for a vehicle action is rebuilt by its type (the
// turret actions with their path) and compared with the vehicle's offers.
void RegisterVehicleActionTypes();

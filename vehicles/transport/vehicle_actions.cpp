/*
 * Turns turret actions into bytes and back, compares and copies them, and registers a maker for
 * each vehicle action type it supports. A registered maker creates an action from type and target
 * alone, so a turret action starts with an empty path that ReadParams then fills. WriteParams and
 * ReadParams must keep the same layout.
 */
#include "vehicles/transport/vehicle_actions.h"

#include <algorithm>
#include <cstring>

#include "entities/action_classes.h"

namespace vehicle_actions {
namespace {

// Lowest byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0.
void PutWord(std::vector<uint8_t>& bytes, int32_t value) {
  const auto word = static_cast<uint32_t>(value);
  for (int32_t shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// The caller must make sure that four bytes exist from the offset on.
int32_t WordAt(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t word = 0;
  for (int32_t i = 0; i < 4; ++i) word |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(word);
}

}  // namespace
}  // namespace vehicle_actions

std::vector<uint8_t> ActionTurret::WriteParams() const {
  std::vector<uint8_t> bytes;
  vehicle_actions::PutWord(bytes, path_.Size());
  for (const int32_t index : path_) vehicle_actions::PutWord(bytes, index);
  return bytes;
}

bool ActionTurret::ReadParams(std::span<const uint8_t> params) {
  if (params.size() < 4) return false;
  const int32_t count = vehicle_actions::WordAt(params, 0);
  // The size must fit exactly: a count of 2 needs 12 bytes. The count is bounded before it is used
  // in the size.
  if (count < 1 || count > kMaxTurretPath || params.size() != 4 + 4 * static_cast<size_t>(count)) return false;
  AutoArray<int32_t> path;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = vehicle_actions::WordAt(params, 4 + 4 * static_cast<size_t>(i));
    if (index < 0) return false;
    path.Add(index);
  }
  // Assigned only after every index has passed, so a failed read leaves the old path untouched.
  path_ = std::move(path);
  return true;
}

bool ActionTurret::IsEqual(const Action* other) const {
  if (!Action::IsEqual(other)) return false;
  // The cast needs the base comparison to have let only another turret action through.
  const AutoArray<int32_t>& theirs = static_cast<const ActionTurret*>(other)->path_;
  return std::equal(path_.begin(), path_.end(), theirs.begin(), theirs.end());
}

int ActionTurret::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  const AutoArray<int32_t>& theirs = static_cast<const ActionTurret&>(other).path_;
  // A shorter path comes before its own extensions: {0}, then {0, 1}, then {1}.
  if (std::lexicographical_compare(path_.begin(), path_.end(), theirs.begin(), theirs.end()))
    return -1;
  return std::lexicographical_compare(theirs.begin(), theirs.end(), path_.begin(), path_.end()) ? 1
                                                                                                : 0;
}

Ref<Action> ActionTurret::Clone() const {
  Ref<Action> copy(new ActionTurret(Type(), Target(), path_));
  // The constructor does not take this flag, so it is carried over separately.
  copy->fromGUI = fromGUI;
  return copy;
}

void RegisterVehicleActionTypes() {
  using namespace vehicle_action;
  const auto basic = [](int32_t type, Object* target) { return Ref<Action>(new ActionBasic(type, target)); };
  const auto turret = [](int32_t type, Object* target) { return Ref<Action>(new ActionTurret(type, target)); };
  const auto place = [](int32_t type, Object* target) {
    return Ref<Action>(new ActionIndex(type, target));
  };
  TheActionTypes().Register(kGetInCargo, place);
  TheActionTypes().Register(kMoveToCargo, place);
  // These types need nothing beyond their target.
  for (const int32_t type :
       {kGetInDriver, kGetInPilot, kGetOut, kEngineOn, kEngineOff, kTurnIn, kTurnOut, kEject,
        kMoveToDriver, kMoveToPilot, kMoveToGunner, kMoveToCommander, kAutoHover, kAutoHoverCancel,
        kLandGear, kLandGearUp, kFlapsDown, kFlapsUp}) {
    TheActionTypes().Register(type, basic);
  }
  TheActionTypes().Register(kGetInTurret, turret);
  TheActionTypes().Register(kMoveToTurret, turret);
}

/*
 * Converts move modes to and from their archive names through one table, in which a name's
 * position is its mode's value.
 */
#include "vehicles/transport/move_mode.h"

#include "core/strings/c_string.h"

namespace move_mode {
namespace {

// Both lookups take the position as the value, so the order must follow the enumeration: "BACK"
// stands at 2 because MoveMode::Back is 2.
constexpr const char* kNames[kMoveModeCount] = {"FORMATION", "MOVE", "BACK", "STOP", "SLOW", "FORWARD", "FAST"};

}  // namespace
}  // namespace move_mode

const char* MoveModeName(MoveMode mode) {
  const auto index = static_cast<int32_t>(mode);
  return index >= 0 && index < kMoveModeCount ? move_mode::kNames[index] : nullptr;
}

bool MoveModeFromName(const char* name, MoveMode& mode) {
  if (name == nullptr) return false;
  for (int32_t i = 0; i < kMoveModeCount; ++i) {
    if (StrICmp(name, move_mode::kNames[i]) == 0) {
      mode = static_cast<MoveMode>(i);
      return true;
    }
  }
  return false;
}

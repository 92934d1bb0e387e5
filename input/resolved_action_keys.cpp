#include "input/resolved_action_keys.h"

namespace {

constexpr uint32_t kKeyDeviceShift = 20;

// What the unused places of a row read.
constexpr uint8_t kNeverSet = 0;

// The one flag of the state that a plain button key of the kind reads as
// its value; null for a key that reads more than one flag or none.
const uint8_t* FlagOf(const KeyState& state, uint32_t kind, bool doubleTap) {
  switch (kind) {
    case input_key::kState:
      return doubleTap ? &state.doubleTap : &state.down;
    case input_key::kPressed:
      return doubleTap ? &state.doubleTapPressed : &state.pressed;
    case input_key::kReleased:
      return &state.released;
    case input_key::kClick:
      return &state.clicked;
    case input_key::kHoldBegun:
      return doubleTap ? nullptr : &state.holdBegun;
    case input_key::kHolding:
      return &state.holding;
    default:
      return nullptr;
  }
}

// The flag the key reads with the default kind; null when it is no plain
// button of a device with button states.
const uint8_t* ResolveKey(const ResolvedActionKeys::DeviceButtons& buttons, InputKey key,
                          uint32_t defaultKind) {
  const InputKey kinded = WithDefaultKind(key, defaultKind);
  if ((kinded & (input_key::kAnalog | 0xFF000000u)) != 0) return nullptr;
  const std::span<const KeyState> states =
      buttons[(kinded & input_key::kDeviceMask) >> kKeyDeviceShift];
  const uint32_t code = kinded & input_key::kCodeMask;
  if (code >= states.size()) return nullptr;
  const uint32_t kind = (kinded & input_key::kKindMask) >> input_key::kKindShift;
  return FlagOf(states[code], kind, (kinded & input_key::kDoubleTap) != 0);
}

}  // namespace

ResolvedActionKeys::ResolvedActionKeys() {
  for (auto& rows : rows_) {
    for (Row& row : rows) row.fill(&kNeverSet);
  }
}

void ResolvedActionKeys::Build(const ActionBindings& bindings, const DeviceButtons& buttons,
                               bool skipPadApi) {
  for (size_t action = 0; action < bindings.size(); ++action) {
    bool resolved = true;
    size_t used = 0;
    for (const InputKey key : bindings[action].keys) {
      if (skipPadApi && (key & input_key::kDeviceMask) == input_key::kPadApi) continue;
      if (used == kRowKeys) {
        resolved = false;
        break;
      }
      for (uint32_t kind = 0; kind < kKindCount && resolved; ++kind) {
        const uint8_t* const flag = ResolveKey(buttons, key, kFirstKind + kind);
        resolved = flag != nullptr;
        rows_[kind][action][used] = flag;
      }
      if (!resolved) break;
      ++used;
    }
    for (uint32_t kind = 0; kind < kKindCount; ++kind) {
      Row& row = rows_[kind][action];
      for (size_t place = resolved ? used : 0; place < kRowKeys; ++place) row[place] = &kNeverSet;
    }
    resolved_[action] = resolved;
  }
}

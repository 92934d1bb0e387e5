#pragma once
// The plain button keys of every action's binding resolved, once per
// binding change, to the key-state flag each reads for each default kind,
// so that a query sums flags instead of decoding keys.
//
// It holds pointers into the modules' button states (which live as long as
// the modules), never their values: a key-state change needs nothing, a
// binding change a rebuild. An action with any key it cannot resolve (an
// axis, a combination, a device without button states, a double-tapped hold)
// or with more keys than a row holds is marked unresolved and answered by
// the full evaluation.

#include <array>
#include <cstdint>
#include <span>

#include "input/action_binding.h"
#include "input/input_key.h"
#include "input/key_state.h"

class ResolvedActionKeys {
 public:
  using DeviceButtons = std::array<std::span<const KeyState>, 8>;
  // The default kinds a query reads: held, pressed, released.
  static constexpr uint32_t kFirstKind = input_key::kState;
  static constexpr uint32_t kKindCount = 3;
  // The most keys of a resolved action; the unused places read a flag that
  // is never set, so that a sum reads a fixed number of flags.
  static constexpr size_t kRowKeys = 4;

  ResolvedActionKeys();

  // skipPadApi leaves out the pad interface's keys, as the default scheme
  // does.
  void Build(const ActionBindings& bindings, const DeviceButtons& buttons, bool skipPadApi);

  bool Resolved(int32_t action) const { return resolved_[static_cast<size_t>(action)]; }
  // The number of the action's keys whose flag is set, read with the
  // default kind (kState, kPressed or kReleased); for a resolved action.
  float Sum(int32_t action, uint32_t defaultKind) const {
    const Row& row = rows_[defaultKind - kFirstKind][static_cast<size_t>(action)];
    // Counted as an integer, without a branch per key: the flags of a
    // frame's keys follow no pattern a branch predictor learns.
    uint32_t set = 0;
    for (const uint8_t* const flag : row) set += *flag != 0 ? 1u : 0u;
    return static_cast<float>(set);
  }

 private:
  using Row = std::array<const uint8_t*, kRowKeys>;

  std::array<std::array<Row, kUserActionCount>, kKindCount> rows_;
  std::array<bool, kUserActionCount> resolved_{};
};

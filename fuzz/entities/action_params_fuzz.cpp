// Arbitrary parameter bytes of an arbitrary action type: the first two bytes
// pick the type (also numbers outside the types), the rest are the bytes a
// request or a menu entry carries. An action made by CreateAction whose
// bytes read must write bytes that read back as an equal action and write
// the same bytes again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "fuzz/support/fuzz_entry.h"

namespace action_params_fuzz {

extern "C" int VORN_FUZZ_ENTRY(action_params_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t type = static_cast<int32_t>((data[0] | data[1] << 8) % 160) - 10;
  const std::span<const uint8_t> params(data + 2, size - 2);
  const Ref<Action> action = CreateAction(type);
  if (action == nullptr) {
    if (type >= 0 && type <= 140) __builtin_trap();
    return 0;
  }
  if (!action->ReadParams(params)) return 0;
  const std::vector<uint8_t> written = action->WriteParams();
  const Ref<Action> again = CreateAction(type);
  if (again == nullptr || !again->ReadParams(written)) __builtin_trap();
  if (!again->IsEqual(action.Get()) || !action->IsEqual(again.Get())) __builtin_trap();
  if (again->Compare(*action) != 0) __builtin_trap();
  if (again->WriteParams() != written) __builtin_trap();
  return 0;
}

}  // namespace action_params_fuzz

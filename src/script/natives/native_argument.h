#pragma once
// A native handler's argument n copied out of its slot: the type's zero
// value for a missing argument list or slot.

#include <cstring>

namespace zrn {

template <typename T>
T NativeArgument(void** arguments, int n) {
  T value{};
  if (arguments != nullptr && arguments[n] != nullptr) std::memcpy(&value, arguments[n], sizeof value);
  return value;
}

}  // namespace zrn

#pragma once
// Reading and writing the arguments of engine natives bound in the internal
// form: each argument comes as the address of the caller's value (for an
// `out` parameter, of the caller's variable), the result as its record.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zrn {

class Instance;
struct Variable;

namespace native_args {

inline int32_t Int(void** arguments, int n) {
  int32_t value = 0;
  if (arguments != nullptr && arguments[n] != nullptr)
    std::memcpy(&value, arguments[n], sizeof value);
  return value;
}
inline float Float(void** arguments, int n) {
  float value = 0.0f;
  if (arguments != nullptr && arguments[n] != nullptr)
    std::memcpy(&value, arguments[n], sizeof value);
  return value;
}
// The storage of a vector, a static array (a matrix, a quaternion) or a
// buffer: the value word of the argument.
inline float* Floats(void** arguments, int n) {
  void* storage = nullptr;
  if (arguments != nullptr && arguments[n] != nullptr)
    std::memcpy(&storage, arguments[n], sizeof storage);
  return static_cast<float*>(storage);
}
// A text argument; never null.
inline const char* Text(void** arguments, int n) {
  const char* text = nullptr;
  if (arguments != nullptr && arguments[n] != nullptr)
    std::memcpy(&text, arguments[n], sizeof text);
  return text != nullptr ? text : "";
}
inline int32_t* OutInt(void** arguments, int n) {
  return arguments != nullptr ? static_cast<int32_t*>(arguments[n]) : nullptr;
}
inline float* OutFloat(void** arguments, int n) {
  return arguments != nullptr ? static_cast<float*>(arguments[n]) : nullptr;
}

// An object argument: the target of a counted (managed) reference, or the
// instance itself, as the declared parameter says. Without a declaration
// the reference is taken as counted, as every object the engine natives
// take is a managed one.
Instance* Object(void** arguments, int n);

// Assigns text to the caller's string variable of argument n.
void AssignText(void** arguments, int n, std::string_view text);
// Assigns an object to the caller's class variable of argument n, counted
// or plain as the declaration says.
void AssignObject(void** arguments, int n, Instance* object);

void ResultInt(Variable* result, int32_t value);
void ResultFloat(Variable* result, float value);
// The result's text; its buffer is kept when large enough.
void ResultText(Variable* result, std::string_view text);
// Counted or plain as the result record says.
void ResultObject(Variable* result, Instance* object);
void ResultVector(Variable* result, const float* xyz);

}  // namespace native_args
}  // namespace zrn

#pragma once
// A script function value as a native receives it: the module, the slot of
// the instance a method is bound to (null for none), the function's number
// and a static method's class index, both counted from 1.

#include <cstdint>

namespace zrn {

class Instance;
class ScriptModule;

struct ScriptFunctionValue {
  ScriptModule* module = nullptr;
  Instance* const* boundInstance = nullptr;
  uint16_t function = 0;
  uint16_t classIndex = 0;
};

}  // namespace zrn

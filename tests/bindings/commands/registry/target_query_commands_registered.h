#pragma once
// The target-query operators in the global interpreter, once for every
// test of the program that needs them.

#include <mutex>

#include "bindings/commands/registry/script_command_registration.h"

namespace vorn::test {

inline void RegisterTargetQueryCommandsOnce() {
  static std::once_flag registered;
  std::call_once(registered, [] { RegisterTargetQueryScriptCommands(); });
}

}  // namespace vorn::test

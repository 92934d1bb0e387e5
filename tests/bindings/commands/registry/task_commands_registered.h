#pragma once
// The task commands in the global interpreter, once for every test of the
// program that needs them: a type registered twice would be two types.

#include <mutex>

#include "bindings/commands/registry/script_command_registration.h"

namespace vorn::test {

inline void RegisterTaskCommandsOnce() {
  static std::once_flag registered;
  std::call_once(registered, [] { RegisterTaskScriptCommands(); });
}

}  // namespace vorn::test

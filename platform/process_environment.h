#pragma once
// The process's environment variables, which libraries loaded into the
// process read. Set them on the main thread at start-up, before any other
// thread reads the environment.

#include <string>

namespace platform {

// Sets (or replaces) the variable; false when the name is empty or holds
// '=', or the system refuses.
[[nodiscard]] bool SetProcessEnvironment(const std::string& name, const std::string& value);

}  // namespace platform

/*
 * Sets one environment variable through setenv, whose final 1 lets it replace an existing value.
 */
#include "platform/process_environment.h"

#include <cstdlib>

namespace platform {

bool SetProcessEnvironment(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos) return false;
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace platform

#pragma once
// Gives a test the global configuration to fill and empties it again at the
// end, so that the tests sharing the process see it as they left it.

#include "config/global_config.h"
#include "config/param_file.h"

namespace vorn::test {

class GlobalConfigScope {
 public:
  GlobalConfigScope() { GlobalConfig().Clear(); }
  ~GlobalConfigScope() { GlobalConfig().Clear(); }
  GlobalConfigScope(const GlobalConfigScope&) = delete;
  GlobalConfigScope& operator=(const GlobalConfigScope&) = delete;

  ParamFile& Config() { return GlobalConfig(); }
};

}  // namespace vorn::test

#pragma once
// Captures the engine log's lines while one lives; one at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "src/system/engine_log.h"

namespace zrn::test {

struct EngineLogLine {
  uint32_t level;
  uint32_t channel;
  std::string text;
};

class EngineLogCapture {
 public:
  EngineLogCapture();
  ~EngineLogCapture();
  EngineLogCapture(const EngineLogCapture&) = delete;
  EngineLogCapture& operator=(const EngineLogCapture&) = delete;

  const std::vector<EngineLogLine>& Lines() const;
  // The texts alone.
  std::vector<std::string> Texts() const;

 private:
  EngineLogSink previous_;
};

}  // namespace zrn::test

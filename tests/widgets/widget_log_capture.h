#pragma once
// Captures the engine log lines a widget test provokes, with their level and
// channel, for the scope of one test.

#include <cstdint>
#include <string>
#include <vector>

#include "src/system/engine_log.h"

namespace zrn {

struct CapturedLine {
  uint32_t level;
  uint32_t channel;
  std::string text;
};

class WidgetLogCapture {
 public:
  WidgetLogCapture() : previous_(SetEngineLogSink(&Sink)) { Lines().clear(); }
  ~WidgetLogCapture() { SetEngineLogSink(previous_); }
  WidgetLogCapture(const WidgetLogCapture&) = delete;
  WidgetLogCapture& operator=(const WidgetLogCapture&) = delete;

  static std::vector<CapturedLine>& Lines() {
    static std::vector<CapturedLine> lines;
    return lines;
  }

 private:
  static void Sink(uint32_t level, uint32_t channel, const char* text) {
    Lines().push_back({level, channel, text});
  }
  EngineLogSink previous_;
};

}  // namespace zrn

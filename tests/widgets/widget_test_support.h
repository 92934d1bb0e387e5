#pragma once
// What the widget tests share: the engine log lines a test provokes, with
// their level and channel, and files written into the test's folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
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

// Writes the text to a file of the test folder; answers its path.
inline std::string WriteWidgetTestFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace zrn

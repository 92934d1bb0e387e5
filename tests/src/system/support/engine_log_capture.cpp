/*
 * Replaces the engine's log sink with one that appends to a shared list, and restores the previous
 * sink at the end.
 */
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn::test {
namespace {

// Static because the sink is a plain function with no object to write to.
std::vector<EngineLogLine>& Captured() {
  static std::vector<EngineLogLine> lines;
  return lines;
}

void Capture(uint32_t level, uint32_t channel, const char* text) {
  Captured().push_back(EngineLogLine{level, channel, text});
}

}  // namespace

EngineLogCapture::EngineLogCapture() : previous_(SetEngineLogSink(&Capture)) {
  Captured().clear();
}

EngineLogCapture::~EngineLogCapture() {
  SetEngineLogSink(previous_);
  Captured().clear();
}

// Refers to the shared list, which is emptied when the capture ends.
const std::vector<EngineLogLine>& EngineLogCapture::Lines() const {
  return Captured();
}

std::vector<std::string> EngineLogCapture::Texts() const {
  std::vector<std::string> texts;
  for (const EngineLogLine& line : Captured()) texts.push_back(line.text);
  return texts;
}

}  // namespace zrn::test

#include "src/system/engine_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace zrn {
namespace {

void WriteReportLog(uint32_t /*level*/, uint32_t /*channel*/, const char* text) {
  LstF("%s", text);
}

std::atomic<EngineLogSink> installedSink{&WriteReportLog};

}  // namespace

EngineLogSink SetEngineLogSink(EngineLogSink sink) {
  return installedSink.exchange(sink != nullptr ? sink : &WriteReportLog);
}

void EngineLog(uint32_t level, uint32_t channel, const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  installedSink.load()(level, channel, text);
}

}  // namespace zrn

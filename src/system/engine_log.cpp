/*
 * Formats each message into a buffer on the caller's stack and passes it to a sink held in an
 * atomic pointer, so the sink can be swapped while threads log.
 */
#include "src/system/engine_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace zrn {
namespace {

std::atomic<EngineLogSink> installedSink{&LogPrintText};

}  // namespace

EngineLogSink SetEngineLogSink(EngineLogSink sink) {
  return installedSink.exchange(sink != nullptr ? sink : &LogPrintText);
}

void EngineLog(uint32_t level, uint32_t channel, const char* format, ...) {
  char text[kLogPrintCapacity];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  installedSink.load()(level, channel, text);
}

}  // namespace zrn

/*
 * Passes text to an atomically held sink that is never null, so OutputDebugText can call it
 * untested while another thread swaps it.
 */
#include "platform/debug_output.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::atomic<DebugOutputSink> gSink{&WriteToStandardError};

}  // namespace

void OutputDebugText(std::string_view text) { gSink.load()(text); }

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
  return gSink.exchange(sink ? sink : &WriteToStandardError);
}

}  // namespace platform

#pragma once
// Where the newer engine's messages go. Every message carries a level (2
// information, 3 warning, 4 error) and a channel (bit values of the caller:
// 256 script output, 0x4000 serialization). Until the engine's own log
// writers are installed as the sink, lines go to the report log.

#include <cstdint>

#include "core/diagnostics.h"

namespace zrn {

enum EngineLogLevel : uint32_t {
  kLogInformation = 2,
  kLogWarning = 3,
  kLogError = 4,
};

enum EngineLogChannel : uint32_t {
  kLogChannelNone = 0,
  kLogChannelScript = 256,
  kLogChannelSerialize = 0x4000,
};

// Receives each formatted line, without a trailing newline.
using EngineLogSink = void (*)(uint32_t level, uint32_t channel, const char* text);

// Installs sink and returns the previous one; null restores the report-log sink.
EngineLogSink SetEngineLogSink(EngineLogSink sink);

// Formats into a 4,096-byte buffer (longer texts are cut) and hands the
// text to the sink.
void EngineLog(uint32_t level, uint32_t channel, const char* format, ...) VORN_PRINTF(3, 4);

}  // namespace zrn

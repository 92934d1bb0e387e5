#pragma once
// The engine's messages with a level and a channel, formatted by the caller
// side and handed to a replaceable sink. The sink is LogPrint unless a test
// or a fuzz target captures the lines.

#include <cstdint>

#include "core/diagnostics.h"
#include "src/system/log_print.h"

namespace zrn {

// Receives each formatted line.
using EngineLogSink = void (*)(uint32_t level, uint32_t channel, const char* text);

// Installs sink and returns the previous one; null restores LogPrint.
EngineLogSink SetEngineLogSink(EngineLogSink sink);

// Formats into LogPrint's buffer (longer texts are cut) and hands the text
// to the sink.
void EngineLog(uint32_t level, uint32_t channel, const char* format, ...) VORN_PRINTF(3, 4);

}  // namespace zrn

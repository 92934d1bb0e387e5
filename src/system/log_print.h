#pragma once
// LogPrint, the newer engine's message function. Every message carries a
// level and a channel; the text goes to the report log of the older layer
// and, when an engine exists, to its console output (information) or error
// output (warnings and errors). Lines of the script channel also reach the
// engine's script output and the script debugger, when one is connected.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/diagnostics.h"

namespace zrn {

class EngineLogOutputs;

enum EngineLogLevel : uint32_t {
  kLogNever = 1,  // never printed
  kLogInformation = 2,
  kLogWarning = 3,
  kLogError = 4,
};

// Channels are bit values of the caller; only the script channel changes
// where a line goes.
enum EngineLogChannel : uint32_t {
  kLogChannelNone = 0,
  kLogChannelEngine = 2,
  kLogChannelScript = 256,
  kLogChannelSerialize = 0x4000,
};

// The channel of the file system's messages.
inline constexpr uint32_t kLogChannelFileSystem = 2;

// Levels below this are dropped.
inline constexpr uint32_t kLogPrintThreshold = kLogInformation;
// Formatted lines are cut to this buffer (with room for the line break).
inline constexpr size_t kLogPrintCapacity = 16384;
// A longer format text is printed as its first characters, unformatted.
inline constexpr size_t kLogPrintLongestFormat = 16000;

void LogPrint(uint32_t level, uint32_t channel, const char* format, ...) VORN_PRINTF(3, 4);
void LogPrintV(uint32_t level, uint32_t channel, const char* format, va_list args)
    VORN_PRINTF(3, 0);
// The same for a text that is already formatted.
void LogPrintText(uint32_t level, uint32_t channel, const char* text);

// The engine object's writers; null when no engine exists. The engine clears
// them (after stopping its threads) before they go away. Returns the
// previous ones.
EngineLogOutputs* SetEngineLogOutputs(EngineLogOutputs* outputs);
EngineLogOutputs* GetEngineLogOutputs();

// Where script-channel lines go when a script debugger is connected: the
// text and its length (without terminator). None by default.
using ScriptDebuggerSink = void (*)(const char* text, size_t length);
ScriptDebuggerSink SetScriptDebuggerSink(ScriptDebuggerSink sink);

}  // namespace zrn

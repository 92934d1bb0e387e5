/*
 * Filters a message by level, forms it in one stack buffer and hands it to the receivers in turn.
 * LogPrint and LogPrintV format while LogPrintText copies, and both ways end in Route, which
 * appends a missing line break. The engine outputs and the script debugger sit in atomics, so they
 * can be swapped while other threads print.
 */
#include "src/system/log_print.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "src/system/engine_log_outputs.h"

namespace zrn {
namespace {

std::atomic<EngineLogOutputs*> engineOutputs{nullptr};
std::atomic<ScriptDebuggerSink> scriptDebugger{nullptr};

bool Printed(uint32_t level) {
  return level != kLogNever && level >= kLogPrintThreshold;
}

// Hands a line held in a kLogPrintCapacity buffer to every receiver; the
// buffer has room for the line break that is appended.
void Route(uint32_t level, uint32_t channel, char* text, size_t length) {
  if (length == 0) return;
  // The text is passed as an argument, so percent signs in a finished line are not read as
  // conversions.
  LstF("%s", text);
  if (text[length - 1] != '\n') {
    text[length++] = '\n';
    text[length] = '\0';
  }
  // Loaded once, so a swap during the call cannot split a line between two output objects.
  EngineLogOutputs* const outputs = engineOutputs.load(std::memory_order_acquire);
  if (outputs != nullptr) {
    if (level >= kLogWarning) {
      outputs->ErrorPrint(text);
    } else {
      outputs->ConsolePrint(text);
    }
  }
  if (channel != kLogChannelScript) return;
  if (const ScriptDebuggerSink sink = scriptDebugger.load(std::memory_order_acquire)) {
    sink(text, length);
  }
  if (outputs != nullptr) outputs->ScriptPrint(text);
}

// Copies at most the capacity less the room for a line break.
size_t CopyCut(const char* text, size_t length, char* buffer) {
  const size_t kept = length < kLogPrintCapacity - 2 ? length : kLogPrintCapacity - 2;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
  return kept;
}

}  // namespace

void LogPrintV(uint32_t level, uint32_t channel, const char* format, va_list args) {
  if (!Printed(level) || format == nullptr) return;
  char text[kLogPrintCapacity];
  const size_t formatLength = std::strlen(format);
  size_t length = 0;
  if (formatLength > kLogPrintLongestFormat) {
    length = CopyCut(format, kLogPrintLongestFormat, text);
  } else {
    // One byte is kept free for the line break.
    const int written = std::vsnprintf(text, sizeof text - 1, format, args);
    if (written <= 0) return;
    // The return value counts the uncut text: for 20000 characters it is 20000 while the buffer
    // holds 16382, so the length is measured.
    length = std::strlen(text);
  }
  Route(level, channel, text, length);
}

void LogPrint(uint32_t level, uint32_t channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintV(level, channel, format, args);
  va_end(args);
}

void LogPrintText(uint32_t level, uint32_t channel, const char* text) {
  if (!Printed(level) || text == nullptr) return;
  char buffer[kLogPrintCapacity];
  const size_t length = CopyCut(text, std::strlen(text), buffer);
  Route(level, channel, buffer, length);
}

EngineLogOutputs* SetEngineLogOutputs(EngineLogOutputs* outputs) {
  // A print that has already loaded the old pointer may still use it after this returns.
  return engineOutputs.exchange(outputs, std::memory_order_acq_rel);
}

EngineLogOutputs* GetEngineLogOutputs() {
  return engineOutputs.load(std::memory_order_acquire);
}

ScriptDebuggerSink SetScriptDebuggerSink(ScriptDebuggerSink sink) {
  return scriptDebugger.exchange(sink, std::memory_order_acq_rel);
}

}  // namespace zrn

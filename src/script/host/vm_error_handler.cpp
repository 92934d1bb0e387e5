#include "src/script/host/vm_error_handler.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "src/system/engine_log_outputs.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

struct CrashLogTexts {
  std::mutex lock;
  // Hashes of the texts taken; a repeated error costs no crash-log line.
  std::unordered_set<size_t> seen;
};

CrashLogTexts& TheCrashLogTexts() {
  static CrashLogTexts texts;
  return texts;
}

std::atomic<CrashLogWriter> gCrashLogWriter{nullptr};

}  // namespace

CrashLogWriter SetCrashLogWriter(CrashLogWriter writer) {
  return gCrashLogWriter.exchange(writer);
}

bool TakeCrashLogText(const char* text) {
  const size_t hash = std::hash<std::string_view>{}(text != nullptr ? text : "");
  CrashLogTexts& texts = TheCrashLogTexts();
  std::lock_guard<std::mutex> guard(texts.lock);
  if (texts.seen.size() >= kCrashLogDistinctTexts) return false;
  return texts.seen.insert(hash).second;
}

void ResetCrashLogTexts() {
  CrashLogTexts& texts = TheCrashLogTexts();
  std::lock_guard<std::mutex> guard(texts.lock);
  texts.seen.clear();
}

int32_t QuillonVMErrorHandler::OnScriptError(const char* text, int32_t) {
  return Report(text, nullptr);
}

int32_t QuillonVMErrorHandler::Report(const char* text, const char* caption) {
  const char* const shown = text != nullptr ? text : "";
  // The VM error routine asks again with the same report after a break.
  if (breakPending_ && breakText_ == shown) {
    breakPending_ = false;
    breakText_.clear();
    return kGoOn;
  }
  const char* const title =
      caption != nullptr && caption[0] != '\0' ? caption : "Virtual machine exception";
  (void)title;  // no message box on the server: the log line is the report
  EngineLog(kLogError, kLogChannelScript, "%s", shown);
  if (TakeCrashLogText(shown)) {
    const CrashLogWriter writer = gCrashLogWriter.load();
    (writer != nullptr ? writer : &WriteCrashLog)(shown);
  }
  if (context_.DebuggerSwitchedOn()) {
    breakPending_ = true;
    breakText_ = shown;
    return kBreak;
  }
  return kGoOn;
}

}  // namespace zrn

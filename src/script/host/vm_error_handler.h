#pragma once
// The VM error handler of a server without a display: nobody is there to
// answer a message box, so the report is logged, kept in the crash log and
// answered with "go on". It breaks into the script debugger only when the
// operator switched the debugger on ("-debugger"), once per error.

#include <cstdint>
#include <string>

#include "src/script/vm/script_context.h"

namespace zrn {

class QuillonVMErrorHandler final : public ScriptErrorHandler {
 public:
  // Answers of Report, as the VM error routine reads them.
  static constexpr int32_t kBreak = 0;
  static constexpr int32_t kGoOn = 3;

  explicit QuillonVMErrorHandler(ScriptContext& context) : context_(context) {}

  int32_t OnScriptError(const char* text, int32_t reserved) override;
  // Logs text verbatim at error level on the script channel, adds it to the
  // crash log the first time this process sees that text, and answers
  // kGoOn, or kBreak on the first ask when the debugger is switched on.
  // The caption names the report ("Virtual machine exception" when none).
  int32_t Report(const char* text, const char* caption);

 private:
  ScriptContext& context_;
  // The report that was answered with a break; its re-ask goes on.
  std::string breakText_;
  bool breakPending_ = false;
};

// Whether the crash log takes this text: true the first time a text is
// seen in this process. At most kCrashLogDistinctTexts texts are taken.
inline constexpr size_t kCrashLogDistinctTexts = 4096;
bool TakeCrashLogText(const char* text);
// Forgets the texts seen (tests).
void ResetCrashLogTexts();
// Where taken texts go; null restores the engine's crash log.
using CrashLogWriter = void (*)(const char* text);
CrashLogWriter SetCrashLogWriter(CrashLogWriter writer);

}  // namespace zrn

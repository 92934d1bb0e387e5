/*
 * Sends lines to the console, error and script outputs and builds crash reports and error boxes. A
 * print call first makes sure its text ends with a line break, then takes the log lock and writes
 * to the files, sinks and callbacks set at that moment. Errors take a longer path: the text is
 * formatted, appended to the crash log, broadcast, and handed to the error box step, which may log
 * it too. The free functions look up the installed engine outputs and use the process-wide crash
 * log when there are none.
 */
#include "src/system/engine_log_outputs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/strings/password_mask.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "src/system/log_print.h"

namespace zrn {
namespace {

constexpr size_t kErrorCapacity = 32 * 1024;
constexpr const char* kErrorBoxCaption = "Engine error";

std::string ComputerNameOrDefault() {
  const std::string name = platform::HostName();
  return name.empty() ? std::string("Computer") : name;
}

// The report is written before the box step, so it is in place when a handler or message box runs.
// With no engine outputs installed, the text goes to the crash log alone.
void ReportFormatted(const char* text) {
  WriteCrashLog(text);
  if (EngineLogOutputs* const engine = GetEngineLogOutputs()) {
    engine->ShowErrorBox(0, text);
  }
}

}  // namespace

// The view points into the caller's text or into line.copy, so line must stay where it is while
// the view is used. "ready\n" is viewed in place without a copy; "ready" is copied and viewed as
// the 6 characters "ready\n".
bool EngineLogOutputs::EndedLine(const char* text, EndedText& line) {
  if (text == nullptr || text[0] == '\0') return false;
  const size_t length = std::strlen(text);
  if (text[length - 1] == '\n') {
    line.view = std::string_view(text, length);
    return true;
  }
  line.copy.assign(text, length);
  line.copy.push_back('\n');
  line.view = line.copy;
  return true;
}

// The caller holds the log lock and passes a view made by EndedLine, because the sink is also
// given the byte behind the view, which has to be the terminator: a view of 6 characters is
// written with length 7.
void EngineLogOutputs::ConsolePrintLocked(std::string_view line) {
  if (consoleLogEnabled_) files_.console->WriteTimed(line);
  // The line is terminated: it is the caller's text or the copy.
  if (consoleSink_ != nullptr) consoleSink_->Write(line.data(), line.size() + 1);
  if (consoleWidget_ != nullptr) {
    std::string_view shown = line;
    if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    consoleWidget_->AddConsoleLine(shown.substr(0, ConsoleWidgetLines::kConsoleWidgetLineLength));
  }
}

void EngineLogOutputs::ConsolePrint(const char* text) {
  EndedText line;
  if (!EndedLine(text, line)) return;
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  ConsolePrintLocked(line.view);
}

void EngineLogOutputs::ErrorPrint(const char* text) {
  EndedText line;
  if (!EndedLine(text, line)) return;
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  files_.error->WriteTimed(line.view);
  if (diagnosticsToConsole_) ConsolePrintLocked(line.view);
}

void EngineLogOutputs::ScriptPrint(const char* text) {
  EndedText line;
  if (!EndedLine(text, line)) return;
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  files_.script->WriteTimed(line.view);
  // The callback runs under the log lock. The lock is recursive, so the callback may print to the
  // console or error output on this thread, while other threads wait until it returns.
  if (scriptLogCallback_) scriptLogCallback_(ScriptLogEvent{line.view});
}

void EngineLogOutputs::ShowErrorBox(int code, const char* text) {
  ErrorBoxHandler* handler = nullptr;
  bool enabled = false;
  {
    // Only the settings are read under the lock; the handler or message box runs after it is
    // released, so a slow one does not hold up other threads' log lines. Replacing a handler does
    // not wait for a call under way, so the old handler must outlive it.
    std::lock_guard<std::recursive_mutex> lock(logLock_);
    handler = errorBoxHandler_;
    enabled = errorBoxesEnabled_;
  }
  if (handler != nullptr) {
    handler->OnErrorBox(code, text);
    return;
  }
  if (!enabled || text == nullptr) return;
  ErrorPrint(text);
  platform::ShowMessageBox(kErrorBoxCaption, text, platform::MessageBoxIcon::Error);
}

// The sink is not owned, and null switches it off. Since writes to it happen under the same lock,
// no other thread is still inside the old sink when this returns.
void EngineLogOutputs::SetConsoleSink(ConsoleSink* sink) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  consoleSink_ = sink;
}

void EngineLogOutputs::SetConsoleWidget(ConsoleWidgetLines* widget) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  consoleWidget_ = widget;
}

void EngineLogOutputs::SetErrorBoxHandler(ErrorBoxHandler* handler) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  errorBoxHandler_ = handler;
}

void EngineLogOutputs::SetConsoleLogEnabled(bool on) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  consoleLogEnabled_ = on;
}

void EngineLogOutputs::SetDiagnosticsToConsole(bool on) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  diagnosticsToConsole_ = on;
}

void EngineLogOutputs::SetErrorBoxesEnabled(bool on) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  errorBoxesEnabled_ = on;
}

void EngineLogOutputs::SetRuntimeMode(bool on) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  runtimeMode_ = on;
}

bool EngineLogOutputs::RuntimeMode() const {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  return runtimeMode_;
}

void EngineLogOutputs::SetParameters(std::vector<EngineParameter> parameters) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  parameters_ = std::move(parameters);
}

std::vector<EngineParameter> EngineLogOutputs::Parameters() const {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  return parameters_;
}

void EngineLogOutputs::SetScriptLogCallback(std::function<void(const ScriptLogEvent&)> callback) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  scriptLogCallback_ = std::move(callback);
}

void EngineLogOutputs::SetCrashLogCallback(std::function<void(const CrashLogEvent&)> callback) {
  std::lock_guard<std::recursive_mutex> lock(logLock_);
  crashLogCallback_ = std::move(callback);
}

void EngineLogOutputs::BroadcastCrashLog() {
  std::function<void(const CrashLogEvent&)> callback;
  {
    std::lock_guard<std::recursive_mutex> lock(logLock_);
    // Copied so that the callback runs without the lock and may even replace itself.
    callback = crashLogCallback_;
  }
  if (callback) callback(CrashLogEvent{*files_.crash});
}

std::string CrashReportText(const char* message, const DateTime& now,
                            const std::string& computerName, const EngineLogOutputs* engine) {
  char header[512];
  // Day comes before month, both padded to two digits. snprintf cuts the header at 511 characters.
  std::snprintf(header, sizeof header, "%s, %02d.%02d %04d %02d:%02d:%02d", computerName.c_str(),
                now.day, now.month, now.year, now.hour, now.minute, now.second);
  std::string report = "\n\n" + std::string(36, '-') + "\n" + header + "\n";
  report += message != nullptr ? message : "";
  report += "\n\n";
  if (engine == nullptr) return report;
  report += engine->RuntimeMode() ? "Runtime mode\n" : "Kelvarin mode\n";
  const std::vector<EngineParameter> parameters = engine->Parameters();
  if (parameters.empty()) return report;
  report += "CLI params: ";
  for (const EngineParameter& parameter : parameters) {
    // Crash reports are sent around: a secret never appears in one.
    const std::string value = IsSecretParameterName(parameter.name)
                                  ? std::string(parameter.value.size(), '*')
                                  : parameter.value;
    report += parameter.name + " " + value + " ";
  }
  report += "\n";
  return report;
}

void WriteCrashLog(const char* message) {
  EngineLogOutputs* const engine = GetEngineLogOutputs();
  LogFile& crashLog = engine != nullptr ? engine->CrashLogFile() : CrashLog();
  // The time stamp comes from the log file that receives the report. The broadcast follows the
  // write, so its receivers get a log that has already been given this report.
  crashLog.Write(CrashReportText(message, crashLog.LocalNow(), ComputerNameOrDefault(), engine));
  if (engine != nullptr) engine->BroadcastCrashLog();
}

void ReportError(const char* format, ...) {
  std::string text(kErrorCapacity, '\0');
  va_list args;
  va_start(args, format);
  // Longer messages are cut at 32767 characters. The string keeps its full size, so the text is
  // passed on by c_str(), which ends at the terminator.
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  ReportFormatted(text.c_str());
}

void FatalError(const char* format, ...) {
  static constexpr std::string_view kPrefix = "ERROR: ";
  std::string text(kErrorCapacity, '\0');
  // The prefix replaces as many null characters as it is long, so the size is unchanged and the
  // message gets the remaining 32768 - 7 = 32761 bytes, terminator included.
  text.replace(0, kPrefix.size(), kPrefix);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text.data() + kPrefix.size(), text.size() - kPrefix.size(), format, args);
  va_end(args);
  // With an engine, its handler and its error box setting decide what is shown; without one, the
  // box is shown directly after the crash report.
  if (GetEngineLogOutputs() != nullptr) {
    ReportFormatted(text.c_str());
    return;
  }
  WriteCrashLog(text.c_str());
  platform::ShowMessageBox(kErrorBoxCaption, text.c_str(), platform::MessageBoxIcon::Error);
}

}  // namespace zrn

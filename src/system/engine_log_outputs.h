#pragma once
// The engine object's log outputs: the console output (information), the
// error output (warnings and errors), the script output (the script
// channel), crash reports and error boxes. The engine object embeds one and
// installs it with SetEngineLogOutputs; LogPrint routes lines here. Every
// output holds the log lock for its whole write, so lines of several
// threads never interleave.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "src/system/engine_events.h"
#include "src/system/log_file.h"

namespace zrn {

// The extra console sink: the text and its length including the terminator.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void Write(const char* text, size_t lengthWithTerminator) = 0;
};

// The console widget of a user interface, when one exists: it shows lines
// of at most kConsoleWidgetLineLength characters, without their line break.
class ConsoleWidgetLines {
 public:
  static constexpr size_t kConsoleWidgetLineLength = 255;
  virtual ~ConsoleWidgetLines() = default;
  virtual void AddConsoleLine(std::string_view line) = 0;
};

// Replaces error boxes (the server has no desktop to show them on).
class ErrorBoxHandler {
 public:
  virtual ~ErrorBoxHandler() = default;
  virtual void OnErrorBox(int code, const char* text) = 0;
};

// One command-line parameter of the engine, in command-line order.
struct EngineParameter {
  std::string name;
  std::string value;
};

// The files an engine's outputs write; by default the process-wide ones.
struct EngineLogFiles {
  LogFile* console = &ConsoleLog();
  LogFile* error = &ErrorLog();
  LogFile* script = &ScriptLog();
  LogFile* crash = &CrashLog();
};

class EngineLogOutputs {
 public:
  EngineLogOutputs() : EngineLogOutputs(EngineLogFiles()) {}
  explicit EngineLogOutputs(const EngineLogFiles& files) : files_(files) {}
  EngineLogOutputs(const EngineLogOutputs&) = delete;
  EngineLogOutputs& operator=(const EngineLogOutputs&) = delete;

  // Each ignores a null or empty text and ends the line when it is not ended.
  void ConsolePrint(const char* text);
  void ErrorPrint(const char* text);
  void ScriptPrint(const char* text);
  // With a handler, the handler alone gets the error; else, when error boxes
  // are enabled, it becomes an error-log line and a headless message box.
  void ShowErrorBox(int code, const char* text);

  void SetConsoleSink(ConsoleSink* sink);
  // None on the server, which has no user interface.
  void SetConsoleWidget(ConsoleWidgetLines* widget);
  void SetErrorBoxHandler(ErrorBoxHandler* handler);
  // "console.log" is written only while this is on; nothing turns it on.
  void SetConsoleLogEnabled(bool on);
  // Error lines also go to the console output while this is on (off).
  void SetDiagnosticsToConsole(bool on);
  void SetErrorBoxesEnabled(bool on);
  void SetRuntimeMode(bool on);
  bool RuntimeMode() const;
  void SetParameters(std::vector<EngineParameter> parameters);
  std::vector<EngineParameter> Parameters() const;

  // Where the engine object raises its events.
  void SetScriptLogCallback(std::function<void(const ScriptLogEvent&)> callback);
  void SetCrashLogCallback(std::function<void(const CrashLogEvent&)> callback);

  LogFile& CrashLogFile() const { return *files_.crash; }
  void BroadcastCrashLog();

 private:
  // A terminated line that ends with a line break: the caller's text, or a
  // copy when the break had to be added.
  struct EndedText {
    std::string_view view;
    std::string copy;
  };
  // False for a null or empty text.
  static bool EndedLine(const char* text, EndedText& line);
  void ConsolePrintLocked(std::string_view line);

  const EngineLogFiles files_;
  mutable std::recursive_mutex logLock_;
  ConsoleSink* consoleSink_ = nullptr;
  ConsoleWidgetLines* consoleWidget_ = nullptr;
  ErrorBoxHandler* errorBoxHandler_ = nullptr;
  bool consoleLogEnabled_ = false;
  bool diagnosticsToConsole_ = false;
  bool errorBoxesEnabled_ = true;
  bool runtimeMode_ = false;
  std::vector<EngineParameter> parameters_;
  std::function<void(const ScriptLogEvent&)> scriptLogCallback_;
  std::function<void(const CrashLogEvent&)> crashLogCallback_;
};

// The text of a crash report: the header with the computer name and the
// time, the message and, with an engine, its mode and its parameters (the
// values of secret parameters masked).
std::string CrashReportText(const char* message, const DateTime& now,
                            const std::string& computerName, const EngineLogOutputs* engine);

// Appends a crash report to the crash log of the installed engine (else the
// process-wide crash log) and, with an engine, broadcasts the crash log.
void WriteCrashLog(const char* message);
// Formats into 32 KiB, writes a crash report and shows an error box.
void ReportError(const char* format, ...) VORN_PRINTF(1, 2);
// As ReportError, with "ERROR: " before the message. It returns: the caller
// gives the operation up.
void FatalError(const char* format, ...) VORN_PRINTF(1, 2);

}  // namespace zrn

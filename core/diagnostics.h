#pragma once
// The diagnostics funnels: every error line, report-log line, warning and
// fatal error of the older layer goes through one installed
// AppFrameFunctions object, reached through printf-style free functions.

#include <cstdarg>
#include <cstdint>
#include <string>

#define VORN_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))

class AppFrameFunctions {
 public:
  virtual ~AppFrameFunctions() = default;

  VORN_PRINTF(2, 0) virtual void ErrF(const char* format, va_list args) {}
  VORN_PRINTF(2, 0) virtual void LstF(const char* format, va_list args) {}
  VORN_PRINTF(2, 0) virtual void LstFDebugOnly(const char* format, va_list args) {}
  // Formats at most 511 characters, adds a newline when there is room and
  // sends the text to the debugger output.
  VORN_PRINTF(2, 0) virtual void DebugOutputF(const char* format, va_list args);
  VORN_PRINTF(2, 0) virtual void ErrorMessage(const char* format, va_list args) {}
  VORN_PRINTF(3, 0) virtual void ErrorMessageLevel(int level, const char* format, va_list args) {}
  VORN_PRINTF(2, 0) virtual void WarningMessage(const char* format, va_list args) {}
  // The drawing engine's on-screen messages, the text stored as given (no
  // format is expanded); without an engine nothing is kept and 0 answered.
  // ShowEngineText keeps one message that each call replaces.
  virtual void ShowEngineText(int duration, const char* text) {}
  virtual int ShowMessageAt(int x, int y, const int& color, int duration, const char* text) {
    return 0;
  }
  virtual int ShowMessage(int& id, int subId, int duration, const char* text) { return 0; }
  virtual void GetCommandLine(std::string& out) { out.clear(); }
  // The drawing engine's two hooks; 0 without an engine.
  virtual intptr_t FrameHookA(intptr_t a, intptr_t b, intptr_t c) { return 0; }
  virtual intptr_t FrameHookB(intptr_t a, intptr_t b, intptr_t c) { return 0; }

  // True when no main thread is recorded or the caller is the main thread.
  virtual bool IsMainThread() const;
  virtual bool IsThread(uint32_t threadId) const;
  // The first call with *slot == 0 stores the caller's id and returns true;
  // later calls return whether the caller is that thread.
  virtual bool CheckThread(uint32_t* slot) const;
  virtual void SetMainThread();
  virtual uint32_t GetMainThread() const;
};

// The installed object; never null. Installing null restores the base object.
AppFrameFunctions& FrameFunctions();
AppFrameFunctions* InstallFrameFunctions(AppFrameFunctions* functions);

// Forgets the recorded main thread, so that every thread counts as the main one.
void ForgetMainThread();

// The switch that silences the report log; it starts silenced.
bool LogsSilenced();
void SetLogsSilenced(bool silenced);
// Applies the "dologs" and "nologs" command-line options; "dologs" wins.
void ApplyLogOptions(bool doLogs, bool noLogs);
// Whether report lines of the calling thread are silenced now: the switch,
// unless a ReportLinesWhileSilenced lives on this thread.
bool ReportLinesSilenced();

// While one lives on a thread, that thread's report lines are written even
// when the logs are silenced.
class ReportLinesWhileSilenced {
 public:
  ReportLinesWhileSilenced();
  ~ReportLinesWhileSilenced();
  ReportLinesWhileSilenced(const ReportLinesWhileSilenced&) = delete;
  ReportLinesWhileSilenced& operator=(const ReportLinesWhileSilenced&) = delete;

 private:
  bool previous_;
};

void ErrF(const char* format, ...) VORN_PRINTF(1, 2);
void LstF(const char* format, ...) VORN_PRINTF(1, 2);
void LstFDebugOnlyF(const char* format, ...) VORN_PRINTF(1, 2);
void LogDebugF(const char* format, ...) VORN_PRINTF(1, 2);
void ErrorMessageF(const char* format, ...) VORN_PRINTF(1, 2);
void ErrorMessageLevelF(int level, const char* format, ...) VORN_PRINTF(2, 3);
void WarningMessageF(const char* format, ...) VORN_PRINTF(1, 2);
void ShowEngineMessageF(int level, const char* format, ...) VORN_PRINTF(2, 3);
// Writes at most one report line of a format per period, whether or not the
// logs are silenced; each format has its own period.
void LstFThrottled(float seconds, const char* format, ...) VORN_PRINTF(2, 3);
// Forgets when the last throttled line was written.
void ResetLstFThrottle();
// The milliseconds the throttle measures its period in: the program clock
// unless another is installed (null restores it). Returns the previous one.
using ThrottleClock = int64_t (*)();
ThrottleClock InstallThrottleClock(ThrottleClock clock);

bool IsMainThreadF();
bool IsThreadF(uint32_t threadId);

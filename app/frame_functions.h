#pragma once
// The program's installed frame-functions object: it writes report lines,
// turns warnings into report lines and message boxes, and ends the process on
// a fatal error.

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/diagnostics.h"

class ReportFile;

enum class TimeStampFormat { None, Short, Full };

// What the frame functions reach in the layers around them (the freeze
// watchdog, the crash reports, the shutdown, the world, the console). The
// base object does nothing and knows no world.
class FrameFunctionHooks {
 public:
  virtual ~FrameFunctionHooks() = default;
  virtual void ArmFreezeWatchdog(int milliseconds) {}
  virtual void WriteContextRecord() {}
  virtual void RunShutdown() {}
  virtual bool WorldExists() const { return false; }
  // Called on a fatal error before its message is shown.
  virtual void CloseConsole() {}
};

class ZklFrameFunctions : public AppFrameFunctions {
 public:
  // Report lines go to the process's report file.
  ZklFrameFunctions();
  explicit ZklFrameFunctions(ReportFile& report);
  // Uninstalls itself when it is the installed object.
  ~ZklFrameFunctions() override;

  // Report lines go to the report file at this path, or to standard error
  // while the path is empty or the file cannot be opened. Returns whether the
  // file is open.
  bool SetReportPath(const std::string& path);
  void SetTimeStampFormat(TimeStampFormat format);
  // Installs the hooks (null: the base object) and returns the ones
  // installed before (null when it was the base object).
  FrameFunctionHooks* InstallHooks(FrameFunctionHooks* hooks);
  void SuppressMessageBoxes(bool suppress);
  std::string LastWarning() const;
  // The highest warning level raised since the last reset (0: none).
  int MaxWarningLevel() const;
  // Forgets the warnings: level 0 and an empty last text.
  void ResetWarnings();

  VORN_PRINTF(2, 0) void ErrF(const char* format, va_list args) override;
  VORN_PRINTF(2, 0) void LstF(const char* format, va_list args) override;
  VORN_PRINTF(2, 0) void LstFDebugOnly(const char* format, va_list args) override;
  VORN_PRINTF(2, 0) void ErrorMessage(const char* format, va_list args) override;
  VORN_PRINTF(3, 0) void ErrorMessageLevel(int level, const char* format, va_list args) override;
  VORN_PRINTF(2, 0) void WarningMessage(const char* format, va_list args) override;
  // The process's command line with the values of its secret parameters
  // (passwords, keys) masked: what scripts and logs may see of it.
  void GetCommandLine(std::string& out) override;
  // The messages go to the drawing link's engine.
  void ShowEngineText(int duration, const char* text) override;
  int ShowMessageAt(int x, int y, const int& color, int duration, const char* text) override;
  int ShowMessage(int& id, int subId, int duration, const char* text) override;
  // The drawing link's engine answers them; without one, 0.
  intptr_t FrameHookA(intptr_t a, intptr_t b, intptr_t c) override;
  intptr_t FrameHookB(intptr_t a, intptr_t b, intptr_t c) override;

 private:
  VORN_PRINTF(3, 0) void Warning(int level, const char* format, va_list args);
  void WriteReportLine(const char* text);
  size_t FormatTimePrefix(char* buffer, size_t size) const;

  mutable std::mutex mutex_;
  ReportFile& report_;
  TimeStampFormat timeStampFormat_ = TimeStampFormat::None;
  FrameFunctionHooks* hooks_ = nullptr;
  bool messageBoxesSuppressed_ = false;
  int highestWarningLevel_ = 0;
  bool warningBoxOpen_ = false;
  std::string lastWarning_;
};

// The command line of the arguments, secrets masked.
std::string MaskedCommandLine(const std::vector<std::string>& arguments);

// The warning state of the installed frame-functions object; an installed
// object of another kind keeps none (0, empty, nothing to reset).
int GetMaxWarningLevel();
std::string GetLastWarningMessage();
void ResetWarnings();

// Returns once at least count threads that raised a fatal error while
// another thread was ending the process are held for good (tests).
void WaitForParkedFatalCallers(int count);

// The one program-wide object, made on first use after the freeze watchdog.
ZklFrameFunctions& TheServerFrameFunctions();

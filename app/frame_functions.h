#pragma once
// The program's installed frame-functions object: it writes report lines,
// turns warnings into report lines and message boxes, and ends the process on
// a fatal error.

#include <cstdio>
#include <mutex>
#include <string>

#include "core/diagnostics.h"

class ReportFile;

enum class TimeStampFormat { None, Short, Full };

// Hooks into subsystems above the diagnostics layer; each may stay null.
struct FrameFunctionHooks {
  void (*armFreezeWatchdog)(int milliseconds) = nullptr;
  void (*writeContextRecord)() = nullptr;
  void (*runShutdown)() = nullptr;
  bool (*worldExists)() = nullptr;
  // Called on a fatal error before its message is shown.
  void (*closeConsole)() = nullptr;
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
  void SetHooks(const FrameFunctionHooks& hooks);
  void SuppressMessageBoxes(bool suppress);
  std::string LastWarning() const;

  void ErrF(const char* format, va_list args) override;
  void LstF(const char* format, va_list args) override;
  void LstFDebugOnly(const char* format, va_list args) override;
  void ErrorMessage(const char* format, va_list args) override;
  void ErrorMessageLevel(int level, const char* format, va_list args) override;
  void WarningMessage(const char* format, va_list args) override;
  void GetCommandLine(std::string& out) override;

 private:
  void Warning(int level, const char* format, va_list args);
  void WriteReportLine(const char* text);
  size_t FormatTimePrefix(char* buffer, size_t size) const;

  mutable std::mutex mutex_;
  ReportFile& report_;
  TimeStampFormat timeStampFormat_ = TimeStampFormat::None;
  FrameFunctionHooks hooks_;
  bool messageBoxesSuppressed_ = false;
  int highestWarningLevel_ = 0;
  bool warningBoxOpen_ = false;
  std::string lastWarning_;
};

// Returns once at least count threads that raised a fatal error while
// another thread was ending the process are held for good (tests).
void WaitForParkedFatalCallers(int count);

// The one program-wide object, made on first use after the freeze watchdog.
ZklFrameFunctions& TheServerFrameFunctions();
// Installs it as the process's frame functions, arming the freeze watchdog
// on fatal errors and warnings.
ZklFrameFunctions& InstallServerFrameFunctions();

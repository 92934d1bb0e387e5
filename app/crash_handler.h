#pragma once
// The one-shot crash handler. It takes the fatal signals (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) on an alternate stack and writes the crash
// report into the report file and a stack dump next to it; fatal errors and
// freezes write a shorter context report. Whichever report comes first is
// the only one: afterwards every fatal signal takes the system's default
// action, so the process ends (and dumps core) the way the system ends it.
//
// The report is written from inside the signal handler, while other threads
// go on: everything it needs is prepared at installation, and the report
// itself neither allocates nor locks.

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>

#include "core/program_version.h"
#include "platform/signal_safe_time.h"
#include "platform/thread.h"

class CrashInfoSource;
class FreezeCheck;
class ReportFile;
struct StackDumpFacts;
namespace platform {
class MemoryProbe;
class ModuleTable;
class SignalSafeText;
struct RegisterContextRecord;
}  // namespace platform

// The application's version as the reports show it.
struct ApplicationVersion {
  int32_t number = kProgramVersionNumber;
  const char* text = kProgramVersionText;
  int32_t build = kProgramBuildNumber;
};

class CrashHandler {
 public:
  // The watchdog (may be null) is held off while a report is written. Under
  // a debugger the handler arms itself but takes no signals.
  CrashHandler(ReportFile& report, FreezeCheck* watchdog, bool debuggerAttached,
               const ApplicationVersion& version = {});
  // Uninstalls the handler when it is installed.
  ~CrashHandler();
  CrashHandler(const CrashHandler&) = delete;
  CrashHandler& operator=(const CrashHandler&) = delete;

  // Arms the handler, prepares what a report needs and makes this the
  // process's crash handler; the calling thread counts as the main thread.
  void Install();
  // Puts back the signal actions found at installation.
  void Uninstall();
  bool Armed() const;

  // Ends the process with exit code 1 right after a crash report.
  void SetTerminateAfterReport() { terminateAfterReport_.store(true); }
  // An address on the main thread's stack, left by the entry point.
  void SetStackBaseMarker(const void* marker);
  // The application's crash and mission information; null for none.
  void SetCrashInfoSource(CrashInfoSource* source) { infoSource_.store(source); }
  // Reads the loaded modules again, after libraries were loaded.
  void RefreshModules();

  platform::ThreadId MainThread() const { return mainThread_; }

  // The one-shot report without a fault, for fatal errors and freezes: the
  // stack dump of the context and, with a title, the title's begin and end
  // lines in the report.
  void WriteContextReport(const char* title, const platform::RegisterContextRecord& context);
  // The context report of the calling thread.
  void ReportCurrentThread(const char* title);
  // The context report "FROZEN" of another thread, which is interrupted to
  // read its registers. When it does not answer in time the calling
  // thread's own context is reported; the answer says whether it answered.
  bool ReportFrozenThread(platform::ThreadId thread, uint32_t timeoutMs);

 private:
  enum class State { Disarmed, Armed, Reporting, Done };

  static void OnFatalSignal(int signal, siginfo_t* info, void* context);
  void HandleFatalSignal(int signal, const siginfo_t* info, const void* context);
  bool TakeTheReport();
  void WaitWhileReporting() const;
  int ReportDescriptor();
  void WriteExceptionReport(int descriptor, uint32_t code, const char* name, uint64_t address,
                            const platform::RegisterContextRecord& context);
  void WriteFaultSection(int descriptor, uint64_t address);
  void WriteStackDump(int descriptor, const platform::RegisterContextRecord& context);
  void WriteMiniDumpNote(int descriptor);
  StackDumpFacts DumpFacts() const;

  ReportFile& report_;
  FreezeCheck* const watchdog_;
  const bool debuggerAttached_;
  const ApplicationVersion version_;
  std::atomic<State> state_{State::Disarmed};
  std::atomic<bool> terminateAfterReport_{false};
  std::atomic<bool> crashInfoWritten_{false};
  std::atomic<CrashInfoSource*> infoSource_{nullptr};
  std::atomic<uint64_t> stackBase_{0};
  bool installed_ = false;
  platform::ThreadId mainThread_ = 0;

  // Prepared at installation for the signal handler.
  std::unique_ptr<platform::ModuleTable> modules_;
  std::unique_ptr<platform::MemoryProbe> probe_;
  // Read at install for the years ahead: every report uses the offset of
  // the moment it is written, also after a daylight-saving change.
  platform::LocalOffsets localOffsets_;
  uint32_t executableSize_ = 0;
  char executableName_[256] = {};
  char computerName_[256] = {};
  char abortName_[64] = {};
};

// The process's crash handler, made on first use over the process's report
// file and freeze watchdog.
CrashHandler& TheCrashHandler();
// Installs the process's crash handler with the entry point's stack marker.
// The command line's "-generateshaders" later makes it end the process right
// after a report.
void InstallServerCrashHandler(const void* stackBaseMarker);
// The context report of the calling thread through the installed crash
// handler; nothing when none is installed.
void ReportCurrentThreadF(const char* title);
// The freeze watchdog's forced crash: the context report "FROZEN" of the
// main thread, then the process aborts.
[[noreturn]] void ReportFreezeAndAbort();

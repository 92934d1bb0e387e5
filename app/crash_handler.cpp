/*
 * Turns a fatal signal, or a request from running code, into one crash report: text lines in the
 * report file and a stack dump beside it. Install collects beforehand what the report needs, such
 * as names, sizes, time offsets and the module table, because a signal handler cannot safely
 * allocate or call most library functions. An atomic state goes from Armed to Reporting to Done,
 * and the thread that makes the first step writes the report. OnFatalSignal reaches the handler
 * through gInstalled; explicit reports pass through WriteContextReport, which shares the same
 * state.
 */
#include "app/crash_handler.h"

#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/crash_dump_file.h"
#include "app/crash_report.h"
#include "app/freeze_watchdog.h"
#include "app/report_log.h"
#include "platform/module_info.h"
#include "platform/process.h"
#include "platform/signal_safe_files.h"
#include "platform/signal_safe_text.h"
#include "platform/signal_safe_time.h"
#include "platform/signals.h"
#include "platform/thread_context.h"

namespace {

// Linux has no minidump; the admin learns where the core dump goes instead.
constexpr const char* kMiniDumpUnavailable =
    "note: Minidump is unavailable on Linux; the system's core dump takes its place when core "
    "files are allowed (ulimit -c unlimited; /proc/sys/kernel/core_pattern says where it goes).\r\n";
constexpr std::string_view kSeparator =
    "=======================================================\r\n";
constexpr std::string_view kDashes = "-------------------------------------------------------\r\n";
// How long a second fault waits for the first one's report to finish.
constexpr int kWaitForReportMs = 10'000;
constexpr uint32_t kFrozenThreadAnswerMs = 2'000;
constexpr size_t kCodeBytesAround = 16;

// The handler the fatal-signal entry reports to.
std::atomic<CrashHandler*> gInstalled{nullptr};

void CopyText(char* out, size_t size, const char* text) {
  // strncpy writes no terminator when the text fills the buffer, so the last byte is set by hand;
  // size must be at least 1.
  std::strncpy(out, text, size - 1);
  out[size - 1] = '\0';
}

uint32_t Low32(uint64_t value) {
  return static_cast<uint32_t>(value);
}

void AppendCodeBytes(platform::SignalSafeText& text, const unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) text.Append(' ').Hex(bytes[i], 2);
}


}  // namespace

CrashHandler::CrashHandler(ReportFile& report, FreezeCheck* watchdog, bool debuggerAttached,
                           const ApplicationVersion& version)
    : report_(report),
      watchdog_(watchdog),
      debuggerAttached_(debuggerAttached),
      version_(version),
      modules_(std::make_unique<platform::ModuleTable>()),
      probe_(std::make_unique<platform::MemoryProbe>()) {}

CrashHandler::~CrashHandler() {
  Uninstall();
}

void CrashHandler::Install() {
  // Install must run on the main thread: the freeze report later asks the thread recorded here for
  // its registers.
  mainThread_ = platform::CurrentThreadId();
  modules_->Capture();
  localOffsets_.Load(::time(nullptr));
  const std::string executable = platform::ExecutablePath();
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is taken.
  CopyText(executableName_, sizeof executableName_,
           executable.substr(executable.rfind('/') + 1).c_str());
  const int64_t executableSize = platform::FileSizeSignalSafe(executable.c_str());
  executableSize_ = executableSize > 0 ? static_cast<uint32_t>(executableSize) : 0;
  CopyText(computerName_, sizeof computerName_, platform::HostName().c_str());
  // strsignal is not async-signal-safe, so its text is copied ahead of time for the abort case.
  CopyText(abortName_, sizeof abortName_, strsignal(SIGABRT));
  report_.KeepOpenForCrashReports();

  crashInfoWritten_.store(false);
  // Armed even under a debugger: fatal signals are then left alone, while ReportFrozenThread can
  // still write a report.
  state_.store(State::Armed);
  if (debuggerAttached_) return;
  // Published before the signal actions are set, so that the first signal already finds the
  // handler.
  gInstalled.store(this);
  platform::InstallFatalSignalHandler(&CrashHandler::OnFatalSignal);
  installed_ = true;
}

void CrashHandler::Uninstall() {
  if (!installed_) return;
  platform::RestoreFatalSignalActions();
  CrashHandler* self = this;
  // Clears the pointer only while it still names this object, so another handler installed since
  // stays in place.
  gInstalled.compare_exchange_strong(self, nullptr);
  installed_ = false;
}

bool CrashHandler::Armed() const {
  return state_.load() == State::Armed;
}

void CrashHandler::SetStackBaseMarker(const void* marker) {
  stackBase_.store(reinterpret_cast<uint64_t>(marker));
}

void CrashHandler::RefreshModules() {
  modules_->Capture();
}

bool CrashHandler::TakeTheReport() {
  // Only one thread can win this exchange. After Done it fails as well, until Install arms the
  // state again.
  State expected = State::Armed;
  return state_.compare_exchange_strong(expected, State::Reporting);
}

void CrashHandler::WaitWhileReporting() const {
  for (int waited = 0; waited < kWaitForReportMs && state_.load() == State::Reporting;
       waited += 10) {
    platform::SleepMsSignalSafe(10);
  }
}

int CrashHandler::ReportDescriptor() {
  const int descriptor = report_.CrashDescriptor();
  // Without a report file the report must still be seen somewhere.
  const int target = descriptor >= 0 ? descriptor : STDERR_FILENO;
  // The lines written before the crash come ahead of its report.
  report_.WriteGatheredForCrash(target);
  return target;
}

void CrashHandler::OnFatalSignal(int signal, siginfo_t* info, void* context) {
  if (CrashHandler* handler = gInstalled.load()) handler->HandleFatalSignal(signal, info, context);
  platform::DieWithDefaultAction(signal);
}

void CrashHandler::HandleFatalSignal(int signal, const siginfo_t* info, const void* context) {
  if (!TakeTheReport()) {
    // A fault on another thread while the first one is reported must not end
    // the process before that report is complete.
    WaitWhileReporting();
    return;
  }
  if (watchdog_ != nullptr) watchdog_->HoldOffForCrashReport();

  platform::RegisterContextRecord record;
  platform::FillRegisterContext(context, record);
  SignalFault fault;
  fault.signal = signal;
  fault.code = info->si_code;
  fault.faultAddress = reinterpret_cast<uint64_t>(info->si_addr);
  fault.stackPointer = record.StackPointer();
  const uint32_t code = ExceptionCodeForSignal(fault);
  const char* name =
      ExceptionName(code, code == exception_code::kFatalApplicationExit ? abortName_ : "");

  const int descriptor = ReportDescriptor();
  WriteExceptionReport(descriptor, code, name, record.InstructionPointer(), record);
  WriteMiniDumpNote(descriptor);
  // _exit skips exit handlers and static destructors, and the process ends with code 1 instead of
  // by the signal.
  if (terminateAfterReport_.load()) ::_exit(1);
  platform::FlushSignalSafe(descriptor);
  // Set after the flush, since a waiting thread goes on to end the process as soon as it sees
  // Done.
  state_.store(State::Done);
}

void CrashHandler::WriteExceptionReport(int descriptor, uint32_t code, const char* name,
                                        uint64_t address,
                                        const platform::RegisterContextRecord& context) {
  // The second descriptor is -1 when the report already goes to standard error, which would
  // otherwise be named twice.
  const CrashReportSink sink(descriptor, descriptor == STDERR_FILENO ? -1 : STDERR_FILENO);
  platform::SignalSafeText text;
  text.Append(kSeparator).Append(kDashes);
  sink.Write(text);

  const platform::CivilTime now = platform::CivilTimeNow(localOffsets_);
  text.Clear();
  text.Append("Time: ").Decimal(now.hour, 2).Append(':').Decimal(now.minute, 2, '0');
  text.Append(':').Decimal(now.second, 2, '0').Append("\r\n");
  sink.Print(text);

  text.Clear();
  text.Append("Exception code: ").Hex(code, 8).Append(' ').AppendText(name);
  // Addresses are cut to their low 32 bits: 0x7F1234567890 appears as 34567890.
  text.Append(" at ").Hex(Low32(address), 8).Append("\r\n");
  sink.Print(text);
  // The head goes out before the dump and the fault section are tried, so it does not depend on
  // them.
  sink.Flush();

  WriteStackDump(descriptor, context);
  WriteFaultSection(descriptor, address);

  text.Clear();
  text.Append(kSeparator);
  sink.Print(text);
}

void CrashHandler::WriteFaultSection(int descriptor, uint64_t address) {
  const CrashReportSink sink(descriptor, descriptor == STDERR_FILENO ? -1 : STDERR_FILENO);
  CrashInfoSource* source = infoSource_.load();
  // The flag is set only on success, so a source that answers false is asked again by a later
  // report.
  if (source != nullptr && !crashInfoWritten_.load() && source->WriteCrashInfo(descriptor)) {
    crashInfoWritten_.store(true);
  }
  const platform::ModuleLocation location = modules_->Locate(address);

  platform::SignalSafeText text;
  text.Append("Version ").AppendText(version_.text).Append('.').Decimal(version_.build);
  text.Append("\r\n");
  sink.Print(text);

  text.Clear();
  text.Append("Fault address:  ").Hex(Low32(address), 8).Append(' ').Hex(location.segment, 2);
  text.Append(':').Hex(Low32(location.offset), 8).Append(' ').AppendText(location.path);
  text.Append("\r\n");
  sink.Print(text);

  if (source != nullptr) source->WriteMissionInfo(descriptor);

  unsigned char bytes[2 * kCodeBytesAround];
  // The first test keeps the subtraction from wrapping for addresses below 16, such as a call
  // through a null pointer. For 0x1010 the window is 0x1000 to 0x101F, half before the fault
  // address and half from it on; when the copy fails both lines are left out.
  if (address >= kCodeBytesAround &&
      probe_->Copy(reinterpret_cast<const void*>(address - kCodeBytesAround), bytes,
                   sizeof bytes)) {
    text.Clear();
    text.Append("Prev. code bytes:");
    AppendCodeBytes(text, bytes, kCodeBytesAround);
    text.Append("\r\n");
    sink.Print(text);
    text.Clear();
    text.Append("Fault code bytes:");
    AppendCodeBytes(text, bytes + kCodeBytesAround, kCodeBytesAround);
    text.Append("\r\n");
    sink.Print(text);
  }
}

StackDumpFacts CrashHandler::DumpFacts() const {
  StackDumpFacts facts;
  facts.versionNumber = version_.number;
  facts.buildNumber = version_.build;
  facts.executableName = executableName_;
  facts.computerName = computerName_;
  facts.executableSize = executableSize_;
  const platform::CodeRange code = modules_->ExecutableCode();
  facts.codeStart = code.start;
  // Limited rather than just cast: 4 GiB + 4096 bytes would otherwise be recorded as 4096.
  facts.codeLength = code.length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(code.length);
  facts.referenceAddress = reinterpret_cast<uint64_t>(&CrashHandler::OnFatalSignal);
  facts.stackBase = stackBase_.load();
  return facts;
}

void CrashHandler::WriteStackDump(int descriptor, const platform::RegisterContextRecord& context) {
  const char* reportPath = report_.CrashPath();
  // The dump's name is built from the report path, so an empty path means no dump.
  if (reportPath[0] == '\0') return;
  const CrashReportSink sink(descriptor, descriptor == STDERR_FILENO ? -1 : STDERR_FILENO);
  DeleteOldDumps(reportPath, kStackDumpExtension, sink);
  platform::SignalSafeText name;
  BuildDumpName(reportPath, platform::CivilTimeNow(localOffsets_), kStackDumpExtension, name);
  const int dump = platform::CreateTruncatingSignalSafe(name.CString());
  if (dump < 0) return;
  WriteStackDumpFile(dump, DumpFacts(), context);
  platform::CloseSignalSafe(dump);
}

void CrashHandler::WriteMiniDumpNote(int descriptor) {
  // There is no minidump writer on this system; core dumps take its place.
  const CrashReportSink sink(descriptor, descriptor == STDERR_FILENO ? -1 : STDERR_FILENO);
  platform::SignalSafeText text;
  text.AppendText(kMiniDumpUnavailable);
  sink.Print(text);
}

void CrashHandler::WriteContextReport(const char* title,
                                      const platform::RegisterContextRecord& context) {
  // Takes the same single report as a fatal signal, so a crash that follows finds the state at
  // Done and adds no second one.
  if (!TakeTheReport()) return;
  const int descriptor = ReportDescriptor();
  WriteMiniDumpNote(descriptor);
  WriteStackDump(descriptor, context);
  if (title != nullptr) {
    const CrashReportSink sink(descriptor, -1);
    platform::SignalSafeText text;
    text.Append("===").AppendText(title).Append("====>>>>>>BEG\r\n");
    sink.Write(text);
    sink.Flush();
    text.Clear();
    text.Append("===").AppendText(title).Append("====>>>>>>END\r\n");
    sink.Write(text);
    sink.Flush();
  }
  state_.store(State::Done);
}

void CrashHandler::ReportCurrentThread(const char* title) {
  platform::RegisterContextRecord record;
  platform::CaptureCurrentThreadContext(record);
  WriteContextReport(title, record);
}

bool CrashHandler::ReportFrozenThread(platform::ThreadId thread, uint32_t timeoutMs) {
  if (!Armed()) return false;
  platform::RegisterContextRecord record;
  // Thread 0, the calling thread and a thread that does not answer in time supply no record; the
  // caller's own registers are reported instead, and the result tells which case it was.
  const bool answered = thread != 0 && thread != platform::CurrentThreadId() &&
                        platform::CaptureThreadContext(thread, record, timeoutMs);
  if (!answered) platform::CaptureCurrentThreadContext(record);
  WriteContextReport("FROZEN", record);
  return answered;
}

// The first call allocates, so it belongs before the signal actions are set; OnFatalSignal uses
// gInstalled and does not come through here.
CrashHandler& TheCrashHandler() {
  // Never destroyed: a crash during process exit must still find it.
  static auto* handler = [] {
    FreezeCheck& watchdog = ProcessFreezeCheck();
    return new CrashHandler(TheReportFile(), &watchdog, watchdog.DebuggerAttached());
  }();
  return *handler;
}

void InstallServerCrashHandler(const void* stackBaseMarker) {
  CrashHandler& handler = TheCrashHandler();
  // Set before Install, so that a dump from the first signal on carries the marker.
  handler.SetStackBaseMarker(stackBaseMarker);
  handler.Install();
}

void ReportCurrentThreadF(const char* title) {
  // Before Install and under a debugger gInstalled is null, and the call does nothing.
  if (CrashHandler* handler = gInstalled.load()) handler->ReportCurrentThread(title);
}

// The freeze report leaves the state at Done. With the handler installed, the SIGABRT raised by
// abort reaches HandleFatalSignal, which finds the report taken, does not wait and writes nothing
// more.
void ReportFreezeAndAbort() {
  CrashHandler& handler = TheCrashHandler();
  handler.ReportFrozenThread(handler.MainThread(), kFrozenThreadAnswerMs);
  std::abort();
}

#include "app/frame_functions.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "app/app_links.h"
#include "app/freeze_watchdog.h"
#include "app/report_log.h"
#include "core/clock.h"
#include "core/strings/password_mask.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace {

constexpr const char* kProductName = "Vorn";
constexpr int kFatalWatchdogMs = 900'000;
constexpr size_t kErrorBuffer = 512;
constexpr size_t kReportBuffer = 1024;
constexpr size_t kFatalBuffer = 256;
constexpr int kHighestWarningLevel = 3;

// The thread that is ending the process through a fatal error, 0 while none.
std::atomic<uint32_t> gFatalThread{0};
// Other threads that raised a fatal error meanwhile and are held for good.
std::atomic<int> gParkedFatalCallers{0};

FrameFunctionHooks& NoHooks() {
  static FrameFunctionHooks none;
  return none;
}

}  // namespace

ZklFrameFunctions::ZklFrameFunctions() : ZklFrameFunctions(TheReportFile()) {}

ZklFrameFunctions::ZklFrameFunctions(ReportFile& report) : report_(report) {}

ZklFrameFunctions::~ZklFrameFunctions() {
  if (&FrameFunctions() == this) InstallFrameFunctions(nullptr);
}

bool ZklFrameFunctions::SetReportPath(const std::string& path) {
  report_.SetPath(path);
  return report_.Open();
}

void ZklFrameFunctions::SetTimeStampFormat(TimeStampFormat format) {
  std::lock_guard lock(mutex_);
  timeStampFormat_ = format;
}

FrameFunctionHooks* ZklFrameFunctions::InstallHooks(FrameFunctionHooks* hooks) {
  std::lock_guard lock(mutex_);
  return std::exchange(hooks_, hooks);
}

void ZklFrameFunctions::SuppressMessageBoxes(bool suppress) {
  std::lock_guard lock(mutex_);
  messageBoxesSuppressed_ = suppress;
}

std::string ZklFrameFunctions::LastWarning() const {
  std::lock_guard lock(mutex_);
  return lastWarning_;
}

int ZklFrameFunctions::MaxWarningLevel() const {
  std::lock_guard lock(mutex_);
  return highestWarningLevel_;
}

void ZklFrameFunctions::ResetWarnings() {
  std::lock_guard lock(mutex_);
  highestWarningLevel_ = 0;
  lastWarning_.clear();
}

void ZklFrameFunctions::ErrF(const char* format, va_list args) {
  // Error lines are formatted (so that bad arguments show up in tests and
  // sanitizers the same way as elsewhere) but not written anywhere.
  char buffer[kErrorBuffer];
  std::vsnprintf(buffer, sizeof buffer, format, args);
}

size_t ZklFrameFunctions::FormatTimePrefix(char* buffer, size_t size) const {
  if (timeStampFormat_ == TimeStampFormat::None) return 0;
  std::tm local{};
  if (!LocalTime(std::time(nullptr), local)) return 0;
  const int written =
      timeStampFormat_ == TimeStampFormat::Short
          ? std::snprintf(buffer, size, "%2d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec)
          : std::snprintf(buffer, size, "%4d/%02d/%02d, %2d:%02d:%02d ", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
  return written < 0 ? 0 : std::min(static_cast<size_t>(written), size - 1);
}

void ZklFrameFunctions::LstF(const char* format, va_list args) {
  if (ReportLinesSilenced()) return;
  char buffer[kReportBuffer];
  size_t prefix = 0;
  {
    std::lock_guard lock(mutex_);
    prefix = FormatTimePrefix(buffer, sizeof buffer);
  }
  std::vsnprintf(buffer + prefix, sizeof buffer - prefix, format, args);
  WriteReportLine(buffer);
}

void ZklFrameFunctions::LstFDebugOnly(const char* format, va_list args) {
  char buffer[kReportBuffer];
  std::vsnprintf(buffer, sizeof buffer, format, args);
}

void ZklFrameFunctions::WriteReportLine(const char* text) {
  if (report_.WriteReportLine(text)) return;
  // Without a report file the lines must still be seen somewhere.
  std::fprintf(stderr, "%s\n", text);
}

void ZklFrameFunctions::ErrorMessage(const char* format, va_list args) {
  const uint32_t self = platform::CurrentThreadId();
  uint32_t expected = 0;
  if (!gFatalThread.compare_exchange_strong(expected, self)) {
    // A fatal error raised while the first one is handled on this thread
    // returns; any other thread must never go on with whatever failed, so it
    // waits for the process to end.
    if (expected == self) return;
    gParkedFatalCallers.fetch_add(1);
    gParkedFatalCallers.notify_all();
    for (;;) platform::SleepMs(1000);
  }

  FrameFunctionHooks* hooks = &NoHooks();
  bool suppressed = false;
  {
    std::lock_guard lock(mutex_);
    if (hooks_ != nullptr) hooks = hooks_;
    suppressed = messageBoxesSuppressed_;
  }
  hooks->ArmFreezeWatchdog(kFatalWatchdogMs);

  char text[kFatalBuffer];
  std::vsnprintf(text, sizeof text, format, args);
  // The lines before the error come ahead of its context record.
  report_.EndPass();
  hooks->WriteContextRecord();
  if (!report_.WriteLine("ErrorMessage: %s", text)) {
    std::fprintf(stderr, "ErrorMessage: %s\n", text);
  }
  hooks->RunShutdown();
  hooks->CloseConsole();
  if (!suppressed) platform::ShowMessageBox(kProductName, text, platform::MessageBoxIcon::Error);
  report_.Flush();
  std::fflush(nullptr);
  std::_Exit(1);
}

void ZklFrameFunctions::ErrorMessageLevel(int level, const char* format, va_list args) {
  if (level > kHighestWarningLevel) {
    ErrorMessage(format, args);
    return;
  }
  Warning(level, format, args);
}

void ZklFrameFunctions::WarningMessage(const char* format, va_list args) {
  Warning(2, format, args);
}

void ZklFrameFunctions::Warning(int level, const char* format, va_list args) {
  char text[kReportBuffer];
  std::vsnprintf(text, sizeof text, format, args);
  ::LstF("Warning Message: %s", text);

  FrameFunctionHooks* hooks = &NoHooks();
  bool show = false;
  {
    std::lock_guard lock(mutex_);
    if (level <= highestWarningLevel_) return;
    highestWarningLevel_ = level;
    if (warningBoxOpen_) return;
    if (hooks_ != nullptr) hooks = hooks_;
    lastWarning_ = text;
    show = !hooks->WorldExists() && !messageBoxesSuppressed_;
    warningBoxOpen_ = show;
  }
  hooks->ArmFreezeWatchdog(kFatalWatchdogMs);
  if (!show) return;
  platform::ShowMessageBox(
      kProductName, text,
      level < 3 ? platform::MessageBoxIcon::Warning : platform::MessageBoxIcon::Error);
  std::lock_guard lock(mutex_);
  warningBoxOpen_ = false;
}

void ZklFrameFunctions::ShowEngineText(int duration, const char* text) {
  // One message, replaced by every later engine text.
  static int id = -1;
  ShowMessage(id, 0, duration, text);
}

int ZklFrameFunctions::ShowMessageAt(int x, int y, const int& color, int duration,
                                     const char* text) {
  return Links().drawing->ShowMessageAt(x, y, color, duration, text);
}

int ZklFrameFunctions::ShowMessage(int& id, int subId, int duration, const char* text) {
  return Links().drawing->ShowMessage(id, subId, duration, text);
}

void ZklFrameFunctions::GetCommandLine(std::string& out) { out = MaskedCommandLine(platform::CommandLineArguments()); }

intptr_t ZklFrameFunctions::FrameHookA(intptr_t a, intptr_t b, intptr_t c) {
  return Links().drawing->FrameHookA(a, b, c);
}

intptr_t ZklFrameFunctions::FrameHookB(intptr_t a, intptr_t b, intptr_t c) {
  return Links().drawing->FrameHookB(a, b, c);
}

std::string MaskedCommandLine(const std::vector<std::string>& arguments) {
  return MaskPassword(platform::JoinCommandLine(arguments));
}

namespace {

ZklFrameFunctions* InstalledServerFunctions() {
  return dynamic_cast<ZklFrameFunctions*>(&FrameFunctions());
}

}  // namespace

int GetMaxWarningLevel() {
  const ZklFrameFunctions* functions = InstalledServerFunctions();
  return functions != nullptr ? functions->MaxWarningLevel() : 0;
}

std::string GetLastWarningMessage() {
  const ZklFrameFunctions* functions = InstalledServerFunctions();
  return functions != nullptr ? functions->LastWarning() : std::string();
}

void ResetWarnings() {
  if (ZklFrameFunctions* functions = InstalledServerFunctions()) functions->ResetWarnings();
}

void WaitForParkedFatalCallers(int count) {
  for (int parked = gParkedFatalCallers.load(); parked < count;
       parked = gParkedFatalCallers.load()) {
    gParkedFatalCallers.wait(parked);
  }
}

ZklFrameFunctions& TheServerFrameFunctions() {
  // The watchdog comes first: it is built before the report file and outlives
  // this object.
  ProcessFreezeCheck();
  static ZklFrameFunctions functions;
  return functions;
}

/*
 * Routes formatted messages through a replaceable AppFrameFunctions object and holds the state
 * that decides whether report lines come out: a global silence flag, a per-thread override and
 * throttle stamps shared by all threads. The free functions pack their arguments into a va_list
 * and call the installed object, or the base one when none is installed. Thread questions are
 * answered by the base class from one main-thread id.
 */
#include "core/diagnostics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/clock.h"
#include "platform/debug_output.h"
#include "platform/thread.h"

namespace {

constexpr size_t kDebugOutputBuffer = 512;
constexpr size_t kEngineTextBuffer = 512;

// Built in static storage and never destroyed: the destructors of other
// static objects still log through it at exit, in whatever order the
// objects were made.
AppFrameFunctions& BaseFrameFunctions() {
  alignas(AppFrameFunctions) static unsigned char storage[sizeof(AppFrameFunctions)];
  // Constructed on the first call, so static constructors elsewhere can log before the other
  // globals here are set up.
  static AppFrameFunctions* const base = new (storage) AppFrameFunctions();
  return *base;
}

// Null while the base functions are the installed ones.
std::atomic<AppFrameFunctions*> gFrameFunctions{nullptr};

// The thread that runs static initialisation is the main thread.
std::atomic<uint32_t> gMainThreadId{platform::CurrentThreadId()};

// Report lines start out silenced, until SetLogsSilenced or ApplyLogOptions turns them on.
std::atomic<bool> gLogsSilenced{true};
thread_local bool tReportWhileSilenced = false;

// Program-clock milliseconds of the last throttled line of each format;
// 0 means none yet. Formats are kept by their text's address in a small
// table, so one frequent line does not hide the others (two formats that
// fall into one slot share its period).
constexpr size_t kThrottleSlots = 64;
std::array<std::atomic<int64_t>, kThrottleSlots> gThrottleStamps{};

std::atomic<int64_t>& ThrottleStampOf(const char* format) {
  // The multiplication carries differences in the low address bits up to the top, and the shift
  // keeps the top 6 bits, 0 to 63. A table larger than 64 would leave slots unused.
  const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(format)) * 0x9E3779B97F4A7C15ull;
  return gThrottleStamps[static_cast<size_t>(mixed >> 58) % kThrottleSlots];
}

int64_t ProgramClockMilliseconds() {
  return static_cast<int64_t>(GetPerformanceTime(1000.0));
}
std::atomic<ThrottleClock> gThrottleClock{&ProgramClockMilliseconds};

}  // namespace

void AppFrameFunctions::DebugOutputF(const char* format, va_list args) {
  char buffer[kDebugOutputBuffer];
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  // vsnprintf returns the untruncated length, so a 600-character text gives 511 here and gets no
  // newline. A 10-character text becomes 11 bytes, its newline overwriting the terminator, which
  // the sized view does not need.
  size_t length = written < 0 ? 0 : std::min(static_cast<size_t>(written), sizeof buffer - 1);
  if (length < sizeof buffer - 1) buffer[length++] = '\n';
  platform::OutputDebugText(std::string_view(buffer, length));
}

bool AppFrameFunctions::IsMainThread() const {
  const uint32_t main = gMainThreadId.load();
  // Id 0 means that no main thread is known, as after ForgetMainThread, and every thread then
  // passes as main. IsThread makes no such exception.
  return main == 0 || main == platform::CurrentThreadId();
}

bool AppFrameFunctions::IsThread(uint32_t threadId) const { return threadId == gMainThreadId.load(); }

bool AppFrameFunctions::CheckThread(uint32_t* slot) const {
  const uint32_t self = platform::CurrentThreadId();
  // Zero marks an unclaimed slot: the first thread to check takes it, and later checks pass only
  // for that thread.
  if (*slot == 0) {
    *slot = self;
    return true;
  }
  return *slot == self;
}

void AppFrameFunctions::SetMainThread() { gMainThreadId = platform::CurrentThreadId(); }

uint32_t AppFrameFunctions::GetMainThread() const { return gMainThreadId.load(); }

AppFrameFunctions& FrameFunctions() {
  AppFrameFunctions* const installed = gFrameFunctions.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : BaseFrameFunctions();
}

// Null reinstates the base functions. The result is never null, so a caller can keep it and
// install it again; an installed object must outlive its installation.
AppFrameFunctions* InstallFrameFunctions(AppFrameFunctions* functions) {
  AppFrameFunctions* const previous = gFrameFunctions.exchange(functions);
  return previous != nullptr ? previous : &BaseFrameFunctions();
}

void ForgetMainThread() { gMainThreadId = 0; }

bool LogsSilenced() { return gLogsSilenced.load(); }

void SetLogsSilenced(bool silenced) { gLogsSilenced = silenced; }

bool ReportLinesSilenced() { return gLogsSilenced.load(std::memory_order_relaxed) && !tReportWhileSilenced; }

void ApplyLogOptions(bool doLogs, bool noLogs) {
  // doLogs wins when both are set; with neither, the current state stays.
  if (doLogs) {
    gLogsSilenced = false;
  } else if (noLogs) {
    gLogsSilenced = true;
  }
}

// Saving the earlier state lets these guards nest on one thread.
ReportLinesWhileSilenced::ReportLinesWhileSilenced() : previous_(tReportWhileSilenced) {
  tReportWhileSilenced = true;
}

ReportLinesWhileSilenced::~ReportLinesWhileSilenced() { tReportWhileSilenced = previous_; }

// Expands to several statements and declares args, so it needs a braced body of its own and a
// parameter named format.
#define VORN_FORWARD(call)   \
  va_list args;              \
  va_start(args, format);    \
  call;                      \
  va_end(args)

// Errors skip the silence check that LstF makes.
void ErrF(const char* format, ...) { VORN_FORWARD(FrameFunctions().ErrF(format, args)); }

void LstF(const char* format, ...) {
  if (ReportLinesSilenced()) return;
  VORN_FORWARD(FrameFunctions().LstF(format, args));
}

void LstFDebugOnlyF(const char* format, ...) {
  VORN_FORWARD(FrameFunctions().LstFDebugOnly(format, args));
}

void LogDebugF(const char* format, ...) {
  if (ReportLinesSilenced()) return;
  VORN_FORWARD(FrameFunctions().DebugOutputF(format, args));
}

void ErrorMessageF(const char* format, ...) {
  VORN_FORWARD(FrameFunctions().ErrorMessage(format, args));
}

void ErrorMessageLevelF(int level, const char* format, ...) {
  VORN_FORWARD(FrameFunctions().ErrorMessageLevel(level, format, args));
}

void WarningMessageF(const char* format, ...) {
  if (ReportLinesSilenced()) return;
  VORN_FORWARD(FrameFunctions().WarningMessage(format, args));
}

void ShowEngineMessageF(int level, const char* format, ...) {
  char buffer[kEngineTextBuffer];
  VORN_FORWARD(std::vsnprintf(buffer, sizeof buffer, format, args));
  FrameFunctions().ShowEngineText(level, buffer);
}

void LstFThrottled(float seconds, const char* format, ...) {
  const int64_t now = gThrottleClock.load(std::memory_order_acquire)();
  std::atomic<int64_t>& stamp = ThrottleStampOf(format);
  int64_t last = stamp.load();
  // With 2.5 seconds the period is 2500 ms: after a line at 1000, one at 3500 is still dropped and
  // one at 3501 goes out.
  const auto period = static_cast<int64_t>(seconds * 1000.0f);
  // Only the thread that moves the stamp forward writes the line.
  if (last != 0 && now <= last + period) return;
  // A clock reading of 0 is stored as 1, since 0 stands for no line yet.
  if (!stamp.compare_exchange_strong(last, now == 0 ? 1 : now)) return;
  // While this guard lives, ReportLinesSilenced answers false on this thread, so a check made
  // further down the call cannot swallow the line.
  ReportLinesWhileSilenced force;
  VORN_FORWARD(FrameFunctions().LstF(format, args));
}

#undef VORN_FORWARD

void ResetLstFThrottle() {
  for (std::atomic<int64_t>& stamp : gThrottleStamps) stamp = 0;
}

ThrottleClock InstallThrottleClock(ThrottleClock clock) {
  return gThrottleClock.exchange(clock != nullptr ? clock : &ProgramClockMilliseconds);
}

bool IsMainThreadF() { return FrameFunctions().IsMainThread(); }

bool IsThreadF(uint32_t threadId) { return FrameFunctions().IsThread(threadId); }

/*
 * Log files that open themselves on the first write. The write methods go through EnsureOpen,
 * which resolves the name against the profile folder once, writes a banner and records the attempt
 * in tried_; later openings append to the resolved name. One recursive mutex guards the state, but
 * it is released while the path is being resolved. The four accessors at the end each hold one
 * shared log, built on first use.
 */
#include "src/system/log_file.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "src/system/file_system.h"

namespace zrn {
namespace {

// Reset and SetName mask this bit out of the flags they are given; the state itself is kept in
// tried_.
constexpr uint32_t kTried = 1u << 31;
constexpr size_t kBannerDashes = 45;

// The local time, with the calendar conversion done once per second and
// thread: log lines are written far more often than that.
class CachedLocalClock final : public LogClock {
 public:
  DateTime LocalNow() const override {
    // No real second equals this start value, so a thread's first call always converts.
    thread_local int64_t cachedSecond = std::numeric_limits<int64_t>::min();
    thread_local DateTime cached;
    const int64_t milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    const int64_t second = milliseconds / 1000;
    if (second != cachedSecond) {
      // A failed conversion is cached as a default DateTime and tried again when the second
      // changes.
      cached = DateTimeFromSeconds(second).value_or(DateTime{});
      cachedSecond = second;
    }
    DateTime now = cached;
    now.milliseconds = static_cast<uint16_t>(milliseconds % 1000);
    return now;
  }
};

const LogClock& SystemLogClock() {
  static const CachedLocalClock clock;
  return clock;
}

}  // namespace

// 9:05:03 and 7 milliseconds give "09:05:03:0007". WriteTimed spells out the same format for its
// own buffer, so a change of format has to be made in both places.
std::string LogTimeOfDay(const DateTime& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%04d", now.hour, now.minute, now.second,
                now.milliseconds);
  return text;
}

// Clearing tried_ makes the next write a first opening again, with path resolution, banner and, if
// the flag is set, truncation.
void LogFile::Reset(std::string_view name, uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  file_.Close();
  name_.assign(name);
  flags_ = flags & ~kTried;
  tried_ = false;
}

// An open file stays in use, and the new name counts from the next opening. Once tried_ is set,
// that name is opened as given, without the profile folder. Flags are only added here, never
// removed.
void LogFile::SetName(std::string_view name, uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  name_.assign(name);
  flags_ |= flags & ~kTried;
}

void LogFile::SetFileSystem(FileSystem* fileSystem) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  fileSystem_ = fileSystem;
}

void LogFile::SetClock(const LogClock* clock) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  clock_ = clock;
}

DateTime LogFile::LocalNow() const {
  return (clock_ != nullptr ? *clock_ : SystemLogClock()).LocalNow();
}

// Copies what it needs under the lock and calls the file system without it. No value means there
// was nothing to resolve with or another thread was first; an empty string means that resolving
// failed.
std::optional<std::string> LogFile::ResolveFirstOpening() {
  FileSystem* fileSystem = nullptr;
  std::string name;
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (tried_) return std::nullopt;
    fileSystem = fileSystem_ != nullptr ? fileSystem_ : GetEngineFileSystem();
    name = name_;
  }
  // No file system: the first opening fails and leaves the name as it is.
  if (fileSystem == nullptr) return std::nullopt;
  std::string physical;
  const std::string path = "$profile:" + name;
  if (!fileSystem->ResolvePath(path.c_str(), physical, false)) return std::string();
  return physical;
}

bool LogFile::EnsureOpenLocked(const std::optional<std::string>& profilePath, bool resolvedNow) {
  // Two threads may both have resolved the path; the one that gets here first does the opening,
  // and the other finds tried_ set and uses its file.
  if (!tried_ && resolvedNow) {
    tried_ = true;
    if (!profilePath) return false;
    // A profile folder that cannot be resolved leaves the log closed for good.
    name_ = *profilePath;
    if (name_.empty()) return false;
    file_ = (flags_ & kLogFileTruncate) != 0 ? platform::File::CreateReplacing(name_)
                                             : platform::File::OpenForAppending(name_);
    if (file_.IsOpen()) {
      file_.Write(std::string(kBannerDashes, '-') + "\n");
      file_.Write("Log " + name_ + " started at ");
      WriteDateLocked(Now());
      file_.Write("\n\n");
    }
  }
  if (file_.IsOpen()) return true;
  if (!tried_ || name_.empty()) return false;
  // Reached after Close, or after a first opening that failed but left a name. It appends even for
  // a truncating log, so lines written earlier in the run survive, and no banner is repeated.
  file_ = platform::File::OpenForAppending(name_);
  return file_.IsOpen();
}

bool LogFile::EnsureOpen() {
  const bool first = [&] {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return !tried_;
  }();
  const std::optional<std::string> profilePath =
      first ? ResolveFirstOpening() : std::optional<std::string>();
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return EnsureOpenLocked(profilePath, first);
}

void LogFile::Write(std::string_view text) {
  if (!EnsureOpen()) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  file_.Write(text.data(), text.size());
}

void LogFile::Printf(const char* format, ...) {
  char line[kLineCapacity];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Output longer than the buffer has been cut by vsnprintf; no line break is added, so the format
  // has to bring its own.
  Write(line);
}

void LogFile::PrintfTimed(const char* format, ...) {
  char line[kLineCapacity];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  WriteTimed(line);
}

void LogFile::WriteTimed(std::string_view text) {
  std::unique_lock<std::recursive_mutex> lock(lock_);
  if (!tried_ || !file_.IsOpen()) {
    // The mutex is recursive, so EnsureOpen would also work with the lock held, but the path would
    // then be resolved under it.
    lock.unlock();
    if (!EnsureOpen()) return;
    lock.lock();
  }
  // One write per line, so lines of several threads never interleave even
  // between processes appending to the same file.
  const DateTime now = Now();
  char small[512];
  const int stamp = std::snprintf(small, sizeof small, "%02d:%02d:%02d:%04d", now.hour, now.minute,
                                  now.second, now.milliseconds);
  const size_t stampLength = static_cast<size_t>(stamp);
  // The stamp normally takes 13 characters, so texts of up to 499 are joined on the stack and
  // longer ones in a string. The text follows the stamp directly, without a separator.
  if (stampLength + text.size() <= sizeof small) {
    std::memcpy(small + stampLength, text.data(), text.size());
    file_.Write(small, stampLength + text.size());
    return;
  }
  std::string line(small, stampLength);
  line.append(text);
  file_.Write(line);
}

// Writes day and month without a year, then the time. The caller must hold the lock and have the
// file open.
void LogFile::WriteDateLocked(const DateTime& now) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d. %02d:%02d:%02d", now.day, now.month, now.hour,
                now.minute, now.second);
  file_.Write(text);
}

void LogFile::WriteDate() {
  if (!EnsureOpen()) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  WriteDateLocked(Now());
}

// Keeps the name and tried_, so a later write reopens the file for appending.
void LogFile::Close() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  file_.Close();
}

// Returns a copy, as a first opening on another thread may replace the name with the resolved
// path.
std::string LogFile::Name() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return name_;
}

bool LogFile::IsOpen() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return file_.IsOpen();
}

// The first opening replaces the file left by an earlier run; the three logs below append to
// theirs.
LogFile& ErrorLog() {
  static LogFile log("error.log", kLogFileTruncate);
  return log;
}

LogFile& ConsoleLog() {
  static LogFile log("console.log", kLogFileAppend);
  return log;
}

LogFile& ScriptLog() {
  static LogFile log("script.log", kLogFileAppend);
  return log;
}

LogFile& CrashLog() {
  static LogFile log("crash.log", kLogFileAppend);
  return log;
}

}  // namespace zrn

#include "src/system/file_access_log.h"

#include <cstdio>

#include "src/system/file_system.h"

namespace zrn {
namespace {

// Longer lines are cut, as the engine's log lines are.
constexpr size_t kLineCapacity = 1024;

const LogClock& SystemLogClock() {
  static const LogClock clock;
  return clock;
}

}  // namespace

void AccessLogFile::SetClock(const LogClock* clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = clock;
}

bool AccessLogFile::EnsureOpen(const std::optional<std::string>& profilePath) {
  if (!tried_) {
    tried_ = true;
    if (!profilePath) {
      name_.clear();
      return false;
    }
    name_ = *profilePath;
    file_ = platform::File::CreateReplacing(name_);
    if (file_.IsOpen()) {
      const DateTime now = (clock_ != nullptr ? *clock_ : SystemLogClock()).LocalNow();
      file_.Write(std::string(45, '-') + "\n");
      file_.Write("Log " + name_ + " started at ");
      WriteDate(now);
      file_.Write("\n\n");
    }
  }
  if (file_.IsOpen()) return true;
  if (name_.empty()) return false;
  file_ = platform::File::OpenForAppending(name_);
  return file_.IsOpen();
}

void AccessLogFile::WriteDate(const DateTime& now) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d. %02d:%02d:%02d", now.day, now.month, now.hour,
                now.minute, now.second);
  file_.Write(text);
}

void AccessLogFile::PrintfTimed(const char* format, ...) {
  // The path is resolved before the log's lock is taken, so that the log's
  // lock is never held while waiting for the file system's.
  std::optional<std::string> profilePath;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = !tried_;
  }
  if (first) {
    std::string physical;
    const std::string path = std::string("$profile:") + kName;
    if (fileSystem_.ResolvePath(path.c_str(), physical, false)) profilePath = physical;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!EnsureOpen(profilePath)) return;
  const DateTime now = (clock_ != nullptr ? *clock_ : SystemLogClock()).LocalNow();
  char line[kLineCapacity];
  const int stamp = std::snprintf(line, sizeof line, "%02d:%02d:%02d:%04d", now.hour, now.minute,
                                  now.second, now.milliseconds);
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + stamp, sizeof line - static_cast<size_t>(stamp), format, args);
  va_end(args);
  // One write per line, so lines of several threads never interleave.
  file_.Write(line);
}

void AccessLogFile::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  file_.Close();
}

}  // namespace zrn

/*
 * Keeps one mutex-guarded text file that any thread may append to through the free functions,
 * which all go to a single process-wide log. Opening decides whether the file of an earlier day is
 * moved aside first, then writes the start banner. Each later line is formatted outside the lock
 * and written under it in one piece. Times come from the injected clock, converted to local time.
 */
#include "app/admin_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <optional>

#include "app/report_log.h"
#include "core/clock.h"
#include "platform/file_system.h"

namespace {

using SystemClock = std::chrono::system_clock;

constexpr unsigned kPermissions = 0640;
constexpr const char* kStartBanner =
    "\n\n******************************************************************************\n";
constexpr const char* kEndBanner =
    "\n\n**********************************EOF****************************************\n";

std::atomic<bool> gAdminLogEnabled{false};

struct LocalClockTime {
  std::tm tm{};
  int milliseconds = 0;
};

// Splits a time into local calendar fields and the rest in milliseconds: 1500 ms since the epoch
// gives second 1 and 500 ms. Empty when the conversion to local time fails.
std::optional<LocalClockTime> ToLocal(SystemClock::time_point time) {
  const auto sinceEpoch = time.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  LocalClockTime local;
  if (!LocalTime(seconds, local.tm)) return std::nullopt;
  local.milliseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
  return local;
}

// A time that cannot be converted counts as the same day, so a failed conversion never moves the
// file aside. The year is compared too, because tm_yday repeats every year.
bool SameLocalDate(int64_t fileTime, SystemClock::time_point now) {
  std::tm fileDate{};
  const std::optional<LocalClockTime> today = ToLocal(now);
  if (!LocalTime(fileTime, fileDate) || !today) return true;
  return fileDate.tm_year == today->tm.tm_year && fileDate.tm_yday == today->tm.tm_yday;
}

// When the file was started. File systems without a birth time give the last
// modification instead, the closest they know.
std::optional<int64_t> StartTime(const std::string& path) {
  if (std::optional<int64_t> created = platform::FileCreationTime(path)) return created;
  return platform::FileModificationTime(path);
}

}  // namespace

AdminLog::AdminLog() : AdminLog([] { return SystemClock::now(); }) {}

AdminLog::AdminLog(Clock clock) : clock_(std::move(clock)) {}

AdminLog::~AdminLog() {
  Close();
}

// The mutex is not recursive and OpenLocked calls itself, so the lock is taken here, once, and not
// in there.
bool AdminLog::Open(const std::string& path, bool reopening) {
  std::lock_guard lock(mutex_);
  return OpenLocked(path, reopening);
}

bool AdminLog::OpenLocked(const std::string& path, bool reopening) {
  // The assignment replaces whatever file was open before, so a failed open leaves the log closed,
  // and path_ keeps the last path that did open.
  file_ = platform::File::OpenForAppending(path, kPermissions);
  if (!file_.IsOpen()) return false;
  path_ = path;
  const SystemClock::time_point now = clock_();

  if (!reopening) {
    // Must come before the start banner is written: where StartTime falls back to the modification
    // time, a write would make an old file look like today's.
    const std::optional<int64_t> started = StartTime(path);
    if (started && !SameLocalDate(*started, now)) {
      file_.Write(std::string_view(kEndBanner).data(), std::string_view(kEndBanner).size());
      file_.Flush();
      // Closed before the rename, since an open handle could block it or go on writing to the
      // moved file.
      file_.Close();
      if (!RenameWithTimeStamp(path, now)) {
        // Losing the whole run's admin log would be worse than a long file.
        ::LstF("Admin log: cannot move %s aside, appending to it", path.c_str());
      }
      // With reopening set the date test is skipped, so this recurses once at most, even when the
      // rename failed and the old file is still there.
      return OpenLocked(path, true);
    }
  }

  WriteLocked(kStartBanner);
  std::string started = "AdminLog started ";
  if (const std::optional<LocalClockTime> local = ToLocal(now)) {
    char when[128];
    std::strftime(when, sizeof when, "on %Y-%m-%d at %H:%M:%S", &local->tm);
    started += when;
  }
  started = started.substr(0, kMaxMessage);
  started += '\n';
  WriteLocked(started);
  if (!file_.Flush()) writeFailures_.After(false, path_, file_.LastError());
  return true;
}

void AdminLog::WriteLine(std::string_view message) {
  std::string line;
  if (const std::optional<LocalClockTime> local = ToLocal(clock_())) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S | ", &local->tm);
    line = stamp;
  }
  // The cut at 1023 bytes comes first, and each control byte becomes one blank, so the length
  // stays the same. Bytes from 0x80 up pass unchanged, which keeps UTF-8 letters whole unless the
  // cut splits one.
  for (const char c : message.substr(0, std::min(message.size(), kMaxMessage))) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  line += '\n';
  // The open test and the write share one lock, so a Close on another thread cannot fall between
  // them.
  std::lock_guard lock(mutex_);
  if (file_.IsOpen()) WriteLocked(line);
}

void AdminLog::WriteLocked(std::string_view piece) {
  const bool written = file_.Write(piece.data(), piece.size());
  writeFailures_.After(written, path_, file_.LastError());
}

void AdminLog::Flush() {
  std::lock_guard lock(mutex_);
  if (file_.IsOpen() && !file_.Flush()) writeFailures_.After(false, path_, file_.LastError());
}

void AdminLog::Close() {
  std::lock_guard lock(mutex_);
  if (!file_.IsOpen()) return;
  file_.Flush();
  file_.Close();
}

bool AdminLog::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_.IsOpen();
}

std::string TimeStampedPath(const std::string& path, SystemClock::time_point now) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: in "/logs.d/server" the dot is at 5 and the name
  // starts at 8, so the suffix goes to the end.
  if (dot == std::string::npos || dot < nameStart) dot = path.size();

  LocalClockTime local;
  // When the conversion fails the fields stay 0 and the suffix becomes "_1900_01_00_000000000".
  if (const std::optional<LocalClockTime> converted = ToLocal(now)) local = *converted;
  char suffix[64];
  // tm_year counts from 1900 and tm_mon from 0. The time 14:07:09 with 42 ms prints as 140709042.
  std::snprintf(suffix, sizeof suffix, "_%04i_%02i_%02i_%02i%02i%02i%03i", local.tm.tm_year + 1900,
                local.tm.tm_mon + 1, local.tm.tm_mday, local.tm.tm_hour, local.tm.tm_min,
                local.tm.tm_sec, local.milliseconds);
  return path.substr(0, dot) + suffix + path.substr(dot);
}

bool RenameWithTimeStamp(const std::string& path, SystemClock::time_point now) {
  return platform::RenameWithoutReplacing(path, TimeStampedPath(path, now));
}

AdminLog& TheAdminLog() {
  static AdminLog log;
  return log;
}

void SetAdminLogEnabled(bool enabled) {
  gAdminLogEnabled = enabled;
}

bool IsAdminLogEnabled() {
  return gAdminLogEnabled;
}

bool OpenAdminLogFile() {
  if (!IsAdminLogEnabled()) return false;
  const std::string base = LogFileBasePath();
  if (base.empty()) return false;
  return AdminLogOpen(base + ".ADM", false);
}

bool AdminLogOpen(const std::string& path, bool reopening) {
  return TheAdminLog().Open(path, reopening);
}

void AdminLogF(const char* format, ...) {
  // Saves the formatting when the log is closed; WriteLine tests again under the lock, as the log
  // may close in between.
  if (!TheAdminLog().IsOpen()) return;
  char message[AdminLog::kMaxMessage + 1];
  va_list args;
  va_start(args, format);
  // Cuts longer text to 1023 bytes and the ending 0, the same limit WriteLine applies.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  TheAdminLog().WriteLine(message);
}

void AdminLogFlush() {
  TheAdminLog().Flush();
}

void AdminLogClose() {
  TheAdminLog().Close();
}

bool AdminLogIsOpen() {
  return TheAdminLog().IsOpen();
}

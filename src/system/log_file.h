#pragma once
// The engine's text log files. A log opens its file lazily at the first
// write, in the profile folder of the engine file system, puts a banner at
// its top, and serialises its writers with its own lock, so lines written
// from several threads stay whole. A log that cannot be opened swallows its
// writes; each later write tries the plain name once more for appending.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/diagnostics.h"
#include "platform/disk_file.h"
#include "src/system/file_info.h"

namespace zrn {

class FileSystem;

// Where log lines take their time from; the base object reads the clock.
class LogClock {
 public:
  virtual ~LogClock() = default;
  virtual DateTime LocalNow() const { return GetLocalTimeNow(); }
};

// The first opening empties the file instead of appending to it.
inline constexpr uint32_t kLogFileTruncate = 1u;
// The value the engine names its crash, console and script logs with: they
// are appended to.
inline constexpr uint32_t kLogFileAppend = 2u;

class LogFile {
 public:
  // Longer printf lines are cut to this buffer.
  static constexpr size_t kLineCapacity = 1024;

  // Unnamed: every write is swallowed until a name is given.
  LogFile() = default;
  LogFile(std::string_view name, uint32_t flags) { Reset(name, flags); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Closes the log and names it afresh; the next write opens it again.
  void Reset(std::string_view name, uint32_t flags);
  // Copies the name and adds the flags; a log already tried keeps its state.
  void SetName(std::string_view name, uint32_t flags);
  // The file system whose profile folder holds the log (null: the global one).
  void SetFileSystem(FileSystem* fileSystem);
  // Null: the real clock.
  void SetClock(const LogClock* clock);

  // True when the file is open after the call.
  bool EnsureOpen();
  void Write(std::string_view text);
  void Printf(const char* format, ...) VORN_PRINTF(2, 3);
  // As Printf, after the local time of day "%02d:%02d:%02d:%04d".
  void PrintfTimed(const char* format, ...) VORN_PRINTF(2, 3);
  // The time of day, then the text whole (not cut).
  void WriteTimed(std::string_view text);
  // The local date and time "%02d.%02d. %02d:%02d:%02d".
  void WriteDate();
  void Close();

  // The name; after the first opening, the physical path.
  std::string Name() const;
  bool IsOpen() const;
  // The local time by the log's clock.
  DateTime LocalNow() const;

 private:
  // The physical path of "$profile:" + name, resolved before the lock is
  // taken: a log written from inside the file system must never wait for
  // the file system's lock while holding its own.
  std::optional<std::string> ResolveFirstOpening();
  bool EnsureOpenLocked(const std::optional<std::string>& profilePath, bool resolvedNow);
  void WriteDateLocked(const DateTime& now);
  DateTime Now() const { return LocalNow(); }

  mutable std::recursive_mutex lock_;
  platform::File file_;
  std::string name_;
  uint32_t flags_ = 0;
  bool tried_ = false;
  FileSystem* fileSystem_ = nullptr;
  const LogClock* clock_ = nullptr;
};

// The time of day of a log line, "%02d:%02d:%02d:%04d".
std::string LogTimeOfDay(const DateTime& now);

// The process-wide logs: "error.log" (emptied at its first write of each
// run), and the appended "console.log", "script.log" and "crash.log".
LogFile& ErrorLog();
LogFile& ConsoleLog();
LogFile& ScriptLog();
LogFile& CrashLog();

}  // namespace zrn

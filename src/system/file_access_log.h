#pragma once
// The file system's access log, "filesystem.log" in the profile folder, and
// its messages. Until the engine's log files and LogPrint are present, this
// is a small stand-in with their line format: the file is opened at the
// first write (emptied, with a banner), every line begins with the local
// time of day "%02d:%02d:%02d:%04d", and writers on several threads produce
// whole lines. The file system's messages go through EngineLog on the
// file-system channel.

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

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

class AccessLogFile {
 public:
  static constexpr const char* kName = "filesystem.log";

  explicit AccessLogFile(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
  AccessLogFile(const AccessLogFile&) = delete;
  AccessLogFile& operator=(const AccessLogFile&) = delete;

  // Null: the real clock.
  void SetClock(const LogClock* clock);
  // One line, preceded by the time of day.
  void PrintfTimed(const char* format, ...) VORN_PRINTF(2, 3);
  void Close();

 private:
  // The first call opens the profile path (empty: no profile folder).
  bool EnsureOpen(const std::optional<std::string>& profilePath);
  void WriteDate(const DateTime& now);

  FileSystem& fileSystem_;
  std::mutex mutex_;
  const LogClock* clock_ = nullptr;
  platform::File file_;
  std::string name_ = kName;  // the disk path once opened
  bool tried_ = false;
};

// The channel of the file system's messages.
inline constexpr uint32_t kLogChannelFileSystem = 2;

}  // namespace zrn

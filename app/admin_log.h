#pragma once
// The admin log: a second text log for server administrators (connections,
// disconnections, chat, kicks, values dumped by scripts). It is written only
// when the command line asks for it, lives next to the report file and is
// started anew when the server starts on another day than the one on which
// the current file was created: the old file gets an end banner and is moved
// aside under a time-stamped name.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "app/report_log.h"
#include "core/diagnostics.h"
#include "platform/disk_file.h"

class AdminLog {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr size_t kMaxMessage = 1023;

  AdminLog();
  // A clock other than the system's, to decide the day and time stamps.
  explicit AdminLog(Clock clock);
  ~AdminLog();
  AdminLog(const AdminLog&) = delete;
  AdminLog& operator=(const AdminLog&) = delete;

  // Opens the file for appending (created with permissions 0640) and writes
  // the start banner. Unless reopening, a file created on another local date
  // is first closed with the end banner and moved aside; when it cannot be
  // moved, the log goes on appending to it and the report log says so.
  // False only when the file cannot be opened.
  bool Open(const std::string& path, bool reopening = false);
  // Writes "hh:mm:ss | message" and a line feed as one piece; control
  // characters of the message become blanks, so that no message can start a
  // line of its own. Nothing when the log is closed.
  void WriteLine(std::string_view message);
  void Flush();
  void Close();
  bool IsOpen() const;

 private:
  bool OpenLocked(const std::string& path, bool reopening);
  // Writes the piece and tells of a failure.
  void WriteLocked(std::string_view piece);

  const Clock clock_;
  mutable std::mutex mutex_;
  platform::File file_;
  std::string path_;
  WriteFailureNotice writeFailures_{"the admin log", true};
};

// The name under which an old admin log is moved aside: the file name gets
// "_YYYY_MM_DD_hhmmssmmm" (local time) before its extension.
std::string TimeStampedPath(const std::string& path, std::chrono::system_clock::time_point now);
// Moves the file to its time-stamped name; false when that fails, also when
// a file of that name exists.
bool RenameWithTimeStamp(const std::string& path, std::chrono::system_clock::time_point now);

// The process's admin log and its switch.
AdminLog& TheAdminLog();
void SetAdminLogEnabled(bool enabled);
bool IsAdminLogEnabled();
// When enabled, opens the admin log at the log-file base path with ".ADM";
// answers whether it is open.
bool OpenAdminLogFile();
bool AdminLogOpen(const std::string& path, bool reopening);
void AdminLogF(const char* format, ...) VORN_PRINTF(1, 2);
void AdminLogFlush();
void AdminLogClose();
bool AdminLogIsOpen();

#pragma once
// The report file: the server's main text log. Every report line of the
// program ends here, and crash and freeze reports are written into it too.
// The file is trimmed to its last 2 MiB when its path is set, headed once per
// process at the first open, and flushed to disk after every 101 writes.
// While the server loop runs, lines gather in memory and reach the file at
// the end of each loop pass (one write for the pass, and the flush due by the
// count above); the crash report writes what is still gathered first.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "core/diagnostics.h"
#include "platform/disk_file.h"

// A line about a file the server could not write, with the system's words:
// in the report log and on the standard error, for the report log may lie
// on the very disk that is full.
void ReportWriteFailure(const std::string& line);

// Tells of failed writes to one log file once per run of failures (a full
// disk would repeat the same line at every write), on the standard error
// and, unless the file is the report log itself, in the report log.
class WriteFailureNotice {
 public:
  // `what` names the file for the operator: "the report log".
  WriteFailureNotice(const char* what, bool inReportLog) : what_(what), inReportLog_(inReportLog) {}
  // After each write of the file at the path, and after a failed flush (a
  // flush that succeeds says nothing of the writes before it).
  void After(bool written, const std::string& path, int error);

 private:
  const char* what_;
  bool inReportLog_;
  bool told_ = false;
};

// What the header tells about the program.
struct ReportHeaderFacts {
  std::string executablePath;
  // Written with its passwords masked.
  std::string commandLine;
  std::string versionText;
  int buildNumber = 0;
};

// This process's executable, command line and version.
ReportHeaderFacts ProcessReportHeaderFacts();

class ReportFile {
 public:
  // Longest text of one formatted write, and of one fatal-error line.
  static constexpr size_t kMaxWrite = 1023;
  static constexpr size_t kMaxPrint = 1024;
  static constexpr size_t kMaxLine = 255;
  // Writes after a flush that go unflushed; the next one flushes.
  static constexpr int kFlushAfterWrites = 100;
  // Text gathered between loop passes before it is written out early.
  static constexpr size_t kGatherSize = 64 * 1024;

  // The path starts as the executable's own with the extension "RPT".
  ReportFile();
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void SetHeaderFacts(ReportHeaderFacts facts);
  // Closes the file, stores the path and trims an existing file at that path.
  void SetPath(const std::string& path);
  std::string Path() const;

  // Opens the file for appending unless it is open; the first successful open
  // of the process writes the header. False when the file cannot be opened
  // (the next write tries again).
  bool Open();
  bool IsOpen() const;
  // Formats at most kMaxWrite characters and writes them when the file is
  // open; answers the number of characters written.
  int Write(const char* format, ...) VORN_PRINTF(2, 3);
  // Like Write with up to kMaxPrint characters, and the text always goes to
  // the debugger output too, ending in exactly one line feed.
  int Print(const char* format, ...) VORN_PRINTF(2, 3);
  // Formats at most kMaxLine characters, opens the file when needed and
  // writes the text with "\r\n".
  bool WriteLine(const char* format, ...) VORN_PRINTF(2, 3);
  // Opens the file when needed and writes the finished text (at most
  // kMaxWrite characters) with "\r\n" in one piece. False when not written.
  bool WriteReportLine(std::string_view text);
  void Flush();
  void Close();
  // Writes since the last flush.
  int WritesSinceFlush() const;

  // While on, lines gather in memory until EndPass (or Flush, Close, a path
  // change, a full store, the process's exit); the server loop turns this on
  // for as long as it runs. While off every write goes to the file at once.
  void GatherLinesBetweenPasses(bool on);
  // Writes the gathered lines in one piece and does the flush the write
  // count made due since the last one, so the file on disk after each pass
  // is what writing line by line would have left.
  void EndPass();
  // Safe inside a signal handler: writes the gathered lines to the
  // descriptor, ahead of a crash report. From then on writes go to the file
  // at once, and nothing gathered before is written a second time.
  void WriteGatheredForCrash(int descriptor);

  // The crash handler may neither lock nor allocate while it reports, so it
  // writes through a descriptor of its own kept open on the report file and
  // names its dumps after a copy of the path. After this call the file is
  // kept open for it whenever the file opens, and at once when a path was
  // set before; a path change closes it until the file opens at the new
  // path. The default path is not opened ahead.
  void KeepOpenForCrashReports();
  // Both are safe inside a signal handler. The descriptor opens the path
  // itself (without a header) when the file was not open yet; -1 when the
  // file cannot be opened.
  int CrashDescriptor();
  const char* CrashPath() const;

 private:
  bool OpenLocked();
  void WriteHeaderLocked();
  // One write of the piece followed by its end.
  int WritePieceLocked(std::string_view piece, std::string_view end = {});
  void WriteToFileLocked(std::string_view piece);
  void WriteGatheredLocked();
  void FlushLocked();
  void KeepCrashDescriptorLocked();
  void PublishCrashPathLocked();

  mutable std::mutex mutex_;
  std::string path_;
  platform::File file_;
  bool headerWritten_ = false;
  int writesSinceFlush_ = 0;
  bool flushDue_ = false;
  bool gathering_ = false;
  // Written only under the mutex; the crash report reads the count without
  // it, so a line counts only once all its bytes are in place.
  char gathered_[kGatherSize] = {};
  std::atomic<size_t> gatheredSize_{0};
  std::atomic<bool> crashReported_{false};
  WriteFailureNotice writeFailures_{"the report log", false};
  ReportHeaderFacts facts_;
  bool crashDescriptorKept_ = false;
  bool pathChosen_ = false;
  std::atomic<int> crashDescriptor_{-1};
  // Two copies, so that a reader never sees one half-written.
  static constexpr size_t kCrashPathSize = 4096;
  char crashPaths_[2][kCrashPathSize] = {};
  std::atomic<int> crashPathIndex_{0};
};

// The process's report file. It is never destroyed, so threads that still
// log while the process exits find it.
ReportFile& TheReportFile();
// The target of the report-log funnel: one finished line into the report file.
bool WriteReportLine(std::string_view text);

// The executable's path with its extension replaced by "RPT".
std::string DefaultReportPath(std::string_view executablePath);
// The user data folder (created when missing) followed by the executable's
// file name cut at its first '.'. When the user data folder cannot be
// determined the executable's folder is used instead, and a line says so.
// Empty when neither is known.
std::string LogFileBasePath();
// Points the process's report file at the log-file base path with ".RPT"
// (trimming that file); it opens with the next line. False, with the path
// unchanged, when no base path is known.
bool OpenReportLogFile();
// Cuts the file to its last 2 MiB, starting after the first line feed of
// that part. A file of 2 MiB or less, or a missing one, stays as it is; on
// any failure the old file is left unchanged and the answer is false.
bool TrimReportFile(const std::string& path);

/*
 * Takes finished or formatted lines from any thread, puts them into the report file under one
 * mutex and keeps a second, lock-free way in for the crash handler. A line goes through
 * WritePieceLocked, which either copies it into the gather buffer or writes it at once; EndPass,
 * Flush, Close and a path change empty that buffer. Methods ending in Locked expect the caller to
 * hold the mutex, which is not recursive, so they must not call the public ones. The crash side
 * reads only atomics and the buffers they guard. The free functions choose the path and trim the
 * file before it is opened.
 */
#include "app/report_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "core/strings/password_mask.h"
#include "app/user_folders.h"
#include "core/clock.h"
#include "core/program_version.h"
#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/signal_safe_files.h"
#include "platform/signal_safe_text.h"

namespace {

constexpr const char* kVersionText = kProgramVersionText;
constexpr int kBuildNumber = kProgramBuildNumber;
constexpr const char* kRule =
    "=====================================================================\r\n";
constexpr int64_t kKeptBytes = 2 * 1024 * 1024;
// The first block read while trimming is also the whole range searched for a line start, so this
// must not exceed kKeptBytes.
constexpr size_t kCopyBlock = 64 * 1024;
// The report holds player data and crash details: owner only.
constexpr unsigned kReportPermissions = 0600;

std::string_view Clipped(std::string_view text, size_t limit) {
  return text.substr(0, std::min(text.size(), limit));
}

// printf into a buffer of `limit` characters (and the terminator); answers the
// text, cut when it was longer.
VORN_PRINTF(2, 0) std::string FormatClipped(size_t limit, const char* format, va_list args) {
  std::string text(limit + 1, '\0');
  const int written = std::vsnprintf(text.data(), text.size(), format, args);
  // vsnprintf answers the length the whole text would have had: 1500 against a limit of 1023
  // leaves 1023 characters. A negative answer, a formatting error, leaves an empty text.
  text.resize(written < 0 ? 0 : std::min(static_cast<size_t>(written), limit));
  return text;
}

// The copy of a text for the debugger output ends in exactly one line feed
// when the text ended in any run of line ends.
std::string DebuggerCopy(std::string_view text) {
  std::string copy(text);
  while (!copy.empty() && (copy.back() == '\r' || copy.back() == '\n')) copy.pop_back();
  // The sizes differ only when line ends were removed: "a\r\n\r\n" becomes "a\n", while "a" stays
  // without a line feed.
  if (copy.size() != text.size()) copy += '\n';
  return copy;
}

// "YYYY/MM/DD hh:mm:ss" in local time; empty when the time cannot be converted.
std::string FormatLocalTime(int64_t calendarTime) {
  std::tm local{};
  if (!LocalTime(calendarTime, local)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%4d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

ReportHeaderFacts ProcessReportHeaderFacts() {
  return {platform::ExecutablePath(), platform::CommandLine(), kVersionText, kBuildNumber};
}

// Only stores and publishes the default path; the file itself is not opened until a caller asks
// for it.
ReportFile::ReportFile() : facts_(ProcessReportHeaderFacts()) {
  path_ = DefaultReportPath(facts_.executablePath);
  PublishCrashPathLocked();
}

ReportFile::~ReportFile() {
  {
    std::lock_guard lock(mutex_);
    WriteGatheredLocked();
  }
  // The crash descriptor is separate from file_, so it needs its own close. Exchanging in -1 first
  // means no later reader picks up the closed number.
  platform::CloseSignalSafe(crashDescriptor_.exchange(-1));
}

void ReportFile::SetHeaderFacts(ReportHeaderFacts facts) {
  std::lock_guard lock(mutex_);
  facts_ = std::move(facts);
}

void ReportFile::SetPath(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Gathered lines belong to the old path, so they must be written before the file closes and the
  // path changes.
  WriteGatheredLocked();
  file_.Close();
  path_ = path;
  // Trimming replaces the file by rename, so it has to happen while file_ is closed; an open one
  // would go on writing to the replaced file.
  if (!path_.empty()) TrimReportFile(path_);
  pathChosen_ = true;
  PublishCrashPathLocked();
  // The descriptor of the old path goes; the new one is kept from the first
  // open on, and a crash before that opens it itself. Opening the new path
  // here would head (or create) a file that may never get a line: start-up
  // moves the report into the profile folder before the first one.
  if (crashDescriptorKept_) platform::CloseSignalSafe(crashDescriptor_.exchange(-1));
}

std::string ReportFile::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

bool ReportFile::Open() {
  std::lock_guard lock(mutex_);
  return OpenLocked();
}

bool ReportFile::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_.IsOpen();
}

bool ReportFile::OpenLocked() {
  if (file_.IsOpen()) return true;
  if (path_.empty()) return false;
  file_ = platform::File::OpenForAppending(path_, kReportPermissions);
  if (!file_.IsOpen()) return false;
  if (!headerWritten_) {
    // Set before the header is written and never cleared, so a reopen or a new path gets no second
    // header.
    headerWritten_ = true;
    WriteHeaderLocked();
  }
  if (crashDescriptorKept_) KeepCrashDescriptorLocked();
  return true;
}

void ReportFile::KeepOpenForCrashReports() {
  std::lock_guard lock(mutex_);
  crashDescriptorKept_ = true;
  // A file that is open already got no descriptor from OpenLocked, so it is made here. After a
  // fresh open the call finds the descriptor in place and returns at once.
  if (file_.IsOpen() || (pathChosen_ && OpenLocked())) KeepCrashDescriptorLocked();
}

void ReportFile::KeepCrashDescriptorLocked() {
  if (crashDescriptor_.load() >= 0) return;
  // A descriptor of its own, opened on the same path: the report file's
  // closes and reopens leave it alone.
  const int descriptor = platform::OpenForAppendingSignalSafe(path_.c_str());
  int expected = -1;
  // The crash handler may store its own descriptor after the check above, as it takes no lock. The
  // exchange succeeds only while the value is still -1; otherwise the newly opened one is surplus
  // and is closed.
  if (descriptor >= 0 && !crashDescriptor_.compare_exchange_strong(expected, descriptor)) {
    platform::CloseSignalSafe(descriptor);
  }
}

void ReportFile::PublishCrashPathLocked() {
  // Fills the copy that readers are not directed to and switches the index last. With index 0 the
  // new path goes into copy 1. A path longer than 4095 bytes is cut to leave room for the
  // terminator.
  const int next = 1 - crashPathIndex_.load();
  const size_t length = std::min(path_.size(), kCrashPathSize - 1);
  std::memcpy(crashPaths_[next], path_.data(), length);
  crashPaths_[next][length] = '\0';
  crashPathIndex_.store(next);
}

// Works without the mutex, since the crashed thread may be holding it. The first successful open
// is stored, so later calls answer the same descriptor.
int ReportFile::CrashDescriptor() {
  const int kept = crashDescriptor_.load();
  if (kept >= 0) return kept;
  const char* path = CrashPath();
  if (path[0] == '\0') return -1;
  const int descriptor = platform::OpenForAppendingSignalSafe(path);
  int expected = -1;
  if (descriptor >= 0 && !crashDescriptor_.compare_exchange_strong(expected, descriptor)) {
    platform::CloseSignalSafe(descriptor);
    // The failed exchange has put the other caller's descriptor into expected, so both callers use
    // the same one.
    return expected;
  }
  return descriptor;
}

const char* ReportFile::CrashPath() const {
  return crashPaths_[crashPathIndex_.load()];
}

void ReportFile::WriteHeaderLocked() {
  WritePieceLocked("\r\n");
  WritePieceLocked("\r\n");
  WritePieceLocked(kRule);
  WritePieceLocked("== " + facts_.executablePath + "\r\n");
  WritePieceLocked("== " + MaskPassword(facts_.commandLine) + "\r\n");
  WritePieceLocked(kRule);
  if (const std::optional<int64_t> modified =
          platform::FileModificationTime(facts_.executablePath)) {
    const std::string stamp = FormatLocalTime(*modified);
    if (!stamp.empty()) WritePieceLocked("Exe timestamp: " + stamp + "\r\n");
  }
  const std::string now = FormatLocalTime(std::time(nullptr));
  if (!now.empty()) WritePieceLocked("Current time:  " + now + "\r\n\r\n");
  char version[128];
  std::snprintf(version, sizeof version, "Version %s.%d\r\n", facts_.versionText.c_str(),
                facts_.buildNumber);
  WritePieceLocked(version);
  platform::OutputDebugText(DebuggerCopy(version));
  FlushLocked();
}

// Does nothing and answers 0 while the file is closed; opening is left to the callers. The count
// it answers includes characters that are only gathered, and a failed disk write is told through
// writeFailures_ instead.
int ReportFile::WritePieceLocked(std::string_view piece, std::string_view end) {
  if (!file_.IsOpen()) return 0;
  const size_t length = piece.size() + end.size();
  const bool gather = gathering_ && !crashReported_.load();
  // Emptying the buffer first keeps the lines in order. With 65000 bytes gathered, a line of 600
  // would pass 65536, so the old lines go out and the new one starts at offset 0. A piece larger
  // than the whole buffer also comes here and is then written directly.
  if (gather && gatheredSize_.load() + length > kGatherSize) WriteGatheredLocked();
  if (gather && length <= kGatherSize) {
    const size_t size = gatheredSize_.load();
    std::memcpy(gathered_ + size, piece.data(), piece.size());
    if (!end.empty()) std::memcpy(gathered_ + size + piece.size(), end.data(), end.size());
    // The line counts for the crash report only once it is whole.
    gatheredSize_.store(size + length);
  } else if (end.empty()) {
    WriteToFileLocked(piece);
  } else {
    // Joined first so that the line and its end reach the file in one write.
    WriteToFileLocked(std::string(piece).append(end));
  }
  // The count is compared before it is raised: writes 1 to 100 see 0 to 99, and the 101st sees 100
  // and flushes.
  if (writesSinceFlush_++ >= kFlushAfterWrites) {
    if (gather) {
      // Flushed at the end of the pass, together with everything after.
      flushDue_ = true;
      writesSinceFlush_ = 0;
    } else {
      FlushLocked();
    }
  }
  return static_cast<int>(length);
}

void ReportFile::WriteToFileLocked(std::string_view piece) {
  const bool written = file_.Write(piece.data(), piece.size());
  // writeFailures_ is set up to use only the standard error. A line sent to the report log from
  // here would need the mutex that is already held.
  writeFailures_.After(written, path_, file_.LastError());
}

void ReportFile::WriteGatheredLocked() {
  const size_t size = gatheredSize_.load();
  if (size == 0) return;
  // After a crash report the gathered lines are in the file already.
  if (!crashReported_.load() && file_.IsOpen()) WriteToFileLocked({gathered_, size});
  // The count drops only after the write. A crash in between can repeat the gathered lines in the
  // report but not lose them.
  gatheredSize_.store(0);
}

void ReportFile::FlushLocked() {
  WriteGatheredLocked();
  // Only a failure is passed on, because a true here would end the run of failures although the
  // writes before it may have failed.
  if (file_.IsOpen() && !file_.Flush()) writeFailures_.After(false, path_, file_.LastError());
  writesSinceFlush_ = 0;
  flushDue_ = false;
}

void ReportFile::GatherLinesBetweenPasses(bool on) {
  std::lock_guard lock(mutex_);
  gathering_ = on;
  // Turning gathering off also flushes, so nothing stays in memory once no EndPass follows.
  if (!on) FlushLocked();
}

void ReportFile::EndPass() {
  std::lock_guard lock(mutex_);
  // Needed on its own because most passes have no flush due; FlushLocked then finds the buffer
  // empty.
  WriteGatheredLocked();
  if (flushDue_) FlushLocked();
}

void ReportFile::WriteGatheredForCrash(int descriptor) {
  // The first caller wins, so a second crash report does not repeat the lines. The flag is raised
  // before the count is read, which makes later writes bypass the buffer.
  if (crashReported_.exchange(true)) return;
  const size_t size = gatheredSize_.load();
  if (descriptor >= 0 && size > 0) platform::WriteAllToDescriptor(descriptor, gathered_, size);
}

int ReportFile::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting is done before the mutex is taken, so other threads wait only for the write itself.
  const std::string text = FormatClipped(kMaxWrite, format, args);
  va_end(args);
  std::lock_guard lock(mutex_);
  return WritePieceLocked(text);
}

int ReportFile::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatClipped(kMaxPrint, format, args);
  va_end(args);
  int written = 0;
  {
    std::lock_guard lock(mutex_);
    written = WritePieceLocked(text);
  }
  platform::OutputDebugText(DebuggerCopy(text));
  return written;
}

bool ReportFile::WriteLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatClipped(kMaxLine, format, args);
  va_end(args);
  // Added after the clipping, so even a line cut at 255 characters keeps its line end and comes to
  // 257.
  text += "\r\n";
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return false;
  WritePieceLocked(text);
  return true;
}

bool ReportFile::WriteReportLine(std::string_view text) {
  const std::string_view clipped = Clipped(text, kMaxWrite);
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return false;
  WritePieceLocked(clipped, "\r\n");
  return true;
}

void ReportFile::Flush() {
  std::lock_guard lock(mutex_);
  FlushLocked();
}

void ReportFile::Close() {
  std::lock_guard lock(mutex_);
  // The buffer must be emptied while the file is still open, since WriteGatheredLocked drops the
  // lines of a closed one.
  WriteGatheredLocked();
  file_.Close();
}

int ReportFile::WritesSinceFlush() const {
  std::lock_guard lock(mutex_);
  return writesSinceFlush_;
}

void ReportWriteFailure(const std::string& line) {
  LstF("%s", line.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
}

void WriteFailureNotice::After(bool written, const std::string& path, int error) {
  // A success ends the run: fail, fail, success, fail gives two notices, for the first and the
  // last write.
  if (written) {
    told_ = false;
    return;
  }
  if (told_) return;
  told_ = true;
  const std::string line = std::string("Error: cannot write ") + what_ + " " + path + ": " +
                           std::generic_category().message(error);
  if (inReportLog_) {
    ReportWriteFailure(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

ReportFile& TheReportFile() {
  // The static's initializer runs once even when several threads call first, so there is one file
  // and one exit handler.
  static ReportFile* const report = [] {
    auto* made = new ReportFile;
    // The file outlives the exit; the lines gathered before it must not.
    std::atexit([] { TheReportFile().EndPass(); });
    return made;
  }();
  return *report;
}

bool WriteReportLine(std::string_view text) {
  return TheReportFile().WriteReportLine(text);
}

std::string DefaultReportPath(std::string_view executablePath) {
  if (executablePath.empty()) return {};
  const size_t slash = executablePath.rfind('/');
  const size_t dot = executablePath.rfind('.');
  // A dot before the last slash belongs to a folder: "/srv.d/server" gets ".RPT" appended, while
  // "/srv/server.x64" becomes "/srv/server.RPT".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string(executablePath) + ".RPT";
  }
  return std::string(executablePath.substr(0, dot + 1)) + "RPT";
}

std::string LogFileBasePath() {
  const std::string executable = platform::ExecutablePath();
  const size_t slash = executable.rfind('/');
  std::string name = slash == std::string::npos ? executable : executable.substr(slash + 1);
  // Cut at the first dot, unlike DefaultReportPath: "server.x64.bin" gives "server" here.
  name = name.substr(0, name.find('.'));

  std::string folder;
  if (GetLocalAppDataFolder(folder) && platform::CreateFolderPath(folder)) {
    if (folder.back() != '/') folder += '/';
    return folder + name;
  }
  folder = platform::ExecutableFolder();
  if (folder.empty()) return {};
  ::LstF("Cannot determine the user data folder, logs are written to %s", folder.c_str());
  return folder + "/" + name;
}

bool OpenReportLogFile() {
  // This may write a report line itself, so it runs before SetPath and outside the report's mutex.
  const std::string base = LogFileBasePath();
  if (base.empty()) return false;
  TheReportFile().SetPath(base + ".RPT");
  return true;
}

bool TrimReportFile(const std::string& path) {
  platform::File old = platform::File::OpenForReading(path);
  // A file that cannot be opened counts as nothing to trim, which covers the missing one.
  if (!old.IsOpen()) return true;
  const int64_t size = old.Size();
  if (size < 0) return false;
  if (size <= kKeptBytes) return true;

  std::vector<char> block(kCopyBlock);
  if (!old.Seek(size - kKeptBytes) ||
      old.Read(block.data(), block.size()) != static_cast<int64_t>(block.size())) {
    return false;
  }
  // The kept part starts at a line start.
  const void* lineFeed = std::memchr(block.data(), '\n', block.size());
  // A line feed at index 40 skips 41 bytes and keeps 2097111 of 2097152. Without one in the first
  // block the whole part is kept, starting in mid-line.
  const size_t skipped =
      lineFeed == nullptr ? 0 : static_cast<const char*>(lineFeed) - block.data() + 1;
  const int64_t keptLength = kKeptBytes - static_cast<int64_t>(skipped);

  const std::string temporary = path + ".tmp";
  bool copied = false;
  {
    platform::File trimmed = platform::File::CreateReplacing(temporary, kReportPermissions);
    copied = trimmed.IsOpen() && trimmed.SetLength(keptLength) &&
             trimmed.Write(block.data() + skipped, block.size() - skipped);
    // The first block is already written, so 2097152 - 65536 = 2031616 bytes remain, which is 31
    // more blocks.
    int64_t remaining = kKeptBytes - static_cast<int64_t>(block.size());
    while (copied && remaining > 0) {
      const size_t piece = static_cast<size_t>(std::min<int64_t>(remaining, kCopyBlock));
      copied = old.Read(block.data(), piece) == static_cast<int64_t>(piece) &&
               trimmed.Write(block.data(), piece);
      remaining -= static_cast<int64_t>(piece);
    }
    copied = copied && trimmed.SetLength(keptLength);
  }
  old.Close();
  // Replacing by rename keeps the old file whole until the new one is complete.
  if (copied && platform::RenameReplacing(temporary, path)) return true;
  // Reached when the copy or the rename failed; only the temporary file is cleared away.
  if (platform::FileExists(temporary)) platform::RemoveFile(temporary);
  return false;
}

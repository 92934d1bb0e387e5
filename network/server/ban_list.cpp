/*
 * Reads player ids from a text file, matches ids against them and writes the list back. Contains
 * looks only at the entries in memory, so a caller must Reload first to see edits to the file.
 * Append joins the steps: it reloads, adds the id to a copy, replaces the file through
 * WriteBanList and only then puts the copy in force.
 */
#include "network/server/ban_list.h"

#include "banks/fileserver/file_server.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"

namespace {

bool IsSeparator(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ',':
    case ';':
      return true;
    default:
      return false;
  }
}

// The whole file, or nothing when it exists but cannot be read.
enum class RawRead { Ok, Missing, Failed };
RawRead ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  const auto status = platform::StatusOfPath(path);
  // A path that exists but gives no status counts as failed, not missing, because a missing file
  // would empty the list.
  if (!status) return platform::FileExists(path) ? RawRead::Failed : RawRead::Missing;
  if (status->isFolder) return RawRead::Failed;
  platform::File file = platform::File::OpenForReading(path);
  if (!file.IsOpen()) return RawRead::Failed;
  char buffer[4096];
  for (;;) {
    const int64_t got = file.Read(buffer, sizeof(buffer));
    if (got < 0) return RawRead::Failed;
    text.append(buffer, static_cast<size_t>(got));
    // A short read, 0 bytes included, ends the file; one of exactly 4096 bytes takes a second read
    // that returns 0.
    if (got < static_cast<int64_t>(sizeof(buffer))) return RawRead::Ok;
  }
}

void ForgetCachedCopy(const std::string& path) {
  TheFileServer().FlushReadHandle(path.c_str());
}

}  // namespace

std::vector<std::string> ParseBanEntries(std::string_view text) {
  std::vector<std::string> entries;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsSeparator(c)) {
      // Empty runs give no entry, so "a, b" followed by CR LF yields just "a" and "b".
      if (!current.empty()) entries.push_back(std::move(current));
      current.clear();
      continue;
    }
    // In a run of 300 characters the first 255 become an entry, the next is dropped and the last
    // 44 start another.
    if (current.size() == kMaxBanEntryLength) {
      // The character after a full entry is lost; the rest starts anew.
      entries.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (!current.empty()) entries.push_back(std::move(current));
  return entries;
}

std::string FormatBanEntries(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

BanFileRead BanList::Reload() {
  std::string text;
  const RawRead read = ReadWholeFile(path_, text);
  ForgetCachedCopy(path_);
  switch (read) {
    case RawRead::Missing:
      entries_.clear();
      return BanFileRead::Missing;
    case RawRead::Failed:
      LstF("Cannot read the ban list %s; the last list read stays in force", path_.c_str());
      return BanFileRead::Unreadable;
    case RawRead::Ok:
      break;
  }
  entries_ = ParseBanEntries(text);
  return BanFileRead::Loaded;
}

bool BanList::Contains(std::string_view id) const {
  // The comparison needs a terminating null, which a string_view does not promise, hence the copy.
  const std::string wanted(id);
  for (const std::string& entry : entries_) {
    if (StrICmp(entry.c_str(), wanted.c_str()) == 0) return true;
  }
  return false;
}

bool BanList::Append(std::string_view id) {
  // An id that the file would read back as other entries is not written.
  for (const char c : id) {
    if (IsSeparator(c)) return false;
  }
  if (id.empty() || id.size() > kMaxBanEntryLength) return false;
  // Reading first keeps edits made to the file since the last read; an unreadable file is left
  // alone instead of being overwritten with the older list in memory.
  if (Reload() == BanFileRead::Unreadable) {
    LstF("The ban list %s was not changed", path_.c_str());
    return false;
  }
  // The id goes into a copy, so a failed write leaves it out of the list in memory too.
  std::vector<std::string> updated = entries_;
  updated.emplace_back(id);
  std::string failure;
  if (!WriteBanList(path_, updated, failure)) {
    LstF("Cannot write the ban list %s: %s", path_.c_str(), failure.c_str());
    return false;
  }
  entries_ = std::move(updated);
  ForgetCachedCopy(path_);
  return true;
}

bool WriteBanList(const std::string& path, const std::vector<std::string>& entries,
                  std::string& failure) {
  const std::string temporary = path + ".tmp";
  {
    platform::File file = platform::File::CreateReplacing(temporary);
    if (!file.IsOpen()) {
      failure = "cannot create " + temporary + ": " +
                platform::SystemErrorText(platform::LastSystemError());
      return false;
    }
    if (!file.Write(FormatBanEntries(entries)) || !file.Flush()) {
      failure = "cannot write " + temporary + ": " + platform::SystemErrorText(file.LastError());
      file.Close();
      platform::RemoveFile(temporary);
      return false;
    }
  }
  // The file object's scope has ended before the rename, and the target path is not touched until
  // this step.
  if (!platform::RenameReplacing(temporary, path)) {
    failure = "cannot rename " + temporary + " over it: " +
              platform::SystemErrorText(platform::LastSystemError());
    platform::RemoveFile(temporary);
    return false;
  }
  return true;
}

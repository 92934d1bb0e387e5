#pragma once
// The server's ban list: the player ids in "ban.txt", read again on every
// login so that edits take effect at once, and extended by the `ban`
// command. A missing file bans nobody; a file that exists but cannot be
// read keeps the last list that could, so that a passing I/O error never
// lets every banned player in. The file is only ever replaced whole,
// through a temporary file in the same folder, so that a crash leaves the
// old list or the new one.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kBanFileName = "ban.txt";
// The longest entry; a longer run is split after it.
inline constexpr size_t kMaxBanEntryLength = 255;

// The entries of a ban file's text: separated by white space, commas or
// semicolons. From a run longer than 255 characters the first 255 form an
// entry, the 256th is dropped and the rest begins the next one.
std::vector<std::string> ParseBanEntries(std::string_view text);

// Every entry followed by CR LF.
std::string FormatBanEntries(const std::vector<std::string>& entries);

enum class BanFileRead { Loaded, Missing, Unreadable };

class BanList {
 public:
  explicit BanList(std::string path = kBanFileName) : path_(std::move(path)) {}

  // Reads the file again. Missing: the list becomes empty. Unreadable: the
  // list keeps its last good contents and the report log names the file.
  BanFileRead Reload();
  // The id matches an entry, ASCII case ignored.
  bool Contains(std::string_view id) const;
  // Reads the file, appends the id and writes the list back. False, with
  // the file untouched, when it could not be read (a missing file counts
  // as empty) or the new list could not be written, and for an id that
  // would not read back as one entry (empty, too long, or holding a
  // separator).
  bool Append(std::string_view id);

  const std::vector<std::string>& Entries() const { return entries_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> entries_;
};

// Writes the entries through "<path>.tmp" in the same folder: written,
// flushed to disk, then renamed over the file. False (the old file kept)
// when any step fails, with failure saying which step, on which file, in
// the system's words.
bool WriteBanList(const std::string& path, const std::vector<std::string>& entries,
                  std::string& failure);

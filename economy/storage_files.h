#pragma once
// The framing of every storage file and its atomic writing and checked
// reading. A file is: int32 version, int32 end offset, the label (16-bit
// length and bytes), the content, and the four bytes "_EOF" at the end
// offset; integers little-endian.
//
// A file is built whole in memory and written under a temporary name beside
// its place, synced, renamed over the old file and its folder synced: a
// crash at any point leaves the old copy or the new one, never a torn file.
// Reading takes the whole file and checks its header; a bounded reader then
// sees the content alone. Storage files are outside input: every count read
// from them is checked against the bytes left.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_pack.h"

class StorageFileWriter;
struct WRStorageCategory;

// The strings of the storage files: a 16-bit length, then the bytes. Writing
// fails for a text longer than maxLength; reading for a length beyond the
// bytes left.
[[nodiscard]] bool WriteStorageString(ValuePackWriter& writer, std::string_view text,
                                      size_t maxLength = 0xFFFF);
[[nodiscard]] bool ReadStorageString(ValuePackReader& reader, std::string& text);
// A raw int32 count of items of at least itemBytes each; false when it is
// negative or the items would not fit the bytes left.
[[nodiscard]] bool ReadStorageCount(ValuePackReader& reader, size_t itemBytes, int32_t& count);

// The results of a header check.
enum StorageCheckResult : int32_t {
  kStorageValid = 0,
  kStorageNotClosed = 1,
  kStorageCorrupted = 2,
  kStorageTooOld = 3,
  kStorageCannotOpen = 5,
  kStorageEmpty = 6,
  kStorageNoCategory = 7,
};

// Where a checked file's content lies.
struct StorageFrame {
  int32_t result = kStorageCannotOpen;
  size_t contentStart = 0;
  size_t contentEnd = 0;
};

// Checks the header of a whole file's bytes. Strict: the version must equal
// the category's and is compared first; otherwise an older one is refused.
// An end offset of 0 or less, outside the file or without the trailer at
// it is a file not closed while autoFix is on; with it off the content runs
// to the end of the file. Bytes past the end read as 0xFF (an empty file's
// version is -1). Logs nothing.
StorageFrame CheckStorageBytes(std::span<const uint8_t> bytes, const WRStorageCategory& category,
                               bool strict, bool autoFix);

// The reason line of a check result; null for 0, 7 and unknown results.
const char* StorageCheckLine(int32_t result);
// What a refusal line says of a check result.
const char* StorageRefusalReason(int32_t result);

// A storage file being written: the header goes in at once, the content
// through Content(), the end offset and trailer at Commit.
class StorageFileOut {
 public:
  explicit StorageFileOut(const WRStorageCategory& category);
  StorageFileOut(const StorageFileOut&) = delete;
  StorageFileOut& operator=(const StorageFileOut&) = delete;

  ValuePackWriter& Content() { return writer_; }
  // Patches the end offset, appends the trailer and replaces the file at
  // the engine path atomically. False, with the old file kept and
  // "!!! Failed to write [Storage] data to file ..." logged, when the file
  // could not be opened, written, synced or renamed.
  bool Commit(const std::string& enginePath);
  // The same on the writer's thread: frames the file and hands its bytes
  // over; false, with a line, only when the file cannot be framed. With a
  // null writer it commits here.
  bool Commit(const std::string& enginePath, StorageFileWriter* writer);
  // The bytes before the trailer with the end offset patched, as Commit
  // writes them (Commit frames them first).
  std::span<const uint8_t> Framed();

 private:
  ValuePackWriter writer_;
  bool framed_ = false;
  bool putFailed_ = false;
};

// Replaces the file at the engine path with a framed file's body followed
// by the trailer "_EOF": temporary file, sync, rename, folder sync. False,
// with the old file kept and
// "!!! Failed to write [Storage] data to file ..." logged with the system's
// reason, when a step fails.
bool WriteStorageFileAtomically(const std::string& enginePath, std::span<const uint8_t> body);

// A storage file read whole and checked.
class StorageFileIn {
 public:
  // Reads the file, non-strict. A file that is there and is refused logs
  // one line naming it and why: "!!! Refused [Storage] data file "..."
  // (...)."; a file that is not there logs nothing (it was never written).
  // A null category answers 7 at once.
  int32_t Open(const WRStorageCategory* category, const std::string& enginePath, bool autoFix);
  // The same under the strict check.
  int32_t OpenStrict(const WRStorageCategory& category, const std::string& enginePath,
                     bool autoFix);
  // The last open found no file at the path.
  bool Absent() const { return absent_; }

  // The content of a file that opened with 0.
  ValuePackReader Content() const;
  std::span<const uint8_t> ContentBytes() const;
  const std::string& Path() const { return path_; }
  // The file offset of the content's first byte.
  size_t ContentStart() const { return frame_.contentStart; }

 private:
  int32_t Read(const WRStorageCategory& category, const std::string& enginePath, bool strict,
               bool autoFix);
  void LogRefusal() const;

  std::vector<uint8_t> bytes_;
  StorageFrame frame_;
  std::string path_;
  bool absent_ = false;
  uint32_t openError_ = 0;
};

// A check of a copy's content before it is taken: null to take it, else
// why it is refused (the next older copy is tried then).
using StorageContentCheck = std::function<const char*(const StorageFileIn&)>;

// Opens the newest complete copy of a category's file: the one before the
// recorded rotation step, then each copy before that one in turn when a copy
// is refused (one line names each refused file) or fails the content check,
// through all the copies of the loot history. A copy that is not there was
// never written and is passed over without a word. The first result 0, else
// the newest copy's result (5 when none is there); when copies are there and
// none is taken, the category is marked unreadable. The copy loaded is put
// in *loadedStep when given. A cell of 0 or more opens that cell's file of a
// category split into area cells.
int32_t OpenNewestStorageCopy(const WRStorageCategory& category, int32_t lootHistory, bool strict,
                              bool autoFix, StorageFileIn& in, int32_t* loadedStep = nullptr,
                              int32_t cell = -1, const StorageContentCheck& accept = {});

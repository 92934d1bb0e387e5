/*
 * Builds storage files in memory and reads them back under a header check. On the way out, a
 * StorageFileOut writes the header when constructed, takes the content through its writer, and has
 * the end offset patched by Framed() at Commit; the trailer is added only as the file is written.
 * On the way in, StorageFileIn loads the whole file, CheckStorageBytes turns the bytes into a
 * StorageFrame, and the content accessors trust that frame alone, so they yield nothing unless its
 * result is valid. OpenNewestStorageCopy drives the reader over the rotated copies, newest first.
 */
#include "economy/storage_files.h"

#include <cstring>

#include "economy/log_with_flags.h"
#include "economy/storage_category.h"
#include "economy/storage_file_writer.h"
#include "platform/file.h"
#include "platform/path_resolver.h"
#include "platform/system_error.h"
#include "platform/path_resolver.h"

namespace {

constexpr uint8_t kTrailer[4] = {0x5F, 0x45, 0x4F, 0x46};
// Where the constructor of StorageFileOut leaves its placeholder: right after the 4-byte version.
// Framed() patches the end offset here, so the two must move together.
constexpr size_t kEndOffsetPosition = 4;

// Reads little-endian values; bytes past the end read as 0xFF.
class FilledReader {
 public:
  explicit FilledReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint8_t Byte() {
    // The position moves on even past the end, so a short file needs no check per value.
    // Position() can therefore be larger than the file, and callers have to clamp it.
    const uint8_t value = position_ < bytes_.size() ? bytes_[position_] : 0xFF;
    ++position_;
    return value;
  }
  int32_t Int32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(value);
  }
  // The label: true when it is all there and equals the expected one.
  bool LabelEquals(const std::string& expected) {
    // This test also protects the subtraction below: Int32() may already have run past the end,
    // and bytes_.size() - position_ would then wrap to a huge value.
    if (position_ + 2 > bytes_.size()) return false;
    const size_t length = Byte() | static_cast<size_t>(Byte()) << 8;
    if (length > bytes_.size() - position_) return false;
    const bool equal = length == expected.size() &&
                       std::memcmp(bytes_.data() + position_, expected.data(), length) == 0;
    // The label is stepped over even when it differs, so that Position() is the content's start
    // for any label that fits the file.
    position_ += length;
    return equal;
  }
  size_t Position() const { return position_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// An end offset counts from the start of the file and must not point into the header. With a
// 13-byte header and 20 bytes of content it is 33, and the trailer takes bytes 33 to 36. Bytes
// after the trailer are tolerated. The comparison with bytes.size() comes before the subtraction,
// which would wrap otherwise.
bool ClosedAt(std::span<const uint8_t> bytes, int32_t endOffset, size_t contentStart) {
  if (endOffset <= 0) return false;
  const auto end = static_cast<size_t>(endOffset);
  return end >= contentStart && end <= bytes.size() && bytes.size() - end >= sizeof kTrailer &&
         std::memcmp(bytes.data() + end, kTrailer, sizeof kTrailer) == 0;
}

}  // namespace

bool WriteStorageString(ValuePackWriter& writer, std::string_view text, size_t maxLength) {
  // The second test holds whatever maxLength a caller gives, because the length has only two
  // bytes: 300 goes out as 0x2C 0x01, and 65536 would go out as 0.
  if (text.size() > maxLength || text.size() > 0xFFFF) return false;
  const uint8_t length[2] = {static_cast<uint8_t>(text.size()),
                             static_cast<uint8_t>(text.size() >> 8)};
  return writer.Buffer().Put(length, 2) && writer.Buffer().Put(text.data(), text.size());
}

// Dividing the bytes left avoids the overflow that count * itemBytes could have: with 100 bytes
// left and items of 12, a count of 8 passes and 9 is refused. itemBytes must not be 0. On false,
// count may already hold the refused number.
bool ReadStorageCount(ValuePackReader& reader, size_t itemBytes, int32_t& count) {
  return reader.ReadRawInt32(count) && count >= 0 &&
         static_cast<size_t>(count) <= reader.Remaining() / itemBytes;
}

bool ReadStorageString(ValuePackReader& reader, std::string& text) {
  uint8_t length[2];
  if (!reader.ReadBytesTo(2, length)) return false;
  const size_t size = length[0] | static_cast<size_t>(length[1]) << 8;
  // Tested before the string is made, so a damaged length cannot ask for more than the file holds.
  // On failure text keeps its old value, but the two length bytes are consumed.
  if (size > reader.Remaining()) return false;
  text = reader.ReadBytesAsString(size);
  return true;
}

StorageFrame CheckStorageBytes(std::span<const uint8_t> bytes, const WRStorageCategory& category,
                               bool strict, bool autoFix) {
  StorageFrame frame;
  if (!strict && bytes.empty()) {
    frame.result = kStorageEmpty;
    return frame;
  }
  FilledReader reader(bytes);
  const int32_t version = reader.Int32();
  // The strict check refuses a newer version too, under the same result as an older one. An empty
  // file gets here as version -1.
  if (strict && version != category.version) {
    frame.result = kStorageTooOld;
    return frame;
  }
  const int32_t endOffset = reader.Int32();
  const bool labelEqual = reader.LabelEquals(category.label);
  // Clamped because the reader may stand past the end of a short file; the content's start then
  // never exceeds its end.
  frame.contentStart = std::min(reader.Position(), bytes.size());
  const bool closed = ClosedAt(bytes, endOffset, frame.contentStart);
  // Comes before the label test, so with autoFix on a file that is both cut off and wrongly
  // labelled is reported as not closed.
  if (!closed && autoFix) {
    frame.result = kStorageNotClosed;
    return frame;
  }
  if (!labelEqual) {
    frame.result = kStorageCorrupted;
    return frame;
  }
  if (version < category.version) {
    frame.result = kStorageTooOld;
    return frame;
  }
  // Without a usable end offset everything after the header counts as content, including whatever
  // stands at the very end. Readers of such a file need their own way to know where the records
  // stop.
  frame.contentEnd = closed ? static_cast<size_t>(endOffset) : bytes.size();
  frame.result = kStorageValid;
  return frame;
}

const char* StorageCheckLine(int32_t result) {
  switch (result) {
    case kStorageNotClosed:
      return "  File not closed...";
    case kStorageCorrupted:
      return "  File header corrupted...";
    case kStorageTooOld:
      return "  File version too old...";
    case kStorageCannotOpen:
      return "  File cannot be opened...";
    case kStorageEmpty:
      return "  File is empty...";
    default:
      return nullptr;
  }
}

const char* StorageRefusalReason(int32_t result) {
  switch (result) {
    case kStorageNotClosed:
      return "file not closed: its end offset or trailer is missing";
    case kStorageCorrupted:
      return "file header corrupted: its label is not the category's";
    case kStorageTooOld:
      return "file version too old, or not this category's";
    case kStorageCannotOpen:
      return "file cannot be opened";
    case kStorageEmpty:
      return "file is empty";
    default:
      return "not read";
  }
}

StorageFileOut::StorageFileOut(const WRStorageCategory& category) {
  writer_.WriteRawInt32(category.version);
  // Placeholder for the end offset, which is unknown until the content is complete. Left at 0 it
  // would fail ClosedAt.
  writer_.WriteRawInt32(0);
  const auto length = static_cast<uint16_t>(category.label.size());
  const uint8_t lengthBytes[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  // A constructor cannot return the failure, so it is remembered and makes Commit refuse the file.
  putFailed_ = !writer_.Buffer().Put(lengthBytes, sizeof lengthBytes) ||
               !writer_.Buffer().Put(category.label.data(), length);
}

// Only the first call patches the offset. The content must be complete by then: anything added
// later would lie beyond the recorded end.
std::span<const uint8_t> StorageFileOut::Framed() {
  // The trailer is written after these bytes, not appended to them: a
  // content that fills its buffer would otherwise make it grow (and copy
  // it) for four bytes.
  if (!framed_) {
    writer_.PatchInt32(kEndOffsetPosition, static_cast<int32_t>(writer_.Size()));
    framed_ = true;
  }
  return {writer_.Data(), writer_.Size()};
}

bool StorageFileOut::Commit(const std::string& enginePath) {
  return Commit(enginePath, nullptr);
}

bool StorageFileOut::Commit(const std::string& enginePath, StorageFileWriter* writer) {
  // The size is tested before Framed() runs, since that casts it to int32; room for the trailer is
  // included so that the whole file stays within the range.
  if (writer_.Failed() || putFailed_ ||
      writer_.Size() > static_cast<size_t>(INT32_MAX) - sizeof kTrailer || Framed().empty() ||
      putFailed_) {
    LogWithFlags(1, "!!! Failed to write [Storage] data to file \"%s\" - the data is too large.",
                 platform::DisplayPath(enginePath).c_str());
    return false;
  }
  if (writer == nullptr) return WriteStorageFileAtomically(enginePath, Framed());
  // The buffer is moved out, so this object must not be used for writing or framing afterwards.
  // True here means only that the bytes were handed over, not that they are on disk.
  writer->Hand(enginePath, std::move(writer_.Buffer()));
  return true;
}

bool WriteStorageFileAtomically(const std::string& enginePath, std::span<const uint8_t> body) {
  platform::WritableFile file =
      platform::WritableFile::Open(enginePath, platform::WritableFile::Mode::Replace);
  if (!file.IsOpen()) {
    LogWithFlags(1, "!!! Failed to write [Storage] data to file \"%s\" - failed to open the file.",
                 platform::DisplayPath(enginePath).c_str());
    return false;
  }
  // A short body stops the chain before the trailer is tried, so the trailer never follows an
  // incomplete body.
  if (file.Write(body.data(), body.size()) != body.size() ||
      file.Write(kTrailer, sizeof kTrailer) != sizeof kTrailer) {
    // Taken before Abandon so that the log gives the reason of the failed write.
    const uint32_t error = file.Error();
    file.Abandon();
    LogWithFlags(1, "!!! Failed to write [Storage] data to file \"%s\" - %s",
                 platform::DisplayPath(enginePath).c_str(),
                 platform::SystemErrorDescription(error));
    return false;
  }
  // Having written every byte is not yet success; the result of Close decides it.
  if (!file.Close()) {
    LogWithFlags(1, "!!! Failed to write [Storage] data to file \"%s\" - %s",
                 platform::DisplayPath(enginePath).c_str(),
                 platform::SystemErrorDescription(file.Error()));
    return false;
  }
  return true;
}

int32_t StorageFileIn::Read(const WRStorageCategory& category, const std::string& enginePath,
                            bool strict, bool autoFix) {
  // All state of an earlier open is reset first, because OpenNewestStorageCopy reads one copy
  // after another into the same object.
  path_ = enginePath;
  bytes_.clear();
  frame_ = StorageFrame{};
  absent_ = false;
  openError_ = 0;
  const platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(enginePath);
  if (!file.IsOpen()) {
    openError_ = file.Error();
    // Only these two errors mean that the file is not there. Any other failure, such as denied
    // access, is a refusal that gets logged and counts as an existing copy.
    absent_ = openError_ == platform::kErrorFileNotFound || openError_ == platform::kErrorPathNotFound;
    return frame_.result = kStorageCannotOpen;
  }
  bytes_.resize(static_cast<size_t>(file.Size()));
  uint32_t readError = 0;
  if (file.ReadAt(bytes_.data(), 0, bytes_.size(), &readError) != bytes_.size()) {
    bytes_.clear();
    // A short read may come without a system error; the substitute gives LogRefusal something to
    // describe.
    openError_ = readError != 0 ? readError : platform::kErrorReadFault;
    return frame_.result = kStorageCannotOpen;
  }
  frame_ = CheckStorageBytes(bytes_, category, strict, autoFix);
  if (frame_.result != kStorageValid) bytes_.clear();
  return frame_.result;
}

void StorageFileIn::LogRefusal() const {
  const int32_t result = frame_.result;
  if (result == kStorageValid || result == kStorageNoCategory || absent_) return;
  const std::string shown = platform::DisplayPath(path_);
  if (result == kStorageCannotOpen) {
    LogWithFlags(1, "!!! Refused [Storage] data file \"%s\" (it cannot be read: %s).",
                 shown.c_str(), platform::SystemErrorDescription(openError_));
    return;
  }
  LogWithFlags(1, "!!! Refused [Storage] data file \"%s\" (%s).", shown.c_str(),
               StorageRefusalReason(result));
}

int32_t StorageFileIn::Open(const WRStorageCategory* category, const std::string& enginePath,
                            bool autoFix) {
  // Setting the result is enough to make the content accessors return nothing, even when an
  // earlier file was open.
  if (category == nullptr) return frame_.result = kStorageNoCategory;
  Read(*category, enginePath, false, autoFix);
  LogRefusal();
  return frame_.result;
}

int32_t StorageFileIn::OpenStrict(const WRStorageCategory& category, const std::string& enginePath,
                                  bool autoFix) {
  Read(category, enginePath, true, autoFix);
  LogRefusal();
  return frame_.result;
}

// The span points into bytes_, so it is valid only while this object lives and until its next
// open.
std::span<const uint8_t> StorageFileIn::ContentBytes() const {
  if (frame_.result != kStorageValid) return {};
  return std::span<const uint8_t>(bytes_).subspan(frame_.contentStart,
                                                  frame_.contentEnd - frame_.contentStart);
}

ValuePackReader StorageFileIn::Content() const {
  if (frame_.result != kStorageValid) return ValuePackReader(nullptr, 0);
  return ValuePackReader(bytes_.data() + frame_.contentStart,
                         frame_.contentEnd - frame_.contentStart);
}

int32_t WRStorageCategory::CheckHeader(bool strict, bool autoFix) const {
  // The whole file is read and dropped again just for the result; a refusal is logged as with any
  // open.
  StorageFileIn in;
  return strict ? in.OpenStrict(*this, currentFilePath, autoFix)
                : in.Open(this, currentFilePath, autoFix);
}

int32_t OpenNewestStorageCopy(const WRStorageCategory& category, int32_t lootHistory, bool strict,
                              bool autoFix, StorageFileIn& in, int32_t* loadedStep, int32_t cell,
                              const StorageContentCheck& accept) {
  // Without a storage root (a mission that names no folder) there is no
  // file to look for.
  if (category.root.empty()) return kStorageCannotOpen;
  const int32_t copies = category.rotated && lootHistory > 1 ? lootHistory : 1;
  int32_t result = kStorageCannotOpen;
  bool anyThere = false;
  for (int32_t back = 1; back <= copies; ++back) {
    const int32_t step =
        category.rotated ? ((category.rotationStep - back) % copies + copies) % copies : 0;
    const std::string path = category.PathOfCopy(step, cell);
    const int32_t read =
        strict ? in.OpenStrict(category, path, autoFix) : in.Open(&category, path, autoFix);
    // A copy never written is no error: the history is not full yet.
    if (in.Absent()) continue;
    // Only the newest copy that is there sets the result here; refusals of older headers do not
    // replace it.
    if (!anyThere) result = read;
    anyThere = true;
    if (read != kStorageValid) continue;
    if (accept) {
      if (const char* why = accept(in)) {
        LogWithFlags(1, "!!! Refused [Storage] data file \"%s\" (%s).",
                     platform::DisplayPath(path).c_str(), why);
        // Needed because the header of this copy was valid: result could still be 0 and would
        // report success for a refused copy.
        result = kStorageCorrupted;
        continue;
      }
    }
    if (loadedStep != nullptr) *loadedStep = step;
    return kStorageValid;
  }
  // Copies are there and none reads: the storage must not be written over.
  if (anyThere) category.unreadable = true;
  return result;
}

/*
 * Opens a packed data file, reads its header in two stages and serves its entries as file buffers.
 * Opening reads the first record and the properties behind it, which give the prefix, and asks the
 * addon check; LoadHeaders builds the entry table when FileExists, Read or ForEachFile first needs
 * it. Offsets then become absolute, and entries matched by loose files are marked. Read picks the
 * loose file, a range of the shared data file or an unpacked copy. A set failed_ blocks table
 * loading until OpenBankFile clears it, while Unload drops table and file but keeps name, prefix
 * and properties for the next load.
 */
#include "banks/bank.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "banks/lzss.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Every reference of an LZSS block produces at most 18 bytes from 2, so no
// block unpacks to more than 9 times its packed size.
constexpr uint64_t kLzssMaxExpansion = 9;
// Banks of 2 GiB or more are not supported.
constexpr uint64_t kMaxBankSize = 0x7FFFFFFF;

// A static object, so that GetProperty can return a reference even when it finds nothing.
const RString& EmptyText() {
  static const RString empty;
  return empty;
}

// The text cut at the name limit.
RString CutName(const std::string& text) {
  return RString(text.substr(0, std::min(text.size(), kBankNameMax)).c_str());
}

// Unpacks one LZSS block of a packed entry.
bool DecodeLzssBlock(const char* packed, size_t packedSize, char* destination,
                     uint32_t unpackedSize) {
  // Both casts to int32_t keep the value: ReadPacked bounds the unpacked size by kMaxBankSize, and
  // LoadHeaders refuses a bank whose header and data together exceed it.
  QIStrStream in(packed, static_cast<int32_t>(packedSize));
  char ring[SSCompress::kRingSize];
  return SSCompress::Decode(ring, destination, static_cast<int32_t>(unpackedSize), in);
}

void SlashesToBackslashes(RString& name) {
  if (StrChr(name.CStr(), '/') == nullptr) return;
  std::string text = name.CStr();
  std::replace(text.begin(), text.end(), '/', '\\');
  name = text.c_str();
}

}  // namespace

bool IsSafeBankPrefix(const char* prefix) {
  std::string_view text = prefix != nullptr ? prefix : "";
  // One trailing backslash is dropped, as it closes the last folder. A second one stays and makes
  // an empty last component, which is refused.
  if (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  if (text.empty()) return false;
  if (text.size() >= 2 && text[1] == ':') return false;
  size_t begin = 0;
  // The bound is inclusive so that a separator at the very end still yields its empty component:
  // for "a/" the second round starts at 2, equal to the size, and returns false. For plain "a" the
  // next begin is 2, past the size 1, and the loop ends.
  while (begin <= text.size()) {
    size_t end = text.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(begin, end - begin);
    if (part.empty() || part == "..") return false;
    begin = end + 1;
  }
  return true;
}

QFBank::~QFBank() {
  table_.Clear();
  dataFile_.Free();
}

bool QFBank::OpenBankFile(const char* path, BankAddonCheck check, Ref<BankContextBase> context) {
  const RString name = CutName(std::string(path != nullptr ? path : "") + ".pbo");
  if (!FileExistsOnDisk(name.CStr())) {
    ErrorMessageF("Cannot open file '%s'", name.CStr());
    return false;
  }
  openName_ = name;
  check_ = check;
  context_ = std::move(context);
  table_.Clear();
  // failed_ starts out true, so LoadHeaders refuses a bank that was never opened. It must be
  // cleared before Open, which sets it again on failure.
  failed_ = false;
  return Open();
}

// Does nothing while the file is held. After Unload it opens the file again by openName_, so
// LoadHeaders can call it at any time.
bool QFBank::OpenDataFile() {
  if (dataFile_) return true;
  Ref<IFileBuffer> file = new FileBufferLoading(openName_.CStr());
  if (file->IsError()) {
    ErrorMessageF("Error opening bank %s", openName_.CStr());
    failed_ = true;
    return false;
  }
  dataFile_ = std::move(file);
  return true;
}

bool QFBank::Open() {
  headerExtensionEnd_ = 0;
  if (!OpenDataFile()) return false;

  QIStreamDataSource in;
  in.Attach(dataFile_);
  BankFileInfo first;
  const bool marker = first.Load(in);
  if (first.name.IsEmpty()) {
    if (marker) {
      for (;;) {
        const RString key = ReadBankString(in);
        if (key.IsEmpty()) break;
        // The value is read before the key is looked at, so that a skipped pair is still consumed
        // whole and the next read starts at a key.
        const RString value = ReadBankString(in);
        if (StrICmp(key.CStr(), "prefix") == 0) {
          // The first prefix wins, as does one set before opening; later ones are ignored.
          if (!prefix_.IsEmpty()) continue;
          // The backslash lets entry names be appended directly. An empty value becomes a lone
          // backslash, which IsSafeBankPrefix refuses.
          const RString prefix = RString::Concat(value.CStr(), "\\");
          // A prefix decides where loose files and logs are looked for on
          // disk: one that could leave the data root refuses the bank.
          if (!IsSafeBankPrefix(prefix.CStr())) {
            LstF("Bank %s refused: unsafe prefix '%s'", openName_.CStr(), value.CStr());
            failed_ = true;
            return false;
          }
          SetPrefix(prefix);
          continue;
        }
        properties_.Add(BankProperty{key, value});
      }
    }
    headerExtensionEnd_ = in.Tell();
  }

  if (check_ != nullptr && !check_(*this, context_.Get())) {
    failed_ = true;
    return false;
  }
  return true;
}

// A first pass that only sizes the table for Reserve. A stream that runs out also loads as an
// empty name, so the loop ends on a truncated header too.
int QFBank::CountRecords(QIStreamDataSource& in) const {
  const uint64_t start = in.Tell();
  int count = 0;
  for (;;) {
    BankFileInfo info;
    bool tooLong = false;
    info.Load(in, &tooLong);
    if (tooLong) return -1;
    if (info.name.IsEmpty()) break;
    ++count;
  }
  // ReadRecords must see the same records again. The -1 path skips this because its callers give
  // up on the bank.
  in.Seek(start);
  return count;
}

bool QFBank::ReadRecords(QIStreamDataSource& in, uint64_t& running, int& added,
                         BankFileInfo& terminator) {
  for (;;) {
    BankFileInfo info;
    bool tooLong = false;
    info.Load(in, &tooLong);
    if (tooLong) return false;
    const uint64_t offset = running;
    // Records store no offset; an entry starts where the sizes before it add up to. Sizes 100 and
    // 50 give offsets 0 and 100 and leave running at 150. The closing record's size is added as
    // well, which for a header-extension marker is 0.
    running += info.dataSize;
    if (info.name.IsEmpty()) {
      terminator = info;
      return true;
    }
    // Load leaves slashes as stored, and FindFileInfo does not convert them either, so keys use
    // backslashes and callers must ask with backslashes.
    SlashesToBackslashes(info.name);
    // Offsets are checked against the file size once the whole table is
    // read; a running offset that does not fit 32 bits fails that check.
    info.dataOffset = static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
    table_.Add(info);
    ++added;
  }
}

// Always returns false, so that LoadHeaders can report, reset and leave in one statement.
bool QFBank::RefuseDamaged(const char* why) {
  ErrorMessageF("Data file damaged '%s': %s", openName_.CStr(), why);
  table_.Clear();
  failed_ = true;
  return false;
}

// Builds the table from the start of the file. With a header extension the first run of records is
// empty, the properties are passed over and the real records follow; without one the first run is
// already the table. headersLoaded_ is set last, after every check has passed.
bool QFBank::LoadHeaders() {
  if (failed_) return false;
  if (headersLoaded_) return true;
  ProfilerScope scope("bnkLH", "QFBank::LoadHeaders");
  table_.Clear();
  if (!OpenDataFile()) return false;

  static constexpr char kNameTooLong[] = "an entry name is longer than 1023 bytes";
  QIStreamDataSource in;
  in.Attach(dataFile_);
  const int count = CountRecords(in);
  if (count < 0) return RefuseDamaged(kNameTooLong);
  table_.Reserve(count);

  uint64_t running = 0;
  int added = 0;
  BankFileInfo terminator;
  if (!ReadRecords(in, running, added, terminator)) return RefuseDamaged(kNameTooLong);
  const bool hasExtension = added == 0 && terminator.IsHeaderExtension();
  // Open has already stored the properties, so the key and value pairs are read here just to reach
  // the records behind them. An empty key ends them.
  if (hasExtension) {
    while (!ReadBankString(in).IsEmpty()) ReadBankString(in);
    const int entries = CountRecords(in);
    if (entries < 0) return RefuseDamaged(kNameTooLong);
    table_.Reserve(entries);
    if (!ReadRecords(in, running, added, terminator)) return RefuseDamaged(kNameTooLong);
  } else if (check_ != nullptr && !check_(*this, context_.Get())) {
    // Without an extension the check could not see the entries at open.
    table_.Clear();
    // Makes the refusal last: later calls return false at once instead of reading the header
    // again.
    failed_ = true;
    return false;
  }

  const uint64_t headerEnd = in.Tell();
  // The data follows the header directly. A header of 200 bytes with 150 bytes of data needs 350;
  // a longer file is accepted, since an order byte and a stored hash may follow.
  const uint64_t expected = headerEnd + running;
  const uint64_t fileSize = dataFile_->GetSize();
  if (expected > fileSize) {
    ErrorMessageF("Data file too short '%s'. Expected %llu B, got %llu B", openName_.CStr(),
                  static_cast<unsigned long long>(expected),
                  static_cast<unsigned long long>(fileSize));
    table_.Clear();
    failed_ = true;
    return false;
  }
  // Must come before the offsets are moved: with the total within this limit, no offset was
  // clamped and adding the header size cannot overflow 32 bits.
  if (expected > kMaxBankSize) return RefuseDamaged("banks of 2 GiB or more are not supported");
  table_.ForEach(
      [headerEnd](BankFileInfo& info) { info.dataOffset += static_cast<uint32_t>(headerEnd); });

  // Runs after the offsets are absolute, because PatchFolder copies whole records and Read may
  // still need the packed data of a patched entry.
  if (FilePatchingAllowed()) PatchFromDisk(prefix_, RString());
  headersLoaded_ = true;
  return true;
}

// Looks up a lower-cased copy cut to kBankNameMax; a null name becomes the empty key. The result
// refers into the table, so do not keep it across Unload or a reload.
const BankFileInfo& QFBank::FindFileInfo(const char* name) const {
  char key[kBankNameMax + 1];
  const size_t length = std::min(StrLen(name != nullptr ? name : ""), kBankNameMax);
  if (length > 0) std::memcpy(key, name, length);
  key[length] = 0;
  StrLwr(key);
  return table_.Get(key);
}

bool QFBank::FileExists(const char* name) {
  return LoadHeaders() && !FileTable::IsNull(FindFileInfo(name));
}

Ref<IFileBuffer> QFBank::Read(const char* name, uint64_t start, uint64_t size) {
  if (!LoadHeaders()) return nullptr;
  // Logged before the lookup, so requests for absent entries are recorded too.
  if (log_) log_->AddFile(RString(name));
  const BankFileInfo& info = FindFileInfo(name);
  if (FileTable::IsNull(info)) return nullptr;

  if (info.loose) {
    // The table's own name: it was matched against a file found below the
    // prefix folder, so the path stays there.
    const RString path = CutName(std::string(prefix_.CStr()) + info.name.CStr());
    const Ref<IFileBuffer> disk = new FileBufferLoading(path.CStr());
    // When the loose file cannot be opened, control falls through to the bank's own bytes.
    if (!disk->IsError()) return WrapFileBufferRange(disk, start, size);
  }

  switch (info.packingMethod) {
    case kBankPackingStored: {
      // A range past the end gives an empty buffer, not null. With 100 stored bytes, start 90 and
      // size 50 give 10 bytes, and start 150 gives none.
      const uint64_t begin = std::min<uint64_t>(start, info.dataSize);
      const uint64_t length = std::min<uint64_t>(info.dataSize - begin, size);
      return new FileBufferSub(dataFile_, info.dataOffset + begin, length);
    }
    case kBankPackingLzss:
      return ReadPacked(info, start, size);
    default:
      ErrF("%s", "Unknown compression manager");
      return nullptr;
  }
}

// The range counts unpacked bytes, so the whole entry is unpacked even when a small part is
// wanted.
Ref<IFileBuffer> QFBank::ReadPacked(const BankFileInfo& info, uint64_t start, uint64_t size) const {
  // The unpacked size comes from the file: it is checked against what the
  // packed bytes can possibly produce before anything is allocated.
  const uint64_t bound = static_cast<uint64_t>(info.dataSize) * kLzssMaxExpansion;
  if (info.unpackedSize > bound || info.unpackedSize > kMaxBankSize) {
    LstF("Error decoding %s from %s", info.name.CStr(), prefix_.CStr());
    return nullptr;
  }
  std::vector<char> packed(info.dataSize);
  if (!ReadRaw(info.dataOffset, packed.data(), packed.size(), info.name.CStr())) return nullptr;
  const Ref<FileBufferMemory> unpacked = new FileBufferMemory(info.unpackedSize);
  if (!DecodeLzssBlock(packed.data(), packed.size(), unpacked->GetWritableData(),
                       info.unpackedSize)) {
    LstF("Error decoding %s from %s", info.name.CStr(), prefix_.CStr());
    return nullptr;
  }
  return WrapFileBufferRange(unpacked, start, size);
}

bool QFBank::ReadRaw(uint64_t offset, void* destination, uint64_t count, const char* name) const {
  uint64_t got = 0;
  if (dataFile_) {
    got = dataFile_->Read(destination, offset, count);
  } else {
    // Unload may have released the data file; the bytes are then read through a stream opened by
    // name.
    QIFStream in;
    in.Open(openName_.CStr());
    in.Seek(offset);
    got = in.Read(destination, count);
  }
  if (got < count) {
    ErrorMessageF("Data file read error (%s, %s).", name, openName_.CStr());
    return false;
  }
  return true;
}

void QFBank::ForEachFile(FileVisit visit, void* context) {
  if (!LoadHeaders()) return;
  // The visitor runs while the table is being walked, so it must not call anything that changes
  // the table, such as Unload or PatchFromDisk.
  table_.ForEach([&](BankFileInfo& info) { visit(info, *this, context); });
}

bool QFBank::GetDataRange(uint32_t& start, uint32_t& end) const {
  // Starting values that any real entry replaces. An empty table leaves start at 2147483647 and
  // end at 0, so use the results only when true is returned.
  uint32_t lowest = 2147483647;
  uint32_t highest = 0;
  for (int b = 0; table_.HasBucketArray() && b < table_.NBuckets(); ++b) {
    for (const BankFileInfo& info : table_.Bucket(b)) {
      lowest = std::min(lowest, info.dataOffset);
      highest = std::max(highest, info.dataOffset + info.dataSize);
    }
  }
  start = lowest;
  end = highest;
  return highest != 0;
}

bool QFBank::ReadStoredHash(AutoArray<uint8_t>& hash) const {
  uint32_t start = 0;
  uint32_t end = 0;
  if (!headersLoaded_ || !dataFile_ || !GetDataRange(start, end)) return false;
  const uint64_t fileSize = dataFile_->GetSize();
  // With data ending at 350, byte 350 is the order byte. A file of 351 bytes therefore has no
  // hash, while one of 371 has 20 hash bytes from 351 on.
  if (fileSize <= static_cast<uint64_t>(end) + 1) return false;
  const uint64_t length = fileSize - end - 1;
  const platform::ReadOnlyFile file = OpenFileItself();
  AutoArray<uint8_t> stored;
  stored.Resize(static_cast<int>(length));
  if (file.ReadAt(stored.Data(), static_cast<uint64_t>(end) + 1, length) != length) return false;
  // Assigned only after a complete read, which keeps the caller's array untouched on failure.
  hash = std::move(stored);
  return true;
}

platform::ReadOnlyFile QFBank::OpenFileItself() const {
  return platform::ReadOnlyFile::Open(openName_.CStr());
}

// Open keeps the prefix out of properties_, so asking for "prefix" here gives the empty text; use
// GetPrefix.
const RString& QFBank::GetProperty(const char* key) const {
  for (const BankProperty& property : properties_) {
    if (StrICmp(property.key.CStr(), key) == 0) return property.value;
  }
  return EmptyText();
}

void QFBank::SetPrefix(const RString& prefix) {
  prefix_ = prefix;
  if (UsedFileLogging()) {
    log_ = new QFBankLog();
    log_->Open(prefix_);
  }
}

void QFBank::PatchFromDisk(const RString& prefix, const RString& subfolder) {
  if (prefix.IsEmpty()) return;
  PatchFolder(prefix, subfolder);
}

// Walks the disk below the prefix while building keys relative to it. With prefix "a\", the file
// "Sub/X.bin" below it is looked up as "sub\x.bin", in lower case like the table's keys.
void QFBank::PatchFolder(const RString& prefix, const RString& subfolder) {
  const std::string folder = std::string(prefix.CStr()) + subfolder.CStr();
  // Keys longer than a name can be are never in the table; this also ends
  // the walk in a folder that links back to itself.
  if (folder.size() > kBankNameMax) return;
  const std::optional<std::string> diskFolder = platform::DiskPaths().ResolveRelative(folder);
  if (!diskFolder) return;
  for (const std::string& entry : platform::ListDirectorySorted(*diskFolder)) {
    std::string name = entry.substr(0, std::min(entry.size(), kBankNameMax));
    for (char& c : name) c = FoldAsciiCase(c);
    if (platform::FolderExists(*diskFolder + "/" + entry)) {
      PatchFolder(prefix, RString((std::string(subfolder.CStr()) + name + "\\").c_str()));
      continue;
    }
    const std::string key = std::string(subfolder.CStr()) + name;
    const BankFileInfo& info = table_.Get(key.c_str());
    // A loose file can replace an entry but not add one.
    if (FileTable::IsNull(info)) continue;
    // Get gives a const record, so a changed copy is added under the same key. Its offset and
    // sizes stay valid for the fallback in Read.
    BankFileInfo replaced = info;
    replaced.loose = true;
    table_.Add(replaced);
    patched_ = true;
  }
}

bool QFBank::CanUnload() const {
  // A count of 1 means that the bank alone holds the file; a buffer or stream still sharing it
  // blocks unloading.
  return dataFile_ && dataFile_->RefCounter() == 1 && headersLoaded_;
}

void QFBank::Unload() {
  if (failed_ || !headersLoaded_ || !dataFile_ || dataFile_->RefCounter() != 1) return;
  dataFile_.Free();
  // Clearing this makes the next LoadHeaders reopen the file and rebuild the table. Without it,
  // lookups would trust the emptied table.
  headersLoaded_ = false;
  table_.Clear();
}

void QFBank::KeepCached() {
  if (!dataFile_) return;
  _fileServerHandle* const handle = dataFile_->GetFileHandle();
  if (handle != nullptr) GFileServerFunctions->KeepReadHandleCached(handle);
}

Ref<IFileBuffer> QFBankPointerToAny::OpenBuffer() const {
  // The path is resolved anew on each call, so the pointer itself keeps no bank or file open.
  return OpenFileBufferInBanks(path_.CStr(), start_, size_);
}

Ref<QFBankPointer> QFBankPointerToAny::SubRange(uint64_t offset, uint64_t size) const {
  // Clamping keeps the new range inside the old one. From start 100 and size 50, offset 20 with
  // size 100 gives start 120 and size 30; offset 80 gives start 150 and size 0.
  const uint64_t skip = std::min(size_, offset);
  return new QFBankPointerToAny(path_, start_ + skip, std::min(size_ - skip, size));
}

void OpenInBank(QIStreamDataSource& stream, QFBank& bank, const char* name) {
  stream.Attach(bank.Read(name, 0, kRestOfFile));
}

void OpenInBank(QIStreamDataSource& stream, const QFBankPointer& pointer) {
  stream.Attach(pointer.OpenBuffer());
}

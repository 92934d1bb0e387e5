/*
 * Mounts directories, package files and already open banks by path, and opens and lists the
 * entries inside a bank. A bank mount holds no bank pointer: its user data is the bank's index in
 * the registry and its name is the bank's prefix, and BankOf checks both whenever the bank is
 * needed. Opening and searching cut that prefix off the full path and give the bank the rest. The
 * files and searches made here are heap objects that delete themselves in Close.
 */
#include "src/system/file_system_qw.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/streams/data_source_stream.h"
#include "src/system/engine_log.h"
#include "src/system/wildcard.h"
#include "platform/path_resolver.h"

namespace zrn {
namespace {

// Only the low byte of a mode is compared with the open kinds, so flags in higher bits cannot hide
// a write or append request.
constexpr int kModeMask = 0xFF;

// The path as mounts are compared: "\" separators, no trailing ones.
std::string MountKey(std::string_view path) {
  // A path made of one separator keeps it, so a non-empty path never gets an empty key.
  // "data/maps//" becomes "data\maps".
  std::string key = WithBackslashes(path);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

// A file inside a bank, read through the older engine's bank input stream.
class FileQw final : public VFile {
 public:
  FileQw(IFileSystem& fileSystem, int32_t handle) : fileSystem_(fileSystem), handle_(handle) {}

  bool Open(QFBank& bank, const char* name) {
    OpenInBank(stream_, bank, name);
    return !stream_.IsFail();
  }

  uint32_t Read(void* destination, uint32_t count) override {
    return static_cast<uint32_t>(stream_.Read(destination, count));
  }
  uint32_t ReadAt(void* destination, uint32_t offset, uint32_t count) override {
    // The position is put back after the read, so a following Read continues where it was. Both
    // seeks are limited to the size; an offset past the end reads from the end.
    const uint32_t position = GetPos();
    stream_.Seek(std::min(offset, GetSize()));
    const uint32_t read = Read(destination, count);
    stream_.Seek(std::min(position, GetSize()));
    return read;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return static_cast<uint32_t>(stream_.Tell()); }
  uint32_t GetSize() const override {
    // A stream too large for 32 bits reports UINT32_MAX, and Seek uses that figure as its upper
    // limit.
    return static_cast<uint32_t>(std::min<uint64_t>(stream_.GetDataSize(), UINT32_MAX));
  }
  bool Seek(int64_t offset, int origin) override {
    // Origin 1 counts from the current position; other values count from the start. In a 100-byte
    // file at position 90, a relative move of 20 gives 110, which is clamped to 100, and the
    // result is still true.
    const int64_t target = origin == 1 ? int64_t{GetPos()} + offset : offset;
    stream_.Seek(static_cast<uint64_t>(std::clamp<int64_t>(target, 0, GetSize())));
    return true;
  }
  void Close() override {
    stream_.SetSource(nullptr);
    delete this;
  }

  bool GetInfo(FindData& data) override {
    // The bank is looked up again from the handle's path, so the call fails when no open bank
    // matches it any more.
    const std::string path = fileSystem_.GetHandlePath(handle_);
    QFBank* const bank = FindBankByPrefix(path.c_str());
    if (bank == nullptr) return false;
    const size_t prefix = static_cast<size_t>(bank->GetPrefix().GetLength());
    // A path that is only the prefix has no entry name left to look up.
    if (prefix >= path.size()) return false;
    const BankFileInfo& info = bank->FindFileInfo(path.c_str() + prefix);
    if (QFBank::FileTable::IsNull(info)) return false;
    data = FindData{};
    data.name = path.substr(prefix);
    // A time stamp that cannot be converted gives a default DateTime, not a failure.
    const DateTime time = DateTimeFromSeconds(info.timeStamp).value_or(DateTime{});
    data.creationTime = time;
    data.lastWriteTime = time;
    data.size = GetSize();
    data.secondSize = GetSize();
    return true;
  }

 private:
  // The file owns its handle and gives it back here. The destructor is private, so even a file
  // whose Open failed must end through Close.
  ~FileQw() { fileSystem_.ReleaseHandle(handle_); }

  IFileSystem& fileSystem_;
  const int32_t handle_;
  QIFStream stream_;
};

// The matching entries of one bank.
class VFindFilePBO final : public VFindFile {
 public:
  VFindFilePBO(std::string entryPattern)
      : entryPattern_(std::move(entryPattern)),
        skip_(entryPattern_.empty() ? 0 : entryPattern_.size() - 1) {}

  // Runs for the entries ForEachFile visits, with the search as context. Matching names are copied
  // at once, so FindNext never goes back to the bank.
  static void Visit(const BankFileInfo& info, QFBank&, void* context) {
    auto* const search = static_cast<VFindFilePBO*>(context);
    if (MatchWildcard(info.name.CStr(), search->entryPattern_.c_str()))
      search->entries_.emplace_back(info.name.CStr());
  }

  bool Empty() const { return entries_.empty(); }

  bool FindNext(FindData& data) override {
    if (cursor_ >= entries_.size()) return false;
    data = FindData{};
    data.attributes = kFileAttributeArchive;
    // The part the final "*" matched.
    const std::string& entry = entries_[cursor_++];
    data.name = entry.size() > skip_ ? entry.substr(skip_) : std::string();
    return true;
  }
  void Close() override { delete this; }

 private:
  ~VFindFilePBO() override = default;

  // Must stay declared before skip_, whose initialiser reads it. For "maps\*" skip_ is 5, and the
  // entry "maps\a.txt" is reported as "a.txt".
  const std::string entryPattern_;
  const size_t skip_;
  std::vector<std::string> entries_;
  size_t cursor_ = 0;
};

}  // namespace

bool IFileSystemQw::AddPath(const char* path, uint32_t flags, const char* name, int32_t order,
                            uintptr_t userData) {
  if (path == nullptr || *path == '\0') return false;
  const std::string key = MountKey(path);
  // Mounts with an empty path are not compared. For a path found here, the new flags, name, order
  // and user data are dropped.
  for (int32_t i = 0; i < GetFileSystemCount(); ++i) {
    const Ref<FileSystemDef> mount = MountAt(i);
    if (mount && !mount->Path().empty() && EqualNoCaseAscii(MountKey(mount->Path()), key))
      return true;
  }
  const char* const mountName = name != nullptr ? name : "";
  const int32_t attributes = GetAttributes(path);
  if (attributes == kFileAttributesMissing) {
    // The separator is added because the key has lost its own: "addons" must be looked up as
    // "addons\" to match a bank prefix of that form.
    if (FindBankByPrefix((key + "\\").c_str()) == nullptr) return false;
    EngineLog(kLogInformation, kLogChannelFileSystem,
              "FileSystem: Adding %s '%s' to QW filesystem under name %s", "bank", path, mountName);
    return AddFileSystem(nullptr, path, flags, mountName, order, userData);
  }
  if ((attributes & kFileAttributeDirectory) != 0) {
    EngineLog(kLogInformation, kLogChannelFileSystem,
              "FileSystem: Adding %s '%s' to QW filesystem under name %s", "relative directory",
              platform::DisplayPath(path).c_str(), mountName);
    return AddFileSystem(nullptr, path, flags, mountName, order, userData);
  }
  VFile* const file = OpenPhysicalFile(path, kFileOpenRead | kFileOpenNoReadAhead);
  if (file == nullptr) return false;
  EngineLog(kLogInformation, kLogChannelFileSystem,
            "FileSystem: Adding package '%s' to QW filesystem",
            platform::DisplayPath(path).c_str());
  return AddFileSystem(file, path, flags, mountName, order, userData);
}

void IFileSystemQw::AddBanks() {
  const int count = GetBankCount();
  // Pairs of prefix length and registry index. With "a\" at index 0 and "a\b\" at index 1, the
  // longer one gets order 1000 and the shorter 1001. The stable sort keeps registry order among
  // equal lengths.
  std::vector<std::pair<int, int>> byPrefix;
  for (int i = 0; i < count; ++i) byPrefix.emplace_back(GetBankPrefix(i).GetLength(), i);
  std::stable_sort(byPrefix.begin(), byPrefix.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t j = 0; j < byPrefix.size(); ++j) {
    const int index = byPrefix[j].second;
    // The prefix as name and the index as user data are the pair BankOf later compares with the
    // registry.
    AddPath(GetBankOpenName(index).CStr(), 0, GetBankPrefix(index).CStr(),
            1000 + static_cast<int32_t>(j), static_cast<uintptr_t>(index));
  }
  EngineLog(kLogInformation, kLogChannelFileSystem, "FileSystem: Added %d QW banks", count);
}

QFBank* IFileSystemQw::BankOf(const FileSystemDef& mount) const {
  // The range is checked before the prefix is asked for, because the registry may have shrunk
  // since the mount was made.
  if (mount.Kind() != MountKind::Bank || mount.UserData() >= static_cast<uintptr_t>(GetBankCount()))
    return nullptr;
  const int index = static_cast<int>(mount.UserData());
  // Banks closed since the mount shift the indices: the prefix tells them apart.
  if (!EqualNoCaseAscii(GetBankPrefix(index).CStr(), mount.Name())) return nullptr;
  return GetBank(index);
}

std::string_view IFileSystemQw::BankPrefix(const FileSystemDef& bank) const {
  // The mount's name is the prefix it was mounted under.
  return BankOf(bank) != nullptr ? std::string_view(bank.Name()) : std::string_view();
}

bool IFileSystemQw::BankHasFile(const FileSystemDef& bank, std::string_view rest) const {
  QFBank* const opened = BankOf(bank);
  // The view need not end in a zero byte, so it is copied into a string first.
  return opened != nullptr && opened->FileExists(std::string(rest).c_str());
}

VFile* IFileSystemQw::OpenBankFile(FileSystemDef* bank, const char* name, const std::string& path,
                                   int mode) {
  if ((mode & kModeMask) == kFileOpenWrite || (mode & kModeMask) == kFileOpenAppend) return nullptr;
  QFBank* const opened = bank != nullptr ? BankOf(*bank) : nullptr;
  if (opened == nullptr) return nullptr;
  // Only the length is checked here; the caller must pass a path that begins with the mount's
  // prefix. With "addons\" and "addons\a.txt" the bank is asked for "a.txt".
  const size_t prefix = bank->Name().size();
  if (prefix > path.size()) return nullptr;
  const std::string rest = path.substr(prefix);
  // Checked before CreateHandle, so a missing entry uses up no handle.
  if (!opened->FileExists(rest.c_str())) return nullptr;
  const int32_t handle = CreateHandle(bank, name != nullptr ? name : path, 0);
  if (handle == -1) return nullptr;
  auto* const file = new FileQw(*this, handle);
  if (!file->Open(*opened, rest.c_str())) {
    file->Close();
    return nullptr;
  }
  return file;
}

VFindFile* IFileSystemQw::FindInBank(const FileSystemDef& bank, std::string_view pattern,
                                     FindData& data) {
  QFBank* const opened = BankOf(bank);
  if (opened == nullptr) return nullptr;
  const std::string_view prefix = bank.Name();
  // The final "*" is required because VFindFilePBO drops the pattern's last character to work out
  // how much of each name to cut.
  if (pattern.size() <= prefix.size() || pattern.back() != '*' ||
      !StartsWithNoCaseAscii(pattern, prefix)) {
    return nullptr;
  }
  auto* const search = new VFindFilePBO(std::string(pattern.substr(prefix.size())));
  opened->ForEachFile(&VFindFilePBO::Visit, search);
  // The first match goes into data here, so the caller's first FindNext gives the second. A search
  // without matches is closed here, as the caller gets nothing to close.
  if (search->Empty() || !search->FindNext(data)) {
    search->Close();
    return nullptr;
  }
  return search;
}

}  // namespace zrn

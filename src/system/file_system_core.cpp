/*
 * Resolves engine paths against a list of mounts kept in ascending order (directories, pack
 * archives and banks) and opens, loads, saves and describes files through them. A path first goes
 * through Select, which classifies it and narrows it to one mount or leaves the whole list; the
 * mounts are then asked in turn until one answers. Banks are only collected on that walk and asked
 * last, by longest matching prefix. The mount list, the name index and the handle table share one
 * recursive mutex, and internal helpers such as Select, FindNamed, MountIndexOf and ForEachMount
 * expect the caller to hold it. Mounts are reference counted, so a copied reference outlives a
 * removal from the list.
 */
#include "src/system/file_system_core.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/strings/text_match.h"
#include "platform/path_resolver.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/phys_file.h"

namespace zrn {
namespace {

// Doubles as the end test in CopyFileData: a read shorter than this ends the copy.
constexpr uint32_t kCopyChunk = 32768;
// The kind of open sits in the low byte of a mode; higher bits are cut off before the kind is
// compared.
constexpr int kModeMask = 0xFF;

// Writes and appends may create the file, so they go only to directory
// mounts, and a read-only file of the name stops them there.
bool CreatesFiles(int mode) {
  return (mode & kModeMask & (kFileOpenWrite | kFileOpenAppend)) != 0;
}

// The letter for access log lines: 'R' for a plain read, 'O' for a read without read-ahead, and
// 'W' for whatever else the low byte holds.
char ModeLetter(int mode) {
  if ((mode & kModeMask) == kFileOpenRead) return (mode & kFileOpenNoReadAhead) != 0 ? 'O' : 'R';
  return 'W';
}

// Closes a file when the scope ends.
struct FileCloser {
  // Goes through Close() instead of delete, so that each early return of a function holding an
  // OpenedFile still gives the file back.
  void operator()(VFile* file) const {
    if (file != nullptr) file->Close();
  }
};
using OpenedFile = std::unique_ptr<VFile, FileCloser>;

// One integer as a format field: base 10 (signed for d and i) or 16,
// padded to the width with zeros or spaces, on the left unless left-aligned.
std::string FormatField(int32_t value, char conversion, bool zeros, bool left, int width) {
  std::string digits;
  const bool hex = conversion == 'x' || conversion == 'X';
  const bool negative = (conversion == 'd' || conversion == 'i') && value < 0;
  // Negating in unsigned arithmetic keeps INT32_MIN correct: its magnitude 2147483648 does not fit
  // an int32_t. With u, x or X a negative value is shown as its 32-bit pattern, so -1 with x gives
  // "ffffffff".
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const char* const alphabet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits come out lowest first and are put in front. The test stands at the end so that zero
  // still yields one "0".
  do {
    digits.insert(digits.begin(), alphabet[magnitude % (hex ? 16 : 10)]);
    magnitude /= hex ? 16 : 10;
  } while (magnitude != 0);
  // The sign counts towards the width: -5 with zeros and width 4 has length 2 and padding 2, which
  // gives "-005".
  const size_t length = digits.size() + (negative ? 1 : 0);
  const size_t padding =
      static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
  // Left alignment is tested first and so overrides the zero flag, as in printf; zeros behind the
  // number would change its value.
  if (left) return (negative ? "-" : "") + digits + std::string(padding, ' ');
  if (zeros) return (negative ? "-" : "") + std::string(padding, '0') + digits;
  // Spaces go before the sign, zeros after it.
  return std::string(padding, ' ') + (negative ? "-" : "") + digits;
}

// The candidate name of a file-name format: integer fields ("%", flags "0"
// or "-", a width, then d, i, u, x or X) take the candidate's number, then
// the count. Anything else is not a file-name format: a "%s" or "%n" would
// read or write what the call never passed.
bool FormatCandidate(const char* format, int32_t first, int32_t second, std::string& out) {
  // On a false return this may hold a half-built name, so it is meaningful only when the result is
  // true.
  out.clear();
  const int32_t values[2] = {first, second};
  // Counts the numbers already taken. A format may use none, one or both of them; a third field is
  // refused below.
  int used = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    if (p[1] == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    ++p;
    bool zeros = false;
    bool left = false;
    // Takes any mix of the two flags. In "shot%03d.tga" the 0 sets zeros and the 3 is left for the
    // width, so the number 7 gives "shot007.tga".
    for (; *p == '0' || *p == '-'; ++p) (*p == '0' ? zeros : left) = true;
    int width = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      width = width * 10 + (*p - '0');
      // Tested after each digit, so a long run of digits can neither overflow the int nor ask for
      // huge padding.
      if (width > 64) return false;
    }
    // This also catches a format that ends inside a field: *p is then the terminator, and
    // returning here keeps the loop's ++p from stepping past it.
    if (*p != 'd' && *p != 'i' && *p != 'u' && *p != 'x' && *p != 'X') return false;
    if (used == 2) return false;
    out += FormatField(values[used++], *p, zeros, left, width);
  }
  return out.size() <= kMaxPhysicalPathLength;
}

void NotifyRefused(std::string_view path, const char* reason) {
  platform::ThePathRefusalListener().OnPathRefused(path, reason);
}

// The part of the path after its last "/", or the empty text.
std::string DirectoryPart(std::string_view virtualPath) {
  // What is kept is the text before the last separator: "a/b/c.txt" gives "a/b", and a name
  // without a separator gives the empty text.
  const std::string slashed = WithSlashes(virtualPath);
  const size_t cut = slashed.find_last_of('/');
  return cut == std::string::npos ? std::string() : slashed.substr(0, cut);
}

// Stops at one character, so a lone separator stays as it is instead of becoming empty.
std::string TrimTrailingSeparators(std::string text) {
  while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  return text;
}

// The rest of a physical path below a directory, separators as "/"; empty
// when the path does not lie below it.
std::optional<std::string> RestBelow(const std::string& physical, const std::string& directory) {
  // The comparison is textual, so both sides need backslashes; the physical path must arrive with
  // them already. For "C:\game\data\a.txt" and the directory "C:/game/" the root is "C:\game" and
  // the result "data/a.txt".
  const std::string root = WithBackslashes(TrimTrailingSeparators(directory));
  // Neither of these gives a prefix that could be compared with a path, so nothing counts as lying
  // below them.
  if (root.empty() || root == ".") return std::nullopt;
  // The character after the root must be a separator, or "C:\data" would claim "C:\database\x". A
  // path that is just the root, with or without a final separator, has no rest and is refused too.
  if (!StartsWithNoCaseAscii(physical, root) || physical.size() <= root.size() + 1 ||
      physical[root.size()] != '\\') {
    return std::nullopt;
  }
  return WithSlashes(std::string_view(physical).substr(root.size() + 1));
}

}  // namespace

IFileSystem::IFileSystem(bool accessLog, uint32_t pagePoolSize) : pages_(pagePoolSize) {
  if (accessLog) {
    accessLog_ = std::make_unique<LogFile>(kAccessLogName, kLogFileTruncate);
    accessLog_->SetFileSystem(this);
  }
  // Registered last, so that code reaching the file system through the engine-wide registration
  // finds its log already set up.
  SetEngineFileSystem(this);
}

IFileSystem::~IFileSystem() {
  // The order matters: the registration goes first, so that nobody fetches an object being torn
  // down, then the mounts, and the access log is closed after them.
  ClearEngineFileSystem(this);
  RemoveAllFileSystems();
  if (accessLog_) accessLog_->Close();
}

// ----------------------------------------------------------------- mounts --

void IFileSystem::ReadConfig(const TiXmlElement* settings) {
  const TiXmlElement* const fileSystem =
      settings != nullptr ? settings->FirstChildElement("filesystem") : nullptr;
  // Without the section the mounts stay as they are; removal starts only once there is something
  // to read in their place.
  if (fileSystem == nullptr) return;
  {
    // Mounts a re-read may replace go, unless files are still open on them.
    std::lock_guard<std::recursive_mutex> lock(mountLock_);
    // Runs from the back because RemoveMountAt shifts the later positions down. The decrement
    // inside the test lets the unsigned index end at 0 without wrapping.
    for (size_t i = mounts_.size(); i-- > 0;) {
      const FileSystemDef& mount = *mounts_[i].mount;
      // The list's own reference is the only one when no file is open on it.
      if ((mount.Flags() & kMountRemovableByConfig) != 0 && mount.RefCounter() <= 1)
        RemoveMountAt(i);
    }
  }
  // Numbers only the paths that carry no order of their own: the first gets 0, the next 1.
  // Explicit orders do not move this counter, so the two can meet on the same value.
  int32_t unordered = 0;
  for (const TiXmlElement* path = fileSystem->FirstChildElement("path"); path != nullptr;
       path = path->NextSiblingElement("path")) {
    const char* const directory = path->Attribute("directory");
    if (directory == nullptr || *directory == '\0') continue;
    const char* const name = path->Attribute("name");
    const char* const orderText = path->Attribute("order");
    int32_t order = 0;
    if (orderText != nullptr && *orderText != '\0') {
      char* end = nullptr;
      errno = 0;
      const long value = std::strtol(orderText, &end, 10);
      // errno catches values beyond long, the range test those that fit a 64-bit long but not an
      // int32_t, and *end catches trailing text such as "12a". One bad entry is skipped and the
      // rest are still read.
      if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        EngineLog(kLogWarning, kLogChannelFileSystem,
                  "Can't add filesystem directory \"%s\": order \"%s\" is not a number", directory,
                  orderText);
        continue;
      }
      order = static_cast<int32_t>(value);
    } else {
      order = unordered++;
    }
    if (!AddPath(directory, 1, name != nullptr ? name : "", order, 0)) {
      EngineLog(kLogWarning, kLogChannelFileSystem, "Can't add filesystem directory \"%s\"",
                directory);
    }
  }
}

// Without a file the mount is a directory. With one, the content decides: it is tried as a pack
// archive first, then as a bank, and anything else is refused. In both of the latter cases the
// file is closed here.
bool IFileSystem::AddFileSystem(VFile* file, const char* path, uint32_t flags, const char* name,
                                int32_t order, uintptr_t userData) {
  MountKind kind = MountKind::Directory;
  std::unique_ptr<PackFile> archive;
  if (file != nullptr) {
    archive = OpenPackArchive(file);
    if (archive) {
      kind = MountKind::PackArchive;
    } else {
      // An older bank starts with a zero byte and "sreV".
      char head[5] = {};
      // All five bytes must be read and compared with memcmp, because the leading zero byte would
      // end a string comparison at once.
      const bool bank = file->Seek(0, 0) && file->Read(head, sizeof head) == sizeof head &&
                        std::memcmp(head, "\0sreV", sizeof head) == 0;
      file->Close();
      if (!bank) return false;
      kind = MountKind::Bank;
    }
  }
  const std::string mountName = name != nullptr ? name : "";
  // Built before the lock is taken. If it finds no place below, this reference is the last one and
  // the mount goes when the function returns.
  Ref<FileSystemDef> mount(new FileSystemDef(kind, path != nullptr ? path : "", mountName, flags,
                                             userData, std::move(archive)));
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  // A name belongs to the first mount that took it. A later mount of the same name gets no index
  // entry but can still be walked by its order.
  const bool named = !mountName.empty() && FindNamed(mountName) == nullptr;
  // The index holds a bare pointer. It stays valid only because mounts_ or nameOnly_ holds a
  // reference and each removal also drops the index entry.
  if (named) names_.push_back({mountName, mount.Get()});
  // Keeps mounts_ sorted with each order used once. With orders 0 and 10 present, 5 is inserted
  // between them, while another 10 finds its slot taken and does not replace the mount there.
  const auto at =
      std::lower_bound(mounts_.begin(), mounts_.end(), order,
                       [](const MountSlot& slot, int32_t value) { return slot.order < value; });
  if (at == mounts_.end() || at->order != order) {
    mounts_.insert(at, MountSlot{order, std::move(mount)});
  } else if (named) {
    // A taken order leaves the new mount reachable only through its name.
    nameOnly_.push_back(std::move(mount));
  }
  return true;
}

// Returns a borrowed pointer, good only while the lock is held. An empty name finds nothing, since
// AddFileSystem never indexes one.
FileSystemDef* IFileSystem::FindNamed(std::string_view name) const {
  for (const NamedMount& named : names_) {
    if (EqualNoCaseAscii(named.name, name)) return named.mount;
  }
  return nullptr;
}

// Matches by mount, not by name: a mount that came second to its name has no entry, and removing
// it must not delete the first holder's.
void IFileSystem::ForgetName(const FileSystemDef* mount) {
  names_.erase(std::remove_if(names_.begin(), names_.end(),
                              [&](const NamedMount& named) { return named.mount == mount; }),
               names_.end());
}

void IFileSystem::RemoveMountAt(size_t position) {
  // Must come before the erase, which drops the list's reference and may destroy the mount the
  // index points to.
  ForgetName(mounts_[position].mount.Get());
  mounts_.erase(mounts_.begin() + static_cast<std::ptrdiff_t>(position));
}

bool IFileSystem::RemoveFileSystem(const char* name) {
  // Null is read as the empty name, which matches the first mount in order that has no name. At
  // most one mount is removed per call.
  const std::string_view wanted = name != nullptr ? name : "";
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  for (size_t i = 0; i < mounts_.size(); ++i) {
    if (EqualNoCaseAscii(mounts_[i].mount->Name(), wanted)) {
      RemoveMountAt(i);
      return true;
    }
  }
  // A mount whose order was taken lives only in the name index.
  for (auto held = nameOnly_.begin(); held != nameOnly_.end(); ++held) {
    if (EqualNoCaseAscii((*held)->Name(), wanted)) {
      ForgetName(held->Get());
      nameOnly_.erase(held);
      return true;
    }
  }
  return false;
}

void IFileSystem::RemoveAllFileSystems() {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  // The bare pointers go before the references that keep them valid. The mounts are then released
  // one at a time from the back, highest order first.
  names_.clear();
  while (!nameOnly_.empty()) nameOnly_.pop_back();
  while (!mounts_.empty()) mounts_.pop_back();
}

size_t IFileSystem::OpenHandleCount() const {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  return handles_.LiveCount();
}

int32_t IFileSystem::GetFileSystemCount() const {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  return static_cast<int32_t>(mounts_.size());
}

// Hands out a counted reference, so the callers below can read the mount after the lock is
// released even if it is removed meanwhile. An index out of range gives an empty reference.
Ref<FileSystemDef> IFileSystem::MountAt(int32_t index) const {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  if (index < 0 || static_cast<size_t>(index) >= mounts_.size()) return {};
  return mounts_[static_cast<size_t>(index)].mount;
}

std::string IFileSystem::GetFileSystemName(int32_t index) const {
  const Ref<FileSystemDef> mount = MountAt(index);
  return mount ? mount->Name() : std::string();
}

std::string IFileSystem::GetFileSystemPath(int32_t index) const {
  const Ref<FileSystemDef> mount = MountAt(index);
  return mount ? mount->Path() : std::string();
}

// The position in the ordered list, not the order value. A mount kept only under its name is not
// in that list and gives -1.
int32_t IFileSystem::MountIndexOf(const FileSystemDef* mount) const {
  for (size_t i = 0; i < mounts_.size(); ++i) {
    if (mounts_[i].mount.Get() == mount) return static_cast<int32_t>(i);
  }
  return -1;
}

// The count includes the reference of the list that keeps the mount, so 1 means nothing else holds
// it. An unknown name gives -1, which no live mount can have.
int32_t IFileSystem::MountReferenceCount(const char* name) const {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const FileSystemDef* const mount = FindNamed(name != nullptr ? name : "");
  return mount != nullptr ? mount->RefCounter() : -1;
}

// -------------------------------------------------------------- selection --

IFileSystem::Selection IFileSystem::Select(const char* path, int32_t mountIndex) const {
  Selection selection;
  if (path == nullptr) return selection;
  // A physical path is complete by itself: it returns as valid with no mount chosen, and
  // mountIndex is not looked at.
  selection.parsed = ClassifyEnginePath(path);
  switch (selection.parsed.kind) {
    case EnginePathKind::Invalid:
      return selection;
    case EnginePathKind::Physical:
      selection.valid = true;
      return selection;
    case EnginePathKind::Prefixed:
      // An unknown mount name makes the whole selection invalid; the path is not looked up in the
      // other mounts instead.
      selection.only = FindNamed(selection.parsed.mountName);
      if (selection.only == nullptr) return selection;
      break;
    case EnginePathKind::Virtual:
      break;
  }
  // -1 means no restriction. Any other value is a position in the ordered list and replaces the
  // mount a prefix may have chosen above.
  if (mountIndex != -1) {
    if (mountIndex < 0 || static_cast<size_t>(mountIndex) >= mounts_.size()) return selection;
    selection.only = mounts_[static_cast<size_t>(mountIndex)].mount.Get();
  }
  // Virtual paths come from configuration, mods and scripts: none may climb
  // out of the mount it is looked up in.
  if (!StaysBelowStart(selection.parsed.rest)) {
    NotifyRefused(path, "climbs above its mount's directory");
    return selection;
  }
  selection.valid = true;
  return selection;
}

std::optional<std::string> IFileSystem::PhysicalPathIn(const FileSystemDef& mount, std::string_view rest) {
  const char* reason = nullptr;
  // On refusal JoinMountPath leaves its cause in reason, which the log line below depends on.
  std::optional<std::string> joined = JoinMountPath(mount.Path(), rest, &reason);
  if (!joined) {
    // The reason first: a path too long for the disk is too long for a line.
    EngineLog(kLogError, kLogChannelFileSystem, "File system: refused a path that %s: \"%.*s\"", reason,
              static_cast<int>(std::min<size_t>(rest.size(), 200)), rest.data());
  }
  return joined;
}

// Calls visit for each candidate, lowest order first, until one returns true, and reports whether
// one did. Mounts that are not directories get an empty physical path, so visitors must check the
// kind before using it.
template <typename Visit>
bool IFileSystem::ForEachMount(const Selection& selection, Visit&& visit) const {
  const auto one = [&](FileSystemDef* mount) {
    std::string physical;
    if (mount->IsDirectory()) {
      std::optional<std::string> joined = PhysicalPathIn(*mount, selection.parsed.rest);
      // A path that cannot be joined counts as not found in this mount, and the walk goes on with
      // the next.
      if (!joined) return false;
      physical = std::move(*joined);
    }
    return visit(mount, physical);
  };
  // A chosen mount is visited directly, which also reaches those held only under their name and
  // absent from mounts_.
  if (selection.only != nullptr) return one(selection.only);
  // One look at the disk's change reports serves the whole walk.
  const platform::DiskLookupBatch batch(platform::DiskPaths());
  for (const MountSlot& slot : mounts_) {
    if (one(slot.mount.Get())) return true;
  }
  return false;
}

// Gives the caller counted references, so it can walk them after the lock is released. A physical
// path succeeds with an empty list, so callers must look at parsed.kind before taking an empty
// list for no mounts.
bool IFileSystem::SelectMounts(const char* path, int32_t mountIndex, EnginePath& parsed,
                               std::vector<Ref<FileSystemDef>>& mounts, bool& restricted) const {
  mounts.clear();
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const Selection selection = Select(path, mountIndex);
  parsed = selection.parsed;
  restricted = selection.only != nullptr;
  if (!selection.valid) return false;
  if (parsed.kind == EnginePathKind::Physical) return true;
  if (selection.only != nullptr) {
    mounts.emplace_back(selection.only);
  } else {
    for (const MountSlot& slot : mounts_) mounts.push_back(slot.mount);
  }
  return true;
}

// With the prefixes "snd" and "snd\music" the path "snd/music/a" picks the second bank and sets
// prefixLength to 9. When nothing matches, the result is null and the length 0.
FileSystemDef* IFileSystem::ChooseBank(const std::vector<FileSystemDef*>& banks,
                                       std::string_view path, size_t& prefixLength) const {
  FileSystemDef* chosen = nullptr;
  prefixLength = 0;
  const std::string backslashed = WithBackslashes(path);
  for (FileSystemDef* bank : banks) {
    const std::string_view prefix = BankPrefix(*bank);
    // The longest prefix wins, the first met on a tie; a bank matching no
    // character is never chosen.
    if (prefix.size() > prefixLength &&
        StartsWithNoCaseAscii(backslashed, WithBackslashes(prefix))) {
      chosen = bank;
      prefixLength = prefix.size();
    }
  }
  return chosen;
}

// ----------------------------------------------------------------- lookup --

bool IFileSystem::FileExist(const char* path, uint32_t flags, int32_t mountIndex) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const Selection selection = Select(path, mountIndex);
  if (!selection.valid) return false;
  // Goes straight to the disk; no mount is involved.
  if (selection.parsed.kind == EnginePathKind::Physical) return Exists(path);
  std::vector<FileSystemDef*> banks;
  const std::string slashed = WithSlashes(selection.parsed.rest);
  const bool found =
      ForEachMount(selection, [&](FileSystemDef* mount, const std::string& physical) {
        switch (mount->Kind()) {
          case MountKind::PackArchive:
            return mount->Archive()->Exists(slashed.c_str());
          case MountKind::Bank:
            // Noted only, without ending the walk, so a match in a directory or archive of any
            // order comes before a bank.
            banks.push_back(mount);
            return false;
          case MountKind::Directory:
          case MountKind::DirectoryLike:
            return Exists(physical);
        }
        return false;
      });
  if (found) return true;
  if ((flags & kFindIncludeArchives) == 0 || banks.empty()) return false;
  size_t prefixLength = 0;
  FileSystemDef* const bank = ChooseBank(banks, selection.parsed.rest, prefixLength);
  // Only the one chosen bank is asked, and for the text after its prefix; a bank with a shorter
  // matching prefix is not tried when this one lacks the file.
  return bank != nullptr &&
         BankHasFile(*bank, WithBackslashes(selection.parsed.rest.substr(prefixLength)));
}

// Creates the file in the first directory mount where that succeeds, so a mount that cannot take
// it passes the request on to the next in order. Archives and banks are skipped.
VFile* IFileSystem::OpenForWrite(const Selection& selection, const char* name, int mode) {
  VFile* opened = nullptr;
  ForEachMount(selection, [&](FileSystemDef* mount, const std::string& physical) {
    if (!mount->IsDirectory()) return false;
    opened = CreatePhysFile(mount, name, physical, mode);
    if (opened != nullptr) return true;
    // A read-only file of that name is not replaced by one in a later mount.
    const int32_t attributes = GetAttributes(physical);
    if (attributes != kFileAttributesMissing && (attributes & kFileAttributeReadOnly) != 0)
      return true;
    return selection.only != nullptr;
  });
  return opened;
}

VFile* IFileSystem::OpenFile(const char* path, int mode) {
  // A unique_lock, because it is released and taken again below. The mutex is recursive: for a
  // caller that already holds it, the unlock drops just one level and the disk is still asked
  // under the lock.
  std::unique_lock<std::recursive_mutex> lock(mountLock_);
  const Selection selection = Select(path, -1);
  if (!selection.valid) return nullptr;
  if (selection.parsed.kind == EnginePathKind::Physical)
    return CreatePhysFile(nullptr, path, path, mode);
  if (CreatesFiles(mode)) return OpenForWrite(selection, path, mode);

  // The mounts are chosen under the lock and each held for the walk; the
  // disk is asked without it, so that the loader thread's opens and closes
  // do not wait for this one's. Archives and banks are asked under it.
  std::vector<Ref<FileSystemDef>> mounts;
  // These references also keep the bare pointers in banks valid until the function returns, though
  // the list may change while the lock is free.
  if (selection.only != nullptr) {
    mounts.emplace_back(selection.only);
  } else {
    mounts.reserve(mounts_.size());
    for (const MountSlot& slot : mounts_) mounts.push_back(slot.mount);
  }
  lock.unlock();

  std::vector<FileSystemDef*> banks;
  const std::string slashed = WithSlashes(selection.parsed.rest);
  {
    // One look at the disk's change reports serves the whole walk.
    const platform::DiskLookupBatch batch(platform::DiskPaths());
    for (const Ref<FileSystemDef>& held : mounts) {
      FileSystemDef* const mount = held.Get();
      VFile* opened = nullptr;
      switch (mount->Kind()) {
        case MountKind::PackArchive: {
          const std::lock_guard<std::recursive_mutex> archive(mountLock_);
          // The entry is looked up and opened under one hold of the lock; a negative index means
          // the archive lacks the file.
          const int32_t entry = mount->Archive()->FindEntry(slashed.c_str(), false);
          if (entry >= 0) opened = mount->Archive()->OpenEntry(*this, mount, entry, mode);
          if (opened != nullptr) {
            // The logged number packs the mount's position into the top byte and the entry into
            // the lower 24 bits: position 2 and entry 5 are written as 2000005.
            LogAccess(" %c %x %s:%s\n", ModeLetter(mode),
                      static_cast<unsigned>(MountIndexOf(mount) << 24 | entry), mount->Name().c_str(),
                      slashed.c_str());
          }
          break;
        }
        case MountKind::Bank:
          banks.push_back(mount);
          break;
        case MountKind::Directory:
        case MountKind::DirectoryLike:
          if (const std::optional<std::string> physical = PhysicalPathIn(*mount, selection.parsed.rest))
            opened = CreatePhysFile(mount, path, *physical, mode);
          break;
      }
      if (opened != nullptr) return opened;
    }
  }
  // Reached only when no directory or archive could open the file.
  if (banks.empty()) return nullptr;
  lock.lock();
  size_t prefixLength = 0;
  FileSystemDef* const bank = ChooseBank(banks, selection.parsed.rest, prefixLength);
  if (bank == nullptr) return nullptr;
  const std::string backslashed = WithBackslashes(selection.parsed.rest);
  // The whole path is passed on, prefix included; here prefixLength serves only the choice of the
  // bank.
  return OpenBankFile(bank, backslashed.c_str(), backslashed, mode);
}

VFile* IFileSystem::OpenFileByHandle(int32_t handle, int mode) {
  // Reopens a file in the mount it came from instead of searching again, so a file of the same
  // name in an earlier mount does not take its place.
  std::unique_lock<std::recursive_mutex> lock(mountLock_);
  const FileHandleTable::Entry* const entry = handles_.Find(handle);
  if (entry == nullptr) return nullptr;
  // Copies: opening may grow the table under the entry.
  const Ref<FileSystemDef> mount = entry->mount;
  const std::string path = entry->path;
  const std::string diskPath = entry->diskPath;
  const int32_t entryIndex = entry->entryIndex;
  // A handle without a mount has only its path to go by, which takes the ordinary route.
  if (!mount) return OpenFile(path.c_str(), mode);
  switch (mount->Kind()) {
    case MountKind::PackArchive: {
      // The stored index leads straight to the entry, with no lookup by name.
      VFile* const file = mount->Archive()->OpenEntry(*this, mount.Get(), entryIndex, mode);
      if (file != nullptr) {
        LogAccess(" %c %x %s:%s\n", ModeLetter(mode),
                  static_cast<unsigned>(MountIndexOf(mount.Get()) << 24 | entryIndex),
                  mount->Name().c_str(), path.c_str());
      }
      return file;
    }
    case MountKind::Bank:
      return OpenBankFile(mount.Get(), path.c_str(), WithBackslashes(path), mode);
    case MountKind::Directory:
    case MountKind::DirectoryLike:
      break;
  }
  if (!diskPath.empty() && !CreatesFiles(mode)) {
    // The disk is not asked under the lock (the loader thread reopens while
    // the main thread opens); the copied reference keeps the mount alive.
    lock.unlock();
    // Gets the handle's number and the copies, not the entry, which may move or vanish while the
    // lock is free. On failure the lock is taken again and the path is looked up afresh in the
    // same mount.
    if (VFile* const reopened = ReopenDiskFile(handle, mount.Get(), path, diskPath, mode)) return reopened;
    lock.lock();
  }
  // Filled in by hand instead of through Select, to tie the lookup to the handle's own mount
  // whether or not it is still in the list.
  Selection selection;
  selection.valid = true;
  selection.parsed = ClassifyEnginePath(path);
  selection.only = mount.Get();
  if (CreatesFiles(mode)) return OpenForWrite(selection, path.c_str(), mode);
  VFile* opened = nullptr;
  ForEachMount(selection, [&](FileSystemDef* directory, const std::string& physical) {
    opened = CreatePhysFile(directory, path.c_str(), physical, mode);
    return opened != nullptr;
  });
  return opened;
}

// The path is not classified: it goes to the disk as given, with no mount attached.
VFile* IFileSystem::OpenPhysicalFile(const char* path, int mode) {
  if (path == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  return CreatePhysFile(nullptr, path, path, mode);
}

bool IFileSystem::ResolvePath(const char* path, std::string& physicalPath, bool mustExist) {
  // Cleared first, so that each false return leaves the result empty.
  physicalPath.clear();
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const Selection selection = Select(path, -1);
  if (!selection.valid) return false;
  if (selection.parsed.kind == EnginePathKind::Physical) {
    if (mustExist && GetAttributes(path) == kFileAttributesMissing) return false;
    std::optional<std::string> disk = DiskPathOf(path);
    if (!disk) return false;
    physicalPath = std::move(*disk);
    return true;
  }
  std::string chosen;
  const bool found =
      ForEachMount(selection, [&](FileSystemDef* mount, const std::string& physical) {
        if (!mount->IsDirectory()) return false;
        // A missing file is accepted only when the path names its mount and mustExist is false:
        // there is then one place where the file would lie. For a plain virtual path any directory
        // could be meant, so only an existing file settles it.
        if (GetAttributes(physical) == kFileAttributesMissing &&
            (mustExist || selection.parsed.kind != EnginePathKind::Prefixed)) {
          return false;
        }
        chosen = physical;
        return true;
      });
  if (!found) return false;
  std::optional<std::string> disk = DiskPathOf(chosen);
  if (!disk) return false;
  physicalPath = std::move(*disk);
  return true;
}

bool IFileSystem::GetFileDirectory(const char* path, std::string& directory) {
  directory.clear();
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const Selection selection = Select(path, -1);
  if (!selection.valid || selection.parsed.kind == EnginePathKind::Physical) return false;
  const std::string slashed = WithSlashes(selection.parsed.rest);
  const bool found =
      ForEachMount(selection, [&](FileSystemDef* mount, const std::string& physical) {
        if (mount->Kind() == MountKind::PackArchive)
          return mount->Archive()->Exists(slashed.c_str());
        return mount->IsDirectory() && GetAttributes(physical) != kFileAttributesMissing;
      });
  // A file at the top of its mount gives an empty directory together with true, so callers must go
  // by the result and not by the text.
  if (found) directory = DirectoryPart(selection.parsed.rest);
  return found;
}

bool IFileSystem::MakeVirtualPath(const char* path, std::string& virtualPath) {
  virtualPath.clear();
  if (path == nullptr) return false;
  const EnginePath parsed = ClassifyEnginePath(path);
  if (parsed.kind == EnginePathKind::Invalid) return false;
  // Already an engine path: only the separators change, and neither the mount nor the file is
  // checked.
  if (parsed.kind != EnginePathKind::Physical) {
    virtualPath = WithSlashes(path);
    return true;
  }
  const std::string physical = WithBackslashes(path);
  std::vector<Ref<FileSystemDef>> directories;
  {
    // Only the references are copied under the lock, because DiskPathOf below may have to ask the
    // disk.
    std::lock_guard<std::recursive_mutex> lock(mountLock_);
    for (const MountSlot& slot : mounts_) {
      if (slot.mount->IsDirectory()) directories.push_back(slot.mount);
    }
  }
  // The first match in mount order wins, even if a later mount lies deeper: with "C:\game" before
  // "C:\game\mods", the path "C:\game\mods\a" becomes "mods/a".
  for (const Ref<FileSystemDef>& mount : directories) {
    // Either the directory as mounted or where it lies on disk, so that the
    // disk paths ResolvePath gives find their way back.
    std::optional<std::string> rest = RestBelow(physical, mount->Path());
    if (!rest && !mount->Path().empty()) {
      if (const std::optional<std::string> disk = DiskPathOf(mount->Path()))
        rest = RestBelow(physical, *disk);
    }
    if (rest) {
      virtualPath = std::move(*rest);
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ whole files --

bool IFileSystem::LoadFile(const char* path, void** buffer, uint32_t* size, bool terminate) {
  // With a null *buffer the memory is allocated here and belongs to the caller, who gives it back
  // through FreeFileBuffer. Otherwise *size must hold the buffer's capacity on entry. On success
  // *size is the file's length, without the terminator.
  if (buffer == nullptr || size == nullptr) return false;
  const OpenedFile file(OpenFile(path, kFileOpenRead | kFileOpenNoReadAhead));
  if (!file) return false;
  const uint32_t fileSize = file->GetSize();
  // Summed in 64 bits, as a file of 4294967295 bytes plus the terminator would wrap to 0 in 32.
  const uint64_t needed = uint64_t{fileSize} + (terminate ? 1 : 0);
  unsigned char* target = static_cast<unsigned char*>(*buffer);
  bool allocated = false;
  if (target == nullptr) {
    // malloc(0) may return null, which would make an empty file look like a failed allocation, so
    // at least one byte is requested.
    target = static_cast<unsigned char*>(std::malloc(needed != 0 ? needed : 1));
    if (target == nullptr) return false;
    allocated = true;
  } else if (needed > *size) {
    // The caller's buffer is too small: nothing is written past its end.
    return false;
  }
  // A fresh handle of a file on disk holds no pages: its bytes go straight
  // into the buffer. Other files read through their own Read.
  auto* const onDisk = dynamic_cast<PhysFile*>(file.get());
  const uint32_t read = onDisk != nullptr ? onDisk->ReadPastCache(target, 0, fileSize)
                                          : file->Read(target, fileSize);
  // A short read fails as a whole. Only memory allocated here is freed, and the caller's pointer
  // and size keep their values.
  if (read != fileSize) {
    if (allocated) std::free(target);
    return false;
  }
  if (terminate) target[fileSize] = 0;
  *buffer = target;
  *size = fileSize;
  return true;
}

void IFileSystem::FreeFileBuffer(void* buffer) {
  // Must match the malloc in LoadFile; null is allowed.
  std::free(buffer);
}

bool IFileSystem::SaveFile(const char* path, const void* data, uint32_t size) {
  // Only a path that names its mount is accepted, so a save never lands in whichever directory
  // happens to come first.
  if (path == nullptr || ClassifyEnginePath(path).kind != EnginePathKind::Prefixed) return false;
  OpenedFile file;
  {
    std::lock_guard<std::recursive_mutex> lock(mountLock_);
    file.reset(OpenFile(path, kFileOpenWrite));
  }
  // A failed open and a short write both give false.
  return file && file->Write(data, size) == size;
}

bool IFileSystem::AppendFileToBuffer(const char* path, ByteBuffer& buffer) {
  const OpenedFile file(OpenFile(path, kFileOpenRead | kFileOpenNoReadAhead));
  if (!file) return false;
  const uint32_t fileSize = file->GetSize();
  // Space for the whole file is requested before reading, so a lack of it shows while the buffer's
  // content is still unchanged.
  if (!buffer.Reserve(buffer.Length() + fileSize)) return false;
  // At most 65536 bytes. An empty file gives an empty chunk, but the loop below then never runs
  // and the result is true.
  std::vector<unsigned char> chunk(std::min<uint32_t>(fileSize, 1u << 16));
  uint32_t left = fileSize;
  while (left > 0) {
    const uint32_t read =
        file->Read(chunk.data(), std::min<uint32_t>(left, static_cast<uint32_t>(chunk.size())));
    // A read of 0 with bytes still due would repeat forever, so it is a failure. Chunks appended
    // before that stay in the buffer.
    if (read == 0 || !buffer.Append(chunk.data(), read)) return false;
    left -= read;
  }
  return true;
}

bool IFileSystem::CopyFileData(VFile* destination, VFile* source) {
  if (destination == nullptr || source == nullptr) return false;
  std::vector<unsigned char> chunk(kCopyChunk);
  uint32_t read = 0;
  // Copies from the current positions and closes neither file. 70000 bytes take reads of 32768,
  // 32768 and 4464; at exactly 65536 bytes a third read returns 0 and nothing more is written.
  do {
    read = source->Read(chunk.data(), kCopyChunk);
    if (read != 0 && destination->Write(chunk.data(), read) != read) return false;
  } while (read == kCopyChunk);
  return true;
}

bool IFileSystem::DeleteFiles(const char* directory, const char* const* names, int32_t count) {
  // Joined to each name without adding a separator, so the directory must end in one.
  const std::string base = directory != nullptr ? directory : "";
  for (int32_t i = 0; i < count; ++i) {
    // The outcome of a single deletion is not passed on; the function returns true in each case.
    if (names[i] != nullptr) DeleteFile((base + names[i]).c_str());
  }
  return true;
}

std::optional<std::string> IFileSystem::FindFreeFileName(const char* format, int32_t count) {
  if (format == nullptr) return std::nullopt;
  std::string candidate;
  for (int32_t i = 0; i < count; ++i) {
    // The first field takes the running number, the second the count: "s%02d_%d" with a count of
    // 50 tries "s00_50", then "s01_50". A format without fields gives the same name each time.
    if (!FormatCandidate(format, i, count, candidate)) {
      EngineLog(kLogError, kLogChannelFileSystem, "File system: \"%s\" is not a file name format",
                format);
      return std::nullopt;
    }
    if (!FileExist(candidate.c_str(), 3, -1)) return candidate;
  }
  // Either all the candidates exist, or count was zero or less and none was tried.
  return std::nullopt;
}

bool IFileSystem::GetFileInfo(const char* path, FindData& data) {
  if (path == nullptr) return false;
  if (const OpenedFile file{OpenFile(path, kFileOpenRead | kFileOpenNoReadAhead)}) {
    if (file->GetInfo(data)) return true;
  }
  // Directories cannot be opened: their record comes from their attributes.
  std::string physical;
  if (!ResolvePath(path, physical, true)) return false;
  const int32_t attributes = GetAttributes(physical);
  // A plain file that could not be opened is not described from its attributes; only directories
  // take this way.
  if (attributes == kFileAttributesMissing || (attributes & kFileAttributeDirectory) == 0)
    return false;
  // Reset first, since the failed GetInfo above may have filled in part of the record. The name is
  // the path as the caller wrote it.
  data = FindData{};
  data.attributes = attributes;
  data.name = path;
  return true;
}

bool IFileSystem::SetFileInfo(const char* path, const FindData& data) {
  const OpenedFile file(OpenFile(path, kFileOpenUpdate));
  return file && file->SetInfo(data);
}

// ---------------------------------------------------------------- handles --

int32_t IFileSystem::CreateHandle(FileSystemDef* mount, std::string path, int32_t entryIndex,
                                  std::string diskPath) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const int32_t id = handles_.Create(mount, std::move(path), entryIndex, std::move(diskPath));
  // The table is full. The caller gets kNoHandle back and must check for it.
  if (id == FileHandleTable::kNoHandle) {
    EngineLog(kLogError, kLogChannelFileSystem, "File system: all %u file handles are in use",
              FileHandleTable::kMaxEntries);
  }
  return id;
}

int32_t IFileSystem::AddRefHandle(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  return handles_.AddRef(id);
}

int32_t IFileSystem::ReleaseHandle(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  return handles_.Release(id);
}

std::string IFileSystem::GetHandlePath(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const FileHandleTable::Entry* const entry = handles_.Find(id);
  // Returned as a copy, because the entry may change as soon as the lock is released.
  return entry != nullptr ? entry->path : std::string();
}

int32_t IFileSystem::GetHandleLocation(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  const FileHandleTable::Entry* const entry = handles_.Find(id);
  if (entry == nullptr) return -1;
  const int32_t index = MountIndexOf(entry->mount.Get());
  // Covers handles without a mount as well as mounts that have left the ordered list.
  if (index < 0) return -1;
  // The same packing as in the access log: position 2 and entry 5 give 0x02000005, or 33554437.
  // The shift is done unsigned, because positions from 128 up would overflow a signed one.
  return static_cast<int32_t>(static_cast<uint32_t>(index) << 24 |
                              static_cast<uint32_t>(entry->entryIndex));
}

// ------------------------------------------------------------------ other --

void IFileSystem::SetNameList(const char* commaSeparated) {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  // Each call replaces the list as a whole, and null just empties it.
  nameList_.clear();
  if (commaSeparated == nullptr) return;
  const std::string_view text = commaSeparated;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t comma = text.find(',', begin);
    // Each item keeps its trailing comma, except the last.
    const size_t end = comma == std::string_view::npos ? text.size() : comma + 1;
    // "a,b" is stored as "a," and "b", so a lookup must allow for the comma. The set drops exact
    // repeats, but in "a,b,a" the items "a," and "a" both stay.
    nameList_.emplace(text.substr(begin, end - begin));
    begin = end;
  }
}

std::set<std::string> IFileSystem::NameList() const {
  std::lock_guard<std::recursive_mutex> lock(mountLock_);
  return nameList_;
}

void IFileSystem::LogAccess(const char* format, ...) {
  if (!accessLog_) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  // Cuts the line at 1023 characters, so a very long path loses its end instead of overrunning the
  // buffer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  accessLog_->WriteTimed(text);
}

void IFileSystem::SetAccessLogClock(const LogClock* clock) {
  // Without an access log there is nothing to set, and the call does nothing.
  if (accessLog_) accessLog_->SetClock(clock);
}

}  // namespace zrn

/*
 * Answers whether names exist in a folder, ignoring ASCII case, from listings in memory that
 * inotify notices keep current. WalkDown and FindNames take the mutex, make sure the notice
 * channel is open and ask FolderFor for the listing, which watches and lists each folder from the
 * root down on first use. TakeChangeNotices drains the channel and edits or drops listings to
 * match, so it has to run before a lookup that must see recent changes. Folders and the entries
 * naming them point at each other, so DropFolder undoes the links together with the watch.
 */
#include "platform/directory_listing_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ascii_case.h"

namespace platform {

namespace {

// The cache is only an accelerator: past these sizes it starts over, and a
// folder with more entries than this is not cached at all.
constexpr size_t kMaxFolders = 4096;
constexpr size_t kMaxNames = size_t{1} << 18;
constexpr size_t kMaxFolderEntries = 65536;

// IN_ONLYDIR and IN_DONT_FOLLOW are conditions, not events: adding the watch fails if the path has
// become a link or anything else that is not a folder.
constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// Local file systems whose every change reaches the watch. Changes made on
// another machine (network file systems) or made up on reading (pseudo file
// systems) do not, so their folders are never cached.
bool ReportsEveryChange(const std::string& folder) {
  struct statfs info;
  if (statfs(folder.c_str(), &info) != 0) return false;
  switch (static_cast<uint64_t>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlay
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
    case 0x7366746E:  // ntfs3
      return true;
    default:
      return false;
  }
}

DirectoryListingCache::EntryType TypeOfDirent(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return DirectoryListingCache::EntryType::Directory;
    case DT_LNK:
      return DirectoryListingCache::EntryType::Link;
    case DT_UNKNOWN:
      return DirectoryListingCache::EntryType::Unknown;
    default:
      return DirectoryListingCache::EntryType::Other;
  }
}

DirectoryListingCache::EntryType TypeOnDisk(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return DirectoryListingCache::EntryType::Unknown;
  if (S_ISDIR(status.st_mode)) return DirectoryListingCache::EntryType::Directory;
  if (S_ISLNK(status.st_mode)) return DirectoryListingCache::EntryType::Link;
  return DirectoryListingCache::EntryType::Other;
}

}  // namespace

DirectoryListingCache::DirectoryListingCache() = default;

DirectoryListingCache::~DirectoryListingCache() {
  if (notices_ >= 0) close(notices_);
}

void DirectoryListingCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
}

// The caller holds mutex_, which is not recursive and must not be taken again here. unavailable_
// is left as it is, so a failed inotify_init1 is not retried after a clear.
void DirectoryListingCache::ClearLocked() {
  // Closing the channel removes every watch with it.
  if (notices_ >= 0) close(notices_);
  notices_ = -1;
  folders_.clear();
  folderOfWatch_.clear();
  cachedNames_ = 0;
}

void DirectoryListingCache::TakeChangeNotices() {
  std::lock_guard<std::mutex> lock(mutex_);
  alignas(inotify_event) char buffer[16384];
  // 16 + 255 + 1 = 272 bytes, so a read of 16,112 bytes or fewer out of 16,384 ends the loop below
  // without another system call.
  constexpr size_t kLargestNotice = sizeof(inotify_event) + NAME_MAX + 1;
  while (notices_ >= 0) {
    const ssize_t got = read(notices_, buffer, sizeof buffer);
    if (got <= 0) return;  // nothing more (EAGAIN) or the channel failed
    // An overflow notice closes the channel in the middle of a buffer. notices_ is tested each
    // round because the rest then speaks of watches that are gone.
    for (ssize_t at = 0;
         at + static_cast<ssize_t>(sizeof(inotify_event)) <= got && notices_ >= 0;) {
      inotify_event notice;
      std::memcpy(&notice, buffer + at, sizeof notice);
      const char* const name = buffer + at + sizeof(inotify_event);
      ApplyNotice(notice.wd, notice.mask, std::string_view(name, strnlen(name, notice.len)));
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice.len);
    }
    // A buffer that was not nearly filled held every notice queued when the
    // read began; later ones belong to changes made since.
    if (static_cast<size_t>(got) + kLargestNotice <= sizeof buffer) return;
  }
}

void DirectoryListingCache::ApplyNotice(int watch, uint32_t mask, std::string_view name) {
  if ((mask & IN_Q_OVERFLOW) != 0) {
    // Notices were lost: nothing cached can be trusted.
    ClearLocked();
    return;
  }
  const auto owner = folderOfWatch_.find(watch);
  // Notices can still be queued for a folder already dropped, among them the IN_IGNORED that
  // inotify_rm_watch itself causes.
  if (owner == folderOfWatch_.end()) return;
  // A copy, because DropBelow erases the map element that owner points to.
  const std::string folderPath = owner->second;
  if ((mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
    DropBelow(folderPath);
    return;
  }
  if (name.empty()) return;
  const auto folder = folders_.find(folderPath);
  if (folder == folders_.end()) return;
  const std::string entry(name);
  // Whatever was cached below a name that changed belongs to another folder now.
  DropBelow(Join(folderPath, entry));
  // A new name without IN_ISDIR may be a file or a link, so its type stays Unknown until a lookup
  // asks the disk.
  if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
    AddEntry(folder->second, entry,
             (mask & IN_ISDIR) != 0 ? EntryType::Directory : EntryType::Unknown);
  } else if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
    RemoveEntry(folder->second, entry);
  }
}

void DirectoryListingCache::AddEntry(Folder& folder, const std::string& name, EntryType type) {
  const auto [entry, added] = folder.entries.try_emplace(name);
  // A name already listed only has its type replaced, so applying a creation twice neither counts
  // it twice nor repeats it in byLowerName.
  entry->second.type = type;
  if (!added) return;
  ++cachedNames_;
  std::vector<std::string>& variants = folder.byLowerName[LowerAsciiCopy(name)];
  // Byte order decides which spelling a lookup in another case gets: with "Readme" and "README" on
  // disk, "README" comes first since 'E' (0x45) is below 'e' (0x65), and EntryOf answers "readme"
  // with it.
  variants.insert(std::lower_bound(variants.begin(), variants.end(), name), name);
}

void DirectoryListingCache::RemoveEntry(Folder& folder, const std::string& name) {
  if (folder.entries.erase(name) == 0) return;
  --cachedNames_;
  const auto variants = folder.byLowerName.find(LowerAsciiCopy(name));
  if (variants == folder.byLowerName.end()) return;
  std::vector<std::string>& names = variants->second;
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  if (names.empty()) folder.byLowerName.erase(variants);
}

// Expects every cached folder below to be gone already, since their parent pointers would be left
// dangling. The parent's entry survives without its listing, so a later FolderFor can list the
// folder anew.
void DirectoryListingCache::DropFolder(FolderMap::iterator folder) {
  Folder& dropped = folder->second;
  if (dropped.watch >= 0) {
    inotify_rm_watch(notices_, dropped.watch);
    folderOfWatch_.erase(dropped.watch);
  }
  if (dropped.parent != nullptr) {
    const auto link = dropped.parent->entries.find(dropped.name);
    if (link != dropped.parent->entries.end()) link->second.folder = nullptr;
  }
  cachedNames_ -= dropped.entries.size();
  folders_.erase(folder);
}

void DirectoryListingCache::DropBelow(const std::string& path) {
  // Deepest first (a folder's key sorts after its parent's), so that every
  // folder dropped still has its parent to be unlinked from.
  const std::string prefix = path == "/" ? path : path + "/";
  // The slash ending the prefix keeps siblings out: for "/a/b" the range takes in "/a/b/c" but not
  // "/a/bc".
  const auto first = folders_.lower_bound(prefix);
  auto end = first;
  while (end != folders_.end() && end->first.compare(0, prefix.size(), prefix) == 0) ++end;
  while (end != first) {
    const auto last = std::prev(end);
    // Noted before the drop, because erasing that element invalidates first, which may then no
    // longer be compared. end stays valid, as a map erase touches only iterators to the erased
    // element.
    const bool wasFirst = last == first;
    DropFolder(last);
    if (wasFirst) break;
  }
  // Looked up apart from the range, since "/a-b" can sort between "/a" and "/a/". For "/" the
  // range already held the folder, and nothing is found here.
  const auto self = folders_.find(path);
  if (self != folders_.end()) DropFolder(self);
}

bool DirectoryListingCache::ReadListing(const std::string& path, Folder& folder) {
  // Not through a link: the parent's listing said this is a folder, and a
  // link put there since is seen by the parent's watch.
  const int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return false;
  DIR* const listing = fdopendir(handle);
  if (listing == nullptr) {
    close(handle);
    return false;
  }
  bool complete = true;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Tested before adding, so 65,536 entries still fit and one more gives the folder up.
    if (folder.entries.size() >= kMaxFolderEntries) {
      complete = false;
      break;
    }
    AddEntry(folder, std::string(name), TypeOfDirent(entry->d_type));
  }
  closedir(listing);
  return complete;
}

DirectoryListingCache::Folder* DirectoryListingCache::WatchFolder(const std::string& path,
                                                                  Folder* parent,
                                                                  const std::string& name) {
  if (!ReportsEveryChange(path)) return nullptr;
  // For an inode already watched the kernel hands back the existing descriptor, which is how the
  // test below notices a second path.
  const int watch = inotify_add_watch(notices_, path.c_str(), kWatchedChanges);
  if (watch < 0) return nullptr;
  // The same folder under a second name (a bind mount): kept under the first.
  if (folderOfWatch_.count(watch) != 0) return nullptr;
  const auto slot = folders_.try_emplace(path).first;
  Folder& folder = slot->second;
  folder.watch = watch;
  folder.parent = parent;
  folder.name = name;
  folderOfWatch_.emplace(watch, path);
  // Watched before listed: a change made while the listing is read is
  // applied again from its notice, which leaves the same result.
  if (!ReadListing(path, folder)) {
    DropFolder(slot);
    return nullptr;
  }
  if (parent != nullptr) {
    const auto link = parent->entries.find(name);
    if (link != parent->entries.end()) link->second.folder = &folder;
  }
  return &folder;
}

DirectoryListingCache::Folder* DirectoryListingCache::ChildFolder(Folder& parent,
                                                                  Entries::value_type& entry,
                                                                  const std::string& path) {
  // Set by WatchFolder and cleared by DropFolder, so a pointer here leads to a live listing; map
  // nodes do not move when others are added.
  if (entry.second.folder != nullptr) return entry.second.folder;
  if (entry.second.type == EntryType::Unknown) entry.second.type = TypeOnDisk(path);
  // Only a folder (not a link to one) is cached: a change to any folder
  // above a cached one must reach a watch.
  if (entry.second.type != EntryType::Directory) return nullptr;
  return WatchFolder(path, &parent, entry.first);
}

DirectoryListingCache::Folder* DirectoryListingCache::FolderFor(const std::string& path) {
  const auto known = folders_.find(path);
  if (known != folders_.end()) return &known->second;
  if (path == "/") return WatchFolder(path, nullptr, std::string());
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos || cut + 1 == path.size()) return nullptr;
  // Recursion lists the parents first: "/srv/data" asks for "/srv", which asks for "/". One step
  // that cannot be cached leaves the whole path uncached.
  Folder* const parent = FolderFor(cut == 0 ? std::string("/") : path.substr(0, cut));
  if (parent == nullptr) return nullptr;
  // Matched by exact spelling, unlike EntryOf; a miss makes the lookup answer Unknown, not Absent.
  const auto entry = parent->entries.find(std::string_view(path).substr(cut + 1));
  if (entry == parent->entries.end()) return nullptr;
  return ChildFolder(*parent, *entry, path);
}

bool DirectoryListingCache::OpenNotices() {
  // The limits are tested before a lookup takes any Folder pointer, which clearing would leave
  // dangling. A single walk can therefore go past them, and the next lookup starts over.
  if (folders_.size() >= kMaxFolders || cachedNames_ >= kMaxNames) ClearLocked();
  if (notices_ >= 0) return true;
  if (unavailable_) return false;
  notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  unavailable_ = notices_ < 0;
  return !unavailable_;
}

DirectoryListingCache::Entries::value_type* DirectoryListingCache::EntryOf(Folder& folder,
                                                                           const std::string& path,
                                                                           std::string_view name) {
  auto entry = folder.entries.find(name);
  if (entry == folder.entries.end()) {
    char lower[NAME_MAX + 1];
    // A name over NAME_MAX bytes counts as absent; the test also keeps the loop below within the
    // buffer.
    if (name.size() > NAME_MAX) return nullptr;
    for (size_t i = 0; i < name.size(); ++i) lower[i] = LowerAscii(name[i]);
    const auto variants = folder.byLowerName.find(std::string_view(lower, name.size()));
    if (variants == folder.byLowerName.end()) return nullptr;
    entry = folder.entries.find(variants->second.front());
  }
  if (entry->second.type == EntryType::Unknown)
    entry->second.type = TypeOnDisk(Join(path, entry->first));
  return &*entry;
}

void DirectoryListingCache::FindNames(const std::string& folder,
                                      std::span<const std::string_view> names,
                                      std::span<Walk> walks) {
  for (Walk& walk : walks) walk = Walk();
  if (folder.empty() || folder[0] != '/') return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!OpenNotices()) return;
  Folder* const listed = FolderFor(folder);
  if (listed == nullptr) return;
  for (size_t i = 0; i < names.size() && i < walks.size(); ++i) {
    const std::string_view name = names[i];
    if (name.empty() || name == "." || name == "..") continue;
    const Entries::value_type* const entry = EntryOf(*listed, folder, name);
    Walk& walk = walks[i];
    if (entry == nullptr) {
      walk.stop = Presence::Absent;
      continue;
    }
    walk.found = 1;
    const EntryType type = entry->second.type;
    // A type still Unknown here means lstat failed in EntryOf; it is reported like a link.
    if (type != EntryType::Directory && type != EntryType::Other) walk.passedLink = true;
    walk.stop = Presence::Present;
  }
}

DirectoryListingCache::Walk DirectoryListingCache::WalkDown(
    std::string& path, const std::vector<std::string_view>& names) {
  Walk walk;
  if (path.empty() || path[0] != '/' || names.empty()) return walk;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!OpenNotices()) return walk;
  Folder* folder = FolderFor(path);
  for (const std::string_view name : names) {
    if (folder == nullptr || name.empty() || name == "." || name == "..") return walk;
    Entries::value_type* const entry = EntryOf(*folder, path, name);
    if (entry == nullptr) {
      walk.stop = Presence::Absent;
      return walk;
    }
    if (path.back() != '/') path.push_back('/');
    // The disk's spelling is appended, and stays in path when a later name is missing: "/srv" with
    // the names "DATA" and "x", where only "data" exists, ends as "/srv/data" with found 1 and
    // Absent.
    path.append(entry->first);
    ++walk.found;
    const EntryType type = entry->second.type;
    if (type != EntryType::Directory && type != EntryType::Other) walk.passedLink = true;
    // Leaves before ChildFolder, so the last name is not itself watched and listed.
    if (walk.found == names.size()) break;
    folder = ChildFolder(*folder, *entry, path);
  }
  walk.stop = Presence::Present;
  return walk;
}

}  // namespace platform

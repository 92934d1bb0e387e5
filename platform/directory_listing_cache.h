#pragma once
// Folder listings kept in memory so that finding a name's letter case, or
// learning that a name is absent, costs no disk access. A listing is kept
// only while the kernel tells of every change to its folder: each cached
// folder is watched, and so is every folder above it, so that renaming or
// replacing any of them drops what lies below. Folders on file systems that
// do not report changes reliably (network and pseudo file systems), folders
// reached through a symbolic link and folders that cannot be watched are not
// cached; their lookups answer "unknown" and the caller asks the disk.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class DirectoryListingCache {
 public:
  enum class Presence { Unknown, Absent, Present };
  enum class EntryType : uint8_t { Unknown, Directory, Link, Other };

  DirectoryListingCache();
  ~DirectoryListingCache();
  DirectoryListingCache(const DirectoryListingCache&) = delete;
  DirectoryListingCache& operator=(const DirectoryListingCache&) = delete;

  // Applies every change the kernel has reported so far. A lookup reflects
  // every change made before the last call of this.
  void TakeChangeNotices();

  // Where a walk down a path stopped.
  struct Walk {
    // How many names were found (and appended to the path).
    size_t found = 0;
    // Present: every name was found; Absent: the next name does not exist;
    // Unknown: the next name's folder is not cached.
    Presence stop = Presence::Unknown;
    // A name found was a symbolic link, or of a type not known.
    bool passedLink = false;
  };
  // Finds the names one below the other, starting at the absolute disk
  // folder `path`, appending each one's disk form to `path`, as long as the
  // listings answer. One lock for the whole walk.
  Walk WalkDown(std::string& path, const std::vector<std::string_view>& names);
  // Names of one absolute disk folder, each as WalkDown would find it alone,
  // without building their paths; one lock for all of them.
  void FindNames(const std::string& folder, std::span<const std::string_view> names,
                 std::span<Walk> walks);

  // Forgets every listing and stops watching.
  void Clear();

 private:
  // Lookups by string_view without building a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  struct Folder;
  struct Entry {
    EntryType type = EntryType::Unknown;
    Folder* folder = nullptr;  // its cached listing, when it is a cached folder
  };
  using Entries = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;
  struct Folder {
    int watch = -1;
    Folder* parent = nullptr;
    std::string name;
    Entries entries;
    // Lower-case name -> the disk names that differ from it only in case,
    // in byte order (which is listing order among them).
    std::unordered_map<std::string, std::vector<std::string>, NameHash, std::equal_to<>>
        byLowerName;
  };
  using FolderMap = std::map<std::string, Folder>;

  bool OpenNotices();
  Folder* FolderFor(const std::string& path);
  // The entry of the name in the folder (exact, else ignoring case), its
  // type made known; null when absent.
  Entries::value_type* EntryOf(Folder& folder, const std::string& path, std::string_view name);
  // The cached folder of an entry that is a folder, listed now if needed.
  Folder* ChildFolder(Folder& parent, Entries::value_type& entry, const std::string& path);
  Folder* WatchFolder(const std::string& path, Folder* parent, const std::string& name);
  bool ReadListing(const std::string& path, Folder& folder);
  void AddEntry(Folder& folder, const std::string& name, EntryType type);
  void RemoveEntry(Folder& folder, const std::string& name);
  // Drops the folders at and below the disk path.
  void DropBelow(const std::string& path);
  void DropFolder(FolderMap::iterator folder);
  void ApplyNotice(int watch, uint32_t mask, std::string_view name);
  void ClearLocked();

  std::mutex mutex_;
  int notices_ = -1;  // the kernel's change-notice channel; -1 when closed
  bool unavailable_ = false;
  size_t cachedNames_ = 0;
  FolderMap folders_;
  std::unordered_map<int, std::string> folderOfWatch_;
};

}  // namespace platform

#pragma once
// Engine paths to disk paths. The engine writes paths with backslashes and
// compares them without regard to ASCII letter case; Linux file systems do
// neither. Every disk access of the file layer goes through one resolver,
// which turns separators around, finds each name's letter case on disk and
// refuses paths that would leave the folders it was configured with.

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/directory_listing_cache.h"

namespace platform {

// Told of every path the resolver refuses, from whichever thread asked. The
// base object ignores them; the application installs one that reports them.
class PathRefusalListener {
 public:
  virtual ~PathRefusalListener() = default;
  virtual void OnPathRefused(std::string_view enginePath, const char* reason) {}
};

// The installed listener; never null.
PathRefusalListener& ThePathRefusalListener();
// Installs a listener (null: the base object) and returns the previous one.
PathRefusalListener* InstallPathRefusalListener(PathRefusalListener* listener);

// Whether the entry a resolved path names exists, when the resolver knows it
// without asking the disk.
enum class DiskPresence { Unknown, Absent, Present };

struct ResolvedDiskPath {
  std::string path;
  DiskPresence presence = DiskPresence::Unknown;
};

class PathResolver {
 public:
  // Unconfigured: relative paths resolve below the current folder and may not
  // climb above it; absolute paths are taken as they stand.
  PathResolver() = default;
  PathResolver(const PathResolver&) = delete;
  PathResolver& operator=(const PathResolver&) = delete;

  // Confines every path to the given disk folders. Each is made canonical
  // once, here (symbolic links followed), so a root that is itself a link
  // works. The first one is the base of relative paths; absolute paths must
  // lie inside one of them, and so must the target of every symbolic link a
  // path passes through. An empty list returns to the unconfigured state.
  void SetRoots(const std::vector<std::string>& roots);
  std::vector<std::string> Roots() const;

  // The disk path for an engine path, or nothing when the path is refused:
  // empty, holding a zero byte, a drive ("C:") or UNC ("\\server") form, a
  // ".." that climbs above its root, an absolute path outside the roots, or
  // a path through a symbolic link whose target leaves every root.
  // Names that exist on disk in another letter case are given their disk
  // case; the first name that does not exist ends the search and it and
  // everything after it are kept as written.
  std::optional<std::string> Resolve(std::string_view enginePath) const;
  // The same for names that come from outside (data files, peers): any
  // absolute form is refused as well.
  std::optional<std::string> ResolveRelative(std::string_view enginePath) const;
  // Resolve, also telling whether the entry exists when the folder listings
  // the resolver keeps already know it. Inside a batch, a name in one of the
  // last folders the listings found is looked up in that folder's listing
  // alone.
  std::optional<ResolvedDiskPath> Lookup(std::string_view enginePath) const;
  // Inside a batch, whether a name lies in a folder the listings found a
  // moment ago (the folder as asked, without its last separator): a caller
  // about to probe several names of one folder learns which exist for one
  // listing look-up each. Unknown outside a batch, for any other folder and
  // for a name the listings do not answer (a symbolic link among them).
  DiskPresence PresenceInRecentFolder(std::string_view folderEnginePath,
                                      std::string_view name) const;
  // The same for several names of the folder at once.
  void PresenceInRecentFolder(std::string_view folderEnginePath,
                              std::span<const std::string_view> names,
                              std::span<DiskPresence> presence) const;

  // Drops the remembered letter cases and folder listings. Changes on disk
  // are seen without it; this only frees the memory.
  void ForgetCachedNames();

 private:
  friend class DiskLookupBatch;

  // Applies the disk changes reported since the last call, unless a batch on
  // this thread already did.
  void TakeChangeNotices() const;
  // Lookup without the answers kept for an open batch; tells whether the
  // folder listings found the folder of the last name, without a link.
  std::optional<ResolvedDiskPath> LookUpFresh(std::string_view enginePath,
                                              bool* folderListed = nullptr) const;
  std::shared_ptr<const std::vector<std::string>> RootsSnapshot() const;
  std::string FindOnDisk(const std::string& folder, const std::string& name) const;
  void Remember(const std::string& key, const std::string& name) const;

  mutable std::mutex mutex_;
  std::shared_ptr<const std::vector<std::string>> roots_ =
      std::make_shared<const std::vector<std::string>>();
  // (folder, lower-case name) -> the name as it is on disk.
  mutable std::unordered_map<std::string, std::string> names_;
  // Listings of watched folders: letter cases and absent names at no disk cost.
  mutable DirectoryListingCache listings_;
};

// One operation that resolves several paths (a name looked up in every
// mount): the disk's change reports are taken once, when the batch begins,
// instead of once per path. Every change made before then is seen. Batches
// belong to one thread and may nest.
class DiskLookupBatch {
 public:
  explicit DiskLookupBatch(const PathResolver& resolver);
  ~DiskLookupBatch();
  DiskLookupBatch(const DiskLookupBatch&) = delete;
  DiskLookupBatch& operator=(const DiskLookupBatch&) = delete;

 private:
  const PathResolver* previous_;
};

// The resolver that the file layer uses.
PathResolver& DiskPaths();

// The system's separator between the names of a path.
inline constexpr char kPathSeparator = '/';

// An engine path as a line an admin reads shows it: every backslash the
// system's separator, so that the path names the file as it lies on disk.
// File formats keep the form they store; only what is shown changes.
std::string DisplayPath(std::string_view enginePath);

// The names in a disk folder (without "." and ".."), sorted without regard to
// ASCII case, equal names in byte order; empty when it cannot be read. This
// is the order wherever the system lists a folder, so that it is the same on
// every machine.
std::vector<std::string> ListDirectorySorted(const std::string& diskFolder);

// Orders two names as ListDirectorySorted does.
bool NameLessNoCase(std::string_view a, std::string_view b);

}  // namespace platform

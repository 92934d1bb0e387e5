#include "platform/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/ascii_case.h"

namespace platform {

namespace {

// The cache is only an accelerator; past this size it starts over.
constexpr size_t kMaxCachedNames = 65536;

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ExistsOnDisk(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The resolver whose batch is open on this thread, if any.
thread_local const PathResolver* tBatchResolver = nullptr;

// The folders whose names were probed last inside the batch open on this
// thread, found by the folder listings without passing a link. A batch takes
// the disk's change reports once, so the listings answer the same way until
// it ends: every other name probed in such a folder (a file's variants, its
// probe and then its open) costs one listing look-up instead of a walk from
// the root. Few are kept: an operation's probes stay in one or two folders.
struct BatchFolders {
  struct Folder {
    std::string enginePath;  // as asked, without the last separator
    std::string diskPath;
  };
  // The roots the folders were found under; other roots, other folders.
  std::shared_ptr<const std::vector<std::string>> roots;
  std::array<Folder, 4> recent;
  size_t next = 0;  // the slot the next folder replaces
};
thread_local BatchFolders tBatchFolders;

void ForgetBatchFolders() {
  for (BatchFolders::Folder& folder : tBatchFolders.recent) folder.enginePath.clear();
  tBatchFolders.roots.reset();
}

PathRefusalListener gIgnoreRefusals;
std::atomic<PathRefusalListener*> gRefusalListener{&gIgnoreRefusals};

std::nullopt_t Refuse(std::string_view enginePath, const char* reason) {
  ThePathRefusalListener().OnPathRefused(enginePath, reason);
  return std::nullopt;
}

std::optional<std::string> RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

std::string StripTrailingSlashes(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A root as an absolute, canonical disk folder without a trailing slash
// (except the file-system root itself). A folder that does not exist yet
// keeps its normalised form.
std::string CanonicalRoot(const std::string& root) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(root, error);
  if (error) path = root;
  const std::string normalized = StripTrailingSlashes(path.lexically_normal().string());
  return RealPath(normalized).value_or(normalized);
}

// The path with every symbolic link of its existing part followed; the part
// that does not exist yet is appended as it stands.
std::string CanonicalPath(const std::string& path) {
  std::string existing = path;
  std::string rest;
  while (true) {
    if (const std::optional<std::string> real = RealPath(existing.empty() ? "." : existing)) {
      return rest.empty() ? *real : (*real == "/" ? "/" + rest : *real + "/" + rest);
    }
    const size_t cut = existing.find_last_of('/');
    if (cut == std::string::npos) return path;
    const std::string name = existing.substr(cut + 1);
    rest = rest.empty() ? name : name + "/" + rest;
    existing.resize(cut == 0 ? 1 : cut);
  }
}

bool IsInside(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

}  // namespace

bool NameLessNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char ca = LowerAscii(a[i]);
    const char cb = LowerAscii(b[i]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> ListDirectorySorted(const std::string& diskFolder) {
  std::vector<std::string> names;
  DIR* const folder = opendir(diskFolder.empty() ? "." : diskFolder.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(folder);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameLessNoCase(a, b); });
  return names;
}

PathRefusalListener& ThePathRefusalListener() {
  return *gRefusalListener.load();
}

PathRefusalListener* InstallPathRefusalListener(PathRefusalListener* listener) {
  return gRefusalListener.exchange(listener != nullptr ? listener : &gIgnoreRefusals);
}

void PathResolver::SetRoots(const std::vector<std::string>& roots) {
  std::vector<std::string> normalized;
  normalized.reserve(roots.size());
  for (const std::string& root : roots) normalized.push_back(CanonicalRoot(root));
  std::lock_guard<std::mutex> lock(mutex_);
  roots_ = std::make_shared<const std::vector<std::string>>(std::move(normalized));
  names_.clear();
  listings_.Clear();
}

std::vector<std::string> PathResolver::Roots() const {
  return *RootsSnapshot();
}

std::shared_ptr<const std::vector<std::string>> PathResolver::RootsSnapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return roots_;
}

void PathResolver::ForgetCachedNames() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.clear();
  }
  listings_.Clear();
}

void PathResolver::TakeChangeNotices() const {
  if (tBatchResolver != this) listings_.TakeChangeNotices();
}

DiskLookupBatch::DiskLookupBatch(const PathResolver& resolver) : previous_(tBatchResolver) {
  resolver.TakeChangeNotices();
  // A nested batch of the same resolver keeps the outer one's answers.
  if (previous_ != &resolver) ForgetBatchFolders();
  tBatchResolver = &resolver;
}

DiskLookupBatch::~DiskLookupBatch() {
  if (previous_ != tBatchResolver) ForgetBatchFolders();
  tBatchResolver = previous_;
}

void PathResolver::Remember(const std::string& key, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (names_.size() >= kMaxCachedNames) names_.clear();
  names_[key] = name;
}

// The name's letter case on disk inside the folder, or empty when no entry
// matches. Several entries that differ only in case: the first in listing
// order wins, the same on every machine.
std::string PathResolver::FindOnDisk(const std::string& folder, const std::string& name) const {
  const std::string key = folder + '\0' + LowerAsciiCopy(name);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(key);
    if (found != names_.end() && ExistsOnDisk(Join(folder, found->second))) return found->second;
  }
  for (const std::string& entry : ListDirectorySorted(folder)) {
    if (EqualNoCase(entry, name)) {
      Remember(key, entry);
      return entry;
    }
  }
  return {};
}

std::optional<std::string> PathResolver::Resolve(std::string_view enginePath) const {
  std::optional<ResolvedDiskPath> resolved = Lookup(enginePath);
  if (!resolved) return std::nullopt;
  return std::move(resolved->path);
}

std::optional<ResolvedDiskPath> PathResolver::Lookup(std::string_view enginePath) const {
  if (tBatchResolver != this) return LookUpFresh(enginePath);
  const std::shared_ptr<const std::vector<std::string>> roots = RootsSnapshot();
  if (tBatchFolders.roots != roots) {
    ForgetBatchFolders();
    tBatchFolders.roots = roots;
  }
  // A plain name in a folder found a moment ago: only the name is looked up.
  const size_t cut = enginePath.find_last_of("\\/");
  if (cut == std::string_view::npos || cut == 0) return LookUpFresh(enginePath);
  const std::string_view folderPath = enginePath.substr(0, cut);
  const std::string_view name = enginePath.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." ||
      name.find('\0') != std::string_view::npos) {
    return LookUpFresh(enginePath);
  }
  for (const BatchFolders::Folder& folder : tBatchFolders.recent) {
    // The folder as asked, or its disk form (the file layer opens a file by
    // the disk path it was given for it).
    if (folder.enginePath.empty() ||
        (folder.enginePath != folderPath && folder.diskPath != folderPath)) {
      continue;
    }
    std::string path = folder.diskPath;
    const DirectoryListingCache::Walk walk = listings_.WalkDown(path, {name});
    if (walk.stop == DirectoryListingCache::Presence::Absent) {
      path.push_back('/');
      path.append(name);
      return ResolvedDiskPath{std::move(path), DiskPresence::Absent};
    }
    if (walk.stop == DirectoryListingCache::Presence::Present && !walk.passedLink) {
      return ResolvedDiskPath{std::move(path), DiskPresence::Present};
    }
    break;
  }
  bool folderListed = false;
  std::optional<ResolvedDiskPath> found = LookUpFresh(enginePath, &folderListed);
  if (found && folderListed) {
    BatchFolders::Folder& slot = tBatchFolders.recent[tBatchFolders.next];
    tBatchFolders.next = (tBatchFolders.next + 1) % tBatchFolders.recent.size();
    slot.enginePath.assign(folderPath);
    slot.diskPath.assign(found->path, 0, found->path.rfind('/'));
  }
  return found;
}

DiskPresence PathResolver::PresenceInRecentFolder(std::string_view folderEnginePath,
                                                  std::string_view name) const {
  DiskPresence presence = DiskPresence::Unknown;
  PresenceInRecentFolder(folderEnginePath, std::span<const std::string_view>(&name, 1),
                         std::span<DiskPresence>(&presence, 1));
  return presence;
}

void PathResolver::PresenceInRecentFolder(std::string_view folderEnginePath,
                                          std::span<const std::string_view> names,
                                          std::span<DiskPresence> presence) const {
  for (DiskPresence& each : presence) each = DiskPresence::Unknown;
  if (tBatchResolver != this || tBatchFolders.roots != RootsSnapshot()) return;
  for (const BatchFolders::Folder& folder : tBatchFolders.recent) {
    if (folder.enginePath.empty() ||
        (folder.enginePath != folderEnginePath && folder.diskPath != folderEnginePath)) {
      continue;
    }
    constexpr size_t kMostNames = 16;
    std::array<DirectoryListingCache::Walk, kMostNames> walks;
    const size_t count = std::min({names.size(), presence.size(), kMostNames});
    listings_.FindNames(folder.diskPath, names.first(count), std::span(walks).first(count));
    for (size_t i = 0; i < count; ++i) {
      // Only a plain name of the folder is answered.
      bool plain = true;
      for (const char c : names[i]) plain = plain && c != '\\' && c != '/' && c != '\0';
      if (!plain) continue;
      if (walks[i].stop == DirectoryListingCache::Presence::Absent) {
        presence[i] = DiskPresence::Absent;
      } else if (walks[i].stop == DirectoryListingCache::Presence::Present && !walks[i].passedLink) {
        presence[i] = DiskPresence::Present;
      }
    }
    return;
  }
}

std::optional<ResolvedDiskPath> PathResolver::LookUpFresh(std::string_view enginePath,
                                                          bool* folderListed) const {
  if (enginePath.empty()) return std::nullopt;
  if (enginePath.find('\0') != std::string_view::npos)
    return Refuse(enginePath, "holds a zero byte");
  std::string path(enginePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[0] == '/' && path[1] == '/')
    return Refuse(enginePath, "is a network path");
  if (path.size() >= 2 && path[1] == ':') return Refuse(enginePath, "names a drive");
  const bool absolute = path[0] == '/';

  std::vector<std::string_view> parts;
  parts.reserve(16);
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + begin, end - begin);
    if (part == "..") {
      if (parts.empty()) return Refuse(enginePath, "climbs above its folder");
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }

  TakeChangeNotices();
  const std::shared_ptr<const std::vector<std::string>> roots = RootsSnapshot();
  ResolvedDiskPath result;
  std::string& resolved = result.path;
  resolved.reserve(path.size() + (roots->empty() ? 0 : roots->front().size()) + 1);
  resolved = absolute ? "/" : (roots->empty() ? "" : roots->front());

  // As far as the kept folder listings answer, no disk access is needed;
  // the path is then canonical as written (roots are canonical) unless a
  // link was passed, and whether the entry exists is known.
  const DirectoryListingCache::Walk walk = listings_.WalkDown(resolved, parts);
  bool searching = walk.stop != DirectoryListingCache::Presence::Absent;
  const bool fromListings = walk.stop != DirectoryListingCache::Presence::Unknown;
  if (fromListings && !walk.passedLink && !parts.empty()) {
    result.presence = searching ? DiskPresence::Present : DiskPresence::Absent;
    // The listings found every folder down to the last name.
    if (folderListed != nullptr) *folderListed = walk.found + 1 >= parts.size();
  }
  for (size_t i = walk.found; i < parts.size(); ++i) {
    std::string name(parts[i]);
    if (searching && !ExistsOnDisk(Join(resolved, name))) {
      const std::string onDisk = FindOnDisk(resolved, name);
      if (onDisk.empty()) {
        searching = false;
      } else {
        name = onDisk;
      }
    }
    resolved = Join(resolved, name);
  }
  if (resolved.empty()) resolved = ".";

  if (!roots->empty()) {
    // Checked on the canonical form: a symbolic link below a root that leads
    // out of every root is as much an escape as "..". A path answered from
    // the listings without passing a link is canonical already.
    const std::string canonical =
        fromListings && !walk.passedLink ? resolved : CanonicalPath(resolved);
    const bool inside = std::any_of(roots->begin(), roots->end(), [&](const std::string& root) {
      return IsInside(canonical, root);
    });
    if (!inside) {
      return Refuse(enginePath,
                    absolute ? "lies outside the data folders" : "leads out of the data folders");
    }
  }
  return result;
}

std::optional<std::string> PathResolver::ResolveRelative(std::string_view enginePath) const {
  if (!enginePath.empty() && (enginePath[0] == '/' || enginePath[0] == '\\')) {
    return Refuse(enginePath, "is absolute where only relative paths are taken");
  }
  return Resolve(enginePath);
}

PathResolver& DiskPaths() {
  static PathResolver resolver;
  return resolver;
}

std::string DisplayPath(std::string_view enginePath) {
  std::string shown(enginePath);
  for (char& c : shown) {
    if (c == '\\') c = kPathSeparator;
  }
  return shown;
}

}  // namespace platform

// Resolves arbitrary engine paths against a data folder that holds a
// symbolic link leading out of it and one leading back in. Whatever the
// path, an accepted one must lie inside the data folder once every link is
// followed, and whether it exists must be told right when it is told.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "platform/path_resolver.h"

namespace path_resolver_fuzz {

namespace {

// The canonical data folder.
std::string MakeDataFolder() {
  std::string base = "/tmp/vorn-path-fuzz-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) abort();
  namespace fs = std::filesystem;
  fs::create_directories(base + "/data/Sub/Deeper");
  fs::create_directories(base + "/outside");
  fs::create_directory_symlink(base + "/outside", base + "/data/escape");
  fs::create_directory_symlink(base + "/data/Sub", base + "/data/Inside");
  fs::create_directory_symlink("../../outside", base + "/data/Sub/up");
  return fs::canonical(base + "/data").string();
}

bool InsideRoot(const std::string& path, const std::string& root) {
  // Follow every link of the part that exists.
  std::string existing = path;
  std::string rest;
  char buffer[PATH_MAX];
  while (realpath(existing.c_str(), buffer) == nullptr) {
    const size_t cut = existing.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return false;
    rest = existing.substr(cut) + rest;
    existing.resize(cut);
  }
  const std::string canonical = std::string(buffer) + rest;
  return canonical == root || canonical.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(path_resolver_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const std::string root = MakeDataFolder();
  static platform::PathResolver resolver;
  static const bool configured = [] {
    resolver.SetRoots({root});
    return true;
  }();
  (void)configured;
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  for (const std::optional<std::string>& resolved :
       {resolver.Resolve(path), resolver.ResolveRelative(path)}) {
    if (resolved && !InsideRoot(*resolved, root)) abort();
  }
  // Nothing changes on disk here: what the kept listings say exists must.
  if (const std::optional<platform::ResolvedDiskPath> found = resolver.Lookup(path)) {
    struct stat status;
    const bool exists = lstat(found->path.c_str(), &status) == 0;
    if (found->presence == platform::DiskPresence::Present && !exists) abort();
    if (found->presence == platform::DiskPresence::Absent && exists) abort();
  }
  return 0;
}

}  // namespace path_resolver_fuzz

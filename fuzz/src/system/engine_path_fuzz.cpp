// Runs arbitrary text as an engine path through the path rules and through a
// file system whose data folder is a fresh temporary folder: no path, however
// written, may resolve outside that folder, and searches and lookups must
// neither crash nor leave it. The text before the first zero byte is the
// path; the rest is a wildcard pattern tried against it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/strings/text_match.h"
#include "fuzz/support/fuzz_entry.h"
#include "platform/path_resolver.h"
#include "src/system/engine_path.h"
#include "src/system/file_system_posix.h"
#include "src/system/wildcard.h"

namespace engine_path_fuzz {

namespace {

struct Sandbox {
  Sandbox() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorn-path-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = std::filesystem::canonical(pattern).string();
    std::filesystem::create_directories(root + "/data/sub");
    std::filesystem::create_directories(root + "/saves");
    std::ofstream(root + "/data/sub/File.txt") << "x";
    std::ofstream(root + "/saves/slot.sav") << "y";
    platform::DiskPaths().SetRoots({root});
    fileSystem.AddPath((root + "/data").c_str(), 0, "data", 1, 0);
    fileSystem.AddPath((root + "/saves").c_str(), 0, "saves", 2, 0);
    fileSystem.AddFileSystem(nullptr, "", 0, "", 2001, 0);
  }

  ~Sandbox() {
    platform::DiskPaths().SetRoots({});
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  bool Inside(const std::string& path) const {
    return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
  }

  std::string root;
  zrn::IFileSystemPosix fileSystem{false};
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(engine_path_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Sandbox sandbox;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string path = input.substr(0, input.find('\0'));
  const std::string pattern =
      path.size() < input.size() ? input.substr(path.size() + 1) : std::string();

  const zrn::EnginePath parsed = zrn::ClassifyEnginePath(path);
  if (parsed.rest.size() > path.size()) std::abort();
  if (const std::optional<std::string> joined = zrn::JoinMountPath("mount", parsed.rest)) {
    if (!StaysBelowStart(*joined) || joined->compare(0, 5, "mount") != 0) std::abort();
  }
  zrn::MatchWildcard(path.c_str(), pattern.c_str());

  std::string physical;
  if (sandbox.fileSystem.ResolvePath(path.c_str(), physical, false) && !sandbox.Inside(physical))
    std::abort();
  sandbox.fileSystem.FileExist(path.c_str(), 3, -1);
  if (zrn::VFile* const file = sandbox.fileSystem.OpenFile(path.c_str(), zrn::kFileOpenRead))
    file->Close();
  zrn::FindData found;
  if (zrn::VFindFile* const search = sandbox.fileSystem.FindFile(path.c_str(), found, 2, -1))
    search->Close();
  std::string virtualPath;
  sandbox.fileSystem.MakeVirtualPath(path.c_str(), virtualPath);
  return 0;
}

}  // namespace engine_path_fuzz

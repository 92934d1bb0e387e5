// Arbitrary path texts and open modes through the script path rule, then
// through the file system's own reading of the path in a sandbox with a
// profile and a saves folder. A path the rule allows must never be one the
// file system takes as a disk path (nor one rooted after a "$name:" prefix),
// and a path allowed for writing must resolve below the profile or saves
// folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "src/script/vm/script_path_rule.h"
#include "src/system/engine_path.h"
#include "src/system/file_system_posix.h"

namespace script_path_fuzz {

namespace {

using namespace zrn;

struct Sandbox {
  std::filesystem::path root;
  std::filesystem::path profile;
  std::filesystem::path saves;
  IFileSystemPosix fileSystem{false};

  Sandbox() {
    root = std::filesystem::temp_directory_path() /
           ("script_path_fuzz_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    profile = root / "profile";
    saves = root / "saves";
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(profile);
    std::filesystem::create_directories(saves);
    fileSystem.AddPath((root / "data").string().c_str(), 0, "data", 1, 0);
    fileSystem.AddPath(profile.string().c_str(), 1, "profile", 1900, 0);
    fileSystem.AddPath(saves.string().c_str(), 1, "saves", 1901, 0);
  }
};

Sandbox& TheSandbox() {
  static Sandbox* sandbox = new Sandbox();
  return *sandbox;
}

bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(script_path_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr uint32_t kModes[] = {kScriptFileRead, kScriptFileWrite, kScriptFileAppend, 0, 2};
  const uint32_t mode = kModes[data[0] % std::size(kModes)];
  const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  if (path.find('\0') != std::string::npos) return 0;
  if (!IsScriptPathAllowed(path.c_str(), mode)) return 0;

  const EnginePath parsed = ClassifyEnginePath(path);
  if (parsed.kind == EnginePathKind::Physical) std::abort();
  // After a prefix the file system joins the rest below the mount: a rest
  // that is rooted (a separator or a drive first) must never get there. A
  // leading "." there is only the start of a file name.
  if (parsed.kind == EnginePathKind::Prefixed && !parsed.rest.empty() &&
      parsed.rest.front() != '.' &&
      ClassifyEnginePath(parsed.rest).kind == EnginePathKind::Physical) {
    std::abort();
  }
  if (mode == kScriptFileRead) return 0;

  Sandbox& sandbox = TheSandbox();
  std::string physical;
  if (!sandbox.fileSystem.ResolvePath(path.c_str(), physical, false)) return 0;
  const std::filesystem::path resolved(WithSlashes(physical));
  if (!IsBelow(resolved, sandbox.profile) && !IsBelow(resolved, sandbox.saves)) std::abort();
  return 0;
}

}  // namespace script_path_fuzz

/*
 * Deletes a folder's contents after checking that the path names a folder below the data roots.
 * The engine path is first resolved to a disk path, and that result, not the caller's text, is
 * compared with the roots and then deleted. A refusal is logged and touches nothing.
 */
#include "missions/folder_deletion.h"

#include <filesystem>
#include <optional>

#include "core/diagnostics.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Makes spellings comparable: "data/saves/" and "data/x/../saves" both become "data/saves", while
// a root path keeps its slash.
std::filesystem::path Normal(const std::string& path) {
  std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
  if (normal.has_filename() || normal == normal.root_path()) return normal;
  return normal.parent_path();
}

// The top of the file system, the working folder or a configured root is
// never emptied as a whole.
bool IsDataRoot(const std::string& diskPath) {
  const std::filesystem::path path = Normal(diskPath);
  if (path == path.root_path() || path == "." || path.empty()) return true;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // A path that cannot be made absolute counts as a root and is refused.
  if (error || absolute == Normal(platform::CurrentFolder())) return true;
  for (const std::string& root : platform::DiskPaths().Roots()) {
    if (absolute == Normal(std::filesystem::absolute(root, error).string())) return true;
  }
  return false;
}

}  // namespace

bool DeleteDirectoryFiles(const std::string& folder, bool removeFolder) {
  if (folder.empty() || folder == "/" || folder == "\\") {
    LstF("Folder deletion refused: \"%s\" names no folder of its own", folder.c_str());
    return false;
  }
  const std::optional<std::string> disk = platform::DiskPaths().Resolve(folder);
  if (!disk || IsDataRoot(*disk)) {
    LstF("Folder deletion refused: %s lies outside the data folders or is one of them",
         folder.c_str());
    return false;
  }
  return platform::DeleteFolderContents(*disk, removeFolder);
}

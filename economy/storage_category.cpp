/*
 * Sets up the table of storage categories and derives their file paths from the storage root, the
 * rotation step and the name. The paths stay empty until UpdatePath has been given a root; from
 * then on Advance moves a rotated category to its next copy folder and refreshes the current path.
 * The free functions build the root, move a whole storage set aside and name the text output
 * files.
 */
#include "economy/storage_category.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "core/diagnostics.h"
#include "economy/mission_paths.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"
#include "src/system/file_info.h"

std::array<WRStorageCategory, WRStorageCategory::kCount> DefaultStorageCategories() {
  struct Row {
    const char* name;
    const char* label;
    int32_t version;
  };
  // The position of a row becomes the category's index, so the order matters. The row count has to
  // match kCount: a missing row would leave a null name for the string assignment below.
  static constexpr std::array<Row, WRStorageCategory::kCount> kRows = {{
      {"base", "STORAGE_BASE", 2},
      {"core", "STORAGE_CORE", 5},
      {"types", "STORAGE_TYPES", 18},
      {"events", "STORAGE_EVENTS", 18},
      {"dynamic", "STORAGE_DYNAMIC", 26},
      {"static", "STORAGE_STATIC", 24},
      {"animals", "STORAGE_ANIMALS", 9},
      {"zombies", "STORAGE_ZOMBIES", 9},
      {"vehicles", "STORAGE_VEHICLES", 12},
      {"wrecks", "STORAGE_WRECKS", 9},
      {"containers", "STORAGE_CONTAINERS", 10},
      {"randoms", "STORAGE_RANDOMS", 5},
      {"custom", "STORAGE_CUSTOM", 5},
      {"building", "STORAGE_BUILDING", 5},
      {"door", "STORAGE_DOOR", 3},
      {"player", "STORAGE_PLAYER", 4},
      {"lmap", "Loot Map", 0},
  }};
  std::array<WRStorageCategory, WRStorageCategory::kCount> categories;
  for (size_t i = 0; i < categories.size(); ++i) {
    categories[i].index = static_cast<int32_t>(i);
    categories[i].name = kRows[i].name;
    categories[i].label = kRows[i].label;
    categories[i].version = kRows[i].version;
    // Only the base file is kept without copies.
    categories[i].rotated = i != 0;
  }
  return categories;
}

namespace {

std::string Formatted(const char* format, ...) VORN_PRINTF(1, 2);

// The result is cut at 1023 characters, the buffer less its terminator.
std::string Formatted(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

void WRStorageCategory::UpdatePath(std::string_view storageRoot) {
  root = storageRoot;
  UpdatePath();
}

void WRStorageCategory::UpdatePath() {
  currentFilePath = PathOfCopy(rotationStep, -1);
}

// Nothing is put between root and the rest, so root has to end in a separator. With step 1,
// "types" gives "001\types.bin" below the root, and "001\types_007.bin" for cell 7; "base", not
// rotated, gives "base.bin" whatever the step.
std::string WRStorageCategory::PathOfCopy(int32_t step, int32_t cell) const {
  if (root.empty()) return {};
  if (rotated) {
    return cell < 0 ? Formatted("%s%03d\\%s.bin", root.c_str(), step, name.c_str())
                    : Formatted("%s%03d\\%s_%03d.bin", root.c_str(), step, name.c_str(), cell);
  }
  return cell < 0 ? Formatted("%s%s.bin", root.c_str(), name.c_str())
                  : Formatted("%s%s_%03d.bin", root.c_str(), name.c_str(), cell);
}

// The reference is to a member that later calls overwrite, so a caller that needs the path longer
// has to copy it. Advance does not touch the area path: it names the old copy folder until a call
// with recompute.
const std::string& WRStorageCategory::GetPath(int32_t cell, bool recompute) {
  if (cell < 0) return currentFilePath;
  if (recompute) currentAreaPath = PathOfCopy(rotationStep, cell);
  return currentAreaPath;
}

// With a loot history of 3 the step runs 0, 1, 2, 0; with 1 or less it stays at 0.
void WRStorageCategory::Advance(int32_t lootHistory) {
  if (!rotated) return;
  ++rotationStep;
  if (rotationStep >= lootHistory) rotationStep = 0;
  UpdatePath();
}

bool WRStorageCategory::CreateFolders(int32_t lootHistory) const {
  if (!rotated) return true;
  if (root.empty()) return false;
  bool all = true;
  for (int32_t copy = 0; copy < lootHistory; ++copy) {
    const std::optional<std::string> disk =
        platform::DiskPaths().Resolve(Formatted("%s%03d\\", root.c_str(), copy));
    // The previous result comes last, so that one failure does not keep the remaining folders from
    // being created.
    all = disk && platform::CreateFolderPath(*disk) && all;
  }
  return all;
}

std::string StorageRoot(int32_t instanceId) {
  const std::string mission = MissionFolderName();
  if (mission.empty()) return {};
  return Formatted("storage_%d\\%s", instanceId, mission.c_str());
}

std::string MoveStorageSetAside(std::string_view storageRoot) {
  // Trailing separators are dropped so that the stamp extends the folder's own name instead of
  // naming something inside it.
  std::string folder(storageRoot);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.empty()) return {};
  const std::optional<std::string> from = platform::DiskPaths().Resolve(folder);
  if (!from) return {};
  const zrn::DateTime now = zrn::GetSystemTimeNow();
  const std::string stamp = Formatted("-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                                      now.hour, now.minute, now.second);
  // Two moves within a second get a number after the time.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The first try has the bare stamp, the later ones "-1" to "-99"; when all are taken the
    // result is empty.
    const std::string aside =
        folder + stamp + (attempt == 0 ? std::string() : Formatted("-%d", attempt));
    const std::optional<std::string> to = platform::DiskPaths().Resolve(aside);
    if (!to) return {};
    if (platform::FolderExists(*to) || platform::FileExists(*to)) continue;
    // Only a taken name leads to another try; a failed rename ends the search. The result is the
    // engine path, not the resolved one.
    return platform::RenameWithoutReplacing(*from, *to) ? aside : std::string();
  }
  return {};
}

std::string StorageTextFilePath(std::string_view root, std::string_view subFolder,
                                std::string_view name, std::string_view extension,
                                int32_t sequence) {
  std::string path(root);
  if (!subFolder.empty()) {
    path += subFolder;
    path += '\\';
  }
  path += name;
  // Four digits are a minimum: 7 gives "_0007", 12345 gives "_12345".
  if (sequence >= 0) path += Formatted("_%04d", sequence);
  path += '.';
  path += extension;
  return path;
}

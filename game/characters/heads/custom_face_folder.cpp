/*
 * Works out which folder holds a player's custom files and lets another provider replace that
 * choice at run time. Callers go through CurrentCustomFaceFolders, which returns the installed
 * provider or the built-in one; the built-in one joins the local app data folder, "players/" and
 * the escaped id.
 */
#include "game/characters/heads/custom_face_folder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/user_folders.h"

namespace custom_face_folder {
namespace {

const CustomFaceFolders gUserDataFolders;
// Not owned: an installed object must outlive every reference CurrentCustomFaceFolders gave out.
std::atomic<const CustomFaceFolders*> gInstalledFolders{nullptr};

// The error_code overload makes a failed look-up read as "no folder" instead of throwing.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace
}  // namespace custom_face_folder

std::string PlayerFaceFolderBelow(const std::string& root, std::string_view playerId) {
  std::string base = root;
  if (!base.empty() && base.back() != '/') base.push_back('/');
  base += "players/";
  // The escaping leaves no separator and no dot: the id cannot climb out.
  const std::string escaped = EncodeFileName(playerId);
  std::string lower = escaped;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string folder = base + lower + "/";
  const std::string asGiven = base + escaped + "/";
  // The disk is only asked when the two spellings differ. If neither folder exists the lower-cased
  // path is returned, so a result need not exist.
  if (folder != asGiven && !custom_face_folder::IsFolder(folder) && custom_face_folder::IsFolder(asGiven)) {
    return asGiven;
  }
  return folder;
}

std::string CustomFaceFolders::PlayerFolder(std::string_view playerId) const {
  if (playerId.empty()) return std::string();
  std::string root;
  if (!GetLocalAppDataFolder(root)) return std::string();
  return PlayerFaceFolderBelow(root, playerId);
}

const CustomFaceFolders& CurrentCustomFaceFolders() {
  const CustomFaceFolders* const installed = custom_face_folder::gInstalledFolders.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : custom_face_folder::gUserDataFolders;
}

const CustomFaceFolders* InstallCustomFaceFolders(const CustomFaceFolders* folders) {
  return custom_face_folder::gInstalledFolders.exchange(folders, std::memory_order_acq_rel);
}

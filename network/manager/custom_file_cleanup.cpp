#include "network/manager/custom_file_cleanup.h"

#include <filesystem>
#include <system_error>

#include "app/user_folders.h"
#include "core/diagnostics.h"

std::string PlayerCopiesFolder(const std::string& userDataFolder, const std::string& playerName) {
  // The escaping keeps only letters, digits and a few marks: no separator,
  // dot or drive colon survives it, so the name stays one folder deep.
  const std::string escaped = EncodeFileName(playerName);
  if (escaped.empty()) return {};
  const std::filesystem::path root = userDataFolder.empty() ? "." : userDataFolder;
  return (root / "players" / escaped).string();
}

int DeletePlayersCustomFiles(const std::string& userDataFolder,
                             std::span<const std::string> playerNames) {
  int removed = 0;
  for (const std::string& name : playerNames) {
    const std::string folder = PlayerCopiesFolder(userDataFolder, name);
    if (folder.empty()) continue;
    std::error_code error;
    // Only a real folder goes: a link in its place may point anywhere.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) continue;
    std::filesystem::remove_all(folder, error);
    if (error) {
      LstF("Custom files of %s could not be deleted: %s", EncodeFileName(name).c_str(),
           error.message().c_str());
      continue;
    }
    ++removed;
  }
  return removed;
}

// The player's profile variables: the profile namespace and the central
// economy's character id, read back from the file the profile's save wrote.

#include <string>

#include "app/product_file.h"
#include "app/startup_data.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "world/world.h"
#include "world/world_economy.h"

namespace {

constexpr int32_t kNoCharacterId = -1;

std::string ProfileVariablesFileName(const std::string& playerName) {
  // Without a profiles folder there is no file.
  const std::string folder = GetUserDirectory(playerName);
  if (folder.empty()) return {};
  return folder + "/profile.vars." + TheProductValues().extensionProfile;
}

}  // namespace

void World::LoadProfileVariables() {
  LoadProfileVariablesFrom(ProfileVariablesFileName(CurrentProfileName()));
}

bool World::SaveProfileVariables() {
  return SaveProfileVariablesTo(ProfileVariablesFileName(CurrentProfileName()));
}

bool World::SaveProfileVariablesTo(const std::string& fileName) {
  if (fileName.empty()) return false;
  constexpr int32_t kProfileVariablesVersion = 2;
  ParamArchiveSave archive(kProfileVariablesVersion);
  archive.SetParam(&GlobalGameState(), 0);
  GameDataNamespace* const profile = profileNamespace_.Get();
  if (profile != nullptr && profile->SerializeVariables(archive, "ProfileVariables") != LSOK) {
    ParamArchive::ClearErrorContext();
    return false;
  }
  // Always written: -1 (no character yet) is not taken on load.
  int32_t characterId = TheWorldEconomy().CharacterId();
  archive.SerializeInt("charid", characterId, 0);
  ParamArchive::ClearErrorContext();
  // The file is written beside the old one and takes its place only whole.
  if (archive.SaveFile(fileName.c_str())) return true;
  LstF("Cannot save the profile variables to %s", fileName.c_str());
  return false;
}

void World::LoadProfileVariablesFrom(const std::string& fileName) {
  // 1.
  GameDataNamespace* const profile = profileNamespace_.Get();
  if (profile != nullptr) profile->Reset();
  // 3. A file that cannot be read leaves the namespace empty.
  ParamArchiveLoad archive;
  if (!archive.LoadFile(fileName.c_str())) return;
  archive.SetParam(&GlobalGameState(), 0);
  if (profile != nullptr) {
    for (int pass = 1; pass <= 2; ++pass) {
      archive.SetPass(pass);
      if (profile->SerializeVariables(archive, "ProfileVariables") != LSOK) {
        profile->Reset();
        break;
      }
    }
  }
  int32_t characterId = kNoCharacterId;
  archive.SetPass(1);
  if (archive.SerializeInt("charid", characterId, 0) != LSOK) characterId = kNoCharacterId;
  ParamArchive::ClearErrorContext();
  // 4.
  if (characterId != kNoCharacterId) TheWorldEconomy().SetCharacterId(characterId);
}

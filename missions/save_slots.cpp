/*
 * Names, locates and deletes the save files of the current mission and decides whether saving is
 * allowed. File names come from the slot type alone; the directory is built from the mission's
 * location record, and both deletions ask GetSaveDirectory for it and take an empty answer as
 * nothing to delete. The saving rule works on a SavingState snapshot, so it can be evaluated
 * without a World. The one state kept here is the exit-save flag.
 */
#include "missions/save_slots.h"

#include <array>
#include <vector>

#include "app/product_file.h"
#include "banks/streams/file_helpers.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/mission_location.h"
#include "entities/entity.h"
#include "platform/file_system.h"
#include "world/world.h"

namespace {

// Indexed by SaveGameType, so the order must match that enumeration. Each prefix ends with a dot,
// which GetRolesFileName relies on.
constexpr std::array<const char*, kSaveGameTypeCount> kSlotPrefixes = {
    "autosave.", "save.", "continue.", "save2.", "save3.", "save4.", "save5.", "save6."};
constexpr size_t kMaxFolderNameLength = 255;

bool exitSaveDone = false;

bool IsSlotType(int32_t type) { return type >= 0 && type < kSaveGameTypeCount; }

// Save folders are named after missions, worlds and parameter files, which
// come from votes and mission data: a name that could leave its folder or
// name a drive is refused, never repaired.
bool IsSafeFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxFolderNameLength) return false;
  for (const char c : name) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as control characters.
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The backslash-separated folders of a path; empty parts (doubled or
// leading separators) are skipped.
void AppendFolders(const std::string& path, std::vector<std::string>& folders) {
  // Both slash kinds separate: "a\\b/c" gives a, b and c. When no separator is left, end becomes
  // the path's size and start moves past it, which ends the loop.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
}

// A path ending in a separator gives an empty name, which IsSafeFolderName later refuses.
std::string AfterLastSeparator(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The save directory's folders below the user folder; false when there is
// none.
bool SaveFolders(std::vector<std::string>& folders) {
  const MissionLocationRecord& mission = CurrentMissionLocation();
  // Missions with a parameter file are saved under that file's name; their directory and mission
  // name play no part.
  if (!mission.missionParameters.empty()) {
    folders = {"Saved", AfterLastSeparator(mission.missionParameters)};
    return true;
  }
  if (mission.userMission) {
    if (mission.missionName.empty()) return false;
    folders = {"UserSaved"};
  } else {
    folders = {"Saved"};
    AppendFolders(mission.directory, folders);
  }
  AppendFolders(mission.subdirectory, folders);
  // Added as one element rather than split, for example "demo.island", so a separator inside
  // either name makes the folder check refuse it instead of adding a level.
  folders.push_back(mission.missionName + "." + mission.worldName);
  return true;
}

bool DeleteInSaveDirectory(const std::string& directory, const std::string& name) {
  return DeleteFileIfExists((directory + name).c_str());
}

}  // namespace

std::string GetSaveFileName(int32_t type) {
  if (!IsSlotType(type)) {
    ErrF("%s", "Save game type");
    return {};
  }
  return std::string(kSlotPrefixes[type]) + GetExtensionSave();
}

std::string GetSaveGameName(int32_t type) { return GetSaveFileName(type); }

std::string GetMultiplayerSaveFileName(int32_t type) {
  const std::string name = GetSaveFileName(type);
  // Keeps the empty result of a bad type empty instead of turning it into a file called "mp".
  return name.empty() ? name : "mp" + name;
}

std::string GetRolesFileName(int32_t type) {
  if (!IsSlotType(type)) {
    ErrF("%s", "Save game type");
    return {};
  }
  std::string prefix = kSlotPrefixes[type];
  // Drops the trailing dot, so "save2." becomes "save2" and then "save2.roles" plus the extension.
  prefix.pop_back();
  return prefix + ".roles" + GetExtensionSave();
}

std::string GetSaveDirectory() {
  const std::string user = GetCurrentUserDirectory();
  // Folders are only ever made below the user folder.
  if (user.empty()) return {};
  std::vector<std::string> folders;
  if (!SaveFolders(folders)) return {};
  std::string directory = user;
  for (const std::string& folder : folders) {
    // Every name is checked before the first folder is created, so a refused path leaves nothing
    // behind on disk.
    if (!IsSafeFolderName(folder)) {
      LstF("Save folder refused: %s", folder.c_str());
      return {};
    }
    directory += folder + "\\";
  }
  // Cuts the last character, as the user directory is expected to end with a separator; the folder
  // names are appended to it directly above.
  const std::string base = user.substr(0, user.size() - 1);
  if (!platform::CreateFolderPath(base) || !platform::CreateFoldersBelow(base, folders)) {
    LstF("Cannot create the save folder %s", directory.c_str());
    return {};
  }
  return directory;
}

bool DeleteSaveGames() {
  const std::string directory = GetSaveDirectory();
  if (directory.empty()) return true;
  bool allGone = true;
  for (const char* prefix : {"", "mp"}) {
    for (int32_t type = 0; type < kSaveGameTypeCount; ++type) {
      // The &= always evaluates its right side, where && would skip the remaining deletions after
      // the first failure.
      allGone &= DeleteInSaveDirectory(directory, prefix + GetSaveFileName(type));
    }
  }
  for (int32_t type = 0; type < kSaveGameTypeCount; ++type) {
    allGone &= DeleteInSaveDirectory(directory, GetRolesFileName(type));
  }
  allGone &= DeleteInSaveDirectory(directory, "weapons.cfg");
  return allGone;
}

bool DeleteWeaponsFile() {
  const std::string directory = GetSaveDirectory();
  return directory.empty() || DeleteInSaveDirectory(directory, "weapons.cfg");
}

bool IsSavingAllowed(const SavingState& state) {
  if (!state.savingEnabled) return false;
  if (state.gameMode == 0) return false;
  if (!state.missionParameters.empty()) return false;
  if (state.missionName.empty()) return false;
  // Damage of 1.0 or more counts as dead even when the destroyed flag is not set.
  if (!state.hasRealPlayer || state.realPlayerDestroyed || state.realPlayerDamage >= 1.0f)
    return false;
  if (state.endMode != 0) return false;
  // Only an explicit 0 forbids saving; an absent entry stays at -1 and allows it.
  return state.descriptionSaving != 0;
}

SavingState CurrentSavingState() {
  SavingState state;
  const World* const world = GetWorld();
  // The defaults have savingEnabled false, so the rule refuses them at its first test.
  if (world == nullptr) return state;
  state.savingEnabled = world->SavingEnabled();
  state.gameMode = world->Mode();
  state.endMode = world->EndMode();
  if (const Entity* const player = world->GetRealPlayer()) {
    state.hasRealPlayer = true;
    state.realPlayerDestroyed = player->IsDestroyedFlag();
    state.realPlayerDamage = player->GetDamage();
  }
  const MissionLocationRecord& mission = CurrentMissionLocation();
  state.missionParameters = mission.missionParameters;
  state.missionName = mission.missionName;
  // The entry is reduced to 0 or 1, which keeps -1 free to mean absent.
  if (const ParamEntryPtr saving = CurrentMissionDescription().FindEntry("saving"))
    state.descriptionSaving = saving->GetBool() ? 1 : 0;
  return state;
}

bool IsSavingAllowed() { return IsSavingAllowed(CurrentSavingState()); }

bool CanSaveGame() { return IsSavingAllowed(); }

bool QuitSaveCheck(const SavingState& state) {
  // While saving is refused the flag stays clear, so a later quit can still set it. Once set, it
  // holds until ResetExitSave.
  if (!IsSavingAllowed(state) || exitSaveDone) return true;
  exitSaveDone = true;
  return true;
}

bool QuitSaveCheck() { return QuitSaveCheck(CurrentSavingState()); }

bool ExitSaveDone() { return exitSaveDone; }

void ResetExitSave() { exitSaveDone = false; }

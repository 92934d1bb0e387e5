#pragma once
// Save slots: the current mission's save directory below the current
// profile's user folder, the eight slot files with their multiplayer twins
// and roles files, their deletion, and whether saving is allowed now. On the
// dedicated server the World plays in the multiplayer mode, so saving is
// never allowed there; the names and deletions apply all the same.

#include <cstdint>
#include <string>

enum SaveGameType : int32_t {
  kSaveGameAutosave = 0,
  kSaveGameUser = 1,
  kSaveGameContinue = 2,
  kSaveGameUser2 = 3,
  kSaveGameUser3 = 4,
  kSaveGameUser4 = 5,
  kSaveGameUser5 = 6,
  kSaveGameUser6 = 7,
};
inline constexpr int32_t kSaveGameTypeCount = 8;

// The slot's file: its prefix ("autosave.", "save.", ...) and the product's
// save extension. A type outside 0 to 7 goes to the error funnel as "Save
// game type" and gives empty.
std::string GetSaveFileName(int32_t type);
// The same name as a new string (the world's load of a slot takes it).
std::string GetSaveGameName(int32_t type);
// The multiplayer twin: "mp" + the slot's file.
std::string GetMultiplayerSaveFileName(int32_t type);
// The slot's roles file: the prefix without its dot, ".roles", then the
// save extension with no dot before it ("autosave.rolesfps").
std::string GetRolesFileName(int32_t type);

// The current mission's save directory, ending with a backslash, created
// folder by folder below the user folder; empty for a user mission without
// a name, without a user folder, or when an element of the path is no safe
// folder name (reported) or a folder cannot be made.
std::string GetSaveDirectory();
// Deletes every slot file, its "mp" twin, every roles file and
// "weapons.cfg" of the save directory; a failure does not stop the rest.
// True when all 25 are gone (also without a save directory).
bool DeleteSaveGames();
// Deletes "weapons.cfg" of the save directory; true when it is gone or there
// is no save directory.
bool DeleteWeaponsFile();

// What the saving rule reads of the World and the current mission.
struct SavingState {
  bool savingEnabled = false;
  // The World's game mode; 0 is the multiplayer mode.
  int32_t gameMode = 0;
  std::string missionParameters;
  std::string missionName;
  bool hasRealPlayer = false;
  bool realPlayerDestroyed = false;
  float realPlayerDamage = 0;
  // The mission's end state; 0 is "CONTINUE".
  int32_t endMode = 0;
  // The description's "saving" entry: -1 absent, else 0 or 1.
  int32_t descriptionSaving = -1;
};
bool IsSavingAllowed(const SavingState& state);
// The state of the running World and mission (nothing allowed without a
// World).
SavingState CurrentSavingState();
bool IsSavingAllowed();
bool CanSaveGame();

// The check before a quit: sets the exit-save flag once a quit was let
// through while saving was allowed; always answers true.
bool QuitSaveCheck(const SavingState& state);
bool QuitSaveCheck();
// Whether the quit check has set the flag (the shutdown then does not save
// again).
bool ExitSaveDone();
// Clears the flag (a new process's state; tests).
void ResetExitSave();

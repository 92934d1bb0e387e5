/*
 * Finds the current profile's file, reads and writes it as a tree or an archive, and pushes its
 * settings into the running program. LoadUserProfileSettings parses the profile once into a local
 * tree and hands that tree to one step after another. A failed parse gives an empty tree instead
 * of ending the run, so each step has to cope with absent entries. The readers are one shared
 * pointer, so they must be installed before the settings are loaded to receive them.
 */
#include "missions/user_profile.h"

#include <cctype>

#include "app/difficulty.h"
#include "app/identity.h"
#include "app/settings_file.h"
#include "app/startup_data.h"
#include "app/startup_options.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "world/world.h"

namespace {

// The game record keeps the difficulty name in 256 bytes.
constexpr size_t kMaxDifficultyNameLength = 255;

ProfileSettingsReaders& NoReaders() {
  static ProfileSettingsReaders none;
  return none;
}

// Not owned: whoever installs readers keeps them alive while they are installed. Null stands for
// the object in NoReaders.
ProfileSettingsReaders* installedReaders = nullptr;

bool IsProfileNamePunctuation(char c) {
  static constexpr char kPunctuation[] = "~!@#$%^&*()+-=<>/?.:[]{}|\\";
  // The array also holds the literal's closing zero, which the loop skips so that a zero byte in a
  // name does not pass as punctuation.
  for (const char allowed : kPunctuation) {
    if (allowed != '\0' && allowed == c) return true;
  }
  return false;
}

bool IsProfileNameCharacter(char c) {
  // isalnum is undefined for negative values and char may be signed, hence the unsigned byte. Both
  // bytes of a UTF-8 "é" lie above 127, so the letter is dropped whole.
  const auto byte = static_cast<unsigned char>(c);
  if (byte > 127) return false;
  return std::isalnum(byte) != 0 || IsProfileNamePunctuation(c);
}

ParamEntryPtr ClassOf(const ParamClass& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

void ApplyDifficulty(const ParamClass& profile) {
  DifficultySettings& difficulties = TheDifficultySettings();
  // The default is selected first, so a missing or unknown name ends there and not at the
  // difficulty an earlier profile chose.
  difficulties.SetSelectedIndex(difficulties.DefaultIndex());
  const ParamEntryPtr chosen = profile.FindEntry("difficulty");
  if (!chosen) return;
  std::string name = chosen->GetValueString().CStr();
  if (name.size() > kMaxDifficultyNameLength) name.resize(kMaxDifficultyNameLength);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int index = difficulties.FindDifficulty(name.c_str());
  if (index >= 0) difficulties.SetSelectedIndex(index);
}

// Sources run from weakest to strongest: the current mask, the first entry of CfgVoiceMask, then
// the profile's Identity. A later one overwrites an earlier one.
std::string ChosenVoiceMask(const ParamClass& profile, const std::string& current) {
  std::string mask = current;
  if (const ParamEntryPtr masks = ClassOf(GlobalConfig(), "CfgVoiceMask");
      masks && masks->GetEntryCount() > 0) {
    mask = masks->GetEntryByIndex(0)->GetName().CStr();
  }
  if (const ParamEntryPtr identity = ClassOf(profile, "Identity")) {
    // A mask entry that is not text is ignored, but an empty text counts and clears the mask.
    if (const ParamEntryPtr entry = identity->FindEntry("mask"); entry && entry->IsTextValue())
      mask = entry->GetValueString().CStr();
  }
  return mask;
}

}  // namespace

std::string GetCurrentProfileFilePath() { return UserProfilePath(); }

bool ParseProfileOf(ParamFile& tree, const std::string& profileName, GameDataNamespace* space) {
  const std::string path = GetProfileFilePath(profileName);
  if (!path.empty() && ParseUserProfile(path, tree, space) == ProfileState::Loaded) return true;
  // Whatever the tree held is dropped, so the caller sees either a loaded profile or no entries at
  // all.
  tree.Clear();
  tree.SetName(path.c_str());
  return false;
}

bool ParseUserProfile(ParamFile& tree, GameDataNamespace* space) {
  return ParseProfileOf(tree, CurrentProfileName(), space);
}

bool SaveToOwnFile(const ParamFile& tree) {
  const std::string path = tree.GetName().CStr();
  if (path.empty()) return false;
  uint32_t systemError = 0;
  const LSError saved = tree.Save(path.c_str(), &systemError);
  if (saved == LSOK) return true;
  LstF("The user profile %s was not saved (%s)", path.c_str(), LoadSaveErrorText(saved));
  return false;
}

bool LoadProfileArchive(ParamArchiveLoad& archive, GameDataNamespace* space) {
  const std::string path = GetCurrentProfileFilePath();
  if (path.empty()) return false;
  return archive.LoadFile(path.c_str(), false, 0, nullptr, space);
}

bool OpenProfileArchiveForSave(ParamArchiveSave& archive, GameDataNamespace* space) {
  const std::string path = GetCurrentProfileFilePath();
  if (path.empty()) return false;
  return archive.Reload(path.c_str(), false, 0, nullptr, space);
}

bool SaveProfileArchive(ParamArchiveSave& archive) {
  const std::string path = GetCurrentProfileFilePath();
  if (path.empty()) return false;
  // The path is asked for again here, not remembered from OpenProfileArchiveForSave, so the
  // current profile must stay the same between the two calls.
  return archive.SaveFile(path.c_str());
}

ProfileSettingsReaders& TheProfileSettingsReaders() {
  return installedReaders != nullptr ? *installedReaders : NoReaders();
}

ProfileSettingsReaders* InstallProfileSettingsReaders(ProfileSettingsReaders* readers) {
  ProfileSettingsReaders* const previous = installedReaders;
  installedReaders = readers;
  return previous;
}

void LoadUserProfileSettings() {
  // 1.
  const Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), RString());
  // Declared after the namespace it is parsed with, so the tree is destroyed first.
  ParamFile profile;
  ParseUserProfile(profile, space.Get());
  ProfileOptions& options = TheAddonWorldState().options;
  // 2.-4.
  options.blood = StrICmp(CurrentLanguage().CStr(), "Korean") == 0 ? 0 : 1;
  // An entry in the profile wins over the language: with Korean and blood = 1 the option ends at
  // 1.
  if (const ParamEntryPtr blood = profile.FindEntry("blood")) options.blood = blood->GetInt();
  // An absent entry resets the option to its default, so no value of a previously applied profile
  // stays behind.
  const ParamEntryPtr headBob = profile.FindEntry("headBob");
  options.headBob = headBob ? headBob->GetFloat() : 1.0f;
  const ParamEntryPtr imperial = profile.FindEntry("useImperialSystem");
  options.useImperialSysteme = imperial ? imperial->GetInt() : 0;
  // 5.
  ProfileSettingsReaders& readers = TheProfileSettingsReaders();
  readers.ReadInput(profile);
  // 6.-7.
  ApplyDifficulty(profile);
  TheDifficultySettings().LoadDifficultySettings(profile, GlobalConfig());
  // 8.
  {
    // This tree lives only to the end of the block; a reader must copy what it wants to keep from
    // it.
    ParamFile settings;
    ParseCfgFile(settings, SettingsFilePath());
    readers.ReadEngine(profile, settings, GetInstanceOption());
    readers.ReadScene(profile, settings);
    readers.ReadSound(profile);
  }
  // 9.-10.
  std::string& mask = TheAddonWorldState().identity.mask;
  mask = ChosenVoiceMask(profile, mask);
  if (!mask.empty()) readers.UseVoiceMask(mask);
  // 11.
  if (World* const world = GetWorld()) world->LoadProfileVariables();
}

// Compacts the name in place: kept never passes the reading position, so no unread character is
// overwritten. "  A_b c " becomes "Ab c ": the leading blanks and the underscore go, the trailing
// blank stays. A name without any allowed character ends empty.
void SanitizeProfileName(std::string& name) {
  size_t kept = 0;
  for (const char c : name) {
    const bool keep = c == ' ' ? kept > 0 : IsProfileNameCharacter(c);
    if (keep) name[kept++] = c;
  }
  name.resize(kept);
}

std::string GetDefaultVoiceType() { return GetDefaultVoiceType(GlobalConfig()); }

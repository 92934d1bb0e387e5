/*
 * Runs the mod, configuration and addon steps of the start, and gathers their inputs from the
 * launch settings, the published options and the process's command line. StartupBuildModList fills
 * the active list of TheModLists, which the string table, core configuration, mod information and
 * naming steps then walk, so it has to run before them. The core configuration goes into
 * GlobalConfig, from which the difficulties are read and which the addon and world step is given
 * too. The combined hash and the mod names are kept in function-local strings that stay empty
 * until their steps have run.
 */
#include "app/startup_data.h"

#include "app/addons/addon_config.h"
#include "app/command_line.h"
#include "app/difficulty.h"
#include "app/mods/mod_services.h"
#include "app/product_file.h"
#include "app/settings_file.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "banks/bank_services.h"
#include "banks/combined_bank_hash.h"
#include "banks/search_paths.h"
#include "banks/mod_description.h"
#include "config/global_config.h"
#include "config/mod_descriptions.h"
#include "config/param_file.h"
#include "core/diagnostics.h"

namespace {

const char* OriginName(ModOrigin origin) {
  // The table ends at a row with an empty name. An origin without a row gives an empty text, not
  // null, since the result goes to a %s.
  for (const EnumName* row = ModOriginNames; !row->name.IsEmpty(); ++row) {
    if (row->value == origin) return row->name.CStr();
  }
  return "";
}

}  // namespace

AddonWorldState& TheAddonWorldState() {
  static AddonWorldState state;
  return state;
}

void StartupBuildModList(const ModListInputs& inputs, const std::string& dataFolder) {
  SetFilePatchingAllowed(TheLaunchSettings().filePatchingAllowed);
  // Loose files are looked for in the same mod folders.
  SetSearchPaths(inputs.modSearchList.c_str());
  ModLists& lists = TheModLists();
  CheckStartupSkipKey(lists);
  InitMods(lists, inputs);
  // Made once InitMods has filled the list. Being static, it is constructed in the first call only
  // and lives until the program ends.
  static InstalledModList installed(lists.active);
  for (int i = 0; i < lists.active.Size(); ++i) {
    const ModRecord& mod = lists.active[i];
    LstF("Mod %d: %s (%s%s) %s", i + 1, mod.directoryName.CStr(), OriginName(mod.origin),
         mod.forced ? ", forced" : "", mod.folder.CStr());
  }
  MountCoreDataBanks(dataFolder);
}

void StartupLoadModStringtables() {
  LoadStringtablesInLoadOrder(TheModLists().active);
}

bool StartupLoadCoreConfig() {
  return ForEachModUntil(
      TheModLists().active,
      [](ModEntry* mod, void*) {
        // Answering false passes on to the next candidate, true ends the walk; a null mod stands
        // for the game itself.
        if (!LoadCoreConfig(mod, GlobalConfig())) return false;
        LstF("Core configuration from %s", mod != nullptr ? mod->directoryName.CStr() : "the game");
        return true;
      },
      nullptr);
}

void StartupLoadDifficulties() {
  TheDifficultySettings().LoadDifficulties(GlobalConfig());
}

std::string StartupLoadAddonsAndWorld(const AddonWorldInputs& inputs) {
  const std::string world = LoadAddonsAndWorldConfig(TheAddonWorldState(), inputs, GlobalConfig());
  LstF("Default world: %s", world.empty() ? "(none)" : world.c_str());
  return world;
}

void StartupReadModInformation() {
  ModList& active = TheModLists().active;
  for (int i = 0; i < active.Size(); ++i) LoadModInfo(active[i]);
}

namespace {

std::string& ModNames() {
  static std::string names;
  return names;
}

}  // namespace

namespace {

std::string& CombinedHash() {
  static std::string hash;
  return hash;
}

}  // namespace

void StartupHashLoadedBanks() {
  CombinedHash() = CombinedBankHash();
  LstF("Combined hash of the loaded banks: %s", CombinedHash().empty() ? "(none)" : CombinedHash().c_str());
}

const std::string& CombinedBankHashText() {
  return CombinedHash();
}

void StartupNameMods() {
  // Built in a local and assigned whole, so a second run replaces the names instead of adding to
  // them. Three mods A, B and C give "A;B;C"; a mod without a name leaves an empty element, as in
  // "A;;C".
  std::string names;
  const ModList& active = TheModLists().active;
  for (int i = 0; i < active.Size(); ++i) {
    if (i > 0) names += ';';
    names += active[i].name.CStr();
  }
  ModNames() = names;
}

const std::string& ModNamesText() {
  return ModNames();
}

void StartupReadModInformationReversed() {
  ModList& active = TheModLists().active;
  for (int i = active.Size() - 1; i >= 0; --i) LoadModInfo(active[i]);
}

ModListInputs ModListInputsFromLaunch() {
  ModListInputs inputs;
  if (const StartupOptions* const options = PublishedStartupOptions())
    inputs.betaValues = options->betaFolders;
  inputs.modSearchList = TheLaunchSettings().modSearchList;
  inputs.modsFromCommandLine = TheLaunchSettings().modsFromCommandLine;
  inputs.settingsFile = SettingsFilePath();
  inputs.documentsGameFolder = GetUserDocumentsGameFolder(GetProfilePathDefault());
  return inputs;
}

AddonWorldInputs AddonWorldInputsFromLaunch(bool openAddonBanks) {
  AddonWorldInputs inputs;
  inputs.openAddonBanks = openAddonBanks;
  // Only the process's own command line counts, not the option file.
  inputs.separateMissionData = CommandLineParams::FromProcess().Has("sepdata");
  inputs.worldOption = TheLaunchSettings().worldName;
  inputs.userProfilePath = UserProfilePath();
  inputs.textureHeadersEnabled = TheLaunchSettings().textureHeadersEnabled;
  return inputs;
}

std::string CurrentProfileName() {
  const LaunchSettings& launch = TheLaunchSettings();
  // The flag is tested as well as the text, because LoadPlayerNameFromProfile also writes
  // playerName but leaves the flag false.
  return launch.playerNameFromCommandLine && !launch.playerName.empty() ? launch.playerName
                                                                         : GetDefaultPlayerName();
}

std::string GetProfileFilePath(const std::string& profileName) {
  if (profileName.empty()) return {};
  const std::string folder = GetUserDirectory(profileName);
  if (folder.empty()) return {};
  // With the folder "F", the encoded name "Server" and the extension "X" this is "F/Server.X.062";
  // the profile name chooses only the folder.
  return folder + "/" + EncodeFileName(GetDefaultPlayerName()) + "." + GetExtensionProfile() +
         ".062";
}

std::string UserProfilePath() { return GetProfileFilePath(CurrentProfileName()); }

void LoadPlayerNameFromProfile() {
  LaunchSettings& launch = TheLaunchSettings();
  if (launch.playerNameFromCommandLine) return;
  ParamFile profile;
  // A profile in any state other than Loaded leaves the name as it was, as does a missing or empty
  // entry.
  if (ParseUserProfile(UserProfilePath(), profile) != ProfileState::Loaded) return;
  const ParamEntryPtr name = profile.FindEntry("playerName");
  if (!name) return;
  const RString text = name->GetValueString();
  if (!text.IsEmpty()) launch.playerName = text.CStr();
}

std::string GetInstanceOption() {
  return TheLaunchSettings().instanceName;
}

/*
 * Runs the start-up sequence from mounted banks to a finished configuration.
 * LoadAddonsAndWorldConfig opens the addon banks, has their configurations read and merged into
 * the global one, and only then derives tables, default world, identity and difficulty from it,
 * with the user profile applied last. The bank list, the patch registry and the addon
 * configuration list are shared with the code that reads and orders addons. Texture headers go to
 * whatever table was installed beforehand.
 */
#include "app/addons/addon_banks.h"

#include <vector>

#include "app/addons/addon_config.h"
#include "app/difficulty.h"
#include "app/game_config_tables.h"
#include "app/user_folders.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "banks/streams/file_helpers.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Borrowed, not owned: nothing here deletes it, so the installer must keep it alive or install
// another. While it is null, LoadTextureHeaders does nothing.
TextureHeaderTable* textureHeaders = nullptr;

constexpr const char* kTextureHeadersEnding = "texheaders.bin";
// Must equal the length of the ending above, because names are cut and compared by it.
constexpr size_t kTextureHeadersEndingLength = 14;

// Opens the banks of the folder in every mod and the game folder; the
// prefixes of the banks admitted.
void OpenBanksOfEveryMod(const char* subfolder, bool scanConfigs, bool markForSignatures,
                         std::vector<RString>& prefixes) {
  // New banks are told apart by their position: with 10 banks before and 13 after, the prefixes of
  // banks 10, 11 and 12 are added.
  const int before = GetBankCount();
  BankFolderOptions options;
  options.subfolder = RString(subfolder);
  options.prefixFromName = true;
  options.scanConfigs = scanConfigs;
  options.keepCached = true;
  options.markForSignatures = markForSignatures;
  OpenAllModBanks(options);
  for (int i = before; i < GetBankCount(); ++i) prefixes.push_back(GetBankPrefix(i));
}

// A registry entry knows its bank only by prefix, so the first bank with that prefix is marked.
// The registry must be filled first, which reading the addon configurations does.
void MarkPatchBanks() {
  for (const PatchRegistry::Entry& patch : ThePatchRegistry().Entries()) {
    for (int i = 0; i < GetBankCount(); ++i) {
      if (GetBankPrefix(i) != patch.prefix) continue;
      GetBank(i)->SetPatchBank(true);
      break;
    }
  }
}

void RemoveClipboardFile() {
  std::string folder;
  if (GetLocalAppDataFolder(folder) && !folder.empty()) {
    platform::CreateFolderPath(folder);
    if (folder.back() != '/') folder += '/';
  } else {
    // Without a local folder the path is just the file name, relative to the working directory.
    folder.clear();
  }
  DeleteFileIfExists((folder + "clipboard.txt").c_str());
}

bool IsKorean() {
  return StrICmp(CurrentLanguage().CStr(), "Korean") == 0;
}

}  // namespace

void BankReleaseHook(QFBank& bank) {
  GFileServerFunctions->FlushReadHandle(bank.GetOpenName().CStr());
}

// Returns the table it displaces, so a caller can put that one back later.
TextureHeaderTable* InstallTextureHeaderTable(TextureHeaderTable* table) {
  TextureHeaderTable* const previous = textureHeaders;
  textureHeaders = table;
  return previous;
}

std::string LoadAddonsAndWorldConfig(AddonWorldState& state, const AddonWorldInputs& inputs,
                                     ParamFile& global) {
  ProfilerScope scope("adWld", "LoadAddonsAndWorldConfig");
  if (BanksEnabled()) {
    // Removing before adding keeps the hook from being listed twice when this step runs again.
    RemoveBankRemovalCallback(BankReleaseHook);
    AddBankRemovalCallback(BankReleaseHook);
  }
  if (BanksEnabled() && inputs.openAddonBanks) {
    std::vector<RString> prefixes;
    OpenBanksOfEveryMod("addons", true, true, prefixes);
    // These banks are opened without a configuration scan, yet their prefixes join the same list
    // and are read below like the addons'.
    if (inputs.separateMissionData) OpenBanksOfEveryMod("MPMissions", false, false, prefixes);
    AddonConfigList& configs = TheAddonConfigs();
    ReadAddonConfigFiles(prefixes, "Global", configs, ThePatchRegistry());
    // An empty order means either no addons or a circular dependency; in both cases nothing was
    // merged.
    const std::vector<const ParamFile*> order = CheckAddonDependencies(configs, global);
    for (const ParamFile* config : order) {
      LstF("Addon %s merged from %s", GetAddonName(*config).CStr(),
           platform::DisplayPath(config->GetName().CStr()).c_str());
    }
    // The pointers in the order lead into these files, so clearing has to wait until the log above
    // is written. The merge has already taken place.
    configs.clear();
  }
  // The game's tables read the configuration as merged.
  LoadGameConfigTables(global);
  MarkPatchBanks();
  RemoveClipboardFile();

  state.defaultWorld.Set(ChooseDefaultWorld(global, inputs.worldOption));

  // Cleared first, so a configuration without the entry does not keep the path of an earlier run.
  state.scriptsPath.clear();
  if (const ParamEntryPtr scripts = global.FindEntry("scriptsPath"))
    state.scriptsPath = scripts->GetValueString().CStr();

  // Set before the profile is parsed, so that a loaded profile is applied on top of the defaults.
  SetIdentityDefaults(global, IsKorean(), state.identity, state.options);

  ParamFile profile;
  switch (ParseUserProfile(inputs.userProfilePath, profile)) {
    case ProfileState::Loaded:
      ApplyProfile(profile, state.identity, state.options);
      TheDifficultySettings().LoadDifficultySettings(profile, global);
      LoadTextureHeaders(inputs.textureHeadersEnabled);
      state.productContentMarker = ProductContentMarker(global);
      break;
    case ProfileState::Missing:
      TheDifficultySettings().LoadDifficulties(global);
      // An empty path means there is no place for a profile, so none is written.
      if (!inputs.userProfilePath.empty()) WriteNewUserProfile(inputs.userProfilePath, global);
      break;
    case ProfileState::Unreadable:
      // Played with the defaults; the file stays for its owner to mend.
      TheDifficultySettings().LoadDifficulties(global);
      break;
  }
  return state.defaultWorld.CStr();
}

void LoadTextureHeaders(bool enabled) {
  if (!enabled || textureHeaders == nullptr) return;
  struct Walk {
    TextureHeaderTable& table;
    bool trustAll;
  } walk{*textureHeaders, !FilePatchingAllowed()};
  for (int i = 0; i < GetBankCount(); ++i) {
    QFBank* const bank = GetBank(i);
    // Where banks share a prefix, only the one the lookup answers with is walked, so the same path
    // is not added once per bank.
    if (FindBankByPrefix(bank->GetPrefix().CStr()) != bank) continue;
    // The callback captures nothing; the table and the flag reach it through the context pointer.
    bank->ForEachFile(
        [](const BankFileInfo& info, QFBank& bank, void* context) {
          const Walk& walk = *static_cast<Walk*>(context);
          const std::string name = info.name.CStr();
          if (name.size() < kTextureHeadersEndingLength ||
              StrICmp(name.c_str() + name.size() - kTextureHeadersEndingLength, kTextureHeadersEnding) != 0) {
            return;
          }
          const std::string prefix = bank.GetPrefix().CStr();
          const std::string file = prefix + name;
          // For prefix "a\" and name "data\texHeaders.bin" the folder is "a\data\". Only the
          // folder is case-folded; the file keeps its spelling.
          std::string folder = prefix + name.substr(0, name.size() - kTextureHeadersEndingLength);
          for (char& c : folder) c = FoldAsciiCase(c);
          if (!walk.table.AddFile(folder, file, walk.trustAll || !info.loose))
            LstF("Failed adding texture headers from file \"%s\"", file.c_str());
        },
        &walk);
  }
  // Called once after the last bank, since the table sorts everything added so far.
  textureHeaders->Finish();
}

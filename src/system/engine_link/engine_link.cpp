/*
 * Connects the application to the engine and brings it up in two stages. Create builds the engine
 * object and leaves a hook that mounts the profile and saves folders; InitEngine, also reached
 * through LoadInitScript, later initialises it, installs the addon manager and creates the script
 * project manager. The started_ flag keeps the second stage from running twice, and Destroy clears
 * it.
 */
#include "src/system/engine_link/engine_link.h"

#include "app/mods/mod_list.h"
#include "app/product_file.h"
#include "app/startup_record.h"
#include "app/user_folders.h"
#include "config/addons/vorn_addon_manager.h"
#include "config/param_file.h"
#include "platform/file_system.h"
#include "src/system/engine.h"
#include "src/system/engine_events.h"
#include "src/system/engine_start_up.h"
#include "src/system/file_system.h"
#include "src/system/log_print.h"

namespace {

// The engine starts before the application has read its command line: the
// folder the "profiles" option names is taken from the engine's own
// parameters, and it then holds the saves too.
std::string ProfileFolder(const zrn::Engine& engine) {
  // An empty value counts as not given, so the local application data folder is used instead.
  if (const char* named = engine.GetParam("profiles"); named != nullptr && named[0] != '\0')
    return named;
  std::string folder;
  if (!GetLocalAppDataFolder(folder)) return {};
  return folder;
}

std::string SavesFolder(const zrn::Engine& engine) {
  if (const char* named = engine.GetParam("profiles"); named != nullptr && named[0] != '\0')
    return named;
  // Without a documents folder the saves share the profile folder. That may be empty too, in which
  // case Mount only logs a warning.
  const std::string folder = GetUserDocumentsGameFolder(GetProfilePathDefault());
  return folder.empty() ? ProfileFolder(engine) : folder;
}

void Mount(zrn::FileSystem& fileSystem, const std::string& folder, const char* name,
           int32_t order) {
  if (!folder.empty()) platform::CreateFolderPath(folder);
  // An empty folder short-circuits the test, so AddPath never sees it. A failed mount is logged
  // and start-up goes on.
  if (folder.empty() || !fileSystem.AddPath(folder.c_str(), 0, name, order, 0))
    zrn::LogPrint(zrn::kLogWarning, zrn::kLogChannelEngine, "Can't mount the %s folder \"%s\"",
                  name, folder.c_str());
}

}  // namespace

bool ServerEngineLink::Create(const std::string& name, const std::string& commandLine,
                              size_t stringBufferBytes) {
  zrn::WinEngine* const engine =
      zrn::CreateEngine(name.c_str(), commandLine, false, static_cast<uint32_t>(stringBufferBytes));
  if (engine == nullptr) return false;
  started_ = false;
  // A folder already set on the link wins over the command line and the defaults.
  const std::string profile = profileFolder_.empty() ? ProfileFolder(*engine) : profileFolder_;
  const std::string saves = savesFolder_.empty() ? SavesFolder(*engine) : savesFolder_;
  // Mounted before the settings file is read, so that its warnings already
  // reach the error log in the profile folder.
  engine->SetFileSystemReadyHook([profile, saves](zrn::FileSystem& fileSystem) {
    Mount(fileSystem, profile, "profile", kProfileOrder);
    Mount(fileSystem, saves, "saves", kSavesOrder);
  });
  return true;
}

bool ServerEngineLink::InitEngine(const StartupRecord& record) {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine == nullptr) return false;
  // A repeated call succeeds without a second start. After a failure started_ is still false, so
  // the next call tries again.
  if (started_) return true;
  if (!StartEngine(*engine, record)) return false;
  CreateScriptProjectManager();
  started_ = true;
  return true;
}

bool ServerEngineLink::StartEngine(zrn::Engine& engine, const StartupRecord& record) {
  const char* const configured = engine.GetParam("cfg");
  const std::string settingsFile = configured != nullptr ? configured : kSettingsFile;
  // A registered file system module means the system stage is already done, so a retry after a
  // failed Init goes straight to Init.
  if (engine.GetFileSystemModule() == nullptr) {
    if (!engine.InitSystem(settingsFile.c_str(), kProductName)) return false;
    // A dedicated server draws nothing.
    zrn::TheEngineSwitches().graphicsEnabled = false;
  }
  if (!engine.Init(nullptr, settingsFile.c_str(), kProductName, kProjectFile)) {
    zrn::LogPrint(zrn::kLogError, zrn::kLogChannelEngine, "Failed to create Marrowin engine");
    return false;
  }
  InstallAddonManager(engine, record.loadAddons);
  return true;
}

void ServerEngineLink::InstallAddonManager(zrn::Engine& engine, bool loadAddons) {
  if (!loadAddons) return;
  if (zrn::Module* plain = engine.FindModule(zrn::AddonManager::kTypeInfo)) {
    engine.RemoveModule(plain);
    // RemoveModule hands the module's first reference back to the caller, and this gives it up.
    plain->Release();
  }
  auto* const game = new VornAddonManager();
  // Registration takes over the new object's first reference, so it is not released here.
  engine.AddModule(game);
  ModList& mods = TheModLists().active;
  for (int i = 0; i < mods.Size(); ++i) {
    ModRecord& mod = mods[i];
    if (mod.folder.IsEmpty()) continue;
    const std::string definition = std::string(mod.folder.CStr()) + "/mod.cpp";
    if (!platform::FileExists(definition)) continue;
    // Set before parsing: a mod whose file exists but does not parse keeps the flag, though its
    // description is not loaded.
    mod.hasDescriptionFile = true;
    ParamFile description;
    if (description.Parse(definition.c_str()) != LSOK) continue;
    game->LoadModDescription(mod.folder.CStr(), mod.directoryName.CStr(), description);
  }
  // Runs after the loop, once each description that parsed has been handed over.
  game->CheckDependencies();
}

bool ServerEngineLink::Exists() const {
  return zrn::HasEngine();
}

// Answers 1 when there is no engine to start as well as on success; only a failed start gives -1.
int ServerEngineLink::LoadInitScript(const StartupRecord& record) {
  if (!zrn::HasEngine()) return 1;
  if (!InitEngine(record)) return -1;
  ReportEngineCreated();
  return 1;
}

void ServerEngineLink::ReportEngineCreated() {
  zrn::LogPrint(zrn::kLogInformation, zrn::kLogChannelEngine, "Marrowin engine successfully created");
}

void ServerEngineLink::Destroy() {
  started_ = false;
  zrn::DestroyEngine();
}

// False means that no engine exists; what the handlers answer is not reported.
bool ServerEngineLink::BroadcastVoiceState(int32_t state) {
  if (!zrn::HasEngine()) return false;
  zrn::GetEngine()->BroadcastEvent(zrn::VONStateEvent(state));
  return true;
}

void InstallServerEngineLink() {
  // Static, because the installed table keeps a pointer to it after this function returns.
  static ServerEngineLink link;
  // Works on a copy of the current table, so the other links stay as they were.
  AppLinks links = Links();
  links.engine = &link;
  InstallLinks(links);
}

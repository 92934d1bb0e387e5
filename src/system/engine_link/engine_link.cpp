#include "src/system/engine_link/engine_link.h"

#include "app/product_file.h"
#include "app/user_folders.h"
#include "config/addons/vorn_addon_manager.h"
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
  if (const char* named = engine.GetParam("profiles"); named != nullptr && named[0] != '\0')
    return named;
  std::string folder;
  if (!GetLocalAppDataFolder(folder)) return {};
  return folder;
}

std::string SavesFolder(const zrn::Engine& engine) {
  if (const char* named = engine.GetParam("profiles"); named != nullptr && named[0] != '\0')
    return named;
  const std::string folder = GetUserDocumentsGameFolder(GetProfilePathDefault());
  return folder.empty() ? ProfileFolder(engine) : folder;
}

void Mount(zrn::FileSystem& fileSystem, const std::string& folder, const char* name,
           int32_t order) {
  if (!folder.empty()) platform::CreateFolderPath(folder);
  if (folder.empty() || !fileSystem.AddPath(folder.c_str(), 0, name, order, 0))
    zrn::LogPrint(zrn::kLogWarning, zrn::kLogChannelEngine, "Can't mount the %s folder \"%s\"",
                  name, folder.c_str());
}

}  // namespace

bool ServerEngineLink::Create(const std::string& name, const std::string& commandLine,
                              size_t stringBufferBytes) {
  zrn::WinEngine* const engine =
      zrn::CreateEngine(name.c_str(), commandLine, false, static_cast<uint32_t>(stringBufferBytes));
  const std::string profile = profileFolder_.empty() ? ProfileFolder(*engine) : profileFolder_;
  const std::string saves = savesFolder_.empty() ? SavesFolder(*engine) : savesFolder_;
  // Mounted before the settings file is read, so that its warnings already
  // reach the error log in the profile folder.
  engine->SetFileSystemReadyHook([profile, saves](zrn::FileSystem& fileSystem) {
    Mount(fileSystem, profile, "profile", kProfileOrder);
    Mount(fileSystem, saves, "saves", kSavesOrder);
  });
  return StartEngine(*engine);
}

bool ServerEngineLink::StartEngine(zrn::Engine& engine) {
  const char* const configured = engine.GetParam("cfg");
  const std::string settingsFile = configured != nullptr ? configured : kSettingsFile;
  if (engine.GetFileSystemModule() == nullptr) {
    if (!engine.InitSystem(settingsFile.c_str(), kProductName)) return false;
    // A dedicated server draws nothing.
    zrn::TheEngineSwitches().graphicsEnabled = false;
  }
  if (!engine.Init(nullptr, settingsFile.c_str(), kProductName, kProjectFile)) {
    zrn::LogPrint(zrn::kLogError, zrn::kLogChannelEngine, "Failed to create Marrowin engine");
    return false;
  }
  InstallAddonManager(engine);
  return true;
}

void ServerEngineLink::InstallAddonManager(zrn::Engine& engine) {
  if (zrn::Module* plain = engine.FindModule(zrn::AddonManager::kTypeInfo)) {
    engine.RemoveModule(plain);
    plain->Release();
  }
  auto* const game = new VornAddonManager();
  engine.AddModule(game);
  game->CheckDependencies();
}

bool ServerEngineLink::Exists() const {
  return zrn::HasEngine();
}

int ServerEngineLink::LoadInitScript(const StartupRecord& record) {
  // The game's script projects come with the script layer.
  return EngineLink::LoadInitScript(record);
}

void ServerEngineLink::Destroy() {
  zrn::DestroyEngine();
}

bool ServerEngineLink::BroadcastVoiceState(int32_t state) {
  if (!zrn::HasEngine()) return false;
  zrn::GetEngine()->BroadcastEvent(zrn::VONStateEvent(state));
  return true;
}

void InstallServerEngineLink() {
  static ServerEngineLink link;
  AppLinks links = Links();
  links.engine = &link;
  InstallLinks(links);
}

#pragma once
// The application's link to the newer engine object. Creating it makes only
// the engine object, early in the start-up; its content starts with the
// init script, once the file server, the report log, the mod list and the
// banks exist: headless (file system, settings, game project, standard
// modules) with the application's profile and save folders mounted, and
// with the engine's addon manager swapped for the game's own, which reads
// every mod's definitions. The game's script layer builds on this link.

#include <string>

#include "app/app_links.h"

namespace zrn {
class Engine;
}

class ServerEngineLink : public EngineLink {
 public:
  static constexpr const char* kProductName = "Vorn";
  static constexpr const char* kSettingsFile = "./VornSetting.xml";
  static constexpr const char* kProjectFile = "Vorn.gproj";
  static constexpr int32_t kProfileOrder = 1900;
  static constexpr int32_t kSavesOrder = 1901;

  // The folders mounted as "profile" and "saves"; empty ones are taken from
  // the application's user folders.
  ServerEngineLink() = default;
  ServerEngineLink(std::string profileFolder, std::string savesFolder)
      : profileFolder_(std::move(profileFolder)), savesFolder_(std::move(savesFolder)) {}

  // The engine object, with the hook that mounts the two folders as soon as
  // its file system exists.
  bool Create(const std::string& name, const std::string& commandLine,
              size_t stringBufferBytes) override;
  bool Exists() const override;
  // The engine's content; without script layer nothing more.
  int LoadInitScript(const StartupRecord& record) override;
  void Destroy() override;
  bool BroadcastVoiceState(int32_t state) override;

 protected:
  // The engine's content, once: file system, settings, game project and
  // modules, then the game's addon manager with the mods' definitions (when
  // addons are loaded) and the script layer's project manager. False, with
  // "Failed to create Marrowin engine" logged, when the engine cannot start.
  bool InitEngine(const StartupRecord& record);
  // The script layer makes its project manager here.
  virtual void CreateScriptProjectManager() {}
  static void ReportEngineCreated();

 private:
  bool StartEngine(zrn::Engine& engine, const StartupRecord& record);
  void InstallAddonManager(zrn::Engine& engine, bool loadAddons);

  std::string profileFolder_;
  std::string savesFolder_;
  bool started_ = false;
};

// Installs one process-wide ServerEngineLink as the application's engine link.
void InstallServerEngineLink();

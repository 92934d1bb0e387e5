#pragma once
// The application's link to the newer engine object: creating the engine
// starts it headless (file system, settings, game project, standard
// modules) with the application's profile and save folders mounted, and
// swaps the engine's addon manager for the game's own.

#include <string>

#include "app/app_links.h"

namespace zrn {
class Engine;
}

class ServerEngineLink final : public EngineLink {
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

  bool Create(const std::string& name, const std::string& commandLine,
              size_t stringBufferBytes) override;
  bool Exists() const override;
  int LoadInitScript(const StartupRecord& record) override;
  void Destroy() override;
  bool BroadcastVoiceState(int32_t state) override;

 private:
  // Once per process, after the engine object exists.
  bool StartEngine(zrn::Engine& engine);
  void InstallAddonManager(zrn::Engine& engine);

  std::string profileFolder_;
  std::string savesFolder_;
};

// Installs one process-wide ServerEngineLink as the application's engine link.
void InstallServerEngineLink();

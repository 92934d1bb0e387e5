/*
 * Provides the platform, anti-cheat and script services for a server that has no real ones.
 * Requests for real work are reported through ReportMissingStep and given a fixed answer, while
 * shutdown calls do nothing. Each accessor hands out one shared static object, so callers may keep
 * the reference but must not delete it.
 */
#include "network/server/server_services.h"

#include "app/app_links.h"

namespace {

class StandInGamePlatform final : public IGamePlatform {
 public:
  bool Init(const PlatformStart&, ServerRulesSource&) override {
    ReportMissingStep("Start the game-server platform (not available)");
    return false;
  }
  bool ApproveTicket(uint64_t, const std::vector<uint8_t>&) override {
    ReportMissingStep("Check a ticket with the game-server platform (not available)");
    return false;
  }
  void LogOff() override {}
  void Shutdown() override {}
  void AddFavoriteGame(uint32_t, uint32_t, uint16_t, uint16_t, uint32_t, uint32_t) override {
    ReportMissingStep("Add a server to the game-server platform's lists (not available)");
  }
};

class NullAntiCheatComponent final : public IAntiCheat {
 public:
  bool Start() override {
    ReportMissingStep("Start the anti-cheat component");
    // Unlike the platform's Init, this reports success, so a missing component does not read as a
    // failed start.
    return true;
  }
  void Shutdown() override {}
  // Leaves both outputs untouched; read them only after true.
  bool TakeKickRequest(int32_t&, std::string&) override { return false; }
};

class StandInServerScripts final : public IServerScripts {
 public:
  std::string Run(std::string_view, const std::vector<ServerEventValue>&) override {
    ReportMissingStep("Run a server script event");
    return {};
  }
};

}  // namespace

IGamePlatform& NoGamePlatform() {
  static StandInGamePlatform platform;
  return platform;
}

IAntiCheat& NullAntiCheat() {
  static NullAntiCheatComponent antiCheat;
  return antiCheat;
}

IServerScripts& NoServerScripts() {
  static StandInServerScripts scripts;
  return scripts;
}

#include "network/manager/client_game.h"

#include <array>
#include <atomic>
#include <string>

#include "app/app_links.h"

namespace {

// Indexed by the value of ClientGamePart, so the order must follow that enumeration. A missing
// name would leave a null pointer at the end, which the constructor below would use as a string.
constexpr std::array<const char*, kClientGamePartCount> kPartNames = {
    "world",    "entities",    "scripts",    "sound",        "weather", "chat",   "voice",
    "missions", "persistence", "signatures", "custom files", "input",   "updater"};

class StandInClientGame final : public IClientGame {
 public:
  StandInClientGame() {
    for (size_t i = 0; i < steps_.size(); ++i) {
      steps_[i] = std::string("Carry out a server message on the client's ") + kPartNames[i];
    }
  }
  bool Apply(ClientGamePart part, int32_t, NetworkMessage&) override {
    const auto index = static_cast<size_t>(part);
    // exchange returns the old value, so only the first caller for a part reports, even when
    // threads race. Relaxed order is enough because the flag publishes no other data.
    if (index < steps_.size() && !reported_[index].exchange(true, std::memory_order_relaxed)) {
      ReportMissingStep(steps_[index].c_str());
    }
    return false;
  }

 private:
  std::array<std::string, kClientGamePartCount> steps_;
  // Messages come by the thousand: the report's lock is taken once per part.
  std::array<std::atomic<bool>, kClientGamePartCount> reported_{};
};

class StandInRemoteObjectFactory final : public IRemoteObjectFactory {
 public:
  Ref<NetworkObject> Create(int32_t, NetworkMessage&) override {
    ReportMissingStep("Create an object the server announced on the client");
    return nullptr;
  }
};

}  // namespace

const char* ClientGamePartName(ClientGamePart part) {
  const auto index = static_cast<size_t>(part);
  return index < kPartNames.size() ? kPartNames[index] : "";
}

// Built on the first call, which C++ makes safe between threads.
IClientGame& NoClientGame() {
  static StandInClientGame game;
  return game;
}

IRemoteObjectFactory& NoRemoteObjectFactory() {
  static StandInRemoteObjectFactory factory;
  return factory;
}

namespace {
std::atomic<IRemoteObjectFactory*> gInstalledObjectFactory{nullptr};
}  // namespace

void InstallRemoteObjectFactory(IRemoteObjectFactory* factory) { gInstalledObjectFactory.store(factory); }

namespace {
std::atomic<IClientGame*> gInstalledClientGame{nullptr};
}  // namespace

void InstallClientGame(IClientGame* game) { gInstalledClientGame.store(game); }

IClientGame& InstalledClientGame() {
  // Loaded once, so the test and the dereference use the same pointer even if another thread
  // installs a game in between.
  IClientGame* const game = gInstalledClientGame.load();
  return game != nullptr ? *game : NoClientGame();
}

IRemoteObjectFactory& InstalledRemoteObjectFactory() {
  IRemoteObjectFactory* const factory = gInstalledObjectFactory.load();
  return factory != nullptr ? *factory : NoRemoteObjectFactory();
}

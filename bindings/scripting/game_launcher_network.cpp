/*
 * Hands the launcher's chat clearing and deferred leaving to the game object, wrapping each
 * deferred call as an action on that object's call queue.
 */
#include "bindings/scripting/game_launcher_network.h"

#include <utility>

#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "src/base_world/call_queue.h"

namespace game_launcher_network {

class DeferredLauncherCall final : public zrn::ActionBase {
 public:
  explicit DeferredLauncherCall(std::unique_ptr<LauncherDeferredCall> call)
      : call_(std::move(call)) {}
  void Run() override { call_->Run(); }

 private:
  std::unique_ptr<LauncherDeferredCall> call_;
};

}  // namespace game_launcher_network

void GameLauncherNetwork::ClearChat() {
  game::TheGameChatList().Clear();
}

void GameLauncherNetwork::Defer(std::unique_ptr<LauncherDeferredCall> call) {
  // A null call has to stop here, because the wrapper's Run dereferences what it holds without a
  // check.
  if (call == nullptr) return;
  game::CGame* const game = game::GetGame();
  if (game == nullptr) {
    LauncherNetwork::Defer(std::move(call));
    return;
  }
  // Ownership moves into the wrapper, which keeps the call alive until the queue gets to it.
  game->Calls().Add(std::make_unique<game_launcher_network::DeferredLauncherCall>(std::move(call)),
                    0, false);
}

void InstallGameLauncherNetwork() {
  static GameLauncherNetwork network;
  InstallLauncherNetwork(&network);
}

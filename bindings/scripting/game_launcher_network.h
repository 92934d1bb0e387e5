#pragma once
// The launcher's network part with what the game object keeps: the chat
// list a session's end empties and the call queue its deferred leaving
// waits on, so that it runs after the event dispatch that asked for it.

#include <memory>

#include "missions/launcher_network_link.h"

class GameLauncherNetwork final : public ManagerLauncherNetwork {
 public:
  void ClearChat() override;
  // On the game object's call queue; without a game object the call runs
  // at once.
  void Defer(std::unique_ptr<LauncherDeferredCall> call) override;
};

// The process's launcher reaches the process's network manager and game
// object.
void InstallGameLauncherNetwork();

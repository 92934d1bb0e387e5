#pragma once
// The application's script link with the game's script interface: what the
// link installed before it does stays, and releasing the game scripts ends
// the game object and frees the game's script host.

#include "app/app_links.h"

namespace game {

class GameScriptLink final : public ScriptLink {
 public:
  explicit GameScriptLink(ScriptLink& inner) : inner_(inner) {}

  void CompactInterpreterTables() override { inner_.CompactInterpreterTables(); }
  void SetShowScriptErrors(bool show) override { inner_.SetShowScriptErrors(show); }
  void StartDebuggerLink() override { inner_.StartDebuggerLink(); }
  void StopDebuggerLink() override { inner_.StopDebuggerLink(); }
  void ReleaseCallStackKinds() override { inner_.ReleaseCallStackKinds(); }
  // The game object is released (its mission first), then the host.
  void ReleaseGameScripts() override;

 private:
  ScriptLink& inner_;
};

// Wraps the installed script link; called once, after it was installed.
void InstallGameScriptLink();

}  // namespace game

#pragma once
// What the world asks of the game's script host of the newer script
// language: the per-frame update of its user interface and game, its script
// threads, the exit code its game object holds, the World's own script
// class, and the entities module with the mission script. Until the game
// layer installs its host, the stand-in runs no script and holds no game.

#include <cstdint>
#include <string>

class World;

namespace zrn {
class ScriptModule;
}

class WorldScriptHost {
 public:
  // The game object's exit code when no exit was asked for (or no game).
  static constexpr int32_t kNoExitCode = -1;
  // The exit code that asks the application to end for good.
  static constexpr int32_t kPersistentExitCode = 106;

  virtual ~WorldScriptHost() = default;

  // The user interface's and the script-side game's per-frame update.
  virtual void UpdateGame(bool simulating, float deltaT);
  // Whether this process runs a game client (never the dedicated server).
  virtual bool IsGameClient() { return false; }
  // A dialog box of the game client's script interface.
  virtual void ShowDialog(const char* caption, const std::string& text) {}
  // The exit code the game's scripts asked for.
  virtual int32_t ExitCode() { return kNoExitCode; }
  // The scheduler of the game's script threads.
  virtual void ProcessThreads(float milliseconds);
  // Binds the World to its script class when the script API has one, and
  // undoes it; without a class there is nothing to bind.
  virtual void AttachWorld(World& world) {}
  virtual void DetachWorld(World& world) {}
  // The entities module: a child context of the game's script module,
  // kept by the host; false when it cannot be made.
  virtual bool CreateChildContext();
  // The mission script of that path, made by the game's mission factory,
  // and its end.
  virtual void CreateMission(const char* path);
  virtual void DestroyMission();
  // The module scripts of the World's mission run in: the mission's own
  // when one is loaded, else the game's; null without game scripts.
  virtual zrn::ScriptModule* ScriptModule() { return nullptr; }
};

// The installed host; never null.
WorldScriptHost& TheWorldScriptHost();
// Installs one (null: the stand-in again) and returns the previous.
WorldScriptHost* InstallWorldScriptHost(WorldScriptHost* host);

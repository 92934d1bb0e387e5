#pragma once
// The application's link to the World: the start-up creates the one World
// of the process through it, the server loop runs its frame (paced by the
// server's "maxFps") and the shutdown ends it.

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_links.h"
#include "world/world_link/frame_pacer.h"

class World;

// What runs at the end of every server frame, after the World's step: the
// composition root installs it (null: nothing).
using ServerFrameEndHook = void (*)(World& world);
void InstallServerFrameEndHook(ServerFrameEndHook hook);

class ServerWorldLink final : public WorldLink {
 public:
  ServerWorldLink();
  explicit ServerWorldLink(FramePacer pacer);
  ~ServerWorldLink() override;

  bool Exists() const override { return world_ != nullptr; }
  void Create() override;
  void LoadPhysics() override;
  void InitMissionState(bool preloadVehicles, bool useNavMesh) override;
  void RunInitText(const std::string& text) override;
  void OpenMission(const std::string& name) override;
  void SetupOnLandscape(bool aiGameplay) override;
  void CreateProgress(const std::string& titleId) override;
  // The drawing engine's read-backs of the last frame (none on the server)
  // and the read-ahead of the video buffers.
  void PreSimulate() override;
  void Simulate(float deltaT, bool enableDraw, bool enableSceneDraw) override;
  void StampStartTime() override;
  // "CfgObjectActions" and "CfgSurfaceActions" of the merged configuration,
  // compiled in the World's mission namespace.
  void LoadActionTables() override;
  // "CfgRecipes" of the merged configuration into the one recipe bank.
  void LoadRecipes() override;
  void Destroy() override;
  void ReleaseGameTables() override;

  World* Get() const { return world_.get(); }
  // The time the start-up stamped, milliseconds of the program's clock.
  uint64_t StartTimeMs() const { return startTimeMs_; }

 private:
  std::unique_ptr<World> world_;
  FramePacer pacer_;
  uint64_t startTimeMs_ = 0;
};

// Installs one process-wide ServerWorldLink as the application's world link.
ServerWorldLink& InstallServerWorldLink();
// The server's Landscape at start-up, made on the drawing engine and the
// process's World (the one the link created), which takes it as its own.
void StartServerWorldLandscape();
// The server's Landscape at shutdown: forgotten as the current world,
// destroyed, and the models its objects held dropped from the model bank.
void StopServerWorldLandscape();

#pragma once
// The World's AI side as the game's AI gameplay module sees it: the module
// is made once with the World's game-play step, configured with the spawner
// class of every world loaded ("<world>Spawner" of the configuration) and
// run every AI frame; the economy reaches its spawner. The AI world itself
// is the installed one (the stand-in until it is built).

#include <memory>

#include "persistence/ai_gameplay/ai_gameplay_module.h"
#include "persistence/ai_gameplay/economy_ai_spawner_link.h"
#include "world/world_ai.h"

class AiGameplayWorldAI final : public WorldAI {
 public:
  AiGameplayWorldAI() = default;
  // Puts the stand-ins back where its own are still installed.
  ~AiGameplayWorldAI() override;
  AiGameplayWorldAI(const AiGameplayWorldAI&) = delete;
  AiGameplayWorldAI& operator=(const AiGameplayWorldAI&) = delete;

  bool HasAIWorld() override { return module_ != nullptr; }
  void SimulateAIWorld(float deltaT) override;
  void CreateGameplay(bool clearFlag) override;
  void SetSpawnerConfig(const ParamEntry& worldClass) override;
  // Frees the herds' territories on the network server.
  void OnRestartMission() override;

  // Null until the World's set-up made it.
  VXAIGameplay* Module() { return module_.get(); }

 private:
  std::unique_ptr<VXAIGameplay> module_;
  std::unique_ptr<EconomyAiSpawnerLink> economyLink_;
};

// Installs the World's AI side and the economy's AI spawner for the life of
// the process.
void InstallAiGameplay();

#pragma once
// The World's AI side as the game's AI gameplay module sees it: where the
// game is owned the AI world is made with the World and installed in place
// of the stand-in, with the module in its gameplay slot; the module is made
// once with the World's game-play step, configured with the spawner class
// of every world loaded ("<world>Spawner" of the configuration) and run
// every AI frame; the economy reaches its spawner, the entity types the AI
// world's teams. Where the AI world is made the agents' trails are kept
// too: the light AI characters leave them, the players observe them.

#include <memory>

#include "ai/agent/ai_network_links.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/light_ai_brains.h"
#include "entities/entity_ai_type.h"
#include "persistence/ai_gameplay/ai_gameplay_module.h"
#include "persistence/ai_gameplay/economy_ai_spawner_link.h"
#include "persistence/ai_gameplay/world_tracking.h"
#include "world/world_ai.h"

// The World's game clock as the AI's herds read the time of day.
class WorldDayClock final : public zrn::AIDayClock {
 public:
  float TimeOfDay() const override;
};

class AiGameplayWorldAI final : public WorldAI {
 public:
  AiGameplayWorldAI();
  // Puts the stand-ins back where its own are still installed.
  ~AiGameplayWorldAI() override;
  AiGameplayWorldAI(const AiGameplayWorldAI&) = delete;
  AiGameplayWorldAI& operator=(const AiGameplayWorldAI&) = delete;

  void CreateAIWorld() override;
  // The AI world and the module go with the World.
  void DeleteAll() override;
  bool HasAIWorld() override { return aiWorld_ != nullptr || module_ != nullptr; }
  void SimulateAIWorld(float deltaT) override;
  bool HasTracking() override { return tracking_.Running(); }
  // The server part is made once the process serves.
  void SimulateTracking(float deltaT) override;
  void CreateGameplay(bool clearFlag) override;
  // The AI world reads "AIParams", "GroupBehaviourTemplates" and
  // "AIParamsDebug" of the configuration.
  void LoadParameters(const ParamEntry* parameters) override;
  void SetSpawnerConfig(const ParamEntry& worldClass) override;
  // A world load: the AI world's groups go and its grid covers the new
  // landscape.
  void RebuildSpatialMap(float cellSize, float extent) override;
  // Frees the herds' territories on the network server.
  void OnRestartMission() override;

  // Null until the World's set-up made it.
  VXAIGameplay* Module() { return module_.get(); }
  // Null where the game is not owned.
  zrn::AIWorld* AIWorld() { return aiWorld_.get(); }
  // The infected's and animals' agents and controllers, made in this AI
  // world while it lives.
  zrn::LightAIBrains& Brains() { return brains_; }
  WorldTracking& Tracking() { return tracking_; }

 private:
  zrn::AINetworkPlayerFinder players_;
  zrn::AINetworkSoundOutput sounds_;
  WorldDayClock dayClock_;
  zrn::LightAIBrains brains_;
  // Watches the brains' agents: it goes first.
  WorldTracking tracking_;
  std::unique_ptr<zrn::AIWorld> aiWorld_;
  IAiWorld* previousAiWorld_ = nullptr;
  std::unique_ptr<VXAIGameplay> module_;
  std::unique_ptr<EconomyAiSpawnerLink> economyLink_;
};

// The entity types' team names resolve among the AI world's teams; their
// obstacles are the World's navigation's.
class AiTeamTypeServices final : public EntityAITypeServices {
 public:
  explicit AiTeamTypeServices(AiGameplayWorldAI& worldAI) : worldAI_(worldAI) {}
  int32_t FindTeamIndex(uint32_t nameHash) override;
  std::shared_ptr<const EntityObstacleDescription> CreateObstacleDescription(const ParamEntry& generator) override;
  std::unique_ptr<EntityObstacle> CreateObstacle(const EntityObstacleDescription& description,
                                                 const Matrix4& transform) override;

 private:
  AiGameplayWorldAI& worldAI_;
};

// Installs the World's AI side, the economy's AI spawner, the entity
// types' team registry and the light AI characters' brains for the life of
// the process.
void InstallAiGameplay();
// The network server's observer calls reach the trails of that World's AI.
ITrackingObservers& AiGameplayTrackingObservers();

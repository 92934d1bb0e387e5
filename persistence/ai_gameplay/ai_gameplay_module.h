#pragma once
// The game's AI gameplay module: it registers the game's activity,
// behaviour, high-level behaviour, group behaviour and target-system types
// with the AI world and owns the AI spawner, which it configures at every
// world load and runs every AI frame.

#include "ai/agent/ai_gameplay_module_base.h"
#include "persistence/ai_gameplay/ai_spawner.h"

class IAiWorld;
class ParamEntry;

class VXAIGameplay final : public zrn::AIGameplayModuleBase {
 public:
  VXAIGameplay() = default;
  VXAIGameplay(const VXAIGameplay&) = delete;
  VXAIGameplay& operator=(const VXAIGameplay&) = delete;

  // Keeps the AI world for the spawner and registers the game's types.
  void Init(IAiWorld& ai);
  void Simulate(float dt) override;
  void Configure(const ParamEntry& spawnerClass);
  // On the network server every territory is free again.
  void OnMissionRestart(bool networkServer);

  // The AI world's module slot.
  void ConfigureSpawner(const ParamEntry& spawnerClass) override { Configure(spawnerClass); }
  // A mission's start changes nothing the module keeps.
  void OnMissionStart() override {}
  void ResetForMissionRestart() override;

  VXSpawner::AISpawner& Spawner() { return spawner_; }
  // The module's one start-up flag: on until the start-up options ask
  // for it to be cleared.
  bool GameplayFlag() const { return gameplayFlag_; }
  void ClearGameplayFlag() { gameplayFlag_ = false; }

 private:
  bool gameplayFlag_ = true;
  VXSpawner::AISpawner spawner_;
};

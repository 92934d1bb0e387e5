#pragma once
// The game's AI gameplay module: it registers the game's activity,
// behaviour, high-level behaviour, group behaviour and target-system types
// with the AI world and owns the AI spawner, which it configures at every
// world load and runs every AI frame.

#include "persistence/ai_gameplay/ai_spawner.h"

class IAiWorld;
class ParamEntry;

class VXAIGameplay {
 public:
  VXAIGameplay() = default;
  VXAIGameplay(const VXAIGameplay&) = delete;
  VXAIGameplay& operator=(const VXAIGameplay&) = delete;

  // Keeps the AI world for the spawner and registers the game's types.
  void Init(IAiWorld& ai);
  void Simulate(float dt);
  void Configure(const ParamEntry& spawnerClass);
  // On the network server every territory is free again.
  void OnMissionRestart(bool networkServer);

  VXSpawner::AISpawner& Spawner() { return spawner_; }

 private:
  VXSpawner::AISpawner spawner_;
};

/*
 * Gives the spawner its AI world before registering the game's types, then forwards frames,
 * configuration and restarts to that spawner; a restart frees territories only where this process
 * has the network server.
 */
#include "persistence/ai_gameplay/ai_gameplay_module.h"

#include "ai/ai_world.h"
#include "ai/game_ai_types.h"
#include "world/world_network.h"

void VXAIGameplay::Init(IAiWorld& ai) {
  spawner_.SetAiWorld(ai);
  RegisterGameAITypes(ai);
}

void VXAIGameplay::Simulate(float dt) { spawner_.Simulate(dt); }

void VXAIGameplay::Configure(const ParamEntry& spawnerClass) { spawner_.Configure(spawnerClass); }

void VXAIGameplay::OnMissionRestart(bool networkServer) {
  if (networkServer) spawner_.ClearOccupiedMarks();
}

void VXAIGameplay::ResetForMissionRestart() { OnMissionRestart(TheWorldNetwork().HasServer()); }

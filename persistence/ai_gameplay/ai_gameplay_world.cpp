#include "persistence/ai_gameplay/ai_gameplay_world.h"

#include <string>

#include "ai/ai_world.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "world/world_network.h"

AiGameplayWorldAI::~AiGameplayWorldAI() {
  if (economyLink_ != nullptr && &TheEconomyAiSpawner() == economyLink_.get())
    InstallEconomyAiSpawner(nullptr);
  if (&TheWorldAI() == this) InstallWorldAI(nullptr);
}

void AiGameplayWorldAI::SimulateAIWorld(float deltaT) {
  if (module_ != nullptr) module_->Simulate(deltaT);
}

void AiGameplayWorldAI::CreateGameplay(bool clearFlag) {
  if (module_ == nullptr) {
    module_ = std::make_unique<VXAIGameplay>();
    module_->Init(TheAiWorld());
    economyLink_ = std::make_unique<EconomyAiSpawnerLink>(module_->Spawner());
    InstallEconomyAiSpawner(economyLink_.get());
  }
  if (clearFlag) module_->ClearGameplayFlag();
}

void AiGameplayWorldAI::SetSpawnerConfig(const ParamEntry& worldClass) {
  if (module_ == nullptr) return;
  const std::string name = std::string(worldClass.GetName().CStr()) + "Spawner";
  const ParamEntryPtr spawnerClass = GlobalConfig().FindEntry(name.c_str());
  if (spawnerClass && spawnerClass->IsClass()) module_->Configure(*spawnerClass);
}

void AiGameplayWorldAI::OnRestartMission() {
  if (module_ != nullptr) module_->OnMissionRestart(TheWorldNetwork().HasServer());
}

void InstallAiGameplay() {
  static AiGameplayWorldAI worldAI;
  InstallWorldAI(&worldAI);
}

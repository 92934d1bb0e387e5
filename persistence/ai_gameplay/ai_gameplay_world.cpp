/*
 * Makes, runs and tears down the AI world and the gameplay module, and installs both sides for the
 * rest of the game. CreateAIWorld has to come before CreateGameplay, because the module is bound
 * to whichever AI world exists when it is made and is not bound again later. Frame, spawner and
 * restart calls go to the own AI world when there is one, and otherwise straight to the module.
 */
#include "persistence/ai_gameplay/ai_gameplay_world.h"

#include <string>

#include "ai/ai_world.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "world/game_globals.h"
#include "world/world_navigation.h"
#include "world/world_network.h"

float WorldDayClock::TimeOfDay() const { return TheGameGlobals().clock.TimeOfDay(); }

AiGameplayWorldAI::AiGameplayWorldAI() { brains_.SetWatcher(&tracking_); }

// Members die in reverse order, the tracking before the brains, so the brains must drop their
// watcher while both still live.
AiGameplayWorldAI::~AiGameplayWorldAI() {
  DeleteAll();
  brains_.SetWatcher(nullptr);
  if (&TheWorldAI() == this) InstallWorldAI(nullptr);
}

void AiGameplayWorldAI::CreateAIWorld() {
  if (aiWorld_ != nullptr) return;
  zrn::AIWorldLinks links;
  links.players = &players_;
  links.sounds = &sounds_;
  links.dayClock = &dayClock_;
  aiWorld_ = std::make_unique<zrn::AIWorld>(links);
  // The AI world that was installed before is remembered so that DeleteAll can put it back.
  previousAiWorld_ = InstallAiWorld(aiWorld_.get());
  brains_.SetWorld(aiWorld_.get());
  tracking_.Start();
}

// Teardown runs from the users to the used: the economy link refers to the module's spawner and
// goes before the module, and that spawner keeps the AI world, so the module goes before the
// world. Globals are put back only while they still point at this object's own. A repeated call
// finds nothing left to delete, so the destructor can follow an explicit DeleteAll.
void AiGameplayWorldAI::DeleteAll() {
  tracking_.Stop();
  if (economyLink_ != nullptr && &TheEconomyAiSpawner() == economyLink_.get()) InstallEconomyAiSpawner(nullptr);
  economyLink_.reset();
  if (aiWorld_ != nullptr) aiWorld_->SetGameplayModule(nullptr);
  module_.reset();
  if (aiWorld_ == nullptr) return;
  if (&TheAiWorld() == aiWorld_.get()) InstallAiWorld(previousAiWorld_);
  brains_.SetWorld(nullptr);
  aiWorld_.reset();
}

void AiGameplayWorldAI::SimulateAIWorld(float deltaT) {
  if (aiWorld_ != nullptr) {
    aiWorld_->Simulate(deltaT);
  } else if (module_ != nullptr) {
    module_->Simulate(deltaT);
  }
}

void AiGameplayWorldAI::SimulateTracking(float deltaT) { tracking_.Simulate(deltaT, TheWorldNetwork().HasServer()); }

void AiGameplayWorldAI::CreateGameplay(bool clearFlag) {
  if (module_ == nullptr) {
    module_ = std::make_unique<VXAIGameplay>();
    // Init registers the game's types, so it has to precede the report of unbuilt classes below.
    module_->Init(aiWorld_ != nullptr ? *aiWorld_ : TheAiWorld());
    if (aiWorld_ != nullptr) {
      aiWorld_->SetGameplayModule(module_.get());
      aiWorld_->ReportUnbuiltClasses();
    }
    economyLink_ = std::make_unique<EconomyAiSpawnerLink>(module_->Spawner());
    InstallEconomyAiSpawner(economyLink_.get());
  }
  if (clearFlag) module_->ClearGameplayFlag();
}

void AiGameplayWorldAI::LoadParameters(const ParamEntry*) {
  if (aiWorld_ == nullptr) return;
  aiWorld_->LoadAIParams(GlobalConfig());
  LstF("Agent AI: %zu teams, group level-of-detail distance %g m", aiWorld_->Teams().Count(),
       static_cast<double>(aiWorld_->GroupLODDistance()));
}

void AiGameplayWorldAI::SetSpawnerConfig(const ParamEntry& worldClass) {
  if (aiWorld_ != nullptr) {
    aiWorld_->SetSpawnerConfig(GlobalConfig(), worldClass.GetName().CStr());
    return;
  }
  if (module_ == nullptr) return;
  // A world class named Island looks up the class IslandSpawner here, whereas the AI world above
  // is given the bare name Island.
  const std::string name = std::string(worldClass.GetName().CStr()) + "Spawner";
  const ParamEntryPtr spawnerClass = GlobalConfig().FindEntry(name.c_str());
  if (spawnerClass && spawnerClass->IsClass()) module_->Configure(*spawnerClass);
}

void AiGameplayWorldAI::RebuildSpatialMap(float, float extent) {
  if (aiWorld_ == nullptr) return;
  aiWorld_->ResetForWorld(extent);
  // The trails and their observers belong to the world that went.
  tracking_.Stop();
  tracking_.Start();
}

void AiGameplayWorldAI::OnRestartMission() {
  if (aiWorld_ != nullptr) {
    aiWorld_->OnRestartMission();
  } else if (module_ != nullptr) {
    module_->OnMissionRestart(TheWorldNetwork().HasServer());
  }
}

int32_t AiTeamTypeServices::FindTeamIndex(uint32_t nameHash) {
  // Fetched anew on each call, since the AI world comes and goes while these services live as long
  // as the process.
  zrn::AIWorld* const world = worldAI_.AIWorld();
  if (world == nullptr) return EntityAITypeServices::FindTeamIndex(nameHash);
  return world->Teams().TeamIndexOfHash(nameHash);
}

std::shared_ptr<const EntityObstacleDescription> AiTeamTypeServices::CreateObstacleDescription(
    const ParamEntry& generator) {
  return TheWorldNavigation().CreateObstacleDescription(generator);
}

std::unique_ptr<EntityObstacle> AiTeamTypeServices::CreateObstacle(const EntityObstacleDescription& description,
                                                                   const Matrix4& transform) {
  return TheWorldNavigation().CreateObstacle(description, transform);
}

namespace {

AiGameplayWorldAI& ProcessGameplayWorldAI() {
  static AiGameplayWorldAI worldAI;
  return worldAI;
}

}  // namespace

ITrackingObservers& AiGameplayTrackingObservers() { return ProcessGameplayWorldAI().Tracking(); }

void InstallAiGameplay() {
  AiGameplayWorldAI& worldAI = ProcessGameplayWorldAI();
  // Constructed after the World AI it refers to, so at exit it is destroyed before it.
  static AiTeamTypeServices typeServices(worldAI);
  InstallWorldAI(&worldAI);
  InstallEntityAITypeServices(&typeServices);
  InstallLightAIBrains(&worldAI.Brains());
}

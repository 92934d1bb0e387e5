/*
 * Lets the application drive one World, which the link creates, owns and destroys. Calls that need
 * the World do nothing before Create or after Destroy. A frame runs the World's step, then the
 * installed frame-end hook, then the pacer. The landscape is started and stopped by functions of
 * its own, so the two are tied together and parted explicitly here.
 */
#include "world/world_link/world_link.h"

#include <atomic>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"
#include "engine/engine.h"
#include "exprscript/game_state.h"
#include "exprscript/reported_run.h"
#include "game/inventory/recipes.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/shape_bank.h"
#include "network/server/server_config.h"
#include "objects/object_actions.h"
#include "world/world.h"
#include "world/world_mission.h"
#include "world/world_network.h"
#include "world/world_progress.h"

namespace world_link_frame_end {
namespace {
// Atomic, so a hook can be exchanged while another thread runs frames; null means none.
std::atomic<ServerFrameEndHook> gFrameEnd{nullptr};
}  // namespace
}  // namespace world_link_frame_end

void InstallServerFrameEndHook(ServerFrameEndHook hook) { world_link_frame_end::gFrameEnd.store(hook); }

ServerWorldLink::ServerWorldLink() = default;
ServerWorldLink::ServerWorldLink(FramePacer pacer) : pacer_(std::move(pacer)) {}
ServerWorldLink::~ServerWorldLink() = default;

void ServerWorldLink::Create() {
  if (world_ != nullptr) return;
  // The null drawing engine the start-up made (without one the frame skips
  // every engine call); the first World made becomes the process's.
  world_ = std::make_unique<World>(GetDrawingEngine(), true);
}

void ServerWorldLink::LoadPhysics() {
  if (world_ != nullptr) world_->LoadPhysics(false);
}

void ServerWorldLink::InitMissionState(bool preloadVehicles, bool useNavMesh) {
  if (world_ != nullptr) world_->InitMissionState(false, preloadVehicles, useNavMesh);
}

void ServerWorldLink::RunInitText(const std::string& text) {
  if (world_ == nullptr) return;
  GameState& state = GlobalGameState();
  const ReportedRun run(state, "the mission's init text");
  state.Execute(text.c_str(), nullptr, world_->MissionNamespace());
}

void ServerWorldLink::OpenMission(const std::string& name) {
  if (world_ != nullptr) world_->OpenMission(RString(name.c_str()), RString());
}

void ServerWorldLink::SetupOnLandscape(bool aiGameplay) {
  if (world_ != nullptr) world_->SetupOnLandscape(aiGameplay);
}

void ServerWorldLink::CreateProgress(const std::string& titleId) {
  TheWorldProgress().CreateWithTitle(titleId.c_str());
}

void ServerWorldLink::PreSimulate() {
  if (world_ != nullptr) world_->StepVideoBuffers();
}

void ServerWorldLink::Simulate(float deltaT, bool enableDraw, bool enableSceneDraw) {
  if (world_ == nullptr) return;
  world_->Simulate(deltaT, enableDraw, enableSceneDraw);
  // The hook is loaded once into a local, so an exchange between the test and the call cannot turn
  // it null.
  if (const ServerFrameEndHook frameEnd = world_link_frame_end::gFrameEnd.load()) frameEnd(*world_);
  const std::optional<NetworkComponentSettings> settings = TheWorldNetwork().GetComponentSettings();
  // Pacing comes last, so the hook's time counts towards the frame's period. The limit is read
  // anew each frame, and the default stands in while there are no settings.
  pacer_.EndFrame(settings ? settings->maxFps : kDefaultMaxFps);
}

void ServerWorldLink::LoadActionTables() {
  // Works without a World too; the mission namespace is then null.
  LoadObjectActionTables(GlobalConfig(), world_ != nullptr ? world_->MissionNamespace() : nullptr);
}

void ServerWorldLink::LoadRecipes() {
  TheRecipeBank().Load(GlobalConfig().FindEntry("CfgRecipes"));
  LstF("Crafting recipes: %zu", TheRecipeBank().Size());
}

void ServerWorldLink::StampStartTime() {
  startTimeMs_ = static_cast<uint64_t>(GetPerformanceTime(1000.0));
  if (Engine* const engine = GetDrawingEngine()) engine->SetStartTimeMs(startTimeMs_);
}

// The profile variables are saved first, while the World is still whole. A second call finds no
// World and returns.
void ServerWorldLink::Destroy() {
  if (world_ == nullptr) return;
  world_->SaveProfileVariables();
  world_->PrepareShutdown();
  // The Landscape outlives the World: from here it reads the stand-in.
  Landscape* const landscape = ServerLandscape();
  // Detaches the landscape only when it still points at this World's view; a view set by someone
  // else stays.
  if (landscape != nullptr && landscape->World() == world_->LandscapeView()) landscape->SetWorld(nullptr);
  world_.reset();
  // The World's models went with it; what the model bank kept idle goes now.
  GShapeBank().ClearCaches();
  TheWorldProgress().Release();
}

void ServerWorldLink::ReleaseGameTables() {
  TheRecipeBank().Clear();
  InstallCurrentMission(std::make_unique<DummyMission>());
}

ServerWorldLink& InstallServerWorldLink() {
  static ServerWorldLink link;
  // Changes a copy of the current links, so those set by others survive the install.
  AppLinks links = Links();
  links.world = &link;
  InstallLinks(links);
  return link;
}

void StartServerWorldLandscape() {
  World* const world = GetWorld();
  StartServerLandscape(GetDrawingEngine(), world != nullptr ? world->LandscapeView() : nullptr);
  // Ties the other direction: the landscape got the World's view above, and the World now gets the
  // landscape.
  if (world != nullptr) world->SetObjectLandscape(ServerLandscape());
}

void StopServerWorldLandscape() {
  StopServerLandscape();
  // After the stop, so that models the landscape was using can go as well.
  GShapeBank().ClearCaches();
}

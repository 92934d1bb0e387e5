#include "bindings/scripting/game_engine_link.h"

#include <string>

#include "animation/animation_log.h"
#include "animation/animation_start_up.h"
#include "animation/animation_system.h"
#include "app/app_links.h"
#include "app/mods/mod_list.h"
#include "app/mods/mod_services.h"
#include "app/settings_file.h"
#include "app/startup_record.h"
#include "banks/mod_registry.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "game/events/game_events.h"
#include "src/render/pipeline/pipeline_start_up.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/file_system.h"

namespace game {

namespace {

// A mod's skeleton definitions lie in its folder; the game's own come
// through the engine's mounts. A mod without the file is passed over
// quietly: only a file that is there and does not load is an error.
bool LoadSkeletonsOf(ModEntry* mod, void* context) {
  auto& system = *static_cast<zrn::AnimationSystem*>(context);
  std::string path = zrn::kSkeletonDefinitionsPath;
  if (mod != nullptr) {
    if (mod->FolderMissing() || mod->folder.IsEmpty()) return false;
    path = std::string(mod->folder.CStr()) + "/" + zrn::kSkeletonDefinitionsPath;
    zrn::FileSystem* const files = zrn::GetEngineFileSystem();
    if (files == nullptr || !files->FileExist(path.c_str(), 0, -1)) return false;
  }
  if (!system.LoadSkeletons(path.c_str())) return false;
  zrn::AnimLog(zrn::kAnimLogProgress, "Skeleton definition sucesfully loaded (%s)", path.c_str());
  return true;
}

}  // namespace

bool LoadSkeletonDefinitions(BankModList& mods) {
  zrn::AnimationSystem* const system = zrn::CurrentAnimationSystem();
  return system != nullptr && ForEachModUntil(mods, &LoadSkeletonsOf, system);
}

GameEngineLink::~GameEngineLink() = default;

void GameEngineLink::CreateScriptProjectManager() {
  projects_ = std::make_unique<ScriptProjectManagerGame>();
  projects_->SetupProjects();
}

int GameEngineLink::LoadInitScript(const StartupRecord& record) {
  if (!zrn::HasEngine()) return 1;
  if (!InitEngine(record)) return -1;
  // The profile and saves roots were mounted as soon as the file system
  // existed.
  CQuillonAPI& api = CQuillonAPI::Create();
  if (!record.skipGameScripts) {
    if (api.CompileEngineScripts()) {
      api.LoadGameScripts();
    } else {
      const ScriptProjectEngine* const engine = ScriptProjectEngine::Instance();
      zrn::EngineLog(zrn::kLogError, zrn::kLogChannelFileSystem, "Can't load init script: %s",
                    engine != nullptr ? engine->GetFilePath(0).c_str() : "");
    }
  }
  // No window to track; the pipeline and its render threads exist on the
  // server too, and stay idle.
  zrn::CreateDefaultPipeline(*zrn::GetEngine(), TheEngineSettings().viewDistance);
  LoadSkeletonDefinitions(TheModLists().active);
  ReportEngineCreated();
  return 1;
}

void GameEngineLink::Destroy() {
  CQuillonAPI::Destroy();
  projects_.reset();
  ServerEngineLink::Destroy();
}

void GameEngineLink::BroadcastStartupEvent() {
  if (zrn::Engine* const engine = zrn::GetEngine()) engine->BroadcastEvent(StartupEvent());
}

bool GameEngineLink::BroadcastNetworkState(NetworkStateKind kind, int32_t state) {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine == nullptr) return false;
  if (kind == NetworkStateKind::kServer) {
    engine->BroadcastEvent(NetworkManagerServerEvent(state));
  } else {
    engine->BroadcastEvent(NetworkManagerClientEvent(state));
  }
  return true;
}

void InstallGameEngineLink() {
  static GameEngineLink link;
  AppLinks links = Links();
  links.engine = &link;
  InstallLinks(links);
}

}  // namespace game

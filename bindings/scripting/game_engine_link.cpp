#include "bindings/scripting/game_engine_link.h"

#include "app/app_links.h"
#include "app/startup_record.h"
#include "game/events/game_events.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"

namespace game {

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
  // No window to track, and no drawing: the render pipeline and the
  // skeletons of the animation system come with layers the server lacks.
  ReportMissingStep("Create the default render pipeline");
  ReportMissingStep("Load the skeleton definitions");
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

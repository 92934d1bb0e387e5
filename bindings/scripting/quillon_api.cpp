/*
 * Compiles the script modules as a chain, Engine, GameLib, Game and World, where each build takes
 * the module before it as its parent, and keeps the game object that the Game module's entry
 * function returns. The engine and world modules belong to the host object, while the game object
 * and the other two modules sit in variables shared by the free getters. World scripts therefore
 * need a successful Game build first. UnloadGame takes the chain down from the other end, and the
 * engine module goes last, in the destructor.
 */
#include "bindings/scripting/quillon_api.h"

#include <memory>

#include "core/profiler/profiler.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/player_identity_scripts.h"
#include "bindings/scripting/script_projects.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"

namespace game {

namespace {

std::unique_ptr<CQuillonAPI> theApi;
// LoadGameScripts adds no count when it stores the object here; UnloadGame gives one up with
// Release.
CGame* theGame = nullptr;
zrn::ScriptModule* gameModule = nullptr;
zrn::ScriptModule* gameLibModule = nullptr;

// Only the parameter's presence counts; its value is not looked at. Without an engine the answer
// is false.
bool EngineParamSet(const char* name) {
  const zrn::Engine* const engine = zrn::GetEngine();
  return engine != nullptr && engine->GetParam(name) != nullptr;
}

// Taking the pointer by reference lets it be nulled, so a repeated call does nothing. UnloadGame
// relies on this, as it can run once directly and again from the destructor.
void Release(zrn::ScriptModule*& module) {
  if (module != nullptr) module->ReleaseRef();
  module = nullptr;
}

}  // namespace

CQuillonAPI& CQuillonAPI::Create() {
  if (theApi == nullptr) theApi = std::make_unique<CQuillonAPI>();
  return *theApi;
}

void CQuillonAPI::Destroy() {
  // reset empties the pointer before it runs the destructor, so GetQuillonAPI already answers null
  // while that destructor unloads the game.
  theApi.reset();
}

CQuillonAPI* GetQuillonAPI() {
  return theApi.get();
}

CGame* GetGame() {
  return theGame;
}

zrn::ScriptModule* GetGameScriptModule() {
  return gameModule;
}

zrn::ScriptModule* GetGameLibScriptModule() {
  return gameLibModule;
}

CQuillonAPI::~CQuillonAPI() {
  UnloadGame();
  Release(engineModule_);
}

bool CQuillonAPI::CompileEngineScripts() {
  ScriptProjectEngine* const project = ScriptProjectEngine::Instance();
  if (project == nullptr) return false;
  // The old module is given up before the build, so after a failure there is no engine module at
  // all.
  Release(engineModule_);
  engineModule_ = project->Build(nullptr);
  return engineModule_ != nullptr;
}

bool CQuillonAPI::LoadGameScripts() {
  ScriptProjectGameLib* const libProject = ScriptProjectGameLib::Instance();
  ScriptProjectGame* const gameProject = ScriptProjectGame::Instance();
  // Without an engine module of its own, the host builds GameLib below the script context's global
  // module.
  zrn::ScriptModule* const engine =
      engineModule_ != nullptr ? engineModule_ : zrn::QuillonScriptContext::Global();
  // Failures from here on return with the modules built so far still held; UnloadGame releases
  // them.
  gameLibModule = libProject != nullptr && engine != nullptr ? libProject->Build(engine) : nullptr;
  if (gameLibModule == nullptr) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript, "Failed to load gameLib scripts!");
    return false;
  }
  gameModule = gameProject != nullptr ? gameProject->Build(gameLibModule) : nullptr;
  if (gameModule == nullptr) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript, "Failed to load game scripts!");
    return false;
  }
  // The server has no input object to attach to the script class "Input".
  const std::string& entry = gameProject->EntryPoint();
  if (gameModule->FindFunctionIndex(entry) < 0) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript,
                  "Game script module entry function \"%s\" not found!", entry.c_str());
    return false;
  }
  zrn::Variable* const result = gameModule->CallFunction(entry);
  CGame* const game = AsGame(result != nullptr ? static_cast<zrn::Instance*>(result->value.p)
                                               : nullptr);
  if (game == nullptr) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript,
                  "Game script module entry function \"%s\" returned no game object!",
                  entry.c_str());
    return false;
  }
  // Set before the calls below, so that scripts run by CallOnAfterCreate can already reach the
  // object through GetGame.
  theGame = game;
  StoreGameModule(*game, gameModule);
  game->RegisterWithEngine();
  game->CallOnAfterCreate();
  return true;
}

zrn::ScriptModule* CQuillonAPI::CompileWorldScripts() {
  // One module serves every caller until it is released. A failed build leaves null, so the next
  // call tries again and logs again.
  if (worldModule_ != nullptr) return worldModule_;
  ScriptProjectWorld* const project = ScriptProjectWorld::Instance();
  if (project != nullptr && gameModule != nullptr) worldModule_ = project->Build(gameModule);
  if (worldModule_ == nullptr)
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript, "Failed to load entities script!");
  return worldModule_;
}

void CQuillonAPI::ReleaseWorldModule() {
  Release(worldModule_);
}

void CQuillonAPI::UnloadGame() {
  // The identities are instances of a Game module class.
  ThePlayerIdentityScripts().Clear();
  if (theGame != nullptr) {
    CGame* const game = theGame;
    // The mission is destroyed while GetGame still answers the object; the pointer is cleared
    // before Release, so nothing run by the release can fetch a dying game.
    game->DestroyMission();
    theGame = nullptr;
    static_cast<zrn::Instance*>(game)->Release();
  }
  // Modules go in the reverse of their build order, children before the parents they were compiled
  // below.
  Release(worldModule_);
  Release(gameModule);
  Release(gameLibModule);
}

void CQuillonAPI::UpdateGame(bool simulating, float deltaT) {
  const ProfilerScope scope("CQuillonAPIUpdateGame", "CQuillonAPI::UpdateGame");
  if (theGame == nullptr) return;
  theGame->CallOnUpdate(simulating, deltaT);
  // Run after OnUpdate, so calls that it queues are already in the queue this frame.
  theGame->Calls().RunAll();
}

bool CQuillonAPI::NoCharMenu() const {
  return EngineParamSet("nocharmenu");
}

bool CQuillonAPI::UseNewChar() const {
  return EngineParamSet("newchar");
}

bool CQuillonAPI::UseOldHeli() const {
  return EngineParamSet("oldheli");
}

bool CQuillonAPI::UsePhysDoors() const {
  return EngineParamSet("physDoors");
}

// A name's position in kClassNames is also its slot in classes_, so the two must keep the same
// order. Passing a null class unbinds the entry.
bool CQuillonAPI::SetClassEntry(std::string_view name, zrn::Class* cls) {
  for (size_t n = 0; n < kClassNames.size(); ++n) {
    if (name != kClassNames[n]) continue;
    classes_[n] = cls;
    return true;
  }
  return false;
}

// Null means either an unknown name or a class not bound yet; callers cannot tell the two apart.
zrn::Class* CQuillonAPI::FindClassEntry(std::string_view name) const {
  for (size_t n = 0; n < kClassNames.size(); ++n) {
    if (name == kClassNames[n]) return classes_[n];
  }
  return nullptr;
}

}  // namespace game

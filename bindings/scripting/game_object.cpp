/*
 * Implements the game object that links engine, scripts and mission: engine and input events come
 * in and are passed on to script methods found by name. Method indexes are cached per class, and a
 * method the script lacks is skipped. CreateMission builds the mission module, calls its entry
 * function and hands the result to SetMission, which first ends the old mission through
 * DestroyMission. The mission module is reference counted across these steps, so the order of
 * taking and releasing references matters wherever script code runs in between.
 */
#include "bindings/scripting/game_object.h"

#include <cstring>

#include "app/app_flags.h"
#include "bindings/scripting/event_params.h"
#include "bindings/scripting/game_access_natives.h"
#include "bindings/scripting/options_menu_natives.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "core/diagnostics.h"
#include "game/events/game_events.h"
#include "src/script/classes/native_arguments.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/input_events.h"
#include "widgets/widget_manager.h"
#include "world/missing_step.h"
#include "world/world.h"

namespace game {

const zrn::TypeInfo CGame::kTypeInfo{"CGame"};

namespace {

// The members a native operation fills on a script object, when its class
// declares them as class references.
void StoreModuleMember(zrn::Instance& instance, const char* name, zrn::ScriptModule* module) {
  const zrn::Class* const cls = instance.GetClass();
  if (cls == nullptr) return;
  const zrn::MemberVariable* const member = cls->FindVariable(name);
  // Only an instance member of class kind is accepted, as the copy below writes a whole pointer
  // into its storage.
  if (member == nullptr || !member->IsInstanceMember() || member->Kind() != zrn::kKindClass)
    return;
  void* const address = instance.FindVarPtr(name);
  // The raw pointer is copied and no reference is taken, so the member does not keep the module
  // alive.
  if (address != nullptr) std::memcpy(address, &module, sizeof module);
}

bool IsScriptBreak(const zrn::Event& event) {
  return event.IsKindOf(&zrn::ScriptBreakWaitEvent::kTypeInfo) ||
         event.IsKindOf(&zrn::BeforeScriptBreakEvent::kTypeInfo) ||
         event.IsKindOf(&zrn::AfterScriptBreakEvent::kTypeInfo);
}

// Mission classes of later modules are plain script classes on the
// "Mission" descriptor.
bool IsMissionObject(const zrn::Instance* instance) {
  if (instance == nullptr) return false;
  // The walk goes up through the base classes: a script class two levels below the "Mission"
  // descriptor matches on the third step.
  for (const zrn::Class* cls = instance->GetClass(); cls != nullptr; cls = cls->BaseClass()) {
    if (dynamic_cast<const MissionClass*>(cls) != nullptr) return true;
  }
  return false;
}

void FailMission(zrn::ScriptModule* module) {
  // Gives up the reference CreateMission holds on the module it built; null means that no module
  // was built.
  if (module != nullptr) module->ReleaseRef();
  zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript, "Failed to load mission scripts!");
}

}  // namespace

MultiplayerManager::~MultiplayerManager() {
  connection_.reset();
  DropTracker();
}

int32_t ScriptMethodIndex::Find(const zrn::Instance& instance) {
  const zrn::Class* const cls = instance.GetClass();
  // The class pointer is the only cache key, and a failed lookup is cached as -1 too. A recompiled
  // class could land at the address of an old one and get its stale index, which is why SetMission
  // resets the mission's event indexes.
  if (cls != cls_) {
    cls_ = cls;
    index_ = cls != nullptr ? cls->FindFunctionIndex(name_) : -1;
  }
  return index_;
}

CGame::CGame(zrn::Class* cls)
    : zrn::Instance(cls),
      EngineModulePart("CGame"),
      actions_(std::make_unique<ActionManager>()),
      multiplayer_(std::make_unique<MultiplayerManager>()),
      launcher_(std::make_unique<MultiplayerLauncherClient>()) {}

zrn::Instance* CGame::Workspace() {
  // The workspace is made on first use and reused while the holder still has it. Without a widget
  // manager the result is null, and a later call tries again.
  if (zrn::Widget* const held = workspace_.Get()) return held;
  zrn::WidgetManager* const manager = zrn::GetWidgetManager();
  if (manager == nullptr) return nullptr;
  zrn::Widget* const made = manager->CreateWorkspace();
  workspace_.Reset(made);
  return made;
}

CGame::~CGame() {
  if (zrn::Engine* const engine = zrn::GetEngine()) {
    if (handlesInput_) engine->RemoveEventHandler(static_cast<InputEventPart*>(this));
    // The engine hands its reference back; the game's own keeps the module
    // part, which lives inside the script instance, from deleting itself.
    if (registered_ && engine->RemoveModule(this)) zrn::Module::Release();
  }
  // The variables are cleared while the mission module is still referenced.
  variables_.Clear();
  if (missionModule_ != nullptr) missionModule_->ReleaseRef();
  missionModule_ = nullptr;
}

bool CGame::IsKindOf(const zrn::TypeInfo* type) const {
  return type == &kTypeInfo || zrn::Module::IsKindOf(type);
}

bool CGame::RegisterWithEngine() {
  zrn::Engine* const engine = zrn::GetEngine();
  // A second call returns true without adding the module again; without an engine the result is
  // whatever the first registration left.
  if (engine == nullptr || registered_) return registered_;
  // This is the game's own reference, taken before the engine can hold one and given back if the
  // engine refuses the module. The destructor releases it after RemoveModule.
  zrn::Module::AddRef();
  if (!engine->AddModule(this)) {
    zrn::Module::Release();
    return false;
  }
  registered_ = true;
  return true;
}

bool CGame::CallOnRPC(zrn::Instance* target, int32_t type, zrn::Instance& context,
                      zrn::Instance* sender) {
  const int32_t index = onRpc_.Find(*this);
  if (index < 0) return false;
  const std::vector<zrn::FunctionRecord*>& methods = GetClass()->Functions();
  const zrn::FunctionRecord* const method =
      static_cast<size_t>(index) < methods.size() ? methods[static_cast<size_t>(index)] : nullptr;
  // The sender is passed only to a method that declares room for it: with paramCount 3 it gets
  // target, type and context, with 4 the sender as well. The true result means that the method was
  // called, not what it answered.
  if (method != nullptr && method->paramCount >= 4) {
    CallByIndex(index, {target, type, &context, sender});
  } else {
    CallByIndex(index, {target, type, &context});
  }
  return true;
}

zrn::Instance* CGame::CallCreateActivity(zrn::Class*, zrn::Instance*, int32_t) {
  return nullptr;
}

UIMenuPanelObject* CGame::CallCreateScriptedMenu(int32_t id) {
  const int32_t index = createScriptedMenu_.Find(*this);
  if (index < 0) return nullptr;
  const zrn::Variable* const result = CallByIndex(index, {id});
  if (result == nullptr) return nullptr;
  zrn::Instance* const menu = zrn::LoadInstance(*result, &result->value.p);
  // A script may return any object, so one that is not a menu panel becomes null here.
  return dynamic_cast<UIMenuPanelObject*>(menu);
}

void CGame::CallOnAfterCreate() {
  const int32_t index = onAfterCreate_.Find(*this);
  if (index >= 0) CallByIndex(index, {});
}

void CGame::CallOnUpdate(bool simulating, float deltaT) {
  const int32_t index = onUpdate_.Find(*this);
  if (index >= 0) CallByIndex(index, {simulating, deltaT});
}

int32_t CGame::OnEngineEvent(const zrn::Event& event) {
  // Script-break events end here, before any script method is called.
  if (IsScriptBreak(event)) return 0;
  if (event.IsKindOf(&StartupEvent::kTypeInfo)) {
    zrn::Engine* const engine = zrn::GetEngine();
    // The flag keeps a repeated startup event from adding the handler twice. If adding fails it
    // stays false, so the next startup event tries again. The startup event itself is not passed
    // on to the script.
    if (!handlesInput_ && engine != nullptr)
      handlesInput_ = engine->AddEventHandler(static_cast<InputEventPart*>(this));
    return 0;
  }
  // A script that logs while it hears a log line would hear its own line
  // again, without end.
  const bool logLine = event.IsKindOf(&zrn::ScriptLogEvent::kTypeInfo);
  if (logLine && hearingLogLine_) return 0;
  const int32_t index = onEvent_.Find(*this);
  if (index < 0) return 0;
  zrn::ScriptModule* const module = GetGameScriptModule();
  // Without a game module the parameters are null, and the script method is still called with the
  // event's type number.
  zrn::Instance* const params = module != nullptr ? params_.Build(event, *module) : nullptr;
  // The flag stays set when the handler of a log line raises some other event, so lines logged in
  // that nested call are dropped as well. Only the call that began with a log line clears it.
  hearingLogLine_ = hearingLogLine_ || logLine;
  CallByIndex(index, {EventTypeNumber(event.GetTypeInfo()), params});
  if (logLine) hearingLogLine_ = false;
  // Releases the reference from Build once the script method has returned.
  if (params != nullptr) params->Release();
  return 0;
}

int32_t CGame::OnInputEvent(const zrn::Event& event) {
  if (event.IsKindOf(&zrn::RawKeyEvent::kTypeInfo)) {
    const auto& key = static_cast<const zrn::RawKeyEvent&>(event);
    // Only a press value of 1 counts as a press; any other value goes to the release method.
    ScriptMethodIndex& method = key.press == 1 ? onKeyPress_ : onKeyRelease_;
    const int32_t index = method.Find(*this);
    if (index >= 0) CallByIndex(index, {static_cast<int32_t>(key.key)});
  } else if (event.IsKindOf(&zrn::MouseButtonPressEvent::kTypeInfo) ||
             event.IsKindOf(&zrn::MouseButtonReleaseEvent::kTypeInfo)) {
    const bool press = event.IsKindOf(&zrn::MouseButtonPressEvent::kTypeInfo);
    const auto& mouse = static_cast<const zrn::MouseButtonEvent&>(event);
    const int32_t index = (press ? onMousePress_ : onMouseRelease_).Find(*this);
    if (index >= 0) CallByIndex(index, {static_cast<int32_t>(mouse.button)});
  }
  return 0;
}

// Consumes the caller's module reference and nulls the caller's pointer. The old mission is
// finished before the new one is stored, so its last events run while it is still current.
void CGame::SetMission(zrn::Instance* mission, zrn::ScriptModule*& module) {
  if (mission_ != nullptr) DestroyMission();
  mission_ = mission;
  // Each mission's module is compiled anew: its events are looked up again.
  for (ScriptMethodIndex* event : {&missionOnInit_, &missionOnStart_, &missionOnFinish_})
    event->Reset();
  // The new module is referenced before the old one is released, so setting the same module again
  // cannot drop its last reference in between.
  if (module != nullptr) module->AddRef();
  if (missionModule_ != nullptr) missionModule_->ReleaseRef();
  missionModule_ = module;
  if (mission_ != nullptr) {
    if (const int32_t onInit = missionOnInit_.Find(*mission_); onInit >= 0)
      mission_->CallByIndex(onInit, {});
    // The mission's OnInit is script code and may have destroyed the mission, so the member is
    // read again before OnStart.
    if (mission_ != nullptr) {
      if (const int32_t onStart = missionOnStart_.Find(*mission_); onStart >= 0)
        mission_->CallByIndex(onStart, {});
    }
  }
  // The caller's reference is held until the events have returned, so a mission that destroys
  // itself in one of them does not unload the code it is running.
  if (module != nullptr) module->ReleaseRef();
  module = nullptr;
}

void CGame::DestroyMission() {
  if (mission_ != nullptr) {
    if (World* const world = GetWorld()) world->SaveProfileVariables();
    zrn::Instance* const mission = mission_;
    if (const int32_t onFinish = missionOnFinish_.Find(*mission); onFinish >= 0)
      mission->CallByIndex(onFinish, {});
    // It is cleared before the script's DestroyMission function runs, so a nested call skips this
    // block instead of finishing the mission twice. The local pointer still carries the object to
    // that function.
    mission_ = nullptr;
    if (missionModule_ != nullptr && missionModule_->FindFunctionIndex("DestroyMission") >= 0)
      missionModule_->CallFunction("DestroyMission", {mission});
    // Queued calls run while the module is still referenced, since some may lead into its code.
    calls_.RunAll();
  }
  if (missionModule_ != nullptr) missionModule_->ReleaseRef();
  missionModule_ = nullptr;
}

bool CGame::RefusedInClientCall(const char* what, int32_t code) const {
  // An empty callingClient_ means that no player's script call is in progress, so the request is
  // the server's own and is allowed.
  if (!callingClient_ || callingClient_->administrator) return false;
  LstF("%s with exit code %d asked for in a script call of player %d, who is not the administrator: refused",
       what, code, callingClient_->player);
  return true;
}

void CGame::RequestExit(int32_t code) {
  if (RefusedInClientCall("Exit", code)) return;
  exitCode_ = code;
  RequestServerStop();
}

void CGame::RequestRestart(int32_t code) {
  if (RefusedInClientCall("Restart", code)) return;
  exitCode_ = code;
  // The process status is derived from the code, while exitCode_ keeps the code itself. Both, and
  // the restart flag, are set before the stop is requested, so that the shutdown finds them.
  AppExitCode.store(RestartExitStatus(code));
  RestartRequested.store(true);
  RequestServerStop();
}

void CGame::CreateMission(const char* path) {
  ScriptProjectMission* const project = ScriptProjectMission::Instance();
  CQuillonAPI* const api = GetQuillonAPI();
  zrn::ScriptModule* parent = api != nullptr ? api->WorldModule() : nullptr;
  // The World module is the preferred parent; the game module serves when there is none.
  if (parent == nullptr) parent = GetGameScriptModule();
  zrn::ScriptModule* const module =
      project != nullptr && parent != nullptr ? project->Build(parent) : nullptr;
  if (module == nullptr) return FailMission(nullptr);
  const std::string& entry = project->EntryPoint();
  if (module->FindFunctionIndex(entry) < 0) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript,
                  "Mission script module entry function \"%s\" not found!", entry.c_str());
    return FailMission(module);
  }
  zrn::Variable* const result = module->CallFunction(entry, {path != nullptr ? path : ""});
  // The value is an untyped pointer, so IsMissionObject has to confirm its class, and that it is
  // not null, before it is used.
  auto* const mission = result != nullptr ? static_cast<zrn::Instance*>(result->value.p) : nullptr;
  if (!IsMissionObject(mission)) {
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript,
                  "Mission script module entry function \"%s\" returned no mission object!",
                  entry.c_str());
    return FailMission(module);
  }
  // The member is filled before SetMission, so that the mission's OnInit can already read it.
  StoreModuleMember(*mission, "MissionScript", module);
  zrn::ScriptModule* held = module;
  // SetMission takes over the module reference and nulls held, so none is released here.
  SetMission(mission, held);
}

CGame* AsGame(zrn::Instance* instance) {
  // The class descriptor is tested before the cast, which makes no check of its own. Only the
  // instance's own class is looked at, not its bases.
  if (instance == nullptr || dynamic_cast<CGameClass*>(instance->GetClass()) == nullptr)
    return nullptr;
  return static_cast<CGame*>(instance);
}

void StoreGameModule(CGame& game, zrn::ScriptModule* module) {
  StoreModuleMember(game, "GameScript", module);
}

}  // namespace game

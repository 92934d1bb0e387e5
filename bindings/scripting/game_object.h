#pragma once
// The native part of the script game object and of the mission object. The
// game's script classes derive from the native classes "CGame" and
// "Mission"; their descriptors put a game::CGame (or game::Mission) at the
// head of every instance. The game object is also an engine module: it
// hands each engine event to its script method "OnEvent", and from the
// start-up event on it hears input events too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bindings/scripting/event_params.h"
#include "bindings/scripting/game_mission_session.h"
#include "core/zrn/module.h"
#include "exprscript/game_var_space.h"
#include "missions/multiplayer_launcher.h"
#include "network/server/script_rpc_receiver.h"
#include "src/base_world/call_queue.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/engine_events.h"
#include "widgets/widget.h"

namespace game {

class UIMenuPanelObject;

// The engine-event and input-event slots of the game object have the same
// signature in their two bases; these give each its own name.
class InputEventPart : public zrn::EventHandler {
 public:
  int32_t OnEvent(const zrn::Event& event) final { return OnInputEvent(event); }
  virtual int32_t OnInputEvent(const zrn::Event& event) = 0;
};

class EngineModulePart : public zrn::Module {
 public:
  explicit EngineModulePart(std::string_view name) : zrn::Module(name) {}
  int32_t OnEvent(const zrn::Event& event) final { return OnEngineEvent(event); }
  virtual int32_t OnEngineEvent(const zrn::Event& event) = 0;
};

// The values of the multiplayer connection the connect natives fill.
struct MultiplayerConnection {
  std::string address;
  std::string password;
  std::string serverName;
  int32_t port = 0;
};

class MultiplayerManager : public zrn::WeakPtrBase {
 public:
  MultiplayerManager() : connection_(std::make_unique<MultiplayerConnection>()) {}
  ~MultiplayerManager() override;
  MultiplayerConnection& Connection() { return *connection_; }
  // The server chosen last, which the password prompt connects to.
  MultiplayerServer& Server() { return server_; }
  // Set while a connect is under way; the busy dialog's result clears it.
  bool Busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  // Set once a refused join showed its message: no connect until the
  // connection state is reset.
  bool MessageShown() const { return messageShown_; }
  void SetMessageShown(bool shown) { messageShown_ = shown; }
  // The connection state reset: the shown message is gone, and the
  // client session is told.
  void ResetConnectionState();

 private:
  std::unique_ptr<MultiplayerConnection> connection_;
  MultiplayerServer server_;
  bool busy_ = false;
  bool messageShown_ = false;
};

// The game's user-action manager: not on the server yet, it stands empty.
class ActionManager {};

// The script methods the native side calls, each found by name in the
// instance's class once and then kept (-1: the class has none).
class ScriptMethodIndex {
 public:
  explicit ScriptMethodIndex(const char* name) : name_(name) {}
  int32_t Find(const zrn::Instance& instance);
  // Forgets the class: a class made after one was freed may sit at its
  // address.
  void Reset() {
    cls_ = nullptr;
    index_ = -1;
  }

 private:
  const char* name_;
  const zrn::Class* cls_ = nullptr;
  int32_t index_ = -1;
};

class CGame final : public zrn::Instance, public InputEventPart, public EngineModulePart {
 public:
  static const zrn::TypeInfo kTypeInfo;

  explicit CGame(zrn::Class* cls);
  // Out of the engine's handlers and modules, then the members in reverse.
  ~CGame() override;

  bool IsKindOf(const zrn::TypeInfo* type) const override;
  const zrn::TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "CGame"; }

  // Registers the module part with the engine; it hears every engine event
  // from then on. False without an engine.
  bool RegisterWithEngine();
  bool IsRegistered() const { return registered_; }
  // The engine-event dispatch to "OnEvent".
  int32_t OnEngineEvent(const zrn::Event& event) override;
  // Raw keys and mouse buttons to their script methods; always 0.
  int32_t OnInputEvent(const zrn::Event& event) override;

  // Script methods.
  void CallOnAfterCreate();
  void CallOnUpdate(bool simulating, float deltaT);
  // "OnRPC" with the call's target object, its type and the read context
  // its parameter objects come from; a handler that declares a fourth
  // parameter also gets the sender's identity (null for this process's
  // own calls). False when the class has no "OnRPC".
  bool CallOnRPC(zrn::Instance* target, int32_t type, zrn::Instance& context,
                 zrn::Instance* sender = nullptr);
  // While "OnRPC" handles a client's call, that client as the server knows
  // it. A restart or an exit asked for then is carried out only when the
  // client holds the administrator role: whatever the script checks, a
  // player's call never ends the server.
  class ClientCallScope {
   public:
    ClientCallScope(CGame& game, const ScriptRpcSender& sender) : game_(game), previous_(game.callingClient_) {
      game.callingClient_ = sender;
    }
    ~ClientCallScope() { game_.callingClient_ = previous_; }
    ClientCallScope(const ClientCallScope&) = delete;
    ClientCallScope& operator=(const ClientCallScope&) = delete;

   private:
    CGame& game_;
    std::optional<ScriptRpcSender> previous_;
  };
  // "CreateActivity" with the activity's type, the character and the
  // value: only a game client asks its scripts for an activity, so null
  // here and the method is not called.
  zrn::Instance* CallCreateActivity(zrn::Class* activityType, zrn::Instance* character,
                                    int32_t value);
  // "CreateScriptedMenu" with the id: the native panel of the menu the
  // script made; null when the class has no such method, or the script
  // made no menu.
  UIMenuPanelObject* CallCreateScriptedMenu(int32_t id);

  // Makes mission current (the one before destroyed first), takes one
  // reference to its module and releases the caller's (module is emptied),
  // then calls "OnInit" and "OnMissionStart".
  void SetMission(zrn::Instance* mission, zrn::ScriptModule*& module);
  // "OnMissionFinish", the module's "DestroyMission" with the mission, the
  // call queue; then the module is released.
  void DestroyMission();
  zrn::Instance* Mission() const { return mission_; }
  zrn::ScriptModule* MissionModule() const { return missionModule_; }

  zrn::CallQueue& Calls() { return calls_; }
  MultiplayerManager& Multiplayer() { return *multiplayer_; }
  GameVarSpace& Variables() { return variables_; }
  // The exit code the scripts asked for; -1 without one.
  int32_t ExitCode() const { return exitCode_; }
  void SetExitCode(int32_t code) { exitCode_ = code; }

  // The script native "RequestExit": keeps the code, which the World reads
  // each frame, and asks the application to quit.
  void RequestExit(int32_t code);
  // The script native "RequestRestart": keeps the code, asks for the
  // restart and ends the server loop; the process then ends with the code
  // after the normal shutdown (1 for a code that is no exit status).
  // Both are refused, with a report line, inside a call of a client that
  // is no administrator (ClientCallScope).
  void RequestRestart(int32_t code);
  // The user-interface workspace the scripts create widgets in: a root
  // workspace the widget manager makes on the first ask (null without a
  // manager). Nothing is drawn on the server.
  zrn::Instance* Workspace();

  // The script native "CreateMission": compiles the Mission project below
  // the world's module (else the Game module) and makes its entry
  // function's object the mission.
  void CreateMission(const char* path);

  // The natives "PlayMission", "RestartMission" and "RetryMission", and the
  // connect flow's operations (game_mission_session.cpp). A path is played
  // only by a game client; a restart on a running server goes through its
  // mission cycle, elsewhere the mission is reloaded from the game's call
  // queue. The retry loads the World's save of kind 0 and restarts on it,
  // else only clears the cut effects; it always answers true (1: natives
  // answer integers).
  void PlayMission(const char* path);
  void QueueMissionStart(std::string path);
  void RestartMission();
  int32_t RetryMission();
  bool InitNetworkSession(const std::string& address);
  bool InitNetworkSessionOnPort(const std::string& address, int32_t port);
  void ResetClientSession(float fadeTime, bool flag, int32_t value);
  MultiplayerLauncherClient& Launcher() { return *launcher_; }

 private:
  void StartQueuedMission(std::string path);
  // The restart's part before the mission's chat set-up.
  void RestartWorldMission();
  // The world switched to the named world again and the current mission
  // started on it.
  void ReloadMission(std::string worldName);
  // True, with the report line, when a client's call that is not the
  // administrator's is being handled.
  bool RefusedInClientCall(const char* what, int32_t code) const;

  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<MultiplayerManager> multiplayer_;
  std::unique_ptr<MultiplayerLauncherClient> launcher_;
  zrn::CallQueue calls_;
  int32_t exitCode_ = -1;
  std::optional<ScriptRpcSender> callingClient_;
  zrn::Instance* mission_ = nullptr;
  zrn::ScriptModule* missionModule_ = nullptr;
  GameVarSpace variables_;
  bool registered_ = false;
  bool handlesInput_ = false;
  bool hearingLogLine_ = false;
  EventParamsBuilder params_;
  zrn::WidgetRef workspace_;
  ScriptMethodIndex onAfterCreate_{"OnAfterCreate"};
  ScriptMethodIndex onUpdate_{"OnUpdate"};
  ScriptMethodIndex onEvent_{"OnEvent"};
  ScriptMethodIndex onRpc_{"OnRPC"};
  ScriptMethodIndex createScriptedMenu_{"CreateScriptedMenu"};
  ScriptMethodIndex onKeyPress_{"OnKeyPress"};
  ScriptMethodIndex onKeyRelease_{"OnKeyRelease"};
  ScriptMethodIndex onMousePress_{"OnMouseButtonPress"};
  ScriptMethodIndex onMouseRelease_{"OnMouseButtonRelease"};
  // The mission's three events, each found once per mission class.
  ScriptMethodIndex missionOnInit_{"OnInit"};
  ScriptMethodIndex missionOnStart_{"OnMissionStart"};
  ScriptMethodIndex missionOnFinish_{"OnMissionFinish"};
};

// The native part of a mission object: nothing beyond the script instance.
class Mission final : public zrn::Instance {
 public:
  explicit Mission(zrn::Class* cls) : zrn::Instance(cls) {}
};

// The descriptors that take the place of the compiled "CGame" and
// "Mission" classes. Script classes that extend them get descriptors of
// the same kind.
template <typename Native>
class NativeClassDescriptor final : public zrn::Class {
 public:
  NativeClassDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index,
                        zrn::Class* base)
      : zrn::Class(name, module, index, base, sizeof(Native)) {}
  zrn::Instance* ConstructInstance(void* memory) override {
    auto* const native = new (memory) Native(this);
    return native;
  }
  zrn::Class* CreateDerivedClass(zrn::ScriptContext&, const char* name, uint32_t flags) override {
    auto* const derived = new NativeClassDescriptor(name, module_, module_->NextTypeIndex(), this);
    derived->AddFlags(flags);
    return derived;
  }
  // Binds the script class of that name, as module and its parents see it,
  // to a new descriptor; null when the scripts declare no such class.
  static NativeClassDescriptor* Bind(const char* name, zrn::ScriptModule& module);
};

using CGameClass = NativeClassDescriptor<CGame>;
using MissionClass = NativeClassDescriptor<Mission>;

template <typename Native>
NativeClassDescriptor<Native>* NativeClassDescriptor<Native>::Bind(const char* name,
                                                                  zrn::ScriptModule& module) {
  zrn::Class* const scriptClass = module.FindClass(name, false);
  if (scriptClass == nullptr || module.Context() == nullptr) return nullptr;
  zrn::ScriptContext& context = *module.Context();
  if (auto* const bound = dynamic_cast<NativeClassDescriptor*>(scriptClass)) return bound;
  auto* const descriptor = new NativeClassDescriptor(scriptClass->Name(), scriptClass->Module(), 0,
                                                     scriptClass->BaseClass());
  if (!context.ReplaceClass(scriptClass, descriptor, 0)) {
    delete descriptor;
    return nullptr;
  }
  return descriptor;
}

// The game object of an instance, when its class is a game descriptor.
CGame* AsGame(zrn::Instance* instance);
// Stores the Game module into the game object's member "GameScript".
void StoreGameModule(CGame& game, zrn::ScriptModule* module);

}  // namespace game

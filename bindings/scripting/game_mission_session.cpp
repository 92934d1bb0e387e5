#include "bindings/scripting/game_mission_session.h"

#include <cmath>

#include "app/startup_options.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/multiplayer_connect.h"
#include "bindings/scripting/quillon_api.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "missions/mission_location.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/chat_list_sink.h"
#include "src/script/classes/native_args.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_ai.h"
#include "world/world_mission.h"
#include "world/world_network.h"
#include "world/world_script_host.h"

namespace game {

namespace {

constexpr const char* kMissionChatLayout = "RscChatListMission";
constexpr const char* kPendingInvitationResource = "RscPendingInvitationInGame";
constexpr const char* kSavesPrefix = "$saves:";
// The call-queue key of a pending mission reload.
constexpr uint64_t kMissionReloadKey = 0x52454c4f4144;

// Neither pointer owns its object. Whoever installs one must install another, or null, before
// destroying it.
GameSessionInterface* gSession = nullptr;
GameChatList* gChatList = nullptr;

bool IsGameClient() {
  return TheWorldScriptHost().IsGameClient();
}

// The mission's path split at its last "\" and last ".": what a client
// makes of it is its own business; the server computes nothing from it.
struct MissionPathParts {
  std::string directory;
  std::string name;
  std::string extension;
};

// The dot is searched for after the last backslash only, so a dot in a folder name never counts.
// "missions\demo.west" gives the directory "missions\", the name "demo" and the extension ".west";
// "demo" alone gives an empty directory and extension.
MissionPathParts SplitMissionPath(const std::string& path) {
  MissionPathParts parts;
  const size_t slash = path.rfind('\\');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  parts.directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const size_t dot = file.rfind('.');
  parts.name = dot == std::string::npos ? file : file.substr(0, dot);
  parts.extension = dot == std::string::npos ? std::string() : file.substr(dot);
  return parts;
}

}  // namespace

void GameChatList::SendChatMessage(int32_t channel, const std::string& text) {
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(GetNetworkManager());
  // A command is listed before it is sent, with an empty sender, and returns early so that it
  // never reaches the channel. Other text, even when empty, is sent first and then listed under
  // the local player's name.
  if (!text.empty() && text[0] == '#') {
    AddChatListLine(channel, {}, text);
    network.ServerCommand(text);
    return;
  }
  network.Send([&](ClientSenders& senders) { return senders.ChatToChannel(channel, text); });
  AddChatListLine(channel, NetworkClientHalf::kLocalPlayerName, text);
}

GameChatList& TheGameChatList() {
  static GameChatList standIn;
  return gChatList != nullptr ? *gChatList : standIn;
}

// The caller gets the previous pointer back and can reinstall it later; nothing is deleted here.
GameChatList* InstallGameChatList(GameChatList* chat) {
  GameChatList* const previous = gChatList;
  gChatList = chat;
  return previous;
}

DisabledChatChannels& TheDisabledChatChannels() {
  static DisabledChatChannels channels;
  return channels;
}

GameSessionInterface& TheGameSessionInterface() {
  static GameSessionInterface standIn;
  return gSession != nullptr ? *gSession : standIn;
}

GameSessionInterface* InstallGameSessionInterface(GameSessionInterface* session) {
  GameSessionInterface* const previous = gSession;
  gSession = session;
  return previous;
}

void InitMissionChat() {
  GameChatList& chat = TheGameChatList();
  chat.Clear();
  chat.LoadLayout(kMissionChatLayout);
  TheGameSessionInterface().SetPendingInvitationResource(kPendingInvitationResource);
  DisabledChatChannels& disabled = TheDisabledChatChannels();
  disabled.Clear();
  const ParamEntryPtr channels = CurrentMissionDescription().FindEntry("disableChannels");
  if (channels && channels->IsArray()) {
    for (int i = 0; i < channels->GetSize(); ++i) {
      const float channel = channels->GetItem(i).GetFloat();
      // The finite check comes first because lround has no defined result for a NaN or an
      // infinity. An entry of 2.6 disables channel 3, and repeated entries collapse in the set.
      if (std::isfinite(channel)) disabled.Disable(static_cast<int32_t>(std::lround(channel)));
    }
  }
  // This follows the filling of the disabled set, so that the list can move off a channel this
  // mission has just switched off.
  chat.SetActiveChannel(chat.ActiveChannel());
  if (World* const world = GetWorld()) world->RaiseChatChannelEvent();
}

void ShowServerPasswordDialog(MultiplayerManager& manager, const MultiplayerServer& server) {
  // The server is stored before the dialog opens, since OnMultiplayerDialogResult later connects
  // to whatever manager.Server() holds.
  manager.Server() = server;
  manager.Connection().serverName = server.name;
  TheGameSessionInterface().ShowTextInputDialog(
      kPasswordDialogStyle, "#multi_enter_server_password_label",
      "#multi_enter_server_password_message", "", "#multi_enter_server_password_edit_label");
}

// The result tells whether the kind was recognised, not whether anything was done: a cancelled
// password prompt also returns true. The password comes from the manager's connection state, so it
// has to be there before this is called.
bool OnMultiplayerDialogResult(MultiplayerManager& manager, int32_t kind, int32_t button) {
  GameSessionInterface& session = TheGameSessionInterface();
  switch (kind) {
    case kPasswordPromptDialog:
      if (button == kDialogButtonOk)
        CanConnectToServer(manager, manager.Server(), manager.Connection().password);
      return true;
    case kReconnectDialog:
      if (button == kDialogButtonOk) {
        // The old connection state is cleared before the new attempt, which starts with an empty
        // password.
        manager.ResetConnectionState();
        CanConnectToServer(manager, manager.Server(), std::string());
      }
      return true;
    case kLeaveDialog:
      if (button == kDialogButtonOk) {
        manager.ResetConnectionState();
        session.LeaveNetwork();
      } else if (button == kDialogButtonDisconnect) {
        session.Disconnect();
      }
      return true;
    case kBusyDialog:
      manager.SetBusy(false);
      return true;
    default:
      return false;
  }
}

void CGame::PlayMission(const char* path) {
  // Only a game client with a player name plays a mission from a path.
  if (!IsGameClient() || TheLaunchSettings().playerName.empty()) return;
  // A null path becomes an empty string here, because a std::string must not be built from a null
  // pointer.
  QueueMissionStart(path != nullptr ? path : "");
}

void CGame::QueueMissionStart(std::string path) {
  calls_.Add(std::make_unique<zrn::FuncAction1<CGame, std::string>>(
                 this, &CGame::StartQueuedMission, std::move(path)),
             0, false);
}

void CGame::StartQueuedMission(std::string path) {
  // The call ran through the queue, so the client check of PlayMission is repeated;
  // QueueMissionStart itself makes none.
  if (!IsGameClient()) return;
  // "$saves:\a.west" and "$saves:a.west" both become the current user directory followed by
  // "\a.west", as the missing backslash is added.
  if (path.compare(0, std::char_traits<char>::length(kSavesPrefix), kSavesPrefix) == 0) {
    std::string rest = path.substr(std::char_traits<char>::length(kSavesPrefix));
    if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
    path = GetCurrentUserDirectory() + rest;
  }
  InstallCurrentMission(std::make_unique<DummyMission>());
  TheGameGlobals().missionName = RString();
  SplitMissionPath(path);
}

void CGame::RestartMission() {
  RestartWorldMission();
  InitMissionChat();
}

// There are two ways through: a running server restarts by its cycle and returns early, otherwise
// the World is reset now and reloaded from the queue. Both notify the AI exactly once. The world
// name is copied when the reload is queued, so a later change to the globals does not alter which
// landscape it loads.
void CGame::RestartWorldMission() {
  // A running server plays its mission again through its mission cycle:
  // the players' objects go and every client loads the mission anew, which
  // a reset of the World under their feet would never tell them.
  if (TheWorldNetwork().RestartRunningMission()) {
    TheWorldAI().OnRestartMission();
    return;
  }
  if (World* const world = GetWorld()) {
    world->ResetMissionState(false);
    world->InitAmbientLife();
  }
  // The World's clean-up must not run under the script that asked for it:
  // the reload waits for the game's queue, once however often it is asked.
  calls_.Add(std::make_unique<zrn::FuncAction1<CGame, std::string>>(
                 this, &CGame::ReloadMission, std::string(TheGameGlobals().worldName.CStr())),
             kMissionReloadKey, true);
  TheWorldAI().OnRestartMission();
}

void CGame::ReloadMission(std::string worldName) {
  World* const world = GetWorld();
  // The World may have gone while the reload waited, and an empty name gives no landscape to
  // switch to.
  if (world == nullptr || worldName.empty()) return;
  // The landscape is switched first, so that the mission starts on the new one.
  world->SwitchLandscape(worldName.c_str());
  world->StartMission(CurrentMission());
}

// The result is 1 whether or not a save was loaded, so callers cannot read success from it. Only a
// successful load restarts the mission; a failed one just clears the cut effects. The chat is set
// up again even without a World.
int32_t CGame::RetryMission() {
  World* const world = GetWorld();
  if (world != nullptr && world->LoadGameByKind(0) == LSOK) {
    RestartWorldMission();
  } else if (world != nullptr) {
    world->Titles().ClearCutEffects();
  }
  InitMissionChat();
  if (world != nullptr) world->ResetMissionState(true);
  return 1;
}

bool CGame::InitNetworkSession(const std::string& address) {
  return InitNetworkSessionOnPort(address, kDefaultSessionPort);
}

bool CGame::InitNetworkSessionOnPort(const std::string& address, int32_t port) {
  GameSessionInterface& session = TheGameSessionInterface();
  const bool opened = session.InitClientSession(address, port);
  // A failed opening is closed at once, so the caller has nothing to clean up after a false
  // result.
  if (!opened) session.CloseNetwork();
  return opened;
}

void CGame::ResetClientSession(float, bool, int32_t) {
  // A game client's fade and loading flags; the dedicated server has none.
  if (!IsGameClient()) return;
  if (World* const world = GetWorld()) world->ResetMissionState();
}

void NativeSetMission(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // When the native is called on something other than a game object, the process's game object is
  // used instead.
  CGame* const game = AsGame(self) != nullptr ? AsGame(self) : GetGame();
  if (game == nullptr) return;
  zrn::Instance* const mission = zrn::native_args::Object(arguments, 0);
  zrn::ScriptModule* module = dynamic_cast<zrn::ScriptModule*>(zrn::native_args::Object(arguments, 1));
  // SetMission gives up one reference on the module it receives. If the script has none to hand
  // over, a fresh one is added here; otherwise that release would take a reference belonging to
  // another holder.
  if (module != nullptr && !module->TakeScriptReference()) module->AddRef();
  game->SetMission(mission, module);
}

}  // namespace game

/*
 * Drives a multiplayer session from the network manager's state numbers. A network event makes the
 * client launcher read both states again, and the base class then takes the hosting path when a
 * server part exists, the pure client path otherwise. Both paths push the session on by writing
 * new states back through the installed LauncherNetwork, and leave a status text with a progress
 * value for display. Two started flags keep a repeated notification from bringing the same mission
 * up again; LeaveSession clears both, so that the next session can start.
 */
#include "missions/multiplayer_launcher.h"

#include <cmath>
#include <cstdio>

#include "banks/stringtable/stringtable_set.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "game/events/game_events.h"
#include "config/param_file.h"
#include "missions/mission_loading.h"
#include "missions/save_slots.h"
#include "missions/start_scripts.h"
#include "missions/user_profile.h"
#include "network/messages/network_object.h"
#include "src/system/engine.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace {

constexpr int32_t kClientLoadingStageDone = 5;
constexpr int32_t kPreparationScale = 1000000;

LauncherNetwork* gNetwork = nullptr;

// The status texts are the string table's; an English text stands in for
// a key the tables lack.
std::string LocalizedStatus(const char* key, const char* fallback) {
  const RString text = FindLocalizedText(key);
  return text.IsNull() ? std::string(fallback) : std::string(text.CStr());
}

void Broadcast(const zrn::Event& event) {
  if (zrn::Engine* const engine = zrn::GetEngine()) engine->BroadcastEvent(event);
}

void RaiseChatChannelEvent() {
  if (World* const world = GetWorld()) world->RaiseChatChannelEvent();
}

// "param1", "param2" and "paramsArray" in the mission namespace, each
// published to the players.
void PublishParameters(LauncherNetwork& network) {
  World* const world = GetWorld();
  GameDataNamespace* const space = world != nullptr ? world->MissionNamespace() : nullptr;
  if (space == nullptr) return;
  space->VarSet("param1", GameValue(network.Param1()), false);
  network.PublicVariable("param1");
  space->VarSet("param2", GameValue(network.Param2()), false);
  network.PublicVariable("param2");
  GameArrayType values;
  for (const auto& [value, flag] : network.ParamValuesWithFlags()) {
    // The script array keeps no gaps: (10, 1), (20, 0), (30, 1) gives [10, 30], so an index there
    // is not an index into the server's list.
    if (flag > 0.0f) values.Add(GameValue(value));
  }
  // Script names are kept in lower case.
  space->VarSet("paramsarray", GameValue(values), false);
  network.PublicVariable("paramsArray");
}

// Holds the launcher by reference, so the launcher has to outlive a call that is still queued.
class DeferredLeave final : public LauncherDeferredCall {
 public:
  explicit DeferredLeave(MultiplayerLauncherClient& launcher) : launcher_(launcher) {}
  void Run() override { launcher_.LeaveSession(true); }

 private:
  MultiplayerLauncherClient& launcher_;
};

}  // namespace

void LauncherNetwork::Defer(std::unique_ptr<LauncherDeferredCall> call) {
  // Without a game object's queue the call runs now.
  if (call != nullptr) call->Run();
}

LauncherNetwork& TheLauncherNetwork() {
  static LauncherNetwork standIn;
  return gNetwork != nullptr ? *gNetwork : standIn;
}

LauncherNetwork* InstallLauncherNetwork(LauncherNetwork* network) {
  LauncherNetwork* const previous = gNetwork;
  gNetwork = network;
  return previous;
}

MultiplayerLauncher::~MultiplayerLauncher() {
  Broadcast(game::MPSessionEndEvent());
}

void MultiplayerLauncher::SetStatus(std::string text, int32_t value, int32_t maximum) {
  statusText_ = std::move(text);
  statusValue_ = value;
  statusMaximum_ = maximum;
}

void MultiplayerLauncher::OnStateChanged(int32_t clientState, int32_t serverState) {
  LauncherNetwork& network = TheLauncherNetwork();
  if (network.HasServer()) {
    HostingState(network, serverState);
  } else {
    PureClientState(network, clientState, serverState);
  }
}

void MultiplayerLauncher::PureClientState(LauncherNetwork& network, int32_t clientState,
                                          int32_t serverState) {
  switch (clientState) {
    case kLauncherMissionAsked:
      clientMissionStarted_ = false;
      return;
    case kLauncherMissionReceiving: {
      int32_t received = 0;
      int32_t total = 0;
      // Before the server sends, or without byte counts, the earlier status stays as it is.
      if (serverState < kLauncherSendingMission || !network.MissionFileProgress(received, total)) {
        return;
      }
      char text[256];
      // The text counts whole KB while the status values stay in bytes: 1536 of 10240 bytes reads
      // "1 of 10 KB" with the value 1536.
      std::snprintf(text, sizeof text, "%s: %d of %d KB",
                    LocalizedStatus("STR_MP_DOWNLOADING", "Receiving the mission").c_str(),
                    received / 1024, total / 1024);
      SetStatus(text, received, total);
      return;
    }
    case kLauncherPreparing: {
      int32_t remaining = 0;
      int32_t total = 0;
      // The report counts down: 250 remaining of 1000 gives 0.75, stored as 750000 of 1000000. The
      // total is tested first because it is the divisor.
      if (network.PrepareProgress(remaining, total) && total > 0) {
        const float done = 1.0f - static_cast<float>(remaining) / static_cast<float>(total);
        SetStatus(LocalizedStatus("STR_MP_LOADING", "Loading the mission"),
                  static_cast<int32_t>(std::lround(done * kPreparationScale)), kPreparationScale);
      } else {
        SetStatus(LocalizedStatus("STR_MP_WAITING", "Waiting for the server"), 0, 0);
      }
      return;
    }
    case kLauncherGameLoaded:
    case kLauncherPlaying:
      // States 9 and 10 both lead here. The flag stays clear until the server is playing, so an
      // entry that was turned back can be tried again.
      if (!clientMissionStarted_) EnterGame(network, serverState);
      return;
    default:
      return;
  }
}

void MultiplayerLauncher::EnterGame(LauncherNetwork& network, int32_t serverState) {
  SetStatus(std::string(), 0, 0);
  SaveLastMPMission(network.ClientMissionName());
  DeleteWeaponsFile();
  network.SetClientLoadingStage(kClientLoadingStageDone);
  // The client goes back to asking for the mission with its network objects dropped and the
  // started flag still clear.
  if (serverState != kLauncherServerPlaying) {
    network.SetClientState(kLauncherMissionAsked);
    network.DestroyAllObjects();
    return;
  }
  clientMissionStarted_ = true;
  // Only server state 6 gets this far, so the sum is 10, kLauncherPlaying.
  network.SetClientState(serverState + 4);
  RaiseChatChannelEvent();
  SetStatus(LocalizedStatus("STR_MP_LOADING", "Loading the mission"), 0, 0);
  SetLoading(true);
  RaiseChatChannelEvent();
  SetStatus(std::string(), 0, 0);
}

void MultiplayerLauncher::HostingState(LauncherNetwork& network, int32_t serverState) {
  switch (serverState) {
    case kLauncherSendingMission:
      // This only asks for the next state; the mission is brought up when a later call arrives
      // with server state 5.
      network.SetServerState(kLauncherLoadingGame);
      return;
    case kLauncherLoadingGame:
      if (hostedMissionStarted_) return;
      // Set before the calls below, so that a notification raised while they run returns at the
      // test above. The parameters go into the mission namespace after the world switch and before
      // the mission starts, so that they are there from its beginning.
      hostedMissionStarted_ = true;
      network.SwitchToMissionWorld();
      PublishParameters(network);
      network.NotifyClientMissionStart();
      network.StartHostedMission();
      SetStatus(LocalizedStatus("STR_MP_STARTED", "The mission has started"), 0, 0);
      network.SendClientState();
      network.NotifyClientMissionStart();
      SaveLastMPMission(network.ClientMissionName());
      DeleteWeaponsFile();
      network.SetClientLoadingStage(kClientLoadingStageDone);
      RunMissionInitScripts();
      RaiseChatChannelEvent();
      return;
    case kLauncherServerPlaying:
      // The server can be playing before the local player exists; nothing changes then, and a
      // later notification tries again.
      if (!network.LocalPlayerPresent()) return;
      network.SetClientState(kLauncherPlaying);
      RaiseChatChannelEvent();
      SetStatus(std::string(), 0, 0);
      SetLoading(false);
      return;
    default:
      return;
  }
}

MultiplayerLauncherClient::MultiplayerLauncherClient() {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine != nullptr && TheLauncherNetwork().IsGameClient()) {
    registered_ = engine->AddEventHandler(this);
  }
}

// This destructor runs before the base one, so the handler is already removed when the base
// broadcasts the session's end.
MultiplayerLauncherClient::~MultiplayerLauncherClient() {
  if (!registered_) return;
  if (zrn::Engine* const engine = zrn::GetEngine()) engine->RemoveEventHandler(this);
}

void MultiplayerLauncherClient::SetLoading(bool started) {
  LauncherNetwork& network = TheLauncherNetwork();
  if (network.IsGameClient()) network.SetFrontEndLoading(!started, started);
}

void MultiplayerLauncherClient::OnStateChanged(int32_t clientState, int32_t serverState) {
  LauncherNetwork& network = TheLauncherNetwork();
  if (!network.HasServer()) {
    if (clientState == kLauncherConnected) Broadcast(game::MPSessionStartEvent());
    // The mission is already running on the server, so the client resets its own and goes straight
    // to receiving.
    if (clientState == kLauncherMissionAsked && serverState == kLauncherServerPlaying) {
      ResetMission();
      network.SetClientState(kLauncherMissionReceiving);
    }
  }
  // The arguments are still the states passed in: after the jump to receiving the base sees 6, not
  // 7, and clears clientMissionStarted_.
  MultiplayerLauncher::OnStateChanged(clientState, serverState);
}

int32_t MultiplayerLauncherClient::OnEvent(const zrn::Event& event) {
  LauncherNetwork& network = TheLauncherNetwork();
  if (event.IsKindOf(&game::NetworkManagerClientEvent::kTypeInfo) ||
      event.IsKindOf(&game::NetworkManagerServerEvent::kTypeInfo)) {
    OnStateChanged(network.ClientState(), network.ServerState());
  } else if (event.IsKindOf(&game::MPSessionFailEvent::kTypeInfo)) {
    if (network.IsGameClient() || !clientMissionStarted_) {
      // Leaving closes the network and broadcasts another event, so it is handed to the call queue
      // instead of being done inside this handler. The base Defer has no queue and runs it at
      // once.
      network.Defer(std::make_unique<DeferredLeave>(*this));
    }
  }
  return 0;
}

void MultiplayerLauncherClient::LeaveSession(bool force) {
  if (!force && !clientMissionStarted_) return;
  Broadcast(game::MPSessionEndEvent());
  LauncherNetwork& network = TheLauncherNetwork();
  // The state change and the object removal come before Close, while the network part is still
  // open.
  network.SetClientState(kLauncherMissionAsked);
  network.DestroyAllObjects();
  network.Close();
  sessionEndTime_ = CurrentNetworkGameClock().NowMs();
  hostedMissionStarted_ = false;
  clientMissionStarted_ = false;
  network.ClearChat();
  ResetCustomChannels();
  PlayCutscene(TheGameGlobals().worldName.CStr(), true);
}

void SaveLastMPMission(const std::string& missionName) {
  ParamFile profile;
  // Returning here keeps a profile that failed to parse from being written back with little more
  // than this one entry.
  if (!ParseUserProfile(profile)) return;
  profile.Add("lastMPMission", missionName.c_str());
  SaveToOwnFile(profile);
}

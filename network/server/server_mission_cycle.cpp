#include "network/server/server_mission_cycle.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/disabled_chat_channels.h"
#include "network/server/mission_cycle.h"
#include "network/server/mission_host.h"
#include "network/server/network_server.h"
#include "network/server/player_slots.h"
#include "network/server/player_status.h"
#include "network/server/server_chat.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_message_table.h"
#include "network/server/server_statistics.h"
#include "platform/path_resolver.h"

namespace {

void OnAskMissionFile(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  AskMissionFileMessage body;
  ServerMissionCycle* part = server.MissionCycle();
  if (part == nullptr) return;
  if (!ReadNetworkBody(message, &server, body)) {
    server.CountDrop(from, "unreadable mission file request");
    return;
  }
  // Only the sender's own flag: nobody asks on another player's behalf.
  part->Cycle().OnAskMissionFile(from, body.valid);
}

void OnVoteMission(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  VoteMissionMessage body;
  ServerMissionCycle* part = server.MissionCycle();
  if (part == nullptr) return;
  if (!ReadNetworkBody(message, &server, body)) {
    server.CountDrop(from, "unreadable mission vote");
    return;
  }
  // One vote per identity: a player without one has no say.
  if (server.FindIdentity(from) == nullptr) {
    server.CountDrop(from, "mission vote without identity");
    return;
  }
  part->Cycle().OnVoteMission(from, body.name.CStr(), body.diff.CStr());
}

}  // namespace

// What the cycle needs of the running server.
class ServerMissionCycle::ServerSide final : public IMissionCycleServer {
 public:
  explicit ServerSide(NetworkServer& server) : server_(server) {}

  int32_t State() const override { return server_.State(); }
  void ApplyStateEffects(int32_t newState, int32_t oldState) override {
    if (newState == server_state::kSelectingMission) server_.DestroyAllObjects();
    // A mission being edited invalidates the saves made of it.
    if (newState == server_state::kEditingMission && oldState != server_state::kEditingMission) {
      server_.Environment().game.Missions().DeleteSaveGames();
    }
    if (newState == server_state::kSelectingMission ||
        newState == server_state::kAssigningPlayers) {
      server_.SetPlayerSlotLimit(0x7FFFFFFF);
    }
    if (newState == server_state::kLoadingGame) server_.SetMissionEndTime(0);
    if (newState == server_state::kMissionAborted) {
      // Every playing character is saved and let go.
      std::vector<int32_t> playing;
      for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
        if (player->clientState == client_state::kPlaying) playing.push_back(int32_t(player->player));
      }
      for (const int32_t id : playing) Connections().Connections().OnPlayerDisconnected(id);
    }
  }
  void StoreState(int32_t state) override {
    server_.SetState(static_cast<NetworkServerState>(state));
  }
  std::vector<Ref<NetworkPlayerInfo>>& Players() override { return Connections().PlayerRecords(); }
  std::vector<int32_t> IdentityPlayers() override {
    std::vector<int32_t> players;
    for (const PlayerIdentity& identity : server_.Identities()) players.push_back(identity.dpnid);
    return players;
  }
  int32_t SendBody(int32_t player, NetworkSimpleObject& body, int32_t flags) override {
    return server_.SendMsg(player, &body, flags);
  }
  void Print(const char* key) override { server_.ConsoleMessage("%s", Localized(key).c_str()); }
  void Announce(const std::string& text) override {
    Connections().Kicks().AnnounceMessage(Localized(text.c_str()));
  }
  uint64_t NowMs() override { return Connections().NowMs(); }
  uint32_t WorldSeconds() override { return Connections().WorldSeconds(); }
  std::tm LocalTime() override {
    if (server_.Environment().localTime) return server_.Environment().localTime();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
  }
  int32_t Administrator() override { return server_.Administrator(); }
  int32_t MaxPlayers() override { return server_.GetMaxPlayers(); }
  float RandomFloat() override { return ::RandomFloat(); }
  void DestroyAllObjects() override { server_.DestroyAllObjects(); }
  // The session has nothing to tidy up when the last player goes.
  void SessionNoPlayers() override {}
  void ForceSessionInfoUpdate() override { server_.ForceSessionInfoUpdate(); }
  void SetPlayerClientState(int32_t player, int32_t state) override {
    Connections().Connections().SetPlayerClientState(player, state);
  }
  void SendLocalClientState() override {
    if (auto* client = dynamic_cast<NetworkClient*>(server_.Manager().Client())) {
      client->SendClientState();
      return;
    }
    // A server built without its own client (a tool that drives the server
    // half alone) has nobody to report: its player record stands in.
    SetPlayerClientState(kLocalPlayerId, client_state::kGameLoaded);
  }
  void SetSessionLocked(bool locked) override { Connections().Lock().Set(locked); }
  void PeriodicStatistics() override {
    if (ServerStatistics* statistics = server_.Statistics()) statistics->PeriodicStep();
  }
  void DisableChatChannel(int32_t channel) override {
    server_.Environment().game.DisabledChatChannels().Disable(channel);
  }
  // The path is the engine's ("mpmissions\\x.w.pbo"): read where the data
  // folders put it on disk.
  bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) override {
    const std::optional<std::string> disk = platform::DiskPaths().Resolve(path);
    if (!disk) return false;
    std::ifstream file(*disk, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
  }

 private:
  ServerConnectionHost& Connections() { return *server_.Connections(); }
  // The string table's text for a key; anything else as it is.
  std::string Localized(const char* text) {
    const std::string found = Connections().LocalizedText(text);
    return found.empty() ? std::string(text) : found;
  }

  NetworkServer& server_;
};

ServerMissionCycle::ServerMissionCycle(NetworkServer& server)
    : server_(server),
      side_(std::make_unique<ServerSide>(server)),
      status_(std::make_unique<PlayerStatus>(server.Environment().game.PlayerCharacters())) {}

void ServerMissionCycle::SetPlayerCharacters(IPlayerCharacters& characters) {
  status_ = std::make_unique<PlayerStatus>(characters);
}

ServerMissionCycle::~ServerMissionCycle() = default;

void ServerMissionCycle::InstallHooks() {
  cycle_ = std::make_unique<MissionCycle>(*side_, server_.Environment().game.Missions(),
                                          server_.Kept(), ReadConfiguredMissions(server_.Config()));
  server_.Hooks().missionCycle = [this] {
    if (server_.Dedicated()) cycle_->SimulateDS();
  };
  server_.Hooks().playerRemoved.push_back(
      [this](int32_t player) { cycle_->OnPlayerRemoved(player); });
}

void ServerMissionCycle::SetServerState(int32_t state) {
  // Before the cycle is made (hooks not yet installed) only the value
  // itself can change.
  if (cycle_ == nullptr) return server_.SetState(static_cast<NetworkServerState>(state));
  cycle_->SetServerState(state);
}

std::string NetworkServer::ServerStateText(int32_t state) {
  const char* const name = ServerStateName(state);
  if (name == nullptr) {
    ErrF("Server state %d does not exist; the server stays in %s", state,
         ServerStateName(State()));
    return {};
  }
  if (missionCycle_ != nullptr) {
    missionCycle_->SetServerState(state);
  } else {
    SetState(static_cast<NetworkServerState>(state));
  }
  return name;
}

void AddMissionCycleServerMessageRows(ServerMessageTable& table) {
  table.Set(AskMissionFileMessage::kType, &OnAskMissionFile);
  table.Set(VoteMissionMessage::kType, &OnVoteMission);
}

void NetworkServer::DestroyAllObjects() {
  ::DestroyAllObjects(objects_, playerSlots_, players_);
  // The mission's player statements go with it; the next mission sets its
  // own, and without connecting statements players load the usual way.
  environment_.playerServices.Scripts().Reset();
  if (loginQueue_) loginQueue_->SetConnectingStatements(false);
  // The join-in-progress state belonged to the objects just destroyed; its
  // make-up goes to the statistics file first.
  if (chat_) {
    if (statistics_) statistics_->OnJoinListClearing(chat_->JoinList());
    chat_->ClearJoinState();
  }
}

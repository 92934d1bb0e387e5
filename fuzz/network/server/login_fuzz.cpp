// Arbitrary bytes as the bodies of the player-connection messages (Login,
// ClientState, TransferFileToServer, CustomFilesWanted) from a remote
// player, through the server's rows with recording fakes behind them, and
// of the login queue's and mission cycle's messages (AskMissionFile,
// VoteMission, RequestRespawn, LoginQueueWaitDone,
// LoginQueuePreloadCamDone) through a simulated server's dispatcher from a
// player whose queue entry is in the state the first byte picks (login
// queue NEW to FINISHED, or the respawn queue's states). The rest is a
// sequence of [type selector][length, 2 bytes][record bytes]; the login
// frame step runs after each message, the server's frame after each queue
// message. Bits 5 to 7 of the first byte set an earlier session of the
// queued player's identity still disconnecting (bit 7), with a mission
// handler that is to end it (bit 6) and character saves that stay pending
// (bit 5); the low five bits pick the state.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_component.h"
#include "network/messages/player_identity.h"
#include "network/server/ban_list.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/custom_file_upload.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/server/player_connection.h"
#include "network/server/player_logins.h"
#include "network/server/player_message_rows.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/session_lock.h"
#include "network/server/storage_backend.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace login_fuzz {

namespace {

constexpr size_t kFirstQueueType = 5;
constexpr int32_t kQueuePlayer = 9;
constexpr int32_t kEarlierSession = 11;
constexpr const char* kQueuedUid = "76561198000000009";
constexpr uint8_t kStateBits = 0x1F;
constexpr uint8_t kSavesPendingBit = 0x20;
constexpr uint8_t kHandlerBit = 0x40;
constexpr uint8_t kDisconnectingBit = 0x80;
// Active states 1 to 9, then the respawn queue's NEW, GETCHARACTERINFO,
// PRELOADCAM and WAITFORPRELOADCAM.
constexpr int32_t kQueueStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 4, 5, 7};
constexpr size_t kFirstRespawnState = 9;

// The stand-in back end, with saves that stay pending when asked.
class PendingStorage final : public IStorageBackend {
 public:
  IStorageBackend& Base() { return StandInStorageBackend(); }
  bool ConnectionsEnabled() override { return true; }
  bool IsPendingRequest() override { return pending; }
  void RequestCharacter(const std::string& uid, const LoadStarter& start) override {
    Base().RequestCharacter(uid, start);
  }
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string& path, const std::string& uid,
                                                  const std::string& name) override {
    return Base().StartLoad(path, uid, name);
  }
  int32_t PollCharacterInfo(CharacterLoadRequest& request, const std::string& uid,
                            CharacterAnswer& answer) override {
    return Base().PollCharacterInfo(request, uid, answer);
  }
  int32_t LoadCharacter(CharacterLoadRequest* request, const std::string& uid,
                        NetworkId& character) override {
    return Base().LoadCharacter(request, uid, character);
  }
  bool StoreDeadCharacter(const NetworkId& person, const std::string& uid) override {
    return Base().StoreDeadCharacter(person, uid);
  }
  bool StoreAliveCharacter(const NetworkId& person, const std::string& uid) override {
    return Base().StoreAliveCharacter(person, uid);
  }
  float QueueTimeSameServer() override { return 30.0f; }
  bool pending = false;
};

// A mission whose `onPlayerDisconnected` handler never ends the disconnect
// when `handled`; no other statement is set.
class DisconnectHandler final : public IPlayerScripts {
 public:
  bool Run(std::string_view statement, const std::vector<PlayerScriptVariable>&) override {
    return handled && statement == "onPlayerDisconnected";
  }
  bool handled = false;
};

// Made before the server, which keeps them.
struct QueueFakes {
  PendingStorage storage;
  DisconnectHandler scripts;
};

struct QueueServer : QueueFakes, vorn::test::SimulatedServer {
  QueueServer()
      : SimulatedServer("vorn_login_queue_fuzz", 8, [this](ServerEnvironment& environment) {
          environment.game.storage = &storage;
          environment.playerServices.scripts = &scripts;
        }) {
    server->SetState(NetworkServerState::Playing);
  }

  // The player with its record, identity and entry in the picked state;
  // an earlier session of its identity still leaving first when asked.
  void Enter(uint8_t pick) {
    storage.pending = (pick & kSavesPendingBit) != 0;
    scripts.handled = (pick & kHandlerBit) != 0;
    if ((pick & kDisconnectingBit) != 0) LeaveEarlierSession();
    const size_t index = (pick & kStateBits) % std::size(kQueueStates);
    const auto state = static_cast<LoginQueueState>(kQueueStates[index]);
    LoginQueue& queue = server->LoginQueue()->Queue();
    queue.AddPlayer(kQueuePlayer, 0, "Queued", 0x0100007F);
    queue.Process();
    PlayerIdentity identity;
    identity.dpnid = kQueuePlayer;
    identity.id = kQueuedUid;
    server->Connections()->Connections().AddIdentity(identity);
    if (index >= kFirstRespawnState) {
      queue.RemovePlayer(kQueuePlayer);
      queue.AddRespawn(kQueuePlayer, "Queued");
      queue.SetRespawnState(kQueuePlayer, state);
    } else {
      queue.SetPlayerState(kQueuePlayer, state);
    }
  }
  // A playing session of the queued player's identity, with a character,
  // that has just left: its disconnect has begun.
  void LeaveEarlierSession() {
    NetworkPlayerInfo* const earlier = server->AddPlayer(kEarlierSession, "Earlier");
    if (earlier == nullptr) return;
    PlayerIdentity identity;
    identity.dpnid = kEarlierSession;
    identity.id = kQueuedUid;
    server->Connections()->Connections().AddIdentity(identity);
    earlier->person = NetworkId{2, 40};
    earlier->clientState = client_state::kPlaying;
    server->DisconnectPlayer(kEarlierSession, false);
  }
  // The player goes, and the frame's end flushes what was sent about it;
  // no disconnect of its identity is left for the next input.
  void Leave() {
    server->DisconnectPlayer(kQueuePlayer, false);
    server->DisconnectPlayer(kEarlierSession, false);
    server->Connections()->Connections().OnDisconnectFinished(NetworkId{}, kQueuedUid);
    server->OnSimulateDone(0.05f);
  }
};

QueueServer& Queued() {
  static QueueServer* const server = new QueueServer;
  return *server;
}

class AcceptingValidator final : public ICustomFileValidator {
 public:
  bool TextureOpens(const std::string&) override { return true; }
  bool SoundOpens(const std::string&) override { return true; }
};

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string made =
        (std::filesystem::temp_directory_path() / ("vorn_login_fuzz_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

bool Setup() {
  RegisterNetworkFormats();
  return true;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(login_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  std::error_code error;
  std::filesystem::remove_all(Folder() + "/players", error);

  vorn::test::FakeConnectionHost host;
  host.AddPlayer(kLocalPlayerId, "__SERVER__", true, "0");
  host.AddPlayer(7, "Ann", true, "76561198000000007");
  host.AddPlayer(5, "Bob");
  AcceptingValidator validator;
  NoPlatformTickets tickets(true);
  BanList bans(Folder() + "/ban.txt");
  PlayerKicks kicks(host);
  SessionLock lock(host);
  CustomFileDistribution files(host, Folder(), Folder() + "/user");
  CustomFileUploads uploads(host, kicks, validator, Folder(), 131072);
  PlayerLogins logins(host, kicks, bans, tickets, files);
  PlayerConnections connections(host, ConnectionSettings{}, lock, kicks, files, PlayerServices{});
  PlayerMessageRows rows(host, connections, logins, uploads, files);

  if (size == 0) return 0;
  QueueServer& queued = Queued();
  queued.Enter(data[0]);
  size_t at = 1;
  while (at + 3 <= size) {
    const size_t selector = data[at] % std::size(kTypes);
    const int32_t type = kTypes[selector];
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    if (selector >= kFirstQueueType) {
      queued.server->OnMessage(kQueuePlayer, *record, type);
      queued.server->OnSimulate();
      queued.server->OnSimulateDone(0.05f);
      queued.clock.Advance(1000000);
      continue;
    }
    rows.OnMessage(5, *record, type);
    for (const PlayerIdentity& identity : logins.Step()) connections.AddIdentity(identity);
    host.now += 1000;
  }
  queued.Leave();
  return 0;
}

}  // namespace login_fuzz

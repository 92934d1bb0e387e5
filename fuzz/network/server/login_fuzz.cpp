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
// message.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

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
#include "tests/network/server/fake_connection_host.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace login_fuzz {

namespace {

constexpr size_t kFirstQueueType = 5;
constexpr int32_t kQueuePlayer = 9;
// Active states 1 to 9, then the respawn queue's NEW, GETCHARACTERINFO,
// PRELOADCAM and WAITFORPRELOADCAM.
constexpr int32_t kQueueStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 4, 5, 7};
constexpr size_t kFirstRespawnState = 9;

struct QueueServer : vorn::test::SimulatedServer {
  QueueServer() : SimulatedServer("vorn_login_queue_fuzz", 8) {
    server->SetState(NetworkServerState::Playing);
  }

  // The player with its record, identity and entry in the picked state.
  void Enter(uint8_t pick) {
    const size_t index = pick % std::size(kQueueStates);
    const auto state = static_cast<LoginQueueState>(kQueueStates[index]);
    LoginQueue& queue = server->LoginQueue()->Queue();
    queue.AddPlayer(kQueuePlayer, 0, "Queued", 0x0100007F);
    queue.Process();
    PlayerIdentity identity;
    identity.dpnid = kQueuePlayer;
    identity.id = "76561198000000009";
    server->Connections()->Connections().AddIdentity(identity);
    if (index >= kFirstRespawnState) {
      queue.RemovePlayer(kQueuePlayer);
      queue.AddRespawn(kQueuePlayer, "Queued");
      queue.SetRespawnState(kQueuePlayer, state);
    } else {
      queue.SetPlayerState(kQueuePlayer, state);
    }
  }
  // The player goes, and the frame's end flushes what was sent about it.
  void Leave() {
    server->DisconnectPlayer(kQueuePlayer, false);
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

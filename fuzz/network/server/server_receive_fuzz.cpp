// Arbitrary bytes into the server's receive road as far as its dispatcher:
// the packet check, the container, the factory, the decoder and the
// dispatcher's entry with its table, sends and relays, from a player whose
// record is in the client state the first byte picks (NONE to GAME
// FINISHED). The next bit says whether the rest is protected first as the
// player's client would, so that the frame and dispatch paths behind the
// check are reached, or passed as received. A second player in PLAYING and
// the local client stand by to be relayed to.
//
// With bit 7 the sender is a login of an identity that is still
// disconnecting: an earlier session of its uid has just left, the sender
// holds that identity and waits in the login queue for its character, and
// one server frame runs after the packet (the queue's wait and the end of
// the disconnect).
//
// The server runs on the in-process link simulator, made once; each input
// adds the sender's record and removes it again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/manager/format_registry.h"
#include "network/manager/local_client_link.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/manager/packet_protection.h"
#include "network/server/economy_settings.h"
#include "network/messages/player_identity.h"
#include "network/server/login_queue.h"
#include "network/server/network_server.h"
#include "network/server/player_connection.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_random.h"
#include "network/transport/session_transport.h"
#include "tests/network/server/support/simulated_server.h"

namespace server_receive_fuzz {

namespace {

constexpr int32_t kSender = 7;
constexpr int32_t kBystander = 8;
constexpr int32_t kEarlierSession = 9;
constexpr const char* kSenderUid = "76561198000000007";
constexpr uint8_t kDisconnectingBit = 0x80;
constexpr uint8_t kStateBits = 0x3F;
constexpr int32_t kClientStates[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

class CountingInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage&, int32_t type) override { types ^= type; }
  int32_t types = 0;
};

struct FuzzServer : vorn::test::SimulatedServer {
  FuzzServer() : SimulatedServer("vorn_server_receive_fuzz", 8) {
    server->SetLocalClientInbox(&inbox);
    server->AddPlayer(kBystander, "Bystander")->clientState = 10;
  }
  ~FuzzServer() { server->SetLocalClientInbox(nullptr); }

  CountingInbox inbox;
};

FuzzServer& Server() {
  static FuzzServer* const server = new FuzzServer;
  return *server;
}

PlayerIdentity Identity(int32_t player) {
  PlayerIdentity identity;
  identity.dpnid = player;
  identity.id = kSenderUid;
  return identity;
}

// A playing session of the sender's uid, with a character, leaves; the
// sender then holds the same identity and waits in the login queue.
void EnterWhileDisconnecting(NetworkServer& server) {
  PlayerConnections& connections = server.Connections()->Connections();
  if (NetworkPlayerInfo* const earlier = server.AddPlayer(kEarlierSession, "Earlier")) {
    connections.AddIdentity(Identity(kEarlierSession));
    earlier->person = NetworkId{2, 40};
    earlier->clientState = client_state::kPlaying;
    server.DisconnectPlayer(kEarlierSession, false);
  }
  connections.AddIdentity(Identity(kSender));
  LoginQueue& queue = server.LoginQueue()->Queue();
  queue.AddPlayer(kSender, 0, "Sender", 0x0100007F);
  queue.Process();
  queue.SetPlayerState(kSender, LoginQueueState::GetCharacter);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(server_receive_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size < 1) return 0;
  FuzzServer& fuzz = Server();
  NetworkServer& server = *fuzz.server;
  const int32_t state = kClientStates[((data[0] >> 1) & kStateBits) % std::size(kClientStates)];
  const bool protect = (data[0] & 1) != 0;
  const bool disconnecting = (data[0] & kDisconnectingBit) != 0;

  NetworkPlayerInfo* const sender = server.AddPlayer(kSender, "Sender");
  if (sender == nullptr) return 0;
  if (disconnecting) EnterWhileDisconnecting(server);
  sender->clientState = state;

  std::vector<uint8_t> packet;
  if (protect) {
    const std::unique_ptr<AEncryptionData> key = InitialClientEncryptionData().Copy();
    ProtectPacket(*key, ChannelRole::Client, kSender, std::span<const uint8_t>(data + 1, size - 1),
                  packet);
  } else {
    packet.assign(data + 1, data + size);
  }
  server.ReceiveMessage(kSender, packet);
  if (disconnecting) {
    server.OnSimulate();
    fuzz.clock.Advance(1000000);
  }

  // What the dispatch queued for the players goes nowhere: the session
  // knows neither of them.
  for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
    player->guaranteedQueue.Clear();
    player->nonGuaranteedQueue.Clear();
    player->guaranteedBytes = player->nonGuaranteedBytes = 0;
    player->delayedMessages.clear();
  }
  server.DisconnectPlayer(kSender, false);
  if (disconnecting) {
    server.DisconnectPlayer(kEarlierSession, false);
    server.Connections()->Connections().OnDisconnectFinished(NetworkId{}, kSenderUid);
  }
  return 0;
}

}  // namespace server_receive_fuzz

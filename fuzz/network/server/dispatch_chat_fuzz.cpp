// Arbitrary bodies of the chat, relay, marker, sound, voice, subscription,
// script-addressed and join-in-progress types, and of NetworkCommand, into
// the server's dispatcher from a remote player, the administrator and the
// server's own player, with fakes for the world behind them.
//
// The input is a sequence of [sender and type selector][length, 2 bytes]
// [record bytes]: the selector's low two bits pick the sender, the rest the
// type. The server is made once on the in-process link simulator; each
// input adds its players and removes them again, and empties the lists the
// chat part keeps for joining players.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/local_client_link.h"
#include "network/messages/player_identity.h"
#include "network/server/network_server.h"
#include "network/server/person_positions.h"
#include "network/server/public_variable_handlers.h"
#include "network/server/radio_channels.h"
#include "network/server/server_chat.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace dispatch_chat_fuzz {

namespace {

constexpr int32_t kRemote = 7;
constexpr int32_t kAdministrator = 8;
constexpr int32_t kListener = 9;
constexpr int32_t kSenders[] = {kRemote, kAdministrator, kLocalPlayerId, kRemote};

class ChatFuzzWorld final : public IPersonPositions, public IRadioChannels {
 public:
  std::optional<Vector3> PersonPosition(int32_t player) override {
    return Vector3(static_cast<float>(player), 0.0f, 0.0f);
  }
  std::optional<bool> CanReach(int32_t player, const NetworkId&, float) override {
    return player != kRemote;
  }
  std::optional<std::vector<NetworkId>> ChannelUnits(int32_t custom) override {
    return std::vector<NetworkId>{{kListener, 1}, {custom, 1}};
  }
};

class ChatFuzzHandlers final : public IPublicVariableHandlers {
 public:
  bool HasHandler(std::string_view name) override { return !name.empty(); }
};

class DiscardingInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage&, int32_t type) override { types ^= type; }
  int32_t types = 0;
};

struct ChatFuzzServer {
  ChatFuzzServer()
      : simulated("vorn_dispatch_chat_fuzz", 16, [this](ServerEnvironment& environment) {
          environment.game.personPositions = &world;
          environment.game.radioChannels = &world;
        }) {
    SetLogsSilenced(true);
    NetworkServer& server = *simulated.server;
    server.SetLocalClientInbox(&inbox);
    server.Chat()->SetPublicVariableHandlers(&handlers);
    server.Chat()->SetAdminLog([](std::string_view) {});
    server.Chat()->SetObservedAddress([](int32_t player, NetAddress& address) {
      address = {0x0A000000u + static_cast<uint32_t>(player % 2), 2304};
      return player != kLocalPlayerId;
    });
  }
  ~ChatFuzzServer() { simulated.server->SetLocalClientInbox(nullptr); }

  ChatFuzzWorld world;
  ChatFuzzHandlers handlers;
  DiscardingInbox inbox;
  vorn::test::SimulatedServer simulated;
};

ChatFuzzServer& Fuzz() {
  static ChatFuzzServer* const fuzz = new ChatFuzzServer;
  return *fuzz;
}

void AddPlayer(NetworkServer& server, int32_t id, const char* name, int32_t state) {
  NetworkPlayerInfo* const record = server.AddPlayer(id, name);
  if (record == nullptr) return;
  record->clientState = state;
  record->person = NetworkId(id, 1);
  PlayerIdentity identity;
  identity.dpnid = id;
  identity.name = name;
  server.Identities().push_back(identity);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(dispatch_chat_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ChatFuzzServer& fuzz = Fuzz();
  NetworkServer& server = *fuzz.simulated.server;
  server.SetState(NetworkServerState::Playing);
  AddPlayer(server, kRemote, "Remote", 10);
  AddPlayer(server, kAdministrator, "Admin", 10);
  AddPlayer(server, kListener, "Listener", 3);
  server.SetAdministrator(kAdministrator);

  size_t at = 0;
  while (at + 3 <= size) {
    const int32_t from = kSenders[data[at] & 3];
    const int32_t type = kTypes[(data[at] >> 2) % std::size(kTypes)];
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* const bytes = data + at + 3;
    at += 3 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    if (server.FindPlayerInfo(from) == nullptr) continue;  // kicked on the way
    server.OnMessage(from, *record, type);
    fuzz.simulated.clock.Advance(100000);
  }

  for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
    player->guaranteedQueue.Clear();
    player->nonGuaranteedQueue.Clear();
    player->guaranteedBytes = player->nonGuaranteedBytes = 0;
    player->delayedMessages.clear();
    player->sendOverflow = false;
  }
  server.SetAdministrator(1);
  for (const int32_t player : {kRemote, kAdministrator, kListener}) {
    server.DisconnectPlayer(player, false);
    std::erase_if(server.Identities(),
                  [player](const PlayerIdentity& identity) { return identity.dpnid == player; });
  }
  server.Chat()->ClearJoinState();
  return 0;
}

}  // namespace dispatch_chat_fuzz

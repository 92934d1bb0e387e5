// Arbitrary creation, update and deletion bodies from a remote player into
// the server's dispatcher, with a registry that holds a few objects of the
// server's own client and the sender's camera object. The input is a
// sequence of [type selector][length, 2 bytes][record bytes]: the low six
// bits of the selector pick the type, and with bit 7 set the record's
// object id is replaced by one of the registered ids (bits 5 and 6), so
// that the owner, staleness and deletion paths are reached.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_component.h"
#include "network/messages/network_id.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace object_update_fuzz {

namespace {

constexpr int32_t kSender = 7;
constexpr int32_t kSenderNumber = 7;
constexpr NetworkId kKnown[] = {NetworkId(2, 1), NetworkId(2, 2), NetworkId(2, 3),
                                NetworkId(kSenderNumber, 1)};

struct FuzzServer : vorn::test::SimulatedServer {
  FuzzServer() : SimulatedServer("vorn_object_update_fuzz", 8) {
    server->SetState(NetworkServerState::Playing);
    server->AddPlayer(kSender, "Sender")->clientState = 10;
    PlayerIdentity identity;
    identity.dpnid = kSender;
    identity.playerid = kSenderNumber;
    server->Identities().push_back(identity);
  }
};

FuzzServer& Fuzz() {
  static FuzzServer* const fuzz = new FuzzServer;
  return *fuzz;
}

void Create(NetworkServer& server, int32_t from, int32_t type, const NetworkId& id) {
  NetworkMessageRef message = CreateNetworkMessage(type);
  auto& object = static_cast<NetworkMessageNetworkObject&>(*message);
  object.objectCreator = id.creator;
  object.objectId = id.id;
  server.OnMessage(from, *message, type);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(object_update_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const ReportLinesWhileSilenced quiet;
  NetworkServer& server = *Fuzz().server;
  ServerObjects& objects = *server.Objects();
  server.ObjectRegistry().Clear();
  objects.Deleted().Clear();
  for (int i = 0; i < 3; ++i) Create(server, kLocalPlayerId, 42, kKnown[i]);
  Create(server, kSender, 137, kKnown[3]);

  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const int32_t type = kTypes[(selector & 0x3f) % std::size(kTypes)];
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    if ((selector & 0x80) != 0) {
      if (auto* object = dynamic_cast<NetworkMessageNetworkObject*>(record.Get())) {
        const NetworkId& id = kKnown[(selector >> 5) & 3];
        object->objectCreator = id.creator;
        object->objectId = id.id;
      }
    }
    server.OnMessage(kSender, *record, type);
  }
  for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
    player->guaranteedQueue.Clear();
    player->nonGuaranteedQueue.Clear();
    player->guaranteedBytes = player->nonGuaranteedBytes = 0;
    player->delayedMessages.clear();
  }
  return 0;
}

}  // namespace object_update_fuzz

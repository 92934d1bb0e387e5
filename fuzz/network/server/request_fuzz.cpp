// Arbitrary bodies of the request, damage and input messages from a remote
// player, through the server's dispatcher with recording fakes for the
// inventory and the stepped entity behind it. The input is a sequence of
// [type selector][length, 2 bytes][record bytes]; the frame's input replay
// runs after each message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/input_steppable.h"
#include "network/manager/local_client_link.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/network/server/request_inventory_fake.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace request_fuzz {

namespace {

constexpr int32_t kSender = 3;

using vorn::test::RequestInventoryWorld;

class DiscardingInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage&, int32_t) override {}
};

struct FuzzWorld {
  // Two persons a unit apart on the x axis, each with an item whose last argument is that person's
  // id, so requests can name the sender's own things or another player's.
  FuzzWorld() {
    const NetworkId me = world.Add(1, RequestInventoryWorld::Kind::Person, {0, 0, 0});
    world.Add(2, RequestInventoryWorld::Kind::Item, {0, 0, 0}, me);
    const NetworkId other = world.Add(10, RequestInventoryWorld::Kind::Person, {1, 0, 0});
    world.Add(11, RequestInventoryWorld::Kind::Item, {1, 0, 0}, other);
    world.brains[other.id] = {};
    // These pointers aim at this object's own members, so a copied or moved FuzzWorld would still
    // point into the old one.
    game.inventory = &world;
    game.inputSteppable = &stepped;
  }
  RequestInventoryWorld world;
  vorn::test::RequestSteppedEntity stepped;
  ServerGameServices game;
};

struct FuzzRequestServer {
  FuzzRequestServer() : sim("vorn_request_fuzz", 8, parts.game) {
    sim.server->SetLocalClientInbox(&inbox);
    // Object numbers 1 and 10 are those the two persons were added under in FuzzWorld; change them
    // together.
    sim.server->AddPlayer(kSender, "Fuzzer")->person = NetworkId{1000, 1};
    sim.server->AddPlayer(4, "Other")->person = NetworkId{1000, 10};
  }
  // Must stay declared before sim, whose constructor takes parts.game.
  FuzzWorld parts;
  vorn::test::SimulatedServer sim;
  DiscardingInbox inbox;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(request_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // Built on the first input and never deleted, so changes one input makes to the world carry over
  // to the next.
  static FuzzRequestServer* const fuzz = new FuzzRequestServer();
  NetworkServer& server = *fuzz->sim.server;
  size_t at = 0;
  while (at + 3 <= size) {
    const int32_t type = kTypes[data[at] % std::size(kTypes)];
    // Low byte first, then capped to what is left: bytes 05 01 ask for 261, but a 20-byte input at
    // offset 0 gives 17. The loop condition keeps the subtraction from wrapping.
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    // Moves on before decoding, so a rejected record is skipped and the loop still ends.
    at += 3 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    server.OnMessage(kSender, *record, type);
    server.Requests()->ReplayInput();
    server.Requests()->SendCursorOutputs();
    fuzz->sim.clock.Advance(50000);
  }
  return 0;
}

}  // namespace request_fuzz

// Arbitrary bytes as the bodies of the mission rows (AskMissionFile,
// VoteMission) from remote players with and without an identity, through
// the server's dispatcher, with the mission cycle's frame step after each
// message. The input is a sequence of [selector][length, 2 bytes][record
// bytes]: the selector's low bit picks the type, the next bits the sender.
// The server runs on the in-process link simulator, made once.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace mission_rows_fuzz {

namespace {

constexpr int32_t kSenders[] = {5, 6, 7, 2};

struct MissionRowsServer : vorn::test::SimulatedServer {
  MissionRowsServer() : SimulatedServer("vorn_mission_rows_fuzz", 16) {
    server->AddPlayer(5, "Anna");
    server->AddPlayer(6, "Ben");
    server->AddPlayer(7, "Cleo")->clientState = 10;
    PlayerIdentity identity;
    identity.dpnid = 5;
    server->Identities().push_back(identity);
    identity.dpnid = 7;
    server->Identities().push_back(identity);
  }
};

MissionRowsServer& Server() {
  static MissionRowsServer* const server = new MissionRowsServer;
  return *server;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(mission_rows_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  MissionRowsServer& simulated = Server();
  NetworkServer& server = *simulated.server;
  size_t at = 0;
  while (at + 3 <= size) {
    const int32_t type = kTypes[data[at] & 1];
    const int32_t from = kSenders[(data[at] >> 1) % std::size(kSenders)];
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    server.OnMessage(from, *record, type);
    if (server.Hooks().missionCycle) server.Hooks().missionCycle();
    simulated.clock.Advance(700000);
  }
  return 0;
}

}  // namespace mission_rows_fuzz

// Arbitrary bodies of the rows that send by importance or distance
// (delayed effects, decals, player actions, synchronized variables,
// inventory commands) from a remote player or from the server's own
// client, each followed by a replication frame for the playing players.
// The registry holds an item, a container and a vehicle with places and
// ranges. The input is a sequence of [selector][length, 2 bytes][record
// bytes]: the low four bits of the selector pick the type, bit 7 makes the
// server's own client the sender, and with bit 6 set the ids the record
// names are replaced by registered ones (bits 4 and 5 pick them). The
// sender's person is the registered entity, so a play request naming it
// reaches the character's side, which must only ever see a name within
// the cap and a plain or melee kind.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_id.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/person_actions.h"
#include "network/server/server_objects.h"
#include "network/server/server_replication.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/replicated_test_object.h"
#include "tests/network/server/support/simulated_server.h"

namespace replication_rows_fuzz {

namespace {

using vorn::test::ReplicatedTestObject;

constexpr int32_t kSender = 7;
constexpr int32_t kWatcher = 8;
constexpr NetworkId kKnown[] = {NetworkId(2, 1), NetworkId(2, 2), NetworkId(2, 3), NetworkId(9, 9)};

void RequireRows(bool holds) {
  if (!holds) __builtin_trap();
}

class CheckedPersonActions final : public PersonActions {
 public:
  PersonActionResult PlayRequested(NetworkObject&, const char* name, int32_t function, bool) override {
    RequireRows(name != nullptr && name[0] != 0 && std::char_traits<char>::length(name) <= 64);
    RequireRows(function == 0 || function == 10 || function == 11);
    return (name[0] & 1) != 0 ? PersonActionResult::kPlayed : PersonActionResult::kUnknownAction;
  }
};

struct FuzzServer : vorn::test::SimulatedServer {
  FuzzServer() : SimulatedServer("vorn_replication_rows_fuzz", 8) {
    server->SetState(NetworkServerState::Playing);
    for (const int32_t player : {kSender, kWatcher}) {
      NetworkPlayerInfo* info = server->AddPlayer(player, "Player");
      info->clientState = 10;
      info->inGame = true;
      info->cameraPosition = {static_cast<float>(player), 0.0f, 5.0f};
      PlayerIdentity identity;
      identity.dpnid = player;
      identity.playerid = player;
      server->Identities().push_back(identity);
      server->GetPlayerSlot(player);
    }
    server->FindPlayerInfo(kSender)->person = kKnown[2];
    InstallPersonActions(&personActions);
    const ReplicationKind kinds[] = {ReplicationKind::InventoryItem,
                                     ReplicationKind::InventoryEntity, ReplicationKind::Entity};
    for (size_t i = 0; i < std::size(kinds); ++i) {
      objects[i] = new ReplicatedTestObject(kinds[i], {10.0f * static_cast<float>(i), 0.0f, 0.0f});
      objects[i]->radius = 40.0f;
      objects[i]->SetNetworkId(kKnown[i]);
    }
  }
  Ref<ReplicatedTestObject> objects[3];
  CheckedPersonActions personActions;
};

FuzzServer& Fuzz() {
  static FuzzServer* const fuzz = new FuzzServer;
  return *fuzz;
}

void Register(FuzzServer& fuzz) {
  NetworkServer& server = *fuzz.server;
  for (size_t i = 0; i < std::size(fuzz.objects); ++i) {
    NetworkMessageRef message = CreateNetworkMessage(42);
    auto& object = static_cast<NetworkMessageNetworkObject&>(*message);
    object.objectCreator = kKnown[i].creator;
    object.objectId = kKnown[i].id;
    server.OnMessage(kLocalPlayerId, *message, 42);
    if (NetworkObjectInfo* record = server.FindObjectInfo(kKnown[i])) {
      record->SetObject(fuzz.objects[i].Get());
      server.Objects()->RefreshObjectInfo(*record);
    }
  }
}

NetworkMessageRef Location(const NetworkId& item, const NetworkId& parent) {
  NetworkMessageRef location = CreateNetworkMessage(91);
  SetMessageRef(*location, 91, "item", item);
  SetMessageRef(*location, 91, "parent", parent);
  return location;
}

// Points the record at registered objects.
void NameKnown(NetworkMessage& record, int32_t type, uint8_t selector) {
  const NetworkId& first = kKnown[(selector >> 4) & 3];
  const NetworkId& second = kKnown[((selector >> 4) + 1) & 3];
  SetMessageRef(record, type, "veh", first);
  SetMessageRef(record, type, "person", first);
  if (type != InventoryCommandMessage::kType) return;
  if (auto* place =
          MessageItemAs<NetworkMessageRef>(record, type, "item0_src", NetworkDataType::Message)) {
    *place = Location(first, {});
  }
  if (auto* place =
          MessageItemAs<NetworkMessageRef>(record, type, "item0_dst", NetworkDataType::Message)) {
    *place = Location(first, second);
  }
  if (auto* place =
          MessageItemAs<NetworkMessageRef>(record, type, "item1_dst", NetworkDataType::Message)) {
    *place = Location(second, first);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(replication_rows_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  static const ReportLinesWhileSilenced quiet;
  FuzzServer& fuzz = Fuzz();
  NetworkServer& server = *fuzz.server;
  server.ObjectRegistry().Clear();
  Register(fuzz);

  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const int32_t type = kTypes[(selector & 0x0f) % std::size(kTypes)];
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    if ((selector & 0x40) != 0) NameKnown(*record, type, selector);
    server.OnMessage((selector & 0x80) != 0 ? kLocalPlayerId : kSender, *record, type);
    for (const int32_t player : {kSender, kWatcher}) {
      server.Replication()->ReplicateTo(*server.FindPlayerInfo(player));
    }
    server.Replication()->EndFrame();
  }
  for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
    player->guaranteedQueue.Clear();
    player->nonGuaranteedQueue.Clear();
    player->guaranteedBytes = player->nonGuaranteedBytes = 0;
    player->delayedMessages.clear();
  }
  return 0;
}

}  // namespace replication_rows_fuzz

// Items made directly inside an inventory, over loopback with two players:
// the demo mission gives each new survivor a backpack on its back holding a
// hammer, a can of beans and a magazine for the sample rifle. The second
// player's client is sent the first player's backpack and what it holds,
// each creation naming its place: the backpack in a slot of the survivor,
// the hammer, the beans and the magazine in the backpack's cargo.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_data_type.h"
#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace inventory_creation_process_test {

using namespace server_process_test;

constexpr auto kCreationLimit = std::chrono::seconds(60);

uint16_t InventoryCreationRunPort() { return static_cast<uint16_t>(47000 + (::getpid() % 1000) * 6); }

// The ids of the objects of a class whose creation the client received.
std::vector<NetworkId> CreatedOfClass(const HeadlessClient& client, const char* className) {
  std::vector<NetworkId> ids;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) ids.push_back(*id);
  }
  return ids;
}

// The object of the class the client was told is held by `parent`.
std::optional<HeadlessClient::RemoteInventoryPlace> HeldBy(const HeadlessClient& client, const char* className,
                                                            const NetworkId& parent, NetworkId& item) {
  for (const NetworkId& id : CreatedOfClass(client, className)) {
    const auto place = client.LastInventoryPlace(id);
    if (place && place->parent == parent) {
      item = id;
      return place;
    }
  }
  return std::nullopt;
}

std::string DescribeCreations(const HeadlessClient& client) {
  std::string seen;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    const auto place = id ? client.LastInventoryPlace(*id) : std::nullopt;
    seen += std::string(type != nullptr ? type->CStr() : "?") + (id ? " " + id->ToString() : std::string()) +
            (place ? " at " + std::to_string(place->type) + " of " + place->parent.ToString() : std::string(" nowhere")) +
            "\n";
  }
  return seen;
}

TEST(InventoryCreationProcess, TheOtherPlayerReceivesTheBackpackInItsSlotAndItsContentInItsCargo) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(InventoryCreationRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCreationLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(InventoryCreationRunPort() + 2));
  {
    HeadlessClient a(ClientNamed("Backpack wearer", "76561190000000301"));
    HeadlessClient b(ClientNamed("Backpack watcher", "76561190000000302"));
    ASSERT_TRUE(ConnectUntilPlaying(a, *port, kCreationLimit, report));
    ASSERT_TRUE(ConnectUntilPlaying(b, *port, kCreationLimit, report));
    std::optional<NetworkId> survivor;
    NetworkId backpack;
    NetworkId hammer;
    NetworkId beans;
    NetworkId magazine;
    std::optional<HeadlessClient::RemoteInventoryPlace> onBack;
    std::optional<HeadlessClient::RemoteInventoryPlace> hammerPlace;
    std::optional<HeadlessClient::RemoteInventoryPlace> beansPlace;
    std::optional<HeadlessClient::RemoteInventoryPlace> magazinePlace;
    const bool received = WaitFor(
        [&] {
          a.PumpFrame();
          b.PumpFrame();
          survivor = a.OwnPerson();
          if (!survivor) return false;
          onBack = HeldBy(b, "Backpack_Sample", *survivor, backpack);
          if (!onBack) return false;
          hammerPlace = HeldBy(b, "Hammer", backpack, hammer);
          beansPlace = HeldBy(b, "CannedBeans", backpack, beans);
          magazinePlace = HeldBy(b, "Mag_Sample30", backpack, magazine);
          return hammerPlace && beansPlace && magazinePlace;
        },
        kCreationLimit);
    ASSERT_TRUE(received) << "survivor " << (survivor ? survivor->ToString() : "-") << "; b received:\n"
                          << DescribeCreations(b) << TempDir::Read(report);

    EXPECT_EQ(onBack->type, InventoryPlace::kAttachment);
    EXPECT_EQ(onBack->item, backpack);
    EXPECT_GE(onBack->slot, 0);
    for (const auto* const place : {&*hammerPlace, &*beansPlace, &*magazinePlace}) {
      EXPECT_EQ(place->type, InventoryPlace::kCargo);
      EXPECT_GE(place->row, 0);
      EXPECT_GE(place->col, 0);
    }
    EXPECT_EQ(hammerPlace->item, hammer);
    EXPECT_EQ(beansPlace->item, beans);
    EXPECT_EQ(magazinePlace->item, magazine);
    EXPECT_FALSE(hammerPlace->row == beansPlace->row && hammerPlace->col == beansPlace->col)
        << "both in cell " << hammerPlace->row << "," << hammerPlace->col;
    // The client holds them as objects it can name in its requests.
    EXPECT_NE(b.RemoteObject(backpack), nullptr);
    EXPECT_NE(b.RemoteObject(hammer), nullptr);
    EXPECT_NE(b.RemoteObject(beans), nullptr);
    a.Disconnect();
    b.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace inventory_creation_process_test

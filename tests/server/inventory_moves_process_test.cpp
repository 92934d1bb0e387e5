// A mission's script moves an item over loopback: a new survivor is given
// an opened can of beans with createInInventory, and a few seconds later
// the script puts it on the ground with moveToGround. The player's client
// sees the can arrive in the survivor's backpack and then lie on the
// ground; after a restart the stored survivor comes back without it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_data_type.h"
#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
#include "platform/thread.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace inventory_moves_process_test {

using namespace server_process_test;

// Each WaitFor gets this limit for itself, so the whole test may run for several times 90 seconds.
// It has to stay well above the 8 seconds the script sleeps before it moves the can.
constexpr auto kMovesLimit = std::chrono::seconds(90);
// The script text and the expected report line below spell this class out again, so a change here
// has to be made there too.
constexpr const char* kMovedClass = "CannedBeans_Opened";

// Every process id remainder gets a block of six ports: id 1234 gives 48000 + 234 * 6 = 49404. The
// highest start is 48000 + 999 * 6 = 53994, so the result fits 16 bits, and the client's port, two
// above, stays inside the block.
uint16_t InventoryMovesRunPort() { return static_cast<uint16_t>(48000 + (::getpid() % 1000) * 6); }

// The text goes in right after the first occurrence of the anchor. A missing anchor is a fatal
// failure that returns before the write, leaving the file as it was; ASSERT_NE needs the void
// return type for that.
void InsertIntoMovesMission(const fs::path& file, const std::string& anchor, const std::string& text) {
  std::string content = TempDir::Read(file);
  const size_t at = content.find(anchor);
  ASSERT_NE(at, std::string::npos) << file;
  content.insert(at + anchor.size(), text);
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // server starts.
  std::ofstream(file, std::ios::trunc) << content;
}

// The ids of the objects of the class whose creation the client received.
std::vector<NetworkId> MovedItemsSeen(const HeadlessClient& client) {
  // The whole recorded list is walked on every call, so a creation that came before the current
  // wait still counts. An object recorded twice gives its id twice, which the callers tolerate.
  std::vector<NetworkId> ids;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    // The cast relies on the field being asked for as a String; a null result means there is no
    // class to compare.
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type == nullptr || std::strcmp(type->CStr(), kMovedClass) != 0) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) ids.push_back(*id);
  }
  return ids;
}

bool HasCreationOf(const HeadlessClient& client, const char* className) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type != nullptr && std::strcmp(type->CStr(), className) == 0) return true;
  }
  return false;
}

// The player's number between the brackets is not known here, so the match is made in two steps:
// first the name with its opening bracket, then the ending anywhere after it.
bool PumpUntilMovesInGame(HeadlessClient& client, const fs::path& reportFile, const std::string& name) {
  return WaitFor(
      [&] {
        client.PumpFrame();
        platform::SleepMs(5);
        const std::string report = TempDir::Read(reportFile);
        const size_t at = report.find("LOGINQUEUE: Player " + name + " (");
        return at != std::string::npos && report.find(") is in the game", at) != std::string::npos;
      },
      kMovesLimit);
}

TEST(InventoryMovesProcess, AScriptsItemAppearsInTheInventoryThenOnTheGroundAndStaysThereOverARestart) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  // The item is kept in a global variable because the spawned code cannot see the locals of the
  // script around it. The sleep sits in that spawned code so the surrounding script need not wait,
  // and its 8 seconds give the client time to see the can in the backpack first.
  InsertIntoMovesMission(mission / "init.sqf", "_beans setVariable [\"quantity\", 1];",
                         "\n\tdemoMovedItem = _character createInInventory \"CannedBeans_Opened\";"
                         "\n\tdiag_log format [\"Inventory moves: %1 in %2\", typeOf demoMovedItem,"
                         " typeOf itemParent demoMovedItem];"
                         "\n\t[] spawn { sleep 8; diag_log format [\"Inventory moves: on the ground %1\","
                         " moveToGround demoMovedItem]; };");
  const std::string name = "Can mover";
  const std::string uid = "76561190000000311";
  const fs::path reportFile = ReportLog(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(InventoryMovesRunPort()));

  {
    SCOPED_TRACE("first start");
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kMovesLimit);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(InventoryMovesRunPort() + 2));
    {
      HeadlessClient client(ClientNamed(name.c_str(), uid.c_str()));
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kMovesLimit, reportFile));
      // Both are filled inside the wait and outlive it; the id is what ties the later ground check
      // to this same object.
      std::optional<NetworkId> can;
      std::optional<HeadlessClient::RemoteInventoryPlace> held;
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            for (const NetworkId& id : MovedItemsSeen(client)) {
              const auto place = client.LastInventoryPlace(id);
              // A creation may be seen before its place is known, so the loop keeps pumping until
              // a can lies in cargo.
              if (place && place->type == InventoryPlace::kCargo) {
                can = id;
                held = place;
              }
            }
            return can.has_value();
          },
          kMovesLimit))
          << TempDir::Read(reportFile);
      EXPECT_EQ(held->item, *can);
      // The report file is written apart from the replication: the line may
      // land a little after the client sees the can.
      EXPECT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return TempDir::Read(reportFile).find("Inventory moves: CannedBeans_Opened in Backpack_Sample") !=
                   std::string::npos;
          },
          kMovesLimit))
          << TempDir::Read(reportFile);
      std::optional<HeadlessClient::RemoteInventoryPlace> ground;
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            // Asking by the remembered id shows that the same object moved, not that another can
            // was created on the ground.
            ground = client.LastInventoryPlace(*can);
            return ground && ground->type == InventoryPlace::kGround;
          },
          kMovesLimit))
          << TempDir::Read(reportFile);
      EXPECT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return TempDir::Read(reportFile).find("Inventory moves: on the ground true") != std::string::npos;
          },
          kMovesLimit))
          << TempDir::Read(reportFile);
      client.Disconnect();
    }
    // The stop waits for the server to report the disconnect, so the player's leaving is handled
    // first. EXPECT lets a timeout here still reach the stop below.
    EXPECT_TRUE(WaitFor(
        [&] {
          return TempDir::Read(reportFile).find("DISCONNECT: Player " + name + " (uid: " + uid + ")") !=
                 std::string::npos;
        },
        kMovesLimit))
        << TempDir::Read(reportFile);
    StopClientsAndServer(server);
  }

  {
    SCOPED_TRACE("second start");
    fs::remove_all(dir.Path() / "tmp");
    // Taken before the server starts, so that the wait for readiness can tell the new run's text
    // from the first run's.
    const size_t reportBefore = ReportLogSize(dir);
    // The same directory and arguments as before, so this run finds what the first one stored.
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kMovesLimit, {}, reportBefore);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(InventoryMovesRunPort() + 2));
    {
      HeadlessClient client(ClientNamed(name.c_str(), uid.c_str()));
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kMovesLimit, reportFile));
      ASSERT_TRUE(PumpUntilMovesInGame(client, reportFile, name)) << TempDir::Read(reportFile);
      // The stored survivor is back with its backpack's hammer; the can
      // the script put down is not in its inventory.
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return TempDir::Read(reportFile).find("<LOAD EXISTING CHAR>:") != std::string::npos;
          },
          kMovesLimit))
          << TempDir::Read(reportFile);
      // The loaded backpack and hammer reach the client; the can would
      // come with them.
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            platform::SleepMs(5);
            // The hammer is the positive sign that the inventory has arrived. Without it the check
            // below would pass on an empty list before anything was sent.
            return HasCreationOf(client, "Hammer");
          },
          kMovesLimit))
          << TempDir::Read(reportFile);
      for (const NetworkId& id : MovedItemsSeen(client)) {
        const auto place = client.LastInventoryPlace(id);
        // A can with no known place or on the ground is accepted, since the world may keep the one
        // put down; any other place fails. With no can at all the loop does nothing and the test
        // passes.
        EXPECT_TRUE(!place || place->type == InventoryPlace::kGround) << "the can is held again";
      }
      client.Disconnect();
    }
    StopClientsAndServer(server);
  }
}

}  // namespace inventory_moves_process_test

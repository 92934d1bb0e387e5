// A player on the sample server. The demo mission lays a sample rifle at
// every new survivor's feet; the player's client receives the
// rifle's update (message 152) with one nested muzzle update (154) giving
// its mode and its empty chamber. Such a healthy start and join write no
// error line and no crash log.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace weapon_process_test {

using namespace server_process_test;

constexpr int32_t kUpdateWeapon = 152;
constexpr int32_t kUpdateMuzzle = 154;
constexpr auto kWeaponLimit = std::chrono::seconds(60);

uint16_t WeaponRunPort() { return static_cast<uint16_t>(45000 + (::getpid() % 1000) * 6); }

std::optional<NetworkId> CreatedRifle(const HeadlessClient& client) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type == nullptr || std::strcmp(type->CStr(), "SampleRifle") != 0) continue;
    return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

// What the rifle's last general update said of its muzzles.
struct ReceivedMuzzles {
  int count = -1;
  std::optional<int32_t> currentMode;
  bool chamberItems = false;
};

ReceivedMuzzles LastMuzzles(HeadlessClient& client, const NetworkId& rifle) {
  ReceivedMuzzles seen;
  RemoteObjects::Entry* const entry = client.RemoteObject(rifle);
  if (entry == nullptr) return seen;
  NetworkMessage* const last = RemoteObjects::LastMessage(*entry, 0);
  if (last == nullptr) return seen;
  const auto* const muzzles = static_cast<const AutoArray<NetworkMessageRef>*>(
      MessageItemField(*last, kUpdateWeapon, "muzzles", NetworkDataType::MessageArray));
  if (muzzles == nullptr) return seen;
  seen.count = muzzles->Size();
  if (muzzles->Size() < 1 || (*muzzles)[0].Get() == nullptr) return seen;
  NetworkMessage& muzzle = *(*muzzles)[0];
  if (const auto* const mode =
          static_cast<const int32_t*>(MessageItemField(muzzle, kUpdateMuzzle, "currentMode", NetworkDataType::Integer)))
    seen.currentMode = *mode;
  seen.chamberItems =
      MessageItemField(muzzle, kUpdateMuzzle, "types", NetworkDataType::StringArray) != nullptr &&
      MessageItemField(muzzle, kUpdateMuzzle, "ammo", NetworkDataType::TransferAmmoInfoArray) != nullptr;
  return seen;
}

TEST(WeaponProcess, APlayerReceivesTheRiflesUpdateWithItsMuzzle) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(WeaponRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kWeaponLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(WeaponRunPort() + 2));
  {
    HeadlessClient client(ClientNamed("Rifle watcher", "76561190000000249"));
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, kWeaponLimit, report));
    std::optional<NetworkId> rifle;
    ReceivedMuzzles seen;
    const bool received = WaitFor(
        [&] {
          client.PumpFrame();
          if (!rifle) rifle = CreatedRifle(client);
          if (!rifle) return false;
          seen = LastMuzzles(client, *rifle);
          return seen.count == 1 && seen.currentMode.has_value() && seen.chamberItems;
        },
        kWeaponLimit);
    EXPECT_TRUE(received) << "rifle " << (rifle ? rifle->ToString() : std::string("not created")) << ", muzzles "
                          << seen.count << "\n"
                          << TempDir::Read(report);
    client.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find("Demo mission: Rifle watcher finds a SampleRifle"), std::string::npos) << text;
  EXPECT_EQ(text.find("No entry 'bin\\config.cpp/CfgWeapons"), std::string::npos) << text;
  EXPECT_EQ(text.find("Bad muzzle direction"), std::string::npos) << text;
  // A healthy start and join write no error line at all (the player's graph
  // has the variables the player looks up, the mission makes the rifle it
  // names, the sample's meshes and effects find their materials), and no
  // crash log.
  const fs::path profile = dir.File("profile");
  EXPECT_EQ(TempDir::Read(profile / "error.log"), "");
  EXPECT_FALSE(fs::exists(profile / "crash.log")) << TempDir::Read(profile / "crash.log");
}

}  // namespace weapon_process_test

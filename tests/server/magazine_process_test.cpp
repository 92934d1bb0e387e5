// Two players on the sample server. The copied demo mission packs a full
// sample magazine into every new survivor's backpack; the first player
// empties it into a pile of 30 rounds, splits the pile into two of 15 and
// fills the empty magazine from one of them, which is then deleted. The
// second player's client follows every step through the magazines' updates
// (message 156), and the rounds add up to 30 after each one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace magazine_process_test {

using namespace server_process_test;

constexpr int32_t kUpdateMagazine = 156;
constexpr auto kLimit = std::chrono::seconds(60);

uint16_t MagazineRunPort() { return static_cast<uint16_t>(44000 + (::getpid() % 1000) * 6); }

// The copied demo mission's new survivors get the magazine beside the
// hammer and the beans.
void PackAMagazine(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + anchor.size(),
              "\n\tdiag_log format [\"Magazine test: packed %1\", typeOf (_backpack createInCargo \"Mag_Sample30\")];");
  std::ofstream(init, std::ios::trunc) << text;
}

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
bool HeldBy(const HeadlessClient& client, const char* className, const NetworkId& parent, NetworkId& item) {
  for (const NetworkId& id : CreatedOfClass(client, className)) {
    const auto place = client.LastInventoryPlace(id);
    if (place && place->parent == parent) {
      item = id;
      return true;
    }
  }
  return false;
}

// The rounds of a magazine the client holds, by its last update; none
// before one came or once the object is gone.
std::optional<int> Rounds(HeadlessClient& client, const NetworkId& magazine) {
  RemoteObjects::Entry* const entry = client.RemoteObject(magazine);
  if (entry == nullptr) return std::nullopt;
  NetworkMessage* const last = RemoteObjects::LastMessage(*entry, 0);
  if (last == nullptr) return std::nullopt;
  const auto* const ammo = static_cast<const NetworkTransferAmmoInfoArray*>(
      MessageItemField(*last, kUpdateMagazine, "ammo", NetworkDataType::TransferAmmoInfoArray));
  if (ammo == nullptr) return std::nullopt;
  return ammo->Size();
}

// What one client holds of the magazine and the piles: rounds by object.
struct Holdings {
  std::vector<std::pair<NetworkId, int>> piles;
  bool HasPile(const NetworkId& id) const {
    for (const auto& [held, rounds] : piles) {
      if (held == id) return true;
    }
    return false;
  }
  std::optional<int> magazine;
  int Total() const {
    int total = magazine.value_or(0);
    for (const auto& [id, rounds] : piles) total += rounds;
    return total;
  }
};

Holdings Hold(HeadlessClient& client, const NetworkId& magazine) {
  Holdings held;
  held.magazine = Rounds(client, magazine);
  for (const NetworkId& pile : CreatedOfClass(client, "Ammo_Sample")) {
    if (const std::optional<int> rounds = Rounds(client, pile)) held.piles.emplace_back(pile, *rounds);
  }
  return held;
}

// Pumps both clients until each holds what `wanted` accepts.
bool PumpUntilBothHold(HeadlessClient& a, HeadlessClient& b, const NetworkId& magazine,
                       const std::function<bool(const Holdings&)>& wanted) {
  return WaitFor(
      [&] {
        a.PumpFrame();
        b.PumpFrame();
        return wanted(Hold(a, magazine)) && wanted(Hold(b, magazine));
      },
      kLimit);
}

std::string Describe(const Holdings& held) {
  std::string text = "magazine " + (held.magazine ? std::to_string(*held.magazine) : std::string("-")) + ", piles";
  for (const auto& [id, rounds] : held.piles) text += " " + id.ToString() + ":" + std::to_string(rounds);
  return text;
}

TEST(MagazineProcess, EmptyingSplittingAndFillingMoveRoundsAndTheOtherPlayerSeesThem) {
  TempDir dir;
  CopySample(dir);
  PackAMagazine(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(MagazineRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(MagazineRunPort() + 2));
  {
    HeadlessClient a(ClientNamed("Magazine splitter", "76561190000000237"));
    HeadlessClient b(ClientNamed("Magazine watcher", "76561190000000238"));
    ASSERT_TRUE(ConnectUntilPlaying(a, *port, kLimit, report));
    ASSERT_TRUE(ConnectUntilPlaying(b, *port, kLimit, report));
    // The magazine in the first player's own backpack, full on both clients.
    std::optional<NetworkId> magazine;
    ASSERT_TRUE(WaitFor(
        [&] {
          a.PumpFrame();
          b.PumpFrame();
          const std::optional<NetworkId> survivor = a.OwnPerson();
          if (!survivor) return false;
          NetworkId backpack;
          NetworkId held;
          if (!HeldBy(a, "Backpack_Sample", *survivor, backpack) || !HeldBy(a, "Mag_Sample30", backpack, held))
            return false;
          magazine = held;
          return Rounds(a, *magazine) == 30 && Rounds(b, *magazine) == 30;
        },
        kLimit))
        << "rounds on a " << (magazine ? Rounds(a, *magazine).value_or(-1) : -2) << ", on b "
        << (magazine ? Rounds(b, *magazine).value_or(-1) : -2) << "\n"
        << TempDir::Read(report);

    // The full magazine emptied: one pile of 30, the magazine at 0.
    ASSERT_GE(a.EmptyMagazine(*magazine), 0);
    const auto emptied = [](const Holdings& held) {
      return held.magazine == 0 && held.piles.size() == 1 && held.piles.begin()->second == 30;
    };
    ASSERT_TRUE(PumpUntilBothHold(a, b, *magazine, emptied))
        << Describe(Hold(a, *magazine)) << " / " << Describe(Hold(b, *magazine)) << "\n" << TempDir::Read(report);
    EXPECT_EQ(Hold(b, *magazine).Total(), 30);
    const NetworkId pile = Hold(a, *magazine).piles.begin()->first;

    // Split: two piles of 15.
    ASSERT_GE(a.SplitMagazine(pile), 0);
    const auto split = [](const Holdings& held) {
      if (held.magazine != 0 || held.piles.size() != 2) return false;
      for (const auto& [id, rounds] : held.piles) {
        if (rounds != 15) return false;
      }
      return true;
    };
    ASSERT_TRUE(PumpUntilBothHold(a, b, *magazine, split))
        << Describe(Hold(a, *magazine)) << " / " << Describe(Hold(b, *magazine)) << "\n" << TempDir::Read(report);
    EXPECT_EQ(Hold(a, *magazine).Total(), 30);
    EXPECT_EQ(Hold(b, *magazine).Total(), 30);

    // The magazine filled from the first pile, which is deleted.
    ASSERT_GE(a.FillMagazine(pile, *magazine), 0);
    const auto filled = [&](const Holdings& held) {
      return held.magazine == 15 && held.piles.size() == 1 && !held.HasPile(pile) &&
             held.piles.begin()->second == 15;
    };
    ASSERT_TRUE(PumpUntilBothHold(a, b, *magazine, filled))
        << Describe(Hold(a, *magazine)) << " / " << Describe(Hold(b, *magazine)) << "\n" << TempDir::Read(report);
    EXPECT_EQ(Hold(a, *magazine).Total(), 30);
    EXPECT_EQ(Hold(b, *magazine).Total(), 30);
    a.Disconnect();
    b.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find("Magazine test: packed Mag_Sample30"), std::string::npos) << text;
  EXPECT_EQ(text.find("action refused"), std::string::npos) << text;
  EXPECT_EQ(text.find("CfgMagazines type classes"), std::string::npos) << text;
  EXPECT_EQ(text.find("No entry 'bin\\config.cpp/CfgMagazines"), std::string::npos) << text;
}

}  // namespace magazine_process_test

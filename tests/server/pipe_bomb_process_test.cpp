// The sample pipe bomb placed and set off in the running server, as
// playing clients see it over loopback: the bomber starts with the bomb in
// his hands and places it before him; the watcher standing 2 m away is
// told of the placed bomb, and the bomber's touch-off explodes it, which
// hurts the watcher and removes the bomb. The watcher's own placing of the
// bomb in another player's hands is refused. A bomb a survivor carries
// and puts on his quick bar is placed by that slot's key; deactivated, it
// is his magazine again; placed again and its timer started, it goes off
// by itself 30 s later.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace pipe_bomb_process_test {

using namespace server_process_test;

constexpr const char* kReadyLine = "Pipe bomb test: mission ready";
constexpr const char* kBomberName = "Bomber";
constexpr const char* kWatcherName = "Bomb watcher";
constexpr int32_t kTouchOffAction = 33;
constexpr int32_t kPutMagazineAction = 108;
constexpr int32_t kStartTimerAction = 34;
constexpr int32_t kDeactivateAction = 36;
// The input action of the quick bar's first key, "Item0".
constexpr int32_t kItem0Input = 299;
constexpr auto kLimit = std::chrono::seconds(60);

uint16_t PipeBombRunPort() { return static_cast<uint16_t>(37000 + (::getpid() % 700) * 24 + 10); }

// Where the bomber's bomb starts: in his hands, or carried.
enum class BombStart { InHands, Carried };

// Every new character is the sample's soldier, whose bomb starts in his
// hands, or its survivor, who carries his; 8 s after the bomber's is made
// (his client plays by then) a sample pipe bomb is made at his feet and put
// into his hands, or made in his inventory.
void ArmTheBomber(const TempDir& dir, BombStart start) {
  if (start == BombStart::InHands) {
    ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, "SurvivorSoldier_Sample"));
  }
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_id selectPlayer _character;";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string arm = start == BombStart::InHands
                              ? "demoBomb = createVehicle [\"Mag_SamplePipeBomb\", bomberMan modelToWorld [0, 1, 0], "
                                "[], 0, \"NONE\"]; sleep 1; diag_log format [\"Pipe bomb test: taken %1\", "
                                "bomberMan takeInHands demoBomb];"
                              : "diag_log format [\"Pipe bomb test: carried %1\", bomberMan createInInventory "
                                "\"Mag_SamplePipeBomb\"];";
  text.insert(at + anchor.size(), std::string("\n\tif (_name == \"") + kBomberName +
                                      "\") then { bomberMan = _character; [] spawn { sleep 8; " + arm + " }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// The objects of the class the client was told of, in the order made.
std::vector<NetworkId> AllCreatedOfClass(const HeadlessClient& client, const char* className) {
  std::vector<NetworkId> made;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) made.push_back(*id);
  }
  return made;
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 6000 ? text.size() - 6000 : 0); }

TEST(PipeBombProcess, APlacedPipeBombIsSeenByOthersAndItsOwnersTouchOffExplodesIt) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(
      PlacePlayersAt(dir, {{kBomberName, 456.0f, 395.0f}, {kWatcherName, 458.0f, 395.0f}}, kReadyLine));
  ASSERT_NO_FATAL_FAILURE(ArmTheBomber(dir, BombStart::InHands));
  const uint16_t basePort = PipeBombRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient bomber(ClientNamed(kBomberName, "76561190000000394"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000395"));
  ASSERT_TRUE(ConnectUntilPlaying(bomber, *port, kLimit, report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&bomber, &watcher}, limit, done);
  };
  // A slow server drops some input messages: the action is asked again
  // each second until it shows.
  const auto askUntil = [&](const std::function<int32_t()>& ask, const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + kLimit; std::chrono::steady_clock::now() < until;) {
      if (ask() < 0) return false;
      if (pump(std::chrono::seconds(1), done)) return true;
    }
    return false;
  };
  std::optional<NetworkId> magazine;
  ASSERT_TRUE(pump(kLimit, [&] {
    magazine = CreatedOfClass(bomber, "Mag_SamplePipeBomb");
    return magazine && bomber.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(watcher, "Mag_SamplePipeBomb");
  })) << Tail(TempDir::Read(report));
  const NetworkId bomberPerson = *bomber.OwnPerson();
  const NetworkId watcherPerson = *watcher.OwnPerson();
  bomber.Controls();
  watcher.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });
  ASSERT_TRUE(pump(kLimit, [&] {
    const auto place = watcher.LastInventoryPlace(*magazine);
    return place && place->type == InventoryPlace::kHands && place->parent == bomberPerson;
  })) << Tail(TempDir::Read(report));

  // Not the watcher's bomb: refused, and nothing is placed.
  const std::string refusal = "action refused: action 108 of player ";
  EXPECT_TRUE(askUntil(
      [&] {
        return watcher.PerformAction(kPutMagazineAction, bomberPerson,
                                     MagazineParams(bomberPerson, *magazine));
      },
      [&] { return TempDir::Read(report).find(refusal) != std::string::npos; }))
      << Tail(TempDir::Read(report));
  EXPECT_FALSE(CreatedOfClass(watcher, "SamplePipeBombAmmo"));

  // The bomber's own placing: the watcher is told of the bomb, and the
  // magazine is gone.
  std::optional<NetworkId> bomb;
  ASSERT_TRUE(askUntil(
      [&] {
        return bomber.PerformAction(kPutMagazineAction, bomberPerson,
                                    MagazineParams(bomberPerson, *magazine));
      },
      [&] {
        bomb = CreatedOfClass(watcher, "SamplePipeBombAmmo");
        return bomb.has_value();
      }))
      << Tail(TempDir::Read(report));
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return ReceivedDeletionOf(watcher, *magazine); }));

  // The touch-off: the bomb explodes, hurts the watcher beside it and goes.
  ASSERT_TRUE(askUntil([&] { return bomber.PerformAction(kTouchOffAction, bomberPerson); },
                       [&] { return ReceivedDeletionOf(watcher, *bomb); }))
      << Tail(TempDir::Read(report));
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return MostDamageOf(watcher, watcherPerson) > 0.0f; }))
      << "updates " << UpdatesOf(watcher, watcherPerson);

  bomber.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

TEST(PipeBombProcess, ABombOnTheQuickBarIsPlacedByItsKeyDeactivatedIntoItsMagazineAndSetOffByItsTimer) {
  // The quick bar's keys travel in the player's input stream, which the
  // sanitized server, slower than its players' clocks, drops as ahead of
  // its clock, as it does for the driving tests.
  if (vorn::test::kThreadSanitizer) GTEST_SKIP() << "quick-bar input over loopback is not run under the thread sanitizer";
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(
      PlacePlayersAt(dir, {{kBomberName, 456.0f, 395.0f}, {kWatcherName, 458.0f, 395.0f}}, kReadyLine));
  ASSERT_NO_FATAL_FAILURE(ArmTheBomber(dir, BombStart::Carried));
  const uint16_t basePort = static_cast<uint16_t>(PipeBombRunPort() + 2);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient bomber(ClientNamed(kBomberName, "76561190000000396"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000397"));
  ASSERT_TRUE(ConnectUntilPlaying(bomber, *port, kLimit, report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&bomber, &watcher}, limit, done);
  };
  const auto askUntil = [&](const std::function<int32_t()>& ask, const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + kLimit; std::chrono::steady_clock::now() < until;) {
      if (ask() < 0) return false;
      if (pump(std::chrono::seconds(1), done)) return true;
    }
    return false;
  };
  // The magazine goes on the quick bar's first slot and its key is
  // pressed and let go, until the watcher is told of a new bomb.
  const auto placeFromQuickBar = [&](const NetworkId& magazine, size_t bombsBefore) {
    std::optional<NetworkId> bomb;
    const bool placed = askUntil(
        [&] {
          if (bomber.SetQuickBarItem(magazine, 0) < 0) return -1;
          pump(std::chrono::milliseconds(300), [] { return false; });
          bomber.Controls().SetAnalog(kItem0Input, 1.0f);
          pump(std::chrono::milliseconds(300), [] { return false; });
          bomber.Controls().SetAnalog(kItem0Input, 0.0f);
          return 0;
        },
        [&] {
          const std::vector<NetworkId> bombs = AllCreatedOfClass(watcher, "SamplePipeBombAmmo");
          if (bombs.size() > bombsBefore) bomb = bombs.back();
          return bomb.has_value();
        });
    return placed ? bomb : std::nullopt;
  };
  std::optional<NetworkId> magazine;
  ASSERT_TRUE(pump(kLimit, [&] {
    magazine = CreatedOfClass(bomber, "Mag_SamplePipeBomb");
    return magazine && bomber.OwnPerson() && watcher.OwnPerson();
  })) << Tail(TempDir::Read(report));
  const NetworkId watcherPerson = *watcher.OwnPerson();
  bomber.Controls();
  watcher.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });
  ASSERT_TRUE(pump(kLimit, [&] {
    const auto place = bomber.LastInventoryPlace(*magazine);
    return place && place->type != InventoryPlace::kGround;
  })) << Tail(TempDir::Read(report));

  // The key of the slot places the carried bomb, and the magazine goes.
  const std::optional<NetworkId> first = placeFromQuickBar(*magazine, 0);
  ASSERT_TRUE(first) << Tail(TempDir::Read(report));
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return ReceivedDeletionOf(bomber, *magazine); }));

  // Not the watcher's bomb, and he cannot deactivate explosives: refused.
  const std::string refusal = "action refused: action 36 of player ";
  EXPECT_TRUE(askUntil([&] { return watcher.PerformAction(kDeactivateAction, *first); },
                       [&] { return TempDir::Read(report).find(refusal) != std::string::npos; }))
      << Tail(TempDir::Read(report));
  EXPECT_FALSE(ReceivedDeletionOf(watcher, *first));

  // The bomber's deactivation: the bomb goes and he carries a new magazine.
  std::optional<NetworkId> again;
  ASSERT_TRUE(askUntil([&] { return bomber.PerformAction(kDeactivateAction, *first); },
                       [&] {
                         const std::vector<NetworkId> magazines = AllCreatedOfClass(bomber, "Mag_SamplePipeBomb");
                         if (magazines.size() > 1) again = magazines.back();
                         return again.has_value() && ReceivedDeletionOf(watcher, *first);
                       }))
      << Tail(TempDir::Read(report));
  ASSERT_TRUE(pump(kLimit, [&] {
    const auto place = bomber.LastInventoryPlace(*again);
    return place && place->type != InventoryPlace::kGround;
  })) << "place " << (bomber.LastInventoryPlace(*again) ? bomber.LastInventoryPlace(*again)->type : -1) << "\n"
      << Tail(TempDir::Read(report));
  EXPECT_EQ(MostDamageOf(watcher, watcherPerson), 0.0f);

  // Placed again with the key, its timer started: it goes off by itself
  // after its 30 s, hurting the watcher.
  const std::optional<NetworkId> second = placeFromQuickBar(*again, 1);
  ASSERT_TRUE(second) << Tail(TempDir::Read(report));
  // Asked until a further start is refused: the running timer offers
  // only its extension.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(askUntil([&] { return bomber.PerformAction(kStartTimerAction, *second); },
                       [&] {
                         return TempDir::Read(report).find("action refused: action 34 of player ") != std::string::npos;
                       }))
      << Tail(TempDir::Read(report));
  EXPECT_FALSE(ReceivedDeletionOf(watcher, *second));
  ASSERT_TRUE(pump(std::chrono::seconds(45), [&] { return ReceivedDeletionOf(watcher, *second); }))
      << Tail(TempDir::Read(report));
  const double fuse = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(fuse, 25.0) << "the timer gives 30 s";
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return MostDamageOf(watcher, watcherPerson) > 0.0f; }))
      << "updates " << UpdatesOf(watcher, watcherPerson);

  bomber.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace pipe_bomb_process_test

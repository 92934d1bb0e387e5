// A sample mine placed in the running server, as playing clients see it
// over loopback: the sapper starts with the mine in his hands and places it
// before him; the watcher standing 2 m away is told of it. Two persons
// beside it weigh far too little to set it off; once a 12 t truck is
// parked 4 m from it, the mine goes off, hurting the truck, and is gone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

namespace mine_process_test {

using namespace server_process_test;
using Clock = std::chrono::steady_clock;

constexpr const char* kReadyLine = "Mine test: mission ready";
constexpr const char* kSapperName = "Sapper";
constexpr const char* kWatcherName = "Mine watcher";
constexpr int32_t kPutMagazineAction = 108;
constexpr auto kLimit = std::chrono::seconds(60);

uint16_t MineRunPort() { return static_cast<uint16_t>(37000 + (::getpid() % 700) * 24 + 6); }

// Every new character is of the class under test; 8 s after the sapper's is
// made (his client plays by then) a sample mine is made at his feet and put
// into his hands; 45 s after, the sample truck is parked 5 m before him,
// 4 m from where the mine will lie.
void ArmTheSapper(const TempDir& dir, const std::string& characterClass) {
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, characterClass));
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_id selectPlayer _character;";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + anchor.size(),
              std::string("\n\tif (_name == \"") + kSapperName +
                  "\") then { sapperMan = _character; [] spawn { sleep 8; demoMine = createVehicle "
                  "[\"Mag_SampleMine\", sapperMan modelToWorld [0, 1, 0], [], 0, \"NONE\"]; sleep 1; diag_log "
                  "format [\"Mine test: taken %1\", sapperMan takeInHands demoMine]; sleep 36; demoTruck = "
                  "createVehicle [\"Truck_Sample\", sapperMan modelToWorld [0, 5, 0], [], 0, \"NONE\"]; diag_log "
                  "format [\"Mine test: truck %1\", demoTruck]; }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 6000 ? text.size() - 6000 : 0); }

class MineProcess : public testing::TestWithParam<const char*> {};

TEST_P(MineProcess, APlacedMineIsLeftByPersonsAndSetOffByAHeavyTruckParkedBesideIt) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(
      PlacePlayersAt(dir, {{kSapperName, 456.0f, 395.0f}, {kWatcherName, 458.0f, 395.0f}}, kReadyLine));
  ASSERT_NO_FATAL_FAILURE(ArmTheSapper(dir, GetParam()));
  const uint16_t basePort = MineRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient sapper(ClientNamed(kSapperName, "76561190000000494"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000495"));
  ASSERT_TRUE(ConnectUntilPlaying(sapper, *port, kLimit, report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&sapper, &watcher}, limit, done);
  };
  const auto askUntil = [&](const std::function<int32_t()>& ask, const std::function<bool()>& done) {
    for (auto until = Clock::now() + kLimit; Clock::now() < until;) {
      if (ask() < 0) return false;
      if (pump(std::chrono::seconds(1), done)) return true;
    }
    return false;
  };
  std::optional<NetworkId> magazine;
  ASSERT_TRUE(pump(kLimit, [&] {
    magazine = CreatedOfClass(sapper, "Mag_SampleMine");
    return magazine && sapper.OwnPerson() && watcher.OwnPerson();
  })) << Tail(TempDir::Read(report));
  const NetworkId sapperPerson = *sapper.OwnPerson();
  sapper.Controls();
  watcher.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });
  ASSERT_TRUE(pump(kLimit, [&] {
    const auto place = watcher.LastInventoryPlace(*magazine);
    return place && place->type == InventoryPlace::kHands && place->parent == sapperPerson;
  })) << Tail(TempDir::Read(report));

  std::optional<NetworkId> mine;
  ASSERT_TRUE(askUntil(
      [&] {
        return sapper.PerformAction(kPutMagazineAction, sapperPerson,
                                    MagazineParams(sapperPerson, *magazine));
      },
      [&] {
        mine = CreatedOfClass(watcher, "SampleMineAmmo");
        return mine.has_value();
      }))
      << Tail(TempDir::Read(report));
  const auto placed = Clock::now();

  // The two persons beside it leave it lying until the truck comes.
  std::optional<NetworkId> truck;
  ASSERT_TRUE(pump(std::chrono::seconds(90), [&] {
    truck = CreatedOfClass(watcher, "Truck_Sample");
    return truck.has_value() || ReceivedDeletionOf(watcher, *mine);
  })) << Tail(TempDir::Read(report));
  ASSERT_TRUE(truck) << "the mine went off before the truck came\n" << Tail(TempDir::Read(report));
  // A loaded server may send the truck and the blast it sets off together:
  // what counts is the order it told them in.
  EXPECT_FALSE(DeletedBeforeCreationOf(watcher, *mine, "Truck_Sample"));
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - placed).count(), 2.0)
      << "the mine was checked a few times before the truck came";

  // The truck sets it off: it goes, and the truck is hurt.
  EXPECT_TRUE(pump(std::chrono::seconds(20), [&] { return ReceivedDeletionOf(watcher, *mine); }))
      << Tail(TempDir::Read(report));
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return MostDamageOf(watcher, *truck) > 0.0f; }))
      << "updates " << UpdatesOf(watcher, *truck);

  sapper.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// The class a player plays and the sample's soldier.
INSTANTIATE_TEST_SUITE_P(
    CharacterClasses, MineProcess, testing::Values("SurvivorM_Sample", "SurvivorSoldier_Sample"),
    [](const testing::TestParamInfo<const char*>& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('_'));
    });

}  // namespace mine_process_test

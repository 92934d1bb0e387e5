// A player on the sample server, as the sample's survivor and as its soldier:
// the server steps the character from the player's input, so the player's
// shots come from that input alone. After its first input step a
// FireWeapon request for its own character is refused, and the server's drop
// report counts it under "shot of input-replayed character".

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "network/manager/client_requests.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace fire_request_process_test {

using namespace server_process_test;

constexpr auto kFirePlayLimit = std::chrono::seconds(60);

uint16_t FireRequestRunPort() { return static_cast<uint16_t>(33500 + (::getpid() % 1200) * 24 + 20); }

// The last count of the reason in the server's per-player drop lines.
int ReplayedShotsRefused(const std::string& report) {
  const std::string key = "shot_of_input-replayed_character=";
  int count = 0;
  for (size_t at = report.find("NetDrops player="); at != std::string::npos;
       at = report.find("NetDrops player=", at + 1)) {
    const size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t found = line.find(key);
    if (found != std::string::npos) count = std::max(count, std::atoi(line.c_str() + found + key.size()));
  }
  return count;
}

class FireRequestProcess : public testing::TestWithParam<const char*> {};

TEST_P(FireRequestProcess, AFireRequestForACharacterSteppedFromInputIsRefusedAndCounted) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, GetParam()));
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(FireRequestRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kFirePlayLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(FireRequestRunPort() + 2));
  {
    HeadlessClient shooter(ClientNamed("Trigger puller", "76561190000000271"));
    ASSERT_TRUE(ConnectUntilPlaying(shooter, *port, kFirePlayLimit, report));
    std::optional<NetworkId> person;
    ASSERT_TRUE(WaitFor(
        [&] {
          shooter.PumpFrame();
          person = shooter.OwnPerson();
          return person.has_value() && shooter.RemoteObject(*person) != nullptr;
        },
        kFirePlayLimit))
        << TempDir::Read(report);

    FiredShot shot;
    shot.pos = {0.0f, 1.5f, 0.5f};
    shot.dir = {0.0f, 0.0f, 1.0f};
    shot.weapon = shooter.RemoteObject(*person)->object.Get();
    shot.ammoType = "SampleBullet";
    int32_t step = 1;
    // The input goes unguaranteed: each round sends a step and, once the
    // server has had time to take it, the shot; the drop report is written
    // every 10 s.
    const bool refused = WaitFor(
        [&] {
          EXPECT_GE(shooter.FireFromInput(step++), 0);
          const Clock::time_point paced = Clock::now() + std::chrono::milliseconds(500);
          while (Clock::now() < paced) {
            shooter.PumpFrame();
            PauseBeforeNextLook();
          }
          EXPECT_GE(shooter.FireWeapon(shot), 0);
          const Clock::time_point settled = Clock::now() + std::chrono::seconds(2);
          while (Clock::now() < settled) {
            shooter.PumpFrame();
            PauseBeforeNextLook();
          }
          return ReplayedShotsRefused(TempDir::Read(report)) >= 1;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(refused) << TempDir::Read(report);
    shooter.Disconnect();
  }
  StopClientsAndServer(server);
}

// The class a player plays and the sample's soldier.
INSTANTIATE_TEST_SUITE_P(
    CharacterClasses, FireRequestProcess,
    testing::Values("SurvivorM_Sample", "SurvivorSoldier_Sample"),
    [](const testing::TestParamInfo<const char*>& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('_'));
    });

}  // namespace fire_request_process_test

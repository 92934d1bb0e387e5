// The steps a start and a played session of the sample may still leave to
// a stand-in, as one list: two players join, one takes the rifle at his
// feet, pulls its trigger, gets into the car and out again and walks off,
// both leave, and the server is stopped. Every report line that says a step
// has nothing behind it must be on `expected_stand_ins.txt`, and every line
// on the list must still be written: the list is always true and only
// shrinks as the real sides arrive.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace stand_ins_process_test {
namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Stand-in test: mission ready";
constexpr const char* kPlayerName = "Stand-in player";
constexpr const char* kWatcherName = "Stand-in watcher";
constexpr auto kLimit = std::chrono::seconds(60);
constexpr std::string_view kStandInMarks[] = {"nothing behind this step yet",
                                              "not present in this build"};

uint16_t StandInsPort() {
  return static_cast<uint16_t>(39000 + (::getpid() % 700) * 24 + 18);
}

// A report line without its leading time stamp ("  0:01:02 ") and its
// line end.
std::string WithoutTimeStamp(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return std::string();
  const size_t stampEnd = line.find(' ', at);
  const std::string_view first = std::string_view(line).substr(at, stampEnd - at);
  if (stampEnd != std::string::npos && !first.empty() &&
      first.find_first_not_of("0123456789:") == std::string_view::npos) {
    at = line.find_first_not_of(' ', stampEnd);
  }
  return at == std::string::npos ? std::string() : line.substr(at);
}

// The distinct stand-in lines of a report.
std::set<std::string> StandInLines(const std::string& report) {
  std::set<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    for (const std::string_view mark : kStandInMarks) {
      if (line.find(mark) != std::string::npos) {
        lines.insert(WithoutTimeStamp(line));
        break;
      }
    }
  }
  return lines;
}

// The list's lines: "<the report's line>  # <who will build it>", comments
// and blank lines left out.
std::set<std::string> ExpectedStandIns(const fs::path& file) {
  std::set<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t note = line.find("  #");
    std::string text = line.substr(0, note);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) lines.insert(text);
  }
  return lines;
}

TEST(StandInsProcess, APlayedSessionWritesExactlyTheListedStandIns) {
  const fs::path list = vorn::test::SourceTree() / "tests" / "server" / "expected_stand_ins.txt";
  const std::set<std::string> expected = ExpectedStandIns(list);
  ASSERT_FALSE(expected.empty()) << "no list at " << list;

  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kPlayerName, 448.6f, 405.0f}, {kWatcherName, 452.0f, 410.0f}}, kReadyLine);
  const uint16_t basePort = StandInsPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  {
    HeadlessClient player(ClientNamed(kPlayerName, "76561190000000511"));
    HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000512"));
    ASSERT_TRUE(ConnectUntilPlaying(player, *port, kLimit, report));
    ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
    const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
      return PumpClientsUntil({&player, &watcher}, limit, done);
    };
    const auto pumpFor = [&](std::chrono::milliseconds time) { pump(time, [] { return false; }); };
    std::optional<NetworkId> car;
    std::optional<NetworkId> rifle;
    ASSERT_TRUE(pump(kLimit, [&] {
      car = CreatedOfClass(player, "Car_Sample");
      rifle = CreatedOfClass(player, "SampleRifle");
      return car && rifle && player.OwnPerson() && watcher.OwnPerson();
    })) << TempDir::Read(report);
    const NetworkId person = *player.OwnPerson();
    HeadlessInput& controls = player.Controls();
    watcher.Controls();

    // The rifle at his feet into his hands; the trigger pulled for a second.
    ASSERT_GE(player.TakeToHands(*rifle), 0);
    ASSERT_TRUE(pump(kLimit, [&] {
      const auto place = player.LastInventoryPlace(*rifle);
      return place && place->type == InventoryPlace::kHands && place->parent == person;
    })) << TempDir::Read(report);
    controls.DefaultAction(true);
    pumpFor(std::chrono::seconds(1));
    controls.DefaultAction(false);

    // Into the car's driver's seat and out again.
    ASSERT_GE(player.PerformAction(vehicle_action::kGetInDriver, *car), 0);
    ASSERT_TRUE(pump(kLimit, [&] { return DriverOf(watcher, *car) == person; }))
        << "refused " << RefusedActions(TempDir::Read(report)) << "\n"
        << TempDir::Read(report);
    pumpFor(std::chrono::seconds(1));
    ASSERT_GE(player.PerformAction(vehicle_action::kGetOut, *car), 0);
    ASSERT_TRUE(pump(kLimit, [&] { return !DriverOf(watcher, *car); })) << TempDir::Read(report);

    // A few steps away from the car.
    controls.Move(1.0f, 0.0f);
    pumpFor(std::chrono::seconds(2));
    controls.Move(0.0f, 0.0f);
    pumpFor(std::chrono::milliseconds(500));
    player.Disconnect();
    watcher.Disconnect();
  }
  StopClientsAndServer(server);

  const std::set<std::string> written = StandInLines(TempDir::Read(report));
  for (const std::string& line : written) {
    EXPECT_TRUE(expected.count(line) != 0)
        << "a stand-in not on " << list.filename().string()
        << " (build its real side, or list it with who will): " << line;
  }
  for (const std::string& line : expected) {
    EXPECT_TRUE(written.count(line) != 0) << "a listed stand-in no longer written (take it off "
                                          << list.filename().string() << "): " << line;
  }
}

}  // namespace
}  // namespace stand_ins_process_test

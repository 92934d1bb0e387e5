// The HitPart event in the running server: the sample grenade a player
// unpins and drops beside the pump explodes on the server and reaches the
// parts of the pump in its reach through the Landscape's explosion query;
// the pump's run-time handler gets one array of the hit parts (those with
// a hit point) and its script class's "EEHitPart" method runs with the
// hit's parts and ammunition.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/grenade_process_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

uint16_t HitPartRunPort() { return static_cast<uint16_t>(29000 + (::getpid() % 1500) * 24 + 4); }

constexpr const char* kReadyLine = "HitPart test: mission ready";
constexpr const char* kBlasterName = "Blaster";
constexpr auto kLimit = std::chrono::seconds(60);

// The test copy's mission puts a pump on the open ground beside the
// blaster's start that logs what its HitPart handlers receive: the count
// of hits and each hit's first selection, in the order received.
constexpr const char* kPump =
    "\nhitPartLog = {\n"
    "  _names = [];\n"
    "  { _names = _names + [(_x select 5) select 0]; } forEach _this;\n"
    "  diag_log format [\"HitPart test: %1 hits, parts %2, ammunition %3\", count _this, _names, "
    "((_this select 0) select 6) select 4];\n"
    "};\n"
    "hitPartPump = createVehicle [\"OutpostPump\", [458, 395, 0], [], 0, \"CAN_COLLIDE\"];\n"
    "hitPartPump addEventHandler [\"HitPart\", \"_this call hitPartLog\"];\n"
    "diag_log format [\"HitPart test: pump at %1\", getPosASL hitPartPump];\n";

TEST(HitPartProcess, AnExplosionTellsThePumpsPartsInOneArray) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(PlacePlayersAt(dir, {{kBlasterName, 456.0f, 395.0f}}, kReadyLine, kPump));
  ASSERT_NO_FATAL_FAILURE(ArmWithGrenade(dir, kBlasterName));
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(HitPartRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(HitPartRunPort() + 6));
  {
    HeadlessClient blaster(ClientNamed(kBlasterName, "76561190000000248"));
    ASSERT_TRUE(ConnectUntilPlaying(blaster, *port, kLimit, report));
    const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
      return PumpClientsUntil({&blaster}, limit, done);
    };
    std::optional<NetworkId> grenade;
    ASSERT_NO_FATAL_FAILURE(UnpinAndDropGrenade(blaster, report, grenade));
    ASSERT_TRUE(pump(kLimit, [&] {
      const std::string text = TempDir::Read(report);
      return text.find("HitPart test: ") != std::string::npos &&
             text.find(" hits, parts ") != std::string::npos;
    })) << TempDir::Read(report);
    ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
      return TempDir::Read(report).find("Sample game: a pump's parts were hit") !=
             std::string::npos;
    })) << TempDir::Read(report);
    blaster.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  const size_t told = text.find(" hits, parts ");
  ASSERT_NE(told, std::string::npos) << text;
  const size_t line = text.rfind("HitPart test: ", told);
  const std::string said = text.substr(line, text.find('\n', told) - line);
  // One raise for the query: the motor's component, the one part of the
  // pump with a hit point (the body has none and tells nothing), and the
  // grenade's blast as the ammunition.
  EXPECT_NE(said.find("1 hits, parts [\"component02\"]"), std::string::npos) << said;
  EXPECT_NE(said.find("ammunition SampleGrenadeAmmo"), std::string::npos) << said;
  EXPECT_EQ(text.find(" hits, parts ", told + 1), std::string::npos) << "one raise: " << text;
  // The script class's method got the same hit, its arrays filled.
  EXPECT_NE(text.find("Sample game: a pump's parts were hit: component02 by SampleGrenadeAmmo"),
            std::string::npos)
      << text;
}

}  // namespace

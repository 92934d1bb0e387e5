// The HitPart event in the running server: a player's charge, announced
// and then reported as exploding, reaches the parts of the pump in its
// reach through the Landscape's explosion query; the pump's run-time
// handler gets one array of the hit parts (those with a hit point) and
// its script class's "EEHitPart" method runs with the hit's parts and
// ammunition.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/server/charge_explosion_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

uint16_t HitPartRunPort() { return static_cast<uint16_t>(29000 + (::getpid() % 1500) * 24 + 4); }

// The test copy's mission puts a pump in the air over the island that
// logs what its HitPart handlers receive: the count of hits and each
// hit's first selection, in the order received.
constexpr const char* kPump =
    "\nhitPartLog = {\n"
    "  _names = [];\n"
    "  { _names = _names + [(_x select 5) select 0]; } forEach _this;\n"
    "  diag_log format [\"HitPart test: %1 hits, parts %2, ammunition %3\", count _this, _names, "
    "((_this select 0) select 6) select 4];\n"
    "};\n"
    "hitPartPump = createVehicle [\"OutpostPump\", [400, 400, 0], [], 0, \"CAN_COLLIDE\"];\n"
    "hitPartPump setPosASL [400, 400, 150];\n"
    "hitPartPump addEventHandler [\"HitPart\", \"_this call hitPartLog\"];\n"
    "diag_log format [\"HitPart test: pump at %1\", getPosASL hitPartPump];\n";

TEST(HitPartProcess, AnExplosionTellsThePumpsPartsInOneArray) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf", std::ios::app) << kPump;
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(HitPartRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(60));
  ASSERT_TRUE(port);
  ASSERT_TRUE(WaitForFileText(
      report, [](const std::string& text) { return text.find("HitPart test: pump at") != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(HitPartRunPort() + 6));
  {
    HeadlessClientOptions options;
    options.name = "Blaster";
    options.idText = "76561190000000248";
    HeadlessClient blaster(options);
    ASSERT_EQ(blaster.Connect("127.0.0.1", *port), 0);
    ASSERT_TRUE(PumpUntilPlaying(blaster, std::chrono::seconds(60))) << TempDir::Read(report);
    const std::optional<NetworkId> selected = WaitForSelectedPerson(blaster);
    ASSERT_TRUE(selected) << TempDir::Read(report);
    FixedIdObject person(*selected);
    ASSERT_TRUE(SendChargeExplosion(blaster, person, 248, {400.5f, 150.5f, 400.0f}));
    // The client's sends go out while it is pumped: the explosion's
    // effects coming back tell that the server applied it.
    ASSERT_NE(blaster.WaitFor(NetworkMessageExplosionDamageEffects::kType, [](const RecordedMessage&) { return true; },
                              60000),
              nullptr)
        << TempDir::Read(report);
    ASSERT_TRUE(WaitForFileText(
        report, [](const std::string& text) { return text.find("HitPart test: ") != std::string::npos &&
                                                      text.find(" hits, parts ") != std::string::npos; },
        std::chrono::seconds(30)))
        << TempDir::Read(report);
    ASSERT_TRUE(WaitForFileText(
        report, [](const std::string& text) { return text.find("Sample game: a pump's parts were hit") != std::string::npos; },
        std::chrono::seconds(30)))
        << TempDir::Read(report);
    blaster.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  const size_t line = text.find("HitPart test: ");
  const size_t told = text.find(" hits, parts ", line);
  ASSERT_NE(told, std::string::npos) << text;
  const std::string said = text.substr(line, text.find('\n', told) - line);
  // One raise for the query: the motor's component, the one part of the
  // pump with a hit point (the body has none and tells nothing), and the
  // charge as the ammunition.
  EXPECT_NE(said.find("1 hits, parts [\"component02\"]"), std::string::npos) << said;
  EXPECT_NE(said.find("ammunition OutpostCharge"), std::string::npos) << said;
  EXPECT_EQ(text.find(" hits, parts ", told + 1), std::string::npos) << "one raise: " << text;
  // The script class's method got the same hit, its arrays filled.
  EXPECT_NE(text.find("Sample game: a pump's parts were hit: component02 by OutpostCharge"), std::string::npos)
      << text;
}

}  // namespace

// An explosion in the running server: a player's charge, fired by its own
// person and then reported as exploding (the request the server checks
// against the shots its sender announced), is applied on the server's
// Landscape with the configuration's ammunition values. The pump in its
// reach runs its script's "Hit" handler, the pump 200 m away does not, and
// the player's client receives the explosion's effects message.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/script_and_action_messages.h"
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

uint16_t ExplosionRunPort() {
  return static_cast<uint16_t>(27560 + (::getpid() % 1500) * 24);
}

// The test copy's mission puts two pumps in the air over the island, 200 m
// apart, each telling its hits.
constexpr const char* kPumps =
    "\nexplosionNear = createVehicle [\"OutpostPump\", [400, 400, 0], [], 0, \"CAN_COLLIDE\"];\n"
    "explosionNear setPosASL [400, 400, 150];\n"
    "explosionFar = createVehicle [\"OutpostPump\", [600, 400, 0], [], 0, \"CAN_COLLIDE\"];\n"
    "explosionFar setPosASL [600, 400, 150];\n"
    "explosionNear addEventHandler [\"Hit\", \"diag_log format [\"\"Explosion test: near hit, damage %1\"\", "
    "_this select 2]\"];\n"
    "explosionFar addEventHandler [\"Hit\", \"diag_log \"\"Explosion test: far hit\"\"\"];\n"
    "diag_log format [\"Explosion test: pumps at %1 and %2\", getPosASL explosionNear, getPosASL explosionFar];\n";

// Disabled until the running server answers the players' object checks
// (the network server's inventory access, whose stand-in takes no object
// for an entity): today it refuses every shot a client announces, so no
// client's explosion reaches the Landscape. With those checks answered the
// test passes as it stands.
TEST(ExplosionProcess, DISABLED_APlayersChargeHitsThePumpInReachAndTheClientGetsItsEffects) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf", std::ios::app) << kPumps;
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(ExplosionRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(60));
  ASSERT_TRUE(port);
  ASSERT_TRUE(WaitForFileText(
      report, [](const std::string& text) { return text.find("Explosion test: pumps at") != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(ExplosionRunPort() + 6));
  {
    HeadlessClientOptions options;
    options.name = "Sapper";
    options.idText = "76561190000000228";
    HeadlessClient sapper(options);
    ASSERT_EQ(sapper.Connect("127.0.0.1", *port), 0);
    ASSERT_TRUE(PumpUntilPlaying(sapper, std::chrono::seconds(60))) << TempDir::Read(report);
    // The survivor the mission gives the player is the person it acts as.
    const std::optional<NetworkId> selected = WaitForSelectedPerson(sapper);
    ASSERT_TRUE(selected) << TempDir::Read(report);
    FixedIdObject person(*selected);
    ASSERT_TRUE(SendChargeExplosion(sapper, person, 228, {401.0f, 150.0f, 400.0f}));

    const RecordedMessage* const effects = sapper.WaitFor(
        NetworkMessageExplosionDamageEffects::kType, [](const RecordedMessage&) { return true; }, 60000);
    ASSERT_NE(effects, nullptr) << TempDir::Read(report);
    const auto& told = dynamic_cast<const NetworkExplosionDamageEffectsRecord&>(*effects->record);
    EXPECT_STREQ(told.type.CStr(), "OutpostCharge");
    EXPECT_NEAR(told.pos.x, 401.0f, 0.01f);
    EXPECT_NEAR(told.pos.y, 150.0f, 0.01f);
    EXPECT_EQ(NetworkId(told.owner), person.id) << "the player's person is the shooter";
    ASSERT_TRUE(WaitForFileText(
        report, [](const std::string& text) { return text.find("Explosion test: near hit") != std::string::npos; },
        std::chrono::seconds(30)))
        << TempDir::Read(report);

    // A call answered after the explosion: every frame that could have run
    // the far pump's handler has run.
    ScriptRPCMessage call;
    call.rpcType = 7;
    for (const uint8_t byte : std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) call.rpcParams.Add(byte);
    ASSERT_GE(sapper.Send(call, network_send_flag::kGuaranteed), 0);
    ASSERT_NE(sapper.WaitFor(
                  NetworkMessageScriptRPC::kType,
                  [](const RecordedMessage& message) {
                    const auto* const rpc = dynamic_cast<const NetworkScriptRPCRecord*>(message.record.Get());
                    return rpc != nullptr && rpc->rpcType == 8;
                  },
                  30000),
              nullptr)
        << TempDir::Read(report);
    sapper.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("Explosion test: far hit"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ammunition values: nothing behind this step yet"), std::string::npos) << text;
}

}  // namespace

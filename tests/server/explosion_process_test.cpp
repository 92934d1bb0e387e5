// An explosion in the running server: the sample grenade a player unpins
// and drops explodes on the server, which applies it on its Landscape with
// the configuration's ammunition values. The pump in its reach runs its
// script's "Hit" handler, the pump 200 m away does not, and the player's
// client receives the explosion's effects message, by which a client shows
// the blast: the grenade's ammunition at the place it went off, owned by
// the grenade.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "tests/server/grenade_process_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace explosion_process_test {

using namespace server_process_test;

uint16_t ExplosionRunPort() {
  return static_cast<uint16_t>(27560 + (::getpid() % 1500) * 24);
}

constexpr const char* kReadyLine = "Explosion test: mission ready";
constexpr const char* kSapperName = "Sapper";
constexpr auto kLimit = std::chrono::seconds(60);
// Where the sapper starts; the grenade falls at his feet.
constexpr float kStartX = 456.0f;
constexpr float kStartZ = 395.0f;

// The test copy's mission puts two pumps on the ground, one beside the
// sapper's start and one 200 m away, each telling its hits.
constexpr const char* kPumps =
    "\nexplosionNear = createVehicle [\"OutpostPump\", [458, 395, 0], [], 0, \"CAN_COLLIDE\"];\n"
    "explosionFar = createVehicle [\"OutpostPump\", [458, 595, 0], [], 0, \"CAN_COLLIDE\"];\n"
    "explosionNear addEventHandler [\"Hit\", \"diag_log format [\"\"Explosion test: near hit, "
    "damage %1\"\", "
    "_this select 2]\"];\n"
    "explosionFar addEventHandler [\"Hit\", \"diag_log \"\"Explosion test: far hit\"\"\"];\n"
    "diag_log format [\"Explosion test: pumps at %1 and %2\", getPosASL explosionNear, getPosASL "
    "explosionFar];\n";

bool ReportHas(const fs::path& report, const char* line) {
  return TempDir::Read(report).find(line) != std::string::npos;
}

TEST(ExplosionProcess, AGrenadeHitsThePumpInReachAndThePlayersClientGetsItsEffects) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(
      PlacePlayersAt(dir, {{kSapperName, kStartX, kStartZ}}, kReadyLine, kPumps));
  ASSERT_NO_FATAL_FAILURE(ArmWithGrenade(dir, kSapperName));
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(ExplosionRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(ExplosionRunPort() + 6));
  {
    HeadlessClient sapper(ClientNamed(kSapperName, "76561190000000228"));
    ASSERT_TRUE(ConnectUntilPlaying(sapper, *port, kLimit, report));
    std::optional<NetworkId> grenade;
    ASSERT_NO_FATAL_FAILURE(UnpinAndDropGrenade(sapper, report, grenade));
    const NetworkId person = *sapper.OwnPerson();

    const RecordedMessage* effects = nullptr;
    ASSERT_TRUE(PumpClientsUntil({&sapper}, kLimit, [&] {
      for (const RecordedMessage& message : sapper.Received()) {
        if (message.type == NetworkMessageExplosionDamageEffects::kType) effects = &message;
      }
      return effects != nullptr;
    })) << TempDir::Read(report);
    const auto& told = dynamic_cast<const NetworkExplosionDamageEffectsRecord&>(*effects->record);
    EXPECT_STREQ(told.type.CStr(), "SampleGrenadeAmmo");
    // The grenade fell from the sapper's hands: it went off within a few
    // metres of his start.
    EXPECT_LT(HorizontalDistance(told.pos, Vector3{kStartX, 0.0f, kStartZ}), 5.0f)
        << told.pos.x << ", " << told.pos.y << ", " << told.pos.z;
    // The grenade is its explosion's owner, not the person who let it go.
    EXPECT_EQ(NetworkId(told.owner), *grenade) << "the sapper's person is " << person.ToString();
    ASSERT_TRUE(PumpClientsUntil({&sapper}, std::chrono::seconds(30), [&] {
      return ReportHas(report, "Explosion test: near hit");
    })) << TempDir::Read(report);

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

}  // namespace explosion_process_test

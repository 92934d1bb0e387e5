// The HitPart event in the running server: the sample grenade a player
// unpins and drops beside the pump explodes on the server and reaches the
// parts of the pump in its reach through the Landscape's explosion query;
// the pump's run-time handler gets one array of the hit parts (those with
// a hit point) and its script class's "EEHitPart" method runs with the
// hit's parts and ammunition.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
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
constexpr int32_t kUpdateItemGrenadeType = 171;
constexpr int32_t kUnpinGrenadeAction = 110;
constexpr int32_t kUnpinnedState = 1;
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

// 8 s after the blaster's survivor is made (his client plays by then) a
// sample grenade is made at his feet and put into his hands.
void ArmTheBlaster(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_id selectPlayer _character;";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(
      at + anchor.size(),
      std::string("\n\tif (_name == \"") + kBlasterName +
          "\") then { blasterMan = _character; [] spawn { sleep 8; hitPartGrenade = createVehicle "
          "[\"SampleGrenade\", blasterMan modelToWorld [0, 1, 0], [], 0, \"NONE\"]; sleep 1; "
          "blasterMan takeInHands hitPartGrenade; }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// The grenade's last state the client was told of; none before one.
std::optional<int32_t> GrenadeState(const HeadlessClient& client, const NetworkId& grenade) {
  std::optional<int32_t> state;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kUpdateItemGrenadeType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != grenade) continue;
    if (const std::optional<int32_t> seen =
            MessageIntegerItem(*message.record, message.type, "state"))
      state = seen;
  }
  return state;
}

TEST(HitPartProcess, AnExplosionTellsThePumpsPartsInOneArray) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(PlacePlayersAt(dir, {{kBlasterName, 456.0f, 395.0f}}, kReadyLine, kPump));
  ASSERT_NO_FATAL_FAILURE(ArmTheBlaster(dir));
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(HitPartRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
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
    ASSERT_TRUE(pump(kLimit, [&] {
      grenade = CreatedOfClass(blaster, "SampleGrenade");
      return grenade && blaster.OwnPerson();
    })) << TempDir::Read(report);
    const NetworkId person = *blaster.OwnPerson();
    // The actions go with the player's input steps.
    blaster.Controls();
    ASSERT_TRUE(pump(kLimit, [&] {
      const auto place = blaster.LastInventoryPlace(*grenade);
      return place && place->type == InventoryPlace::kHands && place->parent == person;
    })) << TempDir::Read(report);
    // A busy server may drop the input message with the action: it is
    // asked again each second until its effect shows.
    const auto askUntil = [&](const std::function<int32_t()>& ask,
                              const std::function<bool()>& done) {
      for (auto until = std::chrono::steady_clock::now() + kLimit;
           std::chrono::steady_clock::now() < until;) {
        if (ask() < 0) return false;
        if (pump(std::chrono::seconds(1), done)) return true;
      }
      return false;
    };
    ASSERT_TRUE(askUntil([&] { return blaster.PerformAction(kUnpinGrenadeAction, *grenade); },
                         [&] { return GrenadeState(blaster, *grenade) >= kUnpinnedState; }))
        << TempDir::Read(report);
    // Let go of, the unpinned grenade lights; it explodes 4 s later.
    ASSERT_TRUE(askUntil([&] { return blaster.DropItem(*grenade); },
                         [&] { return GrenadeState(blaster, *grenade) > kUnpinnedState; }))
        << TempDir::Read(report);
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

// The sample server on a copy whose configuration holds hostile values, as
// a careless mod would write them: a magazine of -30 rounds, a bullet whose
// speeds and lifetime are NaN or beyond any float, a rifle of negative
// weight and a chamber of a billion rounds, a car of infinite top speed and
// negative armour and fuel, a walk of NaN speed. The start serves its
// clients, each value is named in the report with what is used in its
// place, and while one player drives the car and another fires the rifle
// no position or speed the clients receive is NaN or infinite.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/input_actions.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/sample_bank_support.h"
#include "tests/server/sample_rifle_arming.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace hostile_config_process_test {

using namespace server_process_test;

constexpr const char* kReadyLine = "Hostile test: mission ready";
constexpr const char* kDriverName = "Hostile driver";
constexpr const char* kShooterName = "Hostile shooter";
constexpr auto kLimit = std::chrono::seconds(60);
constexpr int32_t kCreateShotType = 49;

uint16_t HostileRunPort() {
  return static_cast<uint16_t>(42000 + (::getpid() % 900) * 24 + 16);
}

// The main bank's weapons, magazines and ammunition with hostile values.
const std::vector<ConfigEdit> kMainEdits = {
    {"\t\tsimpleHeap = 1;\n\t\tcount = 60;", "\t\tsimpleHeap = 1;\n\t\tcount = -30;"},
    {"\t\tinitSpeed = 900;\n\t\ttypicalSpeed = 900;\n\t\tcaliber = 1;\n\t\ttimeToLive = 6;",
     "\t\tinitSpeed = \"nan\";\n\t\ttypicalSpeed = 1e999;\n\t\tcaliber = 1;\n\t\ttimeToLive = "
     "-1e999;"},
    {"\t\tweight = 3500;\n\t\tchamberSize = 1;",
     "\t\tweight = -3500;\n\t\tchamberSize = 1000000000;"},
};

// The models' bank: the car and the human walk.
const std::vector<ConfigEdit> kModelEdits = {
    {"\t\tarmor = 200;\n\t\t// A destroyed car", "\t\tarmor = -200;\n\t\t// A destroyed car"},
    {"\t\tmaxSpeed = 120;\n\t\tfuelCapacity = 50;\n\t\tfuelConsumptionRate = 0.01;",
     "\t\tmaxSpeed = 1e999;\n\t\tfuelCapacity = -50;\n\t\tfuelConsumptionRate = \"nan\";"},
    {"\t\t\tfile = \"structures\\anims\\walk\";\n\t\t\tpreload = 0;\n\t\t\tspeed = 0.9;",
     "\t\t\tfile = \"structures\\anims\\walk\";\n\t\t\tpreload = 0;\n\t\t\tspeed = \"nan\";"},
};

// What the report names of each value: the class and key with the value as
// written (an unquoted 1e999 reaches the reader as the parser's infinity),
// then why it was refused.
const char* const kLines[] = {
    "Ammo_Sample.count = -30 is out of bounds",
    "SampleBullet.initSpeed = nan is no finite number",
    "SampleBullet.typicalSpeed = ",
    "SampleBullet.timeToLive = ",
    "SampleRifle.weight = -3500 is out of bounds",
    "SampleRifle.chamberSize = 1000000000 is out of bounds",
    "Car_Sample.maxSpeed = ",
    "Car_Sample.armor = -200 is out of bounds",
    "Car_Sample.fuelCapacity = -50 is out of bounds",
    "Car_Sample.fuelConsumptionRate = nan is no finite number",
    "Walk.speed = nan is no finite number",
};

// The driver starts by the car's door (the car stands at (450, 405) facing
// north); the shooter, the sample's survivor armed with the rifle, 20 m
// west of it facing west, and a pile of the hostile rounds at his feet.
void MakeTheHostileCopy(const TempDir& dir) {
  ASSERT_NO_FATAL_FAILURE(
      PackEditedSampleBank(dir, vorn::test::SourceTree() / "data" / "sample" / "source" / "bin",
                           "bin", fs::path("dta") / "bin.pbo", kMainEdits));
  ASSERT_NO_FATAL_FAILURE(PackEditedSampleBank(dir, VORN_SAMPLE_MODEL_FOLDER, "structures",
                                               fs::path("addons") / "structures.pbo", kModelEdits));
  ASSERT_NO_FATAL_FAILURE(PlacePlayersAt(
      dir, {{kDriverName, 448.6f, 405.0f}, {kShooterName, 430.0f, 405.0f}}, kReadyLine,
      "diag_log format [\"Hostile test: rounds %1\", typeOf (createVehicle "
      "[\"Ammo_Sample\", [432, 405, 0], [], 0, \"NONE\"])];"));
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t armed = text.find(anchor);
  ASSERT_NE(armed, std::string::npos) << text;
  text.insert(armed + anchor.size(),
              std::string("\n\tif (_name == \"") + kShooterName +
                  "\") then { _character setDir 270; diag_log format [\"Hostile test: the "
                  "shooter %1\", callFunction [\"ArmShooterWithSampleRifle\", _character, "
                  "_backpack]]; };");
  std::ofstream(init, std::ios::trunc) << text;
  AddArmingScript(dir.Path());
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every position and speed the client received that is not finite, named
// by its object; empty when all were.
std::string NonFiniteMotion(const HeadlessClient& client) {
  std::string found;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr) continue;
    for (const char* name : {"position", "speed", "createSpeed"}) {
      const std::optional<Vector3> value = MessageVectorItem(*message.record, message.type, name);
      if (!value || Finite(*value)) continue;
      const std::optional<NetworkId> id = ObjectMessageId(*message.record);
      found += std::string(name) + " of " + (id ? id->ToString() : std::string("?")) +
               " in a message of type " + std::to_string(message.type) + "\n";
    }
  }
  return found;
}

size_t ShotsReceived(const HeadlessClient& client) {
  size_t shots = 0;
  for (const RecordedMessage& message : client.Received())
    shots += message.type == kCreateShotType ? 1 : 0;
  return shots;
}

TEST(HostileConfigProcess, TheStartServesItsClientsNamesEachValueAndNoNaNReachesAMotion) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(MakeTheHostileCopy(dir));
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(HostileRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port) << TempDir::Read(report);
  UseOwnClientPort(static_cast<uint16_t>(HostileRunPort() + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000291"));
  HeadlessClient shooter(ClientNamed(kShooterName, "76561190000000292"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, kLimit, report));
  ASSERT_TRUE(ConnectUntilPlaying(shooter, *port, kLimit, report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&driver, &shooter}, limit, done, 0.025f);
  };
  std::optional<NetworkId> car;
  ASSERT_TRUE(pumpBoth(kLimit, [&] {
    car = CreatedOfClass(driver, "Car_Sample");
    return car && driver.OwnPerson() && shooter.OwnPerson() &&
           TempDir::Read(report).find("Hostile test: the shooter") != std::string::npos;
  })) << TempDir::Read(report);
  const NetworkId person = *driver.OwnPerson();
  HeadlessInput& driving = driver.Controls();
  HeadlessInput& firing = shooter.Controls();
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated =
        LastItem<NetworkRef>(driver, *car, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << TempDir::Read(report);
  driver.SetInputStepSeconds(0.025);
  EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOn, *car), 0);
  driving.SetAnalog(input_action::kCarShiftGearUp, 1.0f);
  pumpBoth(std::chrono::milliseconds(100), [] { return false; });
  driving.SetAnalog(input_action::kCarShiftGearUp, 0.0f);
  driving.SetAnalog(input_action::kCarForward, 1.0f);

  // 30 s of driving with the throttle open while the shooter pulls the
  // trigger every half second. (The car's tank holds what its capacity is
  // read as, nothing, so it stands with its engine running; the bullets
  // leave at the speed their ammunition's is read as, 0.)
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int tick = 0; std::chrono::steady_clock::now() < end; ++tick) {
    firing.DefaultAction(tick % 2 == 0);
    pumpBoth(std::chrono::milliseconds(250), [] { return false; });
  }
  firing.DefaultAction(false);
  driving.SetAnalog(input_action::kCarForward, 0.0f);
  pumpBoth(std::chrono::seconds(1), [] { return false; });

  const std::string report_text = TempDir::Read(report);
  EXPECT_GT(ShotsReceived(driver), 0u) << "the driver saw no bullet of the shooter's\n"
                                       << report_text;
  EXPECT_TRUE(LastItem<Vector3>(driver, *car, "position", NetworkDataType::Vector).has_value())
      << UpdatesOf(driver, *car);
  EXPECT_EQ(NonFiniteMotion(driver), "");
  EXPECT_EQ(NonFiniteMotion(shooter), "");
  driver.Disconnect();
  shooter.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  for (const char* line : kLines)
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace hostile_config_process_test

// What the sample's scripts get answered over loopback, with two players:
// the player's side is the side of the character the server hands him; a
// mine a script lays is received by both clients; the vehicle a person
// drives is the car he sits in at the wheel, and none on foot; a hammer a
// script puts on the ground leaves the backpack it was in, as both clients
// are told. The mission's scripts log what they are answered, and the test
// waits for the lines; the report names no stand-in for the scripted move
// or the World's radio.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/inventory_location.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace script_answers_process_test {
namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Script answers test: mission ready";
constexpr const char* kDriverName = "Answers driver";
constexpr const char* kWatcherName = "Answers watcher";
constexpr auto kLimit = std::chrono::seconds(90);

uint16_t ScriptAnswersPort() {
  return static_cast<uint16_t>(39000 + (::getpid() % 700) * 24 + 18);
}

// The vehicle the person drives as the game scripts see it, told as "the
// car" (the one given), "null" or "another vehicle".
constexpr const char* kDrivingScript = R"(
string AnswersDrivingVehicle(Man person, EntityAI car)
{
	if (!person)
		return "no person";
	EntityAI driven = person.GetDrivingVehicle();
	if (!driven)
		return "null";
	if (driven == car)
		return "the car";
	return "another vehicle";
}
)";

// Once both players play, the driver's hammer goes from his backpack to
// the ground beside him, a mine is laid behind him and a car made beside
// him; he is asked what he drives on foot and at the car's wheel.
constexpr const char* kDriverScript = R"(
	if (_name == "Answers driver") then {
		answersDriver = _character;
		answersHammer = _hammer;
		[] spawn {
			waitUntil { sleep 0.5; !isNil "answersWatcher" };
			sleep 10;
			answersHammer setPos (answersDriver modelToWorld [-3, 0, 0]);
			diag_log format ["Script answers test: hammer at %1", getPosASL answersHammer];
			answersMine = createMine ["Mine_Sample", answersDriver modelToWorld [0, -15, 0], [], 0];
			diag_log format ["Script answers test: mine %1", typeOf answersMine];
			answersCar = createVehicle ["Car_Sample", answersDriver modelToWorld [5, 0, 0], [], 0, "NONE"];
			sleep 2;
			diag_log format ["Script answers test: on foot %1", callFunction ["AnswersDrivingVehicle", answersDriver, answersCar]];
			answersDriver moveInDriver answersCar;
			sleep 2;
			diag_log format ["Script answers test: at the wheel %1", callFunction ["AnswersDrivingVehicle", answersDriver, answersCar]];
		};
	};
	if (_name == "Answers watcher") then { answersWatcher = _character; };
	diag_log format ["Script answers test: %1 playerSide %2, side %3", _name, playerSide, side _character];
)";

void PrepareTheMission(const TempDir& dir) {
  const fs::path scripts = dir.File("scripts") / "Game";
  const fs::path entities = scripts / "entities.c";
  std::string declarations = TempDir::Read(entities);
  const std::string man = "class Man extends EntityAI\n{\n";
  const size_t at = declarations.find(man);
  ASSERT_NE(at, std::string::npos) << declarations;
  declarations.insert(at + man.size(), "\tproto native EntityAI GetDrivingVehicle();\n");
  std::ofstream(entities, std::ios::trunc) << declarations;
  std::ofstream(scripts / "sample_game.c", std::ios::app) << kDrivingScript;

  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t stocked = text.find(anchor);
  ASSERT_NE(stocked, std::string::npos) << text;
  text.insert(stocked + anchor.size(), kDriverScript);
  std::ofstream(init, std::ios::trunc) << text;
}

// The text after `prefix` on its line of the report, once it is there.
std::optional<std::string> LineAfter(const std::string& report, const std::string& prefix) {
  const size_t at = report.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  const size_t from = at + prefix.size();
  const size_t end = report.find('\n', from);
  if (end == std::string::npos) return std::nullopt;
  std::string rest = report.substr(from, end - from);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '"')) rest.pop_back();
  return rest;
}

std::string Tail(const std::string& text) {
  return text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
}

// The hammers the client was told lie in a cargo (the players' backpacks;
// the economy's loot lies on the ground).
std::vector<NetworkId> HammersInCargo(const HeadlessClient& client) {
  std::vector<NetworkId> held;
  for (const NetworkId& hammer : AllCreatedOfClass(client, "Hammer")) {
    const auto place = client.LastInventoryPlace(hammer);
    if (place && place->type == InventoryPlace::kCargo) held.push_back(hammer);
  }
  return held;
}

bool OneIsOnTheGround(const HeadlessClient& client, const std::vector<NetworkId>& hammers) {
  for (const NetworkId& hammer : hammers) {
    const auto place = client.LastInventoryPlace(hammer);
    if (place && place->type == InventoryPlace::kGround) return true;
  }
  return false;
}

TEST(ScriptAnswersProcess, SidesMinesDrivenVehiclesAndMovedItemsAsTheScriptsAreAnswered) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(PrepareTheMission(dir));
  ASSERT_NO_FATAL_FAILURE(PlacePlayersAt(
      dir, {{kDriverName, 450.0f, 395.0f}, {kWatcherName, 454.0f, 395.0f}}, kReadyLine));
  const uint16_t basePort = ScriptAnswersPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kLimit, kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000611"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000612"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, kLimit, report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
  const auto pumpUntilLine = [&](const std::string& prefix) {
    std::optional<std::string> answer;
    PumpClientsUntil({&driver, &watcher}, kLimit, [&] {
      answer = LineAfter(TempDir::Read(report), prefix);
      return answer.has_value();
    });
    return answer;
  };

  // The side a player's scripts are answered is his character's.
  for (const char* name : {kDriverName, kWatcherName}) {
    const std::optional<std::string> sides =
        pumpUntilLine(std::string("Script answers test: ") + name + " playerSide ");
    ASSERT_TRUE(sides) << Tail(TempDir::Read(report));
    const size_t comma = sides->find(", side ");
    ASSERT_NE(comma, std::string::npos) << *sides;
    EXPECT_EQ(sides->substr(0, comma), sides->substr(comma + 7)) << name;
    EXPECT_NE(sides->substr(0, comma), "UNKNOWN") << name;
  }

  // The driver's hammer leaves his backpack for the ground, as both are
  // told. Each knows both backpacks' hammers before the script moves one.
  std::vector<NetworkId> driverHeld;
  std::vector<NetworkId> watcherHeld;
  ASSERT_TRUE(PumpClientsUntil({&driver, &watcher}, kLimit, [&] {
    driverHeld = HammersInCargo(driver);
    watcherHeld = HammersInCargo(watcher);
    return driverHeld.size() >= 2 && watcherHeld.size() >= 2;
  })) << Tail(TempDir::Read(report));
  ASSERT_TRUE(pumpUntilLine("Script answers test: hammer at ")) << Tail(TempDir::Read(report));
  EXPECT_TRUE(PumpClientsUntil({&driver, &watcher}, kLimit, [&] {
    return OneIsOnTheGround(driver, driverHeld) && OneIsOnTheGround(watcher, watcherHeld);
  })) << Tail(TempDir::Read(report));

  // The laid mine reaches both players.
  EXPECT_EQ(pumpUntilLine("Script answers test: mine "),
            std::optional<std::string>("SampleMineAmmo"))
      << Tail(TempDir::Read(report));
  EXPECT_TRUE(PumpClientsUntil({&driver, &watcher}, kLimit, [&] {
    return CreatedOfClass(driver, "SampleMineAmmo").has_value() &&
           CreatedOfClass(watcher, "SampleMineAmmo").has_value();
  })) << Tail(TempDir::Read(report));

  // He drives nothing on foot, and the car at its wheel.
  EXPECT_EQ(pumpUntilLine("Script answers test: on foot "), std::optional<std::string>("null"))
      << Tail(TempDir::Read(report));
  EXPECT_EQ(pumpUntilLine("Script answers test: at the wheel "),
            std::optional<std::string>("the car"))
      << Tail(TempDir::Read(report));
  const std::string text = TempDir::Read(report);
  // The scripted move and the World's radio have their real sides.
  EXPECT_EQ(text.find("Tell an entity, a person, the shadow cache"), std::string::npos);
  EXPECT_EQ(text.find("Switch the World's radio channels"), std::string::npos);

  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
}  // namespace script_answers_process_test

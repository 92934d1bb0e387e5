// A mission reading the identity of a joining player's character in the
// running server, over loopback: the new-character handler gives the
// character to the client, then reads its unique id and its owner (the
// client's id) and finds it again by its network id; a mast the mission
// made is handed to the player, while the character and the car stay the
// server's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr const char* kPlayerName = "Identity reader";
constexpr const char* kPlayerUid = "76561190000000288";
constexpr const char* kIdentityLine = "Identity test: ";

uint16_t IdentityRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 22); }

// The demo mission's new-character handler reports what the identity
// commands read of the character just given to the client.
void ReportIdentities(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\tdiag_log format [\"Identity test: %1 uid %2, owner %3 of client %4, found again %5, player %6, "
              "local %7, none %8\", _name, getPlayerUID _character, owner _character, _id, "
              "objectFromNetId (netId _character) == _character, isPlayer _character, local _character, "
              "isNull objectFromNetId \"12\"];"
              "\n\tidentityTestCars = []; { identityTestCars set [count identityTestCars, _x setOwner _id]; } forEach "
              "nearestObjects [[450, 405], [\"Car_Sample\"], 15];"
              "\n\tdiag_log format [\"Owner test: mast %1, handed %2, now %3, again %4, character %5, car %6\", "
              "owner demoMast, demoMast setOwner _id, owner demoMast == _id, demoMast setOwner _id, "
              "_character setOwner _id, identityTestCars];");
  std::ofstream(init, std::ios::trunc) << text;
}

std::string LineStarting(const std::string& report, const char* start) {
  const size_t at = report.find(start);
  if (at == std::string::npos) return "";
  const size_t end = report.find('\n', at);
  std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TEST(PlayerIdentityProcess, TheNewCharacterHandlerReadsTheCharactersUniqueIdOwnerAndNetworkId) {
  TempDir dir;
  CopySample(dir);
  ReportIdentities(dir);
  const uint16_t basePort = IdentityRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient player(ClientNamed(kPlayerName, kPlayerUid));
  ASSERT_TRUE(ConnectUntilPlaying(player, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(PumpClientsUntil({&player}, std::chrono::seconds(30), [&] {
    return player.OwnPerson() && !LineStarting(TempDir::Read(report), kIdentityLine).empty();
  })) << TempDir::Read(report);
  const std::string line = LineStarting(TempDir::Read(report), kIdentityLine);
  // The client id is the server's number for the client; the owner is the
  // same number.
  const std::string owner = " owner ";
  const size_t ownerAt = line.find(owner);
  const size_t clientAt = line.find(" of client ");
  ASSERT_NE(ownerAt, std::string::npos) << line;
  ASSERT_NE(clientAt, std::string::npos) << line;
  const std::string ownerId = line.substr(ownerAt + owner.size(), clientAt - ownerAt - owner.size());
  const size_t idEnd = line.find(',', clientAt);
  const std::string clientId = line.substr(clientAt + 11, idEnd - clientAt - 11);
  EXPECT_EQ(ownerId, clientId) << line;
  EXPECT_NE(clientId, "0") << line;
  EXPECT_EQ(line, std::string(kIdentityLine) + kPlayerName + " uid " + kPlayerUid + ", owner " + clientId +
                      " of client " + clientId + ", found again true, player true, local true, none true");

  // The mast the mission made goes to the player; the player's character
  // and the car the server simulates stay the server's.
  EXPECT_EQ(LineStarting(TempDir::Read(report), "Owner test: "),
            "Owner test: mast 1, handed true, now true, again false, character false, car [false]");

  player.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace

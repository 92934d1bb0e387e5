// The mission list the server sends while no mission is chosen: its two
// command bodies, and who gets them when the administrator's role is
// taken and left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/mission_cycle.h"
#include "network/server/mission_host.h"
#include "network/server/mission_list.h"
#include "network/server/server_administration.h"
#include "network/server/server_mission_cycle.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/recording_frame_functions.h"

namespace admin_mission_list_test {

// Copies the whole body out, so that one EXPECT_EQ compares its length and every byte, and a
// mismatch prints both sides.
std::vector<uint8_t> ContentBytes(const NetworkRawData& content) {
  return std::vector<uint8_t>(content.Data(), content.Data() + content.Size());
}

// Text in these bodies is its characters and one closing zero: "Hunt" takes five bytes, and empty
// text is a lone zero.
void PutText(std::vector<uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

// Appends the four bytes in the machine's own order: on a little-endian machine 0x01020304 becomes
// 04 03 02 01.
void PutInt(std::vector<uint8_t>& bytes, int32_t value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  bytes.insert(bytes.end(), raw, raw + 4);
}

MPMissionEntry Mission(const char* name, const char* world, const char* display,
                       std::array<int32_t, 4> values) {
  MPMissionEntry entry;
  entry.name = name;
  entry.world = world;
  entry.displayName = display;
  entry.values = values;
  return entry;
}

TEST(AdminMissionListTest, EntriesEndWithAnEmptyNameAndValueListsFollowTheirOrder) {
  // The values are chosen to show mistakes: -2 needs its sign kept, and 0x01020304 has four
  // different bytes, so a swapped order is seen. The second mission's empty display name puts
  // empty text inside an entry, where it must not be taken for the end of the list.
  const std::vector<MPMissionEntry> missions = {
      Mission("Survive", "Chernar", "Survival", {1, -2, 3, 0x01020304}),
      Mission("Hunt", "Enoch", "", {0, 0, 0, 0}),
  };
  NetworkRawData entries;
  NetworkRawData valueLists;
  AddMissionList(missions, entries, valueLists);

  std::vector<uint8_t> expected;
  PutText(expected, "Survive");
  PutText(expected, "Chernar");
  PutText(expected, "Survival");
  // A single zero byte stands between the two copies of the display name. The entry for "Survive"
  // is then 8 + 8 + 9 + 1 + 9 + 16 = 51 bytes.
  expected.push_back(0);
  PutText(expected, "Survival");
  for (const int32_t value : {1, -2, 3, 0x01020304}) PutInt(expected, value);
  PutText(expected, "Hunt");
  PutText(expected, "Enoch");
  PutText(expected, "");
  expected.push_back(0);
  PutText(expected, "");
  for (int i = 0; i < 4; ++i) PutInt(expected, 0);
  // The end mark is an empty name, one zero byte where the next entry's name would begin.
  PutText(expected, "");
  EXPECT_EQ(ContentBytes(entries), expected);

  std::vector<uint8_t> expectedValues;
  // This body starts with its count, so it needs no end mark. A zero byte and the display name
  // follow for each mission, in the order of the entries: 4 + 10 + 2 = 16 bytes here.
  PutInt(expectedValues, 2);
  expectedValues.push_back(0);
  PutText(expectedValues, "Survival");
  expectedValues.push_back(0);
  PutText(expectedValues, "");
  EXPECT_EQ(ContentBytes(valueLists), expectedValues);
}

TEST(AdminMissionListTest, AMissionWithoutANameIsLeftOutInsteadOfEndingTheList) {
  // An empty name would end the list on the client and misplace every
  // later entry's value list.
  const std::vector<MPMissionEntry> missions = {Mission("", "Chernar", "Nameless", {}),
                                                Mission("Hunt", "Enoch", "Hunt", {})};
  NetworkRawData entries;
  NetworkRawData valueLists;
  AddMissionList(missions, entries, valueLists);
  std::vector<uint8_t> expected;
  PutText(expected, "Hunt");
  PutText(expected, "Enoch");
  PutText(expected, "Hunt");
  expected.push_back(0);
  PutText(expected, "Hunt");
  for (int i = 0; i < 4; ++i) PutInt(expected, 0);
  PutText(expected, "");
  EXPECT_EQ(ContentBytes(entries), expected);
  int32_t count = 0;
  // The check has to stop the test, since copying four bytes from a shorter body would read past
  // its end.
  ASSERT_GE(valueLists.Size(), 4);
  std::memcpy(&count, valueLists.Data(), 4);
  // The nameless mission is missing from the count too, so both bodies still describe the same
  // missions.
  EXPECT_EQ(count, 1);
}

TEST(AdminMissionListTest, NoMissionsIsAnEmptyList) {
  NetworkRawData entries;
  NetworkRawData valueLists;
  AddMissionList({}, entries, valueLists);
  // Even with no missions neither body is empty: the first holds its end mark, the second a count
  // of zero.
  EXPECT_EQ(ContentBytes(entries), std::vector<uint8_t>{0});
  EXPECT_EQ(ContentBytes(valueLists), std::vector<uint8_t>(4, 0));
}

constexpr int32_t kAnna = 10;
constexpr int32_t kBoris = 11;
constexpr int32_t kPlaying = 10;

// Each test gets its own simulated server with two players. What the server sends is read from the
// players' guaranteed queues, so nothing has to travel over a network.
class AdminMissionListServerTest : public ::testing::Test {
 protected:
  AdminMissionListServerTest() : simulated_("vorn_admin_mission_list_test", 8) {
    AddPlayer(kAnna, "Anna");
    AddPlayer(kBoris, "Boris");
    // Taking the role also sets the monitor; this sink discards the value, which these tests don't
    // look at.
    Server().Administration()->SetMonitorSink([](float) {});
  }

  NetworkServer& Server() { return *simulated_.server; }
  MissionCycle& Cycle() { return Server().MissionCycle()->Cycle(); }

  // A player here is two things tied by the id: the server's record, put straight into its client
  // state, and an identity in the server's list.
  void AddPlayer(int32_t id, const std::string& name) {
    Server().AddPlayer(id, name)->clientState = kPlaying;
    PlayerIdentity identity;
    identity.dpnid = id;
    identity.name = RString(name.c_str());
    Server().Identities().push_back(identity);
  }

  // The NetworkCommand types queued for the player, in order; the queue
  // is emptied.
  std::vector<int32_t> TakeCommands(int32_t player) {
    std::vector<int32_t> types;
    NetworkPlayerInfo* const record = Server().FindPlayerInfo(player);
    for (int i = 0; i < record->guaranteedQueue.Size(); ++i) {
      const NetworkMessageQueueItem& item = record->guaranteedQueue[i];
      // Other messages wait in the same queue and are passed over; the tests compare commands
      // only.
      if (item.type != NetworkCommandMessage::kType) continue;
      NetworkCommandMessage body;
      if (ReceiveNetworkBody(*item.message, &Server(), body) < 2) types.push_back(body.type);
    }
    // The byte count goes back to zero together with the queue it belongs to. Emptying both lets
    // the next call return only what was sent since this one.
    record->guaranteedQueue.Clear();
    record->guaranteedBytes = 0;
    return types;
  }

  void Logout(int32_t from) {
    NetworkCommandMessage logout;
    logout.type = network_command::kLogout;
    Server().Administration()->OnNetworkCommand(from, logout);
  }

  // Declared before the server, so it is constructed first and destroyed last, and covers the
  // server's whole life.
  const ReportLinesWhileSilenced reportLines_;
  vorn::test::SimulatedServer simulated_;
};

TEST_F(AdminMissionListServerTest, WhileNoMissionIsChosenTheNewAdministratorGetsTheList) {
  Cycle().SetCurrentMission("?");
  Server().Administration()->SetAdministrator(kAnna, 0);
  // Command 1 comes with the role and arrives with a mission chosen too; 11 carries the entries
  // and 25 the value lists.
  EXPECT_EQ(TakeCommands(kAnna), (std::vector<int32_t>{1, 11, 25}));
  EXPECT_TRUE(TakeCommands(kBoris).empty());
}

TEST_F(AdminMissionListServerTest, OnLogoutEveryPlayerGetsTheListWhileNoMissionIsChosen) {
  Cycle().SetCurrentMission("?");
  Server().Administration()->SetAdministrator(kAnna, 0);
  // Empties the queue; otherwise 1, 11 and 25 from the login would stand before the commands of
  // the logout.
  TakeCommands(kAnna);
  Logout(kAnna);
  EXPECT_EQ(TakeCommands(kAnna), (std::vector<int32_t>{16, 11, 25}));
  // Boris never held the role, so he gets the list without the 16.
  EXPECT_EQ(TakeCommands(kBoris), (std::vector<int32_t>{11, 25}));
}

TEST_F(AdminMissionListServerTest, WithAMissionChosenNobodyGetsTheList) {
  Cycle().SetCurrentMission("Empty.Chernar");
  Server().Administration()->SetAdministrator(kAnna, 0);
  EXPECT_EQ(TakeCommands(kAnna), std::vector<int32_t>{1});
  Logout(kAnna);
  EXPECT_EQ(TakeCommands(kAnna), std::vector<int32_t>{16});
  EXPECT_TRUE(TakeCommands(kBoris).empty());
}

TEST_F(AdminMissionListServerTest, TheListSentIsTheMissionHostsList) {
  Cycle().SetCurrentMission("?");
  Server().Administration()->SetAdministrator(kAnna, 0);
  NetworkPlayerInfo* const record = Server().FindPlayerInfo(kAnna);
  NetworkRawData expected;
  NetworkRawData expectedValues;
  // The expected bodies come from the same AddMissionList, so this test checks where the missions
  // come from; the byte layout is pinned by the tests above.
  AddMissionList(Server().Environment().game.Missions().EnumerateMPMissions(), expected,
                 expectedValues);
  std::vector<std::vector<uint8_t>> contents;
  for (int i = 0; i < record->guaranteedQueue.Size(); ++i) {
    NetworkCommandMessage body;
    if (ReceiveNetworkBody(*record->guaranteedQueue[i].message, &Server(), body) >= 2) continue;
    if (body.type == 11 || body.type == 25) contents.push_back(ContentBytes(body.content));
  }
  // Comparing the whole vector also requires that the entries come before the value lists and that
  // each is sent once.
  EXPECT_EQ(contents, (std::vector<std::vector<uint8_t>>{ContentBytes(expected),
                                                         ContentBytes(expectedValues)}));
}

}  // namespace admin_mission_list_test

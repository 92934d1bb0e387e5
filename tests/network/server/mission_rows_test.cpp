// The mission cycle on a real server: a mission vote counts only from a
// player with an identity, a request for the mission file marks only the
// sender, and the built-in empty mission is played from the configuration.

#include <gtest/gtest.h>

#include "network/formats/network_message_registry.h"
#include "network/messages/network_bodies.h"
#include "network/server/mission_cycle.h"
#include "network/server/server_mission_cycle.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes the body into a new message of the body's own type. ObjectToRecord is the sending
// direction, so what OnMessage later receives is a filled record and not the struct itself. The
// returned reference keeps the message alive while a test passes it on.
NetworkMessageRef MissionRowMessage(NetworkServer& server, NetworkSimpleObject& body) {
  const int32_t type = body.GetNMType(-1);
  NetworkMessageRef message = CreateNetworkMessage(type);
  NetworkMessageContext context(message.Get(), &server, -1,
                                NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(body.TransferMsg(context), kNetworkTransferOk);
  return message;
}

// Adds up the drops of one player over every reason, so a test can state that a message was
// dropped without fixing the reason.
uint64_t DropsOf(const NetworkServer& server, int32_t player) {
  uint64_t total = 0;
  for (const auto& [reason, count] :
       server.Drops().TotalsByReason(DropSource::FromPlayer(static_cast<uint32_t>(player)))) {
    total += count;
  }
  return total;
}

TEST(MissionRows, AVoteCountsOnlyFromAPlayerWithAnIdentity) {
  vorn::test::SimulatedServer simulated("mission_rows_vote", 16);
  NetworkServer& server = *simulated.server;
  ASSERT_NE(server.MissionCycle(), nullptr);
  server.AddPlayer(5, "Anna");
  server.AddPlayer(6, "Ben");
  // Only player 5 gets an identity. Both players are otherwise added in the same way, so the
  // identity alone decides whose vote counts.
  PlayerIdentity identity;
  identity.dpnid = 5;
  server.Identities().push_back(identity);

  VoteMissionMessage vote;
  vote.name = RString("?");
  vote.diff = RString("Regular");
  NetworkMessageRef fromAnna = MissionRowMessage(server, vote);
  NetworkMessageRef fromBen = MissionRowMessage(server, vote);
  // The vote without an identity goes first. Had it been counted, the list would hold two votes
  // with player 6 in front.
  server.OnMessage(6, *fromBen, VoteMissionMessage::kType);
  server.OnMessage(5, *fromAnna, VoteMissionMessage::kType);

  const Voting* voting =
      server.MissionCycle()->Cycle().Votes().FindVoting(VoteKindKey(kVoteKindMission));
  ASSERT_NE(voting, nullptr);
  // This has to stop the test on a mismatch, since the next line reads the first element.
  ASSERT_EQ(voting->Votes().size(), 1u);
  EXPECT_EQ(voting->Votes()[0].player, 5);
  EXPECT_EQ(DropsOf(server, 6), 1u);
  EXPECT_EQ(DropsOf(server, 5), 0u);
}

TEST(MissionRows, AskingForTheMissionFileMarksOnlyTheSender) {
  vorn::test::SimulatedServer simulated("mission_rows_ask", 16);
  NetworkServer& server = *simulated.server;
  server.AddPlayer(5, "Anna");
  server.AddPlayer(6, "Ben");
  AskMissionFileMessage ask;
  ask.valid = true;
  NetworkMessageRef message = MissionRowMessage(server, ask);
  server.OnMessage(5, *message, AskMissionFileMessage::kType);
  const MissionCycle& cycle = server.MissionCycle()->Cycle();
  EXPECT_TRUE(cycle.MissionFileRequested(5));
  EXPECT_FALSE(cycle.MissionFileRequested(6));

  // The invalid request comes from player 6, who is still unmarked. From player 5 it would prove
  // nothing, because that mark is already set.
  ask.valid = false;
  NetworkMessageRef invalid = MissionRowMessage(server, ask);
  server.OnMessage(6, *invalid, AskMissionFileMessage::kType);
  EXPECT_FALSE(cycle.MissionFileRequested(6));
}

}  // namespace

namespace {

// Writes the text to a file and parses it, as the parser takes a path. A parse error is recorded
// but does not stop the calling test, because the function has to return a value.
std::shared_ptr<const ParamFile> MissionRowsConfig(const vorn::test::TempDir& dir,
                                                   const std::string& text) {
  auto file = std::make_shared<ParamFile>();
  const auto path = dir.Write("server.cfg", text);
  EXPECT_EQ(file->Parse(path.c_str()), LSOK);
  return file;
}

TEST(MissionRows, APersistentServerPlaysTheBuiltInEmptyMissionAlone) {
  vorn::test::TempDir dir;
  vorn::test::SimulatedServer simulated(
      "mission_rows_persistent", 16,
      MissionRowsConfig(dir,
                        "persistent = 1;\n"
                        "motd[] = {\"Hello\"};\n"
                        "class Missions { class Empty { template = \"Empty.Isle\"; }; };\n"));
  NetworkServer& server = *simulated.server;
  // The wait ends at state 6 or after ten frames, so a server that gets stuck fails the check
  // below instead of hanging. The test moves the simulated clock by 20000 in each pass, at most
  // 200000 in all.
  for (int frame = 0; frame < 10 && server.State() != 6; ++frame) {
    server.OnSimulate();
    simulated.clock.Advance(20000);
  }
  EXPECT_EQ(server.State(), 6);
  // The test adds no player; number 2 is the server's own client, which has to follow the server
  // into the mission.
  EXPECT_EQ(server.GetPlayerClientState(2), 9);
  const MissionHeaderMessage& header = server.MissionCycle()->Cycle().Header();
  // The template "Empty.Isle" is split at the dot, and the part behind it becomes the island.
  EXPECT_STREQ(header.island.CStr(), "Isle");
  EXPECT_STREQ(header.name.text.CStr(), "Empty");
  // The empty mission never ends.
  for (int frame = 0; frame < 10; ++frame) server.OnSimulate();
  EXPECT_EQ(server.State(), 6);
}

TEST(MissionRows, WithoutPersistenceTheServerWaitsForPlayers) {
  vorn::test::TempDir dir;
  vorn::test::SimulatedServer simulated(
      "mission_rows_waiting", 16,
      MissionRowsConfig(dir, "class Missions { class Empty { template = \"Empty.Isle\"; }; };\n"));
  NetworkServer& server = *simulated.server;
  // The same mission is configured but without the persistent entry, so five frames alone must not
  // start it. Adding one player is the only change before the next five frames, which then reach
  // state 6.
  for (int frame = 0; frame < 5; ++frame) server.OnSimulate();
  EXPECT_EQ(server.State(), 1);
  server.AddPlayer(5, "Anna");
  for (int frame = 0; frame < 5; ++frame) server.OnSimulate();
  EXPECT_EQ(server.State(), 6);
}

}  // namespace

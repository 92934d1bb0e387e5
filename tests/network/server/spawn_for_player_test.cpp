// A script the server starts on a player's client carries the token of the
// player's welcome: the client runs only scripts that carry it.
#include "network/server/spawn_for_player.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/server/server_records.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/recording_frame_functions.h"

namespace {

// Sends a script to a player on a simulated server and decodes the message straight from that
// player's guaranteed queue, with no client involved. The token in the body is compared with the
// one derived from the connect time in the player's record. The refusals are checked by their
// return value of -1.
constexpr int32_t kSpawnPlayer = 7;

class SpawnForPlayerTest : public ::testing::Test {
 protected:
  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  vorn::test::SimulatedServer simulated_{"vorn_spawn_for_player_test", 4};
  // Bound to the server inside simulated_, so it must stay declared after it.
  NetworkServer& server_ = *simulated_.server;
};

TEST_F(SpawnForPlayerTest, TheMessageCarriesTheTokenOfThePlayersWelcome) {
  NetworkPlayerInfo* const record = server_.AddPlayer(kSpawnPlayer, "Ann");
  ASSERT_NE(record, nullptr);
  // Wider than 32 bits on purpose: the token keeps the low 32 bits, so 0x1234567890 gives
  // 0x34567890 and the leading 0x12 is lost. It must be set before the send, which reads it.
  record->connectTime = 0x1234567890ull;
  record->clientState = 3;
  const size_t queued = static_cast<size_t>(record->guaranteedQueue.Size());
  const uint8_t value[] = {1, 2, 3};
  EXPECT_GE(SendSpawnForPlayer(server_, kSpawnPlayer, "hint 'welcome'", value), 0);
  ASSERT_EQ(static_cast<size_t>(record->guaranteedQueue.Size()), queued + 1);
  // The queue grew by exactly one, so the last item is the message just sent.
  const NetworkMessageQueueItem& item = record->guaranteedQueue[record->guaranteedQueue.Size() - 1];
  ASSERT_EQ(item.type, SpawnForPlayerMessage::kType);
  SpawnForPlayerMessage body;
  ASSERT_LT(ReceiveNetworkBody(*item.message, nullptr, body), 2);
  EXPECT_EQ(body.verifyToken, SpawnTokenOf(record->connectTime));
  // The literal checks the derivation itself, which the comparison with SpawnTokenOf alone would
  // not.
  EXPECT_EQ(body.verifyToken, 0x34567890);
  EXPECT_STREQ(body.code.CStr(), "hint 'welcome'");
  EXPECT_EQ(body.value.Size(), 3);
}

TEST_F(SpawnForPlayerTest, NobodyUnknownAndNotTheServersOwnPlayerIsSentOne) {
  // Player 107 was never added, so the server has no record to queue on.
  EXPECT_EQ(SendSpawnForPlayer(server_, kSpawnPlayer + 100, "x", {}), -1);
  EXPECT_EQ(SendSpawnForPlayer(server_, kLocalPlayerId, "x", {}), -1);
}

}  // namespace

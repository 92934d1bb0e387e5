// The server scripts' player commands: users, kick, ban, numberOfFiles and
// lock, by player number.

#include "network/server/player_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "network/server/ban_list.h"
#include "network/server/kick_off.h"
#include "network/server/session_lock.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::FakeConnectionHost;
using vorn::test::TempDir;

// Each test builds its own set. Members are constructed in declaration order, so dir must stay
// ahead of bans, which needs its path, and host ahead of the kicks, lock and commands built on it.
struct Commands {
  Commands()
      : bans(dir.File("ban.txt").string()),
        kicks(host),
        lock(host),
        commands(host, kicks, bans, lock) {
    host.AddPlayer(5, "Bob", true, "76561198000000005");
    host.AddPlayer(6, "Eve", true, "76561198000000006");
    host.identities[1].filesCount = 3;
  }
  TempDir dir;
  FakeConnectionHost host;
  BanList bans;
  PlayerKicks kicks;
  SessionLock lock;
  ServerPlayerCommands commands;
};

TEST(PlayerCommands, UsersListsNumberAndName) {
  Commands c;
  const std::vector<ServerUser> users = c.commands.Users();
  ASSERT_EQ(users.size(), 2u);
  // The number is not the connection id: Bob is player 5 but number 2, and the commands take the
  // number.
  EXPECT_EQ(users[0].number, 2);
  EXPECT_EQ(users[0].name, "Bob");
  EXPECT_EQ(users[1].number, 3);
  // 3.2 rounds to 3, which is Eve with her three files. Nobody has number 9, so the count is 0.
  EXPECT_EQ(c.commands.NumberOfFiles(3.2), 3);
  EXPECT_EQ(c.commands.NumberOfFiles(9), 0);
}

TEST(PlayerCommands, KickByRoundedNumberOnly) {
  Commands c;
  c.commands.Kick(99);
  c.commands.Kick(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(c.host.sessionKicks.empty());
  // 2.6 rounds up to 3 and hits Eve, player 6. Truncating would give 2 and kick Bob instead.
  c.commands.Kick(2.6);
  ASSERT_EQ(c.host.sessionKicks.size(), 1u);
  EXPECT_EQ(c.host.sessionKicks[0].player, 6);
  EXPECT_EQ(c.host.sessionKicks[0].code, session_code::kKicked);
}

TEST(PlayerCommands, BanAppendsTheIdAndKicks) {
  Commands c;
  c.dir.Write("ban.txt", "111, 222;333");
  c.commands.Ban(2);
  // The test wrote the file after the list was built, so its entries are read later than
  // construction. Comma, space and semicolon separators all come back as CRLF line ends, with
  // Bob's id last.
  EXPECT_EQ(TempDir::Read(c.dir.File("ban.txt")), "111\r\n222\r\n333\r\n76561198000000005\r\n");
  ASSERT_EQ(c.host.sessionKicks.size(), 1u);
  EXPECT_EQ(c.host.sessionKicks[0].code, session_code::kBanned);
}

TEST(PlayerCommands, BanOfUnknownNumberLeavesTheFileAlone) {
  Commands c;
  c.dir.Write("ban.txt", "111, 222");
  c.commands.Ban(42);
  EXPECT_EQ(TempDir::Read(c.dir.File("ban.txt")), "111, 222");
  EXPECT_TRUE(c.host.sessionKicks.empty());
}

TEST(SessionLockFlag, ChangesReachTheSessionOnce) {
  Commands c;
  c.commands.Lock(true);
  c.commands.Lock(true);
  c.lock.Set(false);
  EXPECT_EQ(c.host.sessionLocks, (std::vector<bool>{true, false}));
  EXPECT_EQ(c.host.sessionInfoUpdates, 2);
  EXPECT_FALSE(c.lock.IsLocked());
}

}  // namespace

// The server configuration's key tables: defaults, clamps, the host-name
// and shard-id checks, the cuts to what the wire carries, and the order in
// which the anti-cheat switch stops the reading.

#include "network/server/server_config.h"

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "network/server/achievements.h"
#include "network/server/economy_settings.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// GoogleTest builds a new fixture for each test, so the directory and the parsed file start empty
// every time and no keys leak from one test into another.
class ServerConfigTest : public ::testing::Test {
 protected:
  // Writes the text to disk first because ParamFile parses from a path. An ASSERT macro needs a
  // void function, so a failed parse is recorded here with the text and the test carries on.
  ParamFile& Parse(const std::string& text) {
    const auto path = dir_.Write("server.cfg", text);
    EXPECT_EQ(file_.Parse(path.c_str()), LSOK) << text;
    return file_;
  }

  TempDir dir_;
  ParamFile file_;
};

// One row of the shard table. The stored text and kind are compared for accepted rows alone; in a
// refused row they are placeholders.
struct ShardCase {
  const char* configured;
  bool accepted;
  const char* stored;
  int kind;
};

// The rows show that length matters as well as content: "199" passes as kind 1 while "1999" and
// "0123" are refused, and "0A1" fails although "abc123" passes. A leading zero gives kind 0, and
// letters are stored in upper case.
TEST_F(ServerConfigTest, ShardIdsAreValidatedIntoTheEconomySettings) {
  const ShardCase cases[] = {
      {"007", true, "007", 0},       {"123", true, "123", 1},  {"0A1", false, "", 3},
      {"abc123", true, "ABC123", 2}, {"ab-123", false, "", 3}, {"1999", false, "", 3},
      {"199", true, "199", 1},       {"0123", false, "", 3},   {"1A1", false, "", 3},
  };
  for (const ShardCase& c : cases) {
    // A new ParamFile, settings and error per row keep an earlier row's result from making a later
    // one pass.
    ParamFile file;
    const auto path = dir_.Write("shard.cfg", std::string("shardId = \"") + c.configured +
                                                  "\";\nenviromentType = \"stress\";\n");
    ASSERT_EQ(file.Parse(path.c_str()), LSOK);
    EconomySettings economy;
    SessionInitConfig config;
    std::string error;
    EXPECT_EQ(ReadSessionInitConfig(file, "machine", economy, config, error), c.accepted)
        << c.configured;
    if (c.accepted) {
      EXPECT_EQ(economy.shard.Text(), c.stored) << c.configured;
      EXPECT_EQ(economy.shard.kind, c.kind) << c.configured;
      // The fallback turns an unset environment type into an ordinary mismatch, so the optional is
      // not read while empty.
      EXPECT_EQ(economy.environmentType.value_or(""), "stress");
    } else {
      EXPECT_EQ(error, "[ERROR][Server config] :: Shard id is not in valid format.");
    }
  }
}

TEST_F(ServerConfigTest, AMissingShardIdIsAcceptedAndLeavesTheEconomySettings) {
  Parse("hostName = \"A\";\nenviromentType = \"stress\";\n");
  EconomySettings economy;
  // A shard is set beforehand so that "left alone" can be told from "reset to the default".
  economy.shard = ValidateShardId("042");
  SessionInitConfig config;
  std::string error;
  ASSERT_TRUE(ReadSessionInitConfig(file_, "machine", economy, config, error));
  EXPECT_EQ(economy.shard.Text(), "042");
  // The environment type is read only beside a valid shard id.
  EXPECT_FALSE(economy.environmentType.has_value());
  EXPECT_EQ(economy.serverName, "A");
}

TEST_F(ServerConfigTest, HostNamesUpToSixtyFourCharactersPass) {
  // 64 is the last length accepted and 65 the first refused. 80 checks that the message counts the
  // excess: 80 - 64 gives "Exceeded by 16."
  for (const size_t length : {size_t{64}, size_t{65}, size_t{80}}) {
    ParamFile file;
    const auto path = dir_.Write("name.cfg", "hostName = \"" + std::string(length, 'n') + "\";\n");
    ASSERT_EQ(file.Parse(path.c_str()), LSOK);
    EconomySettings economy;
    SessionInitConfig config;
    std::string error;
    const bool accepted = ReadSessionInitConfig(file, "machine", economy, config, error);
    if (length <= 64) {
      EXPECT_TRUE(accepted);
      EXPECT_EQ(config.hostName.size(), length);
    } else {
      EXPECT_FALSE(accepted);
      EXPECT_EQ(error,
                "[ERROR][Server config] :: Maximum server name length is 64 characters. "
                "Exceeded by " +
                    std::to_string(length - 64) + ".");
    }
  }
}

// An empty host name counts as not configured, so the name passed in by the caller is used. The
// file sets nothing else, so the remaining values are defaults from the three readers, which all
// read the same parsed file.
TEST_F(ServerConfigTest, SessionKeysTakeTheirDefaultsAndTheComputerName) {
  Parse("hostName = \"\";\n");
  EconomySettings economy;
  SessionInitConfig config;
  std::string error;
  ASSERT_TRUE(ReadSessionInitConfig(file_, "machine-7", economy, config, error));
  EXPECT_EQ(config.hostName, "machine-7");
  EXPECT_TRUE(config.voiceOverNet);
  EXPECT_FALSE(config.equalModRequired);
  EXPECT_EQ(config.requiredBuild, 0);
  EXPECT_FALSE(economy.instanceIdPresent);

  SetUpConfig setUp;
  std::string setUpError;
  ASSERT_TRUE(ReadSetUpConfig(file_, "server.cfg", setUp, setUpError));
  EXPECT_EQ(setUp.maxPlayers, 64);
  EXPECT_EQ(setUp.warning, "");
  EXPECT_EQ(setUp.password, "");
  const SessionCreationConfig creation = ReadSessionCreationConfig(file_);
  // Without coordinates in the file both fields hold the kNoGeoLocation marker and automatic
  // location stays on.
  EXPECT_EQ(creation.longitude, kNoGeoLocation);
  EXPECT_EQ(creation.latitude, kNoGeoLocation);
  EXPECT_TRUE(creation.geoLocationAuto);
}

TEST_F(ServerConfigTest, EconomyKeysFillTheSettings) {
  // instanceId is deliberately 0: its presence is kept in a flag of its own, so a configured zero
  // must still count as present.
  Parse(
      "instanceId = 0;\nstorageAutoFix = 1;\nshardSyncTimer = 30;\nlootHistory = 2;\n"
      "shardInitRetryCount = 4;\n");
  EconomySettings economy;
  SessionInitConfig config;
  std::string error;
  ASSERT_TRUE(ReadSessionInitConfig(file_, "m", economy, config, error));
  EXPECT_TRUE(economy.instanceIdPresent);
  EXPECT_EQ(economy.storageAutoFix, true);
  EXPECT_EQ(economy.shardSyncTimer, 30);
  EXPECT_EQ(economy.lootHistory, 2);
  EXPECT_EQ(economy.shardInitRetryCount, 4);
}

// Two forms pass and are stored unchanged, final slash included: an https URL, and plain http to
// the loopback address. Plain http to another machine is refused.
TEST_F(ServerConfigTest, StorageHostsAreTakenOnlyInTheirSafeForm) {
  Parse("storageHostPrimary = \"https://hive.example.org/env/\";\n"
        "storageHostSecondary = \"http://127.0.0.1:8080/\";\n");
  EconomySettings economy;
  SessionInitConfig config;
  std::string error;
  ASSERT_TRUE(ReadSessionInitConfig(file_, "m", economy, config, error)) << error;
  EXPECT_EQ(economy.storageHostPrimary, "https://hive.example.org/env/");
  EXPECT_EQ(economy.storageHostSecondary, "http://127.0.0.1:8080/");

  // Each key is tried with the bad host, since a check on the primary alone would let the
  // secondary through.
  for (const char* key : {"storageHostPrimary", "storageHostSecondary"}) {
    Parse(std::string(key) + " = \"http://10.0.0.1/\";\n");
    EconomySettings refused;
    // The string is shared with the earlier reading, so it is emptied to make sure the message
    // compared below comes from this one.
    error.clear();
    EXPECT_FALSE(ReadSessionInitConfig(file_, "m", refused, config, error)) << key;
    EXPECT_EQ(error, "[ERROR][Server config] :: Storage host is not a valid https URL.");
  }
}

// All three values are too large on purpose. The player count and required build are cut to their
// limits, while the allowed build comes back as written, because it has no such cap here.
TEST_F(ServerConfigTest, KeptValuesAreClampedWhereTheServerHasLimits) {
  Parse("maxPlayers = 200;\nrequiredBuild = 999999;\nallowedBuild = 999999;\n");
  KeptConfig kept;
  ASSERT_TRUE(ReadKeptConfig(file_, kept, {}));
  EXPECT_EQ(kept.maxPlayers, 127);
  EXPECT_EQ(kept.requiredBuild, 142963);
  EXPECT_EQ(kept.allowedBuild, 999999);
}

TEST_F(ServerConfigTest, MaxPlayersIsAWholeNumberFromOneAndAboveTheLimitBecomesIt) {
  struct Case {
    const char* written;
    int32_t players;  // 0: the start ends
    // Holds the expected warning when the row is accepted and the expected error when it is
    // refused; empty means accepted without a warning.
    const char* line;
  };
  // Too many players is tolerated with a warning as long as the number fits 32 signed bits:
  // 2147483647 becomes 127, but 2147483648 is an error. Zero, negative, fractional and non-numeric
  // values are errors too, while a quoted whole number such as "12" is accepted.
  const Case cases[] = {
      {"1", 1, ""},
      {"64", 64, ""},
      {"127", 127, ""},
      {"\"12\"", 12, ""},
      {"200", 127,
       "Warning: server.cfg: maxPlayers = 200 is above 127; the server takes 127 players"},
      {"2147483647", 127,
       "Warning: server.cfg: maxPlayers = 2147483647 is above 127; the server takes 127 players"},
      {"0", 0, "Error: server.cfg: maxPlayers = 0 must be a number from 1 to 127"},
      {"-5", 0, "Error: server.cfg: maxPlayers = -5 must be a number from 1 to 127"},
      {"\"lots\"", 0, "Error: server.cfg: maxPlayers = lots must be a number from 1 to 127"},
      {"2147483648", 0,
       "Error: server.cfg: maxPlayers = 2147483648 must be a number from 1 to 127"},
      // 2^32 + 1, which a cut to 32 bits would take for 1.
      {"4294967297", 0,
       "Error: server.cfg: maxPlayers = 4294967297 must be a number from 1 to 127"},
      {"99999999999999", 0,
       "Error: server.cfg: maxPlayers = 99999999999999 must be a number from 1 to 127"},
      {"12.5", 0, "Error: server.cfg: maxPlayers = 12.5 must be a number from 1 to 127"},
  };
  for (const Case& c : cases) {
    ParamFile file;
    const auto path = dir_.Write("players.cfg", std::string("maxPlayers = ") + c.written + ";\n");
    ASSERT_EQ(file.Parse(path.c_str()), LSOK) << c.written;
    SetUpConfig setUp;
    std::string error;
    // The name in the messages comes from this argument and not from the path parsed, which is why
    // the rows say server.cfg although the file is players.cfg.
    const bool accepted = ReadSetUpConfig(file, "server.cfg", setUp, error);
    EXPECT_EQ(accepted, c.players != 0) << c.written;
    if (accepted) {
      EXPECT_EQ(setUp.maxPlayers, c.players) << c.written;
      EXPECT_EQ(setUp.warning, c.line) << c.written;
    } else {
      EXPECT_EQ(error, c.line) << c.written;
    }
  }
}

TEST_F(ServerConfigTest, KeptDefaultsWithAnEmptyFile) {
  Parse("");
  KeptConfig kept;
  ASSERT_TRUE(ReadKeptConfig(file_, kept, {}));
  EXPECT_EQ(kept.motdInterval, 5.0f);
  EXPECT_TRUE(kept.motd.empty());
  EXPECT_EQ(kept.maxPlayers, 64);
  EXPECT_EQ(kept.updateStrategyVersion, 3);
  EXPECT_EQ(kept.logAverageFps, -1);
  EXPECT_EQ(kept.logPlayers, -1);
  EXPECT_EQ(kept.steamPort, 8766);
  EXPECT_EQ(kept.steamQueryPort, 27016);
  // Unset is an empty optional, which differs from the format None that a file can ask for by
  // name.
  EXPECT_FALSE(kept.timeStampFormat.has_value());
}

TEST_F(ServerConfigTest, MessageOfTheDayLinesAreCutToWhatTheWireCarries) {
  std::string lines;
  // The first item gets no comma because the Parse call below puts one after the long line.
  for (int i = 0; i < 40; ++i)
    lines += std::string(i == 0 ? "" : ", ") + "\"line " + std::to_string(i) + "\"";
  Parse("motd[] = {\"" + std::string(200, 'x') + "\", " + lines + "};\nmotdInterval = 2.5;\n");
  KeptConfig kept;
  ASSERT_TRUE(ReadKeptConfig(file_, kept, {}));
  ASSERT_EQ(kept.motd.size(), 32u);
  EXPECT_EQ(kept.motd[0], std::string(150, 'x'));
  EXPECT_EQ(kept.motd[1], "line 0");
  EXPECT_EQ(kept.motd[31], "line 30");
  EXPECT_EQ(kept.motdInterval, 2.5f);
}

// The result depends on the reading order. The message of the day is read before the anti-cheat
// start, so it survives the failure; the reporting address and player count come after it and keep
// their defaults, 64 and not the configured 10.
TEST_F(ServerConfigTest, AnAntiCheatThatCannotStartStopsTheReading) {
  Parse("motd[] = {\"hello\"};\nreportingIP = \"10.1.1.1\";\nmaxPlayers = 10;\n");
  KeptConfig kept;
  int starts = 0;
  // The callback stands in for the anti-cheat start. It counts its calls and reports failure,
  // which makes ReadKeptConfig return false.
  EXPECT_FALSE(ReadKeptConfig(file_, kept, [&] {
    ++starts;
    return false;
  }));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(kept.motd.size(), 1u);
  EXPECT_EQ(kept.reportingIp, "");
  EXPECT_EQ(kept.maxPlayers, 64);

  // Switched off, it is not started at all.
  ParamFile off;
  const auto path = dir_.Write("off.cfg", std::string(kAntiCheatKey) + " = 0;\nmaxPlayers = 10;\n");
  ASSERT_EQ(off.Parse(path.c_str()), LSOK);
  KeptConfig read;
  EXPECT_TRUE(ReadKeptConfig(off, read, [&] {
    ++starts;
    return false;
  }));
  // The count is still 1 from the first half, so this callback was not run; had it been, its false
  // would have ended the reading before maxPlayers.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(read.maxPlayers, 10);
}

// "none" is a recognised word with a format of its own, whereas unknown or empty text gives no
// value at all.
TEST(ServerTimeStampFormatTest, WordsInAnyCaseSelectAFormatAndOthersNone) {
  EXPECT_EQ(ParseTimeStampFormat("FULL"), TimeStampFormat::Full);
  EXPECT_EQ(ParseTimeStampFormat("Short"), TimeStampFormat::Short);
  EXPECT_EQ(ParseTimeStampFormat("none"), TimeStampFormat::None);
  EXPECT_FALSE(ParseTimeStampFormat("long").has_value());
  EXPECT_FALSE(ParseTimeStampFormat("").has_value());
}

TEST(ServerTimeTest, SystemTimeTakesTheLocalClockAndDatesFillTheirDefaults) {
  // std::tm counts years from 1900 and months from 0, so month 11 here must come out as 12 and the
  // year as the full 2026.
  std::tm now{};
  now.tm_year = 2026 - 1900;
  now.tm_mon = 11;
  now.tm_mday = 17;
  now.tm_hour = 16;
  now.tm_min = 45;
  const auto system = ParseServerTime("SystemTime", now);
  ASSERT_TRUE(system.has_value());
  EXPECT_EQ(system->year, 2026);
  EXPECT_EQ(system->month, 12);
  EXPECT_EQ(system->day, 17);
  EXPECT_EQ(system->hour, 16);
  EXPECT_EQ(system->minute, 45);

  // A date without a time gets 8:30, not the 16:45 of the clock passed in, so a fixed date does
  // not depend on when the server starts.
  const auto date = ParseServerTime("2010/6/15", now);
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->year, 2010);
  EXPECT_EQ(date->month, 6);
  EXPECT_EQ(date->day, 15);
  EXPECT_EQ(date->hour, 8);
  EXPECT_EQ(date->minute, 30);

  EXPECT_FALSE(ParseServerTime("", now).has_value());
}

}  // namespace

namespace {

// The plain value "ignored" adds no entry, so two classes give a table of two, in file order. A
// statistic that is not known still gets its entry and keeps its text, but its index is -1.
TEST(AchievementsTest, EachClassBecomesAnEntryAndUnknownStatisticsNeverUnlock) {
  TempDir dir;
  ParamFile file;
  const auto path =
      dir.Write("config.cpp",
                "class CfgAchievements {\n"
                "  class Survivor { progressStat = \"characterTimeAlive\"; unlockValue = 3600; };\n"
                "  class Hunter { progressStat = \"animalsKilled\"; unlockValue = 10; };\n"
                "  ignored = 1;\n"
                "};\n");
  ASSERT_EQ(file.Parse(path.c_str()), LSOK);
  std::vector<AchievementEntry> table;
  AddAchievements(*file.FindEntry("CfgAchievements"), table);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].name, "Survivor");
  EXPECT_EQ(table[0].statIndex, 0);
  EXPECT_EQ(table[0].unlockValue, 3600.0f);
  EXPECT_EQ(table[1].name, "Hunter");
  EXPECT_EQ(table[1].progressStat, "animalsKilled");
  EXPECT_EQ(table[1].statIndex, -1);
}

}  // namespace

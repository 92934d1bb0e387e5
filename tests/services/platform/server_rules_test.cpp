/*
 * Feeds hand-filled ServerRulesValues to the functions that build what a server publishes about
 * itself: the comma-separated tag string, the minutes left and the full set of rules. The
 * functions take the values alone, so a case needs no running server. Order is pinned along with
 * the text, because the tags and the main keys are compared as whole strings and lists.
 */
#include "services/platform/server_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct TagCase {
  const char* name;
  bool thirdPersonDisabled;
  int32_t shardKind;
  const char* shardText;
  int32_t loginQueueLength;
  float timeAcceleration;
  float timeOfDay;
  const char* expected;
};

class ServerTagsTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(ServerTagsTest, BuildsTheTagsInTheirOrder) {
  const TagCase& test = GetParam();
  ServerRulesValues values;
  values.thirdPersonDisabled = test.thirdPersonDisabled;
  values.shardKind = test.shardKind;
  values.shardText = test.shardText;
  values.loginQueueLength = test.loginQueueLength;
  values.timeAcceleration = test.timeAcceleration;
  values.timeOfDay = test.timeOfDay;
  EXPECT_EQ(BuildServerTags(values), test.expected);
}

// 14:30 and 06:05 as fractions of a day, a little past the minute so the
// whole minutes read back exactly.
constexpr float kHalfPastTwo = (14.0f * 60.0f + 30.2f) / 1440.0f;
// 365.2 minutes read back as 365, which is 6 * 60 + 5, hence 06:05.
constexpr float kFivePastSix = (6.0f * 60.0f + 5.2f) / 1440.0f;

// Kinds 1 and 2 yield external, and 2 adds privHive; 0 and 3 yield neither. The shard tag stays
// even when its text is empty, and the queue length is written even at 0, while etm is left out at
// an acceleration of 0. The day fraction 0.999999 is 1439.9986 minutes and gives 23:59, so minutes
// are cut, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Tags, ServerTagsTest,
    ::testing::Values(
        TagCase{"PrivateShard", true, 2, "ABC123", 3, 4.0f, kHalfPastTwo,
                "no3rd,external,privHive,shardABC123,lqs3,etm4.000000,14:30"},
        TagCase{"NoShard", false, 3, "", 0, 0.0f, kFivePastSix, "shard,lqs0,06:05"},
        TagCase{"OfficialOneShard", false, 1, "123", 1, 0.0f, 0.0f,
                "external,shard123,lqs1,00:00"},
        TagCase{"OfficialZeroShard", false, 0, "012", 0, 0.0f, 0.999999f, "shard012,lqs0,23:59"}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return info.param.name; });

TEST(ServerTagsLimitTest, AnOverlongTagStringIsCutAt1023Characters) {
  ServerRulesValues values;
  // With the other values at their defaults the shard tag comes first: its 5 + 2000 characters are
  // cut to 1023, leaving 1018 of the A's and none of the later tags.
  values.shardText = std::string(2000, 'A');
  const std::string tags = BuildServerTags(values);
  EXPECT_EQ(tags.size(), kServerTagsLimit);
  EXPECT_EQ(tags, ("shard" + values.shardText).substr(0, kServerTagsLimit));
}

struct MinutesCase {
  const char* name;
  int32_t state;
  int64_t endMs;
  int64_t nowMs;
  int32_t expected;
};

class TimeLeftTest : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(TimeLeftTest, PublishesTheMinutesLeft) {
  const MinutesCase& test = GetParam();
  ServerRulesValues values;
  values.serverState = test.state;
  values.estimatedEndMs = test.endMs;
  values.gameTimeMs = test.nowMs;
  EXPECT_EQ(MinutesLeft(values), test.expected);
}

// In state 6 an end of 0 means no estimate and gives 15. With 20000 ms left, or the end already
// passed, the result is 1, not 0; (700000 - 100000) / 60000 gives 10. In states 5 and 9 it is 0,
// even with an estimate.
INSTANTIATE_TEST_SUITE_P(
    Minutes, TimeLeftTest,
    ::testing::Values(MinutesCase{"RunningWithoutEstimate", 6, 0, 5000, 15},
                      MinutesCase{"LessThanHalfAMinuteLeft", 6, 100000, 80000, 1},
                      MinutesCase{"EndPassed", 6, 100000, 500000, 1},
                      MinutesCase{"TenMinutesLeft", 6, 700000, 100000, 10},
                      MinutesCase{"NotRunning", 5, 700000, 100000, 0},
                      MinutesCase{"NotRunningWithoutEstimate", 9, 0, 0, 0}),
    [](const ::testing::TestParamInfo<MinutesCase>& info) { return info.param.name; });

// Language 9 is published as 65536 + 9 = 65545. The required build 150000 is lowered to 142963,
// while 142000 lies below that cap and stays.
TEST(PublishedRulesTest, KeysInOrderWithTheBuildCappedAndTheLanguageFlagged) {
  ServerRulesValues values;
  values.playerLimit = 40;
  values.locked = true;
  values.serverName = "Test host";
  values.mapName = "Survival";
  values.worldName = "island";
  values.dedicated = true;
  values.languageId = 9;
  values.requiredBuild = 150000;
  values.allowedBuild = 142000;
  values.players = {{7, "Anna"}, {9, "Bo"}};
  const PublishedRules rules = BuildPublishedRules(values);
  EXPECT_EQ(rules.maxPlayers, 40);
  EXPECT_TRUE(rules.passwordProtected) << "a locked server counts as protected";
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"requiredVersion", "62"}, {"island", "island"},          {"dedicated", "1"},
      {"language", "65545"},     {"requiredBuild", "142963"}, {"allowedBuild", "142000"}};
  EXPECT_EQ(rules.keyValues, keys);
  ASSERT_EQ(rules.trailingKeyValues.size(), 2u);
  EXPECT_EQ(rules.trailingKeyValues[0], (std::pair<std::string, std::string>{"platform", "win"}));
  EXPECT_EQ(rules.trailingKeyValues[1].first, "timeLeft");
  ASSERT_EQ(rules.players.size(), 2u);
  EXPECT_EQ(rules.players[1].name, "Bo");
  EXPECT_FALSE(BuildPublishedRules(ServerRulesValues{}).passwordProtected);
}

}  // namespace

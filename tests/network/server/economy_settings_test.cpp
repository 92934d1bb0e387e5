#include "network/server/economy_settings.h"

#include <gtest/gtest.h>

namespace {

struct ShardRuleCase {
  const char* text;
  const char* stored;
  uint8_t kind;
};

// The one rule both the configuration key and the script command use.
const ShardRuleCase kShardRuleCases[] = {
    {"042", "042", ShardId::kPrivate},    {"123", "123", ShardId::kPrivateOne},
    {"0A1", "", ShardId::kInvalid},       {"0 1", "", ShardId::kInvalid},
    {"1 1", "", ShardId::kInvalid},       {"223", "", ShardId::kInvalid},
    {"abc12z", "ABC12Z", ShardId::kPublic}, {"099999", "099999", ShardId::kPublic},
    {"ab-123", "", ShardId::kInvalid},    {"abc 12", "", ShardId::kInvalid},
    {"", "", ShardId::kInvalid},          {"12", "", ShardId::kInvalid},
    {"0123", "", ShardId::kInvalid},      {"abcdefg", "", ShardId::kInvalid},
};

TEST(ShardIdTest, ValidateAndParseFollowOneRule) {
  for (const ShardRuleCase& c : kShardRuleCases) {
    SCOPED_TRACE(c.text);
    const ShardId validated = ValidateShardId(c.text);
    EXPECT_EQ(validated.Text(), c.stored);
    EXPECT_EQ(validated.kind, c.kind);

    // A refused id empties what the target held before.
    ShardId parsed = ValidateShardId("ZZZ999");
    ParseShardId(parsed, c.text);
    EXPECT_EQ(parsed.Text(), c.stored);
    EXPECT_EQ(parsed.kind, c.kind);
  }
}

}  // namespace

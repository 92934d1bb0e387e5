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
    {"042", "042", ShardId::kPrivate},
    {"123", "123", ShardId::kPrivateOne},
    {"0A1", "", ShardId::kInvalid},
    {"0 1", "", ShardId::kInvalid},
    {"1 1", "", ShardId::kInvalid},
    {"223", "", ShardId::kInvalid},
    {"abc12z", "ABC12Z", ShardId::kPublic},
    {"099999", "099999", ShardId::kPublic},
    {"ab-123", "", ShardId::kInvalid},
    {"abc 12", "", ShardId::kInvalid},
    {"", "", ShardId::kInvalid},
    {"12", "", ShardId::kInvalid},
    {"0123", "", ShardId::kInvalid},
    {"abcdefg", "", ShardId::kInvalid},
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

struct HostCase {
  const char* url;
  bool allowed;
};

const HostCase kHostCases[] = {
    {"https://127.0.0.1:8443/", true},
    {"http://127.0.0.1:8080/", true},
    {"https://hive.example.org/env/", true},
    {"http://127.0.0.1/", true},
    {"http://10.0.0.1/", false},
    {"http://localhost:8080/", false},
    {"http://127.0.0.1.evil.org/", false},
    {"https://127.0.0.1:8443", false},
    {"hive/env/", false},
    {"", false},
    {"https:///", false},
    {"https://user:secret@hive.example.org/", false},
    {"https://hive.example.org:/", false},
    {"https://hive.example.org:844312/", false},
    {"https://hive.example.org/a b/", false},
    {"https://hive.example.org/\n/", false},
    {"ftp://hive.example.org/", false},
};

TEST(StorageHostTest, OnlyHttpsOrLoopbackHttpEndingInASlashIsAllowed) {
  for (const HostCase& c : kHostCases) {
    EXPECT_EQ(IsAllowedStorageHost(c.url), c.allowed) << c.url;
  }
}

TEST(StorageHostTest, UserInformationNeverReachesTheLog) {
  EXPECT_EQ(StorageHostForLog("https://user:secret@hive.example.org/x@y/"),
            "https://***@hive.example.org/x@y/");
  EXPECT_EQ(StorageHostForLog("https://hive.example.org/x@y/"), "https://hive.example.org/x@y/");
  EXPECT_EQ(StorageHostForLog("user:secret@hive"), "***@hive");
}

}  // namespace

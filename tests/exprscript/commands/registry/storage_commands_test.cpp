// The storage back end's commands as scripts call them.

#include <gtest/gtest.h>

#include <string>

#include "network/server/economy_settings.h"
#include "tests/exprscript/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

using SelectShardTest = GameCommandsTest;

TEST_F(SelectShardTest, StoresTheShardIdByTheSharedRuleAndLogsTheRequest) {
  struct Case {
    const char* text;
    const char* stored;
    uint8_t kind;
  };
  // Letters are stored in upper case, so "abc12z" becomes "ABC12Z". A text that breaks the rule is
  // stored as an empty id of the invalid kind.
  const Case cases[] = {
      {"099999", "099999", ShardId::kPublic}, {"abc12z", "ABC12Z", ShardId::kPublic},
      {"042", "042", ShardId::kPrivate},      {"123", "123", ShardId::kPrivateOne},
      {"0 1", "", ShardId::kInvalid},         {"ab-123", "", ShardId::kInvalid},
      {"", "", ShardId::kInvalid},
  };
  // The settings are global, so the shard found here is put back after the rows.
  const ShardId before = TheEconomySettings().shard;
  for (const Case& c : cases) {
    ReportLogOpen open;
    RecordingFrameFunctions report;
    // Starting from a known valid id shows that an invalid text replaces the stored shard and does
    // not just leave it alone.
    TheEconomySettings().shard = ValidateShardId("ZZZ999");
    const std::string script = std::string("dbSelectShard \"") + c.text + "\"";
    EXPECT_TRUE(Run(script.c_str()).IsNull()) << c.text;
    EXPECT_EQ(Error(), EvalOK) << c.text;
    EXPECT_EQ(TheEconomySettings().shard.Text(), c.stored) << c.text;
    EXPECT_EQ(TheEconomySettings().shard.kind, c.kind) << c.text;
    // The line repeats the operand as typed, before any change of case, and appears for refused
    // ids too.
    EXPECT_EQ(report.Texts(Slot::LstF),
              std::vector<std::string>{std::string("Select ShardId: ") + c.text});
  }
  TheEconomySettings().shard = before;
}

TEST_F(SelectShardTest, ANonTextOperandIsATypeErrorAndChangesNothing) {
  TheEconomySettings().shard = ValidateShardId("042");
  // The operand is a number here, so the command stops before it touches the stored "042".
  Run("dbSelectShard 99999");
  EXPECT_EQ(Error(), EvalType);
  EXPECT_EQ(TheEconomySettings().shard.Text(), "042");
}

}  // namespace
}  // namespace vorn::test

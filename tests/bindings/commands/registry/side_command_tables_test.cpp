// The post-process and target-query tables in the global interpreter.

#include <gtest/gtest.h>

#include <mutex>

#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/registry/target_query_commands_registered.h"

namespace vorn::test {
namespace {

// Checks two groups of command tables, first as data and then through the interpreter. The first
// test reads the rows directly, so it needs no registration. The second registers both groups and
// then runs scripts, looking at the answer and the error state after each one.
TEST(SideCommandTables, PostProcessAndTargetQueryRowsKeepTheirCountsAndCategories) {
  EXPECT_EQ(PostProcessUnaryRows().size(), 7u);
  EXPECT_EQ(PostProcessBinaryRows().size(), 9u);
  EXPECT_EQ(TargetQueryBinaryRows().size(), 2u);
  for (const UnaryOperatorInfo& row : PostProcessUnaryRows())
    EXPECT_STREQ(row.texts.category.CStr(), "Visual") << row.name.CStr();
  for (const BinaryOperatorInfo& row : PostProcessBinaryRows()) {
    EXPECT_STREQ(row.texts.category.CStr(), "Visual") << row.name.CStr();
    EXPECT_EQ(row.priority, 6) << row.name.CStr();
  }
  for (const BinaryOperatorInfo& row : TargetQueryBinaryRows()) {
    EXPECT_STREQ(row.texts.category.CStr(), "Conversations") << row.name.CStr();
    EXPECT_EQ(row.priority, 6) << row.name.CStr();
  }
}

using SideCommandRegistration = GameCommandsTest;

TEST_F(SideCommandRegistration, PostProcessCommandsAnswerNothingWhateverTheyDeclare) {
  static std::once_flag registered;
  // The interpreter outlives a single test, so the flag keeps a repeated run in the same process
  // from registering the rows twice.
  std::call_once(registered, [] { RegisterPostProcessScriptCommands(); });
  RegisterTargetQueryCommandsOnce();
  const char* const texts[] = {
      "ppEffectCreate [\"ColorCorrections\", 1500]", "ppEffectCommitted 1",
      "ppEffectCommitted \"x\"", "1 ppEffectEnable true", "\"x\" ppEffectAdjust [1]",
      "[1] ppEffectCommit 0", "\"x\" setToneMappingParams []"};
  for (const char* text : texts) {
    // A null answer alone would not do: a handler that refused the string in "x" ppEffectAdjust
    // [1] would be caught by the error check that follows.
    EXPECT_TRUE(Run(text).IsNull()) << text;
    EXPECT_EQ(Error(), EvalOK) << text;
  }
  EXPECT_EQ(Text("objNull targetsQuery [objNull, west, objNull, [], 0]"), "[]");
  EXPECT_EQ(Error(), EvalOK) << "no speaker: nothing is checked further";
  // A query of the wrong size is the interpreter's size error.
  EXPECT_EQ(Text("[1, 2] targetsAggregate []"), "error 22");
  // The right operand is an array of queries, so its one query of six elements sits in a second
  // pair of brackets.
  EXPECT_EQ(Text("[objNull, west, \"\", [0, 0], 0] targetsAggregate [[1, objNull, west, \"x\", [0, 0], 0]]"), "[]")
      << "no speaking entity, no reports";
}

}  // namespace
}  // namespace vorn::test

// The game's types on top of the core language: how keys registered twice
// parse and run, and how type errors name the game's types.

#include <gtest/gtest.h>

#include <string>

#include "banks/stringtable/stringtable_set.h"
#include "bindings/commands/registry/game_type_sets.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"

namespace {

// Answers a fixed text, so a script that reached this row instead of the core's shift would show
// "config row"; "4 >> 1" has to give 2.
GameValue ConfigShift(GameState*, const GameValue&, const GameValue&) {
  return GameValue("config row");
}

// Hands back the right operand untouched, so the result of a text shows how its operands were
// grouped.
GameValue RightOperand(GameState*, const GameValue&, const GameValue& right) {
  return right;
}

// Answers 5, which would surface as "5" and as a scalar type name if this row took over the key
// "true".
GameValue ScalarTrue(GameState*) {
  return GameValue(5.0f);
}

// Works on an interpreter of its own rather than the global one, so the keys registered twice here
// don't reach the other tests of the program.
class GameRegistrationTest : public ::testing::Test {
 protected:
  GameRegistrationTest() : space_(new GameDataNamespace(&state_, "registration test")) {
    for (int i = 0; i < kGameTypeCount; ++i) state_.NewType(GameTypeInfoAt(i));
    // A key the core registered at 8, registered again at 5 with game
    // types; a nular under an existing key with another result type.
    static const BinaryOperatorInfo shift(GameString, ">>", 5, &ConfigShift, GameConfig,
                                          GameString, "config", "name");
    static const NularOperatorInfo secondTrue(GameScalar, "true", &ScalarTrue);
    // A key of its own, first at 8 and then at 5.
    static const BinaryOperatorInfo pick[] = {
        {GameScalar, "pick", 8, &RightOperand, GameScalar, GameScalar, "a", "b"},
        {GameString, "pick", 5, &RightOperand, GameString, GameString, "a", "b"},
    };
    // The array goes in with the level 8 row first, and that row sets the level of the key. The
    // rows are static because the interpreter refers to registered rows by address.
    state_.NewOperators(pick, 2);
    state_.NewOperator(shift);
    state_.NewNularOp(secondTrue);
  }

  std::string Result(const char* text) {
    state_.SetError(EvalOK);
    const GameValue result =
        state_.EvaluateMultiple(text, nullptr, space_.Get(), "test", "test.sqf");
    // The error is checked before the value, since a failed evaluation still returns a GameValue
    // whose text would hide the failure.
    if (state_.GetLastErrorCode() != EvalOK)
      return "error " + std::to_string(state_.GetLastErrorCode());
    return result.GetText().CStr();
  }

  // Declared before space_, which is built with its address; the reverse order of destruction then
  // lets the namespace reference go first.
  GameState state_;
  Ref<GameDataNamespace> space_;
};

TEST_F(GameRegistrationTest, PrioritiesAndFirstRowsDecideHowTextsEvaluate) {
  struct Case {
    const char* text;
    const char* result;
  };
  // Each text has a different result under another grouping: 8 - 2 - 1 would be 7 if it grouped to
  // the right. With pick at 5, the select line would first take 10 and then answer 2; at 8, 0 pick
  // 2 gives index 2 and so 30.
  const Case cases[] = {
      {"1 + 2 * 3 ^ 2", "19"},
      {"8 - 2 - 1", "5"},
      {"if false then {1} else {2}", "2"},
      {"\"ABC\" == \"abc\"", "true"},
      {"\"ab\" + \"cd\" == \"abcd\"", "true"},
      // pick keeps its first level 8, above select's 6: it makes the index.
      {"[10,20,30] select 0 pick 2", "30"},
      {"\"a\" pick \"b\"", "\"b\""},
      {"4 >> 1", "2"},
      {"typeName true", "\"BOOL\""},
      {"true", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
  ASSERT_NE(state_.FindOperator(">>"), nullptr);
  // The later row asked for 5, but the key keeps the core's level and the row joins as a second
  // overload.
  EXPECT_EQ(state_.FindOperator(">>")->priority, 8);
  EXPECT_EQ(state_.FindOperator(">>")->overloads.Size(), 2);
}

TEST_F(GameRegistrationTest, TypeErrorsNameTypesByTheirLocalizedNames) {
  struct Case {
    const GameType& expected;
    std::string name;
  };
  const Case cases[] = {
      {GameScalar, LocalizeStringByName("STR_EVAL_TYPESCALAR").CStr()},
      {GameScript, "Script"},
      {GameTarget, "Target"},
      {GameConfig, "Config entry"},
      {GameTeamMember, "Team member"},
  };
  for (const Case& c : cases) {
    // Cleared on each pass, so that the code and text read below come from this TypeError call and
    // not from the previous case.
    state_.SetError(EvalOK);
    state_.TypeError(c.expected, GameBool);
    const std::string text = state_.GetLastErrorText().CStr();
    EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
    EXPECT_NE(text.find(c.name), std::string::npos) << text;
  }
  // A union lists its members in type-table order.
  EXPECT_STREQ(state_.GetTypeNames(GameArrayOrObject()).CStr(), "ARRAY,OBJECT");
  // The order in the function's name plays no part: STRING is a core type and so stands before
  // OBJECT in the table.
  EXPECT_STREQ(state_.GetTypeNames(GameObjectOrString()).CStr(), "STRING,OBJECT");
  EXPECT_STREQ(state_.GetTypeNames(GameNothingOrScalar()).CStr(), "SCALAR,NOTHING");
}

TEST_F(GameRegistrationTest, GameTypesFollowTheCoreInTheirOrder) {
  // Stops the test on a wrong size, because the loop below indexes the table up to its last game
  // type.
  ASSERT_EQ(state_.TypeTable().Size(), kCoreTypeCount + kGameTypeCount);
  struct Row {
    const char* name;
    const char* readable;
    const char* localized;
    bool creates;
    const char* category;
  };
  const Row rows[kGameTypeCount] = {
      {"OBJECT", "Object", "@STR_EVAL_TYPEOBJECT", true, "General"},
      {"VECTOR", "Vector", "@STR_EVAL_TYPEVECTOR", false, "General"},
      {"TRANS", "Transformation", "@STR_EVAL_TYPETRANS", false, "General"},
      {"ORIENT", "Orientation", "@STR_EVAL_TYPEORIENT", false, "General"},
      {"SIDE", "Side", "@STR_EVAL_TYPESIDE", true, "General"},
      {"SCRIPT", "Script", "Script", true, "General"},
      {"TARGET", "Target", "Target", true, "General"},
      {"CONFIG", "Config", "Config entry", true, "General"},
      {"TEAM_MEMBER", "Team member", "Team member", true, "Agents"},
  };
  for (int i = 0; i < kGameTypeCount; ++i) {
    // The core types fill the indexes below kCoreTypeCount, so game type i sits at kCoreTypeCount
    // + i.
    const GameTypeInfo& info = state_.TypeTable().At(kCoreTypeCount + i);
    EXPECT_STREQ(info.typeName.CStr(), rows[i].name);
    EXPECT_STREQ(info.readableName.CStr(), rows[i].readable) << rows[i].name;
    EXPECT_STREQ(info.localizedName.CStr(), rows[i].localized) << rows[i].name;
    EXPECT_EQ(info.create != nullptr, rows[i].creates) << rows[i].name;
    EXPECT_STREQ(info.category.CStr(), rows[i].category) << rows[i].name;
  }
  EXPECT_STREQ(GameTypeInfoAt(0).description.CStr(),
               "A game object (like a soldier, vehicle or building).");
  EXPECT_STREQ(GameTypeInfoAt(7).description.CStr(), "Config file entry.");
  EXPECT_STREQ(GameTypeInfoAt(8).description.CStr(), "Team member (agent or team).");
}

}  // namespace

// The game's unary and nular tables as written against the checked-in lists
// of their rows, and how their keys behave once registered.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/script_world_switches.h"
#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/command_row_lists.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace {

// "<name> <operand> -> <result> <category>" with the unions sorted.
std::vector<std::string> ListedUnaryRows() {
  // Extraction splits at white space, so a union of types has to be one word in the list and the
  // category is a single word too. The arrow is read just to step over it.
  std::vector<std::string> rows;
  for (const std::string& line : ListedLines("game_unary_rows.txt")) {
    std::stringstream fields(line);
    std::string name, operand, arrow, result, category;
    fields >> name >> operand >> arrow >> result >> category;
    rows.push_back(name + " " + ListedTypes(operand) + " -> " + ListedTypes(result) + " " +
                   category);
  }
  return rows;
}

// Works as ListedUnaryRows does, without the operand field.
std::vector<std::string> ListedNularRows() {
  std::vector<std::string> rows;
  for (const std::string& line : ListedLines("game_nular_rows.txt")) {
    std::stringstream fields(line);
    std::string name, arrow, result, category;
    fields >> name >> arrow >> result >> category;
    rows.push_back(name + " -> " + ListedTypes(result) + " " + category);
  }
  return rows;
}

TEST(GameUnaryTable, EveryRowHasTheListedNameSignatureAndCategoryInOrder) {
  const std::vector<std::string> listed = ListedUnaryRows();
  // A list that wasn't found must stop the test here with its own message, rather than as a
  // mismatch of every row.
  ASSERT_EQ(listed.size(), 420u) << "the list of rows was not found or is incomplete";
  const std::span<const UnaryOperatorInfo> rows = GameUnaryRows();
  // Equal sizes keep listed[i] in range in the loop.
  ASSERT_EQ(rows.size(), listed.size());
  // Rows are compared by position, so a row inserted in the middle of one side also fails those
  // after it, while the printed index shows where the two first part.
  for (size_t i = 0; i < rows.size(); ++i) {
    const UnaryOperatorInfo& row = rows[i];
    const std::string written = std::string(row.name.CStr()) + " " +
                                TypeText(row.argumentType) + " -> " + TypeText(row.resultType) +
                                " " + row.texts.category.CStr();
    EXPECT_EQ(written, listed[i]) << "row " << i;
    EXPECT_NE(row.handler, nullptr) << row.name.CStr();
    // Keys are the lower-case form of the name, the form in which the tests below look them up, as
    // in FindFunction("isnull").
    EXPECT_STREQ(row.key.CStr(), LowerCaseName(row.name.CStr()).CStr());
  }
}

TEST(GameNularTable, EveryRowHasTheListedNameResultAndCategoryInOrder) {
  const std::vector<std::string> listed = ListedNularRows();
  ASSERT_EQ(listed.size(), 106u) << "the list of rows was not found or is incomplete";
  const std::span<const NularOperatorInfo> rows = GameNularRows();
  ASSERT_EQ(rows.size(), listed.size());
  // The same comparison by position as for the unary rows, with no operand in the written text.
  for (size_t i = 0; i < rows.size(); ++i) {
    const NularOperatorInfo& row = rows[i];
    const std::string written = std::string(row.name.CStr()) + " -> " +
                                TypeText(row.resultType) + " " + row.texts.category.CStr();
    EXPECT_EQ(written, listed[i]) << "row " << i;
    EXPECT_NE(row.handler, nullptr) << row.name.CStr();
    EXPECT_STREQ(row.key.CStr(), LowerCaseName(row.name.CStr()).CStr());
  }
}

using GameUnaryNularRegistration = GameCommandsTest;

// Compares addresses, not just names. The first row under a key keeps it, so a game row whose key
// was already taken would find the other row and fail here.
TEST_F(GameUnaryNularRegistration, EveryNularIsRegisteredUnderItsOwnKey) {
  for (const NularOperatorInfo& row : GameNularRows()) {
    const NularOperatorInfo* const found = State().FindNular(row.key.CStr());
    ASSERT_NE(found, nullptr) << row.name.CStr();
    EXPECT_EQ(found, &row) << row.name.CStr();
  }
}

// First makes sure that isNull has an overload for objects, then gives it a nil. No error arises,
// and the answer is a nil that still carries the type GameBool, so both the type and the emptiness
// are checked.
TEST_F(GameUnaryNularRegistration, ANilOperandGivesANilOfTheFirstOverloadsResultType) {
  const GameFunctions* const isNull = State().FindFunction("isnull");
  ASSERT_NE(isNull, nullptr);
  bool object = false;
  for (const UnaryOperatorInfo* row : isNull->overloads)
    object = object || row->argumentType == GameObject;
  EXPECT_TRUE(object);
  const GameValue result = Run("isNull nil");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_TRUE(result.GetType() == GameBool);
  EXPECT_TRUE(result.IsNilOrEmpty());
}

TEST_F(GameUnaryNularRegistration, AGlobalVariableHidesTheNularOfItsName) {
  EXPECT_EQ(Text("typeName player"), "\"OBJECT\"");
  // The variable goes into the default namespace, where the evaluated text finds it ahead of the
  // nular.
  State().VarSet("player", GameValue(3.0f), false, false, &DefaultNamespace());
  EXPECT_EQ(Text("player"), "3");
  // Storing an empty value uncovers the nular again. It also cleans up, as the global interpreter
  // would otherwise carry the 3 into later tests.
  State().VarSet("player", GameValue(), false, false, &DefaultNamespace());
  EXPECT_EQ(Text("typeName player"), "\"OBJECT\"");
}

// The core and the game both register rows under "count". The operand's type picks the row, and
// the loop below shows that both sets share one key.
TEST_F(GameUnaryNularRegistration, CountOfAnArrayIsTheCoresAndOfAConfigTheGames) {
  EXPECT_EQ(Text("count [1, 2, 3]"), "3");
  EXPECT_EQ(Text("count configFile"), "0");
  const GameFunctions* const count = State().FindFunction("count");
  ASSERT_NE(count, nullptr);
  bool array = false, config = false;
  for (const UnaryOperatorInfo* row : count->overloads) {
    array = array || row->argumentType == GameArray;
    config = config || row->argumentType == GameConfig;
  }
  EXPECT_TRUE(array);
  EXPECT_TRUE(config);
}

TEST_F(GameUnaryNularRegistration, ClientOnlyCommandsAnswerNothingOrFalse) {
  struct Case {
    const char* text;
    const char* result;
  };
  // A command that answers nothing is wrapped in isNil, which turns the nil into "true". In the
  // second line count gets that nil as its operand and passes a nil on without an error.
  const Case cases[] = {
      {"isNil {getWeaponCargo objNull}", "true"},
      {"isNil {count getWeaponCargo objNull}", "true"},
      {"isInventoryOpen", "false"},
      {"visibleMap", "false"},
      {"openMap true", "false"},
      {"openMap [true, false]", "false"},
      {"isNil {hint \"text\"}", "true"},
      {"isNil {SimulSetHaze 2}", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.text), c.result) << c.text;
}

TEST_F(GameUnaryNularRegistration, ShowCinemaBorderSetsTheWorldsSwitch) {
  ScriptCinemaBorder border;
  ScriptCinemaBorder* const previous = InstallScriptCinemaBorder(&border);
  EXPECT_TRUE(border.Shown());
  // The command itself answers nothing, hence isNil; its effect is read from the installed switch.
  EXPECT_EQ(Text("isNil {showCinemaBorder false}"), "true");
  EXPECT_FALSE(border.Shown());
  Run("showCinemaBorder true");
  EXPECT_TRUE(border.Shown());
  // The switch is a local of this test, so the earlier pointer has to be back before the local
  // goes out of scope.
  InstallScriptCinemaBorder(previous);
}

}  // namespace
}  // namespace vorn::test

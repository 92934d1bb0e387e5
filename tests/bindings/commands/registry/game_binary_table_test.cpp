// The game's binary table as written against the checked-in list of its
// rows, and the table registered into the global interpreter.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/command_row_lists.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

// Turns each listed line into the text the test builds from a registered row, so that the two
// compare as plain strings. A line holds seven fields split by whitespace, and the arrow is read
// only to step over it. A category must therefore be a single word, as anything after it is
// dropped.
std::vector<std::string> ListedRows() {
  std::vector<std::string> rows;
  for (const std::string& line : ListedLines("game_binary_rows.txt")) {
    std::stringstream fields(line);
    std::string left, name, right, arrow, result, priority, category;
    fields >> left >> name >> right >> arrow >> result >> priority >> category;
    rows.push_back(ListedTypes(left) + " " + name + " " + ListedTypes(right) + " -> " +
                   ListedTypes(result) + " " + priority + " " + category);
  }
  return rows;
}

TEST(GameBinaryTable, EveryRowHasTheListedNameSignaturePriorityAndCategoryInOrder) {
  const std::vector<std::string> listed = ListedRows();
  // Adding or removing a row means changing this number and the list together. The two size checks
  // are ASSERTs because the loop indexes listed with the row number.
  ASSERT_EQ(listed.size(), 359u) << "the list of rows was not found or is incomplete";
  const std::span<const BinaryOperatorInfo> rows = GameBinaryRows();
  ASSERT_EQ(rows.size(), listed.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const BinaryOperatorInfo& row = rows[i];
    const std::string written = TypeText(row.leftType) + " " + row.name.CStr() + " " +
                                TypeText(row.rightType) + " -> " + TypeText(row.resultType) +
                                " " + std::to_string(row.priority) + " " +
                                row.texts.category.CStr();
    EXPECT_EQ(written, listed[i]) << "row " << i;
    EXPECT_NE(row.handler, nullptr) << row.name.CStr();
    // The key is the lower-case form of the name, so a row added with a mixed-case key fails here.
    EXPECT_STREQ(row.key.CStr(), LowerCaseName(row.name.CStr()).CStr());
  }
}

using GameBinaryRegistration = GameCommandsTest;

TEST_F(GameBinaryRegistration, NamesReachTheirRowsInAnyCase) {
  // supportInfo prints the lower-case key, while the entry found below keeps the spelling setPos.
  EXPECT_EQ(Text("supportInfo \"b:setpos*\""), "[\"b:OBJECT setpos ARRAY\"]");
  const GameOperators* const entry = State().FindOperator("setpos");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name.CStr(), "setPos");
  // Each spelling compiles to the same command: a number on the right is
  // refused by the one row's signature.
  std::string first;
  for (const char* spelling : {"[] SETPOS 1", "[] setpos 1", "[] setPos 1"}) {
    Run(spelling);
    EXPECT_EQ(Error(), EvalType) << spelling;
    // The first spelling supplies the reference text and the other two are held to it, so the
    // message may not depend on how the script wrote the name.
    if (first.empty()) first = ErrorText();
    EXPECT_EQ(ErrorText(), first) << spelling;
  }
}

// Priority is read from the operator entry, which all overloads of a key share, and not from a
// single row. For example, the entry for >> must stay at 8 whatever priority a joining game row
// carries.
TEST_F(GameBinaryRegistration, KeysSharedWithTheCoreKeepTheCorePriorityAndAllOverloads) {
  struct Case {
    const char* key;
    int priority;
  };
  // The core registered these first; the game's rows join as overloads.
  const Case cases[] = {{">>", 8}, {"/", 10}, {"==", 5}, {"!=", 5}, {"select", 6}, {"#+", 9},
                        {"#*", 10}};
  for (const Case& c : cases) {
    const GameOperators* const entry = State().FindOperator(c.key);
    ASSERT_NE(entry, nullptr) << c.key;
    EXPECT_EQ(entry->priority, c.priority) << c.key;
  }
  // OBJECT getVariable STRING and NAMESPACE getVariable STRING are one key;
  // the left operand picks the row.
  const GameOperators* const getVariable = State().FindOperator("getvariable");
  ASSERT_NE(getVariable, nullptr);
  // The scan goes through all overloads and only sets flags, so the order in which the rows were
  // registered does not matter.
  bool object = false, space = false;
  for (const BinaryOperatorInfo* row : getVariable->overloads) {
    object = object || (row->leftType == GameObject && row->rightType == GameString);
    space = space || (row->leftType == GameNamespace && row->rightType == GameString);
  }
  EXPECT_TRUE(object);
  EXPECT_TRUE(space);

  GameDataNamespace& names = DefaultNamespace();
  const auto hold = [&](const char* name, const GameValue& value) {
    State().VarSet(name, value, false, false, &names);
  };
  // probeSpace is a variable of the very namespace it refers to, so looking up probeValue through
  // it finds the 7 stored two lines below.
  hold("probeSpace", GameValue(&names));
  // The cast gives the null pointer a type, which selects the object form of GameValueExt. The
  // operand is then an object that refers to nothing, and the object row answers with a nil value,
  // printed as <null>, where the namespace row gives 7.
  hold("probeObject", GameValueExt(static_cast<ScriptObject*>(nullptr)));
  hold("probeValue", GameValue(7.0f));
  EXPECT_EQ(Text("probeSpace getVariable \"probeValue\""), "7");
  EXPECT_EQ(Text("probeObject getVariable \"probeValue\""), "<null>");
  // The namespace holds itself: the variables go before the test ends.
  for (const char* name : {"probeSpace", "probeObject", "probeValue"}) hold(name, GameValue());
}

}  // namespace
}  // namespace vorn::test

// The core language every interpreter starts with, checked row by row in
// registration order: the order decides which overload is tried first, how
// type texts list the members of a union and what help lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/stringtable/stringtable_set.h"
#include "banks/streams/input_stream.h"
#include "exprscript/core_command_tables.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"

namespace {

using Lines = std::vector<std::string>;

// Each table of the core language is flattened into one text line per row and compared as a whole
// list, so a row that is missing, added, moved or changed in any printed column fails the test.
// Whoever adds a core type, command or call stack item kind must add its line here, at the
// position it has in the table.
TEST(CoreLanguageTable, RowsAreRegisteredInTheLanguagesOrder) {
  // Nothing is registered on this state after construction, so its type table shows just what the
  // constructor put there. Further down it also turns the type sets of the command rows into text.
  const GameState state;

  Lines types;
  for (int i = 0; i < state.TypeTable().Size(); ++i) {
    const GameTypeInfo& info = state.TypeTable().At(i);
    // A type without a create function gets " no create" at the end of its line. None of the
    // expected lines ends that way, so this also checks that each core type can be created. The IF
    // row, for example, reads "IF If Type if": type name, readable name, localized name.
    types.push_back(std::string(info.typeName.CStr()) + " " + info.readableName.CStr() + " " +
                    info.localizedName.CStr() + (info.create != nullptr ? "" : " no create"));
  }
  // INT32, INT64 and SCALAR share the readable name "Number", so only the type name and the
  // localized name tell them apart. The first nine localized names are string-table keys marked
  // with "@", the last seven are plain words.
  EXPECT_EQ(types, (Lines{"INT32 Number @STR_EVAL_TYPEINT32",
                          "INT64 Number @STR_EVAL_TYPEINT64",
                          "SCALAR Number @STR_EVAL_TYPESCALAR",
                          "BOOL Boolean @STR_EVAL_TYPEBOOL",
                          "ARRAY Array @STR_EVAL_TYPEARRAY",
                          "STRING String @STR_EVAL_TYPESTRING",
                          "NOTHING Nothing @STR_EVAL_TYPENOTHING",
                          "ANY Any @STR_EVAL_TYPEANY",
                          "NAMESPACE Namespace @STR_EVAL_TYPENAMESPACE",
                          "IF If Type if",
                          "WHILE While Type while",
                          "FOR for type for",
                          "SWITCH Switch Type switch",
                          "EXCEPTION Exception Type exception",
                          "WITH With Type with",
                          "CODE Code code"}));
  EXPECT_EQ(state.CoreTypeCount(), kCoreTypeCount);

  Lines functions;
  for (const UnaryOperatorInfo& row : CoreUnaryRows()) {
    // A set of several types prints as names joined by commas, in the order of the type table and
    // not of the command row: ARRAY is registered before STRING and STRING before CODE, hence
    // "ARRAY,STRING" for private and "STRING,CODE" for isNil.
    functions.push_back(std::string(row.name.CStr()) + " " +
                        state.GetTypeNames(row.argumentType).CStr() + " -> " +
                        state.GetTypeNames(row.resultType).CStr());
  }
  // A name that stands in two rows is overloaded by argument type: "+" takes a SCALAR or an ARRAY,
  // "for" a STRING or an ARRAY. Names are compared here with the capitals they have in the table,
  // as in waitUntil, while the control command tests look commands up by lower-case keys.
  EXPECT_EQ(functions,
            (Lines{"sin SCALAR -> SCALAR",         "random SCALAR -> SCALAR",
                   "cos SCALAR -> SCALAR",         "tg SCALAR -> SCALAR",
                   "tan SCALAR -> SCALAR",         "asin SCALAR -> SCALAR",
                   "acos SCALAR -> SCALAR",        "atg SCALAR -> SCALAR",
                   "atan SCALAR -> SCALAR",        "deg SCALAR -> SCALAR",
                   "rad SCALAR -> SCALAR",         "log SCALAR -> SCALAR",
                   "ln SCALAR -> SCALAR",          "exp SCALAR -> SCALAR",
                   "sqrt SCALAR -> SCALAR",        "abs SCALAR -> SCALAR",
                   "floor SCALAR -> SCALAR",       "ceil SCALAR -> SCALAR",
                   "round SCALAR -> SCALAR",       "finite SCALAR -> BOOL",
                   "+ SCALAR -> SCALAR",           "+ ARRAY -> ARRAY",
                   "- SCALAR -> SCALAR",           "~ INT32,INT64,SCALAR -> INT32,INT64,SCALAR",
                   "! BOOL -> BOOL",               "not BOOL -> BOOL",
                   "count ARRAY -> SCALAR",        "call CODE -> ANY",
                   "comment STRING -> NOTHING",    "private ARRAY,STRING -> NOTHING",
                   "if BOOL -> IF",                "while CODE -> WHILE",
                   "with NAMESPACE -> WITH",       "typeName ANY -> STRING",
                   "assert BOOL -> BOOL",          "echo STRING -> NOTHING",
                   "str ANY -> STRING",            "isNil STRING,CODE -> BOOL",
                   "supportInfo STRING -> ARRAY",  "for STRING -> FOR",
                   "for ARRAY -> FOR",             "switch ANY -> SWITCH",
                   "case ANY -> SWITCH",           "default CODE -> ANY",
                   "scopeName STRING -> NOTHING",  "breakTo STRING -> NOTHING",
                   "breakOut STRING -> NOTHING",   "try CODE -> EXCEPTION",
                   "throw ANY -> NOTHING",         "compile STRING -> CODE",
                   "waitUntil CODE -> NOTHING",    "parseNumber STRING -> SCALAR",
                   "toUpper STRING -> STRING",     "toLower STRING -> STRING",
                   "toArray STRING -> ARRAY",      "toString ARRAY -> STRING",
                   "scriptName STRING -> NOTHING", "ProfileStart STRING -> NOTHING",
                   "ProfileStop STRING -> NOTHING"}));

  Lines operators;
  for (const BinaryOperatorInfo& row : CoreBinaryRows()) {
    operators.push_back(std::string(state.GetTypeNames(row.leftType).CStr()) + " " +
                        row.name.CStr() + " " + state.GetTypeNames(row.rightType).CStr() + " " +
                        std::to_string(row.priority));
  }
  // The last number is the priority, and the higher one binds first. In "if (true) then {1} else
  // {2}" else (7) joins the two codes into an array before then (6) runs, which is why then has an
  // overload for ARRAY. From, to, step and do share priority 6, and each takes the FOR value on
  // its left, so the chain is worked from left to right.
  EXPECT_EQ(operators,
            (Lines{"SCALAR ^ SCALAR 12",
                   "SCALAR * SCALAR 10",
                   "SCALAR / SCALAR 10",
                   "SCALAR % SCALAR 10",
                   "SCALAR mod SCALAR 10",
                   "SCALAR atan2 SCALAR 10",
                   "SCALAR + SCALAR 9",
                   "SCALAR - SCALAR 9",
                   "INT32,INT64,SCALAR & INT32,INT64,SCALAR 4",
                   "INT32,INT64,SCALAR | INT32,INT64,SCALAR 3",
                   "INT32,INT64,SCALAR << INT32,INT64,SCALAR 8",
                   "INT32,INT64,SCALAR >> INT32,INT64,SCALAR 8",
                   "SCALAR >= SCALAR 5",
                   "SCALAR <= SCALAR 5",
                   "SCALAR > SCALAR 5",
                   "SCALAR < SCALAR 5",
                   "SCALAR == SCALAR 5",
                   "SCALAR != SCALAR 5",
                   "STRING == STRING 5",
                   "STRING != STRING 5",
                   "STRING + STRING 9",
                   "ARRAY + ARRAY 9",
                   "ARRAY - ARRAY 9",
                   "BOOL && BOOL 2",
                   "BOOL and BOOL 2",
                   "BOOL || BOOL 1",
                   "BOOL or BOOL 1",
                   "ARRAY select SCALAR 6",
                   "ARRAY select BOOL 6",
                   "ARRAY set ARRAY 6",
                   "ARRAY resize SCALAR 6",
                   "CODE count ARRAY 6",
                   "CODE forEach ARRAY 6",
                   "ANY in ARRAY 6",
                   "ARRAY find ANY 6",
                   "IF then CODE 6",
                   "IF then ARRAY 6",
                   "CODE else CODE 7",
                   "WHILE do CODE 6",
                   "WITH do CODE 6",
                   "IF exitWith CODE 6",
                   "ANY call CODE 6",
                   "FOR from SCALAR 6",
                   "FOR to SCALAR 6",
                   "FOR step SCALAR 6",
                   "FOR do CODE 6",
                   "SWITCH : CODE 6",
                   "SWITCH do CODE 6",
                   "EXCEPTION catch CODE 6",
                   "SCALAR min SCALAR 9",
                   "SCALAR max SCALAR 9",
                   "NAMESPACE setVariable ARRAY 6",
                   "NAMESPACE getVariable STRING 6",
                   "NAMESPACE getVariable ARRAY 6"}));

  Lines nulars;
  for (const NularOperatorInfo& row : CoreNularRows()) {
    nulars.push_back(std::string(row.name.CStr()) + " " + state.GetTypeNames(row.resultType).CStr());
  }
  // These commands take no operand, so a row has only a name and a result type.
  EXPECT_EQ(nulars, (Lines{"nil ANY", "true BOOL", "false BOOL", "pi SCALAR",
                           "disableSerialization NOTHING", "halt NOTHING"}));

  Lines kinds;
  for (const CallStackItemKind& kind : CoreCallStackItemKinds()) kinds.emplace_back(kind.name.CStr());
  EXPECT_EQ(kinds, (Lines{"simple", "data", "with", "repeat", "arrayCount", "arrayForEach",
                          "forBASIC", "forC", "switch", "try", "exitWith", "waitUntil",
                          "dataBool", "waitUntilNative"}));
  // The names just compared serve as lookup keys, which shows that the state knows each kind and
  // not only that the table lists it.
  for (const std::string& kind : kinds)
    EXPECT_NE(state.FindCallStackItemKind(kind.c_str()), nullptr) << kind;
}

TEST(CoreLanguageTable, ErrorCodesAndTheirStringTableKeys) {
  // The position in this list is the error code: TYPE is 20, NAMESPACE 21 and DIM 22, the numbers
  // scripts report as "error 20" and so on. A name inserted in the middle would renumber all those
  // after it.
  const Lines names = {"OK",
                       "GEN",
                       "EXPO",
                       "NUM",
                       "VAR",
                       "BAD_VAR",
                       "DIV_ZERO",
                       "TG90",
                       "OPENB",
                       "CLOSEB",
                       "OPEN_BRACKETS",
                       "CLOSE_BRACKETS",
                       "OPEN_BRACES",
                       "CLOSE_BRACES",
                       "EQU",
                       "SEMICOLON",
                       "QUOTE",
                       "SINGLE_QUOTE",
                       "OPER",
                       "LINE_LONG",
                       "TYPE",
                       "NAMESPACE",
                       "DIM",
                       "UNEXPECTED_CLOSEB",
                       "ASSERTATION_FAILED",
                       "HALT_FUNCTION",
                       "FOREIGN",
                       "SCOPE_NAME_DEFINED_TWICE",
                       "SCOPE_NOT_FOUND",
                       "INVALID_TRY_BLOCK",
                       "UNHANDLED_EXCEPTION",
                       "STACK OVERFLOW",
                       "HANDLED",
                       "ACCESS"};
  Lines table;
  // The table carries no count; a row with an empty name ends it, so that row must stay last.
  for (int row = 0; !EvalErrorNames[row].name.IsEmpty(); ++row) {
    // The value must equal the row index, without gaps or repeats.
    EXPECT_EQ(EvalErrorNames[row].value, row);
    table.emplace_back(EvalErrorNames[row].name.CStr());
  }
  EXPECT_EQ(table, names);

  // Each message is the string-table text under "STR_EVAL_" and the name.
  std::string texts = "\"LANGUAGE\",\"English\"\n";
  // The text differs for each name, so a code that fetched its neighbour's message would be
  // noticed. DIM gives the row "STR_EVAL_DIM","text of DIM". The key uses the name unchanged,
  // including the space in STACK OVERFLOW.
  for (const std::string& name : names) texts += "\"STR_EVAL_" + name + "\",\"text of " + name + "\"\n";
  QIStrStream in(texts.data(), static_cast<int32_t>(texts.size()));
  // The string tables are shared by the whole program, so this one is loaded under a name of its
  // own, by which it can be removed again.
  TheStringtables().Load("core_table_test", in, 1.0f, true, StringtableForm::Text);
  for (size_t code = 0; code < names.size(); ++code) {
    // EXPECT_EQ lets the loop go on after a mismatch; an ASSERT_EQ would leave the test at once
    // and skip the Unload below.
    EXPECT_EQ(EvalErrorMessage(static_cast<EvalError>(code), {}).CStr(), "text of " + names[code]);
  }
  TheStringtables().Unload("core_table_test");
}

}  // namespace

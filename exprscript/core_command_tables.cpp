/*
 * Builds the lists of core operators that an interpreter registers. The rows of the number, array,
 * string, variable and control groups are joined and then arranged by a list of places, each
 * naming a key and its operand types. Each operator list is built on the first call and kept in a
 * static vector, so later calls return a span over the same rows. Nulars come from one group and
 * keep its order, and the frame kinds are passed on as they are.
 */
#include "exprscript/core_command_tables.h"

#include <vector>

#include "exprscript/array_commands.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/control_commands.h"
#include "exprscript/number_commands.h"
#include "exprscript/string_commands.h"
#include "exprscript/variable_commands.h"

// Each list takes the rows of the groups whose handlers exist in the order
// in which the language registers them: the order decides which overload
// of a key is tried first and in which order help lists them. The
// interpreter registers the rows by reference, so the lists live for the
// whole process.

namespace {

// Copies the rows, so the result does not depend on the storage of the groups. The groups follow
// one another as given, and that order still counts later for rows that have no place.
template <typename Row>
std::vector<Row> JoinRows(std::initializer_list<std::span<const Row>> groups) {
  std::vector<Row> rows;
  for (const std::span<const Row> group : groups) rows.insert(rows.end(), group.begin(), group.end());
  return rows;
}

// Names a row by key and type because the key alone is not enough: unary + and for each stand
// twice in the list. The type is held by reference and must outlive the place.
struct UnaryPlace {
  const char* key;
  const GameType& argument;
};

// Both operand types are needed. The four do rows share GameCode on the right and differ on the
// left, while the two then rows differ only on the right.
struct BinaryPlace {
  const char* key;
  const GameType& left;
  const GameType& right;
};

bool Fits(const UnaryOperatorInfo& row, const UnaryPlace& place) {
  // The place's key is lowered first, so places can be written in mixed case, such as typeName;
  // the row's key must already be in lower case to match. When a row's operand type changes, its
  // place has to change too, or the row may move to the end of the list.
  return row.key == LowerCaseName(place.key) && row.argumentType == place.argument;
}

bool Fits(const BinaryOperatorInfo& row, const BinaryPlace& place) {
  return row.key == LowerCaseName(place.key) && row.leftType == place.left &&
         row.rightType == place.right;
}

// The rows in the order of the places; a row no place names follows them,
// so that a row added to a group is registered even before it has a place.
template <typename Row, typename Place>
std::vector<Row> InRegistrationOrder(std::vector<Row> rows, std::span<const Place> places) {
  std::vector<Row> ordered;
  // Marks the rows already placed, so that no row is put out twice even if two places are alike.
  std::vector<bool> taken(rows.size(), false);
  for (const Place& place : places) {
    // A place takes the first free row that fits and stops, so it adds one row at most. A place
    // that no row fits adds nothing and is no error. Rows A, B, C with places C, X, A give C, A,
    // and B follows from the loop below.
    for (size_t i = 0; i < rows.size(); ++i) {
      if (taken[i] || !Fits(rows[i], place)) continue;
      taken[i] = true;
      ordered.push_back(rows[i]);
      break;
    }
  }
  // The leftovers keep their joined order, and the result has exactly as many rows as the input.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!taken[i]) ordered.push_back(rows[i]);
  }
  return ordered;
}

}  // namespace

std::span<const UnaryOperatorInfo> CoreUnaryRows() {
  // Read from left to right and line by line. Moving an entry changes the registration order: for
  // with a string, for example, comes before for with an array.
  static const UnaryPlace places[] = {
      {"sin", GameScalar},          {"random", GameScalar},       {"cos", GameScalar},
      {"tg", GameScalar},           {"tan", GameScalar},          {"asin", GameScalar},
      {"acos", GameScalar},         {"atg", GameScalar},          {"atan", GameScalar},
      {"deg", GameScalar},          {"rad", GameScalar},          {"log", GameScalar},
      {"ln", GameScalar},           {"exp", GameScalar},          {"sqrt", GameScalar},
      {"abs", GameScalar},          {"floor", GameScalar},        {"ceil", GameScalar},
      {"round", GameScalar},        {"finite", GameScalar},       {"+", GameScalar},
      {"+", GameArray},             {"-", GameScalar},            {"~", GameNumeric},
      {"!", GameBool},              {"not", GameBool},            {"count", GameArray},
      {"call", GameCode},           {"comment", GameString},      {"private", GameStringOrArray},
      {"if", GameBool},             {"while", GameCode},          {"with", GameNamespace},
      {"typeName", GameAny},        {"assert", GameBool},         {"echo", GameString},
      {"str", GameAny},             {"isNil", GameCodeOrString},  {"supportInfo", GameString},
      {"for", GameString},          {"for", GameArray},           {"switch", GameAny},
      {"case", GameAny},            {"default", GameCode},        {"scopeName", GameString},
      {"breakTo", GameString},      {"breakOut", GameString},     {"try", GameCode},
      {"throw", GameAny},           {"compile", GameString},      {"waitUntil", GameCode},
      {"parseNumber", GameString},  {"toUpper", GameString},      {"toLower", GameString},
      {"toArray", GameString},      {"toString", GameArray},      {"scriptName", GameString},
      {"ProfileStart", GameString}, {"ProfileStop", GameString},
  };
  // Nothing may be added to this vector once it is built, since growth could move rows that
  // interpreters refer to.
  static const std::vector<UnaryOperatorInfo> rows = InRegistrationOrder(
      JoinRows({NumberUnaryRows(), ArrayUnaryRows(), StringUnaryRows(), VariableUnaryRows(),
                ControlUnaryRows()}),
      std::span<const UnaryPlace>(places));
  return rows;
}

std::span<const BinaryOperatorInfo> CoreBinaryRows() {
  // Entries with the same key need not be neighbours, only their relative order decides between
  // overloads: + comes for scalars first, then for strings, then for arrays.
  static const BinaryPlace places[] = {
      {"^", GameScalar, GameScalar},
      {"*", GameScalar, GameScalar},
      {"/", GameScalar, GameScalar},
      {"%", GameScalar, GameScalar},
      {"mod", GameScalar, GameScalar},
      {"atan2", GameScalar, GameScalar},
      {"+", GameScalar, GameScalar},
      {"-", GameScalar, GameScalar},
      {"&", GameNumeric, GameNumeric},
      {"|", GameNumeric, GameNumeric},
      {"<<", GameNumeric, GameNumeric},
      {">>", GameNumeric, GameNumeric},
      {">=", GameScalar, GameScalar},
      {"<=", GameScalar, GameScalar},
      {">", GameScalar, GameScalar},
      {"<", GameScalar, GameScalar},
      {"==", GameScalar, GameScalar},
      {"!=", GameScalar, GameScalar},
      {"==", GameString, GameString},
      {"!=", GameString, GameString},
      {"+", GameString, GameString},
      {"+", GameArray, GameArray},
      {"-", GameArray, GameArray},
      {"&&", GameBool, GameBool},
      {"and", GameBool, GameBool},
      {"||", GameBool, GameBool},
      {"or", GameBool, GameBool},
      {"select", GameArray, GameScalar},
      {"select", GameArray, GameBool},
      {"set", GameArray, GameArray},
      {"resize", GameArray, GameScalar},
      {"count", GameCode, GameArray},
      {"forEach", GameCode, GameArray},
      {"in", GameAny, GameArray},
      {"find", GameArray, GameAny},
      {"then", GameIf, GameCode},
      {"then", GameIf, GameArray},
      {"else", GameCode, GameCode},
      {"do", GameWhile, GameCode},
      {"do", GameWith, GameCode},
      {"exitWith", GameIf, GameCode},
      {"call", GameAny, GameCode},
      {"from", GameFor, GameScalar},
      {"to", GameFor, GameScalar},
      {"step", GameFor, GameScalar},
      {"do", GameFor, GameCode},
      {":", GameSwitch, GameCode},
      {"do", GameSwitch, GameCode},
      {"catch", GameException, GameCode},
      {"min", GameScalar, GameScalar},
      {"max", GameScalar, GameScalar},
      {"setVariable", GameNamespace, GameArray},
      {"getVariable", GameNamespace, GameString},
      {"getVariable", GameNamespace, GameArray},
  };
  static const std::vector<BinaryOperatorInfo> rows = InRegistrationOrder(
      JoinRows({NumberBinaryRows(), ArrayBinaryRows(), StringBinaryRows(), VariableBinaryRows(),
                ControlBinaryRows()}),
      std::span<const BinaryPlace>(places));
  return rows;
}

std::span<const NularOperatorInfo> CoreNularRows() {
  // A nular takes no operands, so there are no operand types to tell overloads apart and no places
  // are needed.
  static const std::vector<NularOperatorInfo> rows = JoinRows({ControlNularRows()});
  return rows;
}

std::span<const CallStackItemKind> CoreCallStackItemKinds() {
  return CoreCallStackItemKindList();
}

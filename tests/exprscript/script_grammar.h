#pragma once
// The command names and operator priorities the sample scripts use, for
// tests, benchmarks and fuzz targets of the compiler. Only names, types and
// priorities matter to the compiler; the handlers are left out.

#include <vector>

#include "exprscript/game_state.h"

inline void RegisterScriptGrammar(GameState& state) {
  struct Binary {
    const char* name;
    int priority;
  };
  static const std::vector<BinaryOperatorInfo> binaryRows = [] {
    static const Binary kBinary[] = {
        {"or", 1},
        {"||", 1},
        {"and", 2},
        {"&&", 2},
        {"|", 3},
        {"&", 4},
        {"==", 5},
        {"!=", 5},
        {">", 5},
        {"<", 5},
        {">=", 5},
        {"<=", 5},
        {"select", 6},
        {"set", 6},
        {"count", 6},
        {"forEach", 6},
        {"in", 6},
        {"then", 6},
        {"do", 6},
        {"exitWith", 6},
        {"call", 6},
        {"from", 6},
        {"to", 6},
        {"step", 6},
        {"catch", 6},
        {"spawn", 6},
        {":", 6},
        {"else", 7},
        {"<<", 8},
        {">>", 8},
        {"+", 9},
        {"-", 9},
        {"min", 9},
        {"max", 9},
        {"*", 10},
        {"/", 10},
        {"%", 10},
        {"mod", 10},
        {"atan2", 10},
        {"^", 12},
        // Rows of game tables that try other priorities for these keys.
        {"==", 6},
        {"/", 5},
        {">>", 5},
    };
    std::vector<BinaryOperatorInfo> rows;
    for (const Binary& row : kBinary) {
      rows.emplace_back(GameAny, row.name, row.priority, nullptr, GameAny, GameAny, "a", "b");
    }
    return rows;
  }();
  static const std::vector<UnaryOperatorInfo> unaryRows = [] {
    static const char* const kUnary[] = {
        "-",     "+",     "!",       "not",     "hint",      "str",     "count",
        "if",    "while", "for",     "switch",  "case",      "default", "try",
        "throw", "call",  "private", "compile", "waitUntil",
    };
    std::vector<UnaryOperatorInfo> rows;
    for (const char* name : kUnary) rows.emplace_back(GameAny, name, nullptr, GameAny, "a");
    return rows;
  }();
  state.NewOperators(binaryRows.data(), static_cast<int>(binaryRows.size()));
  state.NewFunctions(unaryRows.data(), static_cast<int>(unaryRows.size()));
}

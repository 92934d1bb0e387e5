#pragma once
// The error codes of an evaluation context and their names. The message of
// an error is the string-table text "STR_EVAL_" followed by the name.

#include <cstdint>

#include "core/strings/enum_name_table.h"

enum EvalError : int32_t {
  EvalOK = 0,
  EvalGen = 1,
  EvalExpo = 2,
  EvalNum = 3,
  EvalVar = 4,
  EvalBadVar = 5,
  EvalDivZero = 6,
  EvalTg90 = 7,
  EvalOpenB = 8,
  EvalCloseB = 9,
  EvalOpenBrackets = 10,
  EvalCloseBrackets = 11,
  EvalOpenBraces = 12,
  EvalCloseBraces = 13,
  EvalEqu = 14,
  EvalSemicolon = 15,
  EvalQuote = 16,
  EvalSingleQuote = 17,
  EvalOper = 18,
  EvalLineLong = 19,
  EvalType = 20,
  EvalNamespace = 21,
  EvalDim = 22,
  EvalUnexpectedCloseB = 23,
  EvalAssertationFailed = 24,
  EvalHaltFunction = 25,
  EvalForeign = 26,
  EvalScopeNameDefinedTwice = 27,
  EvalScopeNotFound = 28,
  EvalInvalidTryBlock = 29,
  EvalUnhandledException = 30,
  EvalStackOverflow = 31,
  EvalHandled = 32,
  EvalAccess = 33,
};

// (code, name) rows from 0 to 33, ended by a row with an empty name.
extern const EnumName EvalErrorNames[];

// The code's name; empty for a code without one.
const char* EvalErrorName(int32_t code);

#pragma once
// The error codes of an evaluation context and their names. The message of
// an error is the string-table text "STR_EVAL_" followed by the name.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"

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

// Messages never exceed this, terminator included.
constexpr size_t kEvalMessageBufferSize = 1024;

// One argument of an error message: a text or a number.
class EvalErrorArg {
 public:
  EvalErrorArg(const char* text) : text_(text != nullptr ? text : "") {}  // NOLINT
  EvalErrorArg(const RString& text) : text_(text.CStr()) {}              // NOLINT
  EvalErrorArg(int value) : isNumber_(true), number_(value) {}          // NOLINT
  EvalErrorArg(double value) : isNumber_(true), number_(value) {}       // NOLINT

  bool IsNumber() const { return isNumber_; }
  const char* Text() const { return text_; }
  double Number() const { return number_; }

 private:
  const char* text_ = "";
  bool isNumber_ = false;
  double number_ = 0.0;
};
using EvalErrorArgs = std::initializer_list<EvalErrorArg>;

// Formats a message printf-style from a format that comes from a string
// table: each conversion takes the next argument, converted to what the
// conversion expects; missing arguments read as empty text or 0. The
// result is cut to kEvalMessageBufferSize - 1 characters.
RString FormatEvalMessage(const char* format, EvalErrorArgs args);
// The localized "STR_EVAL_<name>" text of the code formatted with the
// arguments; without a text, the name followed by the arguments.
RString EvalErrorMessage(EvalError code, EvalErrorArgs args);

#pragma once
// The rows that define the language's commands and the entries of the
// interpreter's three command tables. Rows are static records registered by
// reference: unary commands (functions), binary operators and nulars. The
// interpreter reads a row's names, priority and handler; the compiler and
// the machine read its types.

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "exprscript/game_type.h"
#include "exprscript/game_value.h"

class GameState;

using UnaryFunction = GameValue (*)(GameState* state, const GameValue& operand);
using BinaryFunction = GameValue (*)(GameState* state, const GameValue& left,
                                     const GameValue& right);
using NularFunction = GameValue (*)(GameState* state);
// What a binary handler does for two numbers, on the numbers themselves: a
// number, or 1 and 0 for true and false when the row gives a truth value.
using NumberPairFunction = float (*)(GameState* state, float left, float right);
// What a binary handler whose right operand is an array of two does when
// that array is written as a literal: the same on the two elements, with no
// array made for them.
using ElementPairFunction = GameValue (*)(GameState* state, const GameValue& left,
                                          const GameValue& first, const GameValue& second);

// The texts every row carries for help and documentation.
struct CommandRowTexts {
  RString description;
  RString example;
  RString exampleResult;
  RString since;
  RString changed;
  RString category;
};

struct UnaryOperatorInfo {
  UnaryOperatorInfo(const GameType& resultType, const char* name, UnaryFunction handler,
                    const GameType& argumentType, const char* argumentName,
                    CommandRowTexts texts = {});

  RString name;  // as written in documentation
  RString key;   // the name in lower case
  UnaryFunction handler;
  GameType resultType;
  GameType argumentType;
  RString argumentName;
  CommandRowTexts texts;
};

struct BinaryOperatorInfo {
  BinaryOperatorInfo(const GameType& resultType, const char* name, int priority,
                     BinaryFunction handler, const GameType& leftType, const GameType& rightType,
                     const char* leftName, const char* rightName, CommandRowTexts texts = {});
  // A row of two numbers whose handler has the same behaviour on the
  // numbers themselves.
  BinaryOperatorInfo(const GameType& resultType, const char* name, int priority,
                     BinaryFunction handler, NumberPairFunction numbers,
                     const GameType& leftType, const GameType& rightType, const char* leftName,
                     const char* rightName);
  // A row whose right operand is an array of two, with the handler's
  // behaviour on a literal's two elements.
  BinaryOperatorInfo(const GameType& resultType, const char* name, int priority,
                     BinaryFunction handler, ElementPairFunction elementPair,
                     const GameType& leftType, const GameType& rightType, const char* leftName,
                     const char* rightName);

  RString name;
  RString key;
  int priority;
  BinaryFunction handler;
  // Set only on rows of two scalars: the machine calls it for two numbers
  // held in their handles instead of the handler.
  NumberPairFunction numbers = nullptr;
  bool numbersGiveTruth = false;
  // Set only on rows whose right operand is an array: the machine calls it
  // for a right operand written as a literal of two elements. It must run
  // no script code: its operands are read on the value stack in place.
  ElementPairFunction elementPair = nullptr;
  GameType resultType;
  GameType leftType;
  GameType rightType;
  RString leftName;
  RString rightName;
  CommandRowTexts texts;
};

struct NularOperatorInfo {
  NularOperatorInfo(const GameType& resultType, const char* name, NularFunction handler,
                    CommandRowTexts texts = {});

  RString name;
  RString key;
  NularFunction handler;
  GameType resultType;
  CommandRowTexts texts;
};

// A unary command: its overloads in registration order.
struct GameFunctions {
  const char* GetKey() const { return key.CStr(); }

  RString name;
  RString key;
  AutoArray<const UnaryOperatorInfo*> overloads;
};

// A binary operator: its overloads and the priority of the first row
// registered under its key.
struct GameOperators {
  const char* GetKey() const { return key.CStr(); }

  RString name;
  RString key;
  int priority = 0;
  AutoArray<const BinaryOperatorInfo*> overloads;
};

// A nular: one row per key.
struct GameNular {
  const char* GetKey() const { return row->key.CStr(); }

  const NularOperatorInfo* row = nullptr;
};

// The lower-case form of a command or variable name (ASCII letters only).
RString LowerCaseName(const char* name);

/*
 * Builds the rows that describe script commands. Each constructor stores the name as written and
 * also a lower-case key derived from it. The two binary forms with a shortcut handler first run
 * the general binary constructor and then add their shortcut, so a row gets at most one of the two
 * here.
 */
#include "exprscript/game_functions.h"

#include <utility>

// Lowers its own RString made from the name, so a row keeps the original spelling beside the key:
// "Count" gives the key "count".
RString LowerCaseName(const char* name) {
  RString lower(name);
  lower.Lower();
  return lower;
}

// Inside the initializers, name means the parameter, not the member, so the key does not depend on
// which member is initialized first.
UnaryOperatorInfo::UnaryOperatorInfo(const GameType& resultType, const char* name,
                                     UnaryFunction handler, const GameType& argumentType,
                                     const char* argumentName, CommandRowTexts texts)
    : name(name),
      key(LowerCaseName(name)),
      handler(handler),
      resultType(resultType),
      argumentType(argumentType),
      argumentName(argumentName),
      texts(std::move(texts)) {}

// Leaves numbers and elementPair null, which marks a row that has only its general handler.
BinaryOperatorInfo::BinaryOperatorInfo(const GameType& resultType, const char* name, int priority,
                                       BinaryFunction handler, const GameType& leftType,
                                       const GameType& rightType, const char* leftName,
                                       const char* rightName, CommandRowTexts texts)
    : name(name),
      key(LowerCaseName(name)),
      priority(priority),
      handler(handler),
      resultType(resultType),
      leftType(leftType),
      rightType(rightType),
      leftName(leftName),
      rightName(rightName),
      texts(std::move(texts)) {}

BinaryOperatorInfo::BinaryOperatorInfo(const GameType& resultType, const char* name, int priority,
                                       BinaryFunction handler, NumberPairFunction numbers,
                                       const GameType& leftType, const GameType& rightType,
                                       const char* leftName, const char* rightName)
    : BinaryOperatorInfo(resultType, name, priority, handler, leftType, rightType, leftName,
                         rightName) {
  // A delegating constructor cannot initialize members in its list, so the shortcut is assigned
  // here; this-> is needed because the parameter hides the member.
  this->numbers = numbers;
  // Derived from the result type, so the two cannot disagree: with GameBool a returned 1 stands
  // for true, with GameScalar it stays the number 1.
  numbersGiveTruth = resultType == GameBool;
}

BinaryOperatorInfo::BinaryOperatorInfo(const GameType& resultType, const char* name, int priority,
                                       BinaryFunction handler, ElementPairFunction elementPair,
                                       const GameType& leftType, const GameType& rightType,
                                       const char* leftName, const char* rightName)
    : BinaryOperatorInfo(resultType, name, priority, handler, leftType, rightType, leftName,
                         rightName) {
  this->elementPair = elementPair;
}

NularOperatorInfo::NularOperatorInfo(const GameType& resultType, const char* name,
                                     NularFunction handler, CommandRowTexts texts)
    : name(name),
      key(LowerCaseName(name)),
      handler(handler),
      resultType(resultType),
      texts(std::move(texts)) {}

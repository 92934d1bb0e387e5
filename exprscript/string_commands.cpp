#include "exprscript/string_commands.h"

#include <cmath>
#include <string>

#include "core/strings/c_string.h"
#include "exprscript/game_state.h"
#include "exprscript/utf16_text.h"

namespace {

constexpr uint16_t kReplacementUnit = 0xFFFD;

GameValue Concat(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(RString::Concat(left.GetString().CStr(), right.GetString().CStr()));
}

GameValue TextEqual(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(StrICmp(left.GetString().CStr(), right.GetString().CStr()) == 0);
}

GameValue TextNotEqual(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(StrICmp(left.GetString().CStr(), right.GetString().CStr()) != 0);
}

GameValue MapTextCase(const GameValue& text, LetterCase target) {
  const RString source = text.GetString();
  std::vector<uint16_t> units = Utf8ToUtf16({source.CStr(), source.GetLength()});
  MapCase(units, target);
  return GameValue(RString(Utf16ToUtf8(units).c_str()));
}

GameValue ToUpper(GameState*, const GameValue& text) {
  return MapTextCase(text, LetterCase::kUpper);
}

GameValue ToLower(GameState*, const GameValue& text) {
  return MapTextCase(text, LetterCase::kLower);
}

GameValue ToArray(GameState*, const GameValue& text) {
  const RString source = text.GetString();
  const std::vector<uint16_t> units = Utf8ToUtf16({source.CStr(), source.GetLength()});
  GameArrayType elements;
  elements.Reserve(static_cast<int>(units.size()), static_cast<int>(units.size()));
  for (const uint16_t unit : units) elements.Add(GameValue(static_cast<float>(unit)));
  return GameValue(elements);
}

// Numbers from scripts: anything that is not a 16-bit code unit becomes the
// replacement character rather than a truncated unit.
uint16_t CodeUnit(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (!(rounded >= 0.0 && rounded <= 65535.0)) return kReplacementUnit;
  return static_cast<uint16_t>(rounded);
}

GameValue ToString(GameState*, const GameValue& array) {
  const GameArrayType& elements = array.GetArray();
  std::vector<uint16_t> units;
  units.reserve(static_cast<size_t>(elements.Size()));
  for (const GameValue& element : elements) units.push_back(CodeUnit(element.GetScalar()));
  return GameValue(RString(Utf16ToUtf8(units).c_str()));
}

}  // namespace

std::span<const UnaryOperatorInfo> StringUnaryRows() {
  static const UnaryOperatorInfo rows[] = {
      {GameString, "toUpper", ToUpper, GameString, "string"},
      {GameString, "toLower", ToLower, GameString, "string"},
      {GameArray, "toArray", ToArray, GameString, "string"},
      {GameString, "toString", ToString, GameArray, "array"},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> StringBinaryRows() {
  static const BinaryOperatorInfo rows[] = {
      {GameString, "+", 9, Concat, GameString, GameString, "a", "b"},
      {GameBool, "==", 5, TextEqual, GameString, GameString, "a", "b"},
      {GameBool, "!=", 5, TextNotEqual, GameString, GameString, "a", "b"},
  };
  return rows;
}

/*
 * Implements the string commands as handlers that take and return GameValue, and lists them in two
 * tables that pair each name with its handler and operand types. Concatenation and comparison work
 * directly on the bytes, while case mapping and the array conversions go through UTF-16 code
 * units. Handlers whose result would be too long record an error on the interpreter and return an
 * empty string.
 */
#include "exprscript/string_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/strings/c_string.h"
#include "exprscript/game_state.h"
#include "exprscript/nested_arrays.h"
#include "exprscript/utf16_text.h"

namespace {

constexpr uint16_t kReplacementUnit = 0xFFFD;

// A string that would pass kMaxStringLength is GEN and an empty string.
GameValue Concat(GameState* state, const GameValue& left, const GameValue& right) {
  const RString first = left.GetString();
  const RString second = right.GetString();
  const size_t firstLength = first.GetLength();
  const size_t secondLength = second.GetLength();
  // Checked before the buffer is requested, so an oversized result costs no allocation.
  if (firstLength + secondLength > kMaxStringLength) {
    state->SetError(EvalGen);
    return GameValue(RString());
  }
  RString joined;
  // The copies are skipped when no buffer is given; joined is then returned as it stands.
  if (char* const text = joined.CreateBuffer(firstLength + secondLength)) {
    std::memcpy(text, first.CStr(), firstLength);
    std::memcpy(text + firstLength, second.CStr(), secondLength);
  }
  return GameValue(joined);
}

GameValue TextEqual(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(StrICmp(left.GetString().CStr(), right.GetString().CStr()) == 0);
}

GameValue TextNotEqual(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(StrICmp(left.GetString().CStr(), right.GetString().CStr()) != 0);
}

// Mapped letters may take more bytes than the originals: a result beyond
// kMaxStringLength is GEN and an empty string.
GameValue MapTextCase(GameState* state, const GameValue& text, LetterCase target) {
  // The trip through UTF-16 changes more than letters: each malformed UTF-8 byte comes back as
  // U+FFFD, which takes three bytes, so even a text without letters can grow.
  const RString source = text.GetString();
  std::vector<uint16_t> units = Utf8ToUtf16({source.CStr(), source.GetLength()});
  MapCase(units, target);
  const std::string mapped = Utf16ToUtf8(units);
  if (mapped.size() > kMaxStringLength) {
    state->SetError(EvalGen);
    return GameValue(RString());
  }
  return GameValue(RString(mapped.c_str()));
}

GameValue ToUpper(GameState* state, const GameValue& text) {
  return MapTextCase(state, text, LetterCase::kUpper);
}

GameValue ToLower(GameState* state, const GameValue& text) {
  return MapTextCase(state, text, LetterCase::kLower);
}

// One element is made per code unit, not per character: U+1F600 gives two, 55357 and 56832. A
// float holds each 16-bit value exactly.
GameValue ToArray(GameState*, const GameValue& text) {
  const RString source = text.GetString();
  const std::vector<uint16_t> units = Utf8ToUtf16({source.CStr(), source.GetLength()});
  GameArrayType elements;
  elements.Reserve(static_cast<int>(units.size()), static_cast<int>(units.size()));
  for (const uint16_t unit : units) elements.Add(GameValue(static_cast<float>(unit)));
  return GameValue(std::move(elements));
}

// Numbers from scripts: anything that is not a 16-bit code unit becomes the
// replacement character rather than a truncated unit.
uint16_t CodeUnit(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value));
  // Written as a negated range test so that NaN, for which both comparisons are false, is replaced
  // too. It must precede the cast, which is undefined for values outside the target range. 65
  // passes as it is, while 70000 and -1 become 65533.
  if (!(rounded >= 0.0 && rounded <= 65535.0)) return kReplacementUnit;
  return static_cast<uint16_t>(rounded);
}

// The reverse of ToArray: [72, 105] gives "Hi". Two neighbouring elements that form a surrogate
// pair join into one character, and a lone half becomes U+FFFD.
GameValue ToString(GameState*, const GameValue& array) {
  const GameArrayType& elements = array.GetArray();
  std::vector<uint16_t> units;
  units.reserve(static_cast<size_t>(elements.Size()));
  for (const GameValue& element : elements) units.push_back(CodeUnit(element.GetScalar()));
  return GameValue(RString(Utf16ToUtf8(units).c_str()));
}

}  // namespace

std::span<const UnaryOperatorInfo> StringUnaryRows() {
  // Static because the returned span only refers to the rows, which must outlive the call.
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

// The game's text commands on arbitrary texts and numbers, each checked
// against a plain model of what it must answer: format (placeholders,
// "%%", lone "%", the 4,095-character cut), substr (any start and length,
// including negative, huge and not-a-number ones) and strstr. The first
// byte picks the command; the rest is split at zero bytes into the
// command's texts, and numbers are read from the pieces' first four bytes.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/string_commands.h"
#include "exprscript/game_state.h"
#include "fuzz/support/fuzz_entry.h"

namespace text_commands_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The result holds at least one piece, even for no bytes, so callers may read pieces[0] unchecked.
// Neighbouring zero bytes give empty pieces: 'a', 0, 0, 'b' becomes "a", "", "b". No piece
// contains a zero byte, so passing one on through c_str() keeps it whole.
std::vector<std::string> Pieces(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  return pieces;
}

// Bytes a short piece lacks stay zero, and an empty piece gives 0. Four bytes of 0xFF give a NaN.
float NumberOf(const std::string& piece) {
  float number = 0.0f;
  std::memcpy(&number, piece.data(), std::min(piece.size(), sizeof number));
  return number;
}

std::string Text(const GameValue& value) {
  Check(value.GetType() == GameString);
  const RString text = value.GetString();
  return std::string(text.CStr(), text.GetLength());
}

// An argument: a text, or a number when the piece starts with '#'.
GameValue Argument(const std::string& piece) {
  if (!piece.empty() && piece[0] == '#') return GameValue(NumberOf(piece.substr(1)));
  return GameValue(piece.c_str());
}

std::string ArgumentModel(const GameValue& argument) {
  if (argument.GetType() == GameString) return argument.GetString().CStr();
  return argument.GetText().CStr();
}

// The format is item 0, so a placeholder's number is directly its argument's index: %1 takes
// items[1].
void CheckFormat(GameState& state, const std::vector<std::string>& pieces) {
  GameArrayType items;
  items.Add(GameValue(pieces[0].c_str()));
  for (size_t i = 1; i < pieces.size(); ++i) items.Add(Argument(pieces[i]));
  const std::string made = Text(FormatText(&state, GameValue(items)));
  std::string model;
  const std::string& format = pieces[0];
  for (size_t at = 0; at < format.size();) {
    if (format[at] != '%') {
      model.push_back(format[at++]);
      continue;
    }
    ++at;
    if (at < format.size() && format[at] == '%') {
      model.push_back('%');
      ++at;
      continue;
    }
    size_t digits = at;
    while (digits < format.size() && format[digits] >= '0' && format[digits] <= '9') ++digits;
    // A lone percent sign is dropped and the character after it is then copied as usual: "%a"
    // gives "a".
    if (digits == at) continue;
    size_t index = 0;
    // The whole run of digits is one number, so "%12" means argument 12. The cap after each digit
    // keeps a long run from overflowing, and is far above any item count.
    for (; at < digits; ++at) index = std::min<size_t>(index * 10 + (format[at] - '0'), 1u << 30);
    // %0 and numbers past the last argument add nothing, though their digits are consumed: with
    // two arguments, "%3" vanishes.
    if (index == 0 || index >= static_cast<size_t>(items.Size())) continue;
    model += ArgumentModel(items[static_cast<int>(index)]);
  }
  // The cut comes after all substitution, so it can fall inside an argument's text.
  if (model.size() > kFormatCapacity) model.resize(kFormatCapacity);
  Check(made == model);
}

void CheckPart(GameState& state, const std::vector<std::string>& pieces) {
  const std::string whole = pieces[0];
  const float from = pieces.size() > 1 ? NumberOf(pieces[1]) : 0.0f;
  const float count = pieces.size() > 2 ? NumberOf(pieces[2]) : 0.0f;
  GameArrayType range;
  range.Add(GameValue(from));
  range.Add(GameValue(count));
  const std::string made = Text(TextPart(&state, GameValue(whole.c_str()), GameValue(range)));
  const double length = static_cast<double>(whole.size());
  // NaN is tested first because std::clamp would pass it through, and converting it to size_t is
  // undefined. For length 5, -0.5 gives 0, 2.9 gives 2 and 1e30 gives 5.
  const auto clamp = [length](double value) {
    return std::isnan(value) ? 0.0 : std::clamp(std::trunc(value), 0.0, length);
  };
  const double start = clamp(from);
  const double wanted = std::trunc(static_cast<double>(count));
  std::string model;
  // A NaN count fails this test too, so the model stays empty; a count of 0.9 truncates to 0 and
  // does the same.
  if (wanted > 0.0) {
    // The end is counted from the clamped start: "abcde" from -2 for 3 gives "abc", and from 3.7
    // for 10 gives "de". It is never below the start, so the subtraction cannot wrap.
    const double end = clamp(start + wanted);
    model = whole.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  }
  Check(made == model);
}

void CheckFind(GameState& state, const std::vector<std::string>& pieces) {
  const std::string needle = pieces[0];
  const std::string haystack = pieces.size() > 1 ? pieces[1] : std::string();
  const float at =
      TextFind(&state, GameValue(needle.c_str()), GameValue(haystack.c_str())).GetScalar();
  const size_t found = haystack.find(needle);
  // An empty haystack must answer -1 even for an empty needle, where std::string::find returns 0.
  Check(at == (haystack.empty() || found == std::string::npos ? -1.0f
                                                               : static_cast<float>(found)));
  Check(TextLength(&state, GameValue(haystack.c_str())).GetScalar() ==
        static_cast<float>(haystack.size()));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(text_commands_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  // This bound also keeps every length and position below 2^24, where a float holds integers
  // exactly, so CheckFind can compare with ==.
  if (size < 1 || size > (1u << 16)) return 0;
  SetLogsSilenced(true);
  // One state serves all inputs and is never deleted.
  static GameState* const state = new GameState();
  const std::vector<std::string> pieces = Pieces(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckFormat(*state, pieces);
      break;
    case 1:
      CheckPart(*state, pieces);
      break;
    default:
      CheckFind(*state, pieces);
      break;
  }
  return 0;
}

}  // namespace text_commands_fuzz

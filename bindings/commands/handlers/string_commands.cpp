/*
 * Builds, looks up, measures, searches and cuts texts for scripts, each call working only from its
 * operands and the services it asks. Formatting gathers its output in a fixed buffer on the stack;
 * both preprocessor commands run through one helper and differ by a flag; the cut that takes an
 * array hands its two elements to the cut that takes a pair. A refused or failing operand ends in
 * a neutral value rather than an error.
 */
#include "bindings/commands/handlers/string_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "banks/preprocessor/file_preprocessor.h"
#include "banks/preprocessor/preprocessor_defines.h"
#include "banks/stringtable/stringtable_set.h"
#include "banks/streams/output_stream.h"
#include "bindings/commands/values/script_world_switches.h"
#include "exprscript/script_file_search.h"

namespace {

// Appends to a fixed buffer until it is full; says when it is.
class FormatOutput {
 public:
  // length_ never exceeds kFormatCapacity; both Append forms keep to that, and the subtraction in
  // the second one depends on it.
  bool Full() const { return length_ >= kFormatCapacity; }
  void Append(char c) {
    if (!Full()) buffer_[length_++] = c;
  }
  void Append(const char* text, size_t length) {
    // Takes only what still fits: with 4090 bytes stored, a text of 10 adds its first 5.
    const size_t taken = std::min(length, kFormatCapacity - length_);
    std::memcpy(buffer_ + length_, text, taken);
    length_ += taken;
  }
  GameValue Result() {
    // The buffer has one byte beyond the capacity, so the terminator fits even when the text is
    // full.
    buffer_[length_] = 0;
    return GameValue(static_cast<const char*>(buffer_));
  }

 private:
  char buffer_[kFormatCapacity + 1];
  size_t length_ = 0;
};

// The text of a string operand, read in place (the rows pass only strings;
// anything else reads as "").
const RString& TextOf(const GameValue& value) {
  // Static because a reference to it is returned. In the other case the reference points to the
  // operand's own text and must not outlive it.
  static const RString kNoText;
  const RString* const text = value.GetStringText();
  return text != nullptr ? *text : kNoText;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A non-empty string is taken as it stands; numbers, arrays and nil values go through GetText.
RString ArgumentText(const GameValue& argument) {
  if (argument.GetType() == GameString && !argument.IsNilOrEmpty()) return argument.GetString();
  return argument.GetText();
}

GameValue Preprocess(const GameValue& name, bool lineMarkers) {
  const RString requested = name.GetString();
  // The name is tested before the search sees it, and the search result before the preprocessor
  // runs. All these failures give the same empty text.
  if (requested.IsEmpty() || !IsRelativeScriptName(requested.CStr())) return GameValue("");
  const RString file = TheScriptFileSearch().FindScriptFile(requested.CStr());
  if (file.IsEmpty()) return GameValue("");
  PreprocessorDefines defines;
  defines.lineDirectives = lineMarkers;
  FilePreprocessor preprocessor(&defines);
  QOStrStream out;
  if (!preprocessor.Process(out, file.CStr())) return GameValue("");
  RString text;
  if (out.GetTotal() > 0) text.AssignChars(out.GetData(), out.GetTotal());
  return GameValue(text);
}

}  // namespace

GameValue FormatText(GameState*, const GameValue& array) {
  const GameArrayType& items = array.GetArray();
  if (items.Size() == 0 || items[0].GetType() != GameString || items[0].IsNilOrEmpty())
    return GameValue("");
  const RString format = items[0].GetString();
  FormatOutput output;
  for (const char* at = format.CStr(); *at != 0 && !output.Full();) {
    if (*at != '%') {
      output.Append(*at++);
      continue;
    }
    ++at;
    if (*at == '%') {
      output.Append('%');
      ++at;
      continue;
    }
    if (!IsDigit(*at)) continue;  // a lone "%" is dropped
    // All the digits; a number too large for any array names nothing.
    size_t index = 0;
    // Reads every digit, so "%12" is argument 12, not argument 1 followed by a 2. The cap keeps
    // index * 10 + 9 from overflowing however many digits follow.
    for (; IsDigit(*at); ++at) index = std::min<size_t>(index * 10 + (*at - '0'), SIZE_MAX / 20);
    // Item 0 is the format itself, so "%0" adds nothing. The upper test also guarantees that the
    // cast to int below fits.
    if (index == 0 || index >= static_cast<size_t>(items.Size())) continue;
    const RString text = ArgumentText(items[static_cast<int>(index)]);
    output.Append(text.CStr(), text.GetLength());
  }
  return output.Result();
}

GameValue LocalizeText(GameState*, const GameValue& name) {
  const RString key = name.GetString();
  if (key.IsEmpty()) return GameValue("");
  if (key.CStr()[0] == '@') {
    const RString text = FindLocalizedText(key.CStr() + 1);
    // When the lookup without the "@" finds nothing, the full name, "@" included, is tried below.
    if (!text.IsEmpty()) return GameValue(text);
  }
  return GameValue(LocalizeStringByName(key.CStr()));
}

GameValue IsLocalizedText(GameState*, const GameValue& name) {
  const RString key = name.GetString();
  if (key.IsEmpty()) return GameValue(false);
  // A name with "@" is settled by this one lookup; the full name is not tried afterwards as it is
  // in LocalizeText.
  if (key.CStr()[0] == '@') return GameValue(!FindLocalizedText(key.CStr() + 1).IsEmpty());
  return GameValue(IsLocalized(key.CStr()));
}

GameValue PreprocessScriptFile(GameState*, const GameValue& name) {
  return Preprocess(name, false);
}

GameValue PreprocessScriptFileLineNumbers(GameState*, const GameValue& name) {
  return Preprocess(name, true);
}

GameValue TextLength(GameState*, const GameValue& text) {
  return GameValue(static_cast<float>(TextOf(text).GetLength()));
}

GameValue TextFind(GameState*, const GameValue& needle, const GameValue& text) {
  const RString& in = TextOf(text);
  // An empty text gives -1 even for an empty needle, while in any other text an empty needle is
  // found at 0.
  if (in.IsEmpty()) return GameValue(-1.0f);
  const std::string_view haystack(in.CStr(), in.GetLength());
  const RString& what = TextOf(needle);
  const size_t at = haystack.find(std::string_view(what.CStr(), what.GetLength()));
  return GameValue(at == std::string_view::npos ? -1.0f : static_cast<float>(at));
}

GameValue TextPart(GameState* state, const GameValue& text, const GameValue& range) {
  const GameArrayType& bounds = range.GetArray();
  if (bounds.Size() != 2) return GameValue();
  return TextPartOfPair(state, text, bounds[0], bounds[1]);
}

GameValue TextPartOfPair(GameState*, const GameValue& text, const GameValue& from,
                         const GameValue& length) {
  if (from.GetType() != GameScalar || length.GetType() != GameScalar) return GameValue();
  const RString& whole = TextOf(text);
  const double size = static_cast<double>(whole.GetLength());
  // Truncated toward zero, then held inside the text; a NaN counts as 0.
  const auto clamp = [size](double value) {
    return std::isnan(value) ? 0.0 : std::clamp(std::trunc(value), 0.0, size);
  };
  // For "abcdef", [2, 3] gives start 2 and end 5, thus "cde"; [4, 10] stops at 6 and gives "ef";
  // [-2, 3] starts at 0 and still takes three bytes, "abc".
  const double start = clamp(from.GetScalar());
  const double count = std::trunc(static_cast<double>(length.GetScalar()));
  // Written as a negation so that a NaN length also ends here. A length of 0.9 was truncated to 0
  // and gives the empty text too.
  if (!(count > 0.0)) return GameValue("");
  const double end = clamp(start + count);
  // A range that covers everything returns the operand's text without cutting a new one.
  if (start == 0.0 && end == size) return GameValue(whole);
  RString part;
  part.AssignChars(whole.CStr() + static_cast<size_t>(start), static_cast<size_t>(end - start));
  return GameValue(part);
}

GameValue TypeSize(GameState*, const GameValue& typeName) {
  const RString name = typeName.GetString();
  if (name.IsEmpty()) return GameValue(0.0f);
  return GameValue(TheScriptTypeSizes().SizeOf(name.CStr()));
}

/*
 * Turns an evaluation error code into text for the user. EvalErrorMessage finds the code's name,
 * builds a string-table key from it and hands the localized format to FormatEvalMessage, or joins
 * the name and the arguments itself when there is no text. Both write through MessageWriter, a
 * fixed buffer that cuts what does not fit, so long arguments shorten a message instead of
 * overrunning it. Arguments hold bare pointers to their texts, which must therefore outlive the
 * call.
 */
#include "exprscript/eval_error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"

// The names are also the suffixes of string-table keys, so renaming one changes which text is
// found. The empty name of the last row ends the search; new rows go before it.
const EnumName EvalErrorNames[] = {
    {EvalOK, "OK"},
    {EvalGen, "GEN"},
    {EvalExpo, "EXPO"},
    {EvalNum, "NUM"},
    {EvalVar, "VAR"},
    {EvalBadVar, "BAD_VAR"},
    {EvalDivZero, "DIV_ZERO"},
    {EvalTg90, "TG90"},
    {EvalOpenB, "OPENB"},
    {EvalCloseB, "CLOSEB"},
    {EvalOpenBrackets, "OPEN_BRACKETS"},
    {EvalCloseBrackets, "CLOSE_BRACKETS"},
    {EvalOpenBraces, "OPEN_BRACES"},
    {EvalCloseBraces, "CLOSE_BRACES"},
    {EvalEqu, "EQU"},
    {EvalSemicolon, "SEMICOLON"},
    {EvalQuote, "QUOTE"},
    {EvalSingleQuote, "SINGLE_QUOTE"},
    {EvalOper, "OPER"},
    {EvalLineLong, "LINE_LONG"},
    {EvalType, "TYPE"},
    {EvalNamespace, "NAMESPACE"},
    {EvalDim, "DIM"},
    {EvalUnexpectedCloseB, "UNEXPECTED_CLOSEB"},
    {EvalAssertationFailed, "ASSERTATION_FAILED"},
    {EvalHaltFunction, "HALT_FUNCTION"},
    {EvalForeign, "FOREIGN"},
    {EvalScopeNameDefinedTwice, "SCOPE_NAME_DEFINED_TWICE"},
    {EvalScopeNotFound, "SCOPE_NOT_FOUND"},
    {EvalInvalidTryBlock, "INVALID_TRY_BLOCK"},
    {EvalUnhandledException, "UNHANDLED_EXCEPTION"},
    {EvalStackOverflow, "STACK OVERFLOW"},
    {EvalHandled, "HANDLED"},
    {EvalAccess, "ACCESS"},
    {0, ""},
};

const char* EvalErrorName(int32_t code) {
  for (const EnumName* row = EvalErrorNames; !row->name.IsEmpty(); ++row) {
    if (row->value == code) return row->name.CStr();
  }
  return "";
}

namespace {

// Collects a message in place. length_ stays at or below kEvalMessageBufferSize - 1, which leaves
// a byte for the terminator that Text writes.
class MessageWriter {
 public:
  void Append(const char* text, size_t length) {
    // With 1020 characters held, room is 1023 - 1020 = 3, so a ten-character text adds its first
    // three.
    const size_t room = kEvalMessageBufferSize - 1 - length_;
    if (length > room) length = room;
    std::memcpy(buffer_ + length_, text, length);
    length_ += length;
  }
  void Append(const char* text) { Append(text, std::strlen(text)); }
  // One conversion with its flags, width and precision, through snprintf
  // with a directive this code built, never the table's text itself.
  template <typename Value>
  void AppendFormatted(const char* directive, Value value) {
    char piece[kEvalMessageBufferSize];
    // The directive holds one conversion of Value's kind, built above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(piece, sizeof piece, directive, value);
#pragma GCC diagnostic pop
    // snprintf returns the length the whole text would have had, so a result of 2000 is reduced to
    // the 1023 characters really in piece. A negative result means failure and adds nothing.
    if (written > 0) Append(piece, std::min(static_cast<size_t>(written), sizeof piece - 1));
  }
  RString Text() {
    buffer_[length_] = 0;
    return buffer_;
  }

 private:
  char buffer_[kEvalMessageBufferSize];
  size_t length_ = 0;
};

// '0' counts as a flag, so flags must be read before the width: in "%05d" the 0 is a flag and the
// 5 is the width.
bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// Length modifiers in the table's text are skipped, because the type passed to snprintf is chosen
// here and not by the format.
bool IsLengthModifier(char c) {
  return c == 'h' || c == 'l' || c == 'L' || c == 'z' || c == 'j' || c == 't' || c == 'q';
}

}  // namespace

RString FormatEvalMessage(const char* format, EvalErrorArgs args) {
  MessageWriter writer;
  const EvalErrorArg* next = args.begin();
  const EvalErrorArg kMissing("");
  const char* p = format;
  while (*p != 0) {
    const char* const percent = std::strchr(p, '%');
    if (percent == nullptr) {
      writer.Append(p);
      break;
    }
    writer.Append(p, static_cast<size_t>(percent - p));
    p = percent + 1;
    if (*p == '%') {
      writer.Append("%", 1);
      ++p;
      continue;
    }
    // The directive keeps: flags, a width and a precision of at most
    // three digits each ("*" is not taken from the arguments).
    char directive[16] = "%";
    // The longest directive fills the 16 bytes exactly: percent sign, five flags, three width
    // digits, a point, three precision digits, 'l', the conversion and the terminator. Allowing
    // more of any part needs a larger array.
    size_t length = 1;
    while (IsFlag(*p) && length < 6) directive[length++] = *p++;
    for (int digits = 0; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++p) {
      // Further digits are read but dropped, so "%12345d" is formatted with width 123.
      if (digits++ < 3) directive[length++] = *p;
    }
    if (*p == '.') {
      directive[length++] = *p++;
      for (int digits = 0; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++p) {
        if (digits++ < 3) directive[length++] = *p;
      }
    }
    while (IsLengthModifier(*p)) ++p;
    const char conversion = *p;
    // A format that ends inside a directive loses that directive: "abc %5" gives "abc ".
    if (conversion == 0) break;
    ++p;
    const EvalErrorArg& arg = next != args.end() ? *next++ : kMissing;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'c': {
        directive[length++] = 'l';
        directive[length++] = conversion == 'c' ? 'd' : conversion;
        directive[length] = 0;
        // A text argument is parsed as a number, and one that does not start with a number gives
        // 0. The range test comes before the cast because casting an out-of-range double is
        // undefined; NaN fails both comparisons and also gives 0.
        const double number = arg.IsNumber() ? arg.Number() : std::atof(arg.Text());
        const long value = number >= -2147483648.0 && number <= 2147483647.0
                               ? static_cast<long>(number)
                               : 0;
        writer.AppendFormatted(directive, value);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        directive[length++] = conversion;
        directive[length] = 0;
        writer.AppendFormatted(directive, arg.IsNumber() ? arg.Number() : std::atof(arg.Text()));
        break;
      default: {
        // Text: "%s" and anything the message cannot mean otherwise.
        directive[length++] = 's';
        directive[length] = 0;
        if (arg.IsNumber()) {
          char number[64];
          // A number shown as text is first written with "%g", so 2.5 reads "2.5", and then takes
          // the directive's width and precision like any other text.
          std::snprintf(number, sizeof number, "%g", arg.Number());
          writer.AppendFormatted(directive, static_cast<const char*>(number));
        } else {
          writer.AppendFormatted(directive, arg.Text());
        }
        break;
      }
    }
  }
  return writer.Text();
}

RString EvalErrorMessage(EvalError code, EvalErrorArgs args) {
  // EvalDivZero gives the key "STR_EVAL_DIV_ZERO".
  const RString key = RString::Concat("STR_EVAL_", EvalErrorName(code));
  const RString format = FindLocalizedText(key.CStr());
  if (!format.IsEmpty()) return FormatEvalMessage(format.CStr(), args);
  // No text for the code: its name and the arguments still say what failed.
  LstF("String %s not found", key.CStr());
  MessageWriter writer;
  writer.Append(EvalErrorName(code));
  // The first argument follows a colon and later ones a comma: EvalDivZero with 5 and "x" gives
  // "DIV_ZERO: 5, x".
  const char* separator = ": ";
  for (const EvalErrorArg& arg : args) {
    writer.Append(separator);
    separator = ", ";
    if (arg.IsNumber()) {
      writer.AppendFormatted("%g", arg.Number());
    } else {
      writer.Append(arg.Text());
    }
  }
  return writer.Text();
}

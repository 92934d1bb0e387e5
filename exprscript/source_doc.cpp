/*
 * Moves a cursor through script text and reads names, symbols, numbers, quoted strings and brace
 * blocks from it. The position is an offset into the text, and the file name and line are kept in
 * step with it for messages. White space is skipped by a separate call that also applies "#line"
 * directives; the string and block readers apply them inside the text they collect. Those two work
 * on a copy of the cursor and assign it back on success, so a text that ends early leaves the
 * original unmoved.
 */
#include "exprscript/source_doc.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "config/param_archive.h"

namespace {

// Leaves out the newline on purpose: a directive's gaps are skipped with this test, so its parts
// must stand on one line.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The cast matters for bytes above 0x7F: passing a negative char to the C classification functions
// is undefined.
bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

LSError SourceDoc::Serialize(ParamArchive& archive) {
  LSError result = archive.SerializeString("filename", filename, 1);
  if (result != LSOK) return result;
  result = archive.SerializeString("filenameExt", filenameExt, 1);
  if (result != LSOK) return result;
  return archive.SerializeString("content", content, 1);
}

// The content is transferred before the offset because the range check on loading measures pos
// against the loaded text. An offset equal to the length is valid and means the terminator.
LSError SourceDocPos::Serialize(ParamArchive& archive) {
  LSError result = archive.SerializeString("sourceFile", sourceFile, 1);
  if (result != LSOK) return result;
  result = archive.SerializeInt("sourceLine", sourceLine, 1);
  if (result != LSOK) return result;
  result = archive.SerializeString("content", content, 1);
  if (result != LSOK) return result;
  result = archive.SerializeInt("pos", pos, 1);
  if (result != LSOK) return result;
  // A loaded offset outside its text would read outside it.
  if (archive.IsLoading() && (pos < 0 || static_cast<size_t>(pos) > content.GetLength())) {
    pos = 0;
    return archive.OnError(LSStructure, "pos");
  }
  return LSOK;
}

// Every reader stops at the terminator, so an offset is at most one past
// the last character read; the text's length is not measured on each read.
char SourceDocPos::CharAt(int32_t offset) const {
  if (offset < 0) return 0;
  return content.CStr()[offset];
}

void SourceDocPos::SkipWhiteSpace() {
  for (;;) {
    const char c = Current();
    if (c == 0) return;
    // Tested before the general white-space case, which would also accept a newline but would not
    // count it.
    if (c == '\n') {
      ++sourceLine;
      Advance();
    } else if (c == '#') {
      if (!TryLineDirective()) return;
    } else if (IsSpace(c)) {
      Advance();
    } else {
      return;
    }
  }
}

bool SourceDocPos::TryLineDirective() {
  static constexpr char kKeyword[] = "#line";
  // Parsing runs on a local offset, and the members change once the whole directive has matched,
  // so each early return leaves the cursor as it was.
  int32_t at = pos;
  for (const char* k = kKeyword; *k != 0; ++k, ++at) {
    if (CharAt(at) != *k) return false;
  }
  if (!IsBlank(CharAt(at))) return false;
  while (IsBlank(CharAt(at))) ++at;
  if (std::isdigit(static_cast<unsigned char>(CharAt(at))) == 0) return false;
  int64_t line = 0;
  while (std::isdigit(static_cast<unsigned char>(CharAt(at))) != 0) {
    line = line * 10 + (CharAt(at) - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the digit run is.
    if (line > INT32_MAX) return false;
    ++at;
  }
  while (IsBlank(CharAt(at))) ++at;
  if (CharAt(at) != '"') return false;
  const int32_t nameStart = ++at;
  while (CharAt(at) != '"') {
    if (CharAt(at) == 0 || CharAt(at) == '\n') return false;
    ++at;
  }
  RString file;
  file.AssignChars(content.CStr() + nameStart, static_cast<size_t>(at - nameStart));
  ++at;
  while (CharAt(at) != 0 && CharAt(at) != '\n') ++at;
  if (CharAt(at) == '\n') ++at;
  sourceLine = static_cast<int32_t>(line);
  sourceFile = std::move(file);
  pos = at;
  return true;
}

int32_t SourceDocPos::IdentifierLength() const {
  int32_t n = 0;
  while (IsNameChar(CharAt(pos + n))) ++n;
  return n;
}

RString SourceDocPos::ReadIdentifier() const {
  RString name;
  name.AssignChars(Text(), static_cast<size_t>(IdentifierLength()));
  return name;
}

RString SourceDocPos::ReadSymbol(int n) const {
  int count = 0;
  while (count < n) {
    const char c = CharAt(pos + count);
    if (c == 0 || IsSpace(c)) break;
    ++count;
  }
  RString symbol;
  symbol.AssignChars(Text(), static_cast<size_t>(count));
  return symbol;
}

bool SourceDocPos::ReadNumber(float& value) {
  const char c = Current();
  int32_t digits = -1;
  // A prefix counts when a hexadecimal digit follows it. "0x1F" gives 1 * 16 + 15 = 31, while a
  // "$" with no digit after it falls through to strtof, which reads nothing and so gives false.
  if (c == '0' && CharAt(pos + 1) == 'x' && HexDigit(CharAt(pos + 2)) >= 0) {
    digits = pos + 2;
  } else if (c == '$' && HexDigit(CharAt(pos + 1)) >= 0) {
    digits = pos + 1;
  }
  if (digits >= 0) {
    // Wraps like the 32-bit register the language always used: eight F
    // digits are -1.
    uint32_t accumulated = 0;
    int32_t at = digits;
    for (int digit = HexDigit(CharAt(at)); digit >= 0; digit = HexDigit(CharAt(++at))) {
      accumulated = (accumulated << 4) + static_cast<uint32_t>(digit);
    }
    value = static_cast<float>(static_cast<int32_t>(accumulated));
    pos = at;
    return true;
  }
  const char* const start = Text();
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so an older ERANGE would
  // reject a good number.
  errno = 0;
  const float parsed = std::strtof(start, &end);
  if (end == start || errno == ERANGE) return false;
  value = parsed;
  pos += static_cast<int32_t>(end - start);
  return true;
}

bool SourceDocPos::ReadString(RString& text) {
  // The cursor must already stand on the opening quote: whatever character is there becomes the
  // delimiter and is stepped over unchecked.
  const char quote = Current();
  SourceDocPos at = *this;
  at.Advance();
  std::string collected;
  for (;;) {
    const char c = at.Current();
    if (c == 0) return false;
    if (c == quote) {
      // Looks one character ahead to tell a closing quote from a doubled one: "a""b" is read as
      // a"b.
      if (at.CharAt(at.pos + 1) != quote) break;
      collected += quote;
      at.Advance(2);
    } else if (c == '#' && at.TryLineDirective()) {
      // Applied and cut out.
    } else {
      if (c == '\n') ++at.sourceLine;
      collected += c;
      at.Advance();
    }
  }
  at.Advance();
  text.AssignChars(collected.data(), collected.size());
  *this = std::move(at);
  return true;
}

bool SourceDocPos::ReadCodeBlock(RString& text) {
  SourceDocPos at = *this;
  std::string collected;
  // Starts at one for the opening brace the caller has already passed. From "a {b} c}" the inner
  // pair raises the count to 2 and back to 1, and the last brace ends the block, giving "a {b} c".
  int nesting = 1;
  char quote = 0;
  for (;;) {
    const char c = at.Current();
    if (c == 0) return false;
    if (c == '#' && at.TryLineDirective()) continue;
    at.Advance();
    if (c == '\n') ++at.sourceLine;
    // A doubled quote needs no special case: the first closes the quoted part and the second
    // reopens it, with no brace read between them. The quotes stay in the collected text.
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++nesting;
    } else if (c == '}') {
      if (nesting == 1) break;
      --nesting;
    }
    collected += c;
  }
  text.AssignChars(collected.data(), collected.size());
  *this = std::move(at);
  return true;
}

int32_t FindAssignmentSign(const char* statement) {
  const char* at = statement;
  static constexpr char kLocal[] = "local";
  bool startsLocal = true;
  for (int i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(at[i])) != kLocal[i]) {
      startsLocal = false;
      break;
    }
  }
  // The fifth index is read only after five letters matched, so a shorter statement is not read
  // past its end. "local _x = 1" moves on to "_x" and gives 9. Without an underscore name after
  // it, "local" is taken as an ordinary name: "local = 5" gives 6, and "local x = 1" gives -1.
  if (startsLocal && IsSpace(at[5])) {
    const char* after = at + 5;
    while (IsSpace(*after)) ++after;
    if (*after == '_') at = after;
  }
  while (IsNameChar(*at)) ++at;
  while (IsSpace(*at)) ++at;
  if (*at == '=' && at[1] != '=') return static_cast<int32_t>(at - statement);
  return -1;
}

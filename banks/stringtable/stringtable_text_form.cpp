#include "banks/stringtable/stringtable_text_form.h"

#include <cctype>
#include <cstring>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

class FieldReader {
 public:
  explicit FieldReader(QIStream& in) : in_(in) {}

  // Reads the next field of the current line. A line end is left in the
  // stream, so further fields of the line read empty until SkipLine.
  const char* Next() {
    length_ = 0;
    int c = in_.Get();
    while (c >= 0 && c != '\r' && c != '\n' && std::isspace(c)) c = in_.Get();
    if (c < 0) return Finish();
    if (c == '"') {
      ReadQuoted();
    } else {
      for (; c >= 0 && c != ','; c = in_.Get()) {
        if (c == '\r' || c == '\n') {
          in_.Unget();
          break;
        }
        Append(c);
      }
    }
    return Finish();
  }

  // Consumes the rest of the line with its line end.
  void SkipLine() { in_.SkipLine(); }

  bool AtEnd() const { return in_.IsEof(); }

 private:
  void ReadQuoted() {
    for (int c = in_.Get(); c >= 0; c = in_.Get()) {
      if (c != '"') {
        Append(c);
        continue;
      }
      const int next = in_.Get();
      if (next == '"') {
        Append('"');
        continue;
      }
      if (next >= 0) in_.Unget();
      break;
    }
    // What follows the closing quote up to the next comma or line end is
    // not part of the field.
    for (int c = in_.Get(); c >= 0 && c != ','; c = in_.Get()) {
      if (c == '\r' || c == '\n') {
        in_.Unget();
        break;
      }
    }
  }

  void Append(int c) {
    if (length_ < kStringtableFieldMax) field_[length_++] = static_cast<char>(c);
  }

  const char* Finish() {
    field_[length_] = 0;
    return field_;
  }

  QIStream& in_;
  char field_[kStringtableFieldMax + 1];
  int length_ = 0;
};

// Reads up to the header line; the column of the language's texts, or -1.
int ReadHeader(FieldReader& fields, const RString& language) {
  while (!fields.AtEnd()) {
    if (std::strcmp(fields.Next(), "LANGUAGE") == 0) break;
    fields.SkipLine();
  }
  int column = -1;
  for (int n = 0; !fields.AtEnd(); ++n) {
    const char* const name = fields.Next();
    if (name[0] == 0) break;
    if (StrICmp(name, language.CStr()) == 0) {
      column = n;
      break;
    }
  }
  fields.SkipLine();
  return column;
}

}  // namespace

void ParseStringtableText(QIStream& in, Stringtable& table, const RString& language) {
  FieldReader fields(in);
  int column = ReadHeader(fields, language);
  if (column < 0) {
    LstF("Unsupported language %s in stringtable", language.CStr());
    column = 0;
  }
  while (!fields.AtEnd()) {
    const RString key(fields.Next());
    if (key.IsEmpty() || key == "COMMENT") {
      fields.SkipLine();
      continue;
    }
    for (int n = 0; n < column; ++n) fields.Next();
    table.Add(key, RString(fields.Next()));
    fields.SkipLine();
  }
}

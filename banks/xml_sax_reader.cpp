/*
 * Reads XML as a stream of events: Parse takes bytes from the input, tells tags from text by '<',
 * and calls the handlers in document order, building no tree. The helpers share one convention: a
 * byte that belongs to the next token is given back with Unget, and a negative value marks the end
 * of the data. Closing tags are not matched against opening ones, so handlers that care about
 * nesting track it themselves. The text buffers are reused from token to token, so strings are
 * made from them before they are filled again.
 */
#include "banks/xml_sax_reader.h"

#include <cstring>
#include <memory>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/strings/c_string.h"

// Case counts, and of attributes with the same name the first is found. The pointer leads into
// this list.
const SAXAttribute* SAXAttributes::Find(const char* name) const {
  for (const SAXAttribute& attribute : *this) {
    if (std::strcmp(attribute.name.CStr(), name) == 0) return &attribute;
  }
  return nullptr;
}

namespace {

// Names longer than this are not entities; reading one stops there so that a
// stray '&' cannot swallow the rest of the document.
constexpr int kMaxEntityName = 32;

// Covers the control characters up to the space but not -1, so loops over white space stop at the
// end of the data.
bool IsWhiteSpace(int c) {
  return c >= 0 && c <= 32;
}

bool IsLetterOrDigit(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Collected characters: 2,048 bytes inline, moving to the heap when longer.
class SAXTextBuffer {
 public:
  SAXTextBuffer() = default;
  // data_ may point at inline_, so a member-wise copy would write into the other object's storage.
  SAXTextBuffer(const SAXTextBuffer&) = delete;
  SAXTextBuffer& operator=(const SAXTextBuffer&) = delete;

  void Clear() { size_ = 0; }
  void Add(char c) {
    if (size_ == capacity_) Grow();
    data_[size_++] = c;
  }
  void Add(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) Add(text[i]);
  }
  bool Empty() const { return size_ == 0; }
  char Last() const { return data_[size_ - 1]; }
  void RemoveLast() { --size_; }
  RString Text() const {
    RString text;
    text.AssignChars(data_, size_);
    return text;
  }

 private:
  void Grow() {
    auto bigger = std::make_unique<char[]>(capacity_ * 2);
    // Copied before heap_ is replaced: from the second growth on, data_ lies in the block that the
    // assignment frees.
    std::memcpy(bigger.get(), data_, size_);
    heap_ = std::move(bigger);
    data_ = heap_.get();
    capacity_ *= 2;
  }

  char inline_[2048];
  std::unique_ptr<char[]> heap_;
  char* data_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = sizeof(inline_);
};

void SkipWhiteSpace(QIStream& in) {
  for (;;) {
    const int c = in.Get();
    if (c < 0) return;
    if (!IsWhiteSpace(c)) {
      in.Unget();
      return;
    }
  }
}

void SkipToTagEnd(QIStream& in) {
  for (int c = in.Get(); c >= 0 && c != '>'; c = in.Get()) {
  }
}

// The next byte without consuming it; -1 at the end of the data.
int Peek(QIStream& in) {
  const int c = in.Get();
  if (c >= 0) in.Unget();
  return c;
}

void ReadElementName(QIStream& in, SAXTextBuffer& name) {
  name.Clear();
  for (;;) {
    const int c = in.Get();
    if (c < 0) return;
    if (!IsLetterOrDigit(c)) {
      in.Unget();
      return;
    }
    name.Add(static_cast<char>(c));
  }
}

void ReadAttributeName(QIStream& in, SAXTextBuffer& name) {
  name.Clear();
  for (;;) {
    const int c = in.Get();
    if (c < 0) return;
    if (IsWhiteSpace(c) || c == '=') {
      in.Unget();
      return;
    }
    name.Add(static_cast<char>(c));
  }
}

// The euro sign, 0x20AC, takes the third branch and becomes E2 82 AC. CharacterReference has
// limited the code to 0x10FFFF, so four bytes are enough.
void AppendUtf8(SAXTextBuffer& out, uint32_t code) {
  if (code < 0x80) {
    out.Add(static_cast<char>(code));
  } else if (code < 0x800) {
    out.Add(static_cast<char>(0xC0 | (code >> 6)));
    out.Add(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.Add(static_cast<char>(0xE0 | (code >> 12)));
    out.Add(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.Add(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.Add(static_cast<char>(0xF0 | (code >> 18)));
    out.Add(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.Add(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.Add(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The code of "#65" or "#x41"; 0 when the text is no valid character
// reference (no digits, other characters, out of range, a surrogate or NUL).
uint32_t CharacterReference(const char* name) {
  if (name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const char* p = name + (hex ? 2 : 1);
  if (*p == 0) return 0;
  uint32_t code = 0;
  for (; *p != 0; ++p) {
    uint32_t digit;
    if (*p >= '0' && *p <= '9') {
      digit = static_cast<uint32_t>(*p - '0');
    } else if (hex && *p >= 'a' && *p <= 'f') {
      digit = static_cast<uint32_t>(*p - 'a' + 10);
    } else if (hex && *p >= 'A' && *p <= 'F') {
      digit = static_cast<uint32_t>(*p - 'A' + 10);
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + digit;
    // Checked after each digit, so code stays small enough that the next multiplication cannot
    // overflow 32 bits. "#x41" runs 4, then 4 * 16 + 1 = 65.
    if (code > 0x10FFFF) return 0;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return code;
}

// Called after '&': reads the name up to ';' and appends what it stands for.
void ReadEntity(QIStream& in, SAXTextBuffer& out) {
  char name[kMaxEntityName + 1];
  int length = 0;
  for (;;) {
    const int c = in.Get();
    if (c < 0 || c == ';') break;
    // Tested after ';', so a name of exactly 32 characters is still accepted; a 33rd goes back to
    // the stream as ordinary content.
    if (length == kMaxEntityName) {
      in.Unget();
      break;
    }
    name[length++] = static_cast<char>(c);
  }
  name[length] = 0;

  if (const uint32_t code = CharacterReference(name); code != 0) {
    AppendUtf8(out, code);
  } else if (StrICmp(name, "amp") == 0) {
    out.Add('&');
  } else if (StrICmp(name, "apos") == 0) {
    out.Add('\'');
  } else if (StrICmp(name, "quot") == 0) {
    out.Add('"');
  } else if (StrICmp(name, "lt") == 0) {
    out.Add('<');
  } else if (StrICmp(name, "gt") == 0) {
    out.Add('>');
  } else {
    ErrF("Unknown entity: '%s'", name);
    out.Add('?');
  }
}

// Leaves value empty when no '=' follows the name. Without quotes, a value is a run of ASCII
// letters and digits and ends at the first other byte, which stays in the stream.
void ReadAttributeValue(QIStream& in, SAXTextBuffer& value, bool decodeEntities) {
  value.Clear();
  SkipWhiteSpace(in);
  int c = in.Get();
  if (c != '=') {
    if (c >= 0) in.Unget();
    return;
  }
  SkipWhiteSpace(in);
  c = in.Get();
  if (c == '"' || c == '\'') {
    const int quote = c;
    for (c = in.Get(); c >= 0 && c != quote; c = in.Get()) {
      if (c == '&' && decodeEntities) {
        ReadEntity(in, value);
      } else {
        value.Add(static_cast<char>(c));
      }
    }
  } else if (IsLetterOrDigit(c)) {
    value.Add(static_cast<char>(c));
    for (c = in.Get(); IsLetterOrDigit(c); c = in.Get()) value.Add(static_cast<char>(c));
    if (c >= 0) in.Unget();
  } else if (c >= 0) {
    in.Unget();
  }
}

void ReadText(QIStream& in, SAXTextBuffer& text, bool trim) {
  text.Clear();
  if (trim) SkipWhiteSpace(in);
  for (;;) {
    const int c = in.Get();
    if (c < 0) break;
    if (c == '<') {
      in.Unget();
      break;
    }
    if (c == '\r') continue;
    if (c == '\n') {
      // A line break joins the lines with one space, dropping the blanks
      // that ended the first.
      while (!text.Empty() && text.Last() == ' ') text.RemoveLast();
      // Blank lines add nothing more: "a", two line breaks and "b" give "a b", as the second break
      // removes the space and adds it again.
      if (!text.Empty()) text.Add(' ');
    } else if (IsWhiteSpace(c)) {
      text.Add(' ');
    } else if (c == '&') {
      ReadEntity(in, text);
    } else {
      text.Add(static_cast<char>(c));
    }
  }
  // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as white
  // space. As this runs after decoding, a space written as a character reference at the end is
  // removed too.
  if (trim) {
    while (!text.Empty() && static_cast<unsigned char>(text.Last()) <= 32) text.RemoveLast();
  }
}

}  // namespace

bool SAXParser::Parse(QIStream& in) {
  // Reset before OnStartDocument, so a stop requested there ends the parse before a byte is read.
  // A stopped parse returns true without OnEndDocument.
  stop_ = false;
  OnStartDocument(in);

  SAXTextBuffer text;
  SAXTextBuffer name;
  SAXTextBuffer value;
  while (!stop_) {
    GlobalAlive();
    const int c = in.Get();
    if (in.IsFail()) {
      LstF("XML parsing error: cannot read the source file");
      return false;
    }
    if (c < 0) {
      OnEndDocument();
      return true;
    }
    if (c != '<') {
      // Given back so that ReadText treats a leading '&' or blank like any other. With trimming,
      // text made only of blanks yields no event.
      in.Unget();
      ReadText(in, text, trimText_);
      if (!text.Empty()) OnCharacters(text.Text());
      continue;
    }

    const int d = in.Get();
    if (d == '/') {
      ReadElementName(in, name);
      OnEndElement(name.Text());
      SkipToTagEnd(in);
    } else if (IsLetterOrDigit(d)) {
      in.Unget();
      ReadElementName(in, name);
      const RString elementName = name.Text();
      SAXAttributes attributes;
      SkipWhiteSpace(in);
      int next = Peek(in);
      while (next >= 0 && next != '>' && next != '/') {
        ReadAttributeName(in, name);
        if (!name.Empty()) {
          ReadAttributeValue(in, value, decodeAttributeEntities_);
          attributes.Add(SAXAttribute{name.Text(), value.Text()});
        } else {
          LstF("XML parsing error: empty attribute name");
          LstF("  <%s", elementName.CStr());
          for (const SAXAttribute& attribute : attributes) {
            LstF("    %s = \"%s\"", attribute.name.CStr(), attribute.value.CStr());
          }
          // Consumes the '=' that made the name empty; otherwise the loop would meet it again
          // without end.
          ReadAttributeValue(in, value, decodeAttributeEntities_);
        }
        SkipWhiteSpace(in);
        next = Peek(in);
      }
      OnStartElement(elementName, attributes);
      if (next == '/') {
        OnEndElement(elementName);
        in.Get();
      }
      SkipToTagEnd(in);
    } else {
      // Declarations, comments and processing instructions come here; they are passed over up to
      // the first '>'.
      SkipToTagEnd(in);
    }
  }
  return true;
}

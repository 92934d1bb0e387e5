#pragma once
// Source text of the expression language and a cursor over it. The compiler
// reads characters straight from the text through a cursor; the cursor is
// copied into every instruction and every error, so it carries the file
// name and line that messages show. "#line" directives written by the
// preprocessor move both.

#include <cstddef>
#include <cstdint>

#include "config/serialize_class.h"
#include "core/strings/rstring.h"

class SourceDoc : public SerializeClass {
 public:
  SourceDoc() = default;
  SourceDoc(RString content, RString filename = RString(), RString filenameExt = RString())
      : filename(std::move(filename)),
        filenameExt(std::move(filenameExt)),
        content(std::move(content)) {}

  LSError Serialize(ParamArchive& archive) override;

  RString filename;
  // A second file name carried for the debugger.
  RString filenameExt;
  RString content;
};

// Offsets are 32-bit: longer texts are refused before compiling.
constexpr size_t kMaxSourceLength = 0x7fffffff;

class SourceDocPos : public SerializeClass {
 public:
  // No file, no text, line 1.
  SourceDocPos() = default;
  // At the document's first character, line 1, with its file name.
  explicit SourceDocPos(const SourceDoc& doc) : sourceFile(doc.filename), content(doc.content) {}

  LSError Serialize(ParamArchive& archive) override;

  // The byte under the cursor; NUL at the end. The cursor never moves past
  // the terminator.
  char Current() const { return CharAt(pos); }
  char CharAt(int32_t offset) const;
  const char* Text() const { return content.CStr() + pos; }
  void Advance(int32_t n = 1) { pos += n; }

  // Skips white space, counting lines and applying "#line" directives; a
  // "#" that starts no directive stops the skip and stays current.
  void SkipWhiteSpace();
  // Applies a "#line <number> "<file>"" directive at the cursor and moves
  // past the newline that ends it (that newline is not counted: the next
  // line carries the given number). False, with nothing changed, when the
  // text is no complete directive.
  bool TryLineDirective();
  // The run of letters, digits and "_" at the cursor (cursor unchanged).
  RString ReadIdentifier() const;
  int32_t IdentifierLength() const;
  // Up to n characters, stopping at NUL or white space (cursor unchanged).
  RString ReadSymbol(int n) const;
  // A number at the cursor: "0x" or "$" hexadecimal, else the C library's
  // float conversion. False when nothing or an out-of-range value was read.
  bool ReadNumber(float& value);
  // A string delimited by the quote at the cursor; a doubled quote stands
  // for one. False at the end of the text (cursor unchanged).
  bool ReadString(RString& text);
  // With the cursor just after "{": the text up to the matching "}" with
  // directives cut out; braces inside quoted text do not count. The cursor
  // ends after the "}". False at the end of the text.
  bool ReadCodeBlock(RString& text);

  RString sourceFile;
  int32_t sourceLine = 1;
  RString content;
  int32_t pos = 0;
};

// In a statement's text: the offset of the "=" of an assignment
// ("[local ]name = ..." but not "=="), or -1 when the statement is no
// assignment.
int32_t FindAssignmentSign(const char* statement);

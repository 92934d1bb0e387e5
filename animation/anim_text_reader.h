#pragma once
// The tokenizer of the authored animation files: key lines ('#' name),
// blocks ('$' name ... '{' ... '}'), words, numbers, quoted strings and
// "//" comments. The whole file is held in one buffer and tokens are cut
// out of it in place, so their texts live as long as the reader. The end
// of the data ends a token: the buffer keeps one zero byte past the data
// for that, and no read goes beyond it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zrn {

class CInputStream;

enum AnimTokenType : int32_t {
  kAnimTokenEnd = 0,  // also an invalid character
  kAnimTokenKey = 1,
  kAnimTokenBlock = 2,
  kAnimTokenOpen = 3,
  kAnimTokenClose = 4,
  kAnimTokenQuoted = 5,  // delivered as a word
  kAnimTokenWord = 6,
  kAnimTokenNumber = 7,
};

class AnimTextReader {
 public:
  // Reads the stream's whole length; false when fewer bytes arrive or
  // nothing but blanks and comments is there.
  bool Open(CInputStream& stream);
  bool Open(std::string_view bytes);

  // The type of the next token, consuming only blanks and comments.
  int32_t PeekType();
  // Consumes one token; text is its text (empty for braces). An invalid
  // character is consumed up to the next blank and answers 0.
  int32_t ReadToken(const char*& text);
  // One line: a key with its values, a block name with the values before
  // its '{' (which is consumed), a brace alone, or a single word or
  // number. Answers the line's type.
  int32_t ReadLine(std::vector<const char*>& list);
  // Up to count numbers, stopping at the first token that is no number.
  int32_t ReadFloats(int32_t count, float* values);
  bool ReadInt(int32_t& value);
  // Consumes tokens up to the '}' that closes the current block; false at
  // the end of the data.
  bool SkipBlock();

  bool AtEnd() { return PeekType() == kAnimTokenEnd && cursor_ >= end_; }

 private:
  void SkipBlanks();
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  // Cuts the token that starts at the cursor up to the next blank.
  const char* CutWord();
  const char* CutQuoted();
  bool IsValueType(int32_t type) const {
    return type == kAnimTokenQuoted || type == kAnimTokenWord || type == kAnimTokenNumber;
  }

  std::vector<char> buffer_;
  size_t cursor_ = 0;
  size_t end_ = 0;
};

}  // namespace zrn

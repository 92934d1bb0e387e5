#pragma once
// A short string with a small inline area: up to 32 characters live in the
// record itself, longer texts go to a heap block of the normal layout. It is
// a local working buffer, so it is neither copied nor moved.

#include <cstdint>
#include <string>

#include "core/zrn/short_string.h"

namespace zrn {

class LocalString32 {
 public:
  static constexpr uint32_t kInlineCapacity = 32;

  LocalString32() = default;
  LocalString32(const LocalString32&) = delete;
  LocalString32& operator=(const LocalString32&) = delete;

  // False, unchanged, past 65,535 characters.
  bool Assign(const char* text, int count = -1);
  bool Append(const char* text, int count = -1);

  const char* Chars() const { return inlineInUse_ ? inline_ : heap_.Chars(); }
  uint32_t Length() const;
  bool UsesInlineArea() const { return inlineInUse_; }

 private:
  bool MoveToHeap(uint32_t minimum);

  char inline_[kInlineCapacity + 1] = {};
  uint16_t inlineLength_ = 0;
  bool inlineInUse_ = false;
  ShortString heap_;
};

// A working string for paths and texts being assembled; the standard
// string's own buffer serves as its inline area.
class LocalString {
 public:
  LocalString() = default;
  explicit LocalString(const char* text) { Assign(text); }

  void Reserve(uint32_t n) { text_.reserve(n); }
  // count -1: up to the terminator; a null text is empty.
  void Set(const char* text, int count = -1);
  void Assign(const char* text) { Set(text, -1); }
  void Append(const char* text, int count = -1);
  void Append(char character) { text_.push_back(character); }

  // Replaces what follows the last dot with the extension, or appends a dot
  // and the extension when the text has none. The search does not stop at
  // directory separators.
  void SetExtension(const char* extension);
  // Lowers every character in place with the C library's tolower.
  void ToLower();
  // Becomes the format with its first two %s replaced by the two texts (a
  // null text is empty) and %% by '%', at most room characters of it.
  // Answers the text.
  const char* FormatTwo(uint32_t room, const char* format, const char* first, const char* second);

  // The last occurrence of the character, searched from the last character
  // down to the second (the first is never examined); null when absent or
  // for an empty text.
  const char* FindLastChar(char character) const;
  // The first occurrence of the pattern at or after start (a position in
  // this text, null: its beginning); null when absent or for an empty text.
  const char* Find(const char* pattern, const char* start = nullptr) const;

  const char* Chars() const { return text_.c_str(); }
  uint32_t Length() const { return static_cast<uint32_t>(text_.size()); }
  bool Empty() const { return text_.empty(); }

 private:
  std::string text_;
};

// The buffer becomes the directory, a slash when it needs one (not after
// "/", "\\" or ":", nor for an empty directory or name), then the name.
// Answers the buffer's text.
const char* JoinPath(LocalString& buffer, const char* directory, const char* name);

}  // namespace zrn

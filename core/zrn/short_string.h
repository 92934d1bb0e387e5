#pragma once
// The newer engine's short string: a handle to 8-bit characters preceded by a
// header of capacity, length and reference count (see DynStringBlock). Copies
// share the characters; every change first makes a private copy (copy on
// write). The null handle is the empty string.

#include <cstddef>
#include <cstdint>

namespace zrn {

class ShortString {
 public:
  static constexpr uint16_t kSaturatedCount = 0xFFFF;
  static constexpr uint32_t kMaxLength = 0xFFFF;
  static constexpr uint32_t kGrowth = 8;

  ShortString() = default;
  ~ShortString() { Release(); }
  ShortString(const ShortString& other);
  ShortString& operator=(const ShortString& other);
  ShortString(ShortString&& other) noexcept;
  ShortString& operator=(ShortString&& other) noexcept;

  // The null handle for null chars; with a negative n the length is taken
  // from the terminator, otherwise n characters are stored with a terminator.
  static ShortString FromChars(const char* chars, int n);
  // Stores a copy of the text; null releases the handle.
  ShortString& operator=(const char* text);

  // Room for minimum characters in a private block.
  bool Reserve(uint32_t minimum, uint32_t growth = kGrowth);
  // Replaces the text (count -1: to the terminator); an empty text empties an
  // existing string and keeps a null handle null. False, unchanged, past
  // 65,535 characters.
  bool Assign(const char* text, int count);
  bool Append(const char* text, int count = -1);
  // Lower-cases ASCII letters of a non-empty string after making it private.
  void ToLower();

  bool IsNull() const { return chars_ == nullptr; }
  // The characters, "" for the null handle.
  const char* Chars() const { return chars_ != nullptr ? chars_ : ""; }
  size_t Length() const;
  uint32_t Capacity() const;
  // How many handles share the characters (0 for the null handle).
  uint16_t ReferenceCount() const;

 private:
  void Release();

  char* chars_ = nullptr;
};

// The engine's names for the in-place operations.
void DynStringToLower(ShortString& text);

}  // namespace zrn

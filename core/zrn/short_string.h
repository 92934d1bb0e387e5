#pragma once
// The newer engine's short string: a handle to characters preceded by a
// header with a 16-bit reference count and a 16-bit length. Copies share the
// characters; the null handle is the empty string.
//
// The count saturates: a string copied 65,535 times is never freed, which
// leaks one block instead of freeing one still in use.

#include <cstddef>
#include <cstdint>

namespace zrn {

class ShortString {
 public:
  static constexpr uint16_t kSaturatedCount = 0xFFFF;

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

  bool IsNull() const { return chars_ == nullptr; }
  // The characters, "" for the null handle.
  const char* Chars() const { return chars_ != nullptr ? chars_ : ""; }
  size_t Length() const;
  // How many handles share the characters (0 for the null handle).
  uint16_t ReferenceCount() const;

 private:
  void Release();
  static void AddReference(char* chars);

  char* chars_ = nullptr;
};

}  // namespace zrn

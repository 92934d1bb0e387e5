#pragma once
// The engine's 16-bit string: the short string's layout with UTF-16 code
// units; capacity and length count units.

#include <cstdint>

#include "core/zrn/short_string.h"

namespace zrn {

class WideString {
 public:
  WideString() = default;
  ~WideString() { Release(); }
  WideString(const WideString& other);
  WideString& operator=(const WideString& other);
  WideString(WideString&& other) noexcept;
  WideString& operator=(WideString&& other) noexcept;

  // Replaces the units (count -1: to the terminator); false, unchanged, past
  // 65,535 units.
  bool Set(const char16_t* units, int count);
  bool Append(const char16_t* units, int count);
  bool Reserve(uint32_t minimum, uint32_t growth = ShortString::kGrowth);
  // Decodes UTF-8 text, stopping at the first sequence that does not decode.
  bool SetFromUtf8(const char* text);
  // Encodes the units as UTF-8 into text.
  bool ToUtf8(ShortString& text) const;

  bool IsNull() const { return units_ == nullptr; }
  const char16_t* Units() const { return units_ != nullptr ? units_ : u""; }
  uint32_t Length() const;
  uint32_t Capacity() const;
  uint16_t ReferenceCount() const;

 private:
  void Release();

  char16_t* units_ = nullptr;
};

// Units before the terminator.
uint32_t WideStrLen(const char16_t* text);
// Appends text to a terminated buffer of capacity units (terminator
// included), cutting what does not fit; returns the new length.
uint32_t WideStrAppend(char16_t* buffer, uint32_t capacity, const char16_t* text);
// Each byte of text becomes one unit, terminator included; destination holds
// strlen(text) + 1 units.
void WidenBytes(char16_t* destination, const char* text);

}  // namespace zrn

#pragma once
// The heap block behind the newer engine's reference-counted strings: a
// header of capacity, length and reference count (16 bits each) directly in
// front of the characters, which are zero-terminated. A handle points at the
// first character; null is the empty string.
//
// Counts saturate: a block referenced 65,535 times is never freed (one leaked
// block instead of one freed while still in use). Appending or assigning past
// 65,535 characters fails and leaves the string unchanged.

#include <cstdint>

namespace zrn {

template <typename Char>
struct DynStringBlock {
  static constexpr uint32_t kMaxLength = 0xFFFF;
  static constexpr uint16_t kSaturated = 0xFFFF;

  // A private block with room for capacity characters and the terminator.
  static Char* Allocate(uint32_t capacity);
  static uint32_t Capacity(const Char* chars);
  // The stored length; a saturated one is measured to the terminator.
  static uint32_t Length(const Char* chars);
  static uint16_t References(const Char* chars);
  static void AddReference(Char* chars);
  // Drops one reference and nulls the handle.
  static void Release(Char*& chars);

  // Makes the string private with room for minimum characters: nothing
  // happens when it already is; otherwise the new capacity is
  // max(minimum, length + growth). False (unchanged) past the length limit.
  static bool Reserve(Char*& chars, uint32_t minimum, uint32_t growth);
  // A negative count takes the text to its terminator. An empty text empties
  // an existing string and leaves a null handle null.
  static bool Assign(Char*& chars, const Char* text, int32_t count);
  static bool Append(Char*& chars, const Char* text, int32_t count);
  // Sets the length of a private string and writes the terminator.
  static void SetLength(Char* chars, uint32_t length);

  static uint32_t TextLength(const Char* text);
};

extern template struct DynStringBlock<char>;
extern template struct DynStringBlock<char16_t>;

}  // namespace zrn

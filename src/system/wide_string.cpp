/*
 * Keeps 16-bit text behind a single pointer to a reference-counted block. Copies share the block,
 * moves hand the pointer over, and changes to the text go through DynStringBlock. UTF-8
 * conversions pass through a temporary buffer sized for the worst case. The free functions at the
 * end work on plain terminated buffers instead.
 */
#include "src/system/wide_string.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/zrn/dyn_string_block.h"
#include "src/system/utf8.h"

namespace zrn {
namespace {

using Block = DynStringBlock<char16_t>;

}  // namespace

WideString::WideString(const WideString& other) : units_(other.units_) {
  Block::AddReference(units_);
}

WideString& WideString::operator=(const WideString& other) {
  // Strings that already share a block, self-assignment included, need no change of count.
  if (units_ != other.units_) {
    char16_t* const shared = other.units_;
    Block::AddReference(shared);
    Block::Release(units_);
    units_ = shared;
  }
  return *this;
}

// The reference moves with the pointer, so the count stays the same and the source is left null.
WideString::WideString(WideString&& other) noexcept
    : units_(std::exchange(other.units_, nullptr)) {}

WideString& WideString::operator=(WideString&& other) noexcept {
  // Without this test a self-move would release the very block it is about to keep.
  if (this != &other) {
    Release();
    units_ = std::exchange(other.units_, nullptr);
  }
  return *this;
}

bool WideString::Set(const char16_t* units, int count) {
  return Block::Assign(units_, units, count);
}

bool WideString::Append(const char16_t* units, int count) {
  return Block::Append(units_, units, count);
}

bool WideString::Reserve(uint32_t minimum, uint32_t growth) {
  return Block::Reserve(units_, minimum, growth);
}

bool WideString::SetFromUtf8(const char* text) {
  if (text == nullptr) return Set(nullptr, 0);
  // One unit per byte at most, so the buffer is sized from the input.
  const size_t length = std::strlen(text);
  // Two bytes forming one unit get a buffer of 3, of which one unit and the terminator are used.
  std::vector<char16_t> buffer(length + 1);
  const uint32_t units =
      Utf8ToWideN(buffer.data(), text, length, static_cast<uint32_t>(buffer.size()));
  return Set(buffer.data(), static_cast<int>(units));
}

bool WideString::ToUtf8(ShortString& text) const {
  const uint32_t length = Length();
  // At most three bytes per unit.
  std::vector<char> buffer(size_t{length} * 3 + 1);
  // Conversion ends at the first zero unit, even if Length counts units beyond it.
  const uint32_t bytes = WideToUtf8(buffer.data(), Units(), static_cast<uint32_t>(buffer.size()));
  return text.Assign(buffer.data(), static_cast<int>(bytes));
}

uint32_t WideString::Length() const {
  return Block::Length(units_);
}

uint32_t WideString::Capacity() const {
  return Block::Capacity(units_);
}

uint16_t WideString::ReferenceCount() const {
  return Block::References(units_);
}

void WideString::Release() {
  Block::Release(units_);
}

uint32_t WideStrLen(const char16_t* text) {
  return text != nullptr ? Block::TextLength(text) : 0;
}

uint32_t WideStrAppend(char16_t* buffer, uint32_t capacity, const char16_t* text) {
  if (capacity == 0) return 0;
  uint32_t length = 0;
  while (length + 1 < capacity && buffer[length] != 0) ++length;
  // The last unit is kept for the terminator: with a capacity of 4 and "ab" in the buffer, one
  // more unit fits and the rest is cut.
  for (const char16_t* unit = text; unit != nullptr && *unit != 0 && length + 1 < capacity;
       ++unit) {
    buffer[length++] = *unit;
  }
  buffer[length] = 0;
  return length;
}

// Each byte becomes one unit without UTF-8 decoding; the unsigned cast makes E9 0x00E9 even where
// char is signed. The destination needs room for every byte and the terminator.
void WidenBytes(char16_t* destination, const char* text) {
  for (;; ++text, ++destination) {
    *destination = static_cast<unsigned char>(*text);
    if (*text == 0) return;
  }
}

}  // namespace zrn

/*
 * Keeps text behind a single pointer and leaves allocation, counting and growth to
 * DynStringBlock<char>. Copying a handle adds a reference to the same characters, while moving
 * hands the pointer over without touching the count. ToLower writes to the characters directly and
 * so reserves a private block first.
 */
#include "core/zrn/short_string.h"

#include <cstring>
#include <utility>

#include "core/zrn/dyn_string_block.h"

namespace zrn {
namespace {

using Block = DynStringBlock<char>;

}  // namespace

ShortString ShortString::FromChars(const char* chars, int n) {
  ShortString result;
  if (chars == nullptr) return result;
  // Longer texts than the header counts are still stored whole (older callers
  // pass them); their saturated length is measured to the terminator.
  const size_t length = n < 0 ? std::strlen(chars) : static_cast<size_t>(n);
  // Lengths above UINT32_MAX - 1 yield the null handle, as does a failed allocation.
  if (length > UINT32_MAX - 1) return result;
  char* const stored = Block::Allocate(static_cast<uint32_t>(length));
  if (stored == nullptr) return result;
  std::memcpy(stored, chars, length);
  Block::SetLength(stored, static_cast<uint32_t>(length));
  result.chars_ = stored;
  return result;
}

ShortString::ShortString(const ShortString& other) : chars_(other.chars_) {
  Block::AddReference(chars_);
}

ShortString& ShortString::operator=(const ShortString& other) {
  // Handles already sharing the characters, self-assignment included, need no count change.
  if (chars_ != other.chars_) {
    char* const shared = other.chars_;
    Block::AddReference(shared);  // raise first: other may be owned by what we release
    Block::Release(chars_);
    chars_ = shared;
  }
  return *this;
}

ShortString::ShortString(ShortString&& other) noexcept
    : chars_(std::exchange(other.chars_, nullptr)) {}

ShortString& ShortString::operator=(ShortString&& other) noexcept {
  // Releasing first on a self-move would lose the text.
  if (this != &other) {
    Release();
    chars_ = std::exchange(other.chars_, nullptr);
  }
  return *this;
}

ShortString& ShortString::operator=(const char* text) {
  // The copy exists before the old characters are released, so text may point into this very
  // string.
  ShortString copy = FromChars(text, -1);
  *this = std::move(copy);
  return *this;
}

bool ShortString::Reserve(uint32_t minimum, uint32_t growth) {
  return Block::Reserve(chars_, minimum, growth);
}

bool ShortString::Assign(const char* text, int count) {
  return Block::Assign(chars_, text, count);
}

bool ShortString::Append(const char* text, int count) {
  return Block::Append(chars_, text, count);
}

void ShortString::ToLower() {
  // Without the private block, lower-casing would show in every handle sharing the characters; if
  // Reserve fails, the text stays as it was.
  if (Length() == 0 || !Reserve(0)) return;
  for (char* c = chars_; *c != 0; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }
}

size_t ShortString::Length() const {
  return Block::Length(chars_);
}

uint32_t ShortString::Capacity() const {
  return Block::Capacity(chars_);
}

uint16_t ShortString::ReferenceCount() const {
  return Block::References(chars_);
}

void ShortString::Release() {
  Block::Release(chars_);
}

void DynStringToLower(ShortString& text) {
  text.ToLower();
}

}  // namespace zrn

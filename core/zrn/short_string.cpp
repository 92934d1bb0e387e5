#include "core/zrn/short_string.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "core/memory/global_allocator.h"

namespace zrn {
namespace {

struct Header {
  std::atomic<uint16_t> references;
  uint16_t length;  // saturates too: longer texts are measured to the terminator
};

Header* HeaderOf(char* chars) { return reinterpret_cast<Header*>(chars - sizeof(Header)); }

}  // namespace

ShortString ShortString::FromChars(const char* chars, int n) {
  ShortString result;
  if (chars == nullptr) return result;
  const size_t length = n < 0 ? std::strlen(chars) : static_cast<size_t>(n);
  void* const block = MemAlloc(sizeof(Header) + length + 1);
  if (block == nullptr) return result;
  Header* const header = new (block) Header{};
  header->references.store(1);
  header->length = length < ShortString::kSaturatedCount ? static_cast<uint16_t>(length) : kSaturatedCount;
  char* const stored = static_cast<char*>(block) + sizeof(Header);
  std::memcpy(stored, chars, length);
  stored[length] = '\0';
  result.chars_ = stored;
  return result;
}

ShortString::ShortString(const ShortString& other) : chars_(other.chars_) { AddReference(chars_); }

ShortString& ShortString::operator=(const ShortString& other) {
  if (chars_ != other.chars_) {
    char* const shared = other.chars_;
    AddReference(shared);  // raise first: other may be owned by what we release
    ShortString previous;
    previous.chars_ = std::exchange(chars_, shared);
  }
  return *this;
}

ShortString::ShortString(ShortString&& other) noexcept : chars_(std::exchange(other.chars_, nullptr)) {}

ShortString& ShortString::operator=(ShortString&& other) noexcept {
  if (this != &other) {
    Release();
    chars_ = std::exchange(other.chars_, nullptr);
  }
  return *this;
}

ShortString& ShortString::operator=(const char* text) {
  ShortString copy = FromChars(text, -1);
  *this = std::move(copy);
  return *this;
}

size_t ShortString::Length() const {
  if (chars_ == nullptr) return 0;
  const uint16_t length = HeaderOf(chars_)->length;
  return length < kSaturatedCount ? length : std::strlen(chars_);
}

uint16_t ShortString::ReferenceCount() const {
  return chars_ != nullptr ? HeaderOf(chars_)->references.load() : 0;
}

void ShortString::AddReference(char* chars) {
  if (chars == nullptr) return;
  std::atomic<uint16_t>& references = HeaderOf(chars)->references;
  uint16_t count = references.load();
  while (count != kSaturatedCount && !references.compare_exchange_weak(count, count + 1)) {
  }
}

void ShortString::Release() {
  char* const chars = std::exchange(chars_, nullptr);
  if (chars == nullptr) return;
  Header* const header = HeaderOf(chars);
  uint16_t count = header->references.load();
  for (;;) {
    if (count == kSaturatedCount) return;  // sticky: other holders are uncounted
    if (header->references.compare_exchange_weak(count, count - 1)) break;
  }
  if (count == 1) {
    header->~Header();
    MemFree(header);
  }
}

}  // namespace zrn

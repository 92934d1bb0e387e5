#include "core/zrn/dyn_string_block.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"

namespace zrn {
namespace {

struct Header {
  uint16_t capacity;
  uint16_t length;
  std::atomic<uint16_t> references;
};
static_assert(sizeof(Header) == 6);

template <typename Char>
Header* HeaderOf(const Char* chars) {
  return reinterpret_cast<Header*>(reinterpret_cast<char*>(const_cast<Char*>(chars)) -
                                   sizeof(Header));
}

uint16_t Saturate(uint32_t value) {
  return value < 0xFFFF ? static_cast<uint16_t>(value) : 0xFFFF;
}

}  // namespace

template <typename Char>
Char* DynStringBlock<Char>::Allocate(uint32_t capacity) {
  void* const block = MemAlloc(sizeof(Header) + (size_t{capacity} + 1) * sizeof(Char));
  if (block == nullptr) return nullptr;
  Header* const header = new (block) Header{};
  header->capacity = Saturate(capacity);
  header->references.store(1);
  Char* const chars = reinterpret_cast<Char*>(static_cast<char*>(block) + sizeof(Header));
  chars[0] = 0;
  return chars;
}

template <typename Char>
uint32_t DynStringBlock<Char>::Capacity(const Char* chars) {
  return chars != nullptr ? HeaderOf(chars)->capacity : 0;
}

template <typename Char>
uint32_t DynStringBlock<Char>::Length(const Char* chars) {
  if (chars == nullptr) return 0;
  const uint16_t length = HeaderOf(chars)->length;
  return length < kSaturated ? length : TextLength(chars);
}

template <typename Char>
uint16_t DynStringBlock<Char>::References(const Char* chars) {
  return chars != nullptr ? HeaderOf(chars)->references.load() : 0;
}

template <typename Char>
void DynStringBlock<Char>::AddReference(Char* chars) {
  if (chars == nullptr) return;
  std::atomic<uint16_t>& references = HeaderOf(chars)->references;
  uint16_t count = references.load();
  while (count != kSaturated && !references.compare_exchange_weak(count, count + 1)) {
  }
}

template <typename Char>
void DynStringBlock<Char>::Release(Char*& chars) {
  Char* const released = chars;
  chars = nullptr;
  if (released == nullptr) return;
  Header* const header = HeaderOf(released);
  uint16_t count = header->references.load();
  for (;;) {
    if (count == kSaturated) return;  // sticky: other holders are uncounted
    if (header->references.compare_exchange_weak(count, count - 1)) break;
  }
  if (count == 1) {
    header->~Header();
    MemFree(header);
  }
}

template <typename Char>
bool DynStringBlock<Char>::Reserve(Char*& chars, uint32_t minimum, uint32_t growth) {
  if (chars != nullptr && References(chars) == 1 && Capacity(chars) >= minimum) return true;
  if (minimum > kMaxLength) {
    ErrF("Engine string of %u characters refused: the limit is %u", minimum, kMaxLength);
    return false;
  }
  const uint32_t length = Length(chars);
  uint32_t capacity = length + growth;
  if (capacity < minimum) capacity = minimum;
  if (capacity > kMaxLength) capacity = kMaxLength > length ? kMaxLength : length;
  Char* const copy = Allocate(capacity);
  if (copy == nullptr) return false;
  if (chars != nullptr) {
    std::memcpy(copy, chars, (size_t{length} + 1) * sizeof(Char));
    HeaderOf(copy)->length = Saturate(length);
  }
  Release(chars);
  chars = copy;
  return true;
}

// The characters a caller hands over: none for null, up to the terminator
// for a negative count, else the count.
template <typename Char>
uint32_t CountOf(const Char* text, int32_t count) {
  if (text == nullptr) return 0;
  return count < 0 ? DynStringBlock<Char>::TextLength(text) : static_cast<uint32_t>(count);
}

template <typename Char>
bool DynStringBlock<Char>::Assign(Char*& chars, const Char* text, int32_t count) {
  const uint32_t n = CountOf(text, count);
  if (n == 0) {
    if (chars != nullptr) {
      if (!Reserve(chars, 0, 8)) return false;
      SetLength(chars, 0);
    }
    return true;
  }
  if (n > kMaxLength) {
    ErrF("Engine string of %u characters refused: the limit is %u", n, kMaxLength);
    return false;
  }
  // The text may lie in this very block; copy through a fresh one then.
  Char* target = chars;
  const bool overlaps = chars != nullptr && text >= chars && text <= chars + Capacity(chars);
  if (overlaps) target = nullptr;
  if (!Reserve(target, n, 8)) return false;
  std::memmove(target, text, size_t{n} * sizeof(Char));
  SetLength(target, n);
  if (overlaps) Release(chars);
  chars = target;
  return true;
}

template <typename Char>
bool DynStringBlock<Char>::Append(Char*& chars, const Char* text, int32_t count) {
  const uint32_t n = CountOf(text, count);
  if (n == 0) return true;
  const uint32_t length = Length(chars);
  if (n > kMaxLength - (length < kMaxLength ? length : kMaxLength) || length >= kMaxLength) {
    ErrF("Appending %u characters to an engine string of %u refused: the limit is %u", n, length,
         kMaxLength);
    return false;
  }
  // A text inside the block itself is kept alive by one more reference,
  // which also makes the reserve copy the block instead of moving it.
  const bool inside = chars != nullptr && text >= chars && text <= chars + Capacity(chars);
  Char* held = inside ? chars : nullptr;
  AddReference(held);
  Char* target = chars;
  const bool ok = Reserve(target, length + n, 8);
  if (ok) {
    std::memmove(target + length, text, size_t{n} * sizeof(Char));
    SetLength(target, length + n);
    chars = target;
  }
  Release(held);
  return ok;
}

template <typename Char>
void DynStringBlock<Char>::SetLength(Char* chars, uint32_t length) {
  HeaderOf(chars)->length = Saturate(length);
  chars[length] = 0;
}

template <typename Char>
uint32_t DynStringBlock<Char>::TextLength(const Char* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

template struct DynStringBlock<char>;
template struct DynStringBlock<char16_t>;

}  // namespace zrn

#include "core/strings/rstring.h"

#include <cstring>
#include <new>

#include "core/memory/global_allocator.h"

namespace {

template <class Char>
size_t TextLength(const Char* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

template <class Char>
constexpr Char FoldAscii(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + 32) : c;
}

}  // namespace

template <class Char>
RStringCT<Char>::RStringCT(const Char* text) {
  if (text != nullptr) Take(CreateData(text));
}

template <class Char>
RStringCT<Char>& RStringCT<Char>::operator=(const Char* text) {
  // The text may live in the block this handle holds.
  Block* const block = text != nullptr ? CreateData(text) : nullptr;
  Take(block);
  return *this;
}

template <class Char>
void RStringCT<Char>::FreeBlock(Block* block) {
  const bool lent = (block->size & kLentBit) != 0;
  block->~Block();
  if (lent) {
    IRStringLender* lender = nullptr;
    std::memcpy(&lender, reinterpret_cast<char*>(block) - sizeof lender, sizeof lender);
    lender->LentBlockGone();
    return;
  }
  MemFree(block);
}

template <class Char>
void RStringCT<Char>::MakeInLentMemory(void* memory, const Char* chars, size_t length,
                                       IRStringLender& lender) {
  IRStringLender* const keeper = &lender;
  std::memcpy(memory, &keeper, sizeof keeper);
  Block* const block = new (static_cast<char*>(memory) + sizeof keeper) Block;
  block->count.store(0, std::memory_order_relaxed);
  block->tag = 0;
  block->size = (length + 1) | kLentBit;
  std::memcpy(Chars(block), chars, length * sizeof(Char));
  Chars(block)[length] = 0;
  Take(block);
}

template <class Char>
bool RStringCT<Char>::Equal(const Char* a, const Char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == 0) return true;
  }
}

template <class Char>
typename RStringCT<Char>::Block* RStringCT<Char>::NewBlock(uint64_t size) {
  void* const memory = MemAlloc(sizeof(Block) + size * sizeof(Char));
  if (memory == nullptr) throw std::bad_alloc();
  Block* const block = new (memory) Block;
  block->count.store(0, std::memory_order_relaxed);
  block->tag = 0;
  block->size = size;
  return block;
}

template <class Char>
typename RStringCT<Char>::Block* RStringCT<Char>::CreateData(const Char* text) {
  const size_t length = TextLength(text);
  if (length == 0) return nullptr;
  Block* const block = NewBlock(length + 1);
  std::memcpy(Chars(block), text, (length + 1) * sizeof(Char));
  return block;
}

template <class Char>
typename RStringCT<Char>::Block* RStringCT<Char>::CreateDataFromChars(const Char* chars, size_t n) {
  if (n == 0 || chars[0] == 0) return nullptr;
  Block* const block = NewBlock(n + 1);
  Char* const out = Chars(block);
  size_t copied = 0;
  while (copied < n && chars[copied] != 0) {
    out[copied] = chars[copied];
    ++copied;
  }
  std::memset(out + copied, 0, (n + 1 - copied) * sizeof(Char));
  return block;
}

template <class Char>
void RStringCT<Char>::Take(Block* block) {
  // No other thread can see a block made a moment ago: its first reference
  // needs no atomic addition.
  if (block != nullptr) block->count.store(1, std::memory_order_relaxed);
  Block* const old = block_;
  block_ = block;
  ReleaseBlock(old);
}

template <class Char>
void RStringCT<Char>::AssignChars(const Char* chars, size_t n) {
  if (chars != nullptr) {
    Take(CreateDataFromChars(chars, n));
  } else if (n > 0) {
    Block* const block = NewBlock(n + 1);
    Chars(block)[0] = 0;
    Chars(block)[n] = 0;
    Take(block);
  } else {
    Release();
  }
}

template <class Char>
Char* RStringCT<Char>::CreateBuffer(size_t n) {
  Release();
  if (n == 0) return nullptr;
  Block* const block = NewBlock(n + 1);
  Chars(block)[0] = 0;
  Chars(block)[n] = 0;
  Take(block);
  return Chars(block_);
}

template <class Char>
void RStringCT<Char>::Lower() {
  if (block_ == nullptr) return;
  const Char* text = Chars(block_);
  bool hasCapital = false;
  for (const Char* c = text; *c != 0 && !hasCapital; ++c) hasCapital = (*c >= 'A' && *c <= 'Z');
  if (!hasCapital) return;
  if (block_->count.load(std::memory_order_acquire) > 1) Take(CreateData(text));
  for (Char* c = Chars(block_); *c != 0; ++c) *c = FoldAscii(*c);
}

template <class Char>
RStringCT<Char> RStringCT<Char>::Concat(const Char* a, const Char* b) {
  const size_t lengthA = TextLength(a);
  const size_t lengthB = TextLength(b);
  RStringCT result;
  if (lengthA + lengthB == 0) return result;
  Block* const block = NewBlock(lengthA + lengthB + 1);
  std::memcpy(Chars(block), a, lengthA * sizeof(Char));
  std::memcpy(Chars(block) + lengthA, b, (lengthB + 1) * sizeof(Char));
  result.Take(block);
  return result;
}

template <class Char>
bool RStringCT<Char>::ReleaseIfCountAbove(int32_t floor) {
  if (block_ == nullptr) return true;
  if (floor < 1) floor = 1;
  int32_t count = block_->count.load(std::memory_order_acquire);
  while (count > floor) {
    if (block_->count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      block_ = nullptr;
      return true;
    }
  }
  return false;
}

template <class Char>
size_t RStringCT<Char>::GetLength() const {
  return block_ != nullptr ? TextLength(Chars(block_)) : 0;
}

template class RStringCT<char>;
template class RStringCT<char16_t>;

void RStringConcat(RString& out, const RString& a, const RString& b) { out = RString::Concat(a.CStr(), b.CStr()); }

void RStringSubstring(const RString& source, RString& out, size_t start, size_t end) {
  const size_t length = source.GetLength();
  if (start > length) start = length;
  if (end > length) end = length;
  if (start == 0 && end == length) {
    out = source;
  } else if (start >= end) {
    out.Release();
  } else {
    // Copy first: out may be source itself.
    RString part;
    part.AssignChars(source.CStr() + start, end - start);
    out = std::move(part);
  }
}

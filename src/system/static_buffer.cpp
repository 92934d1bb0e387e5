#include "src/system/static_buffer.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"
#include "src/system/name_hash_map.h"

namespace zrn {

// Lives in the arena, directly in front of its characters; the terminating
// zero comes from the zero-filled block. The header keeps two link words, the
// size the arena budgets of the buffers' creators were set for; lookups chain
// through the first.
struct IStaticBuffer::Node {
  const char* text;
  uint32_t hash;
  Node* next;
  Node* unused;
};

// Holds the critical section for one operation of a thread-safe buffer.
class IStaticBuffer::Guard {
 public:
  explicit Guard(IStaticBuffer& buffer) : lock_(buffer.threadSafe_ ? &buffer.lock_ : nullptr) {
    if (lock_ != nullptr) lock_->Enter();
  }
  ~Guard() {
    if (lock_ != nullptr) lock_->Leave();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  platform::CriticalSection* lock_;
};

namespace {

constexpr uint32_t kFirstBucketBits = 6;

// A stored text equals a counted one when its first length bytes match and it
// ends there; the compare never reads past the stored terminator.
bool SameText(const char* stored, const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (stored[i] != text[i] || stored[i] == 0) return false;
  }
  return stored[length] == 0;
}

}  // namespace

IStaticBuffer::IStaticBuffer(uint32_t size, bool threadSafe) : threadSafe_(threadSafe) {
  if (size > 0) start_ = static_cast<char*>(MemAlloc(size));
  if (start_ != nullptr) {
    std::memset(start_, 0, size);
    size_ = size;
    end_ = start_ + size;
  }
  bump_.store(start_, std::memory_order_relaxed);
  empty_ = static_cast<const char*>(AllocCopy(1, ""));
}

IStaticBuffer::~IStaticBuffer() {
  Release();
}

bool IStaticBuffer::Contains(const char* text) const {
  // Ordering through integers: the text may belong to any other object.
  const auto address = reinterpret_cast<uintptr_t>(text);
  return address >= reinterpret_cast<uintptr_t>(start_) &&
         address < reinterpret_cast<uintptr_t>(bump_.load(std::memory_order_acquire));
}

uint32_t IStaticBuffer::Used() const {
  return static_cast<uint32_t>(bump_.load(std::memory_order_acquire) - start_);
}

const char* IStaticBuffer::Find(const char* text) {
  if (text == nullptr) return nullptr;
  Guard guard(*this);
  return Lookup(text, static_cast<uint32_t>(std::strlen(text)), false);
}

const char* IStaticBuffer::Intern(const char* text) {
  if (text == nullptr) return nullptr;
  Guard guard(*this);
  return Lookup(text, static_cast<uint32_t>(std::strlen(text)), true);
}

const char* IStaticBuffer::InternN(const char* text, uint32_t length) {
  if (text == nullptr) return nullptr;
  Guard guard(*this);
  return Lookup(text, length, true);
}

const char* IStaticBuffer::Lookup(const char* text, uint32_t length, bool create) {
  if (Contains(text)) return text;
  const uint32_t hash = NameHashN(text, length);
  if (buckets_ != nullptr) {
    for (const Node* node = *BucketOf(hash); node != nullptr; node = node->next) {
      if (node->hash == hash && SameText(node->text, text, length)) return node->text;
    }
  }
  if (!create) return nullptr;
  void* const memory = AllocUnlocked(static_cast<uint32_t>(sizeof(Node)) + length + 1);
  if (memory == nullptr) return nullptr;
  char* const chars = static_cast<char*>(memory) + sizeof(Node);
  std::memcpy(chars, text, length);
  AddToIndex(new (memory) Node{chars, hash, nullptr, nullptr});
  return chars;
}

// Fibonacci hashing: the top bits of the product spread texts that differ
// only in their last characters.
IStaticBuffer::Node** IStaticBuffer::BucketOf(uint32_t hash) const {
  return buckets_ + ((hash * 0x9E3779B9u) >> bucketShift_);
}

void IStaticBuffer::AddToIndex(Node* node) {
  if (buckets_ == nullptr || nodeCount_ >> (32 - bucketShift_) != 0) GrowIndex();
  if (buckets_ == nullptr) {
    // Without an index the text stays interned but cannot be found again;
    // the next intern retries the index.
    return;
  }
  Node** const bucket = BucketOf(node->hash);
  node->next = *bucket;
  *bucket = node;
  ++nodeCount_;
}

// Doubles the buckets (the first index has 64) once there are as many texts
// as buckets. When the larger array cannot be had the old one stays, with
// longer chains.
void IStaticBuffer::GrowIndex() {
  const uint32_t bits = buckets_ == nullptr ? kFirstBucketBits : 32 - bucketShift_ + 1;
  const size_t count = size_t{1} << bits;
  auto* const fresh = static_cast<Node**>(MemAlloc(count * sizeof(Node*)));
  if (fresh == nullptr) return;
  std::memset(fresh, 0, count * sizeof(Node*));
  Node** const old = std::exchange(buckets_, fresh);
  const size_t oldCount = old == nullptr ? 0 : size_t{1} << (32 - bucketShift_);
  bucketShift_ = 32 - bits;
  for (size_t i = 0; i < oldCount; ++i) {
    for (Node* node = old[i]; node != nullptr;) {
      Node* const next = node->next;
      Node** const bucket = BucketOf(node->hash);
      node->next = *bucket;
      *bucket = node;
      node = next;
    }
  }
  MemFree(old);
}

void* IStaticBuffer::Alloc(uint32_t size) {
  Guard guard(*this);
  return AllocUnlocked(size);
}

void* IStaticBuffer::AllocUnlocked(uint32_t size) {
  if (size == 0) return nullptr;
  char* const bump = bump_.load(std::memory_order_relaxed);
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(bump) + 7) & ~uintptr_t{7};
  const uintptr_t limit = reinterpret_cast<uintptr_t>(end_);
  if (start_ == nullptr || aligned > limit || size > limit - aligned) {
    // Writing past the block would corrupt whatever follows it; the caller
    // fails its own operation instead.
    if (!reportedFull_) {
      reportedFull_ = true;
      ErrF("Static buffer of %u bytes is full: %u more bytes refused", size_, size);
    }
    return nullptr;
  }
  char* const result = start_ + (aligned - reinterpret_cast<uintptr_t>(start_));
  bump_.store(result + size, std::memory_order_release);
  return result;
}

void* IStaticBuffer::AllocCopy(uint32_t size, const void* data) {
  void* const memory = Alloc(size);
  if (memory != nullptr) std::memcpy(memory, data, size);
  return memory;
}

void IStaticBuffer::Pop(uint32_t size) {
  Guard guard(*this);
  char* const bump = bump_.load(std::memory_order_relaxed);
  const uint32_t used = static_cast<uint32_t>(bump - start_);
  const uint32_t popped = size < used ? size : used;
  std::memset(bump - popped, 0, popped);
  bump_.store(bump - popped, std::memory_order_release);
}

void IStaticBuffer::Release() {
  Guard guard(*this);
  MemFree(start_);
  start_ = end_ = nullptr;
  bump_.store(nullptr, std::memory_order_release);
  size_ = 0;
  MemFree(buckets_);
  buckets_ = nullptr;
  bucketShift_ = 32;
  nodeCount_ = 0;
  empty_ = nullptr;
}

std::unique_ptr<IStaticBuffer> CreateStaticBuffer(uint32_t size, bool threadSafe) {
  return std::make_unique<IStaticBuffer>(size, threadSafe);
}

}  // namespace zrn

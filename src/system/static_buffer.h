#pragma once
// The static buffer: a fixed-size arena that interns texts so that equal texts
// share one address and can be compared by it. The block is allocated once,
// zero-filled, and never grows; only Pop gives back the most recent bytes.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/strings/static_buffer_copy.h"
#include "platform/sync.h"

namespace zrn {

class StaticBuffer {
 public:
  virtual ~StaticBuffer() = default;
  // Whether text lies in the used part of the block.
  virtual bool Contains(const char* text) const = 0;
  // A text inside the buffer as is, else the interned copy of an equal text, or null.
  virtual const char* Find(const char* text) = 0;
  // The interned copy, created when missing; null once the block is full.
  virtual const char* Intern(const char* text) = 0;
  virtual const char* InternN(const char* text, uint32_t length) = 0;
  // Raw memory, 8-byte aligned; null for size 0 or when the block is full.
  virtual void* Alloc(uint32_t size) = 0;
  virtual void* AllocCopy(uint32_t size, const void* data) = 0;
  // Gives back and zeroes the last size bytes.
  virtual void Pop(uint32_t size) = 0;
  // Frees the block; the buffer holds nothing afterwards.
  virtual void Release() = 0;
};

class IStaticBuffer final : public StaticBuffer, public StaticTextStore {
 public:
  IStaticBuffer(uint32_t size, bool threadSafe);
  ~IStaticBuffer() override;
  IStaticBuffer(const IStaticBuffer&) = delete;
  IStaticBuffer& operator=(const IStaticBuffer&) = delete;

  bool Contains(const char* text) const override;
  const char* Find(const char* text) override;
  const char* Intern(const char* text) override;
  const char* InternN(const char* text, uint32_t length) override;
  void* Alloc(uint32_t size) override;
  void* AllocCopy(uint32_t size, const void* data) override;
  void Pop(uint32_t size) override;
  void Release() override;

  bool IsLocked() const override { return threadSafe_; }
  const char* EmptyText() const override { return empty_; }
  uint32_t Size() const { return size_; }
  // Bytes handed out so far, alignment gaps included.
  uint32_t Used() const;

 private:
  struct Node;
  class Guard;

  const char* Lookup(const char* text, uint32_t length, bool create);
  void* AllocUnlocked(uint32_t size);
  Node** BucketOf(uint32_t hash) const;
  void AddToIndex(Node* node);
  void GrowIndex();

  std::atomic<char*> bump_{nullptr};
  char* end_ = nullptr;
  char* start_ = nullptr;
  uint32_t size_ = 0;
  bool threadSafe_;
  const char* empty_ = nullptr;
  // The interned texts by hash: buckets on the heap, chained through the
  // nodes in the arena. Empty until the first text is interned.
  Node** buckets_ = nullptr;
  uint32_t bucketShift_ = 32;
  uint32_t nodeCount_ = 0;
  bool reportedFull_ = false;
  platform::CriticalSection lock_;
};

std::unique_ptr<IStaticBuffer> CreateStaticBuffer(uint32_t size, bool threadSafe);

}  // namespace zrn

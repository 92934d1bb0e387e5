#pragma once
// The nodes a file's parser builds, kept together in large blocks that go
// back to the heap all at once. A parsed tree of hundreds of thousands of
// nodes then costs a few block allocations instead of one heap block per
// node, and taking it apart returns no node's memory one by one.
//
// Members (ParamArenaBorn<T>): deleting one (a member removed, a class
// replaced) runs its destructor and leaves its bytes to the arena. Members
// never move between files, so they are all gone before their file lets go
// of the arena.
//
// Finished member and item lists (ParamListStorage) are counted as items are.
//
// Array items (ParamArenaBornItem<T>) are counted and may be shared beyond
// their file (merged into another file's array, held by a reader): the
// blocks go back when the file has let go of the arena and the last of its
// items is gone, on whatever thread that happens.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/ref_count.h"
#include "platform/thread.h"

class ParamArena {
 public:
  ParamArena(const ParamArena&) = delete;
  ParamArena& operator=(const ParamArena&) = delete;

  // A new arena held by its creator, who lets go of it with Abandon (the
  // arena then deletes itself when its last item is gone).
  static ParamArena* Create() { return new ParamArena(); }
  // The creator lets go; nothing may be built in the arena after this.
  void Abandon();

  // The heap the blocks take, as the heap counts them.
  size_t GetMemoryUsed() const;
  // What the nodes were given, as NodeBytes counts them.
  size_t GetAllocatedBytes() const { return allocated_; }
  // The bytes a node of this size takes in a block.
  static size_t NodeBytes(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

  template <class T, class... Args>
  std::unique_ptr<T> New(Args&&... args);
  template <class T, class... Args>
  Ref<IParamArrayValue> NewItem(Args&&... args);
  // A list block of bytes after a header of header bytes, held like an item
  // until ItemGone; null when it is too long for the arena's nodes.
  void* NewList(size_t header, size_t bytes);

  // The arena an item built by NewItem lives in; called as it goes.
  static ParamArena& Of(const void* item);
  // Taking a tree apart releases every item and list in turn: on the
  // creator's thread, before it lets go, that is a plain count.
  void ItemGone() {
    if (platform::CurrentThreadId() == creator_ && !abandoned_) {
      ++goneOnCreator_;
      return;
    }
    Drop(1);
  }

 private:
  static constexpr size_t kAlign = alignof(void*);
  // Nodes are placed in blocks of at most this size, each starting at a
  // multiple of it, so that an item finds its block's header, and so its
  // arena, from its own address.
  static constexpr size_t kBlockSize = 64 * 1024;
  static constexpr size_t kLargestNode = 1024;
  // The creator's hold: far more than any arena has items, so that the items
  // that go before the creator lets go never bring the count to zero.
  static constexpr int64_t kCreatorHold = int64_t{1} << 62;
  struct Block;
  struct Chunk;

  ParamArena() = default;
  ~ParamArena();
  // size bytes aligned for any node; never null (running out of memory ends
  // the program as a failed new does).
  void* Allocate(size_t size);
  // The same for a node that never looks for its arena from its address:
  // it may lie outside the blocks.
  void* AllocateLoose(size_t size);
  // Moves on to the next block, taking a new chunk when the current one is
  // used up.
  void NextBlock();
  void StartBlock(char* block, size_t size);
  void Drop(int64_t holds);

  // The heap allocations that hold the blocks.
  Chunk* chunks_ = nullptr;
  // The blocks of the current chunk not yet started.
  char* nextBlock_ = nullptr;
  char* chunkEnd_ = nullptr;
  // The free room of the current block.
  char* next_ = nullptr;
  char* end_ = nullptr;
  // The pieces of the current run outside its blocks.
  char* looseNext_ = nullptr;
  char* looseEnd_ = nullptr;
  char* spareLoose_ = nullptr;
  char* spareLooseEnd_ = nullptr;
  size_t chunkCount_ = 0;
  size_t allocated_ = 0;
  const platform::ThreadId creator_ = platform::CurrentThreadId();
  // Items built and items gone, counted by the creator's thread alone until
  // it lets go.
  int64_t itemsBuilt_ = 0;
  int64_t goneOnCreator_ = 0;
  bool abandoned_ = false;
  // The creator's hold less the items gone.
  std::atomic<int64_t> holds_{kCreatorHold};
};

// A member of type T that lives in an arena.
template <class T>
class ParamArenaBorn final : public T {
 public:
  using T::T;
  bool IsArenaBorn() const override { return true; }
};

// An array item of type T that lives in an arena.
template <class T>
class ParamArenaBornItem final : public T {
 public:
  using T::T;
  size_t GetItemMemorySize() const override;
  void OnUsedZero() const override {
    ParamArena& arena = ParamArena::Of(this);
    const_cast<ParamArenaBornItem*>(this)->~ParamArenaBornItem();
    arena.ItemGone();
  }
};

template <class T, class... Args>
std::unique_ptr<T> ParamArena::New(Args&&... args) {
  static_assert(alignof(ParamArenaBorn<T>) <= kAlign && sizeof(ParamArenaBorn<T>) <= kLargestNode);
  void* const storage = AllocateLoose(sizeof(ParamArenaBorn<T>));
  return std::unique_ptr<T>(new (storage) ParamArenaBorn<T>(std::forward<Args>(args)...));
}

template <class T, class... Args>
Ref<IParamArrayValue> ParamArena::NewItem(Args&&... args) {
  static_assert(alignof(ParamArenaBornItem<T>) <= kAlign &&
                sizeof(ParamArenaBornItem<T>) <= kLargestNode);
  void* const storage = Allocate(sizeof(ParamArenaBornItem<T>));
  ++itemsBuilt_;
  return Ref<IParamArrayValue>(new (storage) ParamArenaBornItem<T>(std::forward<Args>(args)...));
}

template <class T>
size_t ParamArenaBornItem<T>::GetItemMemorySize() const {
  return T::GetItemMemorySize() - ParamHeapBlockBytes(sizeof(T)) + ParamArena::NodeBytes(sizeof(T));
}

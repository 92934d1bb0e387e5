#include "config/param_arena.h"

#include <algorithm>

namespace {

// The first block suits a small settings file; each next one doubles up to
// the largest, so that a large tree takes few blocks.
constexpr size_t kFirstBlockSize = 4 * 1024;

}  // namespace

struct ParamArena::Block {
  Block* next;
  ParamArena* owner;
  size_t size;
};

ParamArena::~ParamArena() {
  while (blocks_ != nullptr) {
    Block* const next = blocks_->next;
    ::operator delete (blocks_, std::align_val_t{kBlockAlign});
    blocks_ = next;
  }
}

void* ParamArena::Allocate(size_t size) {
  const size_t bytes = NodeBytes(size);
  if (static_cast<size_t>(end_ - next_) < bytes) {
    const size_t blockSize = nextBlockSize_ == 0 ? kFirstBlockSize : nextBlockSize_;
    nextBlockSize_ = std::min(blockSize * 2, kBlockAlign);
    auto* const block =
        static_cast<Block*>(::operator new (blockSize, std::align_val_t{kBlockAlign}));
    block->next = blocks_;
    block->owner = this;
    block->size = blockSize;
    blocks_ = block;
    next_ = reinterpret_cast<char*>(block) + NodeBytes(sizeof(Block));
    end_ = reinterpret_cast<char*>(block) + blockSize;
  }
  void* const storage = next_;
  next_ += bytes;
  allocated_ += bytes;
  return storage;
}

ParamArena& ParamArena::Of(const void* item) {
  const auto address = reinterpret_cast<uintptr_t>(item);
  return *reinterpret_cast<const Block*>(address & ~uintptr_t{kBlockAlign - 1})->owner;
}

void ParamArena::Abandon() {
  Drop(kCreatorHold - itemsBuilt_);
}

void ParamArena::Drop(int64_t holds) {
  if (holds_.fetch_sub(holds, std::memory_order_acq_rel) == holds) delete this;
}

size_t ParamArena::GetMemoryUsed() const {
  size_t bytes = 0;
  for (const Block* block = blocks_; block != nullptr; block = block->next)
    bytes += ParamHeapBlockBytes(block->size);
  return bytes;
}

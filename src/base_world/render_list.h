#pragma once
// The render list's draw items: a paged arena that many render job threads
// reserve items from without a lock, the 96-byte draw item with its extra
// records, and the per-pass item lists the renderer reads. The renderer
// owns the list and resets it once a frame; the passes here are plain item
// lists, since the server has no renderer to sort and draw them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/math/matrix4.h"

namespace zrn {

class Material;

// A material as bound for drawing: the material and the sort byte the
// binding took from it.
struct RenderMaterialBinding {
  const Material* material = nullptr;
  uint8_t sortByte = 0;
};

// One draw item; extra records of kExtraRecordSize bytes each may follow it.
struct RenderItem {
  static constexpr uint32_t kExtraRecordSize = 48;
  // Which byte of `state` receives the binding's material sort byte.
  static constexpr size_t kSortByte = 2;

  // The 3x4 transform as the caller gave it.
  float transform[12];
  uint64_t bookkeeping[2];
  uint32_t value;
  uint8_t state[4];
  uint64_t reserved;
  // Null, or the bytes right after the item.
  void* extra;
  const RenderMaterialBinding* binding;
};
static_assert(sizeof(RenderItem) == 96, "draw items are 96 bytes");
static_assert(offsetof(RenderItem, value) == 64 && offsetof(RenderItem, state) == 68 &&
                  offsetof(RenderItem, extra) == 80 && offsetof(RenderItem, binding) == 88,
              "the renderer reads the item's words at fixed offsets");

// A per-frame item of the decal and effect code: its own header, then the
// room its caller asked for.
struct SmallRenderItem {
  static constexpr uint32_t kCapacity = 1024;

  uint64_t words[2];
  uint8_t cleared[40];
  uint32_t capacity;
  uint32_t padding;
  void* pointer;
  uint8_t payload[24];
};
static_assert(sizeof(SmallRenderItem) == 96, "small items are 96 bytes before their room");

// Equal blocks handed out by an atomic byte counter. Reservation is one
// atomic addition in the common case; a block is added under the pool's
// lock. Nothing is freed before Reset, which the owner calls while no thread
// reserves.
class RenderItemArena {
 public:
  // blockSize is rounded up to a multiple of 16, at least 256.
  explicit RenderItemArena(uint32_t blockSize);
  ~RenderItemArena();
  RenderItemArena(const RenderItemArena&) = delete;
  RenderItemArena& operator=(const RenderItemArena&) = delete;

  // n bytes inside one block, at the block base plus the reserved offset
  // raised to a multiple of alignment (8 or 16). A range that would cross
  // a block boundary is skipped and reserved again; a request larger than
  // a block gets a block of its own.
  std::byte* Reserve(uint32_t n, uint32_t alignment);
  // Back to the start; the blocks are kept for the next frame.
  void Reset();

  uint64_t Counter() const { return counter_.load(std::memory_order_relaxed); }
  uint32_t BlockSize() const { return blockSize_; }
  uint32_t BlockCount() const { return blockCount_.load(std::memory_order_acquire); }
  // Base of block index; null when it is not there yet.
  std::byte* Block(uint64_t index) const;

 private:
  static constexpr uint32_t kBlocksPerPage = 1024;
  // 4096 pages of 1024 blocks: 16 GiB of 4 KiB blocks in a frame before
  // the arena gives up.
  static constexpr uint32_t kPages = 4096;
  using Page = std::atomic<std::byte*>[kBlocksPerPage];

  // Appends blocks until block index exists; under the pool's lock.
  void AddBlock(uint64_t index);
  // Appends the block at count, the current block count.
  void AppendBlock(uint32_t count);
  std::byte* ReserveOwnBlock(uint32_t n);

  const uint32_t blockSize_;
  std::atomic<uint32_t> blockCount_{0};
  std::unique_ptr<std::atomic<Page*>[]> pages_;
  std::mutex poolLock_;
  // Blocks of requests larger than a block, freed by Reset.
  std::vector<std::byte*> ownBlocks_;
  // 64 bits, so that a long frame cannot wrap it and hand memory out twice.
  // On a cache line of its own: every reservation writes it, while the
  // fields before it are read by every reservation.
  alignas(64) std::atomic<uint64_t> counter_{0};
};

// The items added to one pass and the last one added.
struct RenderPassList {
  std::vector<RenderItem*> items;
  RenderItem* last = nullptr;
};

class RenderList {
 public:
  static constexpr uint32_t kDefaultBlockSize = 65536;

  explicit RenderList(uint32_t passCount, uint32_t blockSize = kDefaultBlockSize);

  // A 16-byte aligned block of at least size + 96 bytes, its value word 0.
  // Any thread.
  void* AllocItem(uint32_t size);
  // A small item with room for extra bytes after its 96-byte header,
  // 8-byte aligned, its header set (capacity word 1024). Any thread.
  SmallRenderItem* AllocSmallItem(uint32_t extra);
  // A new item with room for extraCount extra records, placed by transform
  // and pushed onto the pass. One thread per pass at a time.
  RenderItem* AddItem(uint32_t pass, const Matrix4& transform,
                      const RenderMaterialBinding* binding, uint32_t value, uint32_t extraCount);
  // Appends an allocated item to the pass: clears its bookkeeping words and
  // extra-record pointer, stores value and binding, and the binding's
  // material sort byte when it has a material.
  void PushItem(RenderItem& item, uint32_t pass, const RenderMaterialBinding* binding,
                uint32_t value);

  uint32_t PassCount() const { return static_cast<uint32_t>(passes_.size()); }
  const RenderPassList& Pass(uint32_t pass) const { return passes_.at(pass); }
  RenderItemArena& Arena() { return arena_; }
  const RenderItemArena& Arena() const { return arena_; }
  // A new frame: the arena starts again and the passes are emptied.
  void Reset();

 private:
  RenderItemArena arena_;
  std::vector<RenderPassList> passes_;
};

}  // namespace zrn

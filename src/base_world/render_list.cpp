/*
 * Hands out memory for a frame's draw items and lists them by pass. A reservation advances an
 * atomic byte counter, whose old value gives a block and an offset inside it; the lock is taken to
 * append missing blocks, to give an oversized request its own block, and to reset. AddItem
 * reserves an item, then PushItem fills in its fields and appends its pointer to the pass. Those
 * pointers lead into arena memory, so RenderList::Reset restarts both together and earlier items
 * must not be used afterwards.
 */
#include "src/base_world/render_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"

namespace zrn {
namespace render_list {

constexpr uint32_t kItemSlack = 16;
constexpr uint32_t kItemSize = sizeof(RenderItem);

// A request of 100 gives 256, and 1000 gives 1008, the next multiple of 16.
uint32_t RoundedBlockSize(uint32_t size) {
  const uint32_t atLeast = std::max<uint32_t>(size, 256);
  return (atLeast + 15u) & ~15u;
}

// Masks off the low bits, so alignment must be a power of two: 0x1009 raised to 8 gives 0x1010.
uintptr_t AlignUp(uintptr_t value, uint32_t alignment) {
  return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}

// Never returns null, since exhaustion ends the process; callers store the result untested.
std::byte* NewBlock(size_t size) {
  void* const block = MemAllocAligned(size, 16);
  if (block == nullptr) {
    ErrorMessageLevelF(4, "Out of memory for %zu bytes of draw items", size);
    std::abort();
  }
  return static_cast<std::byte*>(block);
}

}  // namespace render_list

RenderItemArena::RenderItemArena(uint32_t blockSize)
    : blockSize_(render_list::RoundedBlockSize(blockSize)),
      pages_(std::make_unique<std::atomic<Page*>[]>(kPages)) {}

RenderItemArena::~RenderItemArena() {
  // Frees the blocks of oversized requests, which no page points to; the loop below then frees the
  // paged blocks that Reset keeps.
  Reset();
  for (uint32_t page = 0; page < kPages; ++page) {
    Page* const blocks = pages_[page].load(std::memory_order_relaxed);
    if (blocks == nullptr) continue;
    for (auto& block : *blocks) MemFreeAligned(block.load(std::memory_order_relaxed));
    delete[] blocks;
  }
}

std::byte* RenderItemArena::Block(uint64_t index) const {
  // The acquire load of the count pairs with the release store ending AppendBlock, so the page and
  // block pointers of an index below the count are visible here.
  if (index >= BlockCount()) return nullptr;
  Page* const page = pages_[index / kBlocksPerPage].load(std::memory_order_acquire);
  return (*page)[index % kBlocksPerPage].load(std::memory_order_acquire);
}

void RenderItemArena::AddBlock(uint64_t index) {
  const std::lock_guard<std::mutex> lock(poolLock_);
  // Another thread may have added it while this one waited. Ranges of
  // nearly a block can carry the counter past several missing blocks:
  // adding a single one would let it run ahead for ever.
  for (uint32_t count = blockCount_.load(std::memory_order_relaxed); count <= index; ++count)
    AppendBlock(count);
}

void RenderItemArena::AppendBlock(uint32_t count) {
  if (count / kBlocksPerPage >= kPages) {
    ErrorMessageLevelF(4, "Draw items exceed %u blocks of %u bytes in one frame",
                       kPages * kBlocksPerPage, blockSize_);
    std::abort();
  }
  std::atomic<Page*>& slot = pages_[count / kBlocksPerPage];
  Page* page = slot.load(std::memory_order_relaxed);
  if (page == nullptr) {
    // Page is itself an array type, so the array form is what yields a Page* and matches the
    // delete[] in the destructor.
    page = new Page[1];
    for (auto& block : *page) block.store(nullptr, std::memory_order_relaxed);
    slot.store(page, std::memory_order_release);
  }
  (*page)[count % kBlocksPerPage].store(render_list::NewBlock(blockSize_),
                                        std::memory_order_release);
  // Raised last, because lock-free readers take a count above an index as proof that its block is
  // stored. Block 1025, for instance, is in page 1, slot 1.
  blockCount_.store(count + 1, std::memory_order_release);
}

std::byte* RenderItemArena::ReserveOwnBlock(uint32_t n) {
  std::byte* const block = render_list::NewBlock(n);
  const std::lock_guard<std::mutex> lock(poolLock_);
  ownBlocks_.push_back(block);
  return block;
}

std::byte* RenderItemArena::Reserve(uint32_t n, uint32_t alignment) {
  // Looping would never find a range that fits.
  if (n > blockSize_) return ReserveOwnBlock(n);
  for (;;) {
    // The addition alone makes ranges distinct between threads. With blocks of 256 and n of 112,
    // old values 0 and 112 fit block 0; 224 would end at 336 in block 1, so it is skipped, and the
    // next try gets 336, which is block 1, offset 80.
    const uint64_t old = counter_.fetch_add(n, std::memory_order_relaxed);
    const uint64_t index = old / blockSize_;
    // The skipped range is not reused.
    if (index != (old + n) / blockSize_) continue;
    // The range is kept once its block exists: abandoning it would let
    // ranges of nearly a block run ahead of the blocks for ever.
    if (index >= BlockCount()) AddBlock(index);
    const auto base = reinterpret_cast<uintptr_t>(Block(index));
    return reinterpret_cast<std::byte*>(
        render_list::AlignUp(base + static_cast<uintptr_t>(old % blockSize_), alignment));
  }
}

void RenderItemArena::Reset() {
  // Later reservations reuse the kept blocks from the first one, overwriting the previous frame's
  // items.
  counter_.store(0, std::memory_order_relaxed);
  const std::lock_guard<std::mutex> lock(poolLock_);
  for (std::byte* const block : ownBlocks_) MemFreeAligned(block);
  ownBlocks_.clear();
}

RenderList::RenderList(uint32_t passCount, uint32_t blockSize)
    : arena_(blockSize), passes_(passCount) {}

void* RenderList::AllocItem(uint32_t size) {
  // The slack covers what raising the start to a multiple of 16 can consume, at most 15 bytes. An
  // item without extra records reserves 112 bytes.
  std::byte* const item = arena_.Reserve(size + render_list::kItemSize + render_list::kItemSlack, 16);
  const uint32_t zero = 0;
  std::memcpy(item + offsetof(RenderItem, value), &zero, sizeof(zero));
  return item;
}

SmallRenderItem* RenderList::AllocSmallItem(uint32_t extra) {
  // Reservations stay multiples of 8 so that each item lies inside its range.
  const uint32_t n = (render_list::kItemSize + extra + 7u) & ~7u;
  auto* const item = reinterpret_cast<SmallRenderItem*>(arena_.Reserve(n, 8));
  // Clears the header alone; the payload and the room after it keep whatever the block held
  // before.
  std::memset(item, 0, offsetof(SmallRenderItem, payload));
  item->capacity = SmallRenderItem::kCapacity;
  item->pointer = nullptr;
  return item;
}

RenderItem* RenderList::AddItem(uint32_t pass, const Matrix4& transform,
                                const RenderMaterialBinding* binding, uint32_t value,
                                uint32_t extraCount) {
  static_assert(sizeof(Matrix4) == sizeof(RenderItem::transform), "the transform is 48 bytes");
  auto* const item =
      static_cast<RenderItem*>(AllocItem(extraCount * RenderItem::kExtraRecordSize));
  passes_.at(pass).last = item;
  std::memcpy(item->transform, &transform, sizeof(item->transform));
  PushItem(*item, pass, binding, value);
  if (extraCount != 0) item->extra = item + 1;
  return item;
}

void RenderList::PushItem(RenderItem& item, uint32_t pass, const RenderMaterialBinding* binding,
                          uint32_t value) {
  // An unknown pass makes at() throw before the item is changed.
  std::vector<RenderItem*>& items = passes_.at(pass).items;
  if (items.size() == items.capacity()) items.reserve(items.capacity() * 2 + 1);
  items.push_back(&item);
  // Arena memory is reused between frames, so each field is written here except the transform,
  // which is the caller's to set.
  item.bookkeeping[0] = 0;
  item.bookkeeping[1] = 0;
  std::memset(item.state, 0, sizeof(item.state));
  item.reserved = 0;
  item.extra = nullptr;
  item.value = value;
  item.binding = binding;
  // Without a material the sort byte stays at the 0 written above.
  if (binding != nullptr && binding->material != nullptr)
    item.state[RenderItem::kSortByte] = binding->sortByte;
}

void RenderList::Reset() {
  arena_.Reset();
  for (RenderPassList& pass : passes_) {
    // Clearing keeps each vector's capacity, so a pass that reached its usual size need not
    // allocate again.
    pass.items.clear();
    pass.last = nullptr;
  }
}

}  // namespace zrn

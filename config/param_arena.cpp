#include "config/param_arena.h"

#include <algorithm>
#include <cstring>

namespace {

// The first chunks are single blocks that grow from the size that suits a
// small settings file; then each chunk is a run of full blocks, taken from
// the heap in one allocation so that a large tree costs few of them.
constexpr size_t kFirstBlockSize = 4 * 1024;

// The place of a block's address in the set of plain blocks.
size_t BlockSlot(uintptr_t block, size_t mask) {
  return static_cast<size_t>((block >> 16) * 0x9E3779B97F4A7C15u >> 40) & mask;
}

char* AlignUp(char* at, size_t alignment) {
  const auto address = reinterpret_cast<uintptr_t>(at);
  return reinterpret_cast<char*>((address + alignment - 1) & ~uintptr_t{alignment - 1});
}

}  // namespace

// At the start of every block.
struct ParamArena::Block {
  ParamArena* owner;
};

// At the start of every heap allocation: a single block allocated on a
// block boundary (its Chunk after its Block), or a run that starts where
// the heap put it and holds blocks from the first boundary on.
struct ParamArena::Chunk {
  Chunk* next;
  size_t size;
  bool aligned;
};

// An item and what it was made from: a number's bits, a text's block,
// which the item holds and so keeps from being reused, or a nested array's
// content key. The place holds no reference: the arrays that took the item
// hold it while the parse goes on (ForgetRecentItems).
struct ParamArena::RecentItem {
  uint64_t key = 0;
  ItemKind kind = ItemKind::None;
  IParamArrayValue* item = nullptr;
};

namespace {

uint64_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint64_t TextKey(const RString& text) {
  return reinterpret_cast<uintptr_t>(text.CStr());
}

}  // namespace

inline ParamArena::RecentItem* ParamArena::RecentSet(ItemKind kind, uint64_t content,
                                                     uint64_t& listKey) {
  if (recentItems_ == nullptr) {
    recentItems_ = std::make_unique<RecentItem[]>(size_t{kRecentWays} << kRecentSetBits);
  }
  const uint64_t mixed = (content + static_cast<uint64_t>(kind)) * 0x9E3779B97F4A7C15u;
  listKey = (listKey ^ mixed) * 0x100000001B3u;
  return &recentItems_[(mixed >> (64 - kRecentSetBits)) * kRecentWays];
}

ParamArena::RecentItem& ParamArena::Found(RecentItem* set, size_t way) {
  if (way != 0) std::swap(set[0], set[way]);
  return set[0];
}

ParamArena::RecentItem& ParamArena::PlaceForNew(RecentItem* set) {
  for (size_t way = kRecentWays - 1; way > 0; --way) set[way] = set[way - 1];
  return set[0];
}

template <class Make>
Ref<IParamArrayValue> ParamArena::RecentOrNew(ItemKind kind, uint64_t content, uint64_t identity,
                                              uint64_t& listKey, Make make) {
  RecentItem* const set = RecentSet(kind, content, listKey);
  for (size_t way = 0; way < kRecentWays; ++way) {
    if (set[way].kind == kind && set[way].key == identity)
      return Ref<IParamArrayValue>(Found(set, way).item);
  }
  Ref<IParamArrayValue> made = make();
  RecentItem& recent = PlaceForNew(set);
  recent.item = made.Get();
  recent.kind = kind;
  recent.key = identity;
  return made;
}

Ref<IParamArrayValue> ParamArena::IntItem(int32_t value, uint64_t& listKey) {
  const uint64_t bits = static_cast<uint32_t>(value);
  return RecentOrNew(ItemKind::Int, bits, bits, listKey,
                     [&] { return NewItem<ParamArrayValueSpec<ParamRawValueInt>>(value); });
}

Ref<IParamArrayValue> ParamArena::FloatItem(float value, uint64_t& listKey) {
  const uint64_t bits = FloatBits(value);
  return RecentOrNew(ItemKind::Float, bits, bits, listKey,
                     [&] { return NewItem<ParamArrayValueSpec<ParamRawValueFloat>>(value); });
}

Ref<IParamArrayValue> ParamArena::TextItem(const RString& text, uint32_t textHash,
                                           ParamFile* file, uint64_t& listKey) {
  return RecentOrNew(ItemKind::Text, textHash, TextKey(text), listKey, [&] {
    Ref<IParamArrayValue> item = NewItem<ParamArrayValueSpec<ParamRawValue>>(nullptr);
    auto* const made = static_cast<ParamArrayValueSpec<ParamRawValue>*>(item.Get());
    made->SetSharedText(text);
    made->ParamRawValue::SetFile(file);
    return item;
  });
}

Ref<IParamArrayValue> ParamArena::ExpressionItem(const RString& text, uint32_t textHash,
                                                 ParamFile* file, uint64_t& listKey) {
  return RecentOrNew(ItemKind::Expression, textHash, TextKey(text), listKey, [&] {
    Ref<IParamArrayValue> item = NewItem<ParamArrayValueSpec<ParamRawValueExpression>>(nullptr);
    auto* const made = static_cast<ParamArrayValueSpec<ParamRawValueExpression>*>(item.Get());
    made->SetSharedText(text);
    made->ParamRawValueExpression::SetFile(file);
    return item;
  });
}

Ref<IParamArrayValue> ParamArena::NestedItem(ParamRawArray& gathered, uint64_t gatheredKey,
                                             uint64_t& listKey) {
  RecentItem* const set = RecentSet(ItemKind::Nested, gatheredKey, listKey);
  // Equal content is not enough: the same item nodes are. A nested recent
  // item is always an array made below.
  for (size_t way = 0; way < kRecentWays; ++way) {
    const RecentItem& recent = set[way];
    if (recent.kind != ItemKind::Nested || recent.key != gatheredKey) continue;
    if (static_cast<const ParamArrayValueArray*>(recent.item)->HoldsSameItems(gathered)) {
      gathered.EmptyItems();
      return Ref<IParamArrayValue>(Found(set, way).item);
    }
  }
  Ref<IParamArrayValue> made = NewItem<ParamArrayValueArray>();
  static_cast<ParamArrayValueArray*>(made.Get())->TakeItems(gathered, this);
  RecentItem& recent = PlaceForNew(set);
  recent.item = made.Get();
  recent.kind = ItemKind::Nested;
  recent.key = gatheredKey;
  return made;
}

ParamArena::ParamArena() = default;

ParamArena::~ParamArena() {
  while (chunks_ != nullptr) {
    Chunk* const next = chunks_->next;
    if (chunks_->aligned) {
      ::operator delete (reinterpret_cast<char*>(chunks_) - NodeBytes(sizeof(Block)),
                         std::align_val_t{kBlockSize});
    } else {
      ::operator delete(chunks_);
    }
    chunks_ = next;
  }
}

void* ParamArena::AllocatePlainInNewBlock(size_t bytes) {
  NextBlock(plain_);
  AddPlainBlock(reinterpret_cast<uintptr_t>(plain_.next) & ~uintptr_t{kBlockSize - 1});
  void* const storage = plain_.next;
  plain_.next += bytes;
  allocated_ += bytes;
  return storage;
}

void ParamArena::AddPlainBlock(uintptr_t block) {
  if ((plainBlockCount_ + 1) * 2 > plainBlockSlots_) {
    const size_t slots = plainBlockSlots_ == 0 ? 16 : plainBlockSlots_ * 2;
    auto grown = std::make_unique<uintptr_t[]>(slots);
    for (size_t i = 0; i < plainBlockSlots_; ++i) {
      const uintptr_t listed = plainBlocks_[i];
      if (listed == 0) continue;
      size_t at = BlockSlot(listed, slots - 1);
      while (grown[at] != 0) at = (at + 1) & (slots - 1);
      grown[at] = listed;
    }
    plainBlocks_ = std::move(grown);
    plainBlockSlots_ = slots;
  }
  size_t at = BlockSlot(block, plainBlockSlots_ - 1);
  while (plainBlocks_[at] != 0) at = (at + 1) & (plainBlockSlots_ - 1);
  plainBlocks_[at] = block;
  ++plainBlockCount_;
}

bool ParamArena::IsPlainMember(const ParamEntry* entry) const {
  if (plainBlockCount_ == 0) return false;
  const uintptr_t block = reinterpret_cast<uintptr_t>(entry) & ~uintptr_t{kBlockSize - 1};
  const size_t mask = plainBlockSlots_ - 1;
  for (size_t at = BlockSlot(block, mask);; at = (at + 1) & mask) {
    const uintptr_t listed = plainBlocks_[at];
    if (listed == 0) return false;
    if (listed == block) return true;
  }
}

void ParamArena::StartBlock(char* block, size_t size, Cursor& cursor) {
  reinterpret_cast<Block*>(block)->owner = this;
  cursor.next = block + NodeBytes(sizeof(Block));
  cursor.end = block + size;
}

void* ParamArena::AllocateLoose(size_t size) {
  const size_t bytes = NodeBytes(size);
  if (static_cast<size_t>(looseEnd_ - looseNext_) < bytes) {
    // The other piece of the current run, when the first is used up.
    looseNext_ = spareLoose_;
    looseEnd_ = spareLooseEnd_;
    spareLoose_ = spareLooseEnd_ = nullptr;
    if (static_cast<size_t>(looseEnd_ - looseNext_) < bytes) return Allocate(size, main_);
  }
  void* const storage = looseNext_;
  looseNext_ += bytes;
  allocated_ += bytes;
  return storage;
}

void ParamArena::NextBlock(Cursor& cursor) {
  if (chunkEnd_ - nextBlock_ >= static_cast<ptrdiff_t>(kBlockSize)) {
    StartBlock(nextBlock_, kBlockSize, cursor);
    nextBlock_ += kBlockSize;
    return;
  }
  const size_t single = chunkCount_ < 8 ? kFirstBlockSize << chunkCount_ : kBlockSize;
  ++chunkCount_;
  if (single < kBlockSize) {
    char* const block = static_cast<char*>(::operator new (single, std::align_val_t{kBlockSize}));
    auto* const chunk = reinterpret_cast<Chunk*>(block + NodeBytes(sizeof(Block)));
    *chunk = Chunk{chunks_, single, true};
    chunks_ = chunk;
    StartBlock(block, single, cursor);
    cursor.next = reinterpret_cast<char*>(chunk) + NodeBytes(sizeof(Chunk));
    return;
  }
  // A run: the pieces before the first boundary and after the last block
  // hold nodes that never need to find their arena from their address
  // (members and lists).
  const size_t runSize = RunBytes();
  char* const run = static_cast<char*>(::operator new(runSize));
  auto* const chunk = reinterpret_cast<Chunk*>(run);
  *chunk = Chunk{chunks_, runSize, false};
  chunks_ = chunk;
  nextBlock_ = AlignUp(run + sizeof(Chunk), kBlockSize);
  chunkEnd_ = reinterpret_cast<char*>(RunBlocksEnd(reinterpret_cast<uintptr_t>(run)));
  looseNext_ = AlignUp(run + sizeof(Chunk), kAlign);
  looseEnd_ = nextBlock_;
  spareLoose_ = chunkEnd_;
  spareLooseEnd_ = run + runSize;
  StartBlock(nextBlock_, kBlockSize, cursor);
  nextBlock_ += kBlockSize;
}

// A block longer than its blocks and the header, so that they fit after the
// first boundary past the header wherever the heap puts the run: a run that
// starts just short of a boundary has its first block a whole block later.
size_t ParamArena::RunBytes() {
  return (kBlocksPerRun + 1) * kBlockSize + sizeof(Chunk);
}

uintptr_t ParamArena::RunBlocksEnd(uintptr_t run) {
  const uintptr_t first = (run + sizeof(Chunk) + kBlockSize - 1) & ~uintptr_t{kBlockSize - 1};
  return first + kBlocksPerRun * kBlockSize;
}

void* ParamArena::NewList(size_t header, size_t bytes) {
  if (bytes == 0 || header + bytes > kLargestNode) return nullptr;
  char* const storage = static_cast<char*>(AllocateLoose(header + bytes));
  ++itemsBuilt_;
  return storage + header;
}

ParamArena& ParamArena::Of(const void* item) {
  const auto address = reinterpret_cast<uintptr_t>(item);
  return *reinterpret_cast<const Block*>(address & ~uintptr_t{kBlockSize - 1})->owner;
}

int64_t ParamArena::ReleaseKept() {
  // Each name and text is a block of its own, most of them not read since
  // they were made: fetched ahead, so that the releases do not wait for one
  // after another; far ahead, since most texts take only a few instructions.
  constexpr size_t kAhead = 64;
  RString* const kept = kept_.data();
  const size_t count = kept_.size();
  int64_t lentGone = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(kept[i + kAhead].CStr(), 1);
    // A text made here that no handle beyond the tree took has no other
    // holder, and with the members gone nobody can take one: it goes with
    // the memory, without the atomic count or a call per text.
    if (kept[i].IsLent() && kept[i].BlockRefCount() == 1) {
      kept[i].ForgetUncounted();
      ++lentGone;
    } else {
      kept[i].Release();
    }
  }
  std::vector<RString>().swap(kept_);
  std::unordered_map<const ParamEntry*, RString>().swap(textsSet_);
  return lentGone;
}

const RString& ParamArena::KeepNewText(const char* text, size_t length) {
  RString& kept = kept_.emplace_back();
  if (length == 0) return kept;
  const size_t bytes = RString::LentBytes(length);
  if (bytes > kLargestNode) {
    kept.AssignChars(text, length);
    return kept;
  }
  kept.MakeInLentMemory(AllocateMember(bytes, true), text, length, *this);
  // Held like an item: a handle kept beyond the tree keeps the memory.
  ++itemsBuilt_;
  return kept;
}

const RString& ParamArena::KeepTextOf(const ParamEntry* member, RString&& text) {
  RString& kept = textsSet_[member];
  kept = std::move(text);
  return kept;
}

void ParamArena::FinishBuilding() {
  kept_.shrink_to_fit();
  recentItems_.reset();
}

void ParamArena::ForgetRecentItems() {
  if (recentItems_ == nullptr) return;
  std::fill_n(recentItems_.get(), size_t{kRecentWays} << kRecentSetBits, RecentItem());
}

void ParamArena::Abandon() {
  // Items go before the count of those gone is taken.
  recentItems_.reset();
  // The members, which point at the names and texts, are gone.
  const int64_t lentGone = ReleaseKept();
  abandoned_ = true;
  Drop(kCreatorHold - itemsBuilt_ + goneOnCreator_ + lentGone);
}

void ParamArena::Drop(int64_t holds) {
  if (holds_.fetch_sub(holds, std::memory_order_acq_rel) == holds) delete this;
}

size_t ParamArena::GetNamesMemoryUsed() const {
  size_t bytes = ParamHeapBlockBytes(kept_.capacity() * sizeof(RString));
  for (const RString& kept : kept_) {
    // A text made in the arena takes a node's room in its blocks.
    bytes += kept.IsLent() ? NodeBytes(RString::LentBytes(kept.BlockSize() - 1))
                           : ParamTextBytes(kept);
  }
  for (const auto& [member, text] : textsSet_) {
    // A node of the map: its links and hash, the key and the handle.
    bytes +=
        ParamHeapBlockBytes(2 * sizeof(void*) + sizeof(member) + sizeof(text) + sizeof(size_t));
    bytes += ParamTextBytes(text);
  }
  if (!textsSet_.empty()) bytes += ParamHeapBlockBytes(textsSet_.bucket_count() * sizeof(void*));
  return bytes;
}

size_t ParamArena::GetMemoryUsed() const {
  size_t bytes = 0;
  for (const Chunk* chunk = chunks_; chunk != nullptr; chunk = chunk->next)
    bytes += ParamHeapBlockBytes(chunk->size);
  return bytes;
}

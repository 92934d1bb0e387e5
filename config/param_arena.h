#pragma once
// The nodes a file's parser builds, kept together in large blocks that go
// back to the heap all at once. A parsed tree of hundreds of thousands of
// nodes then costs a few block allocations instead of one heap block per
// node, and taking it apart returns no node's memory one by one.
//
// Members (ParamArenaBorn<T>): deleting one (a member removed, a class
// replaced) runs its destructor and leaves its bytes to the arena. Members
// never move between files, so they are all gone before their file lets go
// of the arena. The members' names, which repeat from class to class, are
// kept by the arena, one reference for each distinct name, and the members
// point at them uncounted; the arena lets go of the names, one after another
// in the order they came, when its file lets go of it. A name handed out
// from a member (GetName) is a counted handle of its own and outlives them.
// The texts of text and expression members (ParamArenaText<Raw>) are kept
// the same way, one reference for each distinct text block.
//
// Members that hold nothing outside themselves (numbers, and texts, whose
// names and texts the arena keeps) fill blocks of their own, so that taking
// the tree apart can pass them over by their address alone, without reading
// them (IsPlainMember).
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
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_value.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "platform/thread.h"

class ParamArena final : public IRStringLender {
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
  // The heap the kept names and texts take: each block shared out among its
  // holders, and the lists of them.
  size_t GetNamesMemoryUsed() const;

  // Keeps a reference to a name that members built here will point at
  // uncounted (ParamEntry::SetArenaKeptName); the kept handle, which stays
  // valid until the next name or text is kept.
  const RString& KeepName(const RString& name) { return kept_.emplace_back(name); }
  const RString& KeepName(RString&& name) { return kept_.emplace_back(std::move(name)); }
  // The same for the text of text and expression members (NewText), of
  // length characters (no terminator among them) not yet in a block: a
  // short one is made in the arena's memory, so that
  // neither making nor letting go of it is a heap call. A handle taken from
  // it beyond the tree keeps the arena's memory until it lets go.
  const RString& KeepNewText(const char* text, size_t length);
  // A block made by KeepNewText has lost its last handle.
  void LentBlockGone() override { ItemGone(); }
  // The text set on a member after it was built, kept for it in place of
  // the one set before; the handle stays valid until the member is given
  // another text or goes (ForgetText).
  const RString& KeepTextOf(const ParamEntry* member, RString&& text);
  // The member is going: the text kept for it goes too.
  void ForgetText(const ParamEntry* member) {
    if (!textsSet_.empty()) textsSet_.erase(member);
  }
  // Building is done: the list of kept names takes only the room it needs,
  // and the items made lately are no longer held for sharing.
  void FinishBuilding();
  // The items made lately are not handed out again: what could have
  // destroyed one (an evaluator that runs script) has run.
  void ForgetRecentItems();
  // What the nodes were given, as NodeBytes counts them.
  size_t GetAllocatedBytes() const { return allocated_; }
  // The bytes a node of this size takes in a block.
  static size_t NodeBytes(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

  template <class T, class... Args>
  std::unique_ptr<T> New(Args&&... args);
  // A text or expression member (ParamValueSpec<Raw>) pointing at a text
  // kept here (KeepNewText), read through the file's evaluator.
  template <class Raw>
  std::unique_ptr<ParamValueSpec<Raw>> NewText(const RString& kept, ParamFile* file);
  // Whether the entry is a member built here that needs no destructor: its
  // memory goes with the arena. Decided from the address alone; any address
  // may be asked about.
  bool IsPlainMember(const ParamEntry* entry) const;
  // The block an address lies in, were it in one: what plain membership
  // is decided by.
  static uintptr_t BlockOf(const void* at) {
    return reinterpret_cast<uintptr_t>(at) & ~uintptr_t{kBlockSize - 1};
  }
  // The bytes a run of blocks is allocated with, and the end of its last
  // block when the allocation starts at run: inside the allocation wherever
  // the heap puts it.
  static size_t RunBytes();
  static uintptr_t RunBlocksEnd(uintptr_t run);
  // Nodes are placed in blocks of at most this size, each starting at a
  // multiple of it, so that an item finds its block's header, and so its
  // arena, from its own address.
  static constexpr size_t kBlockSize = 64 * 1024;
  // The blocks of one run.
  static constexpr size_t kBlocksPerRun = 4;
  template <class T, class... Args>
  Ref<IParamArrayValue> NewItem(Args&&... args);
  // Leaf array items for the parser. An item equal to one made lately here
  // is that item again, one more holder on it: a large text repeats the same
  // few items in thousands of arrays. An array copies a shared item before
  // it changes it (ParamRawArray::ItemToChange).
  // Where an item is looked for depends on its content alone (never on an
  // address), so that one text shares the same items on every run; each
  // call folds the item's content into listKey, the key of the list the
  // item joins.
  Ref<IParamArrayValue> IntItem(int32_t value, uint64_t& listKey);
  Ref<IParamArrayValue> FloatItem(float value, uint64_t& listKey);
  // The text is the parser's pooled one (equal texts share a block lately),
  // with the hash of its content; the item reads it through the file's
  // evaluator.
  Ref<IParamArrayValue> TextItem(const RString& text, uint32_t textHash, ParamFile* file,
                                 uint64_t& listKey);
  Ref<IParamArrayValue> ExpressionItem(const RString& text, uint32_t textHash, ParamFile* file,
                                       uint64_t& listKey);
  // A nested array of the items gathered (which the call takes, leaving the
  // list empty with its room kept), whose content the calls that made them
  // folded into gatheredKey: one made lately of the same item nodes is
  // shared. Arrays change no nested array they hold.
  Ref<IParamArrayValue> NestedItem(ParamRawArray& gathered, uint64_t gatheredKey,
                                   uint64_t& listKey);
  // A list block of bytes after a header of header bytes, held like an item
  // until ItemGone; null when it is too long for the arena's nodes.
  void* NewList(size_t header, size_t bytes);

  // The arena an item built by NewItem lives in; called as it goes.
  static ParamArena& Of(const void* item);
  // Taking a tree apart releases every item and list in turn: on the
  // creator's thread, before it lets go, that is a plain count.
  void ItemGone() {
    if (ItemsGoUncounted()) {
      ++goneOnCreator_;
      return;
    }
    Drop(1);
  }
  // Whether ItemGone is a plain count on this thread, now.
  bool ItemsGoUncounted() const { return platform::CurrentThreadId() == creator_ && !abandoned_; }
  // Items and lists that went on the creator's thread before it let go,
  // told together (ItemsGoUncounted held as they went).
  void ItemsGoneUncounted(int64_t gone) { goneOnCreator_ += gone; }

 private:
  static constexpr size_t kAlign = alignof(void*);
  static constexpr size_t kLargestNode = 1024;
  // The creator's hold: far more than any arena has items, so that the items
  // that go before the creator lets go never bring the count to zero.
  static constexpr int64_t kCreatorHold = int64_t{1} << 62;
  struct Block;
  struct Chunk;
  struct RecentItem;
  enum class ItemKind : uint8_t { None, Int, Float, Text, Expression, Nested };
  // A small table of sets of a few items each: equal items of a text lie
  // close together, and a set holds the few that keep coming back together
  // however their contents hash.
  static constexpr unsigned kRecentSetBits = 8;
  static constexpr size_t kRecentWays = 2;
  // The set in the table of recent items for that kind and content, the
  // content folded into listKey.
  RecentItem* RecentSet(ItemKind kind, uint64_t content, uint64_t& listKey);
  // The item found at way of its set, moved to the front: the set lets go
  // of the item used longest ago first.
  static RecentItem& Found(RecentItem* set, size_t way);
  // The front of the set emptied for a new item, the one used longest ago
  // gone.
  static RecentItem& PlaceForNew(RecentItem* set);
  // The recent item of that kind and identity (a number's bits, a text's
  // block), made by make when there is none.
  template <class Make>
  Ref<IParamArrayValue> RecentOrNew(ItemKind kind, uint64_t content, uint64_t identity,
                                    uint64_t& listKey, Make make);
  // Free room in the block being filled.
  struct Cursor {
    char* next = nullptr;
    char* end = nullptr;
  };
  // The member kinds that hold nothing outside themselves (texts, which
  // do, are made by NewText).
  template <class T>
  static constexpr bool kPlainMember = std::is_same_v<T, ParamValueSpec<ParamRawValueInt>> ||
                                       std::is_same_v<T, ParamValueSpec<ParamRawValueFloat>> ||
                                       std::is_same_v<T, ParamValueSpec<ParamRawValueInt64>>;

  ParamArena();
  // Deleted through Drop alone.
  ~ParamArena();
  // size bytes aligned for any node; never null (running out of memory ends
  // the program as a failed new does).
  void* Allocate(size_t size) { return Allocate(size, main_); }
  void* Allocate(size_t size, Cursor& cursor) {
    const size_t bytes = NodeBytes(size);
    if (static_cast<size_t>(cursor.end - cursor.next) < bytes) NextBlock(cursor);
    void* const storage = cursor.next;
    cursor.next += bytes;
    allocated_ += bytes;
    return storage;
  }
  // Both inline while the block has room: the parser makes most of its
  // members and items here.
  void* AllocatePlain(size_t size) {
    const size_t bytes = NodeBytes(size);
    if (static_cast<size_t>(plain_.end - plain_.next) < bytes)
      return AllocatePlainInNewBlock(bytes);
    void* const storage = plain_.next;
    plain_.next += bytes;
    allocated_ += bytes;
    return storage;
  }
  void* AllocatePlainInNewBlock(size_t bytes);
  // The same for a node that never looks for its arena from its address:
  // it may lie outside the blocks.
  void* AllocateLoose(size_t size);
  // Moves the cursor on to the next block, taking a new chunk when the
  // current one is used up.
  void NextBlock(Cursor& cursor);
  void StartBlock(char* block, size_t size, Cursor& cursor);
  void AddPlainBlock(uintptr_t block);
  void Drop(int64_t holds);
  // The number of texts made here that went with it, uncounted.
  int64_t ReleaseKept();
  void* AllocateMember(size_t size, bool plain) {
    // Plain members get blocks of their own once the arena fills whole runs
    // of blocks: a small file keeps to the few blocks it needs.
    return plain && chunkEnd_ != nullptr ? AllocatePlain(size) : Allocate(size);
  }

  // The heap allocations that hold the blocks.
  Chunk* chunks_ = nullptr;
  // The names and texts the members point at.
  std::vector<RString> kept_;
  // The texts set on members after they were built, by member.
  std::unordered_map<const ParamEntry*, RString> textsSet_;
  // The items made lately, by the hash of kind and content, while the
  // parser builds.
  std::unique_ptr<RecentItem[]> recentItems_;
  // The blocks of the current chunk not yet started.
  char* nextBlock_ = nullptr;
  char* chunkEnd_ = nullptr;
  // Items, lists and members, and apart from them the plain members.
  Cursor main_;
  Cursor plain_;
  // The addresses of the plain members' blocks, as an open-addressed set
  // (zero for a free place) of a power-of-two size.
  std::unique_ptr<uintptr_t[]> plainBlocks_;
  size_t plainBlockCount_ = 0;
  size_t plainBlockSlots_ = 0;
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
  ~ParamArenaBorn() override { this->ForgetArenaKeptName(); }
  bool IsArenaBorn() const override { return true; }
  // The type is known here: no further virtual call, and the memory goes
  // with the arena.
  bool TearDown(ParamTeardown& teardown) override {
    return FinishTearDown(this->T::TearDownInArena(teardown));
  }

 private:
  // What is left after the node's own teardown step; false when it stopped.
  bool FinishTearDown(ParamEntry::ArenaTearDown step) {
    switch (step) {
      case ParamEntry::ArenaTearDown::Stopped:
        return false;
      case ParamEntry::ArenaTearDown::RunDestructor:
        this->ParamArenaBorn::~ParamArenaBorn();
        return true;
      case ParamEntry::ArenaTearDown::Gone:
        break;
    }
    return true;
  }
};

// Every class of a parsed tree passes here as it goes: the class's whole
// teardown inline (param_class.cpp).
template <>
bool ParamArenaBorn<ParamClass>::TearDown(ParamTeardown& teardown);

// A text or expression member that lives in an arena and points at a text
// the arena keeps, without a reference of its own: building and taking apart
// a large tree changes no text's count per member, and the member needs no
// destructor of its own as the tree goes. A text set on it later is kept by
// the arena for this member, replacing the one set on it before.
template <class Raw>
class ParamArenaText final : public ParamValueSpec<Raw> {
 public:
  explicit ParamArenaText(const RString& kept) : ParamValueSpec<Raw>(nullptr, nullptr) {
    this->text_.PointUncountedAt(kept);
  }
  ~ParamArenaText() override {
    ParamArena::Of(this).ForgetText(this);
    this->text_.ForgetUncounted();
    this->ForgetArenaKeptName();
  }
  bool IsArenaBorn() const override { return true; }
  // The text is counted with the arena that keeps it.
  size_t GetMemoryUsed() const override { return 0; }
  bool TearDown(ParamTeardown&) override {
    this->ParamArenaText::~ParamArenaText();
    return true;
  }

  using ParamValueSpec<Raw>::SetValue;
  void SetValue(int64_t value) override {
    SetText([&] { this->Raw::SetValue(value); });
  }
  void SetValue(int32_t value) override {
    SetText([&] { this->Raw::SetValue(value); });
  }
  void SetValue(float value) override {
    SetText([&] { this->Raw::SetValue(value); });
  }
  void SetValue(const char* value) override {
    SetText([&] { this->Raw::SetValue(value); });
  }

 private:
  // The holder's own setter makes the new text into the emptied handle,
  // which the arena then keeps for this member.
  template <class Set>
  void SetText(Set set) {
    this->text_.ForgetUncounted();
    set();
    const RString& kept = ParamArena::Of(this).KeepTextOf(this, std::move(this->text_));
    this->text_.PointUncountedAt(kept);
  }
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
  // In a block, so that a member renamed later finds the arena that keeps
  // its new name.
  void* const storage = AllocateMember(sizeof(ParamArenaBorn<T>), kPlainMember<T>);
  return std::unique_ptr<T>(new (storage) ParamArenaBorn<T>(std::forward<Args>(args)...));
}

template <class Raw>
std::unique_ptr<ParamValueSpec<Raw>> ParamArena::NewText(const RString& kept, ParamFile* file) {
  static_assert(alignof(ParamArenaText<Raw>) <= kAlign);
  // In a block, so that a text set later finds the arena that keeps it.
  void* const storage = AllocateMember(sizeof(ParamArenaText<Raw>), true);
  auto* const made = new (storage) ParamArenaText<Raw>(kept);
  made->Raw::SetFile(file);
  return std::unique_ptr<ParamValueSpec<Raw>>(made);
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

#pragma once
// The transport's one container: a lock-protected open-addressing hash table
// of counted references, keyed by a value each instance derives from the
// element. Keys are unsigned 64-bit and compared whole; their low 32 bits
// choose the bucket. Probing is linear; removed entries leave "deleted"
// slots that later insertions reuse.
//
// The member definitions live in keyed_ref_table.inl, included only by the
// source files that instantiate a table, so that users of a table do not
// compile it again.
//
// KeyOf must provide `static uint64_t Key(const T&)`. A KeyOf that also
// declares `static constexpr bool kCallerLocked = true` makes a table without
// a lock of its own, for an owner that reaches it only under the owner's
// lock (a lock per table operation would double every lock taken on the
// message path).

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

#include "core/ref_count.h"

enum class TableInsert {
  kAdded,
  kReplaced,
  kFull,  // the table is at its largest size and has no free slot
};

// Stands in for the table's mutex when the caller already serializes access.
struct CallerLockedTable {
  void lock() {}
  void unlock() {}
};

template <class KeyOf>
concept CallerLockedKey = requires {
  requires KeyOf::kCallerLocked;
};

template <class T, class KeyOf>
class KeyedRefTable {
 public:
  // A position for Iterate; -1 once the end is reached.
  using Cursor = int32_t;

  // Walks the slots from a start to the end, then from the beginning up to a
  // stop position, visiting each live entry once.
  struct AroundCursor {
    int32_t next = 0;
    int32_t stop = 0;
    bool wrapped = false;
    bool done = false;
  };

  explicit KeyedRefTable(float loadFactor, int32_t initialEntries = 0);
  ~KeyedRefTable();
  KeyedRefTable(const KeyedRefTable&) = delete;
  KeyedRefTable& operator=(const KeyedRefTable&) = delete;

  bool Find(uint64_t key, Ref<T>& out) const;
  // Starts loading the slot where a search for `key` begins, for a caller
  // that will insert or look up that key a little later (a large table
  // costs a cache miss per operation otherwise).
  void Prefetch(uint64_t key) const;
  void Prefetch(const uint64_t* keys, int32_t count) const;
  bool Contains(uint64_t key) const;
  // A null element is not inserted (kAdded is not returned for it: kFull).
  // The table takes the reference it is given (moved in, or a copy).
  TableInsert Insert(Ref<T> element, Ref<T>* previous = nullptr);
  bool Remove(uint64_t key, Ref<T>* removed = nullptr);
  bool RemoveElement(const T& element);
  // Removes the entry under the element's key only when it is that element.
  bool RemoveIfSame(const T& element);
  void Clear();
  void Reserve(int32_t entries);

  // The next live entry at or after the cursor; advances the cursor past it.
  // At the end the cursor becomes -1 and the result is false.
  bool Iterate(Cursor& cursor, Ref<T>& out) const;
  // Copies the entries among the next `slots` slots from `cursor` that only
  // the table holds into `out` (`slots` of room), wrapping at the end of
  // the slots, and moves the cursor past them; how many were copied. Walks
  // the table a little at a time, whatever it holds.
  int32_t TakeUnheldInRange(Cursor& cursor, int32_t slots, Ref<T>* out) const;
  // Starts a round from `start` that stops before `start` again (a start
  // outside the slots is taken modulo their number).
  AroundCursor BeginAround(int32_t start) const;
  bool IterateAround(AroundCursor& cursor, Ref<T>& out, int32_t* slot = nullptr) const;
  // Calls visit(T&, slot) for each live entry in slot order under one hold
  // of the lock, taking no references; the number of slots. For an owner
  // whose own lock keeps the entries in the table while it uses them.
  template <class Visit>
  int32_t VisitLive(Visit&& visit) const;

  int32_t Size() const;
  int32_t Count() const;
  int32_t DeletedCount() const;
  int32_t GrowthLimit() const;

 private:
  struct Slot;

  void RebuildLocked(int64_t entries);
  int32_t ProbeLocked(uint64_t key) const;
  bool IterateLocked(int32_t from, int32_t end, int32_t& position, Ref<T>& out) const;

  using Mutex = std::conditional_t<CallerLockedKey<KeyOf>, CallerLockedTable, std::mutex>;
  mutable Mutex lock_;
  std::unique_ptr<Slot[]> slots_;
  int32_t size_ = 0;
  int32_t live_ = 0;
  int32_t deleted_ = 0;
  int32_t growthLimit_ = 0;
  const float loadFactor_;
};

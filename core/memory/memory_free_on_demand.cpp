/*
 * Keeps caches in a doubly linked list sorted by the priority each had when inserted, and frees
 * their items one by one until a requested amount is reached. The links live in the caches
 * themselves, so a cache is in one list at most.
 */
#include "core/memory/memory_free_on_demand.h"

IMemoryFreeOnDemand::~IMemoryFreeOnDemand() {
  FreeOnDemandList* const list = list_;
  if (list == nullptr) return;
  IFreeOnDemandEnumerator* const owner = list->LockOwner();
  if (owner != nullptr) owner->Lock();
  // Read again under the lock, since another thread may have unlisted the cache meanwhile.
  if (list_ != nullptr) list_->Remove(this);
  if (owner != nullptr) owner->Unlock();
}

// May overshoot: asking for 100 bytes with 60-byte items releases 120.
size_t MemoryFreeOnDemandHelper::Free(size_t amount) {
  size_t released = 0;
  while (released < amount) {
    const size_t item = FreeOneItem();
    if (item == 0) break;
    released += item;
  }
  return released;
}

size_t MemoryFreeOnDemandHelper::FreeAll() {
  return Free(0xFFFFFFFFu);
}

void FreeOnDemandList::Insert(IMemoryFreeOnDemand* cache) {
  if (cache->list_ != nullptr) cache->list_->Remove(cache);
  const float priority = cache->Priority();
  // Stops at the first strictly larger priority: inserting 2 into 1, 2, 3 puts it after the
  // existing 2.
  IMemoryFreeOnDemand* before = first_;
  while (before != nullptr && !(before->listedPriority_ > priority)) before = before->next_;
  cache->listedPriority_ = priority;
  cache->list_ = this;
  cache->next_ = before;
  cache->previous_ = before != nullptr ? before->previous_ : last_;
  if (cache->previous_ != nullptr) {
    cache->previous_->next_ = cache;
  } else {
    first_ = cache;
  }
  if (before != nullptr) {
    before->previous_ = cache;
  } else {
    last_ = cache;
  }
}

void FreeOnDemandList::Remove(IMemoryFreeOnDemand* cache) {
  // A cache from another list, or from none, is left alone.
  if (cache->list_ != this) return;
  if (cache->previous_ != nullptr) {
    cache->previous_->next_ = cache->next_;
  } else {
    first_ = cache->next_;
  }
  if (cache->next_ != nullptr) {
    cache->next_->previous_ = cache->previous_;
  } else {
    last_ = cache->previous_;
  }
  cache->next_ = cache->previous_ = nullptr;
  cache->list_ = nullptr;
}

void FreeOnDemandList::Clear() {
  while (first_ != nullptr) Remove(first_);
}

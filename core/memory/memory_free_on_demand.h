#pragma once
// Caches that can give memory back on demand: the interface every such cache
// implements, the helper that releases one cached item at a time, and the
// intrusive lists, ordered by priority, that the caches register in.

#include <cstddef>
#include <cstdint>

#include "core/strings/rstring.h"

class FreeOnDemandList;

class IMemoryFreeOnDemand {
 public:
  IMemoryFreeOnDemand() = default;
  IMemoryFreeOnDemand(const IMemoryFreeOnDemand&) = delete;
  IMemoryFreeOnDemand& operator=(const IMemoryFreeOnDemand&) = delete;

  // Releases at least `amount` bytes when it can; returns the bytes released
  // (0 when nothing could be released).
  virtual size_t Free(size_t amount) = 0;
  // Releases everything.
  virtual size_t FreeAll() = 0;
  // The cache's weight: the larger, the larger its share of the memory the
  // caches keep when memory is released.
  virtual float Priority() const = 0;
  virtual void GetName(RString& out) const = 0;
  // Bytes the cache holds and could release.
  virtual size_t MemoryControlled() const = 0;
  // Whether the cache's memory counts against the address-space limit.
  virtual bool CountsForVirtualLimit() const { return true; }
  virtual size_t MemoryControlledRecent() const { return 0; }
  virtual void OnFrame() {}
  // Leaves the list it is registered in.
  virtual ~IMemoryFreeOnDemand();

  // The list the cache is registered in, or null.
  FreeOnDemandList* List() const { return list_; }

 private:
  friend class FreeOnDemandList;
  IMemoryFreeOnDemand* next_ = nullptr;
  IMemoryFreeOnDemand* previous_ = nullptr;
  FreeOnDemandList* list_ = nullptr;
  // The priority the cache was listed with. Listing another cache reads
  // this, not the virtual Priority(), because another thread may be
  // destroying a listed cache (its base unlists it only after the derived
  // parts are gone).
  float listedPriority_ = 0.0f;
};

// The common implementation: a cache drops one item at a time.
class MemoryFreeOnDemandHelper : public IMemoryFreeOnDemand {
 public:
  size_t Free(size_t amount) override;
  size_t FreeAll() override;
  // Drops one cached item; returns its bytes, 0 when no item is left.
  virtual size_t FreeOneItem() = 0;
};

// Walks the registered caches of a heap, and the low-level allocators below
// them, under the heap's lock.
class IFreeOnDemandEnumerator {
 public:
  virtual IMemoryFreeOnDemand* GetFirstFreeOnDemand() = 0;
  virtual IMemoryFreeOnDemand* GetNextFreeOnDemand(IMemoryFreeOnDemand* current) = 0;
  virtual IMemoryFreeOnDemand* GetFirstFreeOnDemandLowLevel() = 0;
  virtual IMemoryFreeOnDemand* GetNextFreeOnDemandLowLevel(IMemoryFreeOnDemand* current) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~IFreeOnDemandEnumerator() = default;
};

// Caches in ascending priority; equal priorities keep their registration
// order. A list owned by a locked object takes that object's lock when a
// cache leaves it on destruction.
class FreeOnDemandList {
 public:
  explicit FreeOnDemandList(IFreeOnDemandEnumerator* lockOwner = nullptr) : lockOwner_(lockOwner) {}
  // Lets every cache go without touching them further.
  ~FreeOnDemandList() { Clear(); }
  FreeOnDemandList(const FreeOnDemandList&) = delete;
  FreeOnDemandList& operator=(const FreeOnDemandList&) = delete;

  // Inserts before the first cache of larger priority. A cache already in a
  // list leaves it first.
  void Insert(IMemoryFreeOnDemand* cache);
  void Remove(IMemoryFreeOnDemand* cache);
  void Clear();

  IMemoryFreeOnDemand* First() const { return first_; }
  static IMemoryFreeOnDemand* Next(const IMemoryFreeOnDemand* cache) { return cache->next_; }
  IFreeOnDemandEnumerator* LockOwner() const { return lockOwner_; }

 private:
  IFreeOnDemandEnumerator* const lockOwner_;
  IMemoryFreeOnDemand* first_ = nullptr;
  IMemoryFreeOnDemand* last_ = nullptr;
};

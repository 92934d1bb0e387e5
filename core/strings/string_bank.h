#pragma once
// String banks: tables that list one shared block per text, so that every
// interned holder of a text holds the same block. The bank keeps exactly one
// reference to each block it lists; a lock guards every access to its
// table. The lock is a spin lock: it is held only for a table search or
// update, never across an allocation, and a hit then costs one atomic
// exchange to take it and a plain store to let it go. Text blocks are made and freed outside the
// lock, so that the heap's out-of-memory handling, which may release interned strings, never runs
// under it. Two banks live for the whole process: the global one
// (case-sensitive) behind every interned string, and a case-folding one.

#include <atomic>
#include <cstdint>

#include "core/containers/map_string_to_class.h"
#include "core/strings/rstring.h"

// A listed text and its hash, so that a chain is scanned by hash before any
// text is compared.
struct BankEntry {
  RString text;
  uint32_t hash = 0;
  const char* GetKey() const { return text.CStr(); }
};

template <>
struct IsTriviallyRelocatable<BankEntry> : std::true_type {};

template <class Traits>
struct BankEntryTraits {
  static const char* GetKey(const BankEntry& entry) { return entry.GetKey(); }
  static uint32_t CalculateHashValue(const char* key) { return Traits::CalculateHashValue(key); }
  static uint32_t CalculateHashValue(const char* key, size_t length) {
    return Traits::CalculateHashValue(key, length);
  }
  static bool Equal(const char* a, const char* b) { return Traits::Equal(a, b); }
  static uint32_t ItemHash(const BankEntry& entry) { return entry.hash; }
};

// The bank's lock: one word, taken by an exchange and let go by a store.
// Waiters spin briefly and then yield, so a preempted owner gets to run.
class BankLock {
 public:
  void lock() {
    if (!locked_.exchange(true, std::memory_order_acquire)) return;
    LockSlow();
  }
  void unlock() { locked_.store(false, std::memory_order_release); }

 private:
  void LockSlow();

  std::atomic<bool> locked_{false};
};

template <class Traits>
class RStringBankT {
 public:
  // An empty table of 15 buckets.
  RStringBankT() = default;
  RStringBankT(const RStringBankT&) = delete;
  RStringBankT& operator=(const RStringBankT&) = delete;

  // The listed block for the text, added when missing; the result carries a
  // reference for the caller. An empty text gives the null handle.
  RString FindOrAdd(const char* text);
  // Takes the text out of the table; the caller holds the lock.
  void Remove(const char* text);
  void Reserve(int n);
  void Rehash(int bucketCount);

  // handle takes the listed block for the text and lets its previous block
  // go; a null text makes it null without listing anything.
  void Intern(RString& handle, const char* text);
  // Releases a handle taken from this bank. The last holder of a block takes
  // it out of the table; whether it is the last is decided under the lock,
  // so a text interned at the same moment keeps one live block.
  void ReleaseInterned(RString& handle);

  int Count() const;
  int BucketCount() const;
  // Whether the handle's block is the one listed for its text.
  bool Lists(const RString& handle) const;

  BankLock& Lock() const { return lock_; }

 private:
  using Table = MapStringToClass<BankEntry, AutoArray<BankEntry>, BankEntryTraits<Traits>>;

  mutable BankLock lock_;
  Table table_;
  // Texts added so far, so that an addition can tell whether another was made
  // while its lock was let go.
  uint64_t additions_ = 0;
};

extern template class RStringBankT<MapClassTraits<RString>>;
extern template class RStringBankT<MapClassTraitsNoCase<RString>>;

using RStringBank = RStringBankT<MapClassTraits<RString>>;
using RStringBankNoCase = RStringBankT<MapClassTraitsNoCase<RString>>;

// The banks live until the process ends and are never destroyed, so interned
// strings held by other static objects can still be released at exit.
RStringBank& TheStringBank();
RStringBankNoCase& FoldingStringBank();

// The one text interned through the case-folding bank: the empty text,
// interned by the core layer's start-up (InstallCoreStartUp). Null until then.
const RString& FoldingBankEmptyString();
void InternFoldingBankEmptyString();

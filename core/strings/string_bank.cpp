#include "core/strings/string_bank.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "core/spin_lock.h"

void BankLock::LockSlow() {
  for (unsigned spins = 0;; ++spins) {
    // Waits on plain loads, so waiters do not keep taking the line from
    // the owner.
    if (!locked_.load(std::memory_order_relaxed) &&
        !locked_.exchange(true, std::memory_order_acquire))
      return;
    SpinBackoff(spins);
  }
}

template <class Traits>
RString RStringBankT<Traits>::FindOrAdd(const char* text) {
  const char* const key = text != nullptr ? text : "";
  const size_t length = std::strlen(key);
  const uint32_t hash = BankEntryTraits<Traits>::CalculateHashValue(key, length);
  uint64_t seenAdditions = 0;
  {
    const std::lock_guard<BankLock> lock(lock_);
    const BankEntry& found = table_.GetHashed(key, hash);
    if (!table_.IsNull(found)) return found.text;
    seenAdditions = additions_;
  }
  // A block is made only for a text the table did not list, and outside the
  // lock; another thread may have listed the text meanwhile, which only an
  // addition since the search can have done. The block carries its hash for
  // the release of its last holder.
  RString made(key);
  made.SetUnpublishedBlockTag(hash);
  const std::lock_guard<BankLock> lock(lock_);
  if (additions_ != seenAdditions) {
    const BankEntry& found = table_.GetHashed(key, hash);
    if (!table_.IsNull(found)) return found.text;
  }
  table_.AddAbsentHashed(BankEntry{made, hash}, hash);
  ++additions_;
  return made;
}

template <class Traits>
void RStringBankT<Traits>::Remove(const char* text) {
  table_.Remove(text);
}

template <class Traits>
void RStringBankT<Traits>::Reserve(int n) {
  const std::lock_guard<BankLock> lock(lock_);
  table_.Reserve(n);
}

template <class Traits>
void RStringBankT<Traits>::Rehash(int bucketCount) {
  const std::lock_guard<BankLock> lock(lock_);
  table_.Rehash(bucketCount);
}

template <class Traits>
void RStringBankT<Traits>::Intern(RString& handle, const char* text) {
  RString old = std::move(handle);
  if (text != nullptr) handle = FindOrAdd(text);
  ReleaseInterned(old);
}

template <class Traits>
void RStringBankT<Traits>::ReleaseInterned(RString& handle) {
  // Above two references (the bank's and this one) another holder remains
  // and the block stays listed, whatever the others do meanwhile.
  if (handle.ReleaseIfCountAbove(2)) return;
  // The bank tagged each block it made with its text's hash; a block it did
  // not make matches no entry below, whatever its tag.
  const uint32_t hash = handle.BlockTag();
  // Freed once the lock is let go.
  RString last;
  {
    const std::lock_guard<BankLock> lock(lock_);
    // New holders of a listed block come only through the locked table or by
    // copying a live holder, so from here the count can only fall.
    if (handle.ReleaseIfCountAbove(2)) return;
    // The listed entry is the one holding this very block.
    table_.RemoveMatching(
        hash, [&handle](const BankEntry& listed) { return listed.text.SharesBlockWith(handle); });
    last = std::move(handle);
  }
}

template <class Traits>
int RStringBankT<Traits>::Count() const {
  const std::lock_guard<BankLock> lock(lock_);
  return table_.NItems();
}

template <class Traits>
int RStringBankT<Traits>::BucketCount() const {
  const std::lock_guard<BankLock> lock(lock_);
  return table_.NBuckets();
}

template <class Traits>
bool RStringBankT<Traits>::Lists(const RString& handle) const {
  const std::lock_guard<BankLock> lock(lock_);
  const BankEntry& listed = table_.Get(handle.CStr());
  return !table_.IsNull(listed) && listed.text.SharesBlockWith(handle);
}

template class RStringBankT<MapClassTraits<RString>>;
template class RStringBankT<MapClassTraitsNoCase<RString>>;

RStringBank& TheStringBank() {
  static RStringBank* const bank = new RStringBank;
  return *bank;
}

RStringBankNoCase& FoldingStringBank() {
  static RStringBankNoCase* const bank = new RStringBankNoCase;
  return *bank;
}

namespace {

RString& FoldingEmpty() {
  // Never destroyed, like the bank it is listed in.
  static RString* const empty = new RString;
  return *empty;
}

}  // namespace

const RString& FoldingBankEmptyString() {
  return FoldingEmpty();
}

void InternFoldingBankEmptyString() {
  FoldingStringBank().Intern(FoldingEmpty(), "");
}

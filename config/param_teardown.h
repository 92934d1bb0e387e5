#pragma once
// What one walk that takes a whole tree apart as its file goes needs at every
// member (ParamClass::DestroyMembersReleasingLinks, ParamEntry::TearDown):
// the file that array items held elsewhere must forget, and the arena's
// plain members told apart by their address alone, and the references to
// shared array items it gives up. Members lie in runs of the same block, so
// the arena is asked once per block in a row rather than once per member.

#include <cstddef>
#include <cstdint>

#include "config/param_arena.h"
#include "config/param_list_storage.h"

class ParamTeardown {
 public:
  ParamTeardown(ParamArena* arena, const ParamFile& file)
      : arena_(arena), file_(file), listsCountedHere_(arena != nullptr && arena->ItemsGoUncounted()) {}
  ParamTeardown(const ParamTeardown&) = delete;
  ParamTeardown& operator=(const ParamTeardown&) = delete;

  // The references the walk has not yet given up (ReleaseShared).
  ~ParamTeardown() {
    for (PendingRelease& pending : pending_) pending.Flush();
    if (listsGone_ != 0) arena_->ItemsGoneUncounted(listsGone_);
  }

  const ParamFile& File() const { return file_; }

  // Gives up one reference of an array to an item that others hold too,
  // the item forgetting the file first. The same few items recur in
  // thousands of arrays of a parsed text: their references are counted
  // here and given up together, one atomic change for many, at the latest
  // as the walk ends; an item only goes the later for it.
  void ReleaseShared(IParamArrayValue& item) {
    PendingRelease& pending = pending_[PendingSlot(item)];
    if (pending.item != &item) {
      pending.Flush();
      item.ForgetFile(file_);
      pending.item = &item;
    }
    ++pending.count;
  }

  // ParamArena::IsPlainMember: the member needs no teardown of its own.
  // Most members lie in the block found plain last: one test then.
  bool IsPlain(const ParamEntry* member) {
    const uintptr_t block = ParamArena::BlockOf(member);
    if (block == plainBlock_) return true;
    return IsPlainElsewhere(member, block);
  }

  // The finished list block of a class or array that the walk leaves
  // unwritten. One of the walk's arena, which only the tree's own thread
  // lets go of, is counted here and told to the arena as the walk ends.
  void ListGone(void* block, int capacity, size_t elementSize) {
    if (block == nullptr) return;
    if (listsCountedHere_ && ParamListStorage::OwnerOf(block) == arena_) {
      ++listsGone_;
    } else {
      ParamListStorage().Free(block, capacity, elementSize);
    }
  }

 private:
  struct PendingRelease {
    IParamArrayValue* item = nullptr;
    int32_t count = 0;

    void Flush() {
      if (item != nullptr) item->ReleaseMany(count);
      item = nullptr;
      count = 0;
    }
  };
  static constexpr unsigned kPendingBits = 7;
  static size_t PendingSlot(const IParamArrayValue& item) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&item));
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15u) >> (64 - kPendingBits));
  }

  bool IsPlainElsewhere(const ParamEntry* member, uintptr_t block) {
    if (arena_ == nullptr || block == otherBlock_) return false;
    const bool plain = arena_->IsPlainMember(member);
    (plain ? plainBlock_ : otherBlock_) = block;
    return plain;
  }

  ParamArena* const arena_;
  const ParamFile& file_;
  // The walk runs on the arena's creator thread before it lets go.
  const bool listsCountedHere_;
  int64_t listsGone_ = 0;
  // The last block found to hold plain members, and the last found not to;
  // no member lies in block 0.
  uintptr_t plainBlock_ = 0;
  uintptr_t otherBlock_ = 0;
  PendingRelease pending_[size_t{1} << kPendingBits];
};

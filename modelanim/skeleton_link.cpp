/*
 * Shares one skeleton per interned name and lets another bank take the built-in one's place
 * through an atomic pointer. New searches under the lock, builds outside it and searches again
 * before adding, so threads racing for one name receive the same object.
 */
#include "modelanim/skeleton_link.h"

#include <atomic>

namespace {

std::atomic<SkeletonBankLink*> installedBank{nullptr};

}  // namespace

Ref<Skeleton> SkeletonBank::New(const char* name) {
  if (name == nullptr) return nullptr;
  InternedString key;
  InternString(key, name);
  if (Ref<Skeleton> known = Find(key)) return known;
  // Made outside the lock: its pivots model may itself ask for a skeleton.
  Ref<Skeleton> made = new Skeleton(key);
  std::lock_guard guard(lock_);
  for (const Ref<Skeleton>& skeleton : skeletons_) {
    // The skeleton stored first wins, and the one just made is released.
    if (skeleton->GetName() == key) return skeleton;
  }
  skeletons_.push_back(made);
  return made;
}

Ref<Skeleton> SkeletonBank::Find(const InternedString& name) {
  std::lock_guard guard(lock_);
  for (const Ref<Skeleton>& skeleton : skeletons_) {
    if (skeleton->GetName() == name) return skeleton;
  }
  return nullptr;
}

SkeletonBankLink& GetSkeletonBank() {
  static SkeletonBank bank;
  SkeletonBankLink* const installed = installedBank.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : bank;
}

SkeletonBankLink* InstallSkeletonBank(SkeletonBankLink* bank) {
  return installedBank.exchange(bank, std::memory_order_acq_rel);
}

#pragma once
// The skeleton bank as the models reach it: the shared skeleton of a name,
// found by the identity of its interned name or made from its source. The
// bank of the animation runtime answers unless a test installs another.

#include <mutex>
#include <vector>

#include "core/ref_count.h"
#include "modelanim/skeletal/skeleton.h"

class SkeletonBankLink {
 public:
  virtual ~SkeletonBankLink() = default;
  // The skeleton of that name, found or made; null when none is made.
  virtual Ref<Skeleton> New(const char* name) = 0;
};

class SkeletonBank final : public SkeletonBankLink {
 public:
  Ref<Skeleton> New(const char* name) override;

 private:
  Ref<Skeleton> Find(const InternedString& name);

  std::mutex lock_;
  std::vector<Ref<Skeleton>> skeletons_;
};

SkeletonBankLink& GetSkeletonBank();
// Returns the previous bank; null restores the runtime's own.
SkeletonBankLink* InstallSkeletonBank(SkeletonBankLink* bank);

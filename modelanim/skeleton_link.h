#pragma once
// The skeletons of the skeletal animation runtime, as the models use them:
// a shared skeleton found by name in the skeleton bank, its bones matched
// by the identity of their interned names. Until the animation runtime
// installs its bank, the stand-in makes no skeleton and reports its first
// use.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"

class Skeleton : public RefCount {
 public:
  ~Skeleton() override = default;
  // The index of the bone whose interned name shares the text's block; -1
  // when none does (an equal text that is not interned is not found).
  virtual int32_t FindBone(const RString& name) const = 0;
};

class SkeletonBankLink {
 public:
  virtual ~SkeletonBankLink() = default;
  // The skeleton of that name, found or made; null when none is made.
  virtual Ref<Skeleton> New(const char* name);
};

SkeletonBankLink& GetSkeletonBank();
// Returns the previous bank; null restores the stand-in.
SkeletonBankLink* InstallSkeletonBank(SkeletonBankLink* bank);

#pragma once
// Where the moves take their animations from: one shared animation per
// file name and skeleton, and whether the start of a file is ready to be
// read. The program's source is the animation bank over the banks' files;
// tests and the fuzzer give their own.

#include <cstdint>
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/skeleton.h"

class MoveAnimations {
 public:
  virtual ~MoveAnimations() = default;
  // The animation of that (normalised) name for the skeleton, found or made;
  // the first request decides reversed and streamed.
  virtual Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed,
                               bool streamed) = 0;
  // Whether the start of the file is ready to be read, asking for it when
  // not; a file that cannot be opened is ready (it loads as the fall-back).
  virtual bool PreloadFile(int32_t priority, const RString& name, bool large) = 0;
};

// The program's animation bank and the banks' files.
class BankMoveAnimations final : public MoveAnimations {
 public:
  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed,
                       bool streamed) override;
  bool PreloadFile(int32_t priority, const RString& name, bool large) override;
};

MoveAnimations& GetMoveAnimations();
// Returns the previous one; null restores the program's own.
MoveAnimations* InstallMoveAnimations(MoveAnimations* animations);

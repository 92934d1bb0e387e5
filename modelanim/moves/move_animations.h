#pragma once
// Where the moves take their animations from: one shared animation per
// file name and skeleton, and whether the start of a file is ready to be
// read. The program's source reads the files through the banks; tests and
// the fuzzer install their own.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/moves/move_phase_window.h"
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
  // A user that wants every phase of the animation kept in memory.
  virtual void TakeResidentUse(AnimationRT& animation) {}
  // Streams a playing move's window of phases towards the time range; an
  // animation held whole needs nothing.
  virtual void PreloadPhases(const AnimationRT& animation, MovePhaseWindow& window, float from, float to,
                             const Skeleton& skeleton) const {}
};

// Reads each animation whole through the banks on its first request.
class BankMoveAnimations final : public MoveAnimations {
 public:
  static constexpr uint64_t kLargePreloadBytes = 542400;
  static constexpr uint64_t kSmallPreloadBytes = 23488;

  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed,
                       bool streamed) override;
  bool PreloadFile(int32_t priority, const RString& name, bool large) override;

 private:
  std::vector<Ref<AnimationRT>> animations_;
};

MoveAnimations& GetMoveAnimations();
// Returns the previous one; null restores the program's own.
MoveAnimations* InstallMoveAnimations(MoveAnimations* animations);

/*
 * Hands out the animation source the moves ask: an installed replacement if there is one, else a
 * bank-backed object built on first use. New gathers its arguments into a key for the shared
 * animation bank.
 */
#include "modelanim/moves/move_animations.h"

#include "modelanim/skeletal/animation_bank.h"
#include "modelanim/skeletal/animation_files.h"

Ref<AnimationRT> BankMoveAnimations::New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed,
                                         bool streamed) {
  AnimationRTKey key;
  key.name = name;
  key.skeleton = skeleton;
  key.reversed = reversed;
  key.streamed = streamed;
  return GAnimationRTBank().New(key);
}

bool BankMoveAnimations::PreloadFile(int32_t priority, const RString& name, bool large) {
  return PreloadAnimationFile(BankAnimationFiles(), priority, name.CStr(), large);
}

namespace {

MoveAnimations*& InstalledMoveAnimations() {
  static MoveAnimations* installed = nullptr;
  return installed;
}

}  // namespace

MoveAnimations& GetMoveAnimations() {
  static BankMoveAnimations program;
  MoveAnimations* const installed = InstalledMoveAnimations();
  return installed != nullptr ? *installed : program;
}

// Only the pointer is kept, so the caller keeps ownership and must leave the object alive until
// another is installed.
MoveAnimations* InstallMoveAnimations(MoveAnimations* animations) {
  MoveAnimations* const previous = InstalledMoveAnimations();
  InstalledMoveAnimations() = animations;
  return previous;
}

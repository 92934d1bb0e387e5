#include "modelanim/moves/move_animations.h"

#include <algorithm>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "core/strings/c_string.h"

Ref<AnimationRT> BankMoveAnimations::New(const RString& name, const Ref<Skeleton>& skeleton,
                                         bool reversed, bool /*streamed*/) {
  for (const Ref<AnimationRT>& animation : animations_) {
    if (animation->GetSkeleton().Get() == skeleton.Get() &&
        StrICmp(animation->GetName().CStr(), name.CStr()) == 0) {
      return animation;
    }
  }
  Ref<AnimationRT> animation = new AnimationRT(skeleton, name, reversed);
  animation->LoadFile();
  animations_.push_back(animation);
  return animation;
}

bool BankMoveAnimations::PreloadFile(int32_t priority, const RString& name, bool large) {
  if (!IsSafeBankPrefix(name.CStr())) return true;
  QIFStreamB in;
  in.AutoOpen(name.CStr());
  if (in.IsFail() || in.GetDataSize() == 0) return true;
  const uint64_t wanted = std::min<uint64_t>(in.GetDataSize(), large ? kLargePreloadBytes : kSmallPreloadBytes);
  return in.PreloadBuffer(nullptr, nullptr, priority, 0, wanted);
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

MoveAnimations* InstallMoveAnimations(MoveAnimations* animations) {
  MoveAnimations* const previous = InstalledMoveAnimations();
  InstalledMoveAnimations() = animations;
  return previous;
}

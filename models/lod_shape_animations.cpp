// The model's animations from its configuration: the holder built from the
// "Animations" class, and the animations that no level of the model moves
// dropped.

#include <algorithm>

#include "core/diagnostics.h"
#include "models/lod_shape.h"

void LODShape::CreateAnimations(const ParamEntry& animations) {
  // The animation classes are read by the model animation; until it does,
  // the model starts with no animations.
  (void)animations;
  animationHolder = std::make_unique<AnimationHolder>();
  LstF("%s: animations from the model configuration are not read yet", name.CStr());
}

void LODShape::RemoveUnusedAnimations() {
  if (!animationHolder) return;
  AutoArray<AnimationRecord>& animations = animationHolder->animations;
  const int32_t levels = std::min(LevelCount(), static_cast<int32_t>(AnimationRecord::kMaxLevels));
  // The new index of each animation; -1 for a dropped one.
  AutoArray<int32_t> renumbered;
  renumbered.Resize(animations.Size());
  int32_t kept = 0;
  for (int32_t i = 0; i < animations.Size(); ++i) {
    bool used = false;
    for (int32_t level = 0; level < levels && !used; ++level) used = animations[i].levels[level].selection >= 0;
    renumbered[i] = used ? kept++ : -1;
  }
  for (int32_t i = animations.Size() - 1; i >= 0; --i) {
    if (renumbered[i] < 0) animations.Delete(i);
  }
  // The bones' lists of the animations they follow name animations by index.
  for (AutoArray<AutoArray<int32_t>>& bones : animationHolder->lists) {
    for (AutoArray<int32_t>& attached : bones) {
      AutoArray<int32_t> still;
      for (const int32_t index : attached) {
        if (index >= 0 && index < renumbered.Size() && renumbered[index] >= 0) still.Add(renumbered[index]);
      }
      attached = still;
    }
  }
}

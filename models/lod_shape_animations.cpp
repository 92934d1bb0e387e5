// The model's animations from its configuration: the holder read from the
// "Animations" class and bound level by level, and the animations that no
// level of the model moves dropped.

#include <algorithm>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/lod_shape_animated_view.h"

AnimatedModelView& LODShape::AnimatedView() {
  if (!animatedView_) animatedView_ = std::make_unique<LODShapeAnimatedView>(*this);
  return *animatedView_;
}

void LODShape::DropAnimationHolder() {
  if (!animationHolder) return;
  const auto registered = std::find(loadHandlers.begin(), loadHandlers.end(), animationHolder.get());
  if (registered != loadHandlers.end()) loadHandlers.Delete(static_cast<int>(registered - loadHandlers.begin()));
  animationHolder.reset();
}

void LODShape::CreateAnimations(const ParamEntry& animations) {
  DropAnimationHolder();
  animationHolder = std::make_unique<AnimationHolder>();
  animationHolder->Load(AnimatedView(), animations);
  AddLoadHandler(animationHolder.get());
}

void LODShape::RemoveUnusedAnimations() {
  if (!animationHolder) return;
  AnimationHolder& holder = *animationHolder;
  AnimatedModelView& view = AnimatedView();
  const int32_t levels = std::min(LevelCount(), kMaxLevels);
  for (int32_t i = holder.animations.Size() - 1; i >= 0; --i) {
    bool used = false;
    for (int32_t level = 0; level < levels && !used; ++level) used = holder.animations[i]->GetBone(level) >= 0;
    if (used) continue;
    for (int32_t level = 0; level < levels; ++level) holder.animations[i]->DeinitLevel(view, level);
    holder.RemoveAnimation(i);
  }
}

/*
 * Hands out shared animations, making each one on its first request. New folds the name's case,
 * looks among the animations kept under that name for one with the same skeleton object, and
 * otherwise makes, loads and stores a new one that uses the bank's cache and file opener.
 */
#include "modelanim/skeletal/animation_bank.h"

#include "modelanim/skeletal/animation_cache.h"
#include "modelanim/skeletal/animation_files.h"

namespace {

std::string LowerCaseName(const char* text) {
  std::string lower(text != nullptr ? text : "");
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

Ref<AnimationRT> AnimationRTBank::New(const AnimationRTKey& key) {
  if (!key.skeleton) return nullptr;
  std::vector<Ref<AnimationRT>>& named = animations_[LowerCaseName(key.name.CStr())];
  for (const Ref<AnimationRT>& animation : named) {
    if (animation->GetSkeleton().Get() == key.skeleton.Get()) return animation;
  }
  Ref<AnimationRT> made = new AnimationRT(key.skeleton, key.name, key.reversed, key.streamed,
                                          &cache_, &files_);
  made->LoadFile();
  named.push_back(made);
  // Counted by hand because the map's own size would give the number of names, not of animations.
  ++size_;
  return made;
}

void AnimationRTBank::Clear() {
  animations_.clear();
  size_ = 0;
}

AnimationRTBank& GAnimationRTBank() {
  // The cache is made first, so it outlives the bank's animations.
  AnimationRTCache& cache = GAnimationRTCache();
  static AnimationRTBank bank(cache, BankAnimationFiles());
  return bank;
}

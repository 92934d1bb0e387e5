#pragma once
// The shared animations: one per file name (any case) and skeleton. The
// first request decides the reversed and streamed flags.

#include <string>
#include <unordered_map>
#include <vector>

#include "core/ref_count.h"
#include "modelanim/skeletal/animation_rt.h"

class AnimationRTCache;
class AnimationFileOpener;

struct AnimationRTKey {
  RString name;
  Ref<Skeleton> skeleton;
  bool reversed = false;
  bool streamed = false;
};

class AnimationRTBank {
 public:
  // The animations it makes read their files through the opener and load
  // into the cache.
  AnimationRTBank(AnimationRTCache& cache, const AnimationFileOpener& files)
      : cache_(cache), files_(files) {}

  // Found, or made and read; null without a skeleton.
  Ref<AnimationRT> New(const AnimationRTKey& key);
  // Lets every animation go (those others hold stay alive).
  void Clear();
  int32_t Size() const { return size_; }

 private:
  AnimationRTCache& cache_;
  const AnimationFileOpener& files_;
  // By lower-case name.
  std::unordered_map<std::string, std::vector<Ref<AnimationRT>>> animations_;
  int32_t size_ = 0;
};

// The process's bank over the process's cache and the banks' files.
AnimationRTBank& GAnimationRTBank();

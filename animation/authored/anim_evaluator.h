#pragma once
// The pose evaluator: a graph's nodes write pose commands into its command
// buffer, then it runs them on a stack of its ten preallocated sparse pose
// buffers and hands back the one pose left, with its root motion.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "animation/animation.h"
#include "animation/authored/anim_command_buffer.h"
#include "animation/authored/anim_pose.h"

namespace zrn {

class AnimAllocator;
class AnimCore;
class AnimNode;
class Animation;
class AnimDebugPointList;
class IAnimGraphControl;
class IAnimSetInstance;

inline constexpr uint32_t kAnimEvaluatorPoseCount = 10;
inline constexpr uint32_t kAnimEvalInfoCapacity = 16;

// What a pass reports besides its pose.
struct AnimEvalInfo {
  std::array<AnimFiredEvent, kAnimEvalInfoCapacity> events{};
  uint32_t eventCount = 0;
  std::array<int32_t, kAnimEvalInfoCapacity> tags{};
  uint32_t tagCount = 0;
  int64_t commandBytes = 0;
};

// The pool's evaluator as the core hands it out.
class AnimEvaluator {
 public:
  virtual AnimPose* Evaluate(float time, float dt, IAnimSetInstance* animSet, IAnimGraphControl* control,
                             AnimNode* root, AnimEvalInfo* info, AnimDebugPointList* debugger) = 0;
  virtual AnimPose* SampleAnimation(const Animation& animation, float time, int32_t loopMode) = 0;
  virtual AnimPose* BlendPoses(const AnimPose& a, const AnimPose& b, float weight, int32_t flag,
                               const AnimPose* reference) = 0;
  virtual void ReleasePose(AnimPose* pose) = 0;
  virtual ~AnimEvaluator() = default;
  virtual void BeginUse() {}
  virtual void EndUse() {}
  virtual AnimPose* RunCommands(const AnimCommandBuffer& commands, const IAnimSetInstance* animSet) = 0;
};

class IAnimEvaluator final : public AnimEvaluator {
 public:
  IAnimEvaluator(AnimCore* core, AnimAllocator& allocator);
  IAnimEvaluator(const IAnimEvaluator&) = delete;
  IAnimEvaluator& operator=(const IAnimEvaluator&) = delete;
  ~IAnimEvaluator() override;

  AnimPose* Evaluate(float time, float dt, IAnimSetInstance* animSet, IAnimGraphControl* control, AnimNode* root,
                     AnimEvalInfo* info, AnimDebugPointList* debugger) override;
  // Loop mode 1 wraps the time into the clip; any other clamps it.
  AnimPose* SampleAnimation(const Animation& animation, float time, int32_t loopMode) override;
  // Null when no pose is free.
  AnimPose* BlendPoses(const AnimPose& a, const AnimPose& b, float weight, int32_t flag,
                       const AnimPose* reference) override;
  void ReleasePose(AnimPose* pose) override;
  AnimPose* RunCommands(const AnimCommandBuffer& commands, const IAnimSetInstance* animSet) override;
  // The same with the animations of the slots given directly.
  AnimPose* RunCommandsOver(const AnimCommandBuffer& commands, std::span<const Animation* const> slots);

  AnimCommandBuffer& Commands() { return commands_; }
  uint32_t FreePoseCount() const { return freeCount_; }

  // Samples a clip into a pose, with root motion over rootDeltaTime.
  static void SampleInto(AnimPose& pose, const Animation& animation, float time, float rootDeltaTime);
  static void MergePoses(AnimPose& out, const AnimPose& a, const AnimPose& b, float weight,
                         const AnimPose* reference);

 private:
  AnimPose* TakePose();
  template <typename SlotLookup>
  AnimPose* Run(const AnimCommandBuffer& commands, const SlotLookup& lookup);

  AnimCore* core_;
  AnimAllocator* allocator_;
  AnimPose* poseBlock_ = nullptr;
  std::array<AnimPose*, kAnimEvaluatorPoseCount> freePoses_{};
  uint32_t freeCount_ = 0;
  // Bit i: pose i of the block is free.
  static_assert(kAnimEvaluatorPoseCount <= 32);
  uint32_t freeMask_ = 0;
  std::array<AnimPose*, kAnimEvaluatorPoseCount> stack_{};
  uint32_t stackSize_ = 0;
  AnimCommandBuffer commands_;
  std::vector<AnimFiredEvent> firedEvents_;
  // The clips of the sample commands of the pass being evaluated.
  std::vector<AnimSampledClip> sampledClips_;
};

}  // namespace zrn

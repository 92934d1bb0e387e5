#pragma once
// The source node (kind 1): plays one clip out of a weighted list of
// candidates whose conditions hold, advances it by the step scaled with a
// smoothed speed, loops or holds its last frame, fires the events of the
// clip's entry and of the node, and gives the step's root motion: taken
// from the clip's "EntityPosition" track (optionally bent to a wanted turn
// and distance) or made from speed, turn-rate and direction inputs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/animation.h"
#include "animation/compiled/anim_node.h"
#include "core/math/quaternion.h"
#include "resources/counted_ref.h"

namespace zrn {


struct AnimSourceEntry {
  // A Bool value; 0 makes the entry always a candidate.
  int32_t condition = 0;
  // Null when the clip could not be opened.
  CountedRef<Animation> animation;
  std::vector<std::unique_ptr<AnimEvent>> events;
  // CalcNameHash of the clip's name, by which saved states name it.
  uint32_t id = 0;
  // The global bone whose track carries the root motion, -1 for none.
  int32_t rootBone = -1;
  // Negative and non-finite weights count as 0.
  float weight = 0.0f;

  // The clip's track of the root bone, or null.
  const AnimTrack* RootTrack() const;
  // (frames - 1) / frames per second; 0.1 without a clip.
  float Length() const;
};

class AnimSourceTemplate final : public AnimNodeTemplate {
 public:
  // Versions 20, 21, 35, 36 and 43 added fields; the clips are opened by
  // name, those beginning with a separator in the system's own folder.
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;
  std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const override;

  float referenceSpeed = 0.0f;
  float maxSpeedChange = 0.0f;
  int32_t speedInput = -1;
  int32_t turnInput = -1;
  int32_t turnRateInput = -1;
  int32_t directionInput = -1;
  int32_t distanceInput = -1;
  int32_t restartCondition = 0;
  int32_t normalizedTimeInput = -1;
  bool applyRootMotion = false;
  bool loop = false;
  bool keepAnimationOnLoop = false;
  bool timeFromInput = false;
  bool adjustRotation = true;
  bool adjustTranslation = true;
  bool latchTurn = false;
  std::vector<AnimSourceEntry> animations;
};

// A rotation and a translation (or position) of the root.
struct AnimRootTransform {
  Quaternion rotation;
  float translation[3] = {0.0f, 0.0f, 0.0f};
};

class AnimSourceInstance final : public AnimNodeInstance {
 public:
  AnimSourceInstance(const AnimSourceTemplate& nodeTemplate, uint32_t seed);

  bool IsFinished() const override { return restarted_; }
  void WritePoseCommands(AnimBlockWriter& writer) const override;
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const override;
  void Update(AnimGraphContext& graph, float step) override;
  void SetNormalizedTime(AnimGraphContext& graph, float fraction) override;
  void SetTime(AnimGraphContext& graph, float seconds) override;
  void SaveStateById(AnimBlockWriter& writer) const override;
  bool LoadStateById(AnimBlockReader& reader) override;
  void SaveState(AnimBlockWriter& writer) const override;
  bool LoadState(AnimBlockReader& reader) override;

  // A weighted random pick among the entries whose conditions hold.
  void PickAnimation(AnimGraphContext& graph);

  int32_t AnimIndex() const { return animIndex_; }
  float AnimTime() const { return animTime_; }
  float AnimLength() const { return animLength_; }
  float Speed() const { return speed_; }
  float Rate() const { return rate_; }

 private:
  const AnimSourceTemplate& Source() const { return source_; }
  const AnimSourceEntry* Entry() const;
  void SmoothSpeed(AnimGraphContext& graph, float step);
  float RateOfSpeed() const;
  void OfferEvents(AnimGraphContext& graph, float from, float to, float previousTotal, float total) const;
  // rootPose sampled at the clip's time (its last key at or past the end).
  void SampleRootPose(const AnimTrack& track, AnimRootTransform& pose, float time) const;
  // The motion from pose `from` to rootPose, bent when the template asks.
  AnimRootTransform MotionTo(AnimGraphContext& graph, const AnimTrack& track, const AnimRootTransform& from);
  void ExtractRootMotion(AnimGraphContext& graph);
  void HandleEnd(AnimGraphContext& graph, float previousTotal);
  void ProceduralMotion(AnimGraphContext& graph, float step);
  void PlaceAt(AnimGraphContext& graph, float nodeTime, float animTime);
  void SaveFields(AnimBlockWriter& writer, uint32_t key) const;
  bool LoadFields(AnimBlockReader& reader, uint32_t& key);

  const AnimSourceTemplate& source_;
  int32_t animIndex_ = -1;
  float speed_;
  float rate_ = 1.0f;
  float animTime_ = 0.0f;
  float animLength_ = -1.0f;
  bool restarted_ = false;
  float latchedTurn_ = 0.0f;
  bool latched_ = false;
  AnimRootTransform rootPose_;
  AnimRootTransform rootDelta_;
};

// Opens clips through a resource manager (none: every clip is missing).
class AnimManagerClipSource final : public AnimClipSource {
 public:
  explicit AnimManagerClipSource(IResourceManager* manager) : manager_(manager) {}
  ResourceObject* Open(std::string_view name) const override;

 private:
  IResourceManager* manager_;
};

// The resource name of a clip named in a system: a name beginning with "/"
// or "\" lies in the system's folder (everything before the system name's
// last "\", or else its last "/"); a system without a folder drops the
// separator. Other names stand as they are.
std::string AnimSourceClipName(std::string_view name, std::string_view systemName);

}  // namespace zrn

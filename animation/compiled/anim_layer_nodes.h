#pragma once
// The two composite kinds that combine poses: the layer system (kind 4)
// stacks layers over a base pose, each on its own bones with per-bone
// weights, overriding or adding; the mixer (kind 3) is a one-dimensional
// blend space whose two inputs bracketing a float parameter share the
// weight, fading when asked, all inputs playing in step with one phase.

#include <cstdint>
#include <memory>
#include <vector>

#include "animation/compiled/anim_node.h"
#include "animation/compiled/anim_pose_program.h"

namespace zrn {

inline constexpr size_t kAnimMaxLayerBones = 255;

struct AnimLayer {
  AnimChildRef child;
  // A Bool value; -1 for none.
  int32_t condition = -1;
  bool additive = false;
  // Whether a dedicated server evaluates the layer.
  bool server = true;
  AnimPoseLayer pose;
};

class AnimLayerSystemTemplate final : public AnimNodeTemplate {
 public:
  // Bones and weights by versions 27 and 40; the bone numbers are the
  // graph's own, mapped to global indices.
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;
  std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const override;

  std::vector<AnimLayer> layers;
  // Set from the program's role at load.
  bool dedicatedServer = true;
};

class AnimLayerSystemInstance final : public AnimNodeInstance {
 public:
  AnimLayerSystemInstance(const AnimLayerSystemTemplate& nodeTemplate, uint32_t seed);

  void WritePoseCommands(AnimBlockWriter& writer) const override;
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const override;
  // Layers whose condition is false keep their child frozen (but applied);
  // the base layer always runs.
  void Update(AnimGraphContext& graph, float step) override;
  void SetNormalizedTime(AnimGraphContext& graph, float fraction) override;
  void SetTime(AnimGraphContext& graph, float seconds) override;
  void SaveStateById(AnimBlockWriter& writer) const override;
  bool LoadStateById(AnimBlockReader& reader) override;
  void SaveState(AnimBlockWriter& writer) const override;
  bool LoadState(AnimBlockReader& reader) override;
  AnimNodeInstance* FindInstance(int32_t key) override;

  const std::vector<AnimNodeOwnerInstance>& Layers() const { return layers_; }

 private:
  const AnimLayerSystemTemplate& system_;
  std::vector<AnimNodeOwnerInstance> layers_;
};

struct AnimMixerInput {
  AnimChildRef child;
  float threshold = 0.0f;
};

class AnimMixerNodeTemplate final : public AnimNodeTemplate {
 public:
  // The fade time from version 31.
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;
  std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const override;

  std::vector<AnimMixerInput> inputs;
  int32_t parameter = -1;
  // The most the used parameter changes per second; 0 or less: at once.
  float parameterRate = 0.0f;
  // Seconds over which weights move; 0 or less: at once.
  float fadeTime = 0.0f;
};

class AnimMixerNodeInstance final : public AnimNodeInstance {
 public:
  AnimMixerNodeInstance(const AnimMixerNodeTemplate& nodeTemplate, uint32_t seed);

  // Nested blends giving each input of positive weight its share; without
  // one, the input pose.
  void WritePoseCommands(AnimBlockWriter& writer) const override;
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const override;
  void Update(AnimGraphContext& graph, float step) override;
  void SetNormalizedTime(AnimGraphContext& graph, float fraction) override;
  void SetTime(AnimGraphContext& graph, float seconds) override;
  void SaveStateById(AnimBlockWriter& writer) const override;
  bool LoadStateById(AnimBlockReader& reader) override;
  void SaveState(AnimBlockWriter& writer) const override;
  bool LoadState(AnimBlockReader& reader) override;
  AnimNodeInstance* FindInstance(int32_t key) override;

  const std::vector<AnimNodeOwnerInstance>& Inputs() const { return inputs_; }
  float Phase() const { return phase_; }
  float UsedParameter() const { return parameter_; }

 private:
  // The inputs bracketing the value; false when none qualifies.
  bool ChooseBracket(float value);
  void SetWeight(AnimGraphContext& graph, size_t input, float weight);
  void UpdateWeights(AnimGraphContext& graph, float step);
  void Initialise(AnimGraphContext& graph);
  void RecomputeLength();
  void Place(AnimGraphContext& graph, bool byTime, float value);

  const AnimMixerNodeTemplate& mixer_;
  std::vector<AnimNodeOwnerInstance> inputs_;
  int32_t lower_ = -1;
  int32_t upper_ = -1;
  float parameter_ = 0.0f;
  float phase_ = 0.0f;
  bool initialised_ = false;
  bool resetWeights_ = true;
};

}  // namespace zrn

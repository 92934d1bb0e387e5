#pragma once
// Node templates of a compiled animation system, read from its file, and
// the node instances an entity's graph instance makes of them: time
// keeping, event firing, pose commands, root motion and the two forms of
// saved state (by id across a reload of the graph, and the compact one
// between instances of the same graph).

#include <cfloat>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_event.h"
#include "animation/compiled/anim_graph_context.h"

namespace zrn {

class AnimNodeInstance;
struct AnimChildRef;

enum AnimNodeKind : uint32_t {
  kAnimNodeSource = 1,
  kAnimNodeStateMachine = 2,
  kAnimNodeMixer = 3,
  kAnimNodeLayerSystem = 4,
  kAnimNodeVoid = 5,
  kAnimNodeIK = 7,
};

inline constexpr float kAnimUnboundedLength = FLT_MAX;

class AnimNodeTemplate {
 public:
  // A new empty template of the kind; null for kinds that make nothing
  // (0, 6 and above 7), so that a file holding one fails to load.
  static std::unique_ptr<AnimNodeTemplate> Create(uint32_t kind);

  virtual ~AnimNodeTemplate() = default;
  // The base: the node id (u32 below version 2, else u64) and, from
  // version 3, the events. Derived templates read theirs after it.
  virtual bool Load(AnimBlockReader& reader, const AnimLoadContext& context);
  virtual std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const {
    return nullptr;
  }

  // Checks every event for the window of a step.
  void FireEvents(AnimGraphContext& graph, float previousTime, float currentTime, float length,
                  float previousTotal, float currentTotal, uint32_t seed) const;

  uint64_t nodeId = 0;
  std::vector<std::unique_ptr<AnimEvent>> events;
};

// A reference to a child template: the root of a graph, the states of a
// state machine, the layers and the inputs of composites.
struct AnimChildRef {
  // The child node id (u32 below version 2), from version 34 its key,
  // then its kind and the template. Replaces a template held before; a
  // kind that makes nothing, or nesting deeper than kAnimMaxTemplateDepth,
  // fails.
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context);

  std::unique_ptr<AnimNodeTemplate> child;
  uint64_t nodeId = 0;
  int32_t key = 0;
};

class AnimNodeInstance {
 public:
  // The seed of the instance's random event moments is fixed for its life.
  AnimNodeInstance(const AnimNodeTemplate& nodeTemplate, uint32_t seed);
  virtual ~AnimNodeInstance() = default;
  AnimNodeInstance(const AnimNodeInstance&) = delete;
  AnimNodeInstance& operator=(const AnimNodeInstance&) = delete;

  virtual bool IsFinished() const { return false; }
  virtual void WritePoseCommands(AnimBlockWriter& writer) const {}
  virtual void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {}
  // Moves the times by the step and fires the template's events for the
  // window passed.
  virtual void Update(AnimGraphContext& graph, float step);
  virtual void SetNormalizedTime(AnimGraphContext& graph, float fraction) {}
  virtual void SetTime(AnimGraphContext& graph, float seconds) {}
  // Current time, length and total time.
  virtual void SaveStateById(AnimBlockWriter& writer) const;
  virtual bool LoadStateById(AnimBlockReader& reader);
  virtual void SaveState(AnimBlockWriter& writer) const { SaveStateById(writer); }
  virtual bool LoadState(AnimBlockReader& reader) { return LoadStateById(reader); }
  virtual AnimNodeInstance* FindInstance(int32_t key) { return nullptr; }

  const AnimNodeTemplate& Template() const { return template_; }
  float Time() const { return time_; }
  float PreviousTime() const { return previousTime_; }
  float Length() const { return length_; }
  float TotalTime() const { return totalTime_; }
  uint32_t Seed() const { return seed_; }

 protected:
  const AnimNodeTemplate& template_;
  float time_ = 0.0f;
  float previousTime_ = 0.0f;
  float length_ = kAnimUnboundedLength;
  float totalTime_ = 0.0f;
  uint32_t seed_;
};

// A child slot of a composite instance: the reference, the child's
// instance, and the mixer's weight or the layer's active mark.
struct AnimNodeOwnerInstance {
  const AnimChildRef* reference = nullptr;
  std::unique_ptr<AnimNodeInstance> instance;
  float weight = 0.0f;
  bool active = false;

  // A block of the reference's node id, an inner block of the child
  // template's node id and the child's state by id, and the weight when
  // asked.
  void SaveStateById(AnimBlockWriter& writer, bool withWeight) const;
  // One such block: the child's state is loaded only when the block names
  // the reference and the child's template; otherwise it is skipped as a
  // success.
  bool LoadStateById(AnimBlockReader& reader, bool withWeight);
  // The rest of a block whose node id named this child.
  bool LoadMatchedStateById(AnimBlockReader& reader, bool withWeight);
};

// The children of a composite in the state-by-id form: a u32 count and one
// block per child. Loading finds each block's child by the reference's
// node id; a child whose template id differs is skipped as a success, a
// block that names no child is skipped whole, and children without a block
// keep their state.
void AnimSaveChildrenById(AnimBlockWriter& writer, std::span<const AnimNodeOwnerInstance> children,
                          bool withWeights);
bool AnimLoadChildrenById(AnimBlockReader& reader, std::span<AnimNodeOwnerInstance> children, bool withWeights);

// A seed for a new instance from the program's generator.
uint32_t AnimNewInstanceSeed();

}  // namespace zrn

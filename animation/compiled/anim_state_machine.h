#pragma once
// The state machine (kind 2): each state holds one node; transitions
// guarded by graph conditions, time windows of the running state and its
// end move the machine from state to state, at once or by blending over a
// duration with an easing curve. Transitions may start from the state
// being entered while blends run, so blends stack and their weights
// multiply.

#include <cstdint>
#include <memory>
#include <vector>

#include "animation/compiled/anim_node.h"

namespace zrn {

enum class AnimBlendCurve : uint32_t { kLinear = 0, kEaseOut = 1, kEaseIn = 2, kEaseInOut = 3 };

// The weight of a blend at progress p (0..1); false for an unknown curve.
bool AnimBlendCurveWeight(uint32_t curve, float progress, float& weight);

struct AnimTransitionWindow {
  float from = 0.0f;
  // kAnimPointWindow for a single instant at `from`.
  float to = 0.0f;
};
inline constexpr float kAnimPointWindow = -3.4028235e38f;

struct AnimTransitionDef {
  uint64_t id = 0;
  std::vector<int32_t> conditions;
  int32_t target = -1;
  // A transition with a group is a gate: its group's first passing member
  // is what it gives.
  int32_t group = -1;
  float duration = 0.0f;
  float startTime = 0.0f;
  std::vector<AnimTransitionWindow> windows;
  uint32_t curve = 0;
  bool atEnd = false;
  bool syncNormalized = false;
  int32_t priority = 0;
};

struct AnimTransitionGroup {
  uint64_t id = 0;
  std::vector<int32_t> transitions;
};

struct AnimStateDef {
  AnimChildRef entry;
  std::vector<int32_t> transitions;
  std::unique_ptr<AnimEvent> exitEvent;
};

class AnimStateMachineTemplate final : public AnimNodeTemplate {
 public:
  // Versions 2, 22, 25, 30, 37, 38 and 39 added fields. Every state,
  // transition, group and condition index must lie inside its table.
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;
  std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const override;

  const AnimStateDef* FindState(uint64_t nodeId) const;
  const AnimTransitionDef* FindTransition(uint64_t id) const;

  std::vector<AnimStateDef> states;
  std::vector<AnimTransitionDef> transitions;
  std::vector<AnimTransitionGroup> groups;
  int32_t initial = 0;
};

// One running state; shared by the machine and the blends that hold it.
class AnimStateInstance {
 public:
  explicit AnimStateInstance(const AnimStateDef& definition);

  const AnimStateDef& Definition() const { return definition_; }
  AnimNodeInstance& Node() const { return *owner_.instance; }
  AnimNodeOwnerInstance& Owner() { return owner_; }
  const AnimNodeOwnerInstance& Owner() const { return owner_; }
  // Updates the node unless it was updated at this machine update already.
  void UpdateOnce(AnimGraphContext& graph, float step, int32_t count);
  void MarkUpdated(int32_t count) { stamp_ = count; }
  bool UpdatedAt(int32_t count) const { return stamp_ == count; }

 private:
  const AnimStateDef& definition_;
  AnimNodeOwnerInstance owner_;
  int32_t stamp_ = -1;
};

// One running blend: `to` is entered against everything older; the oldest
// record of a stack holds the state being left.
struct AnimActiveTransition {
  const AnimTransitionDef* def = nullptr;
  std::shared_ptr<AnimStateInstance> from;
  std::unique_ptr<AnimActiveTransition> older;
  std::shared_ptr<AnimStateInstance> to;
  float remaining = 0.0f;
  float weight = 0.0f;
};

inline constexpr size_t kAnimMaxCandidates = 16;
inline constexpr size_t kAnimMaxBlendStates = 16;
// Blends stacked at most; a further transition waits for one to finish.
inline constexpr size_t kAnimMaxBlendStack = kAnimMaxBlendStates - 1;

class AnimStateMachineInstance final : public AnimNodeInstance {
 public:
  AnimStateMachineInstance(const AnimStateMachineTemplate& nodeTemplate, uint32_t seed);

  void WritePoseCommands(AnimBlockWriter& writer) const override;
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const override;
  void Update(AnimGraphContext& graph, float step) override;
  void SaveStateById(AnimBlockWriter& writer) const override;
  bool LoadStateById(AnimBlockReader& reader) override;
  void SaveState(AnimBlockWriter& writer) const override;
  bool LoadState(AnimBlockReader& reader) override;
  AnimNodeInstance* FindInstance(int32_t key) override;

  // The state in force while no blend runs (null while one does).
  const AnimStateInstance* Current() const { return current_.get(); }
  const AnimActiveTransition* Newest() const { return newest_.get(); }
  // The state transitions leave from: the newest blend's entered state, or
  // the current one.
  const AnimStateInstance* Source() const;

 private:
  struct Candidate {
    bool windowHit = false;
    float duration = 0.0f;
    float normalizedStart = 0.0f;
    const AnimTransitionDef* def = nullptr;
  };

  const AnimTransitionDef* Resolve(AnimGraphContext& graph, int32_t transition, int32_t depth,
                                   int32_t& budget) const;
  size_t Collect(AnimGraphContext& graph, const AnimStateInstance& source, float step,
                 Candidate (&candidates)[kAnimMaxCandidates]) const;
  void UpdateRecord(AnimGraphContext& graph, AnimActiveTransition& record, float step, int32_t count);
  std::shared_ptr<AnimStateInstance> Running(int32_t target) const;
  void Start(AnimGraphContext& graph, const Candidate& chosen, const AnimStateInstance& source, int32_t count);
  void Motion(const AnimActiveTransition& record, float (&rotation)[4], float (&translation)[3]) const;
  void Save(AnimBlockWriter& writer, bool byId) const;
  void SaveRecord(AnimBlockWriter& writer, const AnimActiveTransition& record, bool byId) const;
  bool Load(AnimBlockReader& reader, bool byId);
  std::unique_ptr<AnimActiveTransition> LoadRecord(AnimBlockReader& reader, const AnimTransitionDef& def, bool byId,
                                                   int32_t depth, bool& loaded);
  std::shared_ptr<AnimStateInstance> LoadStateNode(AnimBlockReader& reader, uint64_t id, bool byId, bool& loaded);
  size_t StackDepth() const;

  const AnimStateMachineTemplate& machine_;
  std::shared_ptr<AnimStateInstance> current_;
  std::unique_ptr<AnimActiveTransition> newest_;
  int32_t updateCount_ = 0;
};

}  // namespace zrn

#pragma once
// The IK node (kind 7) and its solver. A graph carries IK chain records;
// an IK node names one and writes one pose command (kind 8) that carries
// its template. Run by the pose interpreter, the command resets the
// rotations of the bones being posed, builds a solver tree over the
// skeleton (bones outside the pose being built are fixed), marks the
// chain's end effectors and their targets (a target bone's model-space
// position plus an offset) and solves: an end effector whose parent and
// grandparent are posed, below a fixed bone or at the root, is put on its
// target by the two-bone limb solution; longer chains are not solved (the
// node reports that once).

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "animation/compiled/anim_node.h"
#include "animation/compiled/anim_pose_program.h"

namespace zrn {

class AnimationSystem;

struct AnimIKChainEntry {
  // Global bone indices, -1 when the name was unknown.
  int32_t endEffector = -1;
  int32_t target = -1;
  float offset[3] = {0.0f, 0.0f, 0.0f};
};

struct AnimIKChain {
  uint32_t solverMode = 0;
  std::vector<AnimIKChainEntry> entries;

  // From version 42: the mode and the entries, each two bone names and an
  // offset. False below 42 (nothing read) and for cut data.
  bool Load(AnimBlockReader& reader, uint32_t version, const AnimationSystem* bones);
};

class IKSolver {
 public:
  struct Node {
    Node* firstChild = nullptr;
    Node* nextSibling = nullptr;
    Node* parent = nullptr;
    AnimPoseEntry* transform = nullptr;
    bool fixed = false;
    bool endEffector = false;
  };
  struct Tree {
    Node* root = nullptr;
  };

  static constexpr float kTolerance = 0.005f;
  static constexpr int32_t kIterations = 100;

  explicit IKSolver(uint32_t mode) : mode_(mode) {}
  virtual ~IKSolver() = default;

  // 0 when there are end effectors, a tree and targets, else -1. Each end
  // effector two posed bones below a fixed bone (or the root) is solved;
  // `unsolved` counts the others.
  int32_t Solve(const Tree* tree, std::span<Node* const> endEffectors, std::span<const float> targets,
                int32_t& unsolved) const;

  uint32_t Mode() const { return mode_; }

 private:
  uint32_t mode_;
};

// Appends the child after its parent's existing children.
void IKAppendChild(IKSolver::Node& parent, IKSolver::Node& child);

class AnimIKTemplate final : public AnimNodeTemplate, public AnimPoseIK {
 public:
  // The base and an s32 chain index (-1 for none).
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;
  std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const override;
  void Apply(const AnimPoseSkeleton& skeleton, std::span<AnimPoseEntry> evaluation,
             std::span<const int32_t> bones, std::span<AnimPoseEntry> pose) const override;

  const AnimIKChain* chain = nullptr;

 private:
  std::string systemName_;
  mutable std::atomic<bool> reported_{false};
};

class AnimIKInstance final : public AnimNodeInstance {
 public:
  AnimIKInstance(const AnimIKTemplate& nodeTemplate, uint32_t seed)
      : AnimNodeInstance(nodeTemplate, seed), ik_(nodeTemplate) {}

  void WritePoseCommands(AnimBlockWriter& writer) const override;
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const override;

 private:
  const AnimIKTemplate& ik_;
};

}  // namespace zrn

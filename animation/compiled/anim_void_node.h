#pragma once
// The void node (kind 5): no animation of its own; it passes the pose it
// is given through (pose command kind 4) with no root motion, keeps an
// unbounded length and fires its template's events.

#include <memory>

#include "animation/compiled/anim_node.h"

namespace zrn {

class AnimVoidNodeTemplate final : public AnimNodeTemplate {
 public:
  std::unique_ptr<AnimNodeInstance> CreateInstance(const AnimChildRef& reference) const override;
};

class AnimVoidNodeInstance final : public AnimNodeInstance {
 public:
  AnimVoidNodeInstance(const AnimNodeTemplate& nodeTemplate, uint32_t seed)
      : AnimNodeInstance(nodeTemplate, seed) {}

  void WritePoseCommands(AnimBlockWriter& writer) const override;
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const override;
};

}  // namespace zrn

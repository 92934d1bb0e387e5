#pragma once
// How a target looks to an eye: a person's posture, its clothing's
// visibility factor. The human character installs the real answers; an
// entity that is not a person, and every entity until then, stands and
// wears nothing that changes how it is seen.

#include "ai/agent/ai_perception.h"

class Entity;

namespace zrn {

class AITargetLooks {
 public:
  virtual ~AITargetLooks() = default;
  virtual AIStance Stance(const ::Entity&) const { return AIStance::kStand; }
  // 1 for plain persons; a player's largest worn visibility, at least 1.
  virtual float VisibilityFactor(const ::Entity&) const { return 1.0f; }
};

AITargetLooks& PlainTargetLooks();
// Installed by the human character for every AI world not given its own
// (null: plain again); returns the previous.
AITargetLooks* InstallAITargetLooks(AITargetLooks* looks);
AITargetLooks* InstalledAITargetLooks();

}  // namespace zrn

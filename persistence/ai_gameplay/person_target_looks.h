#pragma once
// How the World's persons look to the agents' eyes: their posture and, for
// a player, the visibility of what they wear.

#include "ai/agent/target_looks.h"

class PersonTargetLooks final : public zrn::AITargetLooks {
 public:
  zrn::AIStance Stance(const ::Entity& entity) const override;
  float VisibilityFactor(const ::Entity& entity) const override;
};

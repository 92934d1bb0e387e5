#pragma once
// A character's animation graph as the entity layer asks for it: the pose
// its graph delivered, one matrix per bone, for the current visual state
// and the one before it. Installed by the composition root.

#include "entities/animation_links.h"

class ManAnimationGraph final : public PersonAnimationGraph {
 public:
  // False for an entity that is no character or whose body the legacy
  // moves animate (no delivered pose).
  bool GetBonePoses(const Entity& entity, AutoArray<Matrix4>& current, AutoArray<Matrix4>& previous) override;
};

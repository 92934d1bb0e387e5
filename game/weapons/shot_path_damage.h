#pragma once
// The hits along a shot's path, dealt as an impact deals its direct hit:
// each object crossed takes the ammunition's hit on the component crossed,
// and the hits of one step are summed per object before the object
// applies them once (with the shooter, so that its death is his).

#include <vector>

#include "game/weapons/shot_shell.h"

class ObjectShotPathDamage final : public ShotPathHitSink {
 public:
  void ApplyPathHits(const AmmoType& ammo, const std::vector<ShotPathHit>& hits) override;
};

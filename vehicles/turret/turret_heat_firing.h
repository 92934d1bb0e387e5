#pragma once
// The firing value of a primary gunner's turret: each shot raises it by a
// thirtieth, never above 1; other turrets keep none.

#include "entities/turret_firing.h"

class TurretHeatFiring final : public TurretFiring {
 public:
  void AddShot(Turret& turret, const TurretType& type) override;
};

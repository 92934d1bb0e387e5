#pragma once
// The soldier's control asks the AI unit paired with him: a soldier with a
// unit is led by it (the AI pilot steers him when no player's input or
// network copy does), controls his vehicle as his unit does, and sits in
// the vehicle his unit is in. A soldier without a unit has none of these.

#include "game/characters/soldier/soldier_ai_unit.h"

class UnitSoldierAIUnit final : public SoldierAIUnit {
 public:
  bool LeadsSoldier(const Soldier& soldier) const override;
  bool HasVehicleControl(const Soldier& soldier) const override;
  bool SitsInVehicle(const Soldier& soldier) const override;
};

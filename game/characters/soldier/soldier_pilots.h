#pragma once
// The soldier's control as the soldier's step reaches it: the four pilots
// and the zoom step, each reading the input of the soldier's player from
// the installed world (on the server the copy of what the player's client
// sent), and the AI unit's answer whether it leads the soldier.

#include "game/characters/soldier/soldier_control_link.h"

class SoldierPilots final : public SoldierControlLink {
 public:
  bool HasAIUnit(const Soldier& soldier) const override;
  bool IsPlayerSuspended() const override;
  void InputPilot(Soldier& soldier, float deltaT, int32_t precision) override;
  void SuspendedPilot(Soldier& soldier, float deltaT, int32_t precision) override;
  void ProxyPilot(Soldier& soldier, float deltaT, int32_t precision) override;
  void AIPilot(Soldier& soldier, float deltaT, int32_t precision) override;
  void ControlZoom(Soldier& soldier, float deltaT, bool reset) override;
};

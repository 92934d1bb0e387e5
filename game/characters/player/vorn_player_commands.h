#pragma once
// The player character's own agent command beside its look-at: the
// weapons command, which keeps the last aim it sent so that an unchanged
// aim is not written again.

#include <cfloat>
#include <cstdint>

#include "game/characters/animphys/anim_phys_human_commands.h"

class HumanInputHeading;
class HumanTemp;

inline constexpr uint8_t kHumanCommandWeapons = 30;

class VornPlayerHumanCommandWeapons final : public gamelib::AnimPhysCommandHumanWeapons {
 public:
  // No aim was sent yet.
  static constexpr float kNoAim = -FLT_MAX;

  VornPlayerHumanCommandWeapons(HumanTemp& owner, gamelib::AnimPhysAgent* agent, const HumanInputHeading* input)
      : gamelib::AnimPhysCommandHumanWeapons(agent), owner_(&owner), input_(input) {}

  uint8_t GetCommandType() const override { return kHumanCommandWeapons; }
  bool IsCommandType(uint8_t type) const override { return type == kHumanCommandWeapons; }
  bool IsCommandKindOf(uint8_t type) const override { return type == kHumanCommandWeapons; }

  HumanTemp& Owner() const { return *owner_; }
  const HumanInputHeading* InputController() const { return input_; }
  float LastAimY() const { return lastAimY_; }
  float LastAimX() const { return lastAimX_; }

 private:
  HumanTemp* owner_;
  const HumanInputHeading* input_;
  float lastAimY_ = kNoAim;
  float lastAimX_ = kNoAim;
};

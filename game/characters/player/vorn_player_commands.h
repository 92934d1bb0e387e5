#pragma once
// The player character's own agent commands beside its main command: the
// look-at, whose head follows the camera, and the weapons command, which
// aims where the camera looks and keeps the last aim it sent.

#include <cfloat>
#include <cstdint>

#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_commands.h"

class HumanInputHeading;
class VornPlayer;

inline constexpr uint8_t kHumanCommandWeapons = 30;

class VornPlayerHumanCommandWeapons final : public gamelib::AnimPhysCommandHumanWeapons {
 public:
  // No aim was sent yet.
  static constexpr float kNoAim = -FLT_MAX;

  VornPlayerHumanCommandWeapons(VornPlayer& owner, gamelib::AnimPhysAgent* agent, const HumanInputHeading* input);

  uint8_t GetCommandType() const override { return kHumanCommandWeapons; }
  bool IsCommandType(uint8_t type) const override { return type == kHumanCommandWeapons; }
  bool IsCommandKindOf(uint8_t type) const override { return type == kHumanCommandWeapons; }
  // Aims at the camera's base angles, except during free look or without
  // a camera.
  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) override;

  VornPlayer& Owner() const { return *owner_; }
  const HumanInputHeading* InputController() const { return input_; }
  // Radians: the camera's yaw and pitch last sent as the aim.
  float LastAimY() const { return lastAimY_; }
  float LastAimX() const { return lastAimX_; }

 private:
  VornPlayer* owner_;
  const HumanInputHeading* input_;
  float lastAimY_ = kNoAim;
  float lastAimX_ = kNoAim;
};

// The look-at of the player: the head follows the camera while the player
// moves with the weapon lowered, and during free look; with the weapon
// raised the free look is taken from the weapon's aim.
class VornPlayerHumanCommandLookAt final : public HumanCommandLookAt {
 public:
  // Null without an agent.
  static std::unique_ptr<VornPlayerHumanCommandLookAt> Create(VornPlayer& owner);

  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) override;
  // Set: the head is never turned to the camera.
  uint32_t extraFlag = 0;

 private:
  explicit VornPlayerHumanCommandLookAt(VornPlayer& owner);
  VornPlayer* player_;
};

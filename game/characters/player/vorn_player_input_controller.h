#pragma once
// The input of the player who steers a player character, read once per
// frame from that player's input object (on the server, the replayed
// network input of the character's player). The values come from the
// player's client: an action's value and an axis are held to the ranges
// the soldier's input keeps (never to [-1, 1]), a non-finite one reads 0.

#include <cstdint>

#include "core/math/vector3.h"
#include "game/characters/human/human_input_controller.h"

class InputInterface;

class VornPlayerInputController : public HumanInputController {
 public:
  // The character's player's input (none without a player: nothing moves).
  float Update(HumanTemp& character, float dt) override;
  // The frame's reading of that input.
  float Update(InputInterface& input, int32_t player, float dt);

  void ClearStanceRequest() override { stanceRequest_ = kNoStance; }
  void GetMovement(float& speed, Vector3& direction) const override {
    speed = speed_;
    direction = direction_;
  }
  int32_t GetStanceRequest() const override { return stanceRequest_; }
  int32_t GetLean() const override { return lean_; }
  float GetHeading() const override { return heading_; }
  HumanAimChange GetAimChange() const override { return aimChange_; }
  bool CameraIsFreeLook() const override { return freeLook_; }
  bool Camera3rdIsRightShoulder() const override { return rightShoulder_; }
  bool IsWeaponRaised() const override { return weaponRaised_; }
  bool IsDefaultAction() const override { return defaultAction_; }

 private:
  Vector3 direction_{0.0f, 0.0f, 0.0f};
  float speed_ = 0.0f;
  int32_t stanceRequest_ = kNoStance;
  HumanAimChange aimChange_;
  float heading_ = 0.0f;
  int32_t lean_ = kNoLean;
  bool rightShoulder_ = false;
  bool freeLook_ = false;
  bool weaponRaised_ = false;
  bool raiseToggle_ = false;
  bool defaultAction_ = false;
};

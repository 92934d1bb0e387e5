#pragma once
// The input of the player who steers a player character, read once per
// frame from that player's input object (on the server, the replayed
// network input of the character's player). The values come from the
// player's client: an action's value and an axis are held to the ranges
// the soldier's input keeps (never to [-1, 1]), a non-finite one reads 0.

#include <cstdint>

#include "core/math/vector3.h"
#include "game/characters/human/human_input_controller.h"
#include "objects/native_script_face.h"

class InputInterface;

class VornPlayerInputController : public HumanInputController {
 public:
  VornPlayerInputController() = default;
  VornPlayerInputController(const VornPlayerInputController&) = delete;
  VornPlayerInputController& operator=(const VornPlayerInputController&) = delete;

  // Binds the controller to the scripts' "HumanInputController" class, as
  // which the cameras' scripts see it; false while they bind none.
  bool AttachScriptInstance() { return scriptFace_.Attach("HumanInputController"); }
  // Null while unattached. A script's reference reads null once the
  // controller is gone with its character.
  zrn::Instance* ScriptInstance() { return scriptFace_.Attached() ? &scriptFace_ : nullptr; }
  // The controller behind a script instance; null for any other instance.
  static HumanInputController* FromScript(zrn::Instance* instance) {
    return NativeScriptFace::OwnerOf<HumanInputController>(instance, kScriptTag);
  }

  // The character's player's input (none without a player: nothing moves).
  float Update(HumanTemp& character, float dt) override;
  // The frame's reading of that input.
  float Update(InputInterface& input, int32_t player, float dt);

  // The heading the character faces when placed from outside its steps (a
  // load, a script): the steps turn it from there, not from where the
  // input last left it.
  void FaceHeading(float heading);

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
  NativeScriptFace scriptFace_{kScriptTag, static_cast<HumanInputController*>(this)};
};

#pragma once
// What the commands and cameras of a human character read of the player
// who steers it: movement, stance request, aim change and heading, lean,
// free look, weapon raise and the default action. The base answers
// nothing but the right shoulder; the player character's controller
// (game/characters/player) reads its player's input.

#include <cstdint>

#include "core/math/vector3.h"
#include "game/characters/human/human_temp.h"

// Radians of this frame: yaw change, then pitch change.
struct HumanAimChange {
  float yaw = 0.0f;
  float pitch = 0.0f;
};

class HumanInputController : public HumanInputHeading {
 public:
  enum Stance : int32_t { kNoStance = 0, kErect = 1, kCrouched = 2, kProne = 3 };
  enum Lean : int32_t { kNoLean = 0, kLeanLeft = 1, kLeanRight = 2 };
  // What the controller's script face ("HumanInputController") answers to
  // NativeKindTag.
  static constexpr uint32_t kScriptTag = 0x48494354;  // "HICT"

  virtual ~HumanInputController() = default;

  // Reads the input of the frame; the new heading.
  virtual float Update(HumanTemp& character, float dt) { return 0.0f; }
  virtual void ClearStanceRequest() {}
  // Speed 0 (standing), 1, 2 or 3 and a unit (or zero) direction, x
  // sideways and z forward.
  virtual void GetMovement(float& speed, Vector3& direction) const {}
  virtual int32_t GetStanceRequest() const { return kNoStance; }
  virtual int32_t GetLean() const { return kNoLean; }
  // Radians in [0, 2π).
  virtual float GetHeading() const { return 0.0f; }
  virtual HumanAimChange GetAimChange() const { return {}; }
  virtual bool CameraIsFreeLook() const { return false; }
  virtual bool Camera3rdIsRightShoulder() const { return true; }
  virtual bool IsWeaponRaised() const { return false; }
  virtual bool IsDefaultAction() const { return false; }

  float AccumulatedHeading() const override { return GetHeading(); }
};

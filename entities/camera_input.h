#pragma once
// What the input-driven cameras read of the user's input: the user
// actions they steer by, as analogue values or as pressed this frame, the
// keyboard's keys by scan code, the mouse and the game focus. The input
// layer sits above entities and installs the reader; until then (and on a
// server, whose input has no device) every value is 0 and nothing is held,
// so a camera steered by input stays where it is.

#include <cstdint>

// The user actions the cameras read, each with its row of the user action
// table, which the installed reader maps them by.
enum class CameraAction : int32_t {
  MoveForward = 0,
  MoveBack = 1,
  TurnLeft = 2,
  TurnRight = 3,
  MoveUp = 4,
  MoveDown = 5,
  AimHeadUp = 28,
  AimHeadDown = 29,
  AimHeadLeft = 30,
  AimHeadRight = 31,
  ToggleWeapons = 32,
  LockTarget = 38,
  Headlights = 50,
  Optics = 59,
  ZoomIn = 64,
  ZoomOut = 66,
  HollFreeLook = 243,
  HollMoveLeft = 263,
  HollMoveRight = 264,
  HollMoveForward = 265,
  HollMoveBack = 266,
  HollTurbo = 268,
  HollUp = 269,
  HollDown = 270,
  HollLookLeft = 271,
  HollLookRight = 272,
  HollLookUp = 273,
  HollLookDown = 274,
  HollZoomIn = 275,
  HollZoomOut = 276,
  CameraFovLookCompensationToggle = 324,
  FreeCamLowerSensitivity = 325,
  FreeCamRaiseSensitivity = 326,
};

// Keyboard scan codes the cameras test.
namespace camera_keys {
inline constexpr int32_t kLeftControl = 29;
inline constexpr int32_t kRightControl = 157;
inline constexpr int32_t kLeftShift = 42;
inline constexpr int32_t kRightShift = 54;
inline constexpr int32_t kLeftAlt = 56;
inline constexpr int32_t kRightAlt = 184;
inline constexpr int32_t kNumpadDivide = 181;
inline constexpr int32_t kDelete = 211;
}  // namespace camera_keys

class CameraInput {
 public:
  virtual ~CameraInput() = default;
  virtual float Action(CameraAction action) { return 0.0f; }
  virtual bool ActionPressed(CameraAction action) { return false; }
  // The combined value of a pair of opposite actions (positive minus
  // negative, scaled as the input scales such pairs).
  virtual float ActionAxis(CameraAction positive, CameraAction negative) { return 0.0f; }
  virtual bool KeyHeld(int32_t scanCode) { return false; }
  virtual bool KeyPressed(int32_t scanCode) { return false; }
  // Wheel steps up and down this frame, and the two mouse buttons held.
  virtual float MouseWheelUp() { return 0.0f; }
  virtual float MouseWheelDown() { return 0.0f; }
  virtual float MouseButton(int32_t button) { return 0.0f; }
  virtual bool HasGameFocus() { return true; }
};

// The installed reader, or the stand-in that reads nothing; never null.
CameraInput& CurrentCameraInput();
// Installing null goes back to the stand-in.
void InstallCameraInput(CameraInput* input);

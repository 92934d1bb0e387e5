#pragma once
// The mouse: 8 buttons and 6 axes (left, right, up, down, wheel up, wheel
// down), the cursor position, and per user action a dead zone and response
// curve that shape its axis values. Nothing feeds it on the server: its
// update does nothing and its event handler ignores every event.

#include <array>
#include <cstdint>

#include "core/ref_count.h"
#include "input/input_module.h"
#include "input/response_curve.h"
#include "input/user_action_table.h"

// The viewport as fractions of a window of the given size in pixels.
struct CursorViewport {
  float windowWidth = 0.0f;
  float windowHeight = 0.0f;
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
};

class InputModuleMouse final : public InputModule {
 public:
  static constexpr uint32_t kButtons = 8;
  static constexpr uint32_t kAxes = 6;
  static constexpr float kAimActionScale = 0.33333334f;
  struct ActionCurve {
    float deadZone = 0.0f;
    Ref<IActionResponseCurve> curve;
  };

  // Reads the desktop's double-click time and button swap.
  InputModuleMouse();

  void ResetCurves() override;
  void LoadSettings(const ParamEntry& profile) override;
  void SaveSettings(ParamClass& profile) const override;
  void ResetStates() override;
  // The members of the given class ("DefaultMouseCurveDefs") named after
  // user actions.
  void LoadCurves(const ParamEntry& config) override;
  uint32_t GetDeviceType() const override { return input_key::kMouse; }
  bool IsDeviceType(uint32_t type) const override { return type == input_key::kMouse; }
  const KeyState& GetKeyState(uint32_t code) const override;
  const AxisState& GetAxisState(uint32_t code) const override;
  float GetAxisValue(uint32_t code, int32_t action) const override;
  void ClearEdges() override;
  std::span<const KeyState> KeyStates() const override { return buttons_; }

  // Window pixels to -1..1 within the viewport.
  void SetCursorPosition(float x, float y, const CursorViewport& viewport);
  float CursorX() const { return cursorX_; }
  float CursorY() const { return cursorY_; }

  const ActionCurve& Curve(int32_t action) const { return curves_[static_cast<size_t>(action)]; }
  bool RevMouse() const { return revMouse_; }
  float SensitivityX() const { return sensitivityX_; }
  float SensitivityY() const { return sensitivityY_; }
  int32_t Smoothing() const { return smoothing_; }
  // The game options change them.
  void SetRevMouse(bool reversed) { revMouse_ = reversed; }
  void SetSensitivityX(float sensitivity) { sensitivityX_ = sensitivity; }
  void SetSensitivityY(float sensitivity) { sensitivityY_ = sensitivity; }
  void SetSmoothing(int32_t smoothing) { smoothing_ = smoothing; }
  uint32_t DoubleClickMs() const { return doubleClickMs_; }
  uint32_t HalfDoubleClickMs() const { return halfDoubleClickMs_; }
  bool ButtonsSwapped() const { return buttonsSwapped_; }
  // What feeds the states where a window delivers the mouse.
  KeyState& Button(uint32_t code) { return buttons_[code]; }
  AxisState& Axis(uint32_t code) { return axes_[code]; }

 private:
  std::array<KeyState, kButtons> buttons_{};
  std::array<AxisState, kAxes> axes_{};
  float cursorX_ = 0.0f;
  float cursorY_ = 0.0f;
  std::array<ActionCurve, kUserActionCount> curves_{};
  bool revMouse_ = false;
  float sensitivityX_ = 1.0f;
  float sensitivityY_ = 1.0f;
  int32_t smoothing_ = 30;
  uint32_t doubleClickMs_ = 0;
  uint32_t halfDoubleClickMs_ = 0;
  bool buttonsSwapped_ = false;
};

/*
 * Keeps the mouse's states and shapes an axis value for the action that reads it. The constructor
 * gives every action an identity curve, LoadCurves replaces the configured ones, and GetAxisValue
 * applies reversal, scaling and curve in that order at each read. The stored states stay unshaped,
 * so GetAxisState returns the plain value.
 */
#include "input/input_module_mouse.h"

#include <algorithm>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "platform/input_timings.h"

namespace {

// The actions whose mouse values are a third of the axis: aiming, steering
// and flying by mouse.
constexpr int32_t kScaledActions[] = {
    FindUserActionIndex("AimRight"),
    FindUserActionIndex("AimLeft"),
    FindUserActionIndex("AimUp"),
    FindUserActionIndex("AimDown"),
    FindUserActionIndex("CarRight"),
    FindUserActionIndex("CarLeft"),
    FindUserActionIndex("HeliForward"),
    FindUserActionIndex("HeliBack"),
    FindUserActionIndex("HeliCyclicLeft"),
    FindUserActionIndex("HeliCyclicRight"),
    FindUserActionIndex("AirBankLeft"),
    FindUserActionIndex("AirBankRight"),
    FindUserActionIndex("HeliLeft"),
    FindUserActionIndex("HeliRight"),
    FindUserActionIndex("HeliCyclicForward"),
    FindUserActionIndex("HeliCyclicBack"),
    FindUserActionIndex("HeliCollectiveRaise"),
    FindUserActionIndex("HeliCollectiveLower"),
    FindUserActionIndex("AimHeadRight"),
    FindUserActionIndex("AimHeadLeft"),
    FindUserActionIndex("AimHeadUp"),
    FindUserActionIndex("AimHeadDown"),
    FindUserActionIndex("CarAimRight"),
    FindUserActionIndex("CarAimLeft"),
    FindUserActionIndex("CarAimUp"),
    FindUserActionIndex("CarAimDown"),
    FindUserActionIndex("SeagullForward"),
    FindUserActionIndex("SeagullBack"),
};
static_assert(sizeof(kScaledActions) / sizeof(kScaledActions[0]) == 28);

bool IsScaledAction(int32_t action) {
  return std::find(std::begin(kScaledActions), std::end(kScaledActions), action) !=
         std::end(kScaledActions);
}

constexpr uint32_t kMouseUp = 2;
constexpr uint32_t kMouseDown = 3;

}  // namespace

InputModuleMouse::InputModuleMouse() {
  const platform::InputTimings timings = platform::SystemInputTimings();
  doubleClickMs_ = timings.doubleClickMs;
  // Half the double-click time, but at most 200 ms: 300 gives 150, 500 gives 200.
  halfDoubleClickMs_ = timings.doubleClickMs < 400 ? timings.doubleClickMs / 2 : 200;
  buttonsSwapped_ = timings.mouseButtonsSwapped;
  ResetCurves();
}

void InputModuleMouse::ResetCurves() {
  // Drops the dead zones along with the curves, so LoadCurves has to run again after a reset to
  // bring the configured values back.
  for (ActionCurve& curve : curves_)
    curve = {0.0f, Ref<IActionResponseCurve>(GetIdentityResponseCurve())};
}

void InputModuleMouse::LoadSettings(const ParamEntry& profile) {
  // An absent key keeps the current value for the reversal and both sensitivities, while absent
  // smoothing goes back to 30.
  if (const ParamEntryPtr entry = profile.FindEntry("revMouse")) revMouse_ = entry->GetBool();
  if (const ParamEntryPtr entry = profile.FindEntry("mouseSensitivityX"))
    sensitivityX_ = entry->GetFloat();
  if (const ParamEntryPtr entry = profile.FindEntry("mouseSensitivityY"))
    sensitivityY_ = entry->GetFloat();
  const ParamEntryPtr smoothing = profile.FindEntry("mouseSmoothing");
  smoothing_ = smoothing ? smoothing->GetInt() : 30;
}

void InputModuleMouse::SaveSettings(ParamClass& profile) const {
  profile.AddInt("revMouse", revMouse_ ? 1 : 0);
  profile.AddFloat("mouseSensitivityX", sensitivityX_);
  profile.AddFloat("mouseSensitivityY", sensitivityY_);
  profile.AddInt("mouseSmoothing", smoothing_);
}

void InputModuleMouse::ResetStates() {
  for (KeyState& button : buttons_) ResetKeyState(button);
  for (AxisState& axis : axes_) ResetAxisState(axis);
}

void InputModuleMouse::LoadCurves(const ParamEntry& config) {
  for (int i = 0; i < config.GetEntryCount(); ++i) {
    const ParamEntryPtr member = config.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const int32_t action = FindUserAction(member->GetName());
    // Names that are no user action give a negative index and must not reach the array.
    if (action < 0) continue;
    ActionCurve& curve = curves_[static_cast<size_t>(action)];
    const ParamEntryPtr deadZone = member->FindEntry("deadZone");
    // Set before the shape is checked, so a member with only a dead zone, or with an invalid
    // shape, still changes it and keeps its former curve.
    curve.deadZone = deadZone ? deadZone->GetFloat() : 0.0f;
    const ParamEntryPtr shape = member->FindEntry("curve");
    if (!shape) continue;
    if (!shape->IsArray()) {
      LstF("DefaultMouseCurveDefs has not valid response curve: %s", member->GetName().CStr());
      continue;
    }
    curve.curve = ActionResponseCurve::CreateFromEntry(*shape);
  }
}

const KeyState& InputModuleMouse::GetKeyState(uint32_t code) const {
  return code < kButtons ? buttons_[code] : EmptyKey();
}

const AxisState& InputModuleMouse::GetAxisState(uint32_t code) const {
  return code < kAxes ? axes_[code] : EmptyAxis();
}

float InputModuleMouse::GetAxisValue(uint32_t code, int32_t action) const {
  // Reversal swaps the codes instead of the states: with it on, code 2 reads the value of axis 3
  // and the reverse.
  if (revMouse_ && (code == kMouseUp || code == kMouseDown))
    code = code == kMouseUp ? kMouseDown : kMouseUp;
  float value = GetAxisState(code).value;
  // Scaled before the curve, so an axis value of 0.9 enters it as 0.3.
  if (IsScaledAction(action)) value *= kAimActionScale;
  // The range check guards the array index; the action's dead zone is not used here and is handed
  // out through Curve.
  const IActionResponseCurve* const curve = action >= 0 && action < kUserActionCount
                                                ? curves_[static_cast<size_t>(action)].curve.Get()
                                                : nullptr;
  return ApplyResponseCurve(value, curve, 1.0f, 1.0f);
}

void InputModuleMouse::ClearEdges() {
  for (KeyState& button : buttons_) ClearKeyEdges(button);
  for (AxisState& axis : axes_) ClearAxisEdges(axis);
}

void InputModuleMouse::SetCursorPosition(float x, float y, const CursorViewport& viewport) {
  // Both size checks avoid a division by zero; the cursor then stays where it was.
  if (viewport.windowWidth <= 0.0f || viewport.windowHeight <= 0.0f) return;
  const float width = viewport.right - viewport.left;
  const float height = viewport.bottom - viewport.top;
  if (width == 0.0f || height == 0.0f) return;
  // In a 1000 pixel wide window with a viewport from 0.25 to 0.75, x = 500 gives 0 and x = 750
  // gives 1. Nothing is clamped, so x = 1000 outside the viewport gives 2.
  cursorX_ = ((x / viewport.windowWidth - viewport.left) / width) * 2.0f - 1.0f;
  cursorY_ = ((y / viewport.windowHeight - viewport.top) / height) * 2.0f - 1.0f;
}

#pragma once
// The one program-wide input object: the seven device modules, the key
// bindings of the 327 user actions and the game-focus counters. It answers
// what the rest of the game asks: how strongly, or whether, user action N
// is active in this frame.
//
// On the server no device is opened and no event arrives: each step only
// clears edges, and every query answers 0 or false. The players'
// characters read their networked input instead. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "input/action_binding.h"
#include "input/action_groups.h"
#include "input/input_key.h"
#include "input/input_module_cheat.h"
#include "input/input_module_gamepad.h"
#include "input/input_module_head_tracking.h"
#include "input/input_module_joystick.h"
#include "input/input_module_keyboard.h"
#include "input/input_module_mouse.h"
#include "input/input_module_pad_api.h"
#include "input/key_profiles.h"
#include "input/resolved_action_keys.h"
#include "services/platform/platform_callbacks.h"
#include "src/script/vm/script_types.h"
#include "src/system/engine_events.h"

// The four queries every reader of player input uses. The action is a
// user-action index; checkFocus honours game focus; consume disables every
// key that answered for the rest of the frame.
class ActionQueries {
 public:
  virtual ~ActionQueries() = default;
  // The summed value of the action's keys (held state by default); it may
  // exceed 1 when several keys are active.
  virtual float GetAction(int32_t action, bool checkFocus, bool consume) = 0;
  // Whether the summed pressed (released) value is above 0.
  virtual bool GetActionDown(int32_t action, bool checkFocus, bool consume) = 0;
  virtual bool GetActionUp(int32_t action, bool checkFocus, bool consume) = 0;
  // The signed value of a pair of opposite actions, scaled by kind.
  virtual float GetAxis(int32_t scaleKind, int32_t positive, int32_t negative, bool checkFocus,
                        bool flag) = 0;
};

// GetAxis with the flag set.
float GetActionAxis(ActionQueries& queries, int32_t scaleKind, int32_t positive, int32_t negative,
                    bool checkFocus);

// Answers 0 and false to everything.
class DummyInput final : public ActionQueries {
 public:
  float GetAction(int32_t, bool, bool) override { return 0.0f; }
  bool GetActionDown(int32_t, bool, bool) override { return false; }
  bool GetActionUp(int32_t, bool, bool) override { return false; }
  float GetAxis(int32_t, int32_t, int32_t, bool, bool) override { return 0.0f; }
};

class Input final : public zrn::Instance, public ActionQueries, public zrn::EventHandler {
 public:
  static constexpr int32_t kAllDevices = -1;
  static constexpr int32_t kModuleCount = 7;
  static constexpr float kSensitivityFactor = 1.4285714f;
  struct ButtonImage {
    uint32_t id = 0;
    std::string image;
    std::string size;
  };
  struct AxisYOverride {
    std::string controllerClass;
    bool inverted = false;
  };
  struct Bindings {
    const ActionBinding* primary = nullptr;
    const ActionBinding* secondary = nullptr;
  };

  Input();
  ~Input() override;

  // The queries; action indexes outside 0 to 326 answer 0. Defined here
  // so that a caller holding the input object inlines the common case.
  float GetAction(int32_t action, bool checkFocus, bool consume) override {
    return Query(action, checkFocus, consume, input_key::kState);
  }
  bool GetActionDown(int32_t action, bool checkFocus, bool consume) override {
    return Query(action, checkFocus, consume, input_key::kPressed) > 0.0f;
  }
  bool GetActionUp(int32_t action, bool checkFocus, bool consume) override {
    return Query(action, checkFocus, consume, input_key::kReleased) > 0.0f;
  }
  float GetAxis(int32_t scaleKind, int32_t positive, int32_t negative, bool checkFocus,
                bool flag) override;

  // The per-frame step.
  void Step(uint32_t nowMs, uint32_t frameMs);
  // The primary binding and the secondary of the camera entity's vehicle
  // class (none without vehicle bindings).
  Bindings GetBindings(int32_t action);
  float EvaluateKey(InputKey key, bool consume, float deadZone, int32_t action);
  float GetActionValue(int32_t action, bool checkFocus);
  float GetActionValueIfEnabled(int32_t action, bool checkFocus);
  float GetSensitivityScale() const;

  // Device: a device type id (the key's bits 20-22 as they stand) or -1
  // for all.
  void ChangeGameFocus(int32_t delta, int32_t device);
  void ResetGameFocus(int32_t device);
  bool HasGameFocus(int32_t device) const;
  // Focus for all devices (when checkFocus is set) and the cheat lock clear.
  bool CheckFocusAndCheat(bool checkFocus) const;

  // Until the end of this step; until the next ResetModules; until the
  // next frame's ClearDisabledActions.
  void DisableKey(InputKey key);
  void BlockKey(InputKey key);
  void DisableAction(int32_t action);
  void ClearDisabledActions();
  bool IsActionDisabled(int32_t action) const;

  void ResetModules();
  void ResetOnFocusChange();
  bool InitModules();
  void ShutdownModules();
  // Puts raw device events into their module's queue; never consumes.
  int32_t OnEvent(const zrn::Event& event) override;
  // After the platform's client API is up.
  void RegisterOverlayCallback();
  // The configuration the bindings come from: the button images, key
  // profiles, conflict groups and action groups, read once at start-up;
  // the controller schemes and analog curves are read from it at every
  // profile load. Without a call the process's main configuration is used.
  void LoadConfig(const ParamClass& config);
  // The profile-held settings back to their defaults.
  void ResetToDefaults();
  // Rebuilds every binding and setting from the user profile's input
  // section; every key is optional.
  void LoadProfile(const ParamEntry& profile);
  void SaveProfile(ParamClass& profile) const;
  // A key stored by a profile of that input version in today's layout.
  static InputKey ConvertKeyVersion(InputKey key, int32_t version);
  // The scheme's controller classes into the vehicle bindings.
  void LoadControllerSchemes();
  // A scheme class's "Gamepad" » "Actions" into a binding set.
  void ReadActionBindings(ActionBindings& bindings, const ParamEntry& source,
                          bool axisYInverted) const;
  void LoadAnalogCurves();
  std::string GetDefaultControllerScheme() const;

  // The most controller classes a scheme gives bindings.
  static constexpr size_t kMaxControllerClasses = 64;
  // The field of view a profile may set.
  static constexpr float kMinFov = 0.7524272f;
  static constexpr float kMaxFov = 1.3032203f;

  static DecodedKey DecodeKey(InputKey key) { return DecodeInputKey(key); }
  static ComboKeys SplitComboKey(InputKey key) { return SplitComboInputKey(key); }
  static InputKey NormalizeKey(InputKey key) { return NormalizeInputKey(key); }

  // Whether the gamepad may apply its queue in this frame (no focus change
  // in it).
  bool FrameAcceptsGamepad() const { return ignoreInputUntilFrame_ < frameCounter_; }
  int64_t FrameCounter() const { return frameCounter_; }

  // A change made through these is seen by the next query made after the
  // call: the call marks the resolved keys stale.
  ActionBindings& CustomBindings() {
    keysResolved_ = false;
    return customBindings_;
  }
  ActionBindings& CharacterBindings() {
    keysResolved_ = false;
    return characterBindings_;
  }
  std::vector<ControllerVehicleBindings>& VehicleBindings() { return vehicleBindings_; }
  void SetCustomScheme(bool custom) {
    customScheme_ = custom;
    keysResolved_ = false;
  }
  bool CustomScheme() const { return customScheme_; }
  void SetCharacterControls(bool character) {
    characterControls_ = character;
    keysResolved_ = false;
  }
  bool CharacterControls() const { return characterControls_; }
  uint32_t RepeatDelayMs() const { return repeatDelayMs_; }
  uint32_t RepeatIntervalMs() const { return repeatIntervalMs_; }
  int32_t Perspective() const { return perspective_; }
  void SetPerspective(int32_t perspective) { perspective_ = perspective; }
  float Fov() const { return fov_; }
  void SetFov(float fov) { fov_ = fov; }
  float FloatingZoneArea() const { return floatingZoneArea_; }
  void SetFloatingZoneArea(float area) { floatingZoneArea_ = area; }
  int32_t Sensitivity() const { return sensitivity_; }
  bool Vibrations() const { return vibrations_; }
  const std::string& ControllerScheme() const { return controllerScheme_; }
  const std::vector<AxisYOverride>& AxisYOverrides() const { return axisYOverrides_; }
  const std::unordered_map<uint32_t, ButtonImage>& ButtonImages() const { return buttonImages_; }
  const std::vector<UserActionGroup>& ActionGroups() const { return actionGroups_; }
  const ActionConflictGroups& ConflictGroups() const { return conflictGroups_; }
  KeyProfileList& Profiles() { return profiles_; }
  const KeyProfileList& Profiles() const { return profiles_; }
  uint32_t FocusLoss() const { return focusLoss_; }
  // The device's counter; none when it has none.
  const uint32_t* DeviceFocusLoss(uint32_t device) const;
  bool OverlayCallbackRegistered() const;

  InputModuleCheat& Cheat() { return cheat_; }
  InputModuleHeadTracking& HeadTracking() { return headTracking_; }
  const InputModuleHeadTracking& HeadTracking() const { return headTracking_; }
  InputModulePadApi& PadApi() { return padApi_; }
  InputModuleJoystick& Joystick() { return joystick_; }
  InputModuleKeyboard& Keyboard() { return keyboard_; }
  InputModuleMouse& Mouse() { return mouse_; }
  const InputModuleMouse& Mouse() const { return mouse_; }
  InputModuleGamepad& Gamepad() { return gamepad_; }
  const std::array<InputModule*, kModuleCount>& Modules() const { return modules_; }

 private:
  class Callback final : public PlatformCallback {
   public:
    Callback(Input& input, void (Input::*handler)(const void*, size_t), int32_t id)
        : input_(input), handler_(handler), id_(id) {}
    ~Callback() override;
    void Run(const void* data, size_t size) override { (input_.*handler_)(data, size); }
    void Register() { ThePlatformCallbacks().Register(*this, id_); }

   private:
    Input& input_;
    void (Input::*handler_)(const void*, size_t);
    int32_t id_;
  };

  // How one query reads its keys, settled once for all its bindings.
  struct QueryPlan {
    uint32_t defaultKind;
    bool consume;
    bool focusByDevice;
    bool keysSetAside;
  };

  // The common case, the keys already resolved, calls nothing.
  float Query(int32_t action, bool checkFocus, bool consume, uint32_t defaultKind) {
    if (!IsUserAction(action)) return 0.0f;
    if (checkFocus && focusLoss_ > 0) return 0.0f;
    if (keysResolved_ && ReadsResolvedKeys(checkFocus, consume) && resolvedKeys_.Resolved(action))
      return resolvedKeys_.Sum(action, defaultKind);
    return QueryKeys(action, checkFocus, consume, defaultKind);
  }
  // The keys resolved first when they may be read, else every key of the
  // primary and secondary bindings evaluated in full. Only a failed
  // allocation could throw, which ends the process anyway: noexcept lets a
  // caller's loop keep its running sum in a register across this call.
  [[gnu::cold]] float QueryKeys(int32_t action, bool checkFocus, bool consume,
                                uint32_t defaultKind) noexcept;
  // Whether the query may read the resolved keys: nothing it reads can be
  // set aside and no vehicle binding is chosen by the camera's entity.
  bool ReadsResolvedKeys(bool checkFocus, bool consume) const {
    return !consume && disabledKeys_.empty() && blockedKeys_.empty() && vehicleBindings_.empty() &&
           (!checkFocus || deviceFocusLoss_.empty());
  }
  // The primary bindings' keys resolved again.
  void ResolveKeys();
  const ParamClass& Config() const;
  void ReadButtonImages(const ParamEntry& images);
  // "key"/"keyNAS" + each action's name into the binding set's keys.
  void LoadProfileKeys(const ParamEntry& profile, const char* prefix, ActionBindings& bindings,
                       int32_t version);
  // `sum` plus the binding's keys, added in order.
  float SumBinding(float sum, const ActionBinding& binding, bool skipPadApi, const QueryPlan& plan,
                   int32_t action);
  // The sum over the modules of the key's value, without the disabled and
  // blocked sets.
  float SumModules(InputKey key, float deadZone, int32_t action);
  const ActionBinding* Secondary(int32_t action) const;
  void OnOverlayActivated(const void* data, size_t size);
  void OnServerChangeRequested(const void*, size_t) {}
  void OnPersonaStateChange(const void*, size_t) {}

  InputModuleCheat cheat_;
  InputModuleHeadTracking headTracking_;
  InputModulePadApi padApi_{*this};
  InputModuleJoystick joystick_;
  InputModuleKeyboard keyboard_;
  InputModuleMouse mouse_;
  InputModuleGamepad gamepad_{*this};

  std::array<InputModule*, kModuleCount> modules_{};
  // The one module that claims each device type (bits 20-22), so a key
  // reaches its module without asking the other six.
  std::array<InputModule*, 8> moduleOfDevice_{};
  // Their button states, which a plain button key reads directly.
  std::array<std::span<const KeyState>, 8> buttonsOfDevice_{};
  ActionBinding scratchBinding_;
  ResolvedActionKeys resolvedKeys_;
  // Cleared by every change of the bindings or the scheme; the key states
  // themselves are read where they live.
  bool keysResolved_ = false;
  std::vector<ControllerVehicleBindings> vehicleBindings_;
  std::unordered_map<uint32_t, ButtonImage> buttonImages_;
  uint32_t focusLoss_ = 0;
  std::map<uint32_t, uint32_t> deviceFocusLoss_;
  int32_t perspective_ = 1;
  float fov_ = 1.0f;
  ActionBindings customBindings_;
  ActionBindings characterBindings_;
  std::array<bool, kUserActionCount> actionDisabled_{};
  std::vector<InputKey> disabledKeys_;
  std::vector<InputKey> blockedKeys_;
  uint32_t repeatDelayMs_ = 500;
  uint32_t repeatIntervalMs_ = 250;
  float floatingZoneArea_ = 0.0f;
  int64_t frameCounter_ = 0;
  int64_t ignoreInputUntilFrame_ = INT32_MIN;
  bool customScheme_ = false;
  std::string controllerScheme_;
  std::vector<AxisYOverride> axisYOverrides_;
  int32_t sensitivity_ = kSensitivityMedium;
  bool vibrations_ = true;
  ActionConflictGroups conflictGroups_;
  std::vector<UserActionGroup> actionGroups_;
  KeyProfileList profiles_;
  bool characterControls_ = false;
  const ParamClass* config_ = nullptr;
  Callback overlayCallback_{*this, &Input::OnOverlayActivated, 331};
  Callback serverChangeCallback_{*this, &Input::OnServerChangeRequested, 332};
  Callback personaCallback_{*this, &Input::OnPersonaStateChange, 304};
};

// The global input object; null outside CreateInput and DestroyInput.
Input* TheInput();
Input& CreateInput();
void DestroyInput();

/*
 * Combines the state of all input devices into values for user actions. Modules are updated once
 * per Step, and queries then add up the keys bound to an action from a primary binding and, when
 * vehicle sets exist, a secondary one. Plain buttons are read straight from a per-device state
 * table, while other keys go through the device's module. Queries share the disabled and blocked
 * key sets and the focus counters, so a consuming query changes what later ones see. One global
 * instance is created and destroyed through the functions at the end.
 */
#include "input/input.h"

#include <algorithm>
#include <span>

#include "core/strings/c_string.h"
#include "input/input_device_events.h"
#include "input/input_world.h"
#include "platform/input_timings.h"

namespace {

// The server build opens no device.
constexpr bool kDedicatedServerBuild = true;

constexpr int32_t kAltTab = FindUserActionIndex("AltTab");
constexpr uint32_t kDeviceShift = 20;

std::unique_ptr<Input> gInput;

bool Contains(const std::vector<InputKey>& keys, InputKey key) {
  return !keys.empty() && std::find(keys.begin(), keys.end(), key) != keys.end();
}

void AddOnce(std::vector<InputKey>& keys, InputKey key) {
  if (!Contains(keys, key)) keys.push_back(key);
}

uint32_t DeviceOf(InputKey key) {
  return key & input_key::kDeviceMask;
}

// A plain button (no axis, no modifier) reads its state directly: its
// module gives the same, and a dead zone leaves its 1 and 0 as they are.
inline bool PlainButtonValue(std::span<const KeyState> buttons, InputKey key, float& value) {
  // An analog key or one with any of its top eight bits set fails here, and the caller must then
  // take the slower way through the module.
  if ((key & (input_key::kAnalog | 0xFF000000u)) != 0) return false;
  const uint32_t code = key & input_key::kCodeMask;
  if (code >= buttons.size()) return false;
  const uint32_t kind = (key & input_key::kKindMask) >> input_key::kKindShift;
  const bool doubleTap = (key & input_key::kDoubleTap) != 0;
  const KeyState& state = buttons[code];
  // The held state, which most queries ask, without the kind dispatch.
  if (kind == 0 || kind == input_key::kState) {
    value = (doubleTap ? state.doubleTap : state.down) != 0 ? 1.0f : 0.0f;
    return true;
  }
  value = KeyStateFlag(state, kind, doubleTap) > 0 ? 1.0f : 0.0f;
  return true;
}

uint32_t FloorAtZero(int64_t value) {
  // Working in 64 bits keeps a negative sum from wrapping: a counter of 1 changed by -3 gives -2
  // and is stored as 0.
  return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

}  // namespace

float GetActionAxis(ActionQueries& queries, int32_t scaleKind, int32_t positive, int32_t negative,
                    bool checkFocus) {
  return queries.GetAxis(scaleKind, positive, negative, checkFocus, true);
}

Input::Callback::~Callback() {
  // Each callback takes itself off the platform's list when destroyed, so Input's destructor needs
  // no code for it.
  ThePlatformCallbacks().Unregister(*this);
}

Input::Input() : zrn::Instance(zrn::Instance::InstanceNoClass) {
  serverChangeCallback_.Register();
  personaCallback_.Register();
  modules_ = {&cheat_, &headTracking_, &padApi_, &joystick_, &keyboard_, &mouse_, &gamepad_};
  for (InputModule* module : modules_) {
    for (uint32_t device = 0; device < moduleOfDevice_.size(); ++device) {
      if (!module->IsDeviceType(device << kDeviceShift)) continue;
      // If two modules claim the same device, the later one in modules_ wins, so the order of that
      // list matters.
      moduleOfDevice_[device] = module;
      buttonsOfDevice_[device] = module->KeyStates();
    }
  }
  ignoreInputUntilFrame_ = INT32_MIN;
  const platform::InputTimings timings = platform::SystemInputTimings();
  repeatDelayMs_ = timings.keyboardRepeatDelayMs;
  repeatIntervalMs_ = timings.keyboardRepeatIntervalMs;
  perspective_ = 1;
  fov_ = 1.0f;
  ResetModules();
  ResetToDefaults();
  floatingZoneArea_ = 0.0f;
}

Input::~Input() = default;

// Looks at neither disabled nor blocked keys; a caller that must respect them goes through
// EvaluateKey. A device without a module or button state gives 0.
float Input::SumModules(InputKey key, float deadZone, int32_t action) {
  const uint32_t device = DeviceOf(key) >> kDeviceShift;
  float value = 0.0f;
  if (PlainButtonValue(buttonsOfDevice_[device], key, value)) return value;
  const InputModule* const module = moduleOfDevice_[device];
  return module != nullptr ? ModuleKeyValue(*module, key, deadZone, action, *this) : 0.0f;
}

float Input::EvaluateKey(InputKey key, bool consume, float deadZone, int32_t action) {
  if (!IsUserAction(action)) return 0.0f;
  const InputKey normal = NormalizeInputKey(key);
  if (Contains(disabledKeys_, normal) || Contains(blockedKeys_, normal)) return 0.0f;
  const float value = SumModules(key, deadZone, action);
  // The test above proved the key absent, so this adds no duplicate. The consuming caller still
  // gets the value, while later evaluations of the key give 0 until Step clears the set.
  if (consume && value > 0.0f) disabledKeys_.push_back(normal);
  return value;
}

// Falls back to the first vehicle set when there is no controller name or none matches. The action
// indexes an array unchecked, so callers validate it first.
const ActionBinding* Input::Secondary(int32_t action) const {
  if (vehicleBindings_.empty()) return nullptr;
  const char* const controller = TheInputWorld().CameraControllerClassName();
  const ControllerVehicleBindings* chosen = &vehicleBindings_.front();
  if (controller != nullptr) {
    for (const ControllerVehicleBindings& vehicle : vehicleBindings_) {
      if (StrICmp(vehicle.name.c_str(), controller) == 0) {
        chosen = &vehicle;
        break;
      }
    }
  }
  return &chosen->bindings[static_cast<size_t>(action)];
}

Input::Bindings Input::GetBindings(int32_t action) {
  if (!IsUserAction(action)) return {};
  const size_t index = static_cast<size_t>(action);
  Bindings bindings;
  if (characterControls_) {
    bindings.primary = &characterBindings_[index];
  } else if (customScheme_) {
    bindings.primary = &customBindings_[index];
  } else {
    const ActionBinding& custom = customBindings_[index];
    // The default scheme filters into one shared scratch binding, so the primary pointer returned
    // here shows other keys after the next GetBindings call. Finish with one result before asking
    // for another.
    scratchBinding_.deadZone = custom.deadZone;
    scratchBinding_.curve = custom.curve;
    scratchBinding_.keys.clear();
    for (const InputKey key : custom.keys) {
      if (DeviceOf(key) != input_key::kPadApi) scratchBinding_.keys.push_back(key);
    }
    bindings.primary = &scratchBinding_;
  }
  bindings.secondary = Secondary(action);
  return bindings;
}

// Inlined into the query: it runs for every key of every action asked.
[[gnu::always_inline]] inline float Input::SumBinding(float sum, const ActionBinding& binding,
                                                      bool skipPadApi, const QueryPlan& plan,
                                                      int32_t action) {
  for (const InputKey key : binding.keys) {
    if (skipPadApi && DeviceOf(key) == input_key::kPadApi) continue;
    if (plan.focusByDevice && !HasGameFocus(static_cast<int32_t>(DeviceOf(key)))) continue;
    const InputKey kinded = WithDefaultKind(key, plan.defaultKind);
    float value = 0.0f;
    // The direct read knows nothing of disabled or blocked keys, so it is allowed only when no key
    // can be set aside. Otherwise EvaluateKey does the checks and the consuming.
    if (plan.keysSetAside ||
        !PlainButtonValue(buttonsOfDevice_[DeviceOf(key) >> kDeviceShift], kinded, value)) {
      value = EvaluateKey(kinded, plan.consume, binding.deadZone, action);
    }
    sum += value;
  }
  return sum;
}

float Input::QueryKeys(int32_t action, bool checkFocus, bool consume,
                       uint32_t defaultKind) noexcept {
  // An action the resolved table cannot answer falls through to the key-by-key sum below.
  if (!keysResolved_ && ReadsResolvedKeys(checkFocus, consume)) {
    ResolveKeys();
    if (resolvedKeys_.Resolved(action)) return resolvedKeys_.Sum(action, defaultKind);
  }
  // The primary as GetBindings gives it, without building the scratch copy:
  // the default scheme leaves out the pad interface's keys.
  const size_t index = static_cast<size_t>(action);
  const ActionBinding& primary =
      characterControls_ ? characterBindings_[index] : customBindings_[index];
  const bool skipPadApi = !characterControls_ && !customScheme_;
  // What can set a key aside, looked at once for the whole query: a query
  // that consumes nothing adds no key to the disabled set.
  const QueryPlan plan{defaultKind, consume, checkFocus && !deviceFocusLoss_.empty(),
                       consume || !disabledKeys_.empty() || !blockedKeys_.empty()};
  float sum = SumBinding(0.0f, primary, skipPadApi, plan, action);
  if (!vehicleBindings_.empty()) {
    if (const ActionBinding* const secondary = Secondary(action)) {
      sum = SumBinding(sum, *secondary, false, plan, action);
    }
  }
  return sum;
}

void Input::ResolveKeys() {
  // Only primary bindings go into the table, and the last argument must stay the same condition as
  // skipPadApi in QueryKeys, or the two ways would give different sums.
  resolvedKeys_.Build(characterControls_ ? characterBindings_ : customBindings_, buttonsOfDevice_,
                      !characterControls_ && !customScheme_);
  keysResolved_ = true;
}

float Input::GetActionValue(int32_t action, bool checkFocus) {
  if (!IsUserAction(action)) return 0.0f;
  if (checkFocus && !HasGameFocus(kAllDevices)) return 0.0f;
  const Bindings bindings = GetBindings(action);
  float sum = 0.0f;
  for (const ActionBinding* binding : {bindings.primary, bindings.secondary}) {
    if (binding == nullptr) continue;
    for (const InputKey key : binding->keys) {
      if (checkFocus && !HasGameFocus(static_cast<int32_t>(DeviceOf(key)))) continue;
      // Reads through SumModules, so a key consumed or blocked elsewhere still counts here, unlike
      // in QueryKeys.
      sum += SumModules(WithDefaultKind(key, input_key::kState), binding->deadZone, action);
    }
  }
  return sum;
}

float Input::GetActionValueIfEnabled(int32_t action, bool checkFocus) {
  if (!IsUserAction(action) || actionDisabled_[static_cast<size_t>(action)]) return 0.0f;
  return ApplyResponseCurve(GetActionValue(action, checkFocus), nullptr, 1.0f, 1.0f);
}

float Input::GetSensitivityScale() const {
  return kSensitivityFactor * TheInputWorld().CameraAimSensitivity();
}

float Input::GetAxis(int32_t scaleKind, int32_t positive, int32_t negative, bool checkFocus, bool) {
  const float p = GetActionValue(positive, checkFocus);
  const float n = GetActionValue(negative, checkFocus);
  float value = p;
  // With p = 0.8 and n = 0.3 the value is 0.5; with p = 0 it is -0.3. A negative p is dropped once
  // n is positive, so -0.2 and 0.3 also give -0.3. Scale kind 1 falls to the default and turns 0.5
  // into 1.5.
  if (n > 0.0f) value = p > 0.0f ? p - n : -n;
  switch (scaleKind) {
    case 0:
      return value * 3.0f * GetSensitivityScale();
    case 2:
      return value * GetSensitivityScale();
    case 3:
      return value * 0.8f;
    default:
      return value * 3.0f;
  }
}

void Input::Step(uint32_t nowMs, uint32_t frameMs) {
  for (InputModule* module : modules_) module->Update(nowMs, frameMs);
  // Clearing must come before the Alt+Tab query below, which puts its keys into the fresh set; the
  // other way round they would be released at once.
  disabledKeys_.clear();
  ++frameCounter_;
  // Consumes Alt+Tab and Shift+Tab for the rest of the frame.
  GetAction(kAltTab, false, true);
}

// Counts losses, so each +1 needs its own -1 before focus returns. Lowering a device that has no
// counter does nothing, and surplus decrements are not remembered: after +1 and -2, one +1 takes
// focus away again.
void Input::ChangeGameFocus(int32_t delta, int32_t device) {
  if (device == kAllDevices) {
    focusLoss_ = FloorAtZero(static_cast<int64_t>(focusLoss_) + delta);
    return;
  }
  const auto found = deviceFocusLoss_.find(static_cast<uint32_t>(device));
  if (found != deviceFocusLoss_.end()) {
    found->second = FloorAtZero(static_cast<int64_t>(found->second) + delta);
  } else if (delta > 0) {
    deviceFocusLoss_[static_cast<uint32_t>(device)] = static_cast<uint32_t>(delta);
  }
}

void Input::ResetGameFocus(int32_t device) {
  if (device == kAllDevices) {
    focusLoss_ = 0;
    // The counters are zeroed but their entries stay, whereas resetting one device removes its
    // entry.
    for (auto& counter : deviceFocusLoss_) counter.second = 0;
    return;
  }
  deviceFocusLoss_.erase(static_cast<uint32_t>(device));
}

bool Input::HasGameFocus(int32_t device) const {
  // The global counter overrides the device ones. Asking for kAllDevices looks at it alone, so the
  // answer can be true while a single device has lost focus.
  if (focusLoss_ > 0) return false;
  if (device == kAllDevices || deviceFocusLoss_.empty()) return true;
  const auto found = deviceFocusLoss_.find(static_cast<uint32_t>(device));
  return found == deviceFocusLoss_.end() || found->second == 0;
}

// The cheat module's lock counts even when checkFocus is false.
bool Input::CheckFocusAndCheat(bool checkFocus) const {
  return (!checkFocus || HasGameFocus(kAllDevices)) && !cheat_.Locked();
}

// The pointer leads into the map itself: resetting this device removes the counter behind it, so
// don't keep it across such a reset. Null means the device has no counter.
const uint32_t* Input::DeviceFocusLoss(uint32_t device) const {
  const auto found = deviceFocusLoss_.find(device);
  return found != deviceFocusLoss_.end() ? &found->second : nullptr;
}

void Input::DisableKey(InputKey key) {
  AddOnce(disabledKeys_, NormalizeInputKey(key));
}

// Blocked keys outlast Step, unlike disabled ones, and stay until ResetModules clears them.
void Input::BlockKey(InputKey key) {
  AddOnce(blockedKeys_, NormalizeInputKey(key));
}

void Input::DisableAction(int32_t action) {
  if (IsUserAction(action)) actionDisabled_[static_cast<size_t>(action)] = true;
}

void Input::ClearDisabledActions() {
  actionDisabled_.fill(false);
}

bool Input::IsActionDisabled(int32_t action) const {
  return IsUserAction(action) && actionDisabled_[static_cast<size_t>(action)];
}

void Input::ResetModules() {
  blockedKeys_.clear();
  for (InputModule* module : modules_) module->ResetStates();
}

void Input::ResetOnFocusChange() {
  // Without a game window, a focus change leaves key states and blocked keys as they are.
  if (!TheInputWorld().HasGameWindow()) return;
  ignoreInputUntilFrame_ = frameCounter_;
  ResetModules();
}

bool Input::InitModules() {
  if (kDedicatedServerBuild) return true;
  for (InputModule* module : modules_) {
    if (!module->Init()) return false;
  }
  return true;
}

void Input::ShutdownModules() {
  for (InputModule* module : modules_) module->Done();
}

int32_t Input::OnEvent(const zrn::Event& event) {
  if (event.IsKindOf(&zrn::RawKeyEvent::kTypeInfo)) {
    const auto& key = static_cast<const zrn::RawKeyEvent&>(event);
    // Key and gamepad events are only queued here.
    keyboard_.QueueRawKey({key.key, key.press});
  } else if (event.IsKindOf(&zrn::GamepadEvent::kTypeInfo)) {
    gamepad_.QueueEvent(static_cast<const zrn::GamepadEvent&>(event).state);
  }
  // Raw mouse, mouse move and mouse button events go to the mouse, which
  // takes nothing from them.
  return 0;
}

void Input::RegisterOverlayCallback() {
  overlayCallback_.Register();
}

bool Input::OverlayCallbackRegistered() const {
  return ThePlatformCallbacks().IsRegistered(overlayCallback_);
}

void Input::OnOverlayActivated(const void*, size_t) {
  ResetOnFocusChange();
}

// Null before CreateInput and after DestroyInput, so callers must check it.
Input* TheInput() {
  return gInput.get();
}

Input& CreateInput() {
  // A repeated call returns the existing instance with its state kept. The reference is valid
  // until DestroyInput.
  if (gInput == nullptr) gInput = std::make_unique<Input>();
  return *gInput;
}

void DestroyInput() {
  gInput.reset();
}

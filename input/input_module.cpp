/*
 * Computes the value one module contributes for a key. ModuleKeyValue decodes the key, checks the
 * device and the modifier, then reads an axis or button state and applies the dead zone. A
 * modifier is evaluated through the input object, since it may sit on another device. Kinds the
 * readers do not know give 0.
 */
#include "input/input_module.h"

#include <algorithm>
#include <cmath>

#include "input/input.h"

namespace {

bool AnalogValue(const InputModule& module, const DecodedKey& key, float deadZone, int32_t action,
                 float& value) {
  if (key.kind == input_key::kState) {
    value = module.GetAxisValue(key.code, action);
    return true;
  }
  if (key.kind != input_key::kPressed && key.kind != input_key::kReleased) return false;
  // NaN and negative zones read threshold 0.
  const float zone = deadZone > 0.0f ? std::min(deadZone, 1.0f) : 0.0f;
  // Zone 0.25 selects threshold 5 and zone 1 selects 20, so the table needs at least 21 entries.
  const int threshold = static_cast<int>(zone * 20.0f);
  const KeyState& state = module.GetAxisState(key.code).thresholds[static_cast<size_t>(threshold)];
  if (key.kind == input_key::kPressed) {
    value = (key.doubleTap ? state.doubleTapPressed : state.pressed) != 0 ? 1.0f : 0.0f;
  } else {
    value = state.released != 0 ? 1.0f : 0.0f;
  }
  return true;
}

bool ButtonValue(const InputModule& module, const DecodedKey& key, float& value) {
  const int8_t flag = KeyStateFlag(module.GetKeyState(key.code), key.kind, key.doubleTap);
  if (flag < 0) return false;
  value = static_cast<float>(flag);
  return true;
}

}  // namespace

const KeyState& InputModule::EmptyKey() {
  static const KeyState empty;
  return empty;
}

const AxisState& InputModule::EmptyAxis() {
  static const AxisState empty;
  return empty;
}

float ApplyDeadZone(float value, float deadZone) {
  // No zone, a negative one and NaN leave the value as it is.
  if (!(deadZone > 0.0f)) return value;
  const float zone = deadZone;
  const float magnitude = std::fabs(value);
  if (zone >= 1.0f) {
    if (magnitude < 1.0f) return 0.0f;
    return value > 0.0f ? 1.0f : -1.0f;
  }
  if (magnitude < zone) return 0.0f;
  // Rescales so the output starts at 0 at the zone's edge and still reaches 1: with zone 0.2, 0.6
  // gives 0.5. Button and threshold values of 0 or 1 pass unchanged.
  return value >= 0.0f ? (value - zone) / (1.0f - zone) : (value + zone) / (1.0f - zone);
}

float ModuleKeyValue(const InputModule& module, InputKey key, float deadZone, int32_t action,
                     Input& input) {
  DecodedKey decoded = DecodeInputKey(key);
  if (decoded.kind == input_key::kDefault) decoded.kind = input_key::kState;
  if (!module.IsDeviceType(decoded.device)) return 0.0f;
  // ModifierKeyOf leaves no modifier bits in its result, so this nests one level deep.
  if (decoded.modifier != 0 && input.EvaluateKey(decoded.modifier, false, 0.0f, action) < 0.5f)
    return 0.0f;
  float value = 0.0f;
  const bool known = decoded.analog ? AnalogValue(module, decoded, deadZone, action, value)
                                    : ButtonValue(module, decoded, value);
  return known ? ApplyDeadZone(value, deadZone) : 0.0f;
}

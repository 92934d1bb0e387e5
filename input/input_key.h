#pragma once
// The 32-bit keys bindings hold: a code within its device, the kind of
// state read, flags for combinations, double taps and axes, the device type
// and a modifier code.
//
//   bits 0-7 code, 8-11 kind, 13 modifier on the same device, 14 keyboard
//   modifier on a mouse key, 15 double tap, 16 axis, 20-22 device type,
//   23 analog modifier, 24-31 modifier code (0: no combination).

#include <cstdint>

using InputKey = uint32_t;

namespace input_key {

inline constexpr uint32_t kCodeMask = 0xFF;
inline constexpr uint32_t kKindShift = 8;
inline constexpr uint32_t kKindMask = 0xF00;
inline constexpr uint32_t kSameDeviceCombo = 0x2000;
inline constexpr uint32_t kKeyboardMouseCombo = 0x4000;
inline constexpr uint32_t kDoubleTap = 0x8000;
inline constexpr uint32_t kAnalog = 0x10000;
inline constexpr uint32_t kDeviceMask = 0x700000;
inline constexpr uint32_t kAnalogModifier = 0x800000;
inline constexpr uint32_t kModifierShift = 24;

// The kinds of state a key reads; kDefault stands for the query's own.
enum Kind : uint32_t {
  kDefault = 0,
  kState = 1,
  kPressed = 2,
  kReleased = 3,
  kClick = 4,
  kHoldBegun = 5,
  kHolding = 6,
};

// The device types, as they stand in bits 20-22.
inline constexpr uint32_t kKeyboard = 0x000000;
inline constexpr uint32_t kMouse = 0x100000;
inline constexpr uint32_t kJoystick = 0x200000;
inline constexpr uint32_t kPadApi = 0x300000;
inline constexpr uint32_t kHeadTracking = 0x400000;
inline constexpr uint32_t kGamepad = 0x500000;
inline constexpr uint32_t kCheat = 0x600000;

}  // namespace input_key

struct DecodedKey {
  uint32_t code = 0;
  uint32_t device = 0;
  uint32_t kind = 0;
  bool doubleTap = false;
  bool analog = false;
  // 0 when the key is no combination.
  InputKey modifier = 0;
};

// The modifier code, as an axis when bit 23 is set, on the key's own device
// when bit 13 is set.
constexpr InputKey ModifierKeyOf(InputKey key) {
  InputKey modifier = key >> input_key::kModifierShift;
  if (modifier == 0) return 0;
  if ((key & input_key::kAnalogModifier) != 0) modifier += input_key::kAnalog;
  if ((key & input_key::kSameDeviceCombo) != 0) modifier += key & input_key::kDeviceMask;
  return modifier;
}

constexpr DecodedKey DecodeInputKey(InputKey key) {
  DecodedKey decoded;
  decoded.code = key & input_key::kCodeMask;
  decoded.device = key & input_key::kDeviceMask;
  decoded.kind = (key & input_key::kKindMask) >> input_key::kKindShift;
  decoded.doubleTap = (key & input_key::kDoubleTap) != 0;
  decoded.analog = (key & input_key::kAnalog) != 0;
  decoded.modifier = ModifierKeyOf(key);
  return decoded;
}

struct ComboKeys {
  InputKey main = 0;
  InputKey modifier = 0;
};

constexpr ComboKeys SplitComboInputKey(InputKey key) {
  ComboKeys keys;
  keys.main = key & 0x18FFF;
  if ((key & input_key::kSameDeviceCombo) != 0) keys.main += key & input_key::kDeviceMask;
  if ((key & input_key::kKeyboardMouseCombo) != 0) keys.main += input_key::kMouse;
  keys.modifier = ModifierKeyOf(key);
  return keys;
}

// The form keys take in the disabled and blocked sets.
constexpr InputKey NormalizeInputKey(InputKey key) {
  InputKey normal = key & 0x7100FF;
  if ((key & input_key::kKeyboardMouseCombo) != 0) normal += input_key::kMouse;
  return normal;
}

// The key with its kind bits set to kind when they are 0.
constexpr InputKey WithDefaultKind(InputKey key, uint32_t kind) {
  return (key & input_key::kKindMask) != 0 ? key : key | (kind << input_key::kKindShift);
}

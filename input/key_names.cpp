/*
 * Turns a packed key value into display text and reports which mouse key was used this frame. A
 * combination is split and each half named on its own; a single key is decoded into device, code
 * and flags, and the device picks the table to look in. Gamepad and pad names are returned as
 * written here, while mouse and keyboard names go through the string table at each call, where a
 * double press is wrapped in a format. The mouse query builds its result from the same device and
 * analog bits and the same wheel codes that the naming side uses.
 */
#include "input/key_names.h"

#include <array>

#include "banks/stringtable/string_ids.h"
#include "banks/stringtable/stringtable_set.h"
#include "input/input.h"

namespace {

// Indexed directly by the decoded button code, so the order is part of the key encoding: code 2
// gives "Gamepad A". Inserting or reordering a name would rename the buttons after it.
constexpr const char* kGamepadButtons[] = {
    "Gamepad Menu",        "Gamepad View",        "Gamepad A",         "Gamepad B",
    "Gamepad X",           "Gamepad Y",           "Gamepad Up",        "Gamepad Down",
    "Gamepad Left",        "Gamepad Right",       "Gamepad LShoulder", "Gamepad RShoulder",
    "Gamepad LThumbstick", "Gamepad RThumbstick",
};
// Also indexed by code, but for keys decoded as analog. Whole axes and triggers fill 0 to 5 and
// single stick directions 6 to 13, so code 0 names the horizontal axis of the left stick and code
// 6 only its left half.
constexpr const char* kGamepadAxes[] = {
    "Gamepad LThumbstick : Horizontal",
    "Gamepad LThumbstick : Vertical",
    "Gamepad RThumbstick : Horizontal",
    "Gamepad RThumbstick : Vertical",
    "Gamepad LTrigger",
    "Gamepad RTrigger",
    "Gamepad LThumbstick : Left",
    "Gamepad LThumbstick : Right",
    "Gamepad LThumbstick : Up",
    "Gamepad LThumbstick : Down",
    "Gamepad RThumbstick : Left",
    "Gamepad RThumbstick : Right",
    "Gamepad RThumbstick : Up",
    "Gamepad RThumbstick : Down",
};
// The pad interface's controls, by code.
constexpr const char* kPadControls[] = {
    "Pad A",
    "Pad B",
    "Pad X",
    "Pad Y",
    "Pad Up",
    "Pad Down",
    "Pad Left",
    "Pad Right",
    "Pad Start",
    "Pad Back",
    "Pad Black",
    "Pad White",
    "Pad Left Trigger",
    "Pad Right Trigger",
    "Pad Left Thumb",
    "Pad Right Thumb",
    "Pad Left Thumb X Right",
    "Pad Left Thumb Y Up",
    "Pad Right Thumb X Right",
    "Pad Right Thumb Y Up",
    "Pad Left Thumb X Left",
    "Pad Left Thumb Y Down",
    "Pad Right Thumb X Left",
    "Pad Right Thumb Y Down",
};

// The array is taken by reference so that N is deduced from the table itself and the bound follows
// when a name is added. The code is unsigned, which lets one comparison cover the whole range:
// with the 14 gamepad buttons, 13 is the last valid code and 14 gives an empty string.
template <size_t N>
std::string NameAt(const char* const (&names)[N], uint32_t code) {
  return code < N ? names[code] : std::string();
}

// Pairs a scan code with the address of its string id, not the id's value. The id is read when a
// name is asked for, so the table does not depend on the ids having their values when it is
// initialised.
struct ScanCodeName {
  uint8_t code;
  const int32_t* id;
};
// The scan codes that have a name, ascending.
const ScanCodeName kScanCodeNames[] = {{0x01, &STR_DIK_ESCAPE},
                                       {0x02, &STR_DIK_1},
                                       {0x03, &STR_DIK_2},
                                       {0x04, &STR_DIK_3},
                                       {0x05, &STR_DIK_4},
                                       {0x06, &STR_DIK_5},
                                       {0x07, &STR_DIK_6},
                                       {0x08, &STR_DIK_7},
                                       {0x09, &STR_DIK_8},
                                       {0x0A, &STR_DIK_9},
                                       {0x0B, &STR_DIK_0},
                                       {0x0C, &STR_DIK_MINUS},
                                       {0x0D, &STR_DIK_EQUALS},
                                       {0x0E, &STR_DIK_BACK},
                                       {0x0F, &STR_DIK_TAB},
                                       {0x10, &STR_DIK_Q},
                                       {0x11, &STR_DIK_W},
                                       {0x12, &STR_DIK_E},
                                       {0x13, &STR_DIK_R},
                                       {0x14, &STR_DIK_T},
                                       {0x15, &STR_DIK_Y},
                                       {0x16, &STR_DIK_U},
                                       {0x17, &STR_DIK_I},
                                       {0x18, &STR_DIK_O},
                                       {0x19, &STR_DIK_P},
                                       {0x1A, &STR_DIK_LBRACKET},
                                       {0x1B, &STR_DIK_RBRACKET},
                                       {0x1C, &STR_DIK_RETURN},
                                       {0x1D, &STR_DIK_LCONTROL},
                                       {0x1E, &STR_DIK_A},
                                       {0x1F, &STR_DIK_S},
                                       {0x20, &STR_DIK_D},
                                       {0x21, &STR_DIK_F},
                                       {0x22, &STR_DIK_G},
                                       {0x23, &STR_DIK_H},
                                       {0x24, &STR_DIK_J},
                                       {0x25, &STR_DIK_K},
                                       {0x26, &STR_DIK_L},
                                       {0x27, &STR_DIK_SEMICOLON},
                                       {0x28, &STR_DIK_APOSTROPHE},
                                       {0x29, &STR_DIK_GRAVE},
                                       {0x2A, &STR_DIK_LSHIFT},
                                       {0x2B, &STR_DIK_BACKSLASH},
                                       {0x2C, &STR_DIK_Z},
                                       {0x2D, &STR_DIK_X},
                                       {0x2E, &STR_DIK_C},
                                       {0x2F, &STR_DIK_V},
                                       {0x30, &STR_DIK_B},
                                       {0x31, &STR_DIK_N},
                                       {0x32, &STR_DIK_M},
                                       {0x33, &STR_DIK_COMMA},
                                       {0x34, &STR_DIK_PERIOD},
                                       {0x35, &STR_DIK_SLASH},
                                       {0x36, &STR_DIK_RSHIFT},
                                       {0x37, &STR_DIK_MULTIPLY},
                                       {0x38, &STR_DIK_LMENU},
                                       {0x39, &STR_DIK_SPACE},
                                       {0x3A, &STR_DIK_CAPITAL},
                                       {0x3B, &STR_DIK_F1},
                                       {0x3C, &STR_DIK_F2},
                                       {0x3D, &STR_DIK_F3},
                                       {0x3E, &STR_DIK_F4},
                                       {0x3F, &STR_DIK_F5},
                                       {0x40, &STR_DIK_F6},
                                       {0x41, &STR_DIK_F7},
                                       {0x42, &STR_DIK_F8},
                                       {0x43, &STR_DIK_F9},
                                       {0x44, &STR_DIK_F10},
                                       {0x45, &STR_DIK_NUMLOCK},
                                       {0x46, &STR_DIK_SCROLL},
                                       {0x47, &STR_DIK_NUMPAD7},
                                       {0x48, &STR_DIK_NUMPAD8},
                                       {0x49, &STR_DIK_NUMPAD9},
                                       {0x4A, &STR_DIK_SUBTRACT},
                                       {0x4B, &STR_DIK_NUMPAD4},
                                       {0x4C, &STR_DIK_NUMPAD5},
                                       {0x4D, &STR_DIK_NUMPAD6},
                                       {0x4E, &STR_DIK_ADD},
                                       {0x4F, &STR_DIK_NUMPAD1},
                                       {0x50, &STR_DIK_NUMPAD2},
                                       {0x51, &STR_DIK_NUMPAD3},
                                       {0x52, &STR_DIK_NUMPAD0},
                                       {0x53, &STR_DIK_DECIMAL},
                                       {0x56, &STR_DIK_OEM_102},
                                       {0x57, &STR_DIK_F11},
                                       {0x58, &STR_DIK_F12},
                                       {0x64, &STR_DIK_F13},
                                       {0x65, &STR_DIK_F14},
                                       {0x66, &STR_DIK_F15},
                                       {0x70, &STR_DIK_KANA},
                                       {0x73, &STR_DIK_ABNT_C1},
                                       {0x79, &STR_DIK_CONVERT},
                                       {0x7B, &STR_DIK_NOCONVERT},
                                       {0x7D, &STR_DIK_YEN},
                                       {0x7E, &STR_DIK_ABNT_C2},
                                       {0x8D, &STR_DIK_NUMPADEQUALS},
                                       {0x90, &STR_DIK_PREVTRACK},
                                       {0x91, &STR_DIK_AT},
                                       {0x92, &STR_DIK_COLON},
                                       {0x93, &STR_DIK_UNDERLINE},
                                       {0x94, &STR_DIK_KANJI},
                                       {0x95, &STR_DIK_STOP},
                                       {0x96, &STR_DIK_AX},
                                       {0x97, &STR_DIK_UNLABELED},
                                       {0x99, &STR_DIK_NEXTTRACK},
                                       {0x9C, &STR_DIK_NUMPADENTER},
                                       {0x9D, &STR_DIK_RCONTROL},
                                       {0xA0, &STR_DIK_MUTE},
                                       {0xA1, &STR_DIK_CALCULATOR},
                                       {0xA2, &STR_DIK_PLAYPAUSE},
                                       {0xA4, &STR_DIK_MEDIASTOP},
                                       {0xAE, &STR_DIK_VOLUMEDOWN},
                                       {0xB0, &STR_DIK_VOLUMEUP},
                                       {0xB2, &STR_DIK_WEBHOME},
                                       {0xB3, &STR_DIK_NUMPADCOMMA},
                                       {0xB5, &STR_DIK_DIVIDE},
                                       {0xB7, &STR_DIK_SYSRQ},
                                       {0xB8, &STR_DIK_RMENU},
                                       {0xC5, &STR_DIK_PAUSE},
                                       {0xC7, &STR_DIK_HOME},
                                       {0xC8, &STR_DIK_UP},
                                       {0xC9, &STR_DIK_PRIOR},
                                       {0xCB, &STR_DIK_LEFT},
                                       {0xCD, &STR_DIK_RIGHT},
                                       {0xCF, &STR_DIK_END},
                                       {0xD0, &STR_DIK_DOWN},
                                       {0xD1, &STR_DIK_NEXT},
                                       {0xD2, &STR_DIK_INSERT},
                                       {0xD3, &STR_DIK_DELETE},
                                       {0xDB, &STR_DIK_LWIN},
                                       {0xDC, &STR_DIK_RWIN},
                                       {0xDD, &STR_DIK_APPS},
                                       {0xDE, &STR_DIK_POWER},
                                       {0xDF, &STR_DIK_SLEEP},
                                       {0xE3, &STR_DIK_WAKE},
                                       {0xE5, &STR_DIK_WEBSEARCH},
                                       {0xE6, &STR_DIK_WEBFAVORITES},
                                       {0xE7, &STR_DIK_WEBREFRESH},
                                       {0xE8, &STR_DIK_WEBSTOP},
                                       {0xE9, &STR_DIK_WEBFORWARD},
                                       {0xEA, &STR_DIK_WEBBACK},
                                       {0xEB, &STR_DIK_MYCOMPUTER},
                                       {0xEC, &STR_DIK_MAIL},
                                       {0xED, &STR_DIK_MEDIASELECT}};

// Copies the text into a std::string, so callers can join and store names without holding on to
// the string table's own object.
std::string Localized(int32_t id) {
  return LocalizeString(id).CStr();
}

// Analog and button codes are separate number ranges: code 4 is the wheel turned up when analog
// and the fifth button otherwise. The double-click flag matters for buttons only; an analog key
// ignores it.
std::string MouseName(uint32_t code, bool analog, bool doubleClick) {
  if (analog) {
    // The order fixes the axis codes. Positions 4 and 5 must stay the wheel up and down, because
    // kWheelUp and kWheelDown below count on them.
    const int32_t* const axes[] = {
        &STR_INPUT_DEVICE_MOUSE_LEFT,     &STR_INPUT_DEVICE_MOUSE_RIGHT,
        &STR_INPUT_DEVICE_MOUSE_UP,       &STR_INPUT_DEVICE_MOUSE_DOWN,
        &STR_INPUT_DEVICE_MOUSE_WHEEL_UP, &STR_INPUT_DEVICE_MOUSE_WHEEL_DOWN};
    return code < std::size(axes) ? Localized(*axes[code]) : std::string();
  }
  const int32_t* const buttons[] = {&STR_INPUT_DEVICE_MOUSE_0, &STR_INPUT_DEVICE_MOUSE_1,
                                    &STR_INPUT_DEVICE_MOUSE_2, &STR_INPUT_DEVICE_MOUSE_3,
                                    &STR_INPUT_DEVICE_MOUSE_4, &STR_INPUT_DEVICE_MOUSE_5,
                                    &STR_INPUT_DEVICE_MOUSE_6, &STR_INPUT_DEVICE_MOUSE_7};
  // Checked before the array is indexed: there are eight buttons, so code 8 and above has no name.
  if (code >= std::size(buttons)) return std::string();
  const std::string name = Localized(*buttons[code]);
  // The format comes from the string table too, so a translation can put the button name anywhere
  // in the phrase.
  return doubleClick ? FillTextFormat(Localized(STR_MOUSE_FORMAT_DOUBLE_CLICK), name) : name;
}

// Searches by code and not by position because the scan codes have gaps: 0x53 is followed by 0x56,
// so 0x54 falls through to the empty string. A linear search is enough for a table this small.
std::string KeyboardName(uint32_t code, bool doubleTap) {
  for (const ScanCodeName& row : kScanCodeNames) {
    // The row's byte is widened for the comparison and the code is not cut down, so 0x11E does not
    // match the row for 0x1E.
    if (row.code != code) continue;
    const std::string name = Localized(*row.id);
    return doubleTap ? FillTextFormat(Localized(STR_KEYBOARD_FORMAT_DOUBLE_TAP), name) : name;
  }
  return std::string();
}

// The array order is the order callers see, since SpecialKeys hands out a view of this array
// without sorting or filtering it.
constexpr InputKey kSpecialKeys[] = {
    0x100000, 0x108000, 0x1D,       0x110000,   0x110001,   0x110003,   0x110002,
    0x110004, 0x110005, 0x1D104000, 0x1D104001, 0x1D104005, 0x1D104004,
};

// Mouse axis codes of the wheel. They serve both to read the axis state and to build the returned
// key, and they match the wheel entries of the axis array in MouseName.
constexpr uint32_t kWheelUp = 4;
constexpr uint32_t kWheelDown = 5;

}  // namespace

// Plain text replacement, not a printf call. With the format "2x %s (%d)" and the text "W" the
// result is "2x W (%d)". The inserted text is not scanned again, so a "%s" inside it stays as it
// is.
std::string FillTextFormat(const std::string& format, const std::string& text) {
  const size_t at = format.find("%s");
  // A format without the placeholder is returned unchanged, and the text is then left out of the
  // result.
  if (at == std::string::npos) return format;
  return format.substr(0, at) + text + format.substr(at + 2);
}

// Any bit from kModifierShift upwards marks a combination. Its two halves are named by calling
// this method again, which ends once a half has no such bits. The separator is added regardless of
// what the halves return, so a half without a name leaves its side of " + " empty.
std::string GetKeyName(InputKey key) {
  if ((key >> input_key::kModifierShift) != 0) {
    const ComboKeys combo = SplitComboInputKey(key);
    return GetKeyName(combo.modifier) + " + " + GetKeyName(combo.main);
  }
  const DecodedKey decoded = DecodeInputKey(key);
  switch (decoded.device) {
    case input_key::kGamepad:
      // The analog flag chooses between two tables that reuse the same codes: code 4 is the left
      // trigger when analog and the X button otherwise.
      return decoded.analog ? NameAt(kGamepadAxes, decoded.code)
                            : NameAt(kGamepadButtons, decoded.code);
    case input_key::kPadApi:
      // One table covers buttons, triggers and stick directions here, so the analog flag is not
      // consulted.
      return NameAt(kPadControls, decoded.code);
    case input_key::kMouse:
      return MouseName(decoded.code, decoded.analog, decoded.doubleTap);
    case input_key::kKeyboard:
      // The keyboard has no analog names, so such a key ends up empty and is not mistaken for the
      // scan code with the same number.
      return decoded.analog ? std::string() : KeyboardName(decoded.code, decoded.doubleTap);
    default:
      return std::string();
  }
}

// The view refers to an array with static storage, so it stays valid for the whole run and callers
// need not copy it.
std::span<const InputKey> SpecialKeys() {
  return kSpecialKeys;
}

// Only the device bits are compared, so one test covers all head-tracking keys whatever their
// code. Keys of other devices count as available without a look at whether the device is
// connected.
bool IsSpecialKeyAvailable(const Input& input, InputKey key) {
  if ((key & input_key::kDeviceMask) != input_key::kHeadTracking) return true;
  return input.HeadTracking().IsTracking();
}

// Counts the pressed buttons and the wheel directions that moved, and accepts the frame only if
// exactly one of these happened. The result is a key value that GetKeyName can name, or -1.
int32_t GetSpecialKeyPressed(const Input& input) {
  const InputModuleMouse& mouse = input.Mouse();
  int32_t pressed = 0;
  int32_t last = 0;
  for (uint32_t button = 0; button < 8; ++button) {
    if (mouse.GetKeyState(button).pressed != 0) {
      ++pressed;
      // Only the last pressed button is remembered. That is enough, because the value is used only
      // when the count turns out to be one.
      last = static_cast<int32_t>(button);
    }
  }
  // A wheel value up to and including 0.1 counts as no movement, so small residues do not register
  // as a key.
  const bool upStill = mouse.GetAxisState(kWheelUp).value <= 0.1f;
  const bool downStill = mouse.GetAxisState(kWheelDown).value <= 0.1f;
  // Two still directions give 2 and one moving direction gives 1. One button with a still wheel
  // passes as 2 = 1 + 1, and one wheel direction without a button as 1 = 0 + 1. Everything else
  // fails: nothing at all is 2 against 1, two buttons 2 against 3, a button with the wheel 1
  // against 2, and both directions at once 0 against 1.
  if (static_cast<int32_t>(upStill) + static_cast<int32_t>(downStill) != pressed + 1) return -1;
  if (!downStill) return static_cast<int32_t>(input_key::kMouse + input_key::kAnalog + kWheelDown);
  // Both directions are still here, so the check above has proved that exactly one button is down
  // and last holds it: button 3 gives kMouse + 3.
  if (upStill) return static_cast<int32_t>(input_key::kMouse) + last;
  return static_cast<int32_t>(input_key::kMouse + input_key::kAnalog + kWheelUp);
}

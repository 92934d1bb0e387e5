#pragma once
// What receives the keyboard while a widget holds the focus: key presses
// with their scan codes (and 29 as the modifier while the left Control key
// is held), key releases, typed characters, and the text Control + C copies.
// The widget manager keeps the one current listener.

#include <cstdint>
#include <string>

namespace zrn {

// Scan codes of the keys the text widgets handle.
enum KeyCode : int32_t {
  KC_BACK = 14,
  KC_RETURN = 28,
  KC_LCONTROL = 29,
  KC_LSHIFT = 42,
  KC_RSHIFT = 54,
  KC_HOME = 199,
  KC_UP = 200,
  KC_LEFT = 203,
  KC_RIGHT = 205,
  KC_END = 207,
  KC_DOWN = 208,
  KC_DELETE = 211,
};

class KeyboardListener {
 public:
  virtual ~KeyboardListener() = default;
  // Each answers whether the listener used the input.
  virtual bool OnKeyDown(int32_t key, int32_t modifier) = 0;
  virtual bool OnKeyUp(int32_t /*key*/) { return false; }
  virtual bool OnChar(int32_t character) = 0;
  // UTF-8; empty by default.
  virtual void GetCopyText(std::string& out) const { out.clear(); }
};

}  // namespace zrn

#pragma once
// What receives the keyboard while a widget holds the focus: key presses
// with their scan codes (and 29 as the modifier while the left Control key
// is held), key releases, typed characters, and the text Control + C copies.
// The widget manager keeps the one current listener.

#include <cstdint>
#include <string>
#include <string_view>

namespace zrn {

// Scan codes of the keys the text widgets handle.
enum KeyCode : int32_t {
  KC_BACK = 14,
  KC_C = 46,
  KC_V = 47,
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

// Whether the word moves of the edit boxes count c as part of a word: a
// letter, digit or underscore by its low byte.
bool IsWordCharacter(char16_t c);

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

// The system clipboard as keyboard input reaches it.
class KeyboardClipboard {
 public:
  virtual ~KeyboardClipboard() = default;
  // False when there is no clipboard or no text on it.
  virtual bool ReadText(std::string& utf8) = 0;
  virtual void WriteText(std::string_view utf8) = 0;
};

// Linux and the server have no clipboard: nothing is read, writes are dropped.
class AbsentClipboard final : public KeyboardClipboard {
 public:
  bool ReadText(std::string& utf8) override {
    utf8.clear();
    return false;
  }
  void WriteText(std::string_view /*utf8*/) override {}
};

// One key press as the input device hands it on: the listener's OnKeyDown,
// then with the left Control key V types the clipboard's text character by
// character and C puts the listener's copy text on the clipboard.
bool DeliverKeyDown(KeyboardListener& listener, int32_t key, int32_t modifier,
                    KeyboardClipboard& clipboard);

}  // namespace zrn

/*
 * Passes a key press to the listener first and only then adds paste and copy, so the listener also
 * sees V and C as plain key presses.
 */
#include "widgets/keyboard_listener.h"

#include "src/system/wide_string.h"

namespace zrn {

bool DeliverKeyDown(KeyboardListener& listener, int32_t key, int32_t modifier,
                    KeyboardClipboard& clipboard) {
  const bool used = listener.OnKeyDown(key, modifier);
  if (modifier != KC_LCONTROL) return used;
  if (key == KC_V) {
    std::string pasted;
    if (!clipboard.ReadText(pasted)) return used;
    WideString wide;
    wide.SetFromUtf8(pasted.c_str());
    for (size_t i = 0; i < wide.Length(); ++i) listener.OnChar(wide.Units()[i]);
    return true;
  }
  if (key == KC_C) {
    std::string copied;
    listener.GetCopyText(copied);
    clipboard.WriteText(copied);
    return true;
  }
  return used;
}

bool IsWordCharacter(char16_t c) {
  // The high byte is dropped, so U+0141 counts as a word character through its low byte 0x41, 'A'.
  const auto low = static_cast<unsigned char>(c & 0xFF);
  return (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z') || (low >= '0' && low <= '9') ||
         low == '_';
}

}  // namespace zrn

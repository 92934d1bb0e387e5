#pragma once
// The widget names of the gamepad hint bar as layouts write them: the bar
// and, for buttons 1 to 4, a text and an icon each.

#include <cstdint>

namespace ui_hint_bar {

inline constexpr const char* kBar = "XboxHint";

struct ButtonNames {
  const char* text;
  const char* icon;
};

// Null for a button outside 1 to 4.
inline const ButtonNames* Names(int32_t button) {
  static constexpr ButtonNames kButtons[] = {{"XboxHintA", "XboxHintA_icon"},
                                             {"XboxHintB", "XboxHintB_icon"},
                                             {"XboxHintX", "XboxHintX_icon"},
                                             {"XboxHintY", "XboxHintY_icon"}};
  return button >= 1 && button <= 4 ? &kButtons[button - 1] : nullptr;
}

}  // namespace ui_hint_bar

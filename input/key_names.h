#pragma once
// How keys are named for display: the controls menu and the expression
// language's key listings show an action's keys through GetKeyName. Also
// the special keys the controls menu offers for binding, and which of them
// the mouse gave this frame.

#include <cstdint>
#include <span>
#include <string>

#include "input/input_key.h"

class Input;

// The localized name of a key; a combination is "<modifier> + <main>". A
// code no device names, a joystick or a head-tracking key is empty.
std::string GetKeyName(InputKey key);

// The special keys in their menu order; those of a head-tracking device
// count only while a tracker is on and tracking.
std::span<const InputKey> SpecialKeys();
bool IsSpecialKeyAvailable(const Input& input, InputKey key);

// The one mouse key pressed this frame (a button, the wheel up or down), or
// -1 for none or more than one.
int32_t GetSpecialKeyPressed(const Input& input);

// A localized format with its one "%s" filled with text; other conversions
// are kept as written, so a table's text never drives a formatting call.
std::string FillTextFormat(const std::string& format, const std::string& text);

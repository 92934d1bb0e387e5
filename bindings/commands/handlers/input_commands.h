#pragma once
// The input system as scripts see it: the keys bound to a user action and
// their names, an action's display name and value, a key's name, the
// reversed mouse axis and the UI cursor; and the mission keys kept in the
// user profile's top-level "activeKeys" array. None of them tests the
// server role.
//
// The input system is reached through a seam. The dedicated server has no
// input devices: the stand-in lists no actions (every action is unlisted:
// [], "" or 0), no key has a name, the mouse axis is not reversed and the
// cursor call is dropped with one report line.

#include <cstdint>
#include <string>
#include <vector>

#include "exprscript/game_state.h"

// The UI area as fractions of the screen, and the screen in pixels.
struct ScriptUiArea {
  float left = 0;
  float top = 0;
  float right = 1;
  float bottom = 1;
};
struct ScriptScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};

class ScriptInput {
 public:
  virtual ~ScriptInput() = default;
  // The row of the user action named so (in any case); -1 for none.
  virtual int32_t FindAction(const char* name);
  // The action's bound key codes, its first list, then its second.
  virtual std::vector<int32_t> ActionKeys(int32_t action) { return {}; }
  // The string-table key of the action's display name.
  virtual std::string ActionNameKey(int32_t action) { return {}; }
  // The action's current value, as the input interface reads it with the
  // arguments 1 and 0.
  virtual float ActionValue(int32_t action) { return 0; }
  // The display name of a key code ("%s + %s" for a combination).
  virtual std::string KeyName(int32_t code) { return {}; }
  virtual bool ReversedMouseY() { return false; }
  virtual void SetCursorPosition(int32_t x, int32_t y);
  virtual ScriptUiArea UiArea() { return {}; }
  virtual ScriptScreenSize ScreenSize() { return {}; }
};

// The installed input (never null); null installs the stand-in again.
// Returns the previous.
ScriptInput& TheScriptInput();
ScriptInput* InstallScriptInput(ScriptInput* input);

// The "activeKeys" array keeps at most this many keys of at most this many
// bytes; more is refused with a line.
inline constexpr int kMostActiveKeys = 1024;
inline constexpr size_t kLongestActiveKey = 256;

// "actionKeys": the key codes; [] for an unlisted action.
GameValue ActionKeys(GameState* state, const GameValue& action);
// "actionKeysNames" action or [action, maxKeys]: the quoted names of the
// first keys joined by " " + the localized "STR_OR" + " "; nil after a
// DIM or TYPE error.
GameValue ActionKeysNames(GameState* state, const GameValue& operand);
// The same names, plain, in an array.
GameValue ActionKeysNamesArray(GameState* state, const GameValue& operand);
GameValue ActionName(GameState* state, const GameValue& action);
// Three times the value for the aiming, driving and flying axes.
GameValue ScriptInputAction(GameState* state, const GameValue& action);
GameValue KeyName(GameState* state, const GameValue& code);
GameValue ReversedMouseY(GameState* state);
// [x, y] over the UI area: the cursor to that pixel of the screen. A
// number that is not finite changes nothing (GEN).
GameValue SetMousePosition(GameState* state, const GameValue& position);

// The profile keys. An unreadable or missing profile is never written:
// the commands then do nothing and isKeyActive answers false.
GameValue IsKeyActive(GameState* state, const GameValue& key);
GameValue ActivateKey(GameState* state, const GameValue& key);
GameValue DeActivateKey(GameState* state, const GameValue& key);

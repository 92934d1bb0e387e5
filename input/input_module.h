#pragma once
// An input device module: turns one kind of device into key and axis
// states that the input object evaluates uniformly. A module claims only
// keys of its own device type; a code outside its range reads as released
// and 0. The seven modules are members of the input object.

#include <cstdint>
#include <span>

#include "input/input_key.h"
#include "input/key_state.h"

class Input;
class ParamClass;
class ParamEntry;

class InputModule {
 public:
  InputModule() = default;
  InputModule(const InputModule&) = delete;
  InputModule& operator=(const InputModule&) = delete;
  virtual ~InputModule() = default;

  // Opens the device.
  virtual bool Init() { return true; }
  virtual void Done() {}
  // Module-specific counters.
  virtual void Reset() {}
  // Module-specific per-action data.
  virtual void ResetCurves() {}
  // The module's keys of the user profile.
  virtual void LoadSettings(const ParamEntry& profile) {}
  virtual void SaveSettings(ParamClass& profile) const {}
  // Every state back to released and 0, with a released edge for every key
  // that was down.
  virtual void ResetStates() = 0;
  virtual void LoadCurves(const ParamEntry& config) {}
  virtual void Update(uint32_t nowMs, uint32_t frameMs) {}
  virtual uint32_t GetDeviceType() const = 0;
  virtual bool IsDeviceType(uint32_t type) const = 0;
  virtual const KeyState& GetKeyState(uint32_t code) const { return EmptyKey(); }
  virtual const AxisState& GetAxisState(uint32_t code) const { return EmptyAxis(); }
  virtual float GetAxisValue(uint32_t code, int32_t action) const {
    return GetAxisState(code).value;
  }
  // Clears the per-frame edges of every state.
  virtual void ClearEdges() {}
  // The module's button states by code, for the input object's direct
  // reads; empty for a module without buttons. They live as long as the
  // module.
  virtual std::span<const KeyState> KeyStates() const { return {}; }

 protected:
  static const KeyState& EmptyKey();
  static const AxisState& EmptyAxis();
};

// The value that one module gives one key with a dead zone; a modifier is
// evaluated through the input object.
float ModuleKeyValue(const InputModule& module, InputKey key, float deadZone, int32_t action,
                     Input& input);

// The flag a state gives a button key of the kind (1 or 0); -1 for a kind
// that reads nothing.
inline int8_t KeyStateFlag(const KeyState& state, uint32_t kind, bool doubleTap) {
  switch (kind) {
    case input_key::kState:
      return (doubleTap ? state.doubleTap : state.down) != 0 ? 1 : 0;
    case input_key::kPressed:
      return (doubleTap ? state.doubleTapPressed : state.pressed) != 0 ? 1 : 0;
    case input_key::kReleased:
      return state.released != 0 ? 1 : 0;
    case input_key::kClick:
      return state.clicked != 0 ? 1 : 0;
    case input_key::kHoldBegun:
      return state.holdBegun != 0 && (!doubleTap || state.doubleTap != 0) ? 1 : 0;
    case input_key::kHolding:
      return state.holding != 0 ? 1 : 0;
    default:
      return -1;
  }
}

// The value past the dead zone, scaled back to 0..1 (sign kept). A dead
// zone of 1 or more leaves only full values; a negative or NaN one counts
// as none.
float ApplyDeadZone(float value, float deadZone);

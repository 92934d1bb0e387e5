#pragma once
// An input device module: turns one kind of device into key and axis
// states that the input object evaluates uniformly. A module claims only
// keys of its own device type; a code outside its range reads as released
// and 0. The seven modules are members of the input object.

#include <cstdint>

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

 protected:
  static const KeyState& EmptyKey();
  static const AxisState& EmptyAxis();
};

// The value that one module gives one key with a dead zone; a modifier is
// evaluated through the input object.
float ModuleKeyValue(const InputModule& module, InputKey key, float deadZone, int32_t action,
                     Input& input);

// The value past the dead zone, scaled back to 0..1 (sign kept). A dead
// zone of 1 or more leaves only full values; a negative or NaN one counts
// as none.
float ApplyDeadZone(float value, float deadZone);

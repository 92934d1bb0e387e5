#pragma once
// The input system as the World reaches it: the first-person-only switch
// the server's "disable3rdPerson" sets, the player-input flag of the entity
// played, the pressed keys every input module forgets when user input is
// disabled, and the numbered debug switches. The input layer installs its
// own; the stand-in keeps the two flags, clears the application's key
// state and, as a process without an input device, has no debug switch.

#include <cstdint>

class WorldInput {
 public:
  virtual ~WorldInput() = default;
  virtual bool FirstPersonOnly() { return firstPersonOnly_; }
  virtual void SetFirstPersonOnly(bool only) { firstPersonOnly_ = only; }
  virtual bool PlayerInput() { return playerInput_; }
  virtual void SetPlayerInput(bool on) { playerInput_ = on; }
  virtual void ForgetPressedKeys();
  // Whether the debug switch of that number was triggered since it was
  // last cleared; `reset` clears it.
  virtual bool GetCheat(int32_t number, bool reset) { return false; }

 private:
  bool firstPersonOnly_ = false;
  bool playerInput_ = false;
};

// The installed input; never null.
WorldInput& TheWorldInput();
// Installs one (null: the stand-in again) and returns the previous.
WorldInput* InstallWorldInput(WorldInput* input);

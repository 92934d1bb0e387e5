#pragma once
// The input system as the World reaches it: the first-person-only switch
// the server's "disable3rdPerson" sets, the player-input flag of the entity
// played, and the pressed keys every input module forgets when user input
// is disabled. The input layer installs its own; the stand-in keeps the two
// flags and clears the application's key state.

class WorldInput {
 public:
  virtual ~WorldInput() = default;
  virtual bool FirstPersonOnly() { return firstPersonOnly_; }
  virtual void SetFirstPersonOnly(bool only) { firstPersonOnly_ = only; }
  virtual bool PlayerInput() { return playerInput_; }
  virtual void SetPlayerInput(bool on) { playerInput_ = on; }
  virtual void ForgetPressedKeys();

 private:
  bool firstPersonOnly_ = false;
  bool playerInput_ = false;
};

// The installed input; never null.
WorldInput& TheWorldInput();
// Installs one (null: the stand-in again) and returns the previous.
WorldInput* InstallWorldInput(WorldInput* input);

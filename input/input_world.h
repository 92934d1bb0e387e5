#pragma once
// What the input object asks of the World and the application above it:
// the entity the camera is on, whether user input is switched off, whether
// a progress display or a suspended engine holds the gamepad back. The
// composition root installs the World's answers; the stand-in has no camera
// entity, no window and input switched on.

#include <cstdint>

class InputWorld {
 public:
  virtual ~InputWorld() = default;
  // The controller class name ("Characters", "Ground", "Aircraft") of the
  // entity the camera is on; null without such an entity.
  virtual const char* CameraControllerClassName() const { return nullptr; }
  // The aim-sensitivity factor of that entity; 1 without one.
  virtual float CameraAimSensitivity() const { return 1.0f; }
  // The World's user-input switch ("disableUserInput").
  virtual bool UserInputDisabled() const { return false; }
  virtual bool ProgressDisplayShown() const { return false; }
  virtual bool EngineInputSuspended() const { return false; }
  virtual bool HasGameWindow() const { return false; }
};

// The installed answers; the stand-in until one is installed.
const InputWorld& TheInputWorld();
// Installs answers (null: the stand-in) and returns the previous ones (null
// when it was the stand-in).
const InputWorld* InstallInputWorld(const InputWorld* world);

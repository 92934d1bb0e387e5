#pragma once
// The application's input link: the start-up creates the input object, the
// loops step it, the key-state clear resets its modules and the disabled
// actions, and the shutdown releases the devices and destroys it once.

#include <cstdint>

#include "app/app_links.h"

class Input;

class InputObjectLink final : public InputLink {
 public:
  // Told about the object once it exists and once more when it goes (null).
  using Announce = void (*)(Input* input);
  explicit InputObjectLink(Announce announce = nullptr) : announce_(announce) {}

  void Create() override;
  // The main configuration's bindings; the defaults follow its key
  // profiles until a user profile is loaded.
  void LoadConfig() override;
  void Update(uint32_t tick, uint32_t tickDelta) override;
  void ClearKeyState() override;
  void Release() override;

 private:
  Announce announce_;
};

// Installs one process-wide InputObjectLink as the application's input link.
InputObjectLink& InstallInputObjectLink(InputObjectLink::Announce announce);

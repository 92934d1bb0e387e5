#include "world/world_input.h"

#include "app/app_links.h"

namespace {

WorldInput* installedInput = nullptr;

}  // namespace

void WorldInput::ForgetPressedKeys() {
  Links().input->ClearKeyState();
}

WorldInput& TheWorldInput() {
  static WorldInput standIn;
  return installedInput != nullptr ? *installedInput : standIn;
}

WorldInput* InstallWorldInput(WorldInput* input) {
  WorldInput* const previous = installedInput;
  // Borrowed, not owned: it must stay alive until another replaces it.
  installedInput = input;
  return previous;
}

/*
 * Creates, steps and destroys the one input object on behalf of the application. Outside the span
 * from Create to Release the other calls do nothing, as each looks the object up first.
 */
#include "input/input_object_link.h"

#include "config/global_config.h"
#include "config/param_file.h"
#include "input/input.h"

void InputObjectLink::Create() {
  if (TheInput() != nullptr) return;
  Input& input = CreateInput();
  input.InitModules();
  if (announce_ != nullptr) announce_(&input);
}

void InputObjectLink::LoadConfig() {
  Input* const input = TheInput();
  if (input == nullptr) return;
  input->LoadConfig(GlobalConfig());
  input->ResetToDefaults();
}

void InputObjectLink::Update(uint32_t tick, uint32_t tickDelta) {
  if (Input* const input = TheInput()) input->Step(tick, tickDelta);
}

void InputObjectLink::ClearKeyState() {
  Input* const input = TheInput();
  if (input == nullptr) return;
  input->ResetModules();
  input->ClearDisabledActions();
}

void InputObjectLink::Release() {
  Input* const input = TheInput();
  if (input == nullptr) return;
  input->ShutdownModules();
  // The listener hears null while the object still exists, so it can let go of its pointer in
  // time.
  if (announce_ != nullptr) announce_(nullptr);
  DestroyInput();
}

InputObjectLink& InstallInputObjectLink(InputObjectLink::Announce announce) {
  // Built on the first call only; a later call's announce is ignored.
  static InputObjectLink link(announce);
  AppLinks links = Links();
  links.input = &link;
  InstallLinks(links);
  return link;
}

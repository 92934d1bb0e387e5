#include "server/input_links.h"

#include "app/mods/mod_services.h"
#include "bindings/scripting/options_menu_natives.h"
#include "engine/head_tracking_client.h"
#include "entities/camera_input.h"
#include "entities/entity.h"
#include "input/engine_head_pose.h"
#include "input/input.h"
#include "input/input_object_link.h"
#include "input/input_world.h"
#include "input/mod_stringtables.h"
#include "world/world.h"
#include "world/world_input.h"

namespace {

// The World's answers: its camera entity and its user-input switch. The
// server shows no progress display and has no window.
class WorldInputAnswers final : public InputWorld {
 public:
  const char* CameraControllerClassName() const override {
    World* const world = GetWorld();
    const Entity* const camera = world != nullptr ? world->GetCameraOn() : nullptr;
    return camera != nullptr ? camera->GetControllerClassName() : nullptr;
  }
  bool UserInputDisabled() const override {
    World* const world = GetWorld();
    return world != nullptr && !world->IsUserInputEnabled();
  }
};

// The World's debug switches are the input's cheat flags, and its player
// entity's input flag chooses the character bindings.
class InputObjectWorldInput final : public WorldInput {
 public:
  void SetPlayerInput(bool on) override {
    WorldInput::SetPlayerInput(on);
    if (Input* const input = TheInput()) input->SetCharacterControls(on);
  }
  bool GetCheat(int32_t number, bool reset) override {
    Input* const input = TheInput();
    return input != nullptr && number >= 0 &&
           input->Cheat().TakeFlag(static_cast<uint32_t>(number), reset);
  }
};

// The scripts' "Input" global: the input object's queries and its disabled
// actions, for as long as the object exists.
class ScriptInputObject final : public zrn::Instance, public game::InputObject {
 public:
  ScriptInputObject() : zrn::Instance(zrn::Instance::InstanceNoClass) {}

  float Query(int32_t operation, int32_t action, int32_t checkFocus, int32_t consume) override {
    Input* const input = TheInput();
    if (input == nullptr) return 0.0f;
    switch (operation) {
      case 0:
        return input->GetAction(action, checkFocus != 0, consume != 0);
      case 1:
        return input->GetActionDown(action, checkFocus != 0, consume != 0) ? 1.0f : 0.0f;
      default:
        return input->GetActionUp(action, checkFocus != 0, consume != 0) ? 1.0f : 0.0f;
    }
  }
  size_t DisabledActionCount() const override { return kUserActionCount; }
  void DisableAction(size_t action) override {
    if (Input* const input = TheInput()) input->DisableAction(static_cast<int32_t>(action));
  }
  bool IsCustomSchemeEnabled() const override {
    const Input* const input = TheInput();
    return input != nullptr && input->CustomScheme();
  }
};

ScriptInputObject& TheScriptInput() {
  static ScriptInputObject object;
  return object;
}

void AnnounceInput(Input* input) {
  game::TheScriptGlobalObjects().input = input != nullptr ? &TheScriptInput() : nullptr;
}

// What the input-driven cameras read: the input object's user actions,
// game focus honoured and nothing consumed. Its keys and mouse stay
// unread: the server opens no device, so every value is 0 either way.
class InputObjectCameraInput final : public CameraInput {
 public:
  float Action(CameraAction action) override {
    Input* const input = TheInput();
    return input != nullptr ? input->GetAction(static_cast<int32_t>(action), true, false) : 0.0f;
  }
  bool ActionPressed(CameraAction action) override {
    Input* const input = TheInput();
    return input != nullptr && input->GetActionDown(static_cast<int32_t>(action), true, false);
  }
  float ActionAxis(CameraAction positive, CameraAction negative) override {
    return Action(positive) - Action(negative);
  }
};

}  // namespace

void InstallServerInputLinks() {
  static InputObjectCameraInput cameraInput;
  InstallCameraInput(&cameraInput);
  InstallInputObjectLink(&AnnounceInput);
  static const WorldInputAnswers worldAnswers;
  InstallInputWorld(&worldAnswers);
  static InputObjectWorldInput worldInput;
  InstallWorldInput(&worldInput);
  static LanguagePackageLoader languagePackages;
  InstallModStringtableLoader(&languagePackages);
  // The head-tracking module's clients are the engine's; without a tracker
  // library on the machine they are not present.
  static EngineHeadPoseClients headPoses(ProductHeadTrackerFinder());
  InstallHeadPoseClients(&headPoses);
}

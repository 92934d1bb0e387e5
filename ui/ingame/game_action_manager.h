#pragma once
// The game module's action manager as the game's scripts drive it: the
// menu of the camera entity's unit gathered on "UpdateActionMenuActions",
// its shown entries as script "Action"s, and the object under the cursor.
//
// The script actions of the last menu are held here until the menu changes;
// a script that counted a reference keeps its own ("AddRef"). The dedicated
// server has no unit of its own: its menu stays empty.

#include <vector>

#include "bindings/scripting/cursor_natives.h"
#include "ui/ingame/action_manager.h"

namespace game {
class ActionNative;
}  // namespace game

namespace zrn {
class Class;
}  // namespace zrn

class GameActionManager final : public game::ScriptActionManager {
 public:
  GameActionManager() = default;
  ~GameActionManager() override;
  GameActionManager(const GameActionManager&) = delete;
  GameActionManager& operator=(const GameActionManager&) = delete;

  Object* CursorTarget() override { return manager_.CursorObject(); }
  int32_t CursorComponent() override { return manager_.CursorComponent(); }
  Vector3 CursorPosition() override { return manager_.CursorPosition(); }
  // Casts the cursor ray from the scene camera with the acting object's
  // range; the object found.
  Object* UpdateCursorTarget() override;
  // The person is the camera's entity: its unit, or a vehicle's driver's.
  bool ProcessActions(Object* person) override;
  std::vector<MenuEntry> MenuEntries() override;
  void SetActions(const std::vector<UIAction>& mine, const std::vector<UIAction>& target) override {
    manager_.SetActions(mine, target);
  }

  const ActionManager& Manager() const { return manager_; }

 private:
  void ReleaseEntries();

  ActionManager manager_;
  std::vector<MenuEntry> entries_;
  std::vector<game::ActionNative*> held_;
  bool entriesMade_ = false;
};

// The World's side of the action menu: the camera change and whether this
// process is the authoritative one.
class WorldActionManagerWorld final : public ActionManagerWorld {
 public:
  bool IsAuthoritative() const override;
  WorldCameraType OldCameraType() const override;
  WorldCameraType NewCameraType() const override;
  float CameraChangeProgress() const override;
  std::optional<Matrix4> SceneCamera() const override;
  AIBrain* CameraUnit() const override;
  const Landscape* CursorLandscape() const override;
  float ViewDistance() const override;
};

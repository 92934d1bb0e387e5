#pragma once
// The World's inventory actions as the game's scripts see them: each
// offered action becomes a script "Action" standing for the server's
// record, in a script "array<Action>" (made here when no script named that
// type yet) that the InventoryActionsEvent carries. The array lives while
// the event is posted; then it is deleted, and each action with it unless
// a script counted a reference to it ("AddRef"), which keeps that one
// until its last "Release". A script that only kept the array reads null.

#include <vector>

#include "world/world_inventory_actions.h"

namespace zrn {
class Instance;
}  // namespace zrn

namespace game {

class ActionNative;

class ScriptInventoryActions final : public WorldInventoryActions {
 public:
  ScriptInventoryActions() = default;
  ~ScriptInventoryActions() override;
  ScriptInventoryActions(const ScriptInventoryActions&) = delete;
  ScriptInventoryActions& operator=(const ScriptInventoryActions&) = delete;

  // Null without the Game module or its "Action" class.
  zrn::Instance* BuildActions(const InventoryActionsRequest& request) override;
  void ReleaseActions(zrn::Instance* actions) override;

 private:
  struct Made {
    zrn::Instance* array = nullptr;
    // Kept apart from the array, which a script may have changed.
    std::vector<ActionNative*> actions;
  };
  static void Release(Made& made);

  std::vector<Made> made_;
};

}  // namespace game

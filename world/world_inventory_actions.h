#pragma once
// The inventory actions a server offers a game client's character for an
// entity (and a second one): the request as it arrives, and the game's way
// to turn its entries into script actions. The action layer installs its
// own; the stand-in makes no actions, so the event carries none.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "entities/entity_user_actions.h"

class Entity;

namespace zrn {
class Instance;
}  // namespace zrn

struct InventoryActionsRequest {
  struct Action {
    // The action class's type number.
    int32_t type = 0;
    Entity* target = nullptr;
    // The action's own transfer data.
    std::string data;
    // The record itself, for the script action that stands for it.
    Ref<::Action> record;
  };
  Entity* character = nullptr;
  Entity* entity = nullptr;
  Entity* second = nullptr;
  std::vector<Action> actions;
  // Each becomes a crafting action with the recipe on the entity and the
  // second one.
  std::vector<std::string> recipes;
};

class WorldInventoryActions {
 public:
  virtual ~WorldInventoryActions() = default;
  // The script array of the request's actions, then one crafting action
  // per recipe; null when no actions can be made.
  virtual zrn::Instance* BuildActions(const InventoryActionsRequest& request) { return nullptr; }
  // The array and its actions given back once the event was posted.
  virtual void ReleaseActions(zrn::Instance* actions) {}
};

// The installed layer; never null.
WorldInventoryActions& TheWorldInventoryActions();
// Installs one (null: the stand-in again) and returns the previous.
WorldInventoryActions* InstallWorldInventoryActions(WorldInventoryActions* actions);

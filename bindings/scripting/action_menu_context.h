#pragma once
// What a scripted object offers in its action menu: its script method
// "OnGetActions" is called with a fresh "ActionMenuContext" and the person
// asking, and each "AddAction" there becomes an object-script action of
// the object, its script values written into the action's parameter bytes
// by their declared type.
//
// The context collects only during that call: one a script made, or kept
// for later, adds nothing. Parameters beyond what an action can carry are
// refused with one report line.

#include <vector>

#include "objects/object_actions.h"
#include "src/script/vm/script_types.h"

namespace game {

class ScriptObjectActionMenus final : public ObjectActionMenus {
 public:
  void OnGetActions(Object& object, Object* person,
                    std::vector<ObjectActionOffer>& out) const override;
};

// "AddAction" (text, id, params, priority, showWindow, hideOnUse,
// memoryPoints) of the script class "ActionMenuContext".
void ActionMenuContextAddAction(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

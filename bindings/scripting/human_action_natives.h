#pragma once
// The natives of the script class "Human" over its action commands (the
// full-body action as the main command, the upper-body action beside it),
// each linked with a new instance of the script's callback class; and
// those of "HumanCommandActionCallback" over the command it belongs to
// (none once the command is gone: they then do nothing and answer 0).

#include "src/script/vm/script_types.h"

namespace game {

// (action id, callback class, stance mask) → the callback; null for a
// class that does not extend "HumanCommandActionCallback" or a character
// without an agent.
void HumanStartCommandAction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetCommandAction(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (action id, callback class) → the callback; a running modifier is
// canceled and deleted first.
void HumanAddCommandModifierAction(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (callback): only a modifier of this character's.
void HumanDeleteCommandModifierAction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetCommandModifierAction(zrn::Instance* self, void** arguments, zrn::Variable* result);

void ActionCallbackCancel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ActionCallbackInternalCommand(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ActionCallbackEnableCancelCondition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ActionCallbackDefaultCancelCondition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ActionCallbackGetState(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (event name, user value) → whether it was registered.
void ActionCallbackRegisterAnimationEvent(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

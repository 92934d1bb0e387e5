#pragma once
// The natives of the script class "Human" over its commands: the modifiers
// beside the main command, the move command started as the main command,
// the movement state record, and the item in the hands as the player's
// item accessor names it; and those of "VornPlayer" over its item profile
// and the debug shadow.

#include "src/script/vm/script_types.h"

namespace game {

void HumanGetCommandModifierCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The type number of the modifier at the index; 255 past the list.
void HumanGetCommandModifierID(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanStartCommandMove(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Fills the script's "HumanMovementState" record.
void HumanGetMovementState(zrn::Instance* self, void** arguments, zrn::Variable* result);
// "ERROR" without an item accessor, "NO ITEM" ("-" for the parent class)
// when it has nothing.
void HumanDebugGetItemClass(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanDebugGetItemSuperClass(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanDebugGetItemAnimInstance(zrn::Instance* self, void** arguments, zrn::Variable* result);

// -1 without an item accessor or a profile.
void VornPlayerGetCurrentPerItemCameraUD(zrn::Instance* self, void** arguments, zrn::Variable* result);
void VornPlayerDebugSyncShadowSetup(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

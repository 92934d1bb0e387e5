#pragma once
// The natives of the script class "Input" beyond its queries
// (options_menu_natives.h): game focus, the action groups, an action's keys
// and their names, the special keys, the key profiles and the conflict
// groups. Each acts on the process's input object when the receiver is the
// scripts' input global; strings and arrays are written only into script
// variables of the right kind, and an index outside its table changes
// nothing.

#include "src/script/vm/script_types.h"

namespace game {

void NativeInputChangeGameFocus(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputResetGameFocus(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputHasGameFocus(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionGroupsCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionGroupSize(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionGroupName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionGroupItems(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionDesc(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionKeys(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionDefaultKeys(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputSetActionKeys(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionKeyName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionsCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetSpecialKeys(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputIsKeyReserved(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputSeparateComboAndKey(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputIsActionGroupCollision(zrn::Instance* self, void** arguments,
                                       zrn::Variable* result);
void NativeInputBlockInput(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputDisableKey(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetCurrentProfile(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetProfileName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetProfilesCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputSetProfile(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetSpecialKeyPressed(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

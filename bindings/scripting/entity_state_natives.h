#pragma once
// The natives of the script class "EntityAI" that read and change an
// entity's own state: its named variables of the expression language
// (converted by the declared type of the script's argument), the events
// a script raises, the lock word and the key locks, the slot facts of its
// type and its special AI behaviour.

#include <cstdint>

#include "exprscript/game_value.h"
#include "src/script/vm/script_types.h"

namespace game {

// The value of the running native's argument n as the expression
// language holds it, by the argument's declared type: int and float a
// number, a vector an array of three numbers, a string a string, an object
// an object value. Any other declared type gives the empty value and false.
bool ScriptArgumentValue(void** arguments, int n, GameValue& value);
// The value written into the native's out argument n by its declared type:
// an int the number toward zero, a float the number, a vector the first
// three numbers of an array of at least three, a string the text, an
// object the entity of an object value. False when the argument is left
// alone (an array too short for a vector, a non-object for an object, any
// other type).
bool StoreIntoScriptArgument(void** arguments, int n, const GameValue& value);

// name, out value: true when the variable exists (any case of the name).
void EntityGetVariable(zrn::Instance* self, void** arguments, zrn::Variable* result);
// name, value.
void EntitySetVariable(zrn::Instance* self, void** arguments, zrn::Variable* result);
// event number, then the event's whole argument list (the entity included
// where the event's convention has it): raised only when the entity has a
// receiver for it and the call carries arguments.
void EntityOnEvent(zrn::Instance* self, void** arguments, zrn::Variable* result);

void EntityLockInventory(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityUnlockInventory(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityCanLockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityCanUnlockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityLockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityUnlockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable* result);

// The first slot the type occupies; -1 without a type or slot.
void EntityGetSlotId(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The type's attachment slots; 0 without a type.
void EntityGetSlotsCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The type lists key classes.
void EntityHasKeys(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The attached entity at the index; outside the attachments null, with a
// script machine error naming the native.
void EntityGetAttachmentFromIndex(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityGetSpecialAIBehaviour(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (character, second entity or null): the actions the entity offers the
// character; GetActions delivers them as an InventoryActionsEvent (on the
// server only), HasActions answers whether there is any.
void EntityGetActions(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityHasActions(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntitySetSpecialAIBehaviour(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

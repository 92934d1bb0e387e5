#pragma once
// The natives of the script class "Man": the character's hands and quick
// bar, weapon reloading, camera point, life state, presence for the AI,
// speech restriction, the playing of moves and actions, and the person's
// statistics. The hands, quick bar and statistics are the person's own; the
// rest is the character behaviour of PersonOperations
// (inventory_operations.h).

#include <cstdint>

#include "src/script/vm/script_types.h"

class Person;

namespace game {

// The life state of the character's brain; LifeStateAlive (0), with a
// script machine error naming the native, for a character without one.
int32_t CharacterLifeState(const Person& person);

// The handlers, in the internal form.
void ManGetEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The vehicle the person drives; null on foot or in another seat.
void ManGetDrivingVehicle(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManHasEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManCanAddEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManCanRemoveEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManReloadWeapon(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManReloadWeaponEx(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManDisableSimulation(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetCameraPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetCameraDirection(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetEntityInQuickBar(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetQuickBarSize(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManCanAddEntityToQuickBarEx(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetLifeState(zrn::Instance* self, void** arguments, zrn::Variable* result);
// AddNoise (string noise): the character type's noise of that name at
// strength 1, made only on the server; a name the type lacks makes none.
void ManAddNoise(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Whether the character can reach his inventory: alive and awake (a
// character without an AI brain is awake while alive).
void ManCanOpenInventory(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetPresenceInAI(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManIsSpeechRestricted(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The character's animation graph variable of a name takes the value; a
// character without a graph ignores them.
void ManSetAnimVariableInt(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManSetAnimVariableFloat(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManSetAnimVariableBool(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManSetAnimVariableString(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The current weapon mode's name (empty without one) and the current
// zeroing distance (0 without one).
void ManGetCurrentWeaponMode(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManGetCurrentZeroing(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManPlayMoveGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManPlayMoveNowGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManPlayActionGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManPlayActionNowGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The character switches at once to the move (or action) of that name.
void ManSwitchMoveGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManSwitchActionGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result);

// The statistics, each on the statistic named by the first argument (one
// the person lacks is left alone): StatUpdate (string name, float value),
// StatUpdateByTime (string name), StatUpdateByPosition (string name),
// StatUpdateByGivenPos (string name, vector position), and the two text
// getters StatGetCounter and StatGetAsTime (string name, out string text),
// which write only a writable string variable. StatInvokeUpdate asks the
// server for the character's stored record (the hive update of type 0);
// without a client nothing goes out.
void ManStatUpdate(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManStatUpdateByTime(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManStatUpdateByPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManStatUpdateByGivenPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManStatGetCounter(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManStatGetAsTime(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ManStatInvokeUpdate(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

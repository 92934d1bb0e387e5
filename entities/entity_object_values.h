#pragma once
// What entities need of the script values above them: an object as the
// expression language's object value (the "_this" of a configuration
// script). The game layer installs its conversion; until then the value
// is nil, said once in the report log. Installing null goes back to that.

#include "exprscript/game_value.h"

class Object;

using EntityObjectValueHook = GameValue (*)(Object* object);
void InstallEntityObjectValueHook(EntityObjectValueHook hook);
GameValue EntityObjectValue(Object* object);

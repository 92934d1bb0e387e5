#pragma once
// The natives of the script class "MenuData": the process's character list
// (missions/menu_data.h) behind every MenuData object.

#include "src/script/vm/script_types.h"

namespace game {

void MenuDataCharactersCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void MenuDataLastPlayedCharacter(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The menu figure of a listed character; null for an index outside the list
// or when the entity cannot be made.
void MenuDataCreateCharacterPerson(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game

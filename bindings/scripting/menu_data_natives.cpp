/*
 * Answers the scripts' character list calls from the one TheMenuData() object; the receiver is
 * never read, so each script object gets the same answers.
 */
#include "bindings/scripting/menu_data_natives.h"

#include "entities/entity.h"
#include "missions/menu_data.h"
#include "src/script/classes/native_args.h"

namespace game {

void MenuDataCharactersCount(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultInt(result, TheMenuData().Count());
}

void MenuDataLastPlayedCharacter(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultInt(result, TheMenuData().LastPlayed());
}

void MenuDataCreateCharacterPerson(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // Argument 0 is the list index, handed on without a range test here.
  Entity* const person = TheMenuData().CreateCharacterPerson(zrn::native_args::Int(arguments, 0));
  zrn::native_args::ResultObject(result, person);
}

}  // namespace game

/*
 * Loads a config class into fresh melee parameters and returns them wrapped as the characters'
 * type.
 */
#include "game/characters/man/close_range_melee.h"

#include <utility>

#include "config/param_entry.h"

Ref<CharacterMeleePars> ReadCharacterCloseRangePars(const ParamEntry& meleeClass) {
  Ref<CloseRangePars> read(new CloseRangePars);
  read->Load(meleeClass);
  return Ref<CharacterMeleePars>(new CharacterCloseRangePars(std::move(read)));
}

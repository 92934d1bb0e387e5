#pragma once
// The character types' melee parameters as the inventory items read them
// from a "Melee" class.

#include "core/ref_count.h"
#include "game/characters/man/melee_pars_link.h"
#include "game/inventory/close_range_pars.h"

class CharacterCloseRangePars final : public CharacterMeleePars {
 public:
  explicit CharacterCloseRangePars(Ref<CloseRangePars> read) : pars(std::move(read)) {}
  Ref<CloseRangePars> pars;
};

// The reader the character types install: the class's parameters, loaded.
Ref<CharacterMeleePars> ReadCharacterCloseRangePars(const ParamEntry& meleeClass);

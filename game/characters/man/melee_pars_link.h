#pragma once
// The melee parameters a character type reads from its "Melee" class. The
// inventory items' layer reads them; until it installs its reader a type
// keeps none, said once in the report log.

#include "core/ref_count.h"

class ParamEntry;

class CharacterMeleePars : public RefCount {
 public:
  ~CharacterMeleePars() override = default;
};

using MeleeParsReader = Ref<CharacterMeleePars> (*)(const ParamEntry& meleeClass);

// Null without a reader.
Ref<CharacterMeleePars> ReadCharacterMeleePars(const ParamEntry& meleeClass);
// Null goes back to reading none; the previous reader is returned.
MeleeParsReader InstallMeleeParsReader(MeleeParsReader reader);

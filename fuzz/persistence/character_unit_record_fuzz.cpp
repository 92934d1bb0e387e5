// Feeds arbitrary bytes after a character's record to the reader of its
// unit's block. The bytes come from the character store; nothing may be
// read past them, and a block that is read gives texts and values a unit
// can take: short, without control characters, finite, and written again
// to the same unit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/value_pack.h"
#include "entities/person.h"
#include "fuzz/support/fuzz_entry.h"
#include "persistence/character_unit_record.h"

namespace character_unit_record_fuzz {

namespace {

bool Takeable(const std::string& text) {
  if (text.size() > Person::kMaxIdentityText) return false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(character_unit_record_fuzz, TestOneInput)(const uint8_t* data,
                                                                         size_t size) {
  ValuePackReader in(data, size);
  StoredCharacterUnit unit;
  std::string why;
  const CharacterUnitRead read = ReadCharacterUnitRecord(in, unit, why);
  if (read == CharacterUnitRead::kAbsent && size != 0) __builtin_trap();
  if (read == CharacterUnitRead::kBad && why.empty()) __builtin_trap();
  if (read != CharacterUnitRead::kRead) return 0;
  for (const std::string* text : {&unit.name, &unit.face, &unit.glasses, &unit.speaker}) {
    if (!Takeable(*text)) __builtin_trap();
  }
  if (!std::isfinite(unit.pitch) || !std::isfinite(unit.skill)) __builtin_trap();
  ValuePackWriter out;
  WriteCharacterUnitRecord(unit, out);
  ValuePackReader again(out.Data(), out.Size());
  StoredCharacterUnit reread;
  if (ReadCharacterUnitRecord(again, reread, why) != CharacterUnitRead::kRead) __builtin_trap();
  if (reread.name != unit.name || reread.face != unit.face || reread.glasses != unit.glasses ||
      reread.speaker != unit.speaker || reread.pitch != unit.pitch || reread.skill != unit.skill) {
    __builtin_trap();
  }
  return 0;
}

}  // namespace character_unit_record_fuzz

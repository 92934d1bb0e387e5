#pragma once
// The unit a player's character keeps across a restart: its identity (name,
// face, glasses, voice, pitch) and its skill. It is written after the
// character's own record as a block of its own (tag, version, length,
// body), so a record written before the block existed ends where the
// character's record ends and loads as it always did; its unit then
// chooses an identity as a new one does.

#include <cstdint>
#include <string>

class Person;
class ValuePackReader;
class ValuePackWriter;

struct StoredCharacterUnit {
  std::string name;
  std::string face;
  std::string glasses;
  std::string speaker;
  float pitch = 1.0f;
  float skill = 1.0f;
};

inline constexpr int32_t kCharacterUnitRecordTag = 0x54494E55;  // "UNIT" little-endian
inline constexpr int32_t kCharacterUnitRecordVersion = 1;
// Four texts of at most 256 bytes with their lengths and two floats fit well
// below this; a longer block is not one this server wrote.
inline constexpr int32_t kMaxCharacterUnitRecordBytes = 4096;

void WriteCharacterUnitRecord(const StoredCharacterUnit& unit, ValuePackWriter& out);

enum class CharacterUnitRead {
  kAbsent,  // the record ends with the character's own: written before units were kept
  kRead,
  kBad,     // not a unit record this server can read; `why` says what is wrong
};
// The bytes are outside input (they come from the character store): the
// block must be whole and end the record, texts are at most 256 bytes, and
// a pitch or skill that is not finite is read as 1.
CharacterUnitRead ReadCharacterUnitRecord(ValuePackReader& in, StoredCharacterUnit& unit,
                                          std::string& why);

// The unit of a person as it is now.
StoredCharacterUnit StoredUnitOf(const Person& person);
// Gives the person's unit the stored identity and skill in place of the
// one it chose when it was made.
void ApplyStoredUnit(Person& person, const StoredCharacterUnit& unit);

#pragma once
// A player character's own part of its stored record. The character storage
// writes a body it stores and loads a body it made through this: the header
// (the economy's value, where the character is, how it faces, its type) and
// what follows it, which each kind of character lays out itself.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "core/value_pack.h"

class Entity;

// Where a stored character is, how it faces and its type.
struct CharacterRecordHeader {
  Vector3 position;
  Vector3 direction;
  Vector3 up;
  RString typeName;
};
CharacterRecordHeader MakeCharacterRecordHeader(const Entity& entity);

// The header as stored: the economy's value as an int32, the position,
// direction and up as packed vectors, the type name as int32 length and
// bytes. The reader answers false for a header cut short.
void WriteCharacterRecordHeader(ValuePackWriter& out, int32_t economyValue,
                                const CharacterRecordHeader& header);
bool ReadCharacterRecordHeader(ValuePackReader& in, CharacterRecordHeader& header);

class ICharacterRecord {
 public:
  virtual ~ICharacterRecord() = default;
  // The header of the character as it is now.
  virtual void WriteStorageHeader(ValuePackWriter& out, int32_t economyValue) const = 0;
  // The rest of the record after the header.
  virtual void WriteStorage(ValuePackWriter& out) const = 0;
  // Reads the rest of a record and, with a header, moves the character to
  // its place. False for a record that is not whole (it is outside input:
  // it comes from the storage back end); the character is left as it was.
  virtual bool LoadStorage(ValuePackReader& in, const CharacterRecordHeader* header) = 0;
};

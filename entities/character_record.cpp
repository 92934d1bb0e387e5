/*
 * Builds, writes and reads the header of a character record; writer and reader must keep the same
 * field order, since nothing in the stream names the fields.
 */
#include "entities/character_record.h"

#include "entities/entity.h"

CharacterRecordHeader MakeCharacterRecordHeader(const Entity& entity) {
  const Matrix4& transform = entity.GetVisualState().Transform();
  CharacterRecordHeader header;
  header.position = transform.position;
  header.direction = transform.orientation.Direction();
  header.up = transform.orientation.Up();
  // Without a type the name stays empty.
  if (const ObjectType* const type = entity.GetType()) header.typeName = type->GetClassName();
  return header;
}

void WriteCharacterRecordHeader(ValuePackWriter& out, int32_t economyValue,
                                const CharacterRecordHeader& header) {
  out.WriteRawInt32(economyValue);
  out.WritePackedVector(header.position);
  out.WritePackedVector(header.direction);
  out.WritePackedVector(header.up);
  out.WriteRawString(header.typeName.CStr());
}

bool ReadCharacterRecordHeader(ValuePackReader& in, CharacterRecordHeader& header) {
  // Read only to step past it; the caller does not receive it.
  int32_t economyValue = 0;
  if (!in.ReadRawInt32(economyValue)) return false;
  header.position = in.ReadPackedVector();
  header.direction = in.ReadPackedVector();
  header.up = in.ReadPackedVector();
  header.typeName = in.ReadRawString().c_str();
  // One check covers all reads above, so on false the header may already be partly overwritten.
  return !in.Failed();
}

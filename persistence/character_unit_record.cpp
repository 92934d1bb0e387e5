/*
 * Turns a unit's name, face, glasses, speaker, pitch and skill into a tagged, versioned record
 * with a length, and back. Reading checks the whole record before it changes the caller's unit, so
 * a bad one leaves it as it was. StoredUnitOf and ApplyStoredUnit move the same values out of and
 * into a living person.
 */
#include "persistence/character_unit_record.h"

#include <cmath>

#include "core/value_pack.h"
#include "entities/person.h"
#include "unitai/ai_brain.h"

namespace {

// The body: the four texts, then pitch and skill.
void WriteBody(const StoredCharacterUnit& unit, ValuePackWriter& out) {
  for (const std::string* text : {&unit.name, &unit.face, &unit.glasses, &unit.speaker}) {
    out.WriteRawString(*text);
  }
  out.WriteRawFloat(unit.pitch);
  out.WriteRawFloat(unit.skill);
}

bool ReadText(ValuePackReader& in, std::string& text) {
  int32_t length = 0;
  if (!in.ReadRawInt32(length)) return false;
  // The sign is tested first, since a negative length cast to size_t would become huge. The other
  // two tests bound the read by the longest text allowed and by the bytes that are left.
  if (length < 0 || static_cast<size_t>(length) > Person::kMaxIdentityText ||
      static_cast<size_t>(length) > in.Remaining())
    return false;
  text = in.ReadBytesAsString(static_cast<size_t>(length));
  return !in.Failed();
}

float FiniteOrOne(float value) { return std::isfinite(value) ? value : 1.0f; }

std::string Cleaned(const std::string& text) {
  return CleanIdentityText(RString(text.c_str())).CStr();
}

}  // namespace

void WriteCharacterUnitRecord(const StoredCharacterUnit& unit, ValuePackWriter& out) {
  out.WriteRawInt32(kCharacterUnitRecordTag);
  out.WriteRawInt32(kCharacterUnitRecordVersion);
  // The body is written to a buffer of its own because its length goes in front of it. That length
  // leaves out the tag, the version and itself.
  ValuePackWriter body;
  WriteBody(unit, body);
  out.WriteRawInt32(static_cast<int32_t>(body.Size()));
  out.WriteRawBytes(body.Data(), body.Size());
}

CharacterUnitRead ReadCharacterUnitRecord(ValuePackReader& in, StoredCharacterUnit& unit,
                                          std::string& why) {
  if (in.Remaining() == 0) return CharacterUnitRead::kAbsent;
  const auto bad = [&why](std::string text) {
    why = std::move(text);
    return CharacterUnitRead::kBad;
  };
  int32_t tag = 0;
  int32_t version = 0;
  int32_t length = 0;
  if (!in.ReadRawInt32(tag) || tag != kCharacterUnitRecordTag) return bad("no unit record after the character's");
  if (!in.ReadRawInt32(version)) return bad("truncated unit record");
  if (version != kCharacterUnitRecordVersion) {
    return bad("unit record version " + std::to_string(version) + " is not known");
  }
  if (!in.ReadRawInt32(length)) return bad("truncated unit record");
  if (length < 0 || length > kMaxCharacterUnitRecordBytes) return bad("unit record length out of range");
  // The record has to be the last thing in the input. A length of 40 with 36 bytes left is
  // reported as truncated, and with 44 left as bytes after the record.
  if (static_cast<size_t>(length) != in.Remaining()) {
    return bad(static_cast<size_t>(length) > in.Remaining() ? "truncated unit record"
                                                            : "bytes after the unit record");
  }
  StoredCharacterUnit read;
  for (std::string* text : {&read.name, &read.face, &read.glasses, &read.speaker}) {
    if (!ReadText(in, *text)) return bad("unit record text out of range");
  }
  if (!in.ReadRawFloat(read.pitch) || !in.ReadRawFloat(read.skill)) return bad("truncated unit record");
  // The length matched the input, but the fields inside may still add up to less than it.
  if (in.Remaining() != 0) return bad("bytes after the unit record");
  for (std::string* text : {&read.name, &read.face, &read.glasses, &read.speaker}) *text = Cleaned(*text);
  read.pitch = FiniteOrOne(read.pitch);
  read.skill = FiniteOrOne(read.skill);
  unit = std::move(read);
  return CharacterUnitRead::kRead;
}

StoredCharacterUnit StoredUnitOf(const Person& person) {
  StoredCharacterUnit unit;
  const AIUnitInfo& info = person.Info();
  unit.name = info._name.CStr();
  unit.face = info._face.CStr();
  unit.glasses = info._glasses.CStr();
  unit.speaker = info._speaker.CStr();
  unit.pitch = info._pitch;
  if (const PersonBrain* const brain = person.Brain()) unit.skill = brain->skill;
  return unit;
}

void ApplyStoredUnit(Person& person, const StoredCharacterUnit& unit) {
  AIUnitInfo identity;
  identity._name = unit.name.c_str();
  identity._face = unit.face.c_str();
  identity._glasses = unit.glasses.c_str();
  identity._speaker = unit.speaker.c_str();
  identity._pitch = unit.pitch;
  PersonBrain* const brain = person.Brain();
  // With a unit, the identity and skill go through its own methods. Without one, the fields are
  // set singly, which leaves the rest of Info() alone, and ApplyPlayerIdentity runs once they are
  // in place. A person with no brain gets no skill.
  if (brain != nullptr && brain->Unit() != nullptr) {
    brain->Unit()->ApplyIdentity(identity);
    brain->Unit()->SetSkill(unit.skill);
    return;
  }
  person.Info()._name = identity._name;
  person.Info()._face = identity._face;
  person.Info()._glasses = identity._glasses;
  person.Info()._speaker = identity._speaker;
  person.Info()._pitch = identity._pitch;
  if (brain != nullptr) brain->skill = unit.skill;
  person.ApplyPlayerIdentity();
}

/*
 * Turns player characters into stored bytes and back. An alive record is the header, the entity's
 * own state and, for a Person, a unit block; CreateCharacter takes the header already parsed and
 * reads the other two in the same order, so the writing and reading sides must change together. A
 * body made during a load is either entered into the world or discarded.
 */
#include "persistence/world_character_records.h"

#include <string>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "network/manager/network_manager.h"
#include "persistence/character_answer.h"
#include "persistence/character_unit_record.h"

namespace {

// The stored facing; a degenerate one (no up, or facing along it) stands
// upright facing north rather than spreading NaNs through the body.
Matrix4 StoredTransform(const CharacterAnswer& answer) {
  Matrix4 transform;
  transform.SetIdentity();
  constexpr float kMinimumSize = 1e-4f;
  // The size test comes first so that a zero up vector is not normalized. Up (0,1,0) with
  // direction (0,0,1) has a cross product of length 1 and is used; with direction (0,1,0) or a
  // zero direction it is 0 and the identity stays. The position is kept in both cases.
  if (answer.thirdVector.Size() > kMinimumSize &&
      answer.thirdVector.Normalized().Cross(answer.startDirection).Size() > kMinimumSize) {
    transform.orientation.SetUpAndDirection(answer.thirdVector, answer.startDirection);
  }
  transform.position = answer.startPosition;
  return transform;
}

}  // namespace

WorldCharacterRecords::WorldCharacterRecords(PersonLookup persons, UidLookup uids,
                                             ILoadedCharacterBodies* bodies)
    : persons_(std::move(persons)), uids_(std::move(uids)), bodies_(bodies) {}

// An installed lookup replaces the network manager entirely: a null from it is final. An object
// that is no Entity also comes back as null.
const Entity* WorldCharacterRecords::Find(const NetworkId& person) const {
  if (person.IsNull()) return nullptr;
  if (persons_) return persons_(person);
  return dynamic_cast<const Entity*>(GetNetworkManager().GetObject(person));
}

// id is filled in even when the answer is false. Without a uid lookup nobody is identified.
bool WorldCharacterRecords::Identify(const Entity& person, NetworkId& id, std::string& uid) {
  id = person.GetNetworkId();
  return !id.IsNull() && uids_ && uids_(id, uid);
}

bool WorldCharacterRecords::WriteAlive(const NetworkId& person, int32_t queueTime,
                                       ValuePackWriter& out) {
  const Entity* const entity = Find(person);
  // A cast from null gives null, so a missing person and an entity that keeps no character record
  // are both refused by the one test below.
  const auto* const record = dynamic_cast<const ICharacterRecord*>(entity);
  if (record == nullptr) return false;
  const size_t nameLength = MakeCharacterRecordHeader(*entity).typeName.GetLength();
  // A record without a type could never be loaded again.
  if (nameLength == 0 || nameLength > static_cast<size_t>(kMaxCharacterTypeNameBytes)) return false;
  // Nothing is written before this point, so the refusals above leave out untouched.
  record->WriteStorageHeader(out, queueTime);
  record->WriteStorage(out);
  // The unit block goes last because CreateCharacter looks for it where LoadStorage stopped
  // reading.
  if (const auto* const person = dynamic_cast<const Person*>(entity)) {
    WriteCharacterUnitRecord(StoredUnitOf(*person), out);
  }
  return !out.Failed();
}

// Any entity will do here, with or without a character record of its own, since only its id and
// position are stored.
bool WorldCharacterRecords::WriteDead(const NetworkId& person, ValuePackWriter& out) {
  const Entity* const entity = Find(person);
  if (entity == nullptr) return false;
  const Vector3 position = MakeCharacterRecordHeader(*entity).position;
  out.WriteRawInt32(person.creator);
  out.WriteRawInt32(static_cast<int32_t>(person.id));
  for (int i = 0; i < 3; ++i) out.WriteRawFloat(position[i]);
  return !out.Failed();
}

int32_t WorldCharacterRecords::CreateCharacter(const CharacterAnswer& answer,
                                               std::span<const uint8_t> state, int32_t player,
                                               NetworkId& character, std::string& failureLine) {
  ILoadedCharacterBodies& bodies = bodies_ != nullptr ? *bodies_ : TheLoadedCharacterBodies();
  // An empty type name is never passed to Create; it fails like an unknown type.
  Entity* const body = answer.text.empty() ? nullptr : bodies.Create(answer.text);
  if (body == nullptr || !bodies.IsSurvivor(*body)) {
    // Until Enter is called the body belongs to this load, so each failing path that has one must
    // discard it.
    if (body != nullptr) bodies.Discard(*body);
    failureLine = "dbServerLoadCharacter: cannot create character of type " + answer.text +
                  " for player " + std::to_string(player);
    return character_poll::kFailed;
  }
  const Matrix4 transform = StoredTransform(answer);
  // Built from the checked transform and not from the raw answer, so the body loads with the same
  // facing it is later placed with.
  CharacterRecordHeader header;
  header.position = transform.position;
  header.direction = transform.orientation.Direction();
  header.up = transform.orientation.Up();
  header.typeName = answer.text.c_str();
  auto* const record = dynamic_cast<ICharacterRecord*>(body);
  ValuePackReader in(state.data(), state.size());
  // state holds only what follows the header, which is why the header is handed over separately.
  // The same reader then continues with the unit block.
  if (record == nullptr || !record->LoadStorage(in, &header)) {
    bodies.Discard(*body);
    failureLine = "dbServerLoadCharacter: cannot load state of character for player " +
                  std::to_string(player);
    return character_poll::kFailed;
  }
  // The unit's block is the player's identity, not the body: a bad one is
  // told and the unit keeps the identity it chose, as an old record's does.
  if (auto* const person = dynamic_cast<Person*>(body)) {
    StoredCharacterUnit unit;
    std::string why;
    switch (ReadCharacterUnitRecord(in, unit, why)) {
      case CharacterUnitRead::kRead: ApplyStoredUnit(*person, unit); break;
      case CharacterUnitRead::kBad:
        LstF("dbServerLoadCharacter: unit record of player %d ignored, %s", player, why.c_str());
        break;
      case CharacterUnitRead::kAbsent: break;
    }
  }
  // Entering comes after every step that can reject the record, so a failed load puts no body in
  // the world and leaves character unset.
  character = bodies.Enter(*body, transform);
  return character_poll::kReady;
}

/*
 * Answers what tasks and diaries ask about a person by narrowing the given object to Person first,
 * so null and other objects get an empty answer instead of an error.
 */
#include "missions/world_mission_persons.h"

#include "entities/person.h"
#include "missions/tasks/identity.h"
#include "world/game_globals.h"

namespace world_mission_persons {
namespace {

// The kind test is what makes the static_cast valid; without it any object would be read as a
// Person.
const Person* AsPerson(const Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Person) ? static_cast<const Person*>(object)
                                                                          : nullptr;
}

}  // namespace
}  // namespace world_mission_persons

Identity* WorldMissionPersons::IdentityOf(const Object* object) const {
  const Person* const person = world_mission_persons::AsPerson(object);
  // A person's slot holds whatever the installed factory made; only the
  // missions layer's identity answers here.
  return person != nullptr ? dynamic_cast<Identity*>(person->GetIdentity()) : nullptr;
}

RString WorldMissionPersons::PersonName(const Object* object) const {
  const Person* const person = world_mission_persons::AsPerson(object);
  return person != nullptr ? RString(person->GetPersonName().c_str()) : RString("");
}

bool WorldMissionPersons::HasAIUnit(const Object* object) const {
  const Person* const person = world_mission_persons::AsPerson(object);
  // Two links may be missing, the brain and its unit, and either one gives false.
  const PersonBrain* const brain = person != nullptr ? person->Brain() : nullptr;
  return brain != nullptr && brain->Unit() != nullptr;
}

std::tm WorldMissionPersons::CurrentDate() const {
  // Zeroed first, so a field the clock does not write reads as 0.
  std::tm date{};
  TheGameGlobals().dateClock.GetTm(date);
  return date;
}

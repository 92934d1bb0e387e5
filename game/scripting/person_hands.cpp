#include "game/scripting/person_hands.h"

#include "entities/entity_events.h"
#include "entities/person.h"
#include "network/messages/network_object.h"

namespace game {

namespace person_hands {

// A script condition of the asking object about the other: only an
// explicit false refuses; a class without the method allows.
bool ConditionAllows(zrn::Instance& asked, const char* method, zrn::Instance* about) {
  const zrn::Class* const cls = asked.GetClass();
  const int32_t index = cls != nullptr ? cls->FindFunctionIndex(method) : -1;
  if (index < 0) return true;
  const zrn::Variable* const answer = asked.CallByIndex(index, {about});
  return answer == nullptr || answer->value.i != 0;
}

bool ConditionsAllow(Person& person, const char* personMethod, EntityAI& item,
                     const char* itemMethod) {
  return ConditionAllows(person, personMethod, &item) && ConditionAllows(item, itemMethod, &person);
}

}  // namespace person_hands

bool PersonHands::CanAddEntityInHands(Person& person, EntityAI* item) {
  if (item == nullptr) return false;
  const NetworkObject* const locked = person.LockedInHands();
  if (locked != nullptr && locked != item) return false;
  if (person.GetEntityInHands() != nullptr && person.GetEntityTakenToHands() != nullptr)
    return false;
  if (!item->IsKindOf(NetworkObjectKind::InventoryItem)) return false;
  return person_hands::ConditionsAllow(person, "ConditionIntoHandsEntityAI", *item,
                                       "ConditionIntoHands");
}

bool PersonHands::CanRemoveEntityInHands(Person& person, EntityAI*, bool) {
  if (person.LockedInHands() != nullptr) return false;
  EntityAI* const held = person.GetEntityInHands();
  if (held == nullptr) return false;
  return person_hands::ConditionsAllow(person, "ConditionOutOfHandsEntityAI", *held,
                                       "ConditionOutOfHands");
}

void PersonHands::RemoveEntityInHands(Person& person, EntityAI* item) {
  person.RaiseEvent(EntityEventTypeFromName("ItemOutOfHands"));
  if (item != nullptr && item == person.GetEntityInHands()) person.DropHandsLinks();
}

}  // namespace game

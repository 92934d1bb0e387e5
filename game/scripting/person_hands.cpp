#include "game/scripting/person_hands.h"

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
  return person.CanAddEntityInHands(item);
}

bool PersonHands::CanRemoveEntityInHands(Person& person, EntityAI*, bool) {
  return person.CanRemoveEntityInHands();
}

void PersonHands::RemoveEntityInHands(Person& person, EntityAI* item) {
  person.RemoveEntityInHands(item);
}

bool ScriptedHandsInventory::IsInventoryItem(const EntityAI& entity) const {
  return entity.IsKindOf(NetworkObjectKind::InventoryItem);
}

bool ScriptedHandsInventory::ConditionsAllowIntoHands(Person& person, EntityAI& entity) const {
  return person_hands::ConditionsAllow(person, "ConditionIntoHandsEntityAI", entity,
                                       "ConditionIntoHands");
}

bool ScriptedHandsInventory::ConditionsAllowOutOfHands(Person& person, EntityAI& entity) const {
  return person_hands::ConditionsAllow(person, "ConditionOutOfHandsEntityAI", entity,
                                       "ConditionOutOfHands");
}

}  // namespace game

/*
 * Turns a play request for a networked person into a move on its character, or into a result code
 * saying why not. The name is checked before the life state, so a dead character asked for an
 * unknown action gives kUnknownAction, not kNotAlive.
 */
#include "game/characters/actions/man_person_actions.h"

#include "entities/person.h"
#include "game/characters/man/man.h"
#include "network/messages/network_object.h"
#include "objects/object_link.h"

PersonActionResult ManPersonActions::PlayRequested(NetworkObject& person, const char* name, int32_t function,
                                                   bool flag) {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return PersonActionResult::kNoCharacter;
  Man* const man = dynamic_cast<Man*>(NetworkObjectToObject(&person));
  if (man == nullptr) return PersonActionResult::kNoCharacter;
  const MovesTypeMan* const moves = man->Type().moveType.Get();
  // A negative id means the moves don't know the name. The null test must precede the lookup.
  if (moves == nullptr || name == nullptr || moves->GetActionId(name) < 0) return PersonActionResult::kUnknownAction;
  const PersonBrain* const brain = man->Brain();
  const bool alive = brain != nullptr && (brain->lifeState == static_cast<int32_t>(LifeState::Alive) ||
                                          brain->lifeState == static_cast<int32_t>(LifeState::Asleep));
  if (!alive) return PersonActionResult::kNotAlive;
  man->PlayRequestedActionWithContext(RString(name), function, flag);
  // The other machines learn of the new move with the next update.
  man->MarkNetworkDirty(NMCUpdateGeneric);
  return PersonActionResult::kPlayed;
}

void InstallManPersonActions() {
  // Static storage keeps the object alive after this function returns, since InstallPersonActions
  // is handed its address.
  static ManPersonActions actions;
  InstallPersonActions(&actions);
}

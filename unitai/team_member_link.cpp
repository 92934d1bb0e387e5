/*
 * Stores a member as either a weak team link or a link to its person, and turns it back into a
 * member on demand. To fills at most one of the two links, and Resolve tries the team first.
 */
#include "unitai/team_member_link.h"

#include "entities/person.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team.h"
#include "unitai/ai_team_member.h"
#include "unitai/unit_crew_brains.h"

TeamMemberLink TeamMemberLink::To(AITeamMember* member) {
  TeamMemberLink link;
  if (member == nullptr) return link;
  if (AITeam* const team = member->GetTeam()) {
    link.team_ = team;
  } else {
    link.person_ = ObjectLink(member->GetPerson());
  }
  return link;
}

AITeamMember* TeamMemberLink::Resolve() const {
  if (AITeam* const linked = team_.Get()) return linked;
  Object* const object = person_.Get();
  // An object link can hold other kinds of object, so the kind is checked before the cast to
  // Person.
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  AIBrain* const unit = UnitOfPerson(static_cast<const Person&>(*object));
  return unit != nullptr ? unit->GetTeamMember() : nullptr;
}

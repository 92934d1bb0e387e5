#pragma once
// A link to an AI team member that never keeps it alive: an agent is
// linked through its person, a team weakly, so a member that is gone
// resolves to null.

#include "core/links/llink.h"
#include "objects/object_link.h"

class AITeam;
class AITeamMember;
class Object;

class TeamMemberLink {
 public:
  TeamMemberLink() = default;
  static TeamMemberLink To(AITeamMember* member);

  // The member, or null once it (or its person) is gone.
  AITeamMember* Resolve() const;
  // The agent's person; null for a team or none.
  Object* PersonObject() const { return person_.Get(); }

 private:
  ObjectLink person_{static_cast<Object*>(nullptr)};
  LLink<AITeam> team_;
};

/*
 * Keeps a team's members as links and works on what those links resolve to: adding and removing
 * compare addresses, while listing drops the links that no longer resolve.
 */
#include "unitai/ai_team.h"

#include <algorithm>

#include "config/param_archive.h"
#include "entities/person.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

RString AITeam::GetDebugText() const { return RString::Concat("Team ", name_.CStr()); }

LSError AITeam::SaveRef(ParamArchive& archive) const {
  RString kind = "Team";
  return archive.SerializeString("teamMemberType", kind, 1);
}

bool AITeam::AddMember(AITeamMember& member) {
  // Only members still there are compared, so a link whose member is gone is no duplicate; it
  // stays in members_, which may therefore be longer than this list.
  const std::vector<AITeamMember*> present = Members();
  if (std::find(present.begin(), present.end(), &member) != present.end()) return false;
  members_.push_back(TeamMemberLink::To(&member));
  return true;
}

bool AITeam::RemoveMember(const AITeamMember& member) {
  const auto found = std::find_if(members_.begin(), members_.end(),
                                  [&member](const TeamMemberLink& link) { return link.Resolve() == &member; });
  if (found == members_.end()) return false;
  members_.erase(found);
  return true;
}

std::vector<AITeamMember*> AITeam::Members() const {
  std::vector<AITeamMember*> live;
  live.reserve(members_.size());
  for (const TeamMemberLink& link : members_) {
    if (AITeamMember* const member = link.Resolve()) live.push_back(member);
  }
  return live;
}

#pragma once
// A team of AI members: agents and other teams in the order they joined,
// a leader (who need not be one of them), and the name, type and formation
// scripts give it. The team only links to its members and its leader: an
// agent through its person, a team weakly, so a member that is gone reads
// as absent and no two teams keep each other alive. Whoever makes a team
// owns it and steps its tasks (SimulateTasks), whose machines see the
// team's own variables.

#include <vector>

#include "core/links/llink.h"
#include "core/strings/rstring.h"
#include "exprscript/game_var_space.h"
#include "unitai/ai_team_member.h"
#include "unitai/team_member_link.h"

class AITeam final : public AITeamMember, public RemoveLLinks {
 public:
  AITeam(const RString& name, const RString& type) : name_(name), type_(type) {}

  AIBrain* GetBrain() override { return nullptr; }
  Person* GetPerson() const override { return nullptr; }
  AITeam* GetTeam() override { return this; }
  // The team's own script variables, which its tasks' machines see.
  GameVarSpace* GetVars() const override { return &vars_; }
  RString GetDebugText() const override;
  // "teamMemberType" "Team": no saved game brings teams back.
  LSError SaveRef(ParamArchive& archive) const override;

  // False when the member is in the list already.
  bool AddMember(AITeamMember& member);
  // False when the member is not in the list.
  bool RemoveMember(const AITeamMember& member);
  // The members still there, in the order they joined.
  std::vector<AITeamMember*> Members() const;
  // Null for none or one that is gone.
  AITeamMember* Leader() const { return leader_.Resolve(); }
  void SetLeader(AITeamMember* leader) { leader_ = TeamMemberLink::To(leader); }

  const RString& Name() const { return name_; }
  const RString& Type() const { return type_; }
  const RString& Formation() const { return formation_; }
  void SetFormation(const RString& formation) { formation_ = formation; }

 private:
  std::vector<TeamMemberLink> members_;
  TeamMemberLink leader_;
  mutable GameVarSpace vars_;
  RString name_;
  RString type_;
  RString formation_;
};

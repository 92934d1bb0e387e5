#include "unitai/ai_team_member.h"

#include <strings.h>

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "objects/object_references.h"
#include "unitai/ai_brain.h"

namespace ai_team_member {
namespace {

constexpr const char* kAgentKind = "Agent";

RString TextVariable(const GameVarSpace* vars, const char* name) {
  GameValue value;
  if (vars == nullptr || !vars->VarGet(name, value)) return RString();
  const RString* const text = value.GetStringText();
  return text != nullptr ? *text : RString();
}

}  // namespace
}  // namespace ai_team_member

GameVarSpace* AITeamMember::GetVars() const {
  Person* const person = GetPerson();
  return person != nullptr ? &person->Variables() : nullptr;
}

RString AITeamMember::GetCallSign() const { return ai_team_member::TextVariable(GetVars(), "callSign"); }

RString AITeamMember::GetCallSignShort() const {
  return ai_team_member::TextVariable(GetVars(), "callSignShort");
}

LSError AITeamMember::SerializeMember(ParamArchive& archive) {
  if (const LSError e = archive.SerializeInt("nextTaskId", nextTaskId_, 1); e != LSOK) return e;
  if (archive.IsSaving() ? resources_.Size() > 0 : archive.GetPass() == 1) {
    if (archive.IsLoading()) resources_.Clear();
    if (archive.IsSaving() || archive.Exists("Resources")) {
      if (const LSError e = archive.SerializeStringArray("Resources", resources_, 1); e != LSOK) return e;
    }
  }
  return archive.SerializeBool("fromEditor", fromEditor_, 1);
}

LSError AITeamMember::SaveRef(ParamArchive& archive) const {
  RString kind = ai_team_member::kAgentKind;
  if (const LSError e = archive.SerializeString("teamMemberType", kind, 1); e != LSOK) return e;
  int64_t id = 0;
  if (Person* const person = GetPerson()) id = person->GetObjectIdValue();
  // Written even as the null id: a reader tells "no person" from "no entry".
  return archive.SerializeInt64("oid", id, 1);
}

AITeamMember* LoadTeamMemberRef(ParamArchive& archive) {
  if (!archive.Exists("teamMemberType")) return nullptr;
  RString kind;
  if (archive.SerializeString("teamMemberType", kind, 1) != LSOK) return nullptr;
  if (strcasecmp(kind.CStr(), ai_team_member::kAgentKind) != 0) return nullptr;
  Object* const object = ParamArchiveLoadEntityRef(archive);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  AIBrain* const unit = brain != nullptr ? brain->Unit() : nullptr;
  return unit != nullptr ? unit->GetTeamMember() : nullptr;
}

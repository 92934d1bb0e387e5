#pragma once
// The AI unit as a member of a team: the count its tasks are numbered
// from, the resource names it keeps for other layers, whether the mission
// editor placed it, and the saved references other objects hold to it.
// The agent (ai_agent.h) is the member of every person; no team objects
// exist on their own.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class AIBrain;
class GameVarSpace;
class ParamArchive;
class Person;

class AITeamMember {
 public:
  AITeamMember() = default;
  AITeamMember(const AITeamMember&) = delete;
  AITeamMember& operator=(const AITeamMember&) = delete;
  virtual ~AITeamMember() = default;

  virtual AIBrain* GetBrain() = 0;
  virtual Person* GetPerson() const = 0;
  // The person's script variables; null without a person.
  GameVarSpace* GetVars() const;
  // The text of the script variable "callSign" / "callSignShort" the radio
  // names the unit by; empty without a person, the variable or a text.
  RString GetCallSign() const;
  RString GetCallSignShort() const;

  int32_t NextTaskId() const { return nextTaskId_; }
  // The id the next task gets; the count only grows.
  int32_t TakeTaskId() { return nextTaskId_++; }
  const AutoArray<RString>& Resources() const { return resources_; }
  void SetResources(const AutoArray<RString>& resources) { resources_ = resources; }
  bool FromEditor() const { return fromEditor_; }
  void SetFromEditor(bool fromEditor) { fromEditor_ = fromEditor; }

  // "nextTaskId" and "fromEditor" (both required), "Resources".
  LSError SerializeMember(ParamArchive& archive);
  // "teamMemberType" "Agent" and the person's "oid" (the null id without
  // a person).
  LSError SaveRef(ParamArchive& archive) const;

 private:
  int32_t nextTaskId_ = 0;
  AutoArray<RString> resources_;
  bool fromEditor_ = false;
};

// The member a saved reference names: "Agent" (case ignored) is the brain
// of the person under "oid"; "Team", any other kind, a missing kind or a
// person without a unit give null.
AITeamMember* LoadTeamMemberRef(ParamArchive& archive);

/*
 * Implements the script commands on AI teams, agents and their tasks by wrapping each AITeamMember
 * in a script handle. A command turns its argument back into the member through that handle, acts
 * on it, and wraps any member it returns the same way. A value that holds no suitable member makes
 * a command return an empty or null result, or do nothing, rather than fail. The AITeamMemberTasks
 * overrides serve the handles and tasks of this layer and pass other ones to the ScriptAITasks
 * base, so both kinds can be in use together.
 */
#include "bindings/commands/handlers/ai_team_commands.h"

#include <strings.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/ai_names.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "exprscript/call_stack_items.h"
#include "bindings/commands/handlers/unit_brains.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/vm_context.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_brain.h"
#include "objects/object_type.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/ai_task_orders.h"
#include "unitai/fsm/ai_task_type.h"
#include "unitai/unit_crew_brains.h"
#include "unitai/unit_states.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace ai_team_commands {
namespace {

// These two limits end the member walk: the first bounds how many teams may be open inside one
// another, the second how many members are stepped over in total, whether or not they are
// collected.
constexpr int kMaxTeamDepth = 64;
constexpr size_t kMaxWalkedMembers = 10000;
// Sides 0 to this number can have a faction name; FactionOf answers an empty string for others.
constexpr int32_t kLastNamedSide = 3;

// The handle a TEAM_MEMBER value refers to: made for a member on first use
// and owned by it, so it goes with the member and every value of it then
// reads as the null member.
class AITeamMemberHandle final : public ScriptTeamMember {
 public:
  explicit AITeamMemberHandle(AITeamMember& member) : member_(member) {}
  AITeamMember& Member() const { return member_; }
  RString GetDebugText() const override { return member_.GetDebugText(); }
  LSError Serialize(ParamArchive& archive) override { return member_.SaveRef(archive); }
  GameVarSpace* Variables() override { return member_.GetVars(); }

 private:
  AITeamMember& member_;
};

// Null both for a value without a member and for a member that is a single agent, so callers need
// just one test before treating the value as a team.
AITeam* TeamOf(const GameValue& value) {
  AITeamMember* const member = GameValueToAITeamMember(value);
  return member != nullptr ? member->GetTeam() : nullptr;
}

// Teams are ruled out before the brain is asked for, so the agent commands do nothing on a team. A
// null member is accepted and gives null.
AIBrain* AgentBrainOf(AITeamMember* member) {
  if (member == nullptr || member->GetTeam() != nullptr) return nullptr;
  return member->GetBrain();
}

GameValue NullMember() { return GameValueFromAITeamMember(nullptr); }

// Every element a STRING; the first that is not is reported and false.
bool AllStrings(GameState& state, const GameArrayType& names) {
  for (const GameValue& name : names) {
    if (!CheckType(state, name, GameString)) return false;
  }
  return true;
}

// Chooses what the walk collects, not where it goes: with kAgents the nested teams are still
// entered, they are just not added themselves.
enum class Walked { kAll, kAgents, kTeams };

// Depth first in member order, each team before its own members; without
// recursion, and bounded in depth and count (a team may hold itself).
GameArrayType CollectMembers(AITeam& root, Walked which, const char* command) {
  struct Level {
    std::vector<AITeamMember*> members;
    size_t next = 0;
  };
  GameArrayType found;
  std::vector<Level> stack;
  stack.push_back({root.Members(), 0});
  size_t walked = 0;
  bool cut = false;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.members.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before a nested team is pushed, so this level resumes after that team
    // once it is popped. The push may also move the stack's storage, so the level reference must
    // not be used after it.
    AITeamMember* const member = level.members[level.next++];
    // Counts members the filter skips too, because a team that holds itself twice doubles the work
    // at each level and the depth limit alone would not stop that soon enough. The 10,000th member
    // is still handled; the next one ends the walk.
    if (++walked > kMaxWalkedMembers) {
      cut = true;
      break;
    }
    if (AITeam* const team = member->GetTeam()) {
      if (which != Walked::kAgents) found.Add(GameValueFromAITeamMember(team));
      // The team itself has been collected by now if wanted; just its members are left out. The
      // walk goes on with the rest of this level, unlike at the count limit.
      if (static_cast<int>(stack.size()) >= kMaxTeamDepth) {
        cut = true;
        continue;
      }
      stack.push_back({team->Members(), 0});
    } else if (which != Walked::kTeams) {
      found.Add(GameValueFromAITeamMember(member));
    }
  }
  if (cut) {
    LstF("%s: team %s holds more than %d levels or %zu members; the rest is left out", command,
         root.Name().CStr(), kMaxTeamDepth, kMaxWalkedMembers);
  }
  return found;
}

// Does not run the code itself: it pushes a call stack item that does so once the command has
// returned. The member list is complete before that, so code that adds or removes team members
// does not change which ones it is run for. Without a team or a running VM nothing is pushed.
GameValue ForEachIn(GameState* state, const GameValue& code, const GameValue& teamValue, Walked which,
                    const char* command) {
  AITeam* const team = TeamOf(teamValue);
  VMContext* const vm = state->CurrentVM();
  if (team == nullptr || vm == nullptr) return {};
  GameArrayType members = CollectMembers(*team, which, command);
  Ref<CallStackItemArrayForEach> item = new CallStackItemArrayForEach(
      CallStackItem::RunningOrigin(*vm), vm->StackDepth() - 2, code, GameValue(std::move(members)));
  vm->PushItem(Ref<CallStackItem>(item.Get()));
  return {};
}

// Shared by DisableUnitAI and EnableUnitAI, which differ in the flag alone. A unit without a
// commanding brain is ignored.
GameValue SwitchSection(const GameValue& unit, const GameValue& section, bool disabled) {
  if (AIBrain* const brain = CommandingUnitOf(GameValueToWorldEntityAI(unit))) {
    brain->SetDisabledAIByName(section.GetString().CStr(), disabled);
  }
  return {};
}

// Null when the value holds no object, when the object is not a light AI character, or when that
// character has no agent.
ILightAIAgent* LightAgentOf(const GameValue& unit) {
  LightAI* const character = CastToLightAICharacter(GameValueToWorldObject(unit));
  return character != nullptr ? character->Agent() : nullptr;
}

}  // namespace
}  // namespace ai_team_commands

using ai_team_commands::AITeamMemberHandle;

// Returns the same handle for a member every time, creating it at the first request.
// TeamMemberEqual relies on this, as it compares handle addresses. A null member becomes a typed
// null, so scripts still receive a team member value.
GameValue GameValueFromAITeamMember(AITeamMember* member) {
  if (member == nullptr) return GameValueExt(static_cast<ScriptTeamMember*>(nullptr));
  // Only this layer sets the handle, always of this one class.
  auto* handle = static_cast<AITeamMemberHandle*>(member->ScriptHandle());
  if (handle == nullptr) {
    handle = new AITeamMemberHandle(*member);
    member->SetScriptHandle(handle);
  }
  return GameValueExt(static_cast<ScriptTeamMember*>(handle));
}

// Claims the handles made here and offers all others to the previous converter, so several layers
// can be chained. Null means that none of them knew the member.
ScriptTeamMember* AITeamMemberValues::AsAITeamMember(ScriptTeamMember& member) {
  if (dynamic_cast<AITeamMemberHandle*>(&member) != nullptr) return &member;
  return previous_ != nullptr ? previous_->AsAITeamMember(member) : nullptr;
}

namespace ai_team_commands {

// Null marks a handle of some other class, which the task methods below take as the sign to call
// their base. The const applies to the handle alone: the member returned can be changed.
AITeamMember* MemberOfHandle(const ScriptTeamMember& member) {
  const auto* const handle = dynamic_cast<const AITeamMemberHandle*>(&member);
  return handle != nullptr ? &handle->Member() : nullptr;
}

}  // namespace ai_team_commands

int AITeamMemberTasks::RegisterTaskType(ScriptTeamMember& member, const char* name) {
  AITeamMember* const unit = ai_team_commands::MemberOfHandle(member);
  if (unit == nullptr) return ScriptAITasks::RegisterTaskType(member, name);
  Ref<AITaskType> type = AITaskTypeBank::Find(name);
  // A name the bank does not know gives -1 and leaves the unit's list of types as it was.
  if (type.IsNull()) return -1;
  return unit->RegisterTaskType({std::move(type), 0});
}

bool AITeamMemberTasks::UnregisterTaskType(ScriptTeamMember& member, const char* name) {
  AITeamMember* const unit = ai_team_commands::MemberOfHandle(member);
  return unit != nullptr ? unit->UnregisterTaskType(name) : ScriptAITasks::UnregisterTaskType(member, name);
}

bool AITeamMemberTasks::HasTaskType(const ScriptTeamMember& member, const char* name) const {
  const AITeamMember* const unit = ai_team_commands::MemberOfHandle(member);
  return unit != nullptr ? unit->FindTaskType(name) != nullptr : ScriptAITasks::HasTaskType(member, name);
}

std::vector<RString> AITeamMemberTasks::RegisteredTaskTypes(const ScriptTeamMember& member) const {
  const AITeamMember* const unit = ai_team_commands::MemberOfHandle(member);
  if (unit == nullptr) return ScriptAITasks::RegisteredTaskTypes(member);
  std::vector<RString> names;
  for (const AITeamMember::TaskTypeEntry& entry : unit->TaskTypes()) {
    // Entries without a type are passed over, so the result can be shorter than the unit's own
    // list.
    if (!entry.type.IsNull()) names.push_back(entry.type->GetName());
  }
  return names;
}

namespace ai_team_commands {
namespace {

// Fills the order by position, so the sequence here must follow the field order of AITaskOrder; a
// new or moved field there needs the same change here.
AITaskOrder UnitOrderOf(const ScriptTaskOrder& order) {
  return AITaskOrder{order.type, order.parent, order.priority, order.variables, order.params};
}

// Compares the address of the class name, not its text, and that match is what makes the static
// cast valid. The const is cast away so that the reading and the changing methods can share this
// one test.
AITask* AITaskOf(const Task& task) {
  if (task.GetClassName() != &AITask::kClassName) return nullptr;
  return static_cast<AITask*>(const_cast<Task*>(&task));
}

}  // namespace
}  // namespace ai_team_commands

// A handle of this layer is enough for true; it is not asked whether its member is a team or has a
// brain.
bool AITeamMemberTasks::HasAgent(const ScriptTeamMember& member) const {
  return ai_team_commands::MemberOfHandle(member) != nullptr || ScriptAITasks::HasAgent(member);
}

Task* AITeamMemberTasks::CreateTask(ScriptTeamMember& owner, const ScriptTaskOrder& order) {
  AITeamMember* const unit = ai_team_commands::MemberOfHandle(owner);
  if (unit == nullptr) return ScriptAITasks::CreateTask(owner, order);
  return CreateMemberTask(*unit, ai_team_commands::UnitOrderOf(order));
}

Task* AITeamMemberTasks::SendTask(ScriptTeamMember& sender, ScriptTeamMember& receiver, const ScriptTaskOrder& order) {
  AITeamMember* const from = ai_team_commands::MemberOfHandle(sender);
  AITeamMember* const to = ai_team_commands::MemberOfHandle(receiver);
  // Both ends have to be members of this layer. If just one is, the base receives the whole
  // request with the original handles.
  if (from == nullptr || to == nullptr) return ScriptAITasks::SendTask(sender, receiver, order);
  return SendMemberTask(*from, *to, ai_team_commands::UnitOrderOf(order));
}

// Leaves out completed tasks. The pointers carry no reference of their own, so they are good only
// as long as something else, such as the unit's list, holds the tasks.
std::vector<Task*> AITeamMemberTasks::CurrentTasks(const ScriptTeamMember& member) const {
  const AITeamMember* const unit = ai_team_commands::MemberOfHandle(member);
  if (unit == nullptr) return ScriptAITasks::CurrentTasks(member);
  std::vector<Task*> tasks;
  for (const Ref<AITask>& task : unit->Tasks()) {
    if (!task->IsCompleted()) tasks.push_back(task.Get());
  }
  return tasks;
}

bool AITeamMemberTasks::SendTaskResult(Task& task, int32_t state, const GameValue& result, const RString& sentence) {
  AITask* const aiTask = ai_team_commands::AITaskOf(task);
  if (aiTask == nullptr) return ScriptAITasks::SendTaskResult(task, state, result, sentence);
  return SendMemberTaskResult(*aiTask, state, result, sentence);
}

bool AITeamMemberTasks::TaskVariable(const Task& task, const char* name, GameValue& value) const {
  const AITask* const aiTask = ai_team_commands::AITaskOf(task);
  // Two refusals with different results: a task of another class or without an FSM goes to the
  // base, while one whose FSM can't be evaluated now answers false and leaves value untouched.
  if (aiTask == nullptr || aiTask->GetFSM() == nullptr) return ScriptAITasks::TaskVariable(task, name, value);
  if (!aiTask->CanEvaluate()) return false;
  // The lookup uses the lower-case form, so "MyVar" and "myvar" read the same variable. A null
  // name is looked up as an empty string.
  RString lower(name != nullptr ? name : "");
  lower.Lower();
  return aiTask->GetFSM()->Variables().VarGet(lower.CStr(), value);
}

bool AITeamMemberTasks::SetTaskVariable(Task& task, const char* name, const GameValue& value) {
  AITask* const aiTask = ai_team_commands::AITaskOf(task);
  if (aiTask == nullptr || aiTask->GetFSM() == nullptr) return ScriptAITasks::SetTaskVariable(task, name, value);
  if (!aiTask->CanEvaluate()) return false;
  aiTask->GetFSM()->SetVariable(name, value);
  return true;
}

// The way back from GameValueFromAITeamMember, used by nearly all commands below. A null value and
// a handle of another class both give nullptr, so callers can't tell them apart.
AITeamMember* GameValueToAITeamMember(const GameValue& value) {
  const auto* const handle = dynamic_cast<const AITeamMemberHandle*>(GameValueToTeamMember(value));
  return handle != nullptr ? &handle->Member() : nullptr;
}

GameValue TeamMemberNull(GameState*) { return ai_team_commands::NullMember(); }

// Collects the team members of all persons found in the five vehicle lists named below. Persons
// without a unit, or whose unit has no team member, are left out. With no World the result is an
// empty array, not an empty value.
GameValue AgentsOfWorld(GameState*) {
  GameArrayType agents;
  const World* const world = GetWorld();
  if (world == nullptr) return GameValue(std::move(agents));
  constexpr uint32_t kLists = World::kFastVehicles | World::kVehicles | World::kSlowVehicles |
                              World::kVerySlowVehicles | World::kOutVehicles;
  world->ForEachEntity(kLists, [&agents](Entity& entity) {
    // This test has to come before the cast to Person, which checks nothing itself.
    if (!entity.IsKindOf(NetworkObjectKind::Person)) return;
    AIBrain* const unit = UnitOfPerson(static_cast<Person&>(entity));
    if (unit != nullptr && unit->GetTeamMember() != nullptr) agents.Add(GameValueFromAITeamMember(unit->GetTeamMember()));
  });
  return GameValue(std::move(agents));
}

// Whatever is missing on the way (entity, person, unit or team member), the script receives the
// null member, which TeamMemberEqual reports as equal to nothing.
GameValue TeamMemberOf(GameState*, const GameValue& person) {
  EntityAI* const entity = GameValueToWorldEntityAI(person);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return ai_team_commands::NullMember();
  AIBrain* const unit = UnitOfPerson(static_cast<Person&>(*entity));
  return GameValueFromAITeamMember(unit != nullptr ? unit->GetTeamMember() : nullptr);
}

GameValue AgentPerson(GameState*, const GameValue& member) {
  AIBrain* const brain = ai_team_commands::AgentBrainOf(GameValueToAITeamMember(member));
  return GameValueFromWorldObject(brain != nullptr ? brain->GetPerson() : nullptr);
}

GameValue IsAgent(GameState*, const GameValue& member) {
  return GameValue(ai_team_commands::AgentBrainOf(GameValueToAITeamMember(member)) != nullptr);
}

// Lists the direct members alone: a nested team appears as one entry and is not opened, unlike in
// the forEachMember commands. A value that is not a team gives an empty array.
GameValue TeamMembers(GameState*, const GameValue& team) {
  GameArrayType members;
  if (AITeam* const found = ai_team_commands::TeamOf(team)) {
    for (AITeamMember* const member : found->Members()) members.Add(GameValueFromAITeamMember(member));
  }
  return GameValue(std::move(members));
}

GameValue TeamLeader(GameState*, const GameValue& team) {
  AITeam* const found = ai_team_commands::TeamOf(team);
  return GameValueFromAITeamMember(found != nullptr ? found->Leader() : nullptr);
}

GameValue TeamName(GameState*, const GameValue& team) {
  AITeam* const found = ai_team_commands::TeamOf(team);
  return GameValue(found != nullptr ? found->Name() : RString(""));
}

GameValue TeamType(GameState*, const GameValue& team) {
  AITeam* const found = ai_team_commands::TeamOf(team);
  return GameValue(found != nullptr ? found->Type() : RString(""));
}

GameValue TeamFormation(GameState*, const GameValue& team) {
  AITeam* const found = ai_team_commands::TeamOf(team);
  return GameValue(found != nullptr ? found->Formation() : RString(""));
}

GameValue FromEditor(GameState*, const GameValue& member) {
  const AITeamMember* const found = GameValueToAITeamMember(member);
  return GameValue(found != nullptr && found->FromEditor());
}

// A null member gives an empty value, while a member without resources gives an empty array, so a
// script can tell the two apart.
GameValue MemberResources(GameState*, const GameValue& member) {
  const AITeamMember* const found = GameValueToAITeamMember(member);
  if (found == nullptr) return {};
  GameArrayType names;
  for (const RString& name : found->Resources()) names.Add(GameValue(name));
  return GameValue(std::move(names));
}

GameValue MoveToCompleted(GameState*, const GameValue& unit) {
  // No unit tracks its low-level moves yet: a unit that has one never
  // reports one completed.
  return GameValue(DrivingUnitOf(GameValueToWorldEntityAI(unit)) == nullptr);
}

// The name table gives a bit number, not a mask: bit 3 is tested with 1 << 3 = 8. An unknown name
// reads as switched off.
GameValue CheckAIFeature(GameState*, const GameValue& feature) {
  const int32_t bit = GetAIFeatureValue(feature.GetString().CStr());
  if (bit == kAINameNotFound) return GameValue(false);
  return GameValue((TheGameGlobals().aiFeatures & (1 << bit)) != 0);
}

// Looks up the object's class in CfgVehicles and reads its faction. No object or no type gives an
// empty value; any failure after that gives an empty string. Each step hands null on to the next,
// so one test of side covers a missing CfgVehicles, a missing class and a missing entry.
GameValue FactionOf(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  const ObjectType* const type = found != nullptr ? found->GetType() : nullptr;
  if (type == nullptr) return {};
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  const ParamClass* const classes = vehicles.IsValid() ? vehicles->GetClassInterface() : nullptr;
  const ParamEntryPtr entry = classes != nullptr ? classes->FindEntry(type->GetClassName().CStr()) : ParamEntryPtr();
  const ParamClass* const typeClass = entry.IsValid() ? entry->GetClassInterface() : nullptr;
  const ParamEntryPtr side = typeClass != nullptr ? typeClass->FindEntry("side") : ParamEntryPtr();
  if (!side.IsValid() || side->IsClass()) return GameValue(RString(""));
  const int32_t number = side->GetInt();
  // The side decides first: a class with side 4 gets an empty string even if it has a faction
  // entry.
  if (number < 0 || number > ai_team_commands::kLastNamedSide) return GameValue(RString(""));
  // Needs no null test of typeClass, because a valid side can only have come from it.
  const ParamEntryPtr faction = typeClass->FindEntry("faction");
  if (!faction.IsValid() || faction->IsClass()) return GameValue(RString(""));
  return GameValue(faction->GetValueString());
}

// Compares handles, which works because a member has just one. Null equals nothing, not even
// another null, so two null members give false here and true in TeamMemberNotEqual.
GameValue TeamMemberEqual(GameState*, const GameValue& left, const GameValue& right) {
  const ScriptTeamMember* const a = GameValueToTeamMember(left);
  return GameValue(a != nullptr && a == GameValueToTeamMember(right));
}

GameValue TeamMemberNotEqual(GameState* state, const GameValue& left, const GameValue& right) {
  return GameValue(!TeamMemberEqual(state, left, right).GetBool());
}

// Just the team is checked. A leader value without a member is passed on as nullptr, whereas
// AddTeamMember and RemoveTeamMember ignore such a value.
GameValue SetTeamLeader(GameState*, const GameValue& team, const GameValue& leader) {
  if (AITeam* const found = ai_team_commands::TeamOf(team)) found->SetLeader(GameValueToAITeamMember(leader));
  return {};
}

GameValue AddTeamMember(GameState*, const GameValue& team, const GameValue& member) {
  AITeam* const found = ai_team_commands::TeamOf(team);
  AITeamMember* const joining = GameValueToAITeamMember(member);
  if (found != nullptr && joining != nullptr) found->AddMember(*joining);
  return {};
}

GameValue RemoveTeamMember(GameState*, const GameValue& team, const GameValue& member) {
  AITeam* const found = ai_team_commands::TeamOf(team);
  const AITeamMember* const leaving = GameValueToAITeamMember(member);
  if (found != nullptr && leaving != nullptr) found->RemoveMember(*leaving);
  return {};
}

GameValue SetTeamFormation(GameState*, const GameValue& team, const GameValue& formation) {
  if (AITeam* const found = ai_team_commands::TeamOf(team)) found->SetFormation(formation.GetString());
  return {};
}

GameValue SetFromEditor(GameState*, const GameValue& member, const GameValue& flag) {
  if (AITeamMember* const found = GameValueToAITeamMember(member)) found->SetFromEditor(flag.GetBool());
  return {};
}

// Works on a copy and stores it once at the end. All names are checked first, so a single element
// that is not a string means nothing is added. Names already present are added again.
GameValue AddResources(GameState* state, const GameValue& member, const GameValue& names) {
  AITeamMember* const found = GameValueToAITeamMember(member);
  if (found == nullptr) return {};
  const GameArrayType& added = names.GetArray();
  if (!ai_team_commands::AllStrings(*state, added)) return {};
  constexpr int kMaxResources = 1024;
  AutoArray<RString> resources = found->Resources();
  for (const GameValue& name : added) {
    // Tested before each name, so the list fills exactly to the limit: a member with 1022 names
    // that is given 5 takes 2, and the log notes the cut.
    if (resources.Size() >= kMaxResources) {
      LstF("addResources: %s keeps at most %d resource names; the rest is left out", found->GetDebugText().CStr(),
           kMaxResources);
      break;
    }
    resources.Add(name.GetString());
  }
  found->SetResources(resources);
  return {};
}

// Each name given removes at most one entry, so of "a", "b", "a" the list keeps one "a" when "a"
// is given once; giving it twice removes both. As when adding, an element that is not a string
// leaves the member unchanged.
GameValue DeleteResources(GameState* state, const GameValue& member, const GameValue& names) {
  AITeamMember* const found = GameValueToAITeamMember(member);
  if (found == nullptr) return {};
  const GameArrayType& removed = names.GetArray();
  if (!ai_team_commands::AllStrings(*state, removed)) return {};
  AutoArray<RString> resources = found->Resources();
  for (const GameValue& name : removed) {
    const RString text = name.GetString();
    for (int i = 0; i < resources.Size(); ++i) {
      // An exact, case-sensitive comparison. Leaving the loop after the deletion limits it to the
      // first match and avoids going on with an index into a list that has just shrunk.
      if (strcmp(resources[i].CStr(), text.CStr()) == 0) {
        resources.Delete(i);
        break;
      }
    }
  }
  found->SetResources(resources);
  return {};
}

// Affects single agents only; for a team or a null member AgentBrainOf gives null and the mode is
// not even looked up. An unknown mode name changes nothing.
GameValue SetMemberCombatMode(GameState*, const GameValue& member, const GameValue& mode) {
  AIBrain* const brain = ai_team_commands::AgentBrainOf(GameValueToAITeamMember(member));
  if (brain == nullptr) return {};
  const int32_t value = EnumNameTable::GetValue(GetUnitCombatModeNames(), mode.GetString().CStr());
  // "NO CHANGE" (-1) keeps the mode, as its name says.
  if (value == EnumNameTable::kNotFound || value < 0) return {};
  brain->SetCombatMode(value);
  return {};
}

GameValue DisableUnitAI(GameState*, const GameValue& unit, const GameValue& section) {
  return ai_team_commands::SwitchSection(unit, section, true);
}

GameValue EnableUnitAI(GameState*, const GameValue& unit, const GameValue& section) {
  return ai_team_commands::SwitchSection(unit, section, false);
}

GameValue EnableAIFeature(GameState*, const GameValue& feature, const GameValue& on) {
  const int32_t bit = GetAIFeatureValue(feature.GetString().CStr());
  if (bit == kAINameNotFound) return {};
  // A reference, so the assignment below writes the global flags that CheckAIFeature reads.
  int32_t& features = TheGameGlobals().aiFeatures;
  // Changes one bit and keeps the others: from binary 101, switching bit 1 on gives 111, and
  // switching bit 0 off gives 100.
  features = on.GetBool() ? (features | (1 << bit)) : (features & ~(1 << bit));
  return {};
}

// Passes the name on as given, without looking it up here; a value that is not an entity with AI
// is ignored. The two visual noise commands below work the same way.
GameValue SetSpecialAIBehaviour(GameState*, const GameValue& unit, const GameValue& name) {
  if (EntityAI* const entity = GameValueToWorldEntityAI(unit)) entity->SetSpecialAIBehaviour(name.GetString().CStr());
  return {};
}

GameValue AddContinuousVisualNoise(GameState*, const GameValue& unit, const GameValue& name) {
  if (EntityAI* const entity = GameValueToWorldEntityAI(unit)) entity->AddVisualNoise(name.GetString().CStr());
  return {};
}

GameValue RemoveContinuousVisualNoise(GameState*, const GameValue& unit, const GameValue& name) {
  if (EntityAI* const entity = GameValueToWorldEntityAI(unit)) entity->RemoveVisualNoise(name.GetString().CStr());
  return {};
}

// The role check comes first, so when it fails the unit is not even looked up. Objects without a
// light AI agent are ignored; KeepInIdle follows the same steps.
GameValue DoNotAlert(GameState* state, const GameValue& unit, const GameValue& flag) {
  if (!CheckServerRole(*state, "DoNotAlert")) return {};
  if (ILightAIAgent* const agent = ai_team_commands::LightAgentOf(unit)) agent->SetDoNotAlert(flag.GetBool());
  return {};
}

GameValue KeepInIdle(GameState* state, const GameValue& unit, const GameValue& flag) {
  if (!CheckServerRole(*state, "SetKeepInIdle")) return {};
  if (ILightAIAgent* const agent = ai_team_commands::LightAgentOf(unit)) agent->SetKeepInIdle(flag.GetBool());
  return {};
}

GameValue SetHideBehind(GameState* state, const GameValue& unit, const GameValue& record) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::EntityAIFull)) return {};
  const GameArrayType& elements = record.GetArray();
  if (!CheckArraySize(*state, elements, 2)) return {};
  if (elements[0].GetType() == GameObject) {
    Vector3 point;
    if (!CheckType(*state, elements[1], GameArray) || !GetWorldPosFromValue(*state, point, elements[1])) return {};
  }
  LstF("MicroAI: Command setHideBehind not implemented (%s)", entity->GetDebugName());
  return {};
}

// The three commands from here on share ForEachIn and differ in the filter and in the name used
// for the log. This one runs the code for agents and teams alike, a nested team coming right
// before its own members.
GameValue ForEachMember(GameState* state, const GameValue& code, const GameValue& team) {
  return ai_team_commands::ForEachIn(state, code, team, ai_team_commands::Walked::kAll, "forEachMember");
}

GameValue ForEachMemberAgent(GameState* state, const GameValue& code, const GameValue& team) {
  return ai_team_commands::ForEachIn(state, code, team, ai_team_commands::Walked::kAgents, "forEachMemberAgent");
}

GameValue ForEachMemberTeam(GameState* state, const GameValue& code, const GameValue& team) {
  return ai_team_commands::ForEachIn(state, code, team, ai_team_commands::Walked::kTeams, "forEachMemberTeam");
}

/*
 * Owns the AI agents and groups, loads the group templates and AI parameters, and advances
 * everything once per Simulate: first the gameplay module, then the groups, then the group grid.
 * Agents and groups live in two owning lists, while groups, grids and listeners refer to them by
 * plain pointer or reference, so each removal has to clear those references before the object is
 * freed. Listeners hear of a new object once it is in place and of a removed one while it is still
 * whole. Clock, perception, looks and sounds come from the links given at construction, with a
 * fallback where one is absent.
 */
#include "ai/agent/ai_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_built_classes.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_gameplay_module_base.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_group_grid.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/target_looks.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "network/messages/network_object.h"

namespace zrn {
namespace ai_world {

constexpr const char* kSimulateScope = "zrn::AIWorld::Simulate";
constexpr float kDefaultGroupLODDistance = 500.0f;

const char* RegistryName(AiRegistry registry) {
  switch (registry) {
    case AiRegistry::kActivity:
      return "activity";
    case AiRegistry::kBehaviour:
      return "behaviour";
    case AiRegistry::kHighLevelBehaviour:
      return "high-level behaviour";
    case AiRegistry::kGroupBehaviour:
      return "group behaviour";
    case AiRegistry::kTargetSystem:
      return "target system";
  }
  return "class";
}

// Fills the gap with the last element, so the list's order is not kept. The item is freed by
// pop_back, and the caller's reference to it is dead once this returns.
template <typename T>
void SwapRemove(std::vector<std::unique_ptr<T>>& list, const T& item) {
  for (size_t i = 0; i < list.size();) {
    if (list[i].get() != &item) {
      ++i;
      continue;
    }
    std::swap(list[i], list.back());
    list.pop_back();
  }
}

}  // namespace ai_world

// Without linked sounds the silent ones stand in, so sounds_ is not null after construction.
AIWorld::AIWorld(const AIWorldLinks& links)
    : links_(links),
      sounds_(links.sounds != nullptr ? links.sounds : &silentSounds_),
      templates_(*this),
      noise_(std::make_unique<AINoiseSystem>(*this)) {}

AIWorld::~AIWorld() {
  // Groups give up their agents first: agents use the templates, the
  // templates the registries' classes.
  while (!groups_.empty()) {
    // The group leaves the list and the grid before it is freed, so neither holds a dying group
    // while its destructor runs. Unlike RemoveGroup, this tells no listener.
    std::unique_ptr<AIGroup> group = std::move(groups_.back());
    groups_.pop_back();
    if (grid_ != nullptr) grid_->Remove(*group);
    group.reset();
  }
  agents_.clear();
  agentGridTime_ = -1;
  templates_.Clear();
  groupTemplates_.Clear();
}

// Keeps one loaded data object per template name. Entries that are not classes, have an overlong
// name or type, name a type the registry cannot create, or prove unusable after loading are left
// out. An unusable entry does not take its name, so a later entry of the same name can still be
// kept.
void AIWorld::LoadGroupTemplates(const ParamEntry& templatesClass) {
  for (int i = 0; i < templatesClass.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = templatesClass.GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    const char* const name = entry->GetName().CStr();
    const ParamEntryPtr typeEntry = entry->FindEntry("type");
    const std::string type = typeEntry ? typeEntry->GetValueString().CStr() : "";
    if (std::string_view(name).size() > kMaxAINameBytes || type.size() > kMaxAINameBytes) {
      LstF("%s: a name longer than %zu bytes, the template is skipped", entry->GetContext().CStr(), kMaxAINameBytes);
      continue;
    }
    const int32_t nameId = AINameId(name);
    const int32_t typeId = AINameId(type.c_str());
    std::unique_ptr<AIGroupBehaviourData> data = groupBehaviours_.CreateData(typeId);
    if (data == nullptr) continue;
    // The first entry of a name is kept, unloaded duplicates say nothing.
    if (groupTemplates_.Find(nameId) != nullptr) continue;
    // Both ids are set before Load, which may thus read them; CreateGroupOfTemplate later picks
    // the behaviour class by typeId.
    data->typeId = typeId;
    data->templateId = nameId;
    data->Load(*entry, *this);
    if (!data->Usable()) continue;
    groupTemplates_.Insert(nameId, std::move(data));
  }
}

// The pointer is borrowed from the template map, which the destructor clears only after the
// groups, whose behaviours hold it, are gone.
const AIGroupBehaviourData* AIWorld::FindGroupTemplate(int32_t templateId) const {
  const std::unique_ptr<AIGroupBehaviourData>* const found = groupTemplates_.Find(templateId);
  return found != nullptr ? found->get() : nullptr;
}

std::unique_ptr<AIGroupBehaviour> AIWorld::CreateGroupBehaviour(int32_t typeId) const {
  return groupBehaviours_.CreateObject(typeId);
}

// The group distance falls back to its default first, so a config without the entry does not keep
// the value of an earlier load. Without "AIParams" nothing more is read, not even the group
// templates and debug switches that stand beside it in the root.
void AIWorld::LoadAIParams(const ParamEntry& configRoot) {
  groupLODDistance_ = ai_world::kDefaultGroupLODDistance;
  const ParamEntryPtr params = AIClassMember(configRoot, "AIParams");
  if (!params) return;
  noise_->LoadParams(*params);
  if (const ParamEntryPtr teams = AIClassMember(*params, "AgentTeams")) teams_.Load(*teams);
  if (const ParamEntryPtr templates = AIClassMember(configRoot, "GroupBehaviourTemplates")) {
    LoadGroupTemplates(*templates);
  }
  if (const ParamEntryPtr distance = params->FindEntry("groupLODDistance")) groupLODDistance_ = distance->GetFloat();
  if (const ParamEntryPtr debug = AIClassMember(configRoot, "AIParamsDebug")) {
    const ParamEntryPtr lifeCycle = debug->FindEntry("showLifeCycle");
    // Only the low byte counts: 256 reads as off, 257 as on. A missing entry means off here, but
    // on for the view cones below.
    showLifeCycle_ = lifeCycle && (lifeCycle->GetInt() & 0xFF) != 0;
    const ParamEntryPtr viewCones = debug->FindEntry("showViewCones");
    showViewCones_ = !viewCones || (viewCones->GetInt() & 0xFF) != 0;
  }
}

// The list holds pointers, so the returned reference stays good when the list grows or is
// reordered, until the group itself is destroyed.
AIGroup& AIWorld::AddGroup(std::unique_ptr<AIGroup> group) {
  AIGroup& added = *groups_.emplace_back(std::move(group));
  if (grid_ != nullptr) grid_->Insert(added);
  return added;
}

// A group is made even when the template is unknown or its behaviour cannot be created; it then
// has no behaviour. The behaviour gets its data before the group gets the behaviour, and listeners
// are called last, when the group can already be found in the list and grid.
AIGroup& AIWorld::CreateGroupOfTemplate(int32_t templateId) {
  auto group = std::make_unique<AIGroup>(*this);
  if (const AIGroupBehaviourData* const data = FindGroupTemplate(templateId)) {
    if (std::unique_ptr<AIGroupBehaviour> behaviour = CreateGroupBehaviour(data->typeId)) {
      behaviour->SetData(data);
      group->SetBehaviour(std::move(behaviour));
    }
  }
  AIGroup& added = AddGroup(std::move(group));
  groupCreated_.CallLastToFirst([&](void* user, GroupListener listener) { listener(user, added); });
  return added;
}

AIAgent* AIWorld::CreateAgent(const AIAgentTemplate& agentTemplate, AgentCharacter& character) {
  return CreateAgentInGroup(CreateGroupOfTemplate(agentTemplate.defaultGroupTemplateId), agentTemplate, character);
}

AIAgent* AIWorld::CreateAgentInGroup(AIGroup& group, const AIAgentTemplate& agentTemplate,
                                     AgentCharacter& character) {
  AIAgent& agent = *agents_.emplace_back(std::make_unique<AIAgent>(*this, agentTemplate, character));
  // -1 marks the agent grid as out of date, so that the next radius query rebuilds it with the new
  // agent even within the same millisecond.
  agentGridTime_ = -1;
  group.AddAgent(agent);
  agentCreated_.CallLastToFirst([&](void* user, AgentListener listener) { listener(user, agent); });
  return &agent;
}

// Listeners run first, while the agent is still a member of its group. A group left with neither
// present nor removed members goes too, through RemoveGroup, so its own listeners are told.
void AIWorld::RemoveAgent(AIAgent& agent) {
  if (frameAgent_ == &agent) frameAgent_ = nullptr;
  agentRemoved_.CallLastToFirst([&](void* user, AgentListener listener) { listener(user, agent); });
  // Read now, because the agent is freed before the group is checked below.
  AIGroup* const group = agent.Group();
  if (group != nullptr) group->DeleteAgent(agent);
  ai_world::SwapRemove(agents_, agent);
  agentGridTime_ = -1;
  if (group != nullptr && group->Agents().empty() && group->RemovedAgents().empty()) RemoveGroup(*group);
}

// The quiet counterpart of RemoveAgent: no listener is called and an emptied group stays. The
// character is made to forget the agent before the agent is freed.
void AIWorld::DestroyAgentOfGroup(AIAgent& agent) {
  if (frameAgent_ == &agent) frameAgent_ = nullptr;
  agent.Character().ForgetAgent();
  if (AIGroup* const group = agent.Group()) group->DeleteAgent(agent);
  ai_world::SwapRemove(agents_, agent);
  agentGridTime_ = -1;
}

// Listeners are called while the group is still in the list and the grid, so they may read it but
// must let go of it before returning.
void AIWorld::RemoveGroup(AIGroup& group) {
  groupRemoved_.CallLastToFirst([&](void* user, GroupListener listener) { listener(user, group); });
  DestroyGroup(group);
}

void AIWorld::DestroyGroup(AIGroup& group) {
  if (grid_ != nullptr) grid_->Remove(group);
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].get() != &group) continue;
    // Ownership moves to a local so that the group is freed on return, when the list is whole
    // again. Removing A from A, B, C leaves C, B; when the group is the last, the move below only
    // hands over an empty pointer.
    std::unique_ptr<AIGroup> owned = std::move(groups_[i]);
    groups_[i] = std::move(groups_.back());
    groups_.pop_back();
    return;
  }
}

// Before the first ResetForWorld there is no grid and the groups are walked one by one. That walk
// appends to out without clearing it, and a group exactly at the radius is not included.
void AIWorld::GroupsInRadius(const Vector3& point, float radius, std::vector<AIGroup*>& out) const {
  if (grid_ != nullptr) {
    grid_->GroupsInRadius(point, radius, out);
    return;
  }
  for (const std::unique_ptr<AIGroup>& group : groups_) {
    if (group->Position().Distance(point) < radius) out.push_back(group.get());
  }
}

// The module is not owned here. Passing null takes it out without telling the listeners.
void AIWorld::SetGameplayModule(AIGameplayModuleBase* module) {
  module_ = module;
  if (module_ == nullptr) return;
  moduleInstalled_.CallLastToFirst([&](void* user, ModuleListener listener) { listener(user, *module_); });
}

void AIWorld::SetSpawnerConfig(const ParamEntry& configRoot, std::string_view worldName) {
  if (module_ == nullptr) return;
  // For a world named "island" the class read is "islandSpawner"; without such a class the module
  // is not configured.
  const std::string name = std::string(worldName) + "Spawner";
  if (const ParamEntryPtr spawner = AIClassMember(configRoot, name.c_str())) module_->ConfigureSpawner(*spawner);
}

void AIWorld::ResetForWorld(float worldSize) {
  // Those that keep groups (the ambient-life zones) are told, so that none
  // keeps a group freed here.
  while (!groups_.empty()) RemoveGroup(*groups_.back());
  // Replaced only after the groups are gone, since removing a group also takes it out of the old
  // grid.
  grid_ = std::make_unique<AIGroupGrid>(worldSize);
}

void AIWorld::OnMissionStart() {
  if (module_ != nullptr) module_->OnMissionStart();
}

void AIWorld::OnRestartMission() {
  frameAgent_ = nullptr;
  if (module_ != nullptr) module_->ResetForMissionRestart();
}

// The module runs before the groups are counted, so groups it creates are stepped in the same
// call. The grid is revalidated last, after the groups' steps may have moved them.
void AIWorld::Simulate(float dt) {
  {
    const ProfilerScope scope("AIWorldSimulate", ai_world::kSimulateScope);
    const ProfilerScope moduleScope("AI_GamePlayModule", ai_world::kSimulateScope);
    if (module_ != nullptr) module_->Simulate(dt);
  }
  {
    const ProfilerScope scope("AI_World", ai_world::kSimulateScope);
    const ProfilerScope agentsScope("Agents_sim", ai_world::kSimulateScope);
    // A group's step may add or remove groups: walk by index over the
    // groups there were when the step began.
    const size_t count = groups_.size();
    // The second bound covers removals: if five groups shrink to three during the walk, it stops
    // at three instead of reading past the end. Groups without agents are not stepped.
    for (size_t i = 0; i < count && i < groups_.size(); ++i) {
      AIGroup& group = *groups_[i];
      if (!group.Agents().empty()) group.Simulate(dt);
    }
  }
  {
    const ProfilerScope scope("Group_grid", ai_world::kSimulateScope);
    if (grid_ != nullptr) grid_->Revalidate();
  }
  frameAgent_ = nullptr;
}

int64_t AIWorld::NowMs() const {
  return links_.clock != nullptr ? links_.clock->NowMs() : CurrentNetworkGameClock().NowMs();
}

float AIWorld::TimeOfDay() const {
  constexpr float kNoon = 0.5f;
  if (links_.dayClock == nullptr) return kNoon;
  const float time = links_.dayClock->TimeOfDay();
  // The finite test comes before the clamp, which would let a NaN through. A time of 1.2 gives 1,
  // an infinite one gives noon.
  return std::isfinite(time) ? std::clamp(time, 0.0f, 1.0f) : kNoon;
}

bool AIWorld::IsPlayerNear(const Vector3& point, float radius) const {
  return links_.players != nullptr && links_.players->IsPlayerNear(point, radius);
}

// A class that cannot be registered is not an error: its name and kind are collected for
// ReportUnbuiltClasses, which logs them in one line and empties the list, so a second report does
// not repeat them.
void AIWorld::RegisterType(AiRegistry registry, std::string_view name) {
  if (RegisterBuiltAIClass(*this, registry, name)) return;
  unbuiltClasses_.push_back(std::string(name) + " (" + ai_world::RegistryName(registry) + ")");
}

void AIWorld::ReportUnbuiltClasses() {
  if (unbuiltClasses_.empty()) return;
  std::string names;
  for (const std::string& name : unbuiltClasses_) names += (names.empty() ? "" : ", ") + name;
  LstF("Agent AI: %zu of the game's AI classes are not in this build, templates naming them load without them: %s",
       unbuiltClasses_.size(), names.c_str());
  unbuiltClasses_.clear();
}

bool AIWorld::HasGroupBehaviourTemplate(uint32_t nameHash) const {
  return FindGroupTemplate(static_cast<int32_t>(nameHash)) != nullptr;
}

AIGroup* AIWorld::CreateGroup(std::optional<uint32_t> templateHash) {
  // -1 stands for no template. The result is not null, whatever the hash.
  return &CreateGroupOfTemplate(templateHash ? static_cast<int32_t>(*templateHash) : -1);
}

void AIWorld::DeleteGroup(AIGroup& group) { RemoveGroup(group); }

void AIWorld::AddGroupDeletedListener(void* user, GroupDeleted listener) { groupRemoved_.Add(user, listener); }

void AIWorld::RemoveGroupDeletedListener(void* user) { groupRemoved_.Remove(user); }

int32_t AIWorld::CountGroupsWithEventMark(uint32_t mark) const {
  return static_cast<int32_t>(std::count_if(groups_.begin(), groups_.end(), [mark](const std::unique_ptr<AIGroup>& group) {
    return group->EventMark() == mark;
  }));
}

// A view rather than a copy: do not keep it across adding or removing members.
std::span<AIAgent* const> AIWorld::Members(const AIGroup& group) const { return group.Agents(); }

std::span<AIAgent* const> AIWorld::DepartedMembers(const AIGroup& group) const { return group.RemovedAgents(); }

Vector3 AIWorld::HomePosition(const AIGroup& group) const { return group.Position(); }

void AIWorld::SetHomePosition(AIGroup& group, const Vector3& position) { group.SetPosition(position); }

uint32_t AIWorld::EventMark(const AIGroup& group) const { return group.EventMark(); }

void AIWorld::SetEventMark(AIGroup& group, uint32_t mark) { group.SetEventMark(mark); }

VXSpawner::SpawnableBehaviour* AIWorld::Spawnable(AIGroup& group) {
  AIGroupBehaviour* const behaviour = group.Behaviour();
  return behaviour != nullptr ? behaviour->Spawnable() : nullptr;
}

bool AIWorld::IsAmbientLifeGroup(const AIGroup& group) const {
  // Computed on the first call and kept. The test compares the registered class id, so a group
  // without a behaviour or a factory entry is not ambient life.
  static const int32_t ambientLifeGroup = AINameId("AmbientLifeGroup");
  const AIGroupBehaviour* const behaviour = group.Behaviour();
  const AIGroupBehaviour::Entry* const entry = behaviour != nullptr ? behaviour->GetFactoryEntry() : nullptr;
  return entry != nullptr && entry->id == ambientLifeGroup;
}

// The agent leaves its old group before joining the new one. The old group stays even when this
// empties it, and no listener is called. The agent grid stays valid, since the list of agents does
// not change.
void AIWorld::MoveAgentToGroup(AIAgent& agent, AIGroup& group) {
  if (agent.Group() == &group) return;
  if (AIGroup* const from = agent.Group()) from->DeleteAgent(agent);
  group.AddAgent(agent);
}

::Entity* AIWorld::AgentEntity(const AIAgent& agent) const { return agent.Character().AsEntity(); }

std::optional<Vector3> AIWorld::NearestNavMeshPoint(const Vector3& point, float extent) const {
  if (links_.paths != nullptr) {
    // The extent also selects the kind of mesh: up to the vehicle radius, that radius included,
    // the vehicle flags apply, above it the spawn flags.
    const bool vehicle = extent <= kVehicleNavMeshRadius;
    return links_.paths->NearestNavMeshPoint(point, extent,
                                             vehicle ? kVehicleNavMeshIncludeFlags : kSpawnNavMeshIncludeFlags,
                                             vehicle ? kVehicleNavMeshExcludeFlags : kSpawnNavMeshExcludeFlags);
  }
  // Logged once per world, since callers may ask for points again and again.
  if (!navigationReported_) {
    navigationReported_ = true;
    LstF("Agent AI: no navigation mesh in this build, no navigation point is found");
  }
  return std::nullopt;
}

}  // namespace zrn

namespace zrn {

// The world's own link comes first, then the globally installed perception, then the absent one,
// so callers need no null check. TargetLooks chooses in the same way.
const AIPerception& AIWorld::Perception() const {
  if (links_.perception != nullptr) return *links_.perception;
  const AIPerception* const installed = InstalledAIPerception();
  return installed != nullptr ? *installed : AbsentPerception();
}

const AITargetLooks& AIWorld::TargetLooks() const {
  if (links_.looks != nullptr) return *links_.looks;
  const AITargetLooks* const installed = InstalledAITargetLooks();
  return installed != nullptr ? *installed : PlainTargetLooks();
}

void AIWorld::AgentsInRadius(const Vector3& centre, float radius, std::vector<AIAgent*>& out) const {
  const int64_t now = NowMs();
  // The grid is rebuilt at most once per clock value unless agents come or go: two queries at 5000
  // share it, one at 5016 rebuilds it. Since each change of the agent list resets the time to -1,
  // a query does not meet a freed agent.
  if (agentGridTime_ != now || agentGridTime_ < 0) {
    std::vector<AIAgent*> agents;
    agents.reserve(agents_.size());
    for (const std::unique_ptr<AIAgent>& agent : agents_) agents.push_back(agent.get());
    agentGrid_.Rebuild(agents);
    // Stored times stay at 0 or above, as negative ones mean out of date; while the clock is
    // negative each query therefore rebuilds.
    agentGridTime_ = now < 0 ? 0 : now;
  }
  agentGrid_.AgentsInRadius(centre, radius, out);
}

// Must reach the agents before their next step, because target records hold plain entity pointers
// that the step dereferences. An agent may lack a target system or a high-level behaviour, hence
// both checks.
void AIWorld::OnEntityDestroyed(const ::Entity& entity) {
  for (const std::unique_ptr<AIAgent>& agent : agents_) {
    if (agent->TargetSystem() != nullptr) agent->TargetSystem()->OnEntityDestroyed(entity);
    if (AIBehaviourHL* const hl = agent->HighLevelBehaviour()) hl->OnEntityDestroyed(entity);
  }
}

}  // namespace zrn

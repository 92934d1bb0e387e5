#pragma once
// The agent AI of one game world: it makes and removes the agents and
// groups of the light AI characters, holds the class registries, the
// group-behaviour templates and the agent templates, keeps the AI teams
// with their friendships, files groups in a grid over the landscape, and
// steps the game's AI gameplay module and every group once per frame. It
// is the AI world the game's AI gameplay layer sees through IAiWorld.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_world.h"
#include "ai/agent/ai_activity.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_group_behaviour.h"
#include "ai/agent/ai_listener_list.h"
#include "ai/agent/ai_sound_output.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_teams.h"
#include "ai/agent/ai_world_links.h"
#include "ai/agent/ai_world_queries.h"

class ParamEntry;

namespace zrn {

class AgentCharacter;
class AIAgent;
class AIGameplayModuleBase;
class AIGroup;
class AIGroupGrid;
class AINoiseSystem;

class AIWorld final : public IAiWorld {
 public:
  using AgentListener = void (*)(void* user, AIAgent& agent);
  using GroupListener = void (*)(void* user, AIGroup& group);
  using ModuleListener = void (*)(void* user, AIGameplayModuleBase& module);

  explicit AIWorld(const AIWorldLinks& links = {});
  ~AIWorld() override;
  AIWorld(const AIWorld&) = delete;
  AIWorld& operator=(const AIWorld&) = delete;

  // Registries.
  AIActivityRegistry& Activities() { return activities_; }
  AIBehaviourRegistry& Behaviours() { return behaviours_; }
  AIBehaviourHLRegistry& HighLevelBehaviours() { return highLevelBehaviours_; }
  AIGroupBehaviourRegistry& GroupBehaviours() { return groupBehaviours_; }
  AITargetSystemRegistry& TargetSystems() { return targetSystems_; }
  AIAgentTemplateBank& Templates() { return templates_; }
  // "GroupBehaviourTemplates": each entry's data by its name id; a
  // duplicate name keeps the first, an unknown "type" is skipped.
  void LoadGroupTemplates(const ParamEntry& templatesClass);
  const AIGroupBehaviourData* FindGroupTemplate(int32_t templateId) const;
  // A new run-time object of a group-behaviour class; null when unknown.
  std::unique_ptr<AIGroupBehaviour> CreateGroupBehaviour(int32_t typeId) const;

  // "AIParams" (noise system, teams, group templates, "groupLODDistance")
  // and "AIParamsDebug" of the configuration root; without "AIParams"
  // nothing is read.
  void LoadAIParams(const ParamEntry& configRoot);
  // The noise system, read from "AIParams" with the rest.
  AINoiseSystem& NoiseSystem() const { return *noise_; }
  AIWorld* AgentWorld() override { return this; }

  // Teams.
  int32_t TeamIndex(std::string_view name) const { return teams_.TeamIndex(name); }
  bool IsFriend(int32_t a, int32_t b) const { return teams_.IsFriend(a, b); }
  const AITeams& Teams() const { return teams_; }
  float GroupLODDistance() const { return groupLODDistance_; }
  bool ShowViewCones() const { return showViewCones_; }
  bool ShowLifeCycle() const { return showLifeCycle_; }

  // Agents and groups.
  AIAgent* CreateAgent(const AIAgentTemplate& agentTemplate, AgentCharacter& character);
  AIAgent* CreateAgentInGroup(AIGroup& group, const AIAgentTemplate& agentTemplate, AgentCharacter& character);
  void RemoveAgent(AIAgent& agent);
  // A new group with the template's behaviour when the registry holds the
  // template and its class; a plain group otherwise.
  AIGroup& CreateGroupOfTemplate(int32_t templateId);
  void RemoveGroup(AIGroup& group);
  const std::vector<std::unique_ptr<AIAgent>>& AgentList() const { return agents_; }
  const std::vector<std::unique_ptr<AIGroup>>& GroupList() const { return groups_; }
  void GroupsInRadius(const Vector3& point, float radius, std::vector<AIGroup*>& out) const;
  const AIGroupGrid* GroupGrid() const { return grid_.get(); }
  // A group's destruction gives up its agents through here.
  void DestroyAgentOfGroup(AIAgent& agent);

  // Listener lists, called from the last pair to the first.
  ListenerList<AgentListener>& AgentCreatedListeners() { return agentCreated_; }
  ListenerList<AgentListener>& AgentRemovedListeners() { return agentRemoved_; }
  ListenerList<GroupListener>& GroupCreatedListeners() { return groupCreated_; }
  ListenerList<GroupListener>& GroupRemovedListeners() { return groupRemoved_; }
  ListenerList<ModuleListener>& ModuleInstalledListeners() { return moduleInstalled_; }

  // The game's module; not owned.
  void SetGameplayModule(AIGameplayModuleBase* module);
  AIGameplayModuleBase* GameplayModule() const { return module_; }
  // The "<world>Spawner" class of the configuration root to the module.
  void SetSpawnerConfig(const ParamEntry& configRoot, std::string_view worldName);
  // Every group goes, the group-removed listeners told of each, and a new
  // grid is made over a landscape of that side.
  void ResetForWorld(float worldSize);
  void OnMissionStart();
  void OnRestartMission();
  void Simulate(float dt);
  AIAgent* FrameAgent() const { return frameAgent_; }

  // Links.
  int64_t NowMs() const;
  // The game's time of day as a fraction of a day; noon without a clock.
  float TimeOfDay() const;
  bool IsPlayerNear(const Vector3& point, float radius) const;
  AISoundOutput& SoundOutput() const { return *sounds_; }
  AIPathGraphWorld* PathGraphWorld() const { return links_.paths; }
  const AIPerception& Perception() const;
  const AITargetLooks& TargetLooks() const;
  void SetPerception(AIPerception* perception, AITargetLooks* looks) {
    links_.perception = perception;
    links_.looks = looks;
  }
  // The agents within the radius of the point, through a grid refiled at
  // most once per game time step.
  void AgentsInRadius(const Vector3& centre, float radius, std::vector<AIAgent*>& out) const;
  // A destroyed entity leaves every agent's targets at once.
  void OnEntityDestroyed(const ::Entity& entity);

  // IAiWorld: the game's classes by name, from the classes this build has.
  void RegisterType(AiRegistry registry, std::string_view name) override;
  // One report line naming the game's classes this build has not got.
  void ReportUnbuiltClasses();
  bool HasGroupBehaviourTemplate(uint32_t nameHash) const override;
  AIGroup* CreateGroup(std::optional<uint32_t> templateHash) override;
  void DeleteGroup(AIGroup& group) override;
  void AddGroupDeletedListener(void* user, GroupDeleted listener) override;
  void RemoveGroupDeletedListener(void* user) override;
  int32_t CountGroupsWithEventMark(uint32_t mark) const override;
  std::span<AIAgent* const> Members(const AIGroup& group) const override;
  std::span<AIAgent* const> DepartedMembers(const AIGroup& group) const override;
  Vector3 HomePosition(const AIGroup& group) const override;
  void SetHomePosition(AIGroup& group, const Vector3& position) override;
  uint32_t EventMark(const AIGroup& group) const override;
  void SetEventMark(AIGroup& group, uint32_t mark) override;
  VXSpawner::SpawnableBehaviour* Spawnable(AIGroup& group) override;
  bool IsAmbientLifeGroup(const AIGroup& group) const override;
  void MoveAgentToGroup(AIAgent& agent, AIGroup& group) override;
  ::Entity* AgentEntity(const AIAgent& agent) const override;
  // Through the navigation's mesh with the spawn filter of the extent: the
  // vehicle test's at 0.5 m and below, the characters' above.
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float extent) const override;
  void SetPathGraphWorld(AIPathGraphWorld* paths) override { links_.paths = paths; }

 private:
  AIGroup& AddGroup(std::unique_ptr<AIGroup> group);
  void DestroyGroup(AIGroup& group);

  AIWorldLinks links_;
  AISoundOutput silentSounds_;
  AISoundOutput* sounds_;
  bool showViewCones_ = true;
  bool showLifeCycle_ = false;
  float groupLODDistance_ = 500.0f;
  // Agents go before the registries that made their objects.
  AIActivityRegistry activities_;
  AIBehaviourRegistry behaviours_;
  AIBehaviourHLRegistry highLevelBehaviours_;
  AIGroupBehaviourRegistry groupBehaviours_;
  AITargetSystemRegistry targetSystems_;
  AIOpenMap<int32_t, std::unique_ptr<AIGroupBehaviourData>, AIIdHash> groupTemplates_;
  AIAgentTemplateBank templates_;
  std::unique_ptr<AINoiseSystem> noise_;
  AITeams teams_;
  std::vector<std::unique_ptr<AIAgent>> agents_;
  std::vector<std::unique_ptr<AIGroup>> groups_;
  std::unique_ptr<AIGroupGrid> grid_;
  ListenerList<AgentListener> agentCreated_;
  ListenerList<AgentListener> agentRemoved_;
  ListenerList<GroupListener> groupCreated_;
  ListenerList<GroupListener> groupRemoved_;
  ListenerList<ModuleListener> moduleInstalled_;
  AIGameplayModuleBase* module_ = nullptr;
  AIAgent* frameAgent_ = nullptr;
  std::vector<std::string> unbuiltClasses_;
  mutable bool navigationReported_ = false;
  mutable AIAgentGrid agentGrid_;
  mutable int64_t agentGridTime_ = -1;
};

}  // namespace zrn

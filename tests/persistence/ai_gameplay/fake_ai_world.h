/*
 * Stands in for the AI world by keeping groups and agents as plain structs and passing their
 * addresses around as the engine's group and agent pointers. The As... helpers convert between the
 * two, and each interface method converts first and then reads or changes the struct. Groups
 * created for the economy start empty: the test must call AdoptSpawned after a spawn to give the
 * new entities agents, and Reap after deletions to take those agents out again. Tests steer the
 * answers through the public fields and read the recorded calls back from them.
 */
#pragma once
// An AI world for the AI gameplay tests: group behaviour templates of three
// kinds (plain, herd, ambient life), groups with their two agent lists, a
// spawnable behaviour per spawning group with queued positions, and a
// navigation query answered by a function. Agents are made for the
// entities the economy placed into groups (`AdoptSpawned`) and leave their
// groups when their entity is deleted (`Reap`).

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_world.h"
#include "ai/territory.h"
#include "core/name_hash_crc.h"
#include "tests/economy/economy_fixture.h"

namespace ai_gameplay_test {

class FakeSpawnable final : public VXSpawner::SpawnableBehaviour {
 public:
  // Serves the queued answers in order, then the fallback for as long as it is asked. A queued
  // empty optional is an answer too, so a test can make one particular request fail and the next
  // succeed. Each request is counted, whatever the answer.
  std::optional<Vector3> GetSpawnPosition() override {
    ++asked;
    if (positions.empty()) return fallback;
    const std::optional<Vector3> next = positions.front();
    positions.pop_front();
    return next;
  }
  void SetTerritory(const Ref<Territory>& given) override { territory = given; }

  std::deque<std::optional<Vector3>> positions;
  // The answer once the queue is empty.
  std::optional<Vector3> fallback;
  // Kept so that a test can check which territory the group was handed.
  Ref<Territory> territory;
  int asked = 0;
};

enum class GroupKind { kPlain, kHerd, kAmbientLife };

struct FakeGroup {
  // Holds the hash exactly as requested, even when no template has it. In that case the kind stays
  // plain.
  std::optional<uint32_t> templateHash;
  GroupKind kind = GroupKind::kPlain;
  Vector3 home{0.0f, 0.0f, 0.0f};
  uint32_t mark = 0;
  std::vector<zrn::AIAgent*> members;
  std::vector<zrn::AIAgent*> departed;
  FakeSpawnable behaviour;
  // Deletion only sets this flag. The struct stays in place, so pointers that a test or a zone
  // still holds can be read afterwards.
  bool deleted = false;
};

struct FakeAgent {
  FakeEntity* entity = nullptr;
  FakeGroup* group = nullptr;
};

// Valid only for pointers that came from AsAIGroup. No real AI group is behind them, so engine
// code must never look inside one and has to go through the interface.
inline FakeGroup& AsGroup(zrn::AIGroup& group) { return *reinterpret_cast<FakeGroup*>(&group); }
inline const FakeGroup& AsGroup(const zrn::AIGroup& group) {
  return *reinterpret_cast<const FakeGroup*>(&group);
}
inline zrn::AIGroup& AsAIGroup(FakeGroup& group) { return *reinterpret_cast<zrn::AIGroup*>(&group); }
// Drops the const because the interface passes agents as const while the fake needs its own
// mutable record behind them.
inline FakeAgent& AsAgent(const zrn::AIAgent& agent) {
  return *reinterpret_cast<FakeAgent*>(const_cast<zrn::AIAgent*>(&agent));
}
inline zrn::AIAgent& AsAIAgent(FakeAgent& agent) { return *reinterpret_cast<zrn::AIAgent*>(&agent); }

class FakeAiWorld final : public IAiWorld {
 public:
  void RegisterType(AiRegistry registry, std::string_view name) override {
    registered.emplace_back(registry, std::string(name));
  }
  bool HasGroupBehaviourTemplate(uint32_t nameHash) const override {
    return templates.count(nameHash) != 0;
  }
  zrn::AIGroup* CreateGroup(std::optional<uint32_t> templateHash) override {
    // Refuses before anything is stored, so a refused request leaves no trace in the group list.
    if (refuseGroups) return nullptr;
    FakeGroup& group = groups.emplace_back();
    group.templateHash = templateHash;
    if (templateHash) {
      const auto found = templates.find(*templateHash);
      if (found != templates.end()) group.kind = found->second;
    }
    // Copied when the group is made, so changing groupSpawnPosition later affects only the groups
    // created after that.
    group.behaviour.fallback = groupSpawnPosition;
    return &AsAIGroup(group);
  }
  void DeleteGroup(zrn::AIGroup& group) override {
    // Listeners are told before the group is marked, so they still see it as live. Going from the
    // last to the first lets a listener remove itself during its call without another being
    // skipped.
    for (size_t i = listeners.size(); i > 0; --i) listeners[i - 1].second(listeners[i - 1].first, group);
    AsGroup(group).deleted = true;
  }
  void AddGroupDeletedListener(void* user, GroupDeleted listener) override {
    listeners.emplace_back(user, listener);
  }
  void RemoveGroupDeletedListener(void* user) override {
    // Takes out every registration of this user, however often it was added, and does nothing for
    // an unknown one.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [user](const auto& entry) { return entry.first == user; }),
                    listeners.end());
  }
  int32_t CountGroupsWithEventMark(uint32_t mark) const override {
    return static_cast<int32_t>(std::count_if(groups.begin(), groups.end(), [mark](const FakeGroup& group) {
      // Deleted groups remain in the container and keep their mark, so they have to be left out
      // here.
      return !group.deleted && group.mark == mark;
    }));
  }
  std::span<zrn::AIAgent* const> Members(const zrn::AIGroup& group) const override {
    // The span looks straight into the group's vector. Moving an agent or reaping changes that
    // vector, so a caller that does either while walking the members must copy them first.
    return AsGroup(group).members;
  }
  std::span<zrn::AIAgent* const> DepartedMembers(const zrn::AIGroup& group) const override {
    return AsGroup(group).departed;
  }
  Vector3 HomePosition(const zrn::AIGroup& group) const override { return AsGroup(group).home; }
  void SetHomePosition(zrn::AIGroup& group, const Vector3& position) override {
    AsGroup(group).home = position;
  }
  uint32_t EventMark(const zrn::AIGroup& group) const override { return AsGroup(group).mark; }
  void SetEventMark(zrn::AIGroup& group, uint32_t mark) override { AsGroup(group).mark = mark; }
  VXSpawner::SpawnableBehaviour* Spawnable(zrn::AIGroup& group) override {
    FakeGroup& fake = AsGroup(group);
    // A plain group has no spawnable behaviour and gives null, while herds and ambient-life groups
    // share the same fake one.
    return fake.kind == GroupKind::kPlain ? nullptr : &fake.behaviour;
  }
  bool IsAmbientLifeGroup(const zrn::AIGroup& group) const override {
    return AsGroup(group).kind == GroupKind::kAmbientLife;
  }
  void MoveAgentToGroup(zrn::AIAgent& agent, zrn::AIGroup& group) override {
    FakeAgent& fake = AsAgent(agent);
    // The agent leaves its old group first, so it is never listed twice. It always arrives as a
    // present member, even if it had departed from the old group, and moving it to its own group
    // just puts it at the end.
    if (fake.group != nullptr) Leave(fake);
    fake.group = &AsGroup(group);
    fake.group->members.push_back(&agent);
  }
  Entity* AgentEntity(const zrn::AIAgent& agent) const override {
    FakeEntity* const entity = AsAgent(agent).entity;
    return entity != nullptr ? &AsEntity(*entity) : nullptr;
  }
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float extent) const override {
    // Recorded before the answer is known, so failed queries count as well.
    navQueries.push_back(extent);
    return navMesh ? navMesh(point) : std::optional<Vector3>(point);
  }

  // A template of that name and kind.
  void AddTemplate(const char* name, GroupKind kind) { templates[CalcNameHash(name)] = kind; }

  // An agent in the group, standing for an entity of its own.
  FakeAgent& AddAgent(FakeGroup& group, bool departedMember = false) {
    // Owned by the fake and not by the economy's world, so these entities do not show up among
    // that world's creations.
    FakeEntity& entity = ownEntities.emplace_back();
    FakeAgent& agent = agents.emplace_back();
    agent.entity = &entity;
    agent.group = &group;
    (departedMember ? group.departed : group.members).push_back(&AsAIAgent(agent));
    return agent;
  }
  // Gives every entity the economy made into a group since the last call
  // its agent in that group.
  void AdoptSpawned(const FakeEconomyEntityStore& store, FakeEconomyWorld& world) {
    // The store's groups and the world's created entities are read as parallel lists, where one
    // index means the same entity. The position is kept between calls and also moves past entities
    // without a group: with {g, null, g} the first and third get agents, and the next call starts
    // at index 3. Clearing either list in between would break the pairing.
    for (; adopted_ < store.groups.size(); ++adopted_) {
      auto* const group = static_cast<zrn::AIGroup*>(store.groups[adopted_]);
      if (group == nullptr) continue;
      FakeAgent& agent = agents.emplace_back();
      agent.entity = &world.created[adopted_];
      agent.group = &AsGroup(*group);
      agent.group->members.push_back(&AsAIAgent(agent));
    }
  }
  // Agents whose entity was deleted leave their groups.
  void Reap() {
    for (FakeAgent& agent : agents) {
      // Leaving clears the agent's group but keeps the agent in the container, so the loop stays
      // valid and a second call passes over it.
      if (agent.group != nullptr && agent.entity != nullptr && agent.entity->deleted) Leave(agent);
    }
  }
  size_t LiveGroups() const {
    return static_cast<size_t>(
        std::count_if(groups.begin(), groups.end(), [](const FakeGroup& group) { return !group.deleted; }));
  }

  std::map<uint32_t, GroupKind> templates;
  // Deques, because adding at the end leaves existing elements where they are. Agents, groups and
  // the handed-out pointers refer to them by address, which a growing vector would invalidate.
  std::deque<FakeGroup> groups;
  std::deque<FakeAgent> agents;
  std::deque<FakeEntity> ownEntities;
  std::vector<std::pair<void*, GroupDeleted>> listeners;
  std::vector<std::pair<AiRegistry, std::string>> registered;
  // Null: every point is on the mesh.
  std::function<std::optional<Vector3>(const Vector3&)> navMesh;
  // Mutable because the navigation query is a const method of the interface and still has to
  // record its extent.
  mutable std::vector<float> navQueries;
  std::optional<Vector3> groupSpawnPosition;
  bool refuseGroups = false;

 private:
  // Searches both lists, since an agent does not know whether it is present or departed. The group
  // must not be null, and it is cleared last because the lists are reached through it.
  static void Leave(FakeAgent& agent) {
    for (std::vector<zrn::AIAgent*>* list : {&agent.group->members, &agent.group->departed}) {
      list->erase(std::remove(list->begin(), list->end(), &AsAIAgent(agent)), list->end());
    }
    agent.group = nullptr;
  }
  size_t adopted_ = 0;
};

}  // namespace ai_gameplay_test

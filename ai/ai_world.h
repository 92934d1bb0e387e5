#pragma once
// What the game's AI gameplay layer asks of the engine's AI world: its type
// registries, group behaviour templates, groups with their members, home
// and event mark, the group-deleted listeners, the spawnable group
// behaviours and the navigation query. zrn::AIWorld answers it where the
// game is owned; elsewhere the stand-in answers "not present": it has no
// template, makes no group and finds no navigation point, and says so once
// in the report log.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/math/vector3.h"
#include "core/ref_count.h"

class Entity;
class Territory;

namespace zrn {
class AIAgent;
class AIGroup;
class AIPathGraphWorld;
class AIWorld;
}  // namespace zrn

namespace VXSpawner {

// The group behaviours that place their own agents ("WildHerbivores",
// "Predators", "AmbientLifeGroup").
class SpawnableBehaviour {
 public:
  virtual ~SpawnableBehaviour() = default;
  // A place for the next agent within the behaviour's territory, or none.
  virtual std::optional<Vector3> GetSpawnPosition() = 0;
  virtual void SetTerritory(const Ref<Territory>& territory) = 0;
};

}  // namespace VXSpawner

// The AI world's type registries.
enum class AiRegistry { kActivity, kBehaviour, kHighLevelBehaviour, kGroupBehaviour, kTargetSystem };

class IAiWorld {
 public:
  using GroupDeleted = void (*)(void* user, zrn::AIGroup& group);

  virtual ~IAiWorld() = default;
  // The agent AI's own world behind this one; null for the stand-in.
  virtual zrn::AIWorld* AgentWorld() { return nullptr; }
  // Registers a type of the game's by its name; the AI world knows the
  // factory of each name it has.
  virtual void RegisterType(AiRegistry registry, std::string_view name);
  // Whether the AI world has a group behaviour template of that name hash.
  virtual bool HasGroupBehaviourTemplate(uint32_t nameHash) const;
  // A new group with the template's behaviour (a plain group without a
  // template, or when the template has no behaviour class); null when the
  // world makes none.
  virtual zrn::AIGroup* CreateGroup(std::optional<uint32_t> templateHash);
  // Calls the group-deleted listeners from the last to the first, then
  // removes and destroys the group.
  virtual void DeleteGroup(zrn::AIGroup& group);
  // One listener per user.
  virtual void AddGroupDeletedListener(void* user, GroupDeleted listener);
  virtual void RemoveGroupDeletedListener(void* user);
  // The groups whose event mark is that value.
  virtual int32_t CountGroupsWithEventMark(uint32_t mark) const;

  // A group's two agent lists: its members and its departed members.
  virtual std::span<zrn::AIAgent* const> Members(const zrn::AIGroup& group) const;
  virtual std::span<zrn::AIAgent* const> DepartedMembers(const zrn::AIGroup& group) const;
  // (0, 0, 0) until set.
  virtual Vector3 HomePosition(const zrn::AIGroup& group) const;
  virtual void SetHomePosition(zrn::AIGroup& group, const Vector3& position);
  virtual uint32_t EventMark(const zrn::AIGroup& group) const;
  virtual void SetEventMark(zrn::AIGroup& group, uint32_t mark);
  // The group's behaviour when it places its own agents; null otherwise.
  virtual VXSpawner::SpawnableBehaviour* Spawnable(zrn::AIGroup& group);
  // Whether the group's behaviour is the ambient-life group ("AmbientLifeGroup").
  virtual bool IsAmbientLifeGroup(const zrn::AIGroup& group) const;

  // Takes the agent out of its group and adds it to the other.
  virtual void MoveAgentToGroup(zrn::AIAgent& agent, zrn::AIGroup& group);
  // The character the agent drives; null without one.
  virtual Entity* AgentEntity(const zrn::AIAgent& agent) const;

  // The nearest navigation-mesh point within the extent of the point.
  virtual std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float extent) const;
  // The navigation's path agents and mesh queries, set when the World
  // loads its navigation mesh (null: none).
  virtual void SetPathGraphWorld(zrn::AIPathGraphWorld* paths) {}
};

// The installed AI world; never null.
IAiWorld& TheAiWorld();
// Installs one (null: the stand-in again) and returns the previous.
IAiWorld* InstallAiWorld(IAiWorld* world);
// Lets the stand-in report its absence once more (tests).
void ForgetAiWorldReport();

/*
 * Builds a complete AI world from an embedded config and steps it frame by frame, with simple
 * local classes answering for the clock, the players, the mesh and the animals' bodies. The
 * HerdScene constructor registers the types, loads the config, fills the groups and runs 400
 * frames, so a caller gets a scene that is already under way. After that the caller only calls
 * Frame, which advances the clock, steps the world and then the animals. The simplified flag
 * stored in each body links the two halves: Frame reads it to decide whether that animal is
 * stepped at all.
 */
#pragma once
// Herds of the sample's kind of animals on a mesh that is walkable
// everywhere: "WildHerbivores" herds of agents under the "Deer" high-level
// behaviour and its calm behaviours (or idle agents in plain groups), as the
// AI benchmarks step them: the AI world, then every animal not in
// simplified mode.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_world.h"
#include "ai/territory.h"
#include "bench/ai/idle_behaviours.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "navmesh/agents/path_graph_agent.h"
#include "network/messages/network_object.h"
#include "tests/support/temp_dir.h"

namespace herd_bench {

inline constexpr float kFrame = 1.0f / 60.0f;
// Defaults of the HerdScene constructor, 800 animals in all. The benchmark's Run counts kHerds
// items per frame, so a scene built with another herd count needs its own item count.
inline constexpr int kHerds = 100;
inline constexpr int kPerHerd = 8;

class StandingAnimal final : public zrn::AgentCharacter {
 public:
  explicit StandingAnimal(const Vector3& position) {
    transform_.SetIdentity();
    transform_.position = position;
  }
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override { return transform_; }
  bool IsDead() const override { return false; }
  // Stored rather than ignored, because HerdScene::Frame reads it back to skip the animal's own
  // step.
  void SetSimplifiedSimulation(bool simplified) override { simplified_ = simplified; }
  bool SimplifiedSimulation() const override { return simplified_; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return transform_; }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}
  // The only way the body moves after construction. The orientation stays the identity, and
  // BoneTransform follows because it returns the same matrix.
  void PlaceAt(const Vector3& point) override { transform_.position = point; }

 private:
  Matrix4 transform_;
  bool simplified_ = false;
};

class OpenMesh final : public zrn::AIPathGraphWorld {
 public:
  class Handle final : public zrn::AIPathAgent {
   public:
    explicit Handle(const Vector3& at) { agent.Init(0.3f, 1.0f, 1.8f, at); }
    void SetLevelOfDetail(int32_t level) override { agent.SetLevelOfDetail(level); }
    int32_t LevelOfDetail() const override { return agent.LevelOfDetail(); }
    zrn::PathGraphAgent* NavAgent() const override { return &agent; }
    // Mutable so that the const NavAgent can return a pointer to a changeable agent.
    mutable zrn::PathGraphAgent agent;
  };
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&,
                                                const Vector3& at) override {
    return std::make_unique<Handle>(at);
  }
  // Taking the handle by value is enough to free it; nothing is kept for reuse.
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float, uint16_t,
                                             uint16_t) const override {
    return point;
  }
  // Answers with the straight line, just the two end points, without searching: from (0, 0, 0) to
  // (50, 0, 0) gives exactly those two. The measured step therefore holds no path search cost.
  zrn::AIPathAnswer FindPath(const Vector3& from, const Vector3& to, uint16_t,
                             uint16_t) const override {
    return {0, {from, to}};
  }
};

class Players final : public zrn::AIPlayerFinder {
 public:
  // One answer for all herds, fixed for the scene's life, so a scene never mixes herds that are
  // near players with herds that are far from them.
  explicit Players(bool everywhere) : everywhere_(everywhere) {}
  bool IsPlayerNear(const Vector3&, float) override { return everywhere_; }

 private:
  bool everywhere_;
};

class FixedClock final : public NetworkGameClock {
 public:
  // Changes only when Frame adds to now, so all steps within a frame read the same time.
  int64_t NowMs() const override { return now; }
  int64_t now = 0;
};

// The peer's animals: idle agents (`ai_bench::IdleBehaviour` kept by
// `ai_bench::KeepIdle`).
using ai_bench::IdleBehaviour;
using ai_bench::KeepIdle;

// Names here have to agree with the constructor: class BehaviourCalm goes with the registered
// "Calm", and zoneType "Graze" with a zone kind given to each territory. The timetable has a
// single activity whose two end bounds are both 24. Deer and Idler share the text, and the
// constructor picks one of them.
inline constexpr const char* kConfig = R"(
class GroupBehaviourTemplates { class Herd { type = "WildHerbivores";
  class LifeCycleDayTime { class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = "Graze"; }; }; }; };
class Deer { class AIAgentTemplate { name = "Deer"; teamName = "Animals"; HeadLookBoneName = "";
  class BehaviourHLDeer {
    class SlotDrinking { class BehaviourCalm {}; };
    class SlotCalmResting { class BehaviourCalm {}; };
    class SlotCalmGrazing { class BehaviourCalm {}; };
    class SlotCalmTravelling { class BehaviourCalm { travelWeight = 1; }; };
    class SlotNonSpecificThreat { class BehaviourNonSpecificThreat {}; };
    class SlotSpecificThreat { class BehaviourSpecificThreat {}; };
    class SlotAlerted { class BehaviourFleeFromTargets {}; };
    class AlertSystem { class Calm { maxAlertValue = 10; }; class NonSpecificThreat { maxAlertValue = 20; };
      class SpecificThreat { maxAlertValue = 30; }; class Alerted { maxAlertValue = 40; }; };
  };
  class TargetSystemSimple {};
}; };
class Idler { class AIAgentTemplate { name = "Idler"; teamName = "Animals"; HeadLookBoneName = "";
  class BehaviourHLBenchKeepIdle { class SlotIdle { class BehaviourBenchIdle {}; }; };
}; };
)";

// A grid 10 herds wide with 200 m spacing: herd 37 stands at (1400, 0, 600). More than 100 herds
// simply add rows along z.
inline Vector3 HerdCentre(int herd) {
  return {static_cast<float>(herd % 10) * 200.0f, 0.0f, static_cast<float>(herd / 10) * 200.0f};
}

struct HerdScene {
  // Herds of real animals, or idle agents in plain groups.
  HerdScene(bool herds, bool playersNear, int herdCount = kHerds, int perHerd = kPerHerd)
      : players(playersNear) {
    // Reseeding makes each scene start from the same random sequence, whichever mode is built and
    // however many were built before.
    GlobalRandomGenerator().SetSeed(283);
    zrn::AIWorldLinks links;
    // The world is given addresses of members of this object, so the scene must not be moved while
    // the world lives.
    links.clock = &clock;
    links.players = &players;
    links.paths = &mesh;
    world = std::make_unique<zrn::AIWorld>(links);
    for (const char* activity : {"IdleStand", "Path"})
      world->RegisterType(AiRegistry::kActivity, activity);
    for (const char* behaviour : {"Calm", "NonSpecificThreat", "SpecificThreat", "FleeFromTargets"})
      world->RegisterType(AiRegistry::kBehaviour, behaviour);
    world->RegisterType(AiRegistry::kHighLevelBehaviour, "Deer");
    world->RegisterType(AiRegistry::kGroupBehaviour, "WildHerbivores");
    world->RegisterType(AiRegistry::kTargetSystem, "Simple");
    // The idle types are registered in both modes, since one config serves both; only the "Idler"
    // template uses them.
    world->Behaviours().Register(IdleBehaviour::Self());
    world->HighLevelBehaviours().Register(KeepIdle::Self());
    const std::string path = dir.Write("ai.cpp", kConfig).string();
    config.Parse(path.c_str());
    world->LoadGroupTemplates(*config.FindEntry("GroupBehaviourTemplates"));
    world->ResetForWorld(15360.0f);
    const zrn::AIAgentTemplate& agentTemplate = *world->Templates().FromConfig(
        *config.FindClassByPath(herds ? "Deer/AIAgentTemplate" : "Idler/AIAgentTemplate"));
    for (int herd = 0; herd < herdCount; ++herd) {
      // Idle agents pass -1 where a template's name id would go, and their groups get no territory
      // either, so the herd's own work is absent from that side.
      zrn::AIGroup& group = world->CreateGroupOfTemplate(herds ? zrn::AINameId("Herd") : -1);
      const Vector3 centre = HerdCentre(herd);
      if (herds) {
        Ref<Territory> territory(new Territory);
        for (const char* kind : {"Rest", "Graze", "Water"}) {
          Ref<Territory::Zone> zone(new Territory::Zone);
          zone->kindId = zrn::AINameId(kind);
          // The offset uses the number of zones added so far, so it must be computed before
          // push_back: Rest lies at the centre, Graze 50 m and Water 100 m along x. With a radius
          // of 25 m the zones just touch, and the last ends at 125 m, short of the next herd's
          // first zone at 175 m.
          zone->centre =
              centre + Vector3(static_cast<float>(territory->zones.size()) * 50.0f, 0.0f, 0.0f);
          zone->radius = 25.0f;
          territory->zones.push_back(zone);
        }
        world->Spawnable(group)->SetTerritory(territory);
      }
      group.SetPosition(centre);
      for (int i = 0; i < perHerd; ++i) {
        const Vector3 at = centre + Vector3(static_cast<float>(i) * 2.0f, 0.0f, 0.0f);
        // The vector owns each animal through a pointer, so its growth does not invalidate the
        // reference the agent receives.
        auto& animal = *animals.emplace_back(std::make_unique<StandingAnimal>(at));
        zrn::AIAgent* const agent = world->CreateAgentInGroup(group, agentTemplate, animal);
        agent->OnPlaced(animal.Transform());
        agents.push_back(agent);
      }
    }
    // Past the first level-of-detail choice: far from players the herds
    // now run simplified.
    for (int i = 0; i < 400; ++i) Frame();
  }

  void Frame(float seconds = kFrame) {
    // The fraction of a millisecond is cut off: 1/60 s adds 16, and a step shorter than 1 ms adds
    // nothing.
    clock.now += static_cast<int64_t>(seconds * 1000.0f);
    world->Simulate(seconds);
    for (zrn::AIAgent* const agent : agents) {
      // Asked after the world's step, so a mode change made there takes effect in the same frame.
      // In simplified mode the animal costs only this test.
      if (!agent->Character().SimplifiedSimulation()) agent->Simulate(seconds);
    }
  }

  vorn::test::TempDir dir;
  ParamFile config;
  FixedClock clock;
  Players players;
  OpenMesh mesh;
  std::vector<std::unique_ptr<StandingAnimal>> animals;
  // Declared after everything it was given, so it is destroyed before the animals, mesh, players
  // and clock. Keep that order when adding members the world refers to.
  std::unique_ptr<zrn::AIWorld> world;
  std::vector<zrn::AIAgent*> agents;
};

}  // namespace herd_bench

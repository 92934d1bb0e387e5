// One AI step of 50 packs of 6 wolves, each hunting a herd of 8 deer: the
// real "Predators" packs with their wolves' "Predator" high-level behaviour
// and hunt, the real "WildHerbivores" herds with their deer's "Deer"
// behaviour, on a mesh that is walkable everywhere, every animal near a
// player. The step is zrn::AIWorld::Simulate (packs and herds) plus every
// animal's Simulate. Beside it the same herds alone, without packs. Items
// are animals, so the two give the cost per agent of a hunting pack beside
// that of a grazing herd.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/predators_group.h"
#include "ai/territory.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "navmesh/agents/path_graph_agent.h"
#include "network/messages/network_object.h"
#include "objects/object.h"
#include "tests/support/temp_dir.h"

namespace pack_bench {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// With the packs there are 50 * (6 + 8) = 700 animals, without them 50 * 8 = 400.
constexpr int kPacks = 50;
constexpr int kWolvesPerPack = 6;
constexpr int kDeerPerHerd = 8;

// An animal with a world entity of its own (the packs link their prey).
class BodiedAnimal final : public zrn::AgentCharacter {
 public:
  // The entity has neither world nor type: it only gives the animal an identity to link to. Its
  // place is kept in transform_, where AnimalSenses reads it.
  explicit BodiedAnimal(const Vector3& position) : body_(new Entity(nullptr, nullptr, CreationRecord{})) {
    transform_.SetIdentity();
    transform_.position = position;
  }
  ::Entity* AsEntity() override { return body_.Get(); }
  Matrix4 Transform() const override { return transform_; }
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool simplified) override { simplified_ = simplified; }
  bool SimplifiedSimulation() const override { return simplified_; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return transform_; }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}
  // After construction this is the only way a body moves, since the scene does not carry bodies
  // along their path agents.
  void PlaceAt(const Vector3& point) override { transform_.position = point; }
  const Vector3& Position() const { return transform_.position; }

 private:
  Ref<Entity> body_;
  Matrix4 transform_;
  bool simplified_ = false;
};

// The animals' bodies as the senses see them: each where its animal is.
class AnimalSenses final : public zrn::AIPerception {
 public:
  // The map leads from an entity back to its animal; the vector keeps the order of adding, so that
  // radius visits run in the same order each time, which a hash map would not promise.
  void Add(BodiedAnimal& animal) {
    byEntity_[animal.AsEntity()] = &animal;
    order_.push_back(&animal);
  }
  Vector3 Position(const ::Entity& entity) const override {
    const auto found = byEntity_.find(&entity);
    // An entity that was never added is reported at the origin.
    return found != byEntity_.end() ? found->second->Position() : Vector3();
  }
  bool IsManOrCreature(const ::Entity&) const override { return true; }
  void ForEachAIEntityInRadius(const Vector3& centre, float radius,
                               const std::function<bool(::Entity&)>& visit) const override {
    for (BodiedAnimal* const animal : order_) {
      // The distance is tested first, so the visitor sees only animals strictly inside the radius;
      // its false ends the walk. Each call goes through all the animals, so its cost grows with
      // the whole scene and not with one site.
      if ((animal->Position() - centre).SquaredSize() < radius * radius && !visit(*animal->AsEntity())) return;
    }
  }

 private:
  std::unordered_map<const ::Entity*, BodiedAnimal*> byEntity_;
  std::vector<BodiedAnimal*> order_;
};

// Stands in for a navigation mesh without any geometry: each point is its own nearest mesh point
// and each path is the straight line between its ends.
class OpenMesh final : public zrn::AIPathGraphWorld {
 public:
  class Handle final : public zrn::AIPathAgent {
   public:
    // Every animal gets the same size, radius 0.3 and height 1.8, whatever its template asks for.
    explicit Handle(const Vector3& at) { agent.Init(0.3f, 1.0f, 1.8f, at); }
    void SetLevelOfDetail(int32_t level) override { agent.SetLevelOfDetail(level); }
    int32_t LevelOfDetail() const override { return agent.LevelOfDetail(); }
    zrn::PathGraphAgent* NavAgent() const override { return &agent; }
    // Held by value, so it lives exactly as long as its handle. It is mutable because NavAgent is
    // const yet hands out a pointer that can change it.
    mutable zrn::PathGraphAgent agent;
  };
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3& at) override {
    return std::make_unique<Handle>(at);
  }
  // Nothing is left to do: the handle and the agent inside it are destroyed with the parameter.
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float, uint16_t, uint16_t) const override {
    return point;
  }
  zrn::AIPathAnswer FindPath(const Vector3& from, const Vector3& to, uint16_t, uint16_t) const override {
    // Two corners, the start and the goal just as they were given.
    return {0, {from, to}};
  }
};

class Players final : public zrn::AIPlayerFinder {
 public:
  // Needs no player positions, so the scene has no player bodies at all.
  bool IsPlayerNear(const Vector3&, float) override { return true; }
};

class FixedClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 0;
};

// The names here are tied to the scene's code: "Herd" and "Pack" are asked for by
// CreateGroupOfTemplate, the zone types "Graze" and "HuntingGround" must match the kinds given to
// OneZoneTerritory, and types such as "Predators" or "Hunt" must be among those registered. Each
// group has a single activity, so one kind of zone is enough for it.
constexpr const char* kConfig = R"(
class AIParams { class AgentTeams { TeamList[] = {"Animals", "Predators"};
  class Animals { friends[] = {"Animals"}; }; class Predators { friends[] = {"Predators"}; }; }; };
class GroupBehaviourTemplates {
  class Herd { type = "WildHerbivores";
    class LifeCycleDayTime { class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = "Graze"; }; }; };
  class Pack { type = "Predators"; preyAttractionRange = 60; maxHuntingTime = 100000;
    class LifeCycleDayTime { class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = "HuntingGround"; }; }; };
};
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
class Wolf { class AIAgentTemplate { name = "Wolf"; teamName = "Predators"; HeadLookBoneName = "";
  class BehaviourHLPredator {
    class SlotCalmResting { class BehaviourCalm {}; };
    class SlotCalmTravelling { class BehaviourCalm { travelWeight = 1; }; };
    class SlotAttracted { class BehaviourGoToTarget {}; };
    class SlotScared { class BehaviourGoToTarget {}; };
    class SlotEating { class BehaviourCalm { eatingWeight = 1; }; };
    class SlotHunting { class BehaviourHunt {}; };
    class SlotSiege { class BehaviourSiege {}; };
    class SlotFireplace { class BehaviourFireplace {}; };
    class AlertSystem { class Calm { maxAlertValue = 10; }; class Alerted { maxAlertValue = 20; };
      class AlertedExtra { maxAlertValue = 30; }; };
  };
  class TargetSystemSimple {};
}; };
)";

// Ten sites to a row, 300 m apart. Site 23 has column 3 and row 2, so it lies at x 900, z 600; the
// last one, 49, lies at x 2700, z 1200. The integer division picks the row.
Vector3 SiteCentre(int site) {
  return {static_cast<float>(site % 10) * 300.0f, 0.0f, static_cast<float>(site / 10) * 300.0f};
}

// A territory with one zone of 30 m. Herd and pack each get their own, with the kind their
// activity names.
Ref<Territory> OneZoneTerritory(const Vector3& centre, const char* kind) {
  Ref<Territory> territory(new Territory);
  Ref<Territory::Zone> zone(new Territory::Zone);
  zone->kindId = zrn::AINameId(kind);
  zone->centre = centre;
  zone->radius = 30.0f;
  territory->zones.push_back(zone);
  return territory;
}

struct PackScene {
  explicit PackScene(bool packs) {
    // Both benchmarks start from the same seed, and so does each new scene of either.
    GlobalRandomGenerator().SetSeed(284);
    zrn::AIWorldLinks links;
    links.clock = &clock;
    links.players = &players;
    links.paths = &mesh;
    links.perception = &senses;
    world = std::make_unique<zrn::AIWorld>(links);
    // The names registered here are the ones kConfig uses with a prefix: "Hunt" for BehaviourHunt,
    // "Deer" for BehaviourHLDeer, "Simple" for TargetSystemSimple. A behaviour added to the config
    // needs its entry here too.
    for (const char* activity : {"IdleStand", "Path"}) world->RegisterType(AiRegistry::kActivity, activity);
    for (const char* behaviour : {"Calm", "NonSpecificThreat", "SpecificThreat", "FleeFromTargets", "GoToTarget",
                                  "Hunt", "Siege", "Fireplace"})
      world->RegisterType(AiRegistry::kBehaviour, behaviour);
    for (const char* hl : {"Deer", "Predator"}) world->RegisterType(AiRegistry::kHighLevelBehaviour, hl);
    for (const char* group : {"WildHerbivores", "Predators"}) world->RegisterType(AiRegistry::kGroupBehaviour, group);
    world->RegisterType(AiRegistry::kTargetSystem, "Simple");
    // ParamFile parses from a path, so the text goes through a file in a temporary directory.
    const std::string path = dir.Write("ai.cpp", kConfig).string();
    config.Parse(path.c_str());
    world->LoadAIParams(config);
    world->ResetForWorld(15360.0f);
    // Both lookups are dereferenced directly, so the paths must name classes that kConfig has.
    const zrn::AIAgentTemplate& deer = *world->Templates().FromConfig(*config.FindClassByPath("Deer/AIAgentTemplate"));
    const zrn::AIAgentTemplate& wolf = *world->Templates().FromConfig(*config.FindClassByPath("Wolf/AIAgentTemplate"));
    for (int site = 0; site < kPacks; ++site) {
      const Vector3 centre = SiteCentre(site);
      zrn::AIGroup& herd = world->CreateGroupOfTemplate(zrn::AINameId("Herd"));
      world->Spawnable(herd)->SetTerritory(OneZoneTerritory(centre, "Graze"));
      herd.SetPosition(centre);
      // Filled in order, so its front is the deer standing exactly at the site's centre.
      std::vector<::Entity*> prey;
      for (int i = 0; i < kDeerPerHerd; ++i) prey.push_back(Add(herd, deer, centre + Vector3(2.0f * i, 0, 0)));
      // Without packs a site ends here, which leaves its herd set up just as it is in the other
      // benchmark.
      if (!packs) continue;
      zrn::AIGroup& pack = world->CreateGroupOfTemplate(zrn::AINameId("Pack"));
      // The pack's ground lies 40 m from the herd's centre, within the 60 m of
      // preyAttractionRange.
      world->Spawnable(pack)->SetTerritory(OneZoneTerritory(centre + Vector3(0, 0, 40), "HuntingGround"));
      pack.SetPosition(centre + Vector3(0, 0, 40));
      for (int i = 0; i < kWolvesPerPack; ++i) Add(pack, wolf, centre + Vector3(3.0f * i, 0, 40));
      // The cast holds because the "Pack" template has the type "Predators".
      auto& behaviour = static_cast<zrn::BehaviourGroupPredators&>(*pack.Behaviour());
      // Sets the pack on the first deer straight away, so that the hunt does not depend on the
      // wolves noticing the herd by themselves.
      behaviour.alerted.Enter(*prey.front(), behaviour);
    }
    // Two simulated seconds at 60 frames a second, run while the scene is built, so the first
    // steps after the spawn are not measured.
    for (int i = 0; i < 120; ++i) Frame();
  }

  ::Entity* Add(zrn::AIGroup& group, const zrn::AIAgentTemplate& agentTemplate, const Vector3& at) {
    // Allocated on its own, since the senses and the world both keep hold of the animal while the
    // vector goes on growing.
    auto& animal = *animals.emplace_back(std::make_unique<BodiedAnimal>(at));
    // The senses must know the animal before the world has an agent for it, or its position would
    // be given as the origin.
    senses.Add(animal);
    zrn::AIAgent* const agent = world->CreateAgentInGroup(group, agentTemplate, animal);
    agent->OnPlaced(animal.Transform());
    agents.push_back(agent);
    return animal.AsEntity();
  }

  void Frame() {
    clock.now += 16;
    world->Simulate(kFrame);
    for (zrn::AIAgent* const agent : agents) {
      // An animal switched to simplified simulation is passed over here and has its part only in
      // the world's own step.
      if (!agent->Character().SimplifiedSimulation()) agent->Simulate(kFrame);
    }
  }

  vorn::test::TempDir dir;
  ParamFile config;
  FixedClock clock;
  Players players;
  OpenMesh mesh;
  AnimalSenses senses;
  std::vector<std::unique_ptr<BodiedAnimal>> animals;
  // Declared after all that its links and agents refer to, so it is destroyed before the animals,
  // the senses, the mesh and the clock.
  std::unique_ptr<zrn::AIWorld> world;
  std::vector<zrn::AIAgent*> agents;
};

void Run(benchmark::State& state, bool packs) {
  // Built outside the timed loop, so set-up and warm-up are not measured. The iterations share the
  // one scene, each going on from where the last stopped.
  PackScene scene(packs);
  for (auto _ : state) scene.Frame();
  // One item is one animal in one frame: ten iterations with packs count 7000, without them 4000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.agents.size()));
  state.counters["agents"] = static_cast<double>(scene.agents.size());
}

void BM_PacksHuntingHerds(benchmark::State& state) { Run(state, true); }
void BM_HerdsAlone(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PacksHuntingHerds);
BENCHMARK(BM_HerdsAlone);

}  // namespace
}  // namespace pack_bench

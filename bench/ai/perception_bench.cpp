// The agents' senses at scale. One target-system step (scan, sight tests
// and strengths) of 1,000 infected with 60 players around, beside a plain
// loop doing the same distance and cone tests and strength sums over the
// same pairs; and the listener search of one shot among 5,000 agents
// through the AI world's grid, beside a brute-force distance loop over
// every agent, with the whole propagation for scale.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/target_looks.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "network/messages/network_object.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds worlds of agents from fixed seeds and times their target systems and their hearing
// against hand-written loops. PerceptionScene ties the pieces together: a clock that the benches
// move by hand, a table of players behind the perception interface, and one motionless character
// per agent. The two target-system benches first advance the clock and then simulate each agent,
// since due work is judged by that clock. The plain loop builds its scene with the same arguments,
// so it sees the same pairs. The three shot benches share one larger scene that has no players.
class StandingCharacter final : public zrn::AgentCharacter {
 public:
  // Builds a level frame from a unit heading: column 0 is up cross direction, column 2 the
  // direction, and column 1 keeps the identity's up axis. A direction of (0, 0, 1) gives an aside
  // of (1, 0, 0), which is the identity again. A vertical direction would make the cross product
  // zero and flatten the matrix.
  explicit StandingCharacter(const Vector3& position, const Vector3& direction) {
    transform_.SetIdentity();
    transform_.position = position;
    const Vector3 aside = Vector3{0, 1, 0}.Cross(direction);
    transform_.orientation.SetColumn(0, aside);
    transform_.orientation.SetColumn(2, direction);
  }
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override { return transform_; }
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool) override {}
  bool SimplifiedSimulation() const override { return false; }
  // No bone name is ever found, and BoneTransform answers with the body's transform whatever index
  // it is given.
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return transform_; }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}

 private:
  Matrix4 transform_;
};

class StepClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  // Time stands still until a bench adds to this field, so the amount of work falling due per
  // iteration is set by the bench and not by the speed of the machine.
  int64_t now = 1000;
};

struct Player {
  Vector3 position;
  Vector3 velocity;
};

// Players as stand-in entities: an entity's address is its slot in the
// table.
class PlayerField final : public zrn::AIPerception {
 public:
  // The slot count is read from the member players_, not from the moved-out parameter, which works
  // because players_ is declared before slots_. The slots are never resized afterwards, so the
  // addresses collected in bodies_ stay valid.
  explicit PlayerField(std::vector<Player> players) : players_(std::move(players)), slots_(players_.size()) {
    for (Slot& slot : slots_) bodies_.push_back(reinterpret_cast<::Entity*>(&slot));
  }
  const Player& Of(const ::Entity& entity) const {
    // Subtracting the table's start turns the address back into an index: with 16-byte slots, an
    // entity 48 bytes in is player 3. The entity must come from this field's own table, as the
    // index is not checked.
    return players_[static_cast<size_t>(reinterpret_cast<const Slot*>(&entity) - slots_.data())];
  }
  ::Entity& EntityOf(size_t i) { return *reinterpret_cast<::Entity*>(&slots_[i]); }
  Vector3 Position(const ::Entity& e) const override { return Of(e).position; }
  Vector3 Velocity(const ::Entity& e) const override { return Of(e).velocity; }
  bool IsPerson(const ::Entity&) const override { return true; }
  bool IsPlayingPlayerBody(const ::Entity&) const override { return true; }
  bool ServerRunning() const override { return true; }
  int32_t AITeam(const ::Entity&) const override { return 1; }
  // Gathers in one view what the single queries above answer one by one. Team, person and playing
  // flags have to agree with AITeam, IsPerson and IsPlayingPlayerBody, so change them together.
  zrn::AIEntityView Describe(const ::Entity& e) const override {
    zrn::AIEntityView view;
    view.position = Of(e).position;
    view.velocity = Of(e).velocity;
    view.team = 1;
    view.person = true;
    view.playingPlayer = true;
    return view;
  }
  // Visits the bodies in table order and stops as soon as the visitor returns false.
  void ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const override {
    for (size_t i = 0; i < players_.size(); ++i) {
      if (!visit(*reinterpret_cast<::Entity*>(const_cast<Slot*>(&slots_[i])))) return;
    }
  }
  // The world's own perception keeps its playing bodies in one list too.
  const std::vector<::Entity*>* PlayingBodyList() const override { return &bodies_; }
  const std::vector<Player>& Players() const { return players_; }

 private:
  struct alignas(16) Slot {
    unsigned char bytes[16];
  };
  std::vector<Player> players_;
  std::vector<Slot> slots_;
  std::vector<::Entity*> bodies_;
};

// A high-level behaviour that does nothing: the bench measures the senses.
const zrn::AIBehaviourHL::Entry& StillMindEntry() {
  // Built on the first call and kept for the whole run, so the returned reference stays good for
  // every scene that registers it.
  static const zrn::AIBehaviourHL::Entry entry =
      zrn::AIBehaviourHL::Entry::Init("StillMind", &zrn::MakeAIClass<zrn::AIBehaviourHLData, zrn::AIBehaviourHLData>,
                                      &zrn::MakeAIClass<zrn::AIBehaviourHL, zrn::AIBehaviourHL>);
  return entry;
}

// The names here are tied to the code below: TargetSystemVXBase to the registered "VXBase",
// BehaviourHLStillMind to the "StillMind" entry, and Infected/AIAgentTemplate to the path the
// scene looks up. Only Infected is listed as a friend of Infected, so the player team is not.
const char* const kConfig = R"(
class AIParams { class AgentTeams { TeamList[] = {"Infected", "Players"}; class Infected { friends[] = {"Infected"}; }; }; };
class Infected { class AIAgentTemplate {
  name = "Infected"; teamName = "Infected"; HeadLookBoneName = "";
  class BehaviourHLStillMind {};
  class TargetSystemVXBase {};
}; };
)";

struct PerceptionScene {
  PerceptionScene(int agents, int players, float side) : field(MakePlayers(players, side)) {
    // Fixes the shared generator's state, so that whatever is drawn from it while the scene is
    // built repeats from run to run.
    GlobalRandomGenerator().SetSeed(7);
    zrn::AIWorldLinks links;
    links.clock = &clock;
    links.perception = &field;
    world = std::make_unique<zrn::AIWorld>(links);
    world->RegisterType(AiRegistry::kTargetSystem, "VXBase");
    world->HighLevelBehaviours().Register(StillMindEntry());
    config.Parse(dir.Write("ai.cpp", kConfig).string().c_str());
    world->LoadAIParams(config);
    // Both lookups are dereferenced at once, so the path must name a class that kConfig defines.
    const zrn::AIAgentTemplate& agentTemplate =
        *world->Templates().FromConfig(*config.FindClassByPath("Infected/AIAgentTemplate"));
    uint32_t seed = 99;
    for (int i = 0; i < agents; ++i) {
      // Braces fix the order of the draws, x before z, which a call with parentheses would leave
      // open. Reordering the draws in this loop would change the whole layout.
      const Vector3 position{RandomFloat(seed) * side, 0.0f, RandomFloat(seed) * side};
      const float heading = RandomFloat(seed) * 6.2831853f;
      // Each character lives in its own heap block, so the reference handed to CreateAgent
      // survives the growth of the vector. A heading of 0 faces along +z.
      auto& character = *characters.emplace_back(
          std::make_unique<StandingCharacter>(position, Vector3{std::sin(heading), 0.0f, std::cos(heading)}));
      list.push_back(world->CreateAgent(agentTemplate, character));
    }
  }
  static std::vector<Player> MakePlayers(int count, float side) {
    std::vector<Player> players;
    uint32_t seed = 5;
    for (int i = 0; i < count; ++i) {
      players.push_back({{RandomFloat(seed) * side, 0.0f, RandomFloat(seed) * side},
                         {RandomFloat(seed) * 4.0f - 2.0f, 0.0f, RandomFloat(seed) * 4.0f - 2.0f}});
    }
    return players;
  }

  vorn::test::TempDir dir;
  ParamFile config;
  StepClock clock;
  PlayerField field;
  std::vector<std::unique_ptr<StandingCharacter>> characters;
  // Declared after the clock, the field and the characters, so it is destroyed before them; the
  // links it was built from point at the first two.
  std::unique_ptr<zrn::AIWorld> world;
  std::vector<zrn::AIAgent*> list;
};

// Every step falls due: the list work and a sight test per record.
void BM_TargetSystemStep(benchmark::State& state) {
  PerceptionScene scene(1000, 60, 200.0f);
  for (auto _ : state) {
    // A jump of 2,100 ms passes both the list interval of about 2 s and the sight interval of
    // about 0.4 s. The 0.01 given to Simulate stays that of an ordinary frame.
    scene.clock.now += 2100;
    for (zrn::AIAgent* agent : scene.list) agent->TargetSystem()->Simulate(0.01f);
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 60);
}
BENCHMARK(BM_TargetSystemStep)->Unit(benchmark::kMillisecond);

// Ordinary 10 ms frames: each agent's list work falls due every 2 s or so
// and its sight every 0.4 s, spread over the frames by the jitter.
void BM_TargetSystemFrame(benchmark::State& state) {
  PerceptionScene scene(1000, 60, 200.0f);
  for (auto _ : state) {
    // At 10 ms a frame, about 200 frames make one list period and 40 one sight period, so roughly
    // 5 of the 1,000 agents redo their list in a frame and 25 their sight.
    scene.clock.now += 10;
    for (zrn::AIAgent* agent : scene.list) agent->TargetSystem()->Simulate(0.01f);
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 60);
}
BENCHMARK(BM_TargetSystemFrame)->Unit(benchmark::kMillisecond);

// The peer: for every agent and player, the candidate distance, the cone
// and range tests and the strength's distance, motion and weather terms.
void BM_PlainPerceptionLoop(benchmark::State& state) {
  PerceptionScene scene(1000, 60, 200.0f);
  const std::vector<Player>& players = scene.field.Players();
  const float cosHalfFov = std::cos(0.25f);
  for (auto _ : state) {
    float sum = 0.0f;
    for (zrn::AIAgent* agent : scene.list) {
      const Vector3 here = agent->GetPosition();
      const Vector3 eye = here + Vector3{0, 0.5f, 0};
      const Vector3 direction = agent->GetDirection();
      for (const Player& player : players) {
        const Vector3 to = player.position - here;
        const float squared = to.SquaredSize();
        // Compares squares to spare the root for far players; 150 is the larger of the two ranges
        // below. The negated form also skips a distance that is not a number.
        if (!(squared < 150.0f * 150.0f)) continue;
        const float d = std::sqrt(squared);
        const Vector3 fromEye = player.position - eye;
        // Tests the angle without an arc cosine or a division, which needs a direction of unit
        // length. A player 10 ahead, 1 aside and 0.5 below the eye gives 10 > 0.969 * 10.06 =
        // 9.75, so it is central.
        const bool central = fromEye.Dot(direction) > cosHalfFov * fromEye.Size();
        const float maximum = central ? 150.0f : 50.0f;
        const float minimum = central ? 100.0f : 30.0f;
        if (d >= maximum) continue;
        // Full strength up to the minimum, then a straight fall to zero at the maximum. At 40 a
        // player in the cone counts 1, while one outside it counts (50 - 40) / 20 = 0.5.
        float s = d > minimum ? (maximum - d) / (maximum - minimum) : 1.0f;
        const float w = player.velocity.Size();
        if (w > 0.001f && d > 0.001f) {
          // Takes the speed along the line of sight off the whole speed and divides the rest by
          // distance, so a player walking straight at the agent scores 0. Speed 2 straight across
          // at distance 10 gives 0.2, a factor of 1 + 0.4 * 0.1 / 3.04, about 1.013; the factor
          // never passes 1.4.
          const float omega = (w - std::fabs(player.velocity.Dot(to * (1.0f / d)))) / d;
          if (omega > 0.1f) s *= 1.0f + 0.4f * std::fmin(1.0f, (omega - 0.1f) / 3.04f);
        }
        sum += s;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 60);
}
BENCHMARK(BM_PlainPerceptionLoop)->Unit(benchmark::kMillisecond);

// 5,000 agents over 4 km; one shot in the middle, heard up to 400 m.
PerceptionScene& ShotScene() {
  // Built on first use and kept until exit, so 5,000 agents are created once for all the shot
  // benches. An even spread would put about 5,000 * pi * 400² / 4,000², or 157, within earshot.
  static PerceptionScene scene(5000, 0, 4000.0f);
  return scene;
}

void BM_ShotListenersThroughGrid(benchmark::State& state) {
  PerceptionScene& scene = ShotScene();
  std::vector<zrn::AIAgent*> found;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later rounds time the search and not the growth of the
    // vector.
    found.clear();
    scene.world->AgentsInRadius({2000, 0, 2000}, 400.0f, found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["listeners"] = static_cast<double>(found.size());
}
BENCHMARK(BM_ShotListenersThroughGrid);

void BM_ShotListenersBruteForce(benchmark::State& state) {
  PerceptionScene& scene = ShotScene();
  std::vector<zrn::AIAgent*> found;
  const Vector3 shot{2000, 0, 2000};
  for (auto _ : state) {
    found.clear();
    for (zrn::AIAgent* agent : scene.list) {
      if ((agent->GetPosition() - shot).SquaredSize() < 400.0f * 400.0f) found.push_back(agent);
    }
    benchmark::DoNotOptimize(found.data());
  }
  // Holds the last round's count, to be read beside the grid bench's counter: the two searches
  // cover the same scene, point and radius.
  state.counters["listeners"] = static_cast<double>(found.size());
}
BENCHMARK(BM_ShotListenersBruteForce);

// The whole propagation of one shot: search, dampening, hearing and each
// listener's reaction.
void BM_ShotPropagate(benchmark::State& state) {
  PerceptionScene& scene = ShotScene();
  AINoiseParams shot;
  shot.shot = true;
  for (auto _ : state) {
    zrn::AINoiseEvent event;
    event.position = {2000, 0, 2000};
    event.params = shot;
    event.strength = shot.strength;
    // Nothing advances the shared scene's clock, so every event carries the same time. The agents'
    // state is not reset between rounds either.
    event.time = scene.clock.now;
    scene.world->NoiseSystem().Propagate(event, nullptr, 1.0f);
  }
}
BENCHMARK(BM_ShotPropagate);

}  // namespace

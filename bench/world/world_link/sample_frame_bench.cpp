// A whole 60 Hz server frame on the sample island, on one core, pass by
// pass as the World's frame runs them:
//  - characters: 100 players of the sample's player graph, each stepped
//    every frame by its player's input (walking forward), and 1,050 light
//    AI characters of the sample infected's graph (1,000 infected, 50
//    animals' bodies) in rings about them, at the periods the
//    level-of-detail pass gives them;
//  - AI: 1,000 agents of the sample infected's template hunting 100
//    walking players on the island's mesh (the AI world, every agent and
//    its path agent), and 50 animals in ten "WildHerbivores" herds;
//  - vehicles: 10 cars, each with a driver holding full throttle in first
//    gear, on the island's ground;
//  - physics: the island's physics world with the characters' controllers
//    and the cars;
//  - replication: every player's bubble pass over the players', the light
//    AI characters' and the cars' records, whose owners report the moves of
//    the frame.
// The CPU time per frame is the benchmark's; the counters "<pass>_ms" split
// it by the thread's processor time (target: the whole frame within 10 ms). The scenes are the pass
// benchmarks' own (frame_cost_bench, ai_step_bench, herd_bench,
// car_step_bench, object_replication_bench), each with its own seams: the
// AI's walkers are its own 100, not the character pass's players.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/ai/herd_scene.h"
#include "bench/ai/infected_ai_scene.h"
#include "bench/game/characters/frame_scene.h"
#include "bench/network/server/replicating_server.h"
#include "bench/vehicles/ground/car_scene.h"
#include "network/manager/client_objects.h"
#include "network/server/server_replication.h"
#include "tests/network/server/support/replicated_test_object.h"

namespace sample_frame_bench {
namespace {

using vorn::test::ReplicatedTestObject;

constexpr float kFrame = frame_cost_bench::kFrame;
constexpr int32_t kInfected = 1000;
constexpr int32_t kAnimals = 50;
constexpr int kHerds = 10;
constexpr int32_t kCars = 10;
// Ten seconds of play before the frames are measured: the infected have
// seen players and found paths, the cars are under way.
constexpr int kWarmUpFrames = 600;
constexpr int kShiftFrame = 30;
constexpr float kCharacterRadius = 1000.0f;
constexpr float kCarRadius = 1500.0f;
// A record whose owner moved it less than this is not reported.
constexpr float kReportedMoveSquared = 0.0001f;

enum Pass { kCharacters, kInfectedAI, kAnimalAI, kVehicles, kPhysics, kReplication, kPasses };
constexpr std::array<const char*, kPasses> kPassNames = {"characters_ms", "ai_infected_ms",
                                                         "ai_animals_ms", "vehicles_ms",
                                                         "physics_ms",    "replication_ms"};

// The records of the server's own objects that the players are sent: a
// camera per player (seen by everyone), the characters and the cars, each
// at the place its scene gives it.
class Replication {
 public:
  explicit Replication(size_t objects) : server_("sample-frame-bench") {
    for (int32_t n = 0; n < kPlayers; ++n) {
      NetworkPlayerInfo* const player =
          Server().AddPlayer(kFirstPlayer + n, "Player" + std::to_string(n));
      player->clientState = client_state::kPlaying;
      player->inGame = true;
      Server().GetPlayerSlot(kFirstPlayer + n);
      players_.push_back(player);
    }
    for (int32_t n = 0; n < kPlayers; ++n) Register(ReplicationKind::None, {}, FLT_MAX);
    for (size_t i = 0; i < objects; ++i) Register(ReplicationKind::Entity, {}, kCharacterRadius);
  }

  NetworkServer& Server() { return server_.Server(); }

  // The frame's moves: a player's camera goes with its character (the
  // first kPlayers places); each object that moved is reported.
  void Report(const std::vector<Vector3>& places) {
    for (size_t i = 0; i < places.size(); ++i) {
      if (i < static_cast<size_t>(kPlayers)) {
        players_[i]->cameraPosition = places[i];
        Move(*objects_[i], places[i]);
      }
      Move(*objects_[static_cast<size_t>(kPlayers) + i], places[i]);
    }
  }
  void Replicate() {
    for (NetworkPlayerInfo* const player : players_) Server().Replication()->ReplicateTo(*player);
    Server().Replication()->EndFrame();
    server_.Tick(static_cast<int64_t>(kFrame * 1000.0f));
  }
  // Without sessions the queues would only grow.
  void EmptyQueues() {
    for (NetworkPlayerInfo* const player : players_) {
      player->guaranteedQueue.Clear();
      player->nonGuaranteedQueue.Clear();
      player->guaranteedBytes = 0;
      player->nonGuaranteedBytes = 0;
    }
  }
  void SetRadius(size_t object, float radius) {
    objects_[static_cast<size_t>(kPlayers) + object]->radius = radius;
  }

 private:
  void Register(ReplicationKind kind, Vector3 at, float radius) {
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(kind, at));
    object->radius = radius;
    server_.Client().Objects().CreateLocalObject(object.Get(), true);
    objects_.push_back(object);
  }
  void Move(ReplicatedTestObject& object, const Vector3& at) {
    if ((object.ReplicationPosition() - at).SquaredSize() < kReportedMoveSquared) return;
    object.MoveTo(at);
    const NetworkMessageRef update =
        vorn::test::PositionUpdateOf(object.GetNetworkId(), at, {0.0f, 0.0f, 0.0f}, ++time_);
    Server().UpdateLocalObject(*update, kPositionType);
  }

  static constexpr int32_t kPositionType = 46;
  // First, so the objects below go before the server does.
  replication_bench::ReplicatingServer server_;
  std::vector<NetworkPlayerInfo*> players_;
  std::vector<Ref<ReplicatedTestObject>> objects_;
  int32_t time_ = 0;
};

class SampleFrame {
 public:
  SampleFrame()
      : characters_(kInfected + kAnimals),
        infected_(kInfected),
        animals_(true, true, kHerds, kAnimals / kHerds),
        cars_(characters_.Physics()),
        replication_(
            static_cast<size_t>(frame_cost_bench::kPlayers + kInfected + kAnimals + kCars)) {
    for (int32_t i = 0; i < kCars; ++i) {
      // In a row east of the players, on the island's ground.
      const float x = 440.0f + 8.0f * static_cast<float>(i);
      const float z = 440.0f;
      cars_.AddCar({x, characters_.Island().SurfaceY(x, z) + 1.2f, z});
      replication_.SetRadius(
          static_cast<size_t>(frame_cost_bench::kPlayers + kInfected + kAnimals + i), kCarRadius);
    }
  }

  bool Ready() const { return characters_.Ready() && infected_.ready; }

  // One frame; each pass's time is added to `spent` (nanoseconds).
  void Frame(std::array<int64_t, kPasses>* spent) {
    throttle_.shift = ++frames_ == kShiftFrame;
    Timed(spent, kCharacters, [&] { characters_.StepCharacters(); });
    Timed(spent, kInfectedAI, [&] { infected_.Frame(kFrame); });
    Timed(spent, kAnimalAI, [&] { animals_.Frame(kFrame); });
    Timed(spent, kVehicles, [&] { cars_.StepCars(throttle_, kFrame); });
    Timed(spent, kPhysics, [&] { characters_.Physics().Advance(kFrame); });
    Timed(spent, kReplication, [&] {
      Places();
      replication_.Report(places_);
      replication_.Replicate();
    });
    replication_.EmptyQueues();
  }

  // Metres a second, over the cars.
  float MeanCarSpeed() const {
    float speed = 0.0f;
    for (const Ref<Car>& car : cars_.cars) speed += car->Vehicle()->GetVelocity().Size();
    return speed / static_cast<float>(cars_.cars.size());
  }

 private:
  // The thread's own processor time, as the benchmark's CPU time counts
  // it: a busy machine's other work does not land in a pass.
  static int64_t ThreadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  template <class Step>
  static void Timed(std::array<int64_t, kPasses>* spent, Pass pass, Step step) {
    if (spent == nullptr) return step();
    const int64_t start = ThreadNanoseconds();
    step();
    (*spent)[pass] += ThreadNanoseconds() - start;
  }
  // Where the players, the light AI characters and the cars are now.
  void Places() {
    places_.clear();
    for (const Ref<VornPlayer>& player : characters_.Players())
      places_.push_back(player->GetTransform().position);
    for (const Ref<LightAI>& character : characters_.LightAICharacters())
      places_.push_back(character->ManState().Position());
    for (const Ref<Car>& car : cars_.cars) places_.push_back(car->GetTransform().position);
  }

  frame_cost_bench::FrameScene characters_;
  ai_step_bench::InfectedScene infected_;
  herd_bench::HerdScene animals_;
  // After the characters, whose physics world its cars drive in.
  car_step_bench::CarScene cars_;
  Replication replication_;
  car_step_bench::FullThrottle throttle_;
  std::vector<Vector3> places_;
  int frames_ = 0;
};

void BM_SampleIslandServerFrame(benchmark::State& state) {
  const replication_bench::QuietLogs quiet;
  ai_step_bench::gStepBenchRandom.seed(282);
  SampleFrame frame;
  if (!frame.Ready()) {
    state.SkipWithError(
        "the sample graphs, the island's mesh or the sample infected's template is missing");
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) frame.Frame(nullptr);
  std::array<int64_t, kPasses> spent{};
  for (auto _ : state) frame.Frame(&spent);
  const double frames = static_cast<double>(state.iterations());
  for (size_t pass = 0; pass < kPasses; ++pass)
    state.counters[kPassNames[pass]] = static_cast<double>(spent[pass]) / frames / 1e6;
  state.counters["car_speed"] = frame.MeanCarSpeed();
}
// One scene, built and warmed up once: 300 frames (5 s) measured.
BENCHMARK(BM_SampleIslandServerFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace sample_frame_bench

// One tracking sync: 1,000 agents with 64 trail points each, told to 100
// observing players spread over the same square, in the steady state in
// which every player already knows what it sees (the sync finds no
// difference and sends nothing). Beside it a plain loop that tests the
// same points against the same circles. Items are agent-observer pairs.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/random/random_generator.h"
#include "effects/tracking_agent.h"
#include "effects/tracking_server.h"

namespace tracking_sync_bench {
namespace {

constexpr int kAgents = 1000;
constexpr int kPoints = 64;
constexpr int kObservers = 100;
constexpr float kSquare = 2000.0f;
constexpr float kRadius = 30.0f;
constexpr float kStep = 2.0f;

class BenchAgent final : public TrackingAgent {
 public:
  explicit BenchAgent(int64_t id) : TrackingAgent("Walker", kPoints), id_(id) {}
  Vector3 GetPosition() const override { return position; }
  uint16_t GetGroupSize() const override { return 1; }
  int64_t GetId() const override { return id_; }
  Vector3 position;

 private:
  int64_t id_;
};

class SilentNetwork final : public TrackingNetwork {
 public:
  bool PlayerPosition(int32_t player, Vector3& position) const override {
    position = positions[static_cast<size_t>(player)];
    return true;
  }
  void Send(int32_t, const NetworkTrackingAddAgentRecord&) override { ++sent; }
  void Send(int32_t, const NetworkTrackingAddAgentPointRecord&) override { ++sent; }
  void Send(int32_t, const NetworkTrackingRemoveAgentPointRecord&) override { ++sent; }
  std::vector<Vector3> positions;
  int64_t sent = 0;
};

struct Scene {
  Scene() {
    RandomGenerator random(7, 0);
    for (int a = 0; a < kAgents; ++a) {
      auto agent = std::make_unique<BenchAgent>(a);
      Vector3 at{random.RandomFloat() * kSquare, 0.0f, random.RandomFloat() * kSquare};
      const float dx = random.RandomCentered(0.0f, 1.0f);
      const float dz = random.RandomCentered(0.0f, 1.0f);
      for (int p = 0; p < kPoints; ++p) {
        agent->position = at;
        agent->AddPointIfMoved(1.0f);
        at = at + Vector3{dx * kStep, 0.0f, dz * kStep};
      }
      agents.push_back(std::move(agent));
    }
    for (int o = 0; o < kObservers; ++o) {
      network.positions.push_back({random.RandomFloat() * kSquare, 0.0f, random.RandomFloat() * kSquare});
    }
  }
  std::vector<std::unique_ptr<BenchAgent>> agents;
  SilentNetwork network;
};

void BM_TrackingSync(benchmark::State& state) {
  Scene scene;
  TrackingServer server(scene.network, kRadius, 1.0f);
  for (const auto& agent : scene.agents) server.AddAgent(*agent);
  for (int o = 0; o < kObservers; ++o) server.AddObserver(o);
  // The first sync tells every player what it sees; later ones find no
  // difference.
  server.Sync();
  server.Sync();
  scene.network.sent = 0;
  for (auto _ : state) server.Sync();
  if (scene.network.sent != 0) state.SkipWithError("a steady sync sent messages");
  state.SetItemsProcessed(state.iterations() * kAgents * kObservers);
}
BENCHMARK(BM_TrackingSync)->Unit(benchmark::kMillisecond);

void BM_PlainCircleTest(benchmark::State& state) {
  Scene scene;
  const float radius2 = kRadius * kRadius;
  for (auto _ : state) {
    int64_t inside = 0;
    for (const auto& agent : scene.agents) {
      for (const Vector3& observer : scene.network.positions) {
        for (uint32_t p = 0; p < agent->Count(); ++p) {
          const Vector3& point = agent->Point(p).position;
          const float dx = point.x - observer.x;
          const float dz = point.z - observer.z;
          inside += dx * dx + dz * dz < radius2 ? 1 : 0;
        }
      }
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kAgents * kObservers);
}
BENCHMARK(BM_PlainCircleTest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracking_sync_bench

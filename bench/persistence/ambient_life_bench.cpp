// One ambient-life update with 60 players and 2,000 territory zones (the
// players, their merge, the zone split and the locks; every zone is at its
// target, so nothing is spawned) beside a bare loop that computes the same
// player-zone distances and sorts the zones the same way.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "ai/ai_world.h"
#include "economy/economy_world.h"
#include "persistence/ai_gameplay/ambient_life_spawner.h"

namespace ambient_life_bench {

// Times the spawner's Update beside a hand-written loop over identical input. PlayersWorld and
// Zones() derive positions from index arithmetic, so both benchmarks see the same distances and no
// run depends on a random seed. The spawner is not handed the world directly, so it is installed
// as the economy world for the spawner's whole life, while the bare loop reads the positions
// itself. Both report zones handled, which makes their rates comparable.
constexpr int kPlayers = 60;
constexpr int kZones = 2000;
constexpr float kNear = 20.0f;
constexpr float kFar = 200.0f;

// A world of players standing apart; an entity here is its position.
class PlayersWorld final : public IEconomyWorld {
 public:
  PlayersWorld() {
    // Multiplying by a constant and wrapping at 15000 scatters the players: player 7 gets x =
    // 16597 % 15000 = 1597 and z = 55433 % 15000 = 10433.
    for (int i = 0; i < kPlayers; ++i)
      positions_.emplace_back(static_cast<float>((i * 2371) % 15000), 0.0f,
                              static_cast<float>((i * 7919) % 15000));
  }
  bool IsServer() const override { return true; }
  std::vector<EconomyNetworkPlayer> Players() const override {
    std::vector<EconomyNetworkPlayer> players;
    // The loop must bind by reference: the pointer handed out is the address of the stored
    // element, and Facts() turns it back into that Vector3. It stays valid because positions_ is
    // filled only in the constructor.
    for (const Vector3& position : positions_)
      players.push_back({reinterpret_cast<Entity*>(const_cast<Vector3*>(&position)), false, 0});
    return players;
  }
  EconomyEntityFacts Facts(const Entity& entity) const override {
    EconomyEntityFacts facts;
    facts.position = *reinterpret_cast<const Vector3*>(&entity);
    return facts;
  }
  void AddEntityNotice(void*, EntityNotice) override {}
  void RemoveEntityNotice(void*) override {}
  void AddEntityFlagNotice(void*, EntityFlagNotice) override {}
  void RemoveEntityFlagNotice(void*) override {}
  const std::vector<Vector3>& Positions() const { return positions_; }

 private:
  std::vector<Vector3> positions_;
};

std::vector<Ref<Territory::Zone>> Zones() {
  std::vector<Ref<Territory::Zone>> zones;
  for (int i = 0; i < kZones; ++i) {
    Ref<Territory::Zone> zone(new Territory::Zone);
    zone->centre = Vector3(static_cast<float>((i * 4099) % 15000), 0.0f,
                           static_cast<float>((i * 6151) % 15000));
    // Radii run from 10 to 29, so the reach limits differ between zones.
    zone->radius = 10.0f + static_cast<float>(i % 20);
    zones.push_back(zone);
  }
  return zones;
}

VXSpawner::AmbientEntry Entry() {
  VXSpawner::AmbientEntry entry;
  entry.globalCountMax = 100;
  entry.playerSpawnRadiusNear = kNear;
  entry.playerSpawnRadiusFar = kFar;
  return entry;
}

void BM_AmbientLifeUpdate(benchmark::State& state) {
  PlayersWorld world;
  IEconomyWorld* const previous = InstallEconomyWorld(&world);
  const VXSpawner::AmbientEntry entry = Entry();
  {
    // The inner scope ends the spawner before the previous world goes back in, so its destructor
    // also runs while this world is installed.
    VXSpawner::AmbientLifeSpawnerHelper spawner(TheAiWorld(), entry, nullptr, Zones());
    for (auto _ : state) {
      spawner.Update(0.1f);
      benchmark::DoNotOptimize(spawner.MergedPlayers().data());
    }
  }
  InstallEconomyWorld(previous);
  state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_AmbientLifeUpdate);

// The peer: the same distances, the same three-way sort and the same locks
// over plain arrays.
void BM_BarePlayerZoneDistances(benchmark::State& state) {
  const PlayersWorld world;
  const std::vector<Ref<Territory::Zone>> zones = Zones();
  std::vector<float> locks(zones.size(), 0.0f);
  std::vector<const Territory::Zone*> far;
  std::vector<const Territory::Zone*> near;
  std::vector<size_t> touched;
  for (auto _ : state) {
    const std::vector<Vector3>& players = world.Positions();
    far.clear();
    near.clear();
    touched.clear();
    for (size_t z = 0; z < zones.size(); ++z) {
      const Territory::Zone& zone = *zones[z];
      // With no players this would stay at the maximum and the zone would sort as far.
      float nearest = std::numeric_limits<float>::max();
      for (const Vector3& player : players) {
        const float dx = zone.centre.x - player.x;
        const float dz = zone.centre.z - player.z;
        nearest = std::min(nearest, dx * dx + dz * dz);
      }
      const float farReach = zone.radius + kFar;
      const float nearReach = zone.radius + kNear;
      // Comparing squares saves a root per zone. A zone of radius 10 is far beyond 210 (44100
      // squared), touched up to 30 (900 squared), and lands in near between the two; exactly 210
      // is not far.
      if (nearest > farReach * farReach) {
        far.push_back(&zone);
      } else if (nearest <= nearReach * nearReach) {
        touched.push_back(z);
      } else {
        near.push_back(&zone);
      }
    }
    for (const size_t z : touched) locks[z] = 30.0f;
    benchmark::DoNotOptimize(far.data());
    benchmark::DoNotOptimize(near.data());
    benchmark::DoNotOptimize(locks.data());
  }
  state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_BarePlayerZoneDistances);

}  // namespace ambient_life_bench

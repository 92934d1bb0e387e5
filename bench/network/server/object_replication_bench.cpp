// World replication at the end of one server frame: 100 playing players
// and 20,000 objects of the server's own client spread over 10 km x 10 km,
// 1,000 of them moving each frame. Ours (the bubbles, with differences
// against what each player last received) beside a plain peer that scans
// every object for every player and queues each changed one whole. Each
// reports the bytes a player is sent per second at 30 frames a second.
// Then the sample island's bubble passes beside a plain loop over the same
// objects, and one update encoded as a difference beside the same update
// whole.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/network/server/replicating_server.h"
#include "bench/network/server/server_bench.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/object_message_items.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/server/server_replication.h"
#include "network/transport/session_transport.h"
#include "tests/network/server/support/replicated_test_object.h"

namespace {

using vorn::test::ReplicatedTestObject;

constexpr int kObjects = 20000;
constexpr int kMovingPerFrame = 1000;
constexpr float kWorldSize = 10000.0f;
constexpr float kObjectRadius = 500.0f;
constexpr int32_t kPositionType = 46;
constexpr double kFramesPerSecond = 30.0;

using replication_bench::QuietLogs;
using replication_bench::ReplicatingServer;

NetworkMessageRef PositionUpdate(const NetworkId& id, Vector3 position, int32_t time) {
  return vorn::test::PositionUpdateOf(id, position, {1.0f, 0.0f, 0.5f}, time);
}

// The world both sides replicate: the same objects, players and moves.
class World {
 public:
  World() : server_("replication-bench"), random_(7) {
    std::uniform_real_distribution<float> place(0.0f, kWorldSize);
    for (int i = 0; i < kObjects; ++i) {
      Ref<ReplicatedTestObject> object(new ReplicatedTestObject(
          ReplicationKind::Entity, {place(random_), 0.0f, place(random_)}));
      object->radius = kObjectRadius;
      Client().Objects().CreateLocalObject(object.Get(), true);
      objects_.push_back(object);
    }
    for (int32_t n = 0; n < kPlayers; ++n) {
      NetworkPlayerInfo* player =
          Server().AddPlayer(kFirstPlayer + n, "Player" + std::to_string(n));
      player->clientState = client_state::kPlaying;
      player->inGame = true;
      player->cameraPosition = {place(random_), 0.0f, place(random_)};
      Server().GetPlayerSlot(kFirstPlayer + n);
    }
  }

  NetworkServer& Server() { return server_.Server(); }
  NetworkClient& Client() { return server_.Client(); }
  const std::vector<Ref<ReplicatedTestObject>>& Objects() const { return objects_; }

  // The next 1,000 objects step 1 m; their owner's updates reach the
  // server. Answers the indices moved.
  std::pair<int, int> MoveSome() {
    const int first = next_;
    for (int k = 0; k < kMovingPerFrame; ++k) {
      ReplicatedTestObject& object = *objects_[static_cast<size_t>(next_)];
      Vector3 at = object.ReplicationPosition();
      at.x += 1.0f;
      object.MoveTo(at);
      const NetworkMessageRef update = PositionUpdate(object.GetNetworkId(), at, ++time_);
      Server().UpdateLocalObject(*update, kPositionType);
      next_ = (next_ + 1) % kObjects;
    }
    return {first, next_};
  }
  void Tick() { server_.Tick(); }

 private:
  // First, so the objects below go before the server does.
  ReplicatingServer server_;
  std::vector<Ref<ReplicatedTestObject>> objects_;
  std::mt19937 random_;
  int next_ = 0;
  int32_t time_ = 0;
};

void ReportBytes(benchmark::State& state, double bytes, double frames) {
  state.counters["bytes/player/s"] =
      frames > 0 ? bytes / frames / kPlayers * kFramesPerSecond : 0.0;
}

void BM_BubbleReplicationFrame(benchmark::State& state) {
  const QuietLogs quiet;
  World world;
  ObjectReplication& bubbles = world.Server().Replication()->Bubbles();
  // Every player's first objects before the measurement.
  world.Server().OnSimulateDone(0.0f);
  world.Tick();
  const uint64_t startBytes = bubbles.Counts().bytesSent;
  double frames = 0;
  for (auto _ : state) {
    world.MoveSome();
    world.Server().OnSimulateDone(0.0f);
    world.Tick();
    ++frames;
  }
  ReportBytes(state, static_cast<double>(bubbles.Counts().bytesSent - startBytes), frames);
}
BENCHMARK(BM_BubbleReplicationFrame)->Unit(benchmark::kMillisecond);

// The peer: every player scans every object and queues each one that moved
// this frame within its radius, whole.
void BM_LinearScanFullSendFrame(benchmark::State& state) {
  const QuietLogs quiet;
  World world;
  std::vector<NetworkPlayerInfo*> players;
  for (const Ref<NetworkPlayerInfo>& player : world.Server().Players()) {
    if (player->player != kLocalPlayerId) players.push_back(player.Get());
  }
  std::vector<NetworkMessageRef> queue;
  double bytes = 0;
  double frames = 0;
  for (auto _ : state) {
    const auto [first, end] = world.MoveSome();
    for (NetworkPlayerInfo* player : players) {
      queue.clear();
      for (int i = 0; i < kObjects; ++i) {
        const bool moved = first <= end ? (i >= first && i < end) : (i >= first || i < end);
        if (!moved) continue;
        const ReplicatedTestObject& object = *world.Objects()[static_cast<size_t>(i)];
        const Vector3 d = object.ReplicationPosition() - player->cameraPosition;
        if (d.x * d.x + d.y * d.y + d.z * d.z >= kObjectRadius * kObjectRadius) continue;
        const NetworkObjectInfo* record = world.Server().FindObjectInfo(object.GetNetworkId());
        const NetworkMessageRef& update = record->updates[NMCUpdatePosition].message;
        bytes += EstimateSize(*update, kPositionType);
        queue.push_back(update);
      }
      benchmark::DoNotOptimize(queue.data());
    }
    world.Tick();
    ++frames;
  }
  ReportBytes(state, bytes, frames);
}
BENCHMARK(BM_LinearScanFullSendFrame)->Unit(benchmark::kMillisecond);

// The sample island's replication: 100 players standing over its 800 m by
// 800 m, each with the camera object every client registers (seen by
// everyone) and the character the server makes for it, and the island's
// nine map objects (kept on the clients, filed by position). Each frame three cameras report, and one map object
// in ten frames is hit. Ours (every player's bubble pass) beside a plain
// loop over the same records: for every player and object, the distance
// test and the version test of each class.
constexpr int kIslandCameraUpdatesPerFrame = 3;
constexpr int kIslandFramesPerHit = 10;

struct IslandPlace {
  float x;
  float z;
};
// Where the sample world file puts its house, crate, trees, road, bridge,
// pond and wall.
constexpr IslandPlace kIslandObjects[] = {{560, 320}, {572, 310}, {300, 380},
                                          {318, 402}, {470, 250}, {380, 470},
                                          {380, 470}, {250, 470}, {520, 360}};
constexpr float kIslandSize = 800.0f;
constexpr float kMapObjectRadius = 1000.0f;

class Island {
 public:
  Island() : server_("island-bench"), random_(11) {
    std::uniform_real_distribution<float> place(0.0f, kIslandSize);
    for (int32_t n = 0; n < kPlayers; ++n) {
      NetworkPlayerInfo* player =
          Server().AddPlayer(kFirstPlayer + n, "Player" + std::to_string(n));
      player->clientState = client_state::kPlaying;
      player->inGame = true;
      player->cameraPosition = {place(random_), 0.0f, place(random_)};
      Server().GetPlayerSlot(kFirstPlayer + n);
      players_.push_back(player);
    }
    // Registered with every player playing, as the running server does:
    // each reaches the players at once.
    for (int32_t n = 0; n < kPlayers; ++n) {
      cameras_.push_back(Register(ReplicationKind::None, players_[n]->cameraPosition, FLT_MAX));
    }
    for (int32_t n = 0; n < kPlayers; ++n) {
      characters_.push_back(Register(ReplicationKind::Entity, players_[n]->cameraPosition, kMapObjectRadius));
    }
    for (const IslandPlace& at : kIslandObjects) {
      mapObjects_.push_back(Register(ReplicationKind::Object, {at.x, 0.0f, at.z}, kMapObjectRadius, false));
    }
    for (const auto* group : {&cameras_, &characters_, &mapObjects_}) {
      for (const Ref<ReplicatedTestObject>& object : *group) {
        records_.push_back(Server().FindObjectInfo(object->GetNetworkId()));
      }
    }
  }

  NetworkServer& Server() { return server_.Server(); }
  NetworkClient& Client() { return server_.Client(); }
  const std::vector<NetworkPlayerInfo*>& Players() const { return players_; }
  const std::vector<NetworkObjectInfo*>& Records() const { return records_; }

  // The frame's reports of the owners, as the server receives them.
  void Changes() {
    for (int k = 0; k < kIslandCameraUpdatesPerFrame; ++k) {
      Update(*cameras_[static_cast<size_t>(nextCamera_)], kGeneralType);
      nextCamera_ = (nextCamera_ + 1) % kPlayers;
    }
    if (++frame_ % kIslandFramesPerHit == 0) {
      Update(*mapObjects_[static_cast<size_t>(frame_ / kIslandFramesPerHit) % mapObjects_.size()],
             kDamageType);
    }
  }
  // The bubble passes of every player and the end of the frame.
  void Replicate() {
    for (NetworkPlayerInfo* player : players_) Server().Replication()->ReplicateTo(*player);
    Server().Replication()->EndFrame();
  }
  void Tick() { server_.Tick(); }
  // Player queues would grow without a session to send them.
  void EmptyQueues() {
    for (NetworkPlayerInfo* player : players_) {
      player->guaranteedQueue.Clear();
      player->nonGuaranteedQueue.Clear();
      player->guaranteedBytes = 0;
      player->nonGuaranteedBytes = 0;
    }
  }

 private:
  static constexpr int32_t kGeneralType = 43;
  static constexpr int32_t kDamageType = 84;

  // Made and registered as the running server registers its objects.
  Ref<ReplicatedTestObject> Register(ReplicationKind kind, Vector3 at, float radius, bool tracked = true) {
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(kind, at));
    object->radius = radius;
    object->tracked = tracked;
    Client().Objects().CreateLocalObject(object.Get(), true);
    return object;
  }
  void Update(const ReplicatedTestObject& object, int32_t type) {
    const NetworkMessageRef update = CreateNetworkMessage(type);
    auto& record = static_cast<NetworkMessageNetworkObject&>(*update);
    record.objectCreator = object.GetNetworkId().creator;
    record.objectId = object.GetNetworkId().id;
    update->time = ++time_;
    Server().UpdateLocalObject(*update, type);
  }

  // First, so the objects below go before the server does.
  ReplicatingServer server_;
  std::vector<NetworkPlayerInfo*> players_;
  std::vector<Ref<ReplicatedTestObject>> cameras_;
  std::vector<Ref<ReplicatedTestObject>> characters_;
  std::vector<Ref<ReplicatedTestObject>> mapObjects_;
  std::vector<NetworkObjectInfo*> records_;
  std::mt19937 random_;
  int nextCamera_ = 0;
  int frame_ = 0;
  int32_t time_ = 0;
};

void BM_IslandBubblePasses(benchmark::State& state) {
  const QuietLogs quiet;
  Island island;
  island.Replicate();
  island.Tick();
  int64_t frames = 0;
  for (auto _ : state) {
    island.Changes();
    island.Replicate();
    island.Tick();
    if (++frames % 64 != 0) continue;
    state.PauseTiming();
    island.EmptyQueues();
    state.ResumeTiming();
  }
  state.counters["players"] = kPlayers;
  state.counters["objects"] = static_cast<double>(island.Records().size());
}
BENCHMARK(BM_IslandBubblePasses)->Unit(benchmark::kMicrosecond);

// The peer: every player walks every record, tests its distance against
// 1.1 times the radius and notes the classes whose versions moved.
void BM_IslandPlainLoop(benchmark::State& state) {
  const QuietLogs quiet;
  Island island;
  const size_t objects = island.Records().size();
  std::vector<uint64_t> seen(island.Players().size() * objects * 3, 0);
  uint64_t queued = 0;
  for (auto _ : state) {
    island.Changes();
    for (size_t p = 0; p < island.Players().size(); ++p) {
      const Vector3 centre = island.Players()[p]->cameraPosition;
      for (size_t o = 0; o < objects; ++o) {
        const NetworkObjectInfo& record = *island.Records()[o];
        const float keep = 1.1f * record.bubbleRadius;
        if ((record.position - centre).SquaredSize() > keep * keep) continue;
        for (size_t c = 0; c < 3; ++c) {
          uint64_t& last = seen[(p * objects + o) * 3 + c];
          if (record.updateVersions[c] <= last) continue;
          last = record.updateVersions[c];
          ++queued;
        }
      }
    }
    benchmark::DoNotOptimize(queued);
    island.Server().Replication()->EndFrame();
    island.Tick();
  }
  state.counters["players"] = kPlayers;
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_IslandPlainLoop)->Unit(benchmark::kMicrosecond);

// One position update against the one sent before it: only the position
// moved.
struct UpdatePair {
  UpdatePair() {
    RegisterFormats();
    previous = PositionUpdate({2, 5}, {100.0f, 20.0f, 300.0f}, 1);
    current = PositionUpdate({2, 5}, {101.0f, 20.0f, 300.0f}, 2);
  }
  NetworkMessageRef previous;
  NetworkMessageRef current;
};

void BM_UpdateAsDifference(benchmark::State& state) {
  const UpdatePair pair;
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(kPositionType);
  size_t bytes = 0;
  for (auto _ : state) {
    NetworkMessageRef difference = pair.current->Clone();
    NetworkDiffMask mask;
    difference->CalculateDiff(*pair.previous, mask);
    difference->SetDiffMask(mask);
    NetworkMessageWriter writer;
    EncodeMessage(writer, *difference, format);
    bytes = writer.Size();
    benchmark::DoNotOptimize(writer.Data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UpdateAsDifference);

void BM_UpdateWhole(benchmark::State& state) {
  const UpdatePair pair;
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(kPositionType);
  size_t bytes = 0;
  for (auto _ : state) {
    NetworkMessageWriter writer;
    EncodeMessage(writer, *pair.current, format);
    bytes = writer.Size();
    benchmark::DoNotOptimize(writer.Data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UpdateWhole);

}  // namespace

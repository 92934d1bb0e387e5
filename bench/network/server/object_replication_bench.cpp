// World replication at the end of one server frame: 100 playing players
// and 20,000 objects of the server's own client spread over 10 km x 10 km,
// 1,000 of them moving each frame. Ours (the bubbles, with differences
// against what each player last received) beside a plain peer that scans
// every object for every player and queues each changed one whole. Each
// reports the bytes a player is sent per second at 30 frames a second.
// Then one update encoded as a difference beside the same update whole.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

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
constexpr int64_t kFrameMs = 33;

// The sends to players without a connection would log every frame.
struct QuietLogs {
  QuietLogs() { SetLogsSilenced(true); }
  ~QuietLogs() { SetLogsSilenced(false); }
};

class BenchGameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 100000;
};

NetworkMessageRef PositionUpdate(const NetworkId& id, Vector3 position, int32_t time) {
  return vorn::test::PositionUpdateOf(id, position, {1.0f, 0.0f, 0.5f}, time);
}

// The world both sides replicate: the same objects, players and moves.
class World {
 public:
  World() : random_(7) {
    RegisterFormats();
    InstallNetworkGameClock(&clock_);
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = 0;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    manager_ = std::make_unique<NetworkManager>();
    environment_.economy = &economy_;
    environment_.temporaryParent = std::filesystem::temp_directory_path().string();
    environment_.computerName = [] { return std::string("replication-bench"); };
    InstallNetworkServerFactory(*manager_, environment_);
    manager_->CreateServer("", "", kPlayers + 1, 0, true, std::make_shared<const ParamFile>());
    Server().SetState(NetworkServerState::Playing);
    Client().OnClientStateChanged(client_state::kPlaying);
    Server().FindPlayerInfo(kLocalPlayerId)->clientState = client_state::kPlaying;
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
  ~World() {
    objects_.clear();
    manager_.reset();
    SetSessionTransportOptions({});
    InstallNetworkGameClock(nullptr);
  }

  NetworkServer& Server() { return *static_cast<NetworkServer*>(manager_->Server()); }
  NetworkClient& Client() { return *dynamic_cast<NetworkClient*>(manager_->Client()); }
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
  void Tick() { clock_.now += kFrameMs; }

 private:
  BenchGameClock clock_;
  EconomySettings economy_;
  ServerEnvironment environment_;
  std::unique_ptr<NetworkManager> manager_;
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

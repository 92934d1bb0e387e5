// The player character's frame: 100 players of the sample's player graph
// and the survivor model, each stepped fully at 60 Hz (replay, commands,
// record, update mark), beside the same agents stepped by
// AnimPhysAgent::Simulate alone; and the record and replay of one
// player's agent state through its 2048-byte buffer beside a memcpy of the
// 2048 bytes. The figures to read are players / agents (target 1.5) and
// record+replay / memcpy (target 3). The agents alone leave out the
// character's own step every human takes (soldier, person, aim): beside
// them the same characters' command step without what the player adds
// (replay, input, record, update mark) is the peer that does all the rest.
// The memcpy does none of the record's checks nor puts the character where
// the state says; BM_PlainStateWriteCheckAndApply does, over plain fields
// of the same parts and about the same bytes (a peer's state is checked
// before any of it is taken, every float finite, every index in range).

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/zrn/input_stream.h"
#include "game/characters/player/vorn_player.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/src/physics/support/character_scene.h"

namespace player_step_bench {

constexpr int kPlayers = 100;
constexpr float kStep = 1.0f / 60.0f;

constexpr const char* kBenchPlayerClasses = R"(
    class BenchPlayer: ManBase { simulation = "vornplayer"; model = "test\bench_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

struct PlayerBenchScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class PlayerCrowd final : protected PlayerBenchScene, public man_type_test::ManTypeTest {
 public:
  PlayerCrowd() {
    scene.LoadPlayerType(warm);
    EnterSurvivorModel("test\\bench_player");
    UseMen(kBenchPlayerClasses);
    auto* const type = static_cast<HumanType*>(BoundType("BenchPlayer"));
    for (int i = 0; i < kPlayers; ++i) {
      Ref<VornPlayer> player(new VornPlayer(*type, true, CreationRecord{}, nullptr));
      player->SetTransform(zrn::test::Placed(static_cast<float>(i % 10) * 2.0f, 0.0f, static_cast<float>(i / 10) * 2.0f));
      players.push_back(player);
    }
  }
  ~PlayerCrowd() override { players.clear(); }
  void TestBody() override {}

  std::vector<Ref<VornPlayer>> players;
};

void BM_PlayerFullSteps(benchmark::State& state) {
  PlayerCrowd crowd;
  for (auto _ : state) {
    for (const Ref<VornPlayer>& player : crowd.players) player->Step(kStep, true);
  }
  state.counters["players"] = kPlayers;
  state.counters["recorded"] = crowd.players.front()->RecordedStateLength();
}

void BM_AgentsSimulateAlone(benchmark::State& state) {
  PlayerCrowd crowd;
  Matrix4 out;
  for (auto _ : state) {
    for (const Ref<VornPlayer>& player : crowd.players) player->Agent()->Simulate(kStep, false, &out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["players"] = kPlayers;
}

void BM_CharacterCommandStepsAlone(benchmark::State& state) {
  PlayerCrowd crowd;
  for (auto _ : state) {
    for (const Ref<VornPlayer>& player : crowd.players)
      benchmark::DoNotOptimize(player->StepCommands(kStep, true));
  }
  state.counters["players"] = kPlayers;
}

void BM_RecordAndReplayState(benchmark::State& state) {
  PlayerCrowd crowd;
  VornPlayer& player = *crowd.players.front();
  player.Step(kStep, true);
  std::array<uint8_t, VornPlayer::kRecordedStateBytes> buffer{};
  for (auto _ : state) {
    zrn::CUserMemoryOutputStream out(buffer.data(), static_cast<uint32_t>(buffer.size()));
    const bool written = player.WriteAnimState(out);
    zrn::CBufferInputStream in(buffer.data(), out.Tell());
    benchmark::DoNotOptimize(written && player.ReadAnimState(in, nullptr));
  }
}

void BM_MemcpyOfTheStateBuffer(benchmark::State& state) {
  std::array<uint8_t, VornPlayer::kRecordedStateBytes> from{};
  std::array<uint8_t, VornPlayer::kRecordedStateBytes> to{};
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// The player's saved parts as plain fields: the graph's 11 values (9
// floats, a small int and a bool) and two node records, the placement, the
// move command's speed and direction with their rates and three indices,
// and one listed command's flags.
struct PlainPlayerState {
  std::array<int32_t, 11> values{};
  std::array<uint8_t, 8> recordA{};
  std::array<uint8_t, 11> recordB{};
  int16_t remembered = 0;
  std::array<float, 7> placement{};
  std::array<float, 4> move{};
  std::array<uint8_t, 3> indices{};
  uint32_t listedFlags = 0;
};
constexpr std::array<uint8_t, 11> kPlainValueWidths = {4, 4, 1, 1, 4, 4, 4, 4, 4, 4, 4};

class PlainStateBytes {
 public:
  explicit PlainStateBytes(uint8_t* at) : at_(at), start_(at) {}
  void Put(const void* bytes, size_t count) {
    std::memcpy(at_, bytes, count);
    at_ += count;
  }
  template <typename Value>
  void PutValue(Value value) {
    Put(&value, sizeof value);
  }
  size_t Size() const { return static_cast<size_t>(at_ - start_); }

 private:
  uint8_t* at_;
  uint8_t* start_;
};

size_t PlainWriteState(const PlainPlayerState& state, uint8_t* buffer) {
  PlainStateBytes out(buffer);
  out.PutValue(uint8_t{15});
  uint8_t* const graphSize = buffer + 1;
  out.PutValue(uint32_t{0});
  for (size_t i = 0; i < state.values.size(); ++i) {
    if (kPlainValueWidths[i] == 4) {
      out.PutValue(state.values[i]);
    } else {
      out.PutValue(static_cast<uint8_t>(state.values[i]));
    }
  }
  out.PutValue(uint16_t{2});
  out.PutValue(static_cast<uint8_t>(state.recordA.size()));
  out.Put(state.recordA.data(), state.recordA.size());
  out.PutValue(static_cast<uint8_t>(state.recordB.size()));
  out.Put(state.recordB.data(), state.recordB.size());
  out.PutValue(state.remembered);
  const auto graphBytes = static_cast<uint32_t>(out.Size() - 5);
  std::memcpy(graphSize, &graphBytes, sizeof graphBytes);
  out.Put(state.placement.data(), sizeof state.placement);
  out.PutValue(uint8_t{1});
  out.Put(state.move.data(), sizeof state.move);
  out.Put(state.indices.data(), state.indices.size());
  out.PutValue(uint8_t{1});
  out.PutValue(uint8_t{2});
  out.PutValue(state.listedFlags);
  return out.Size();
}

class PlainStateReader {
 public:
  PlainStateReader(const uint8_t* at, size_t size) : at_(at), end_(at + size) {}
  const uint8_t* Take(size_t count) {
    if (count > static_cast<size_t>(end_ - at_)) return nullptr;
    const uint8_t* const taken = at_;
    at_ += count;
    return taken;
  }
  template <typename Value>
  bool Get(Value& value) {
    const uint8_t* const bytes = Take(sizeof value);
    if (bytes != nullptr) std::memcpy(&value, bytes, sizeof value);
    return bytes != nullptr;
  }
  bool GetFinite(float* values, size_t count) {
    const uint8_t* const bytes = Take(count * sizeof(float));
    if (bytes == nullptr) return false;
    std::memcpy(values, bytes, count * sizeof(float));
    for (size_t i = 0; i < count; ++i)
      if (!std::isfinite(values[i])) return false;
    return true;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

// What replay puts on the character: the entity's matrix and its scale.
struct PlainCharacter {
  PlainPlayerState state;
  Matrix4 transform;
  float scale = 1.0f;
};

bool PlainReadCheckAndApply(const uint8_t* buffer, size_t size, PlainCharacter& character) {
  PlainStateReader in(buffer, size);
  uint8_t mask = 0;
  uint32_t graphBytes = 0;
  if (!in.Get(mask) || mask != 15 || !in.Get(graphBytes)) return false;
  const uint8_t* const graph = in.Take(graphBytes);
  if (graph == nullptr) return false;
  // The graph block: the values, then the records walked for their sizes.
  size_t valueBytes = 0;
  for (const uint8_t width : kPlainValueWidths) valueBytes += width;
  if (graphBytes < valueBytes + 4) return false;
  uint16_t records = 0;
  std::memcpy(&records, graph + valueBytes, sizeof records);
  size_t used = valueBytes + 2;
  for (uint16_t i = 0; i < records; ++i) {
    if (used >= graphBytes) return false;
    used += 1 + size_t{graph[used]};
  }
  if (records != 2 || used + 2 != graphBytes || graph[valueBytes + 2] != 8 ||
      graph[valueBytes + 11] != 11)
    return false;
  std::array<float, 7> placement{};
  std::array<float, 4> move{};
  std::array<uint8_t, 3> indices{};
  uint8_t mainType = 0;
  uint8_t listed = 0;
  uint8_t listedType = 0;
  uint32_t listedFlags = 0;
  if (!in.GetFinite(placement.data(), placement.size()) || !in.Get(mainType) || mainType != 1 ||
      !in.GetFinite(move.data(), move.size()) || !in.Get(indices) || indices[0] > 5 ||
      indices[1] > 3 || indices[2] > 1 || !in.Get(listed) || listed != 1 || !in.Get(listedType) ||
      !in.Get(listedFlags))
    return false;
  // All checked: now taken.
  PlainPlayerState& state = character.state;
  const uint8_t* at = graph;
  for (size_t i = 0; i < state.values.size(); ++i) {
    if (kPlainValueWidths[i] == 4) {
      std::memcpy(&state.values[i], at, sizeof(int32_t));
    } else {
      state.values[i] = static_cast<int8_t>(*at);
    }
    at += kPlainValueWidths[i];
  }
  std::memcpy(state.recordA.data(), graph + valueBytes + 3, state.recordA.size());
  std::memcpy(state.recordB.data(), graph + valueBytes + 12, state.recordB.size());
  std::memcpy(&state.remembered, graph + used, sizeof state.remembered);
  state.placement = placement;
  state.move = move;
  state.indices = indices;
  state.listedFlags = listedFlags;
  const float x = placement[3];
  const float y = placement[4];
  const float z = placement[5];
  const float w = placement[6];
  Matrix4& m = character.transform;
  m.orientation.SetColumn(
      0, Vector3(w * w + x * x - y * y - z * z, 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)));
  m.orientation.SetColumn(
      1, Vector3(2.0f * (x * y - w * z), w * w - x * x + y * y - z * z, 2.0f * (y * z + w * x)));
  m.orientation.SetColumn(
      2, Vector3(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), w * w - x * x - y * y + z * z));
  m.position = Vector3(placement[0], placement[1], placement[2]);
  character.scale = std::sqrt(m.orientation.Direction().SquaredSize());
  return true;
}

void BM_PlainStateWriteCheckAndApply(benchmark::State& state) {
  PlainCharacter recorded;
  for (size_t i = 0; i < recorded.state.values.size(); ++i)
    recorded.state.values[i] =
        kPlainValueWidths[i] == 4 ? std::bit_cast<int32_t>(0.25f * static_cast<float>(i)) : 1;
  recorded.state.placement = {3.0f, 0.0f, 4.0f, 0.0f, 0.38f, 0.0f, 0.925f};
  recorded.state.move = {1.5f, 0.1f, 0.2f, 0.0f};
  recorded.state.indices = {1, 2, 0};
  PlainCharacter replayed;
  std::array<uint8_t, VornPlayer::kRecordedStateBytes> buffer{};
  for (auto _ : state) {
    const size_t written = PlainWriteState(recorded.state, buffer.data());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::DoNotOptimize(PlainReadCheckAndApply(buffer.data(), written, replayed));
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(PlainWriteState(recorded.state, buffer.data()));
}

BENCHMARK(BM_PlayerFullSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgentsSimulateAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterCommandStepsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordAndReplayState);
BENCHMARK(BM_MemcpyOfTheStateBuffer);
BENCHMARK(BM_PlainStateWriteCheckAndApply);

}  // namespace player_step_bench

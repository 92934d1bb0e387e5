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

#include <benchmark/benchmark.h>

#include <array>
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

BENCHMARK(BM_PlayerFullSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgentsSimulateAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterCommandStepsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordAndReplayState);
BENCHMARK(BM_MemcpyOfTheStateBuffer);

}  // namespace player_step_bench

// The characters' share of a 60 Hz server frame on the sample island:
// 100 players of the sample's player graph on their controllers, each
// stepped fully every frame by its player's input (walking forward), and N light AI characters of the sample
// infected's graph on theirs, standing in rings of 10 to 900 m about the
// players (half of them walking), each stepped at the periods the
// level-of-detail pass gives it (the pass every 2 s over the players'
// clusters of 15 m), then the physics world's step; beside the same frame in
// which each character's own step is replaced by a plain
// BulletCharacterCtrl::Move of its controller by the displacement its step
// made in a recorded second. The figure to read is characters / plain per
// frame (target under 10 ms for 1,000 light AI characters on one core);
// the argument is N, 0 for the players alone.

#include <benchmark/benchmark.h>

#include "bench/game/characters/frame_scene.h"

namespace frame_cost_bench {

void BM_ServerFrameOfTheCharacters(benchmark::State& state) {
  FrameScene scene(static_cast<int32_t>(state.range(0)));
  if (!scene.Ready()) {
    state.SkipWithError("the sample graphs or the characters' controllers are missing");
    return;
  }
  for (auto _ : state) scene.CharactersFrame();
  state.counters["players"] = kPlayers;
  state.counters["playerMetresPerSecond"] = scene.PlayerMetres();
  state.counters["playerClimbMetresPerSecond"] = scene.PlayerClimb();
  state.counters["lightAI"] = static_cast<double>(state.range(0));
}

void BM_PlainControllerMovesOfTheSameFrame(benchmark::State& state) {
  FrameScene scene(static_cast<int32_t>(state.range(0)));
  if (!scene.Ready()) {
    state.SkipWithError("the sample graphs or the characters' controllers are missing");
    return;
  }
  for (auto _ : state) scene.PlainFrame();
  state.counters["players"] = kPlayers;
  state.counters["lightAI"] = static_cast<double>(state.range(0));
}

// 0: the players alone.
BENCHMARK(BM_ServerFrameOfTheCharacters)
    ->Arg(0)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainControllerMovesOfTheSameFrame)
    ->Arg(0)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

}  // namespace frame_cost_bench

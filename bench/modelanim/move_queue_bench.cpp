// Moves benchmarks, each beside its peer in one run.
//
// MoveQueue::Advance of 1,000 characters blending between two moves with
// hooks, beside a plain loop that advances the same two phases with the
// same wrap and sums the same step vectors; both report characters a
// second; and beside a second plain loop that also does what the advance
// does besides the phases (the speed from the moves' records, the hooks).
// MotionType::FindPath on a graph of 400 moves, beside a plain
// Dijkstra with std::priority_queue over the same transitions; both report
// searches a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "modelanim/moves/move_queue.h"
#include "tests/modelanim/moves/moves_fixture.h"

namespace {

constexpr int kCharacters = 1000;
constexpr float kStep = 1.0f / 60.0f;

const char* const kBlendStates = R"(
  class Walk: Default { file = "anims\walk"; speed = 0.9; interpolationSpeed = 0.0001;
    soundEnabled = 1; soundEdge[] = {0.25, 0.75};
    class animHooks { class A { time = 0.1; type = 1; param = "a"; }; class B { time = 0.6; type = 2; param = "b"; }; };
  };
  class Run: Default { file = "anims\run"; speed = 1.3; interpolationSpeed = 0.0001; };
)";

struct BlendingCrowd {
  BlendingCrowd() : moves(moves_test::MovesClassText(kBlendStates, R"(class Interpolations { pair[] = {1, "Walk", "Run"}; };)"),
                          {"root"}) {
    moves.animations.moving = {"anims\\walk.rtm", "anims\\run.rtm"};
    type = &moves.Load();
    queues.reserve(kCharacters);
    states.resize(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
      queues.emplace_back(0);
      MoveState& state = states[static_cast<size_t>(i)];
      queues.back().SwitchMove(state, type->GetMoveId("run"), Ref<ActionContextBase>());
      state.primary.time = static_cast<float>(i % 97) / 97.0f;
      bool changed = false;
      queues.back().SetTarget(state, *type, changed, MoveRequest(type->GetMoveId("walk")));
      MoveStepResult result;
      bool passedEnd = false;
      queues.back().Advance(state, *type, 0.0f, 1.0f, result, passedEnd, false, nullptr);
    }
  }

  moves_test::LoadedMoves moves;
  MovesTypeBase* type = nullptr;
  std::vector<MoveQueue> queues;
  std::vector<MoveState> states;
};

void BM_MoveQueueAdvance(benchmark::State& run) {
  BlendingCrowd crowd;
  for (auto _ : run) {
    float sum = 0.0f;
    // A frame reads the difficulty's share of the skill speed once.
    const float share = CurrentAnimSpeedCoef();
    for (int i = 0; i < kCharacters; ++i) {
      MoveStepResult result;
      bool passedEnd = false;
      crowd.queues[static_cast<size_t>(i)].Advance(crowd.states[static_cast<size_t>(i)],
                                                   *crowd.type, kStep, 1.0f, result, passedEnd,
                                                   false, nullptr, share);
      sum += result.offsetX + result.offsetZ;
    }
    benchmark::DoNotOptimize(sum);
  }
  run.SetItemsProcessed(run.iterations() * kCharacters);
}
BENCHMARK(BM_MoveQueueAdvance);

// The peer: the same two moves a character, their speeds and step vectors
// looked up by move in plain tables, the same wrap and the same weighted
// steps, in plain structs.
void BM_PlainPhaseAdvance(benchmark::State& run) {
  BlendingCrowd crowd;
  struct Character {
    int32_t primaryMove;
    int32_t secondaryMove;
    float primary;
    float secondary;
    float blend;
  };
  struct Move {
    float speed;
    bool looped;
    Vector3 step;
  };
  std::vector<Move> table;
  for (int32_t move = 0; move < crowd.type->MoveCount(); ++move) {
    const MoveInfoBase* const info = crowd.type->GetMoveInfo(move);
    table.push_back({info->speed, info->animation && info->animation->Looped() == 1,
                     info->animation ? info->animation->Step() : Vector3()});
  }
  std::vector<Character> characters;
  for (const MoveState& state : crowd.states) {
    characters.push_back({state.primary.move, state.secondary.move, state.primary.time, state.secondary.time,
                          state.blendProgress});
  }
  const auto advance = [](float& time, float step, bool looped) {
    time += step;
    if (time >= 1.0f) {
      if (!looped) {
        time = 1.0f;
      } else {
        time -= 1.0f;
        if (time >= 1.0f) time = 0.5f;
      }
    }
  };
  for (auto _ : run) {
    float sum = 0.0f;
    for (Character& character : characters) {
      const Move& a = table[static_cast<size_t>(character.primaryMove)];
      const Move& b = table[static_cast<size_t>(character.secondaryMove)];
      const float factor = MoveEase(character.blend);
      const float stepA = a.speed * kStep;
      const float stepB = b.speed * kStep;
      advance(character.primary, stepA, a.looped);
      advance(character.secondary, stepB, b.looped);
      sum -= (a.step.x + a.step.z) * stepA * factor + (b.step.x + b.step.z) * stepB * (1.0f - factor);
      character.blend += kStep * 0.0001f;
    }
    benchmark::DoNotOptimize(sum);
  }
  run.SetItemsProcessed(run.iterations() * kCharacters);
}
BENCHMARK(BM_PlainPhaseAdvance);

// The honest peer: what an advance of a blending character must do besides
// the phases. Each step takes the move's speed from its frame rate, phase
// count and skill share, as the moves' records give them; the primary
// walks its sorted hooks between the old and the new phase, counting the
// sound edges and naming the sound of one that fires; the blend weight is
// eased. Plain records a move, in one table; the two characters' moves
// read from it. Like the advance, it reads the difficulty's share of the
// skill speed once a pass.
void BM_PlainPhaseAdvanceWithHooks(benchmark::State& run) {
  BlendingCrowd crowd;
  struct Hook {
    float time;
    bool soundEdge;
  };
  struct Move {
    float speed;
    float fps;
    float speedMult;
    float skillSpeedCoef;
    int32_t phaseCount;
    float interpolationSpeed;
    bool looped;
    bool soundEnabled;
    Vector3 step;
    std::vector<Hook> hooks;
    RString sound;
  };
  struct Character {
    int32_t primaryMove;
    int32_t secondaryMove;
    float primary;
    float secondary;
    float blend;
    float factor;
  };
  std::vector<Move> table;
  for (int32_t move = 0; move < crowd.type->MoveCount(); ++move) {
    const MoveInfoBase* const info = crowd.type->GetMoveInfo(move);
    Move plain{info->speed,
               info->fps,
               info->speedMult,
               info->skillSpeedCoef,
               info->animation ? info->animation->PhaseCount() : 0,
               info->interpolationSpeed,
               info->animation && info->animation->Looped() == 1,
               info->soundEnabled,
               info->animation ? info->animation->Step() : Vector3(),
               {},
               info->soundOverride};
    for (const AnimHook& hook : info->hooks)
      plain.hooks.push_back({hook.time, hook.kind == AnimHookKind::SoundEdge});
    table.push_back(std::move(plain));
  }
  std::vector<Character> characters;
  for (const MoveState& state : crowd.states) {
    characters.push_back({state.primary.move, state.secondary.move, state.primary.time,
                          state.secondary.time, state.blendProgress, state.primaryFactor});
  }
  const auto speedOf = [](const Move& move, float share) {
    const float speed = move.fps != 0.0f && move.phaseCount > 0
                            ? move.speedMult * move.fps / static_cast<float>(move.phaseCount)
                            : move.speed;
    return speed * (1.0f + (move.skillSpeedCoef - 1.0f) * share);
  };
  const auto advance = [](float& time, float& step, bool looped) {
    time += step;
    if (time >= 1.0f) {
      if (!looped) {
        step -= time - 1.0f;
        time = 1.0f;
      } else {
        time -= 1.0f;
        if (time >= 1.0f) time = 0.5f;
      }
    }
  };
  for (auto _ : run) {
    float sum = 0.0f;
    const float share = CurrentAnimSpeedCoef();
    for (Character& character : characters) {
      MoveStepResult result;
      const Move& a = table[static_cast<size_t>(character.primaryMove)];
      const Move& b = table[static_cast<size_t>(character.secondaryMove)];
      const float oldTime = character.primary;
      float stepA = speedOf(a, share) * kStep;
      float stepB = speedOf(b, share) * kStep;
      advance(character.primary, stepA, a.looped);
      advance(character.secondary, stepB, b.looped);
      result.offsetX -=
          a.step.x * stepA * character.factor + b.step.x * stepB * (1.0f - character.factor);
      result.offsetZ -=
          a.step.z * stepA * character.factor + b.step.z * stepB * (1.0f - character.factor);
      if (!a.hooks.empty() && oldTime <= a.hooks.back().time) {
        int edges = 0;
        for (const Hook& hook : a.hooks) {
          if (hook.time > oldTime + stepA) break;
          if (!hook.soundEdge) continue;
          if (hook.time > oldTime && a.soundEnabled) {
            result.soundEvent = true;
            result.soundName = a.sound;
            result.evenEdge = edges % 2 == 0;
          }
          ++edges;
        }
      }
      character.blend = std::min(1.0f, character.blend + kStep * a.interpolationSpeed);
      character.factor = MoveEase(character.blend);
      sum += result.offsetX + result.offsetZ;
    }
    benchmark::DoNotOptimize(sum);
  }
  run.SetItemsProcessed(run.iterations() * kCharacters);
}
BENCHMARK(BM_PlainPhaseAdvanceWithHooks);

constexpr int kGraphMoves = 400;
constexpr int kEdgesAMove = 4;

struct MovesGraph {
  MovesGraph() : moves(Text()) {
    type = &moves.Load();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, kGraphMoves - 1);
    for (int i = 0; i < 64; ++i) pairs.emplace_back(pick(random), pick(random));
  }

  static std::string Text() {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, kGraphMoves - 1);
    std::uniform_real_distribution<float> cost(0.1f, 5.0f);
    std::string states;
    std::string rows;
    for (int i = 0; i < kGraphMoves; ++i) {
      states += "class M" + std::to_string(i) + ": Default {};\n";
      for (int e = 0; e < kEdgesAMove; ++e) {
        rows += "\"M" + std::to_string(i) + "\",\"M" + std::to_string(pick(random)) + "\"," +
                std::to_string(cost(random)) + ",";
      }
      // A ring keeps every move reachable.
      rows += "\"M" + std::to_string(i) + "\",\"M" + std::to_string((i + 1) % kGraphMoves) + "\",4,";
    }
    rows.pop_back();
    return moves_test::MovesClassText(states, "transitionsSimple[] = {" + rows + "};");
  }

  moves_test::LoadedMoves moves;
  MovesTypeBase* type = nullptr;
  std::vector<std::pair<int, int>> pairs;
};

void BM_MotionTypeFindPath(benchmark::State& run) {
  MovesGraph graph;
  MovePath path;
  size_t next = 0;
  for (auto _ : run) {
    const auto& [from, to] = graph.pairs[next++ % graph.pairs.size()];
    benchmark::DoNotOptimize(graph.type->FindPath(path, from, MoveRequest(to)));
    benchmark::DoNotOptimize(path.Size());
  }
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(BM_MotionTypeFindPath);

// The peer: Dijkstra with a binary heap of (cost, move) and lazy deletion,
// stopping when the wanted move is settled.
void BM_PriorityQueueDijkstra(benchmark::State& run) {
  MovesGraph graph;
  std::vector<int32_t> cost(kGraphMoves);
  std::vector<int32_t> predecessor(kGraphMoves);
  std::vector<int32_t> path;
  size_t next = 0;
  for (auto _ : run) {
    const auto& [from, to] = graph.pairs[next++ % graph.pairs.size()];
    std::fill(cost.begin(), cost.end(), INT32_MAX);
    std::fill(predecessor.begin(), predecessor.end(), -1);
    using Entry = std::pair<int32_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    cost[static_cast<size_t>(from)] = 0;
    heap.emplace(0, from);
    while (!heap.empty()) {
      const auto [at, move] = heap.top();
      heap.pop();
      if (at != cost[static_cast<size_t>(move)]) continue;
      if (move == to) break;
      for (const MoveEdge& edge : graph.type->Edges(move)) {
        const int32_t target = edge.Target();
        const int32_t sum = at + edge.cost;
        if (sum < cost[static_cast<size_t>(target)]) {
          cost[static_cast<size_t>(target)] = sum;
          predecessor[static_cast<size_t>(target)] = move;
          heap.emplace(sum, target);
        }
      }
    }
    path.clear();
    for (int32_t move = to; move != from && move >= 0; move = predecessor[static_cast<size_t>(move)]) path.push_back(move);
    benchmark::DoNotOptimize(path.data());
  }
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(BM_PriorityQueueDijkstra);

}  // namespace

// The characters' side of the World's level-of-detail pass: 5,000 light AI
// characters spread over 8 km, 100 players in groups of four within 1.5 km
// of the middle (clustered as the World clusters them), every character
// taken by the pass's tests, its distance to the nearest cluster point found, and its
// periods and sleep set; beside a plain loop that only finds each
// character's nearest point. The figure to read is pass / plain.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "game/characters/light_ai/light_ai_simulation_lod.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"

namespace light_ai_simulation_lod_bench {

constexpr int32_t kCharacters = 5000;
constexpr int32_t kPlayers = 100;

// Golden-angle spirals: characters over 8 km, players in groups of four
// within a few metres of one another.
Vector3 CharacterPlace(int32_t i) {
  const float radius = 4000.0f * std::sqrt(static_cast<float>(i) / kCharacters);
  const float angle = static_cast<float>(i) * 2.39996f;
  return Vector3(4000.0f + radius * std::cos(angle), 0.0f, 4000.0f + radius * std::sin(angle));
}
Vector3 PlayerPlace(int32_t i) {
  const int32_t group = i / 4;
  const float radius = 1500.0f * std::sqrt(static_cast<float>(group) / (kPlayers / 4));
  const float angle = static_cast<float>(group) * 2.39996f;
  return Vector3(4000.0f + radius * std::cos(angle) + static_cast<float>(i % 4) * 3.0f, 0.0f,
                 4000.0f + radius * std::sin(angle));
}

// The World's clustering: a position joins the first point nearer than
// 15 m, halving its way to it.
std::vector<Vector3> ClusterPoints() {
  std::vector<Vector3> points;
  for (int32_t i = 0; i < kPlayers; ++i) {
    const Vector3 position = PlayerPlace(i);
    auto near = std::find_if(points.begin(), points.end(),
                             [&](const Vector3& point) { return (point - position).SquaredSize() < 225.0f; });
    if (near != points.end()) {
      *near = (*near + position) * 0.5f;
    } else {
      points.push_back(position);
    }
  }
  return points;
}

float Nearest(const Vector3& position, const std::vector<Vector3>& points) {
  float nearest = std::numeric_limits<float>::max();
  for (const Vector3& point : points) nearest = std::min(nearest, (point - position).SquaredSize());
  return nearest;
}

class CharacterField final : public light_ai_test::LightAITest {
 public:
  CharacterField() : points_(ClusterPoints()) {
    UseLightAIClasses();
    for (int32_t i = 0; i < kCharacters; ++i) {
      Ref<LightAI> character = Make(i % 2 == 0 ? "Driven" : "Standing");
      Matrix4 placed = kIdentityMatrix4;
      placed.position = CharacterPlace(i);
      character->SetTransform(placed);
      if (i % 2 == 0) character->CreateAIAgent();
      characters_.push_back(character);
      entities_.push_back(character.Get());
    }
    // The first pass settles who sleeps; the measured ones change nothing.
    Pass();
  }
  ~CharacterField() override { characters_.clear(); }
  void TestBody() override {}

  int32_t Pass() {
    int32_t awake = 0;
    for (Entity* const entity : entities_) {
      LightAI* const character = ScheduledLightAI(*entity);
      if (character == nullptr) continue;
      const float distance2 = Nearest(character->GetVisualState().Position(), points_);
      if (ApplySimulationLOD(*character, distance2)) ++awake;
    }
    return awake;
  }

  int32_t PlainNearest() {
    int32_t near = 0;
    for (const Ref<LightAI>& character : characters_) {
      if (Nearest(character->GetVisualState().Position(), points_) <= 1'000'000.0f) ++near;
    }
    return near;
  }

  size_t Points() const { return points_.size(); }

 private:
  std::vector<Vector3> points_;
  std::vector<Ref<LightAI>> characters_;
  std::vector<Entity*> entities_;
};

void BM_LevelOfDetailPassOverTheCharacters(benchmark::State& state) {
  CharacterField field;
  int32_t awake = 0;
  for (auto _ : state) awake = field.Pass();
  state.counters["characters"] = kCharacters;
  state.counters["points"] = static_cast<double>(field.Points());
  state.counters["awake"] = awake;
}

void BM_PlainNearestPointLoop(benchmark::State& state) {
  CharacterField field;
  int32_t near = 0;
  for (auto _ : state) near = field.PlainNearest();
  state.counters["characters"] = kCharacters;
  state.counters["points"] = static_cast<double>(field.Points());
  state.counters["awake"] = near;
}

BENCHMARK(BM_LevelOfDetailPassOverTheCharacters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNearestPointLoop)->Unit(benchmark::kMicrosecond);

}  // namespace light_ai_simulation_lod_bench

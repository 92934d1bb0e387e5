// The World's walk of the objects around a point (radius 60 m over 100,000
// objects on a 64 by 64 grid of 50 m cells) beside filtering the same
// objects' positions in a plain vector; and the expansion of a radio text
// of 150 characters with four macros beside appending the same pieces to a
// std::string.
//
// The grid visits the cells covering the circle only: an object filed in a
// cell beyond them whose bounding sphere still reaches the circle is not
// visited, so its hits per query are a few hundredths below the vector's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/landscape/object_field.h"
#include "objects/object.h"
#include "world/radio_text.h"
#include "world/world.h"
#include "world/world_object_queries.h"

namespace world_queries_bench {

constexpr int kCells = 64;
constexpr float kCellSize = 50.0f;
constexpr float kHalfSize = 1.0f;
// 25 per cell: 102,400 objects.
constexpr int kPerCell = 25;
constexpr float kRadius = 60.0f;
constexpr int kQueries = 1024;

Ref<LODShape> Cube() {
  Ref<LODShape> cube(new LODShape);
  cube->minMax[0] = Vector3(-kHalfSize, -kHalfSize, -kHalfSize);
  cube->minMax[1] = Vector3(kHalfSize, kHalfSize, kHalfSize);
  cube->boundingSphere = kHalfSize * std::sqrt(3.0f);
  return cube;
}

struct Field : object_field::ObjectField {
  Field() : ObjectField(kCells, kCellSize, kPerCell, Cube(), kHalfSize, 17) {
    std::uniform_real_distribution<float> across(0.0f, kCells * kCellSize);
    for (int i = 0; i < kQueries; ++i) queries.emplace_back(across(random), 0.0f, across(random));
    for (const Ref<Object>& object : objects) {
      places.push_back({object.Get(), object->GetVisualState().Position()});
    }
  }
  std::vector<Vector3> queries;
  std::vector<std::pair<Object*, Vector3>> places;
};

Field& TheField() {
  static Field field;
  return field;
}

class CountingVisitor final : public ObjectGridVisitor {
 public:
  bool Accept(Object&) override { return true; }
  bool Visit(Object&, float) override {
    ++visited;
    return true;
  }
  int64_t visited = 0;
};

void GridAround(benchmark::State& state) {
  Field& field = TheField();
  CountingVisitor visitor;
  size_t next = 0;
  for (auto _ : state) {
    const Vector3& centre = field.queries[next++ % field.queries.size()];
    benchmark::DoNotOptimize(ForEachObjectAround(*field.landscape, visitor, centre, kRadius,
                                                 object_grid_flags::kFixed | object_grid_flags::kAdded));
  }
  state.counters["hits/query"] = benchmark::Counter(static_cast<double>(visitor.visited) / state.iterations());
}

void VectorAround(benchmark::State& state) {
  Field& field = TheField();
  const float reach = kRadius + kHalfSize * std::sqrt(3.0f);
  const float limit = reach * reach;
  int64_t hits = 0;
  size_t next = 0;
  for (auto _ : state) {
    const Vector3& centre = field.queries[next++ % field.queries.size()];
    for (const auto& [object, at] : field.places) {
      if ((at - centre).SquaredSize() <= limit) {
        ++hits;
        benchmark::DoNotOptimize(object);
      }
    }
  }
  state.counters["hits/query"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
}

// 150 characters once expanded; four macros.
constexpr const char* kRadioText =
    "%UNIT_NAME reporting on %CHANNEL_LABEL: contact at the northern ridge, vehicles moving east, "
    "requesting support from %UNIT_VEH_NAME (%UNIT_REF), over.";

void ExpandText(benchmark::State& state) {
  CustomChannel channel;
  channel.label = "CUSTOM3";
  RadioSenderFacts sender;
  sender.personName = "Adams";
  sender.vehicleName = "Truck";
  sender.objectId = 4711;
  size_t length = 0;
  for (auto _ : state) {
    const std::string text = ExpandRadioText(kRadioText, &channel, &sender);
    length = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["length"] = static_cast<double>(length);
}

void AppendPieces(benchmark::State& state) {
  const std::string name = "Adams";
  const std::string label = "CUSTOM3";
  const std::string vehicle = "Truck";
  size_t length = 0;
  for (auto _ : state) {
    std::string text;
    text += name;
    text += " reporting on ";
    text += label;
    text += ": contact at the northern ridge, vehicles moving east, requesting support from ";
    text += vehicle;
    text += " (";
    text += "Unit" + std::to_string(4711);
    text += "), over.";
    length = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["length"] = static_cast<double>(length);
}

BENCHMARK(GridAround);
BENCHMARK(VectorAround);
BENCHMARK(ExpandText);
BENCHMARK(AppendPieces);

}  // namespace world_queries_bench

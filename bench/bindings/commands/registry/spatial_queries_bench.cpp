// The spatial script commands beside their peers on the same world, one
// run each: (1) nearEntities of radius 50 m among 10,000 entities spread
// over a world of 64 cells of 50 m a side, through the interpreter, beside
// a loop over the same entities in a std::vector that keeps those within
// the radius; (2) lineIntersects through the interpreter beside
// Landscape::ObjectCollisionLine called directly on the same segment.
// Each script runs 1,000 queries compiled once outside the timed loop.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bindings/commands/registry/expression_loop.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "bindings/commands/handlers/landscape_script_heights.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "src/base_world/base_world.h"
#include "tools/model_builder/model_builder.h"

namespace {

// Both script texts write this count out as 1000, so a change here has to be made there too, or
// the item rate and the found average are scaled wrongly.
constexpr int kQueries = 1000;
constexpr int kEntities = 10000;
constexpr int kCells = 64;
constexpr float kCell = 50.0f;
// Read only by the C++ loop; the nearEntities script carries its own 50, and the two must agree
// for the found counters to be comparable.
constexpr float kRadius = 50.0f;

// The function-local static makes the registration run once per process, however many benchmarks
// ask for the interpreter.
GameState& SpatialState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

// The flat world with its entities and a row of boxes, made once.
class BenchWorld {
 public:
  // The box model is built first because the entities and the row of boxes share its one shape.
  BenchWorld() : landscape_(CreateLandscape(nullptr, nullptr)) {
    landscape_->SetDimensions(kCells, kCells, kCells, kCells, kCell);
    std::string error;
    box_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]},
            {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}]},
            {"resolution": "viewgeometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}]}]})",
        "structures\\benchbox.p3d", error);
    type_ = new EntityAIType(ParamEntryPtr());
    // The fixed seed gives the same positions in every run, so timings and found counts can be
    // compared between runs.
    RandomGenerator random(7u, 0u);
    // 64 cells of 50 m make a side of 3200 m, which puts the queries' centre (1600, 1600) in the
    // middle. With 10,000 entities evenly spread, a circle of 50 m there would hold about 7.7 of
    // them.
    const float side = kCells * kCell;
    for (int i = 0; i < kEntities; ++i) {
      Ref<EntityAI> entity(new EntityAI(box_.Get(), type_.Get(), CreationRecord{}));
      Matrix4 transform = kIdentityMatrix4;
      transform.position = {random.RandomFloat() * side, 0.0f, random.RandomFloat() * side};
      entity->SetTransform(transform);
      landscape_->AddObject(*entity, nullptr, nullptr, false);
      entities_.push_back(entity);
    }
    // Ten boxes along the line z = 1600 at x = 1000, 1010, ...
    for (int i = 0; i < 10; ++i) {
      boxes_.push_back(landscape_->CreateObjectFromShape({1000.0f + 10.0f * i, 0.0f, 1600.0f}, 0.0f, box_.Get()));
    }
  }
  // The objects are taken out while the landscape and the references to them are still alive.
  // landscape_ is declared first and so destroyed last, after ForgetWorld has been given its
  // pointer.
  ~BenchWorld() {
    for (const Ref<EntityAI>& entity : entities_) landscape_->RemoveObject(*entity);
    for (const Ref<Object>& box : boxes_) landscape_->RemoveObject(*box);
    zrn::ForgetWorld(landscape_.get());
  }

  Landscape& Terrain() { return *landscape_; }
  const std::vector<Ref<EntityAI>>& Entities() const { return entities_; }

 private:
  LandscapeHandle landscape_;
  Ref<LODShape> box_;
  Ref<EntityAIType> type_;
  std::vector<Ref<EntityAI>> entities_;
  std::vector<Ref<Object>> boxes_;
};

// Built on the first call and then shared by the benchmarks here, which call it ahead of their
// timed loops so that placing 10,000 entities is not measured.
BenchWorld& TheBenchWorld() {
  static BenchWorld world;
  return world;
}

void OursNearEntities(benchmark::State& state) {
  BenchWorld& world = TheBenchWorld();
  LandscapeScriptHeights heights;
  WorldScriptObjects objects;
  ExpressionLoop loop(SpatialState(),
                      "_p = [1600, 1600]; _n = 0; for \"_i\" from 1 to 1000 do {_n = _n + count (_p nearEntities 50)}; _n");
  // This untimed run supplies the sum over 1,000 queries for the counter below: an answer of 8000
  // would be reported as 8 found per query.
  const RString first = loop.Run();
  if (first.IsEmpty()) {
    state.SkipWithError("the script failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.counters["found"] = std::stof(first.CStr()) / kQueries;
  (void)world;
}
BENCHMARK(OursNearEntities)->Unit(benchmark::kMillisecond);

void LoopNearEntities(benchmark::State& state) {
  // Plain pointers are gathered before timing, so the loop measures the distance test and the
  // collecting, not the walk over references.
  std::vector<const EntityAI*> all;
  for (const Ref<EntityAI>& entity : TheBenchWorld().Entities()) all.push_back(entity.Get());
  const Vector3 centre{1600.0f, 0.0f, 1600.0f};
  std::vector<const EntityAI*> found;
  size_t total = 0;
  for (auto _ : state) {
    // Reset per iteration so that the counter after the loop describes one run of 1,000 queries,
    // not the sum of them all.
    total = 0;
    for (int q = 0; q < kQueries; ++q) {
      found.clear();
      for (const EntityAI* entity : all) {
        // Squared distances are compared, up to and including 2500, which spares a square root per
        // entity.
        if ((entity->GetVisualState().Position() - centre).SquaredSize() <= kRadius * kRadius) found.push_back(entity);
      }
      total += found.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.counters["found"] = static_cast<double>(total) / kQueries;
}
BENCHMARK(LoopNearEntities)->Unit(benchmark::kMillisecond);

void OursLineIntersects(benchmark::State& state) {
  // Called for its effect alone: the world with the boxes has to exist before the script looks for
  // them.
  TheBenchWorld();
  LandscapeScriptHeights heights;
  WorldScriptObjects objects;
  ExpressionLoop loop(SpatialState(),
                      "_s = [[990, 1600, 1], [1100, 1600, 1]]; _hit = false;"
                      "for \"_i\" from 1 to 1000 do {_hit = lineIntersects _s}; _hit");
  if (loop.Run() != RString("true")) {
    state.SkipWithError("the script did not see the boxes");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(OursLineIntersects)->Unit(benchmark::kMillisecond);

void DirectObjectCollisionLine(benchmark::State& state) {
  Landscape& landscape = TheBenchWorld().Terrain();
  const Landscape::FilterIgnoreTwo filter(nullptr, nullptr);
  // The same segment as in the script, which writes x, z, height: [990, 1600, 1] there is {990, 1,
  // 1600} here. At height 1 it runs along the row of boxes, from 10 m before the first to 10 m
  // past the last.
  const Vector3 begin{990.0f, 1.0f, 1600.0f};
  const Vector3 end{1100.0f, 1.0f, 1600.0f};
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int q = 0; q < kQueries; ++q) {
      // A new buffer for each query, so Empty() tells about that query alone and not about hits
      // left by an earlier one.
      CollisionBuffer buffer;
      landscape.ObjectCollisionLine(0.0f, buffer, filter, begin, end, 0.0f, IntersectionLevel::View,
                                    IntersectionLevel::None, line_collision_flags::kFirstHit);
      hits += buffer.Empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(hits);
  }
  // hits holds the count of the last iteration, so it equals kQueries only when each of that run's
  // queries met a box.
  if (hits != kQueries) state.SkipWithError("the direct query did not see the boxes");
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(DirectObjectCollisionLine)->Unit(benchmark::kMillisecond);

}  // namespace

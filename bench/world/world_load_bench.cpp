// Loading a saved World of 10,000 entities (both passes, every entity made
// and read) beside parsing the same text into the archive's tree alone; and
// the best places of a circle at its sample cap beside a std::mt19937 loop
// of the same draws and circle test.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "exprscript/game_state.h"
#include "world/environment_values.h"
#include "world/world.h"
#include "world/world_save.h"

namespace world_load_bench {

// SavedText writes this many entities and both load benchmarks multiply their iterations by it, so
// their items per second compare entity for entity.
constexpr int kEntities = 10'000;

// Every BenchCar shares this one type, made on the first call. The extra AddRef is never released,
// so the count can't fall to zero when the last car goes and the static pointer stays valid for
// the next one.
EntityType* CarType() {
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->InitInternal("#benchcar", "");
    made->AddRef();
    return made;
  }();
  return type;
}

class BenchCar final : public Entity {
 public:
  BenchCar() : Entity(nullptr, CarType(), CreationRecord{}) { SetKind(ObjectKind::Vehicle); }
};

class BenchSaveServices final : public WorldSaveServices {
 public:
  // Both names are ignored: whatever the save asks for, the load gets a BenchCar, so no class
  // lookup enters the measured time.
  Ref<Entity> CreateEntity(World&, const char*, const char*) override { return Ref<Entity>(new BenchCar); }
};

// The services are static because only their address is handed over, and loads use them long after
// this function returns.
void InstallBenchServices() {
  static BenchSaveServices services;
  SetLogsSilenced(true);
  InstallWorldSaveServices(&services);
}

// The saved World's text: kEntities entities spread over the vehicle
// lists, each at its own place.
const std::string& SavedText() {
  // Runs once, on the first SavedText call. Entity 250 gets the id record {250, 251} and stands at
  // x = 50, z = 2, since 250 % 100 = 50 and 250 / 100 = 2; the cars thus fill a 100 by 100 square
  // without sharing a place.
  static const std::string text = [] {
    InstallBenchServices();
    World world(nullptr, false);
    std::vector<Ref<BenchCar>> cars;
    for (int i = 0; i < kEntities; ++i) {
      Ref<BenchCar> car(new BenchCar);
      car->SetIdRecord(CreationRecord{i, i + 1});
      Matrix4 transform;
      transform.SetIdentity();
      transform.SetTranslation(Vector3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)));
      car->SetTransform(transform);
      world.Vehicles().AddToList(i % EntitiesDistributed::kLists, *car);
      cars.push_back(car);
    }
    ParamArchiveSave save(kWorldSaveVersion);
    save.SetParam(&GlobalGameState(), 0);
    world.Serialize(save);
    QOStrStream out;
    save.SaveStream(out, false);
    world.CleanUp();
    return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
  }();
  return text;
}

void BM_LoadWorldSave(benchmark::State& state) {
  // Fetched ahead of the timed loop so that building the text is not measured. The call also
  // installs the services that the load below creates its entities through.
  const std::string& text = SavedText();
  // One World serves all iterations, so each load after the first starts with a World that has
  // been loaded before.
  World world(nullptr, false);
  for (auto _ : state) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad archive;
    archive.LoadStream(in, false);
    if (world.LoadGameFromArchive(archive, "bench") != LSOK) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(world.Vehicles().Size());
  }
  world.CleanUp();
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_LoadWorldSave)->Unit(benchmark::kMillisecond);

void BM_ParseSaveText(benchmark::State& state) {
  const std::string& text = SavedText();
  for (auto _ : state) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad archive;
    benchmark::DoNotOptimize(archive.LoadStream(in, false));
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ParseSaveText)->Unit(benchmark::kMillisecond);

void BM_CollectBestPlacesCapped(benchmark::State& state) {
  SetLogsSilenced(true);
  std::vector<BestPlace> places;
  for (auto _ : state) {
    CollectBestPlaces(places, Vector3(0, 0, 0), 1e4f, "1", 0.01f);
    benchmark::DoNotOptimize(places.data());
  }
  // Counts the cap as the work of each iteration, so the rate is right only while the arguments
  // above make the call reach that cap.
  state.SetItemsProcessed(state.iterations() * kMaxBestPlaceSamples);
}
BENCHMARK(BM_CollectBestPlacesCapped)->Unit(benchmark::kMillisecond);

void BM_MersenneTwisterDraws(benchmark::State& state) {
  std::mt19937 random(12345u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<BestPlace> places;
  const float radius = 1e4f;
  for (auto _ : state) {
    places.clear();
    for (int sample = 0; sample < kMaxBestPlaceSamples; ++sample) {
      const float a = (unit(random) * 2.0f - 1.0f) * radius;
      const float b = (unit(random) * 2.0f - 1.0f) * radius;
      // Drops draws in the corners of the square: a = b = 0.8 * radius gives 1.28 * radius², which
      // is outside. About 79% (pi / 4) are kept, but the items processed count all draws.
      if (a * a + b * b >= radius * radius) continue;
      places.push_back({a, 0.0f, b, 1.0f});
    }
    benchmark::DoNotOptimize(places.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaxBestPlaceSamples);
}
BENCHMARK(BM_MersenneTwisterDraws)->Unit(benchmark::kMillisecond);

}  // namespace world_load_bench

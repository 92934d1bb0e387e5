// The model bank's lookups over 5,000 loaded names beside a
// std::unordered_map from the lower-cased name, and a level read on demand
// (its body, then its geometry from the two ranges) beside a full read of
// the same body in one go.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/output_stream.h"
#include "bench/models/wavy_grid_model.h"
#include "models/binarized/binarized_arrays.h"
#include "models/binarized/model_file_range.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace shape_bank_bench {

// Times two separate things: finding a model by name, and reading one level of a model from
// memory. The name runs share LoadedNames, which enters the same models in a bank and in a map and
// keeps both the interned and the mixed-case spelling to ask with. The level runs share
// OnDemandModel, which saves a generated model to bytes and loads it back, and also keeps the
// first level's body on its own. Fixtures are built before the timed loops, so their cost is not
// measured.
constexpr int kNames = 5'000;

// 100,003 is prime, so the names stay distinct for all i below kNames: 1 gives House_7919 and 13
// gives 102,947 - 100,003, House_2944. The largest product, 4,999 * 7,919, still fits an int.
std::string NameOf(int i) {
  return "Structures\\Buildings\\House_" + std::to_string(i * 7919 % 100'003) + ".p3d";
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// 5,000 models entered in a bank under their lower-case names, and the
// same models in the peer's map.
struct LoadedNames {
  LoadedNames() {
    for (int i = 0; i < kNames; ++i) {
      Ref<LODShape> model = new LODShape;
      const std::string lowered = Lowered(NameOf(i));
      model->name = RString(lowered.c_str());
      model->bankName = InternedString(lowered.c_str());
      bank.Names().Add(model.Get());
      peer.emplace(lowered, model);
      interned.push_back(model->bankName);
      asked.push_back(NameOf(i));
      // The move comes last because the lines above still read model.
      models.push_back(std::move(model));
    }
  }
  // The references held here are dropped before the bank clears its caches, so that this struct no
  // longer keeps the models alive at that point.
  ~LoadedNames() {
    peer.clear();
    models.clear();
    bank.ClearCaches();
  }

  ShapeBank bank;
  std::vector<Ref<LODShape>> models;
  std::unordered_map<std::string, Ref<LODShape>> peer;
  std::vector<InternedString> interned;
  std::vector<std::string> asked;
};

void BM_ShapeBank_FindLoadedInterned(benchmark::State& state) {
  LoadedNames names;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(names.bank.FindLoaded(names.interned[i], 0, true));
    i = (i + 1) % names.interned.size();
  }
}
BENCHMARK(BM_ShapeBank_FindLoadedInterned);

void BM_ShapeBankPeer_FindLowerCased(benchmark::State& state) {
  LoadedNames names;
  size_t i = 0;
  for (auto _ : state) {
    // Lowering the asked name is part of the measured time, since the map's keys are lower case.
    // The result needs no check against end() because the constructor entered each asked name in
    // its lowered form.
    const auto found = names.peer.find(Lowered(names.asked[i]));
    benchmark::DoNotOptimize(found->second.Get());
    i = (i + 1) % names.asked.size();
  }
}
BENCHMARK(BM_ShapeBankPeer_FindLowerCased);

void BM_ShapeBank_NewOfALoadedName(benchmark::State& state) {
  LoadedNames names;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(names.bank.New(names.asked[i].c_str(), 0));
    i = (i + 1) % names.asked.size();
  }
}
BENCHMARK(BM_ShapeBank_NewOfALoadedName);

// A model of two on-demand levels of 20,000 vertices and one permanent
// level, and the body of its first level as the file holds it.
struct OnDemandModel {
  OnDemandModel() {
    // At 200 columns, 20,000 vertices make 100 rows and 99 * 199 = 19,701 quads, well under the
    // limit of 60,000. The last level's 8 vertices do not fill a row, so it has no faces.
    const Ref<LODShape> source =
        models_bench::WavyGridModel("bench.p3d", {20'000, 20'000, 8}, 200, 60'000);
    QOStrStream file;
    source->SaveBin(file);
    bytes.assign(file.GetData(), file.GetTotal());
    QOStrStream bodyOut;
    SerializeBinStream writer(bodyOut);
    writer.SetVersion(LODShape::kBinVersion);
    writer.SetUseLzo(true);
    LevelBlockRanges ranges;
    source->LevelShape(0)->SerializeBin(writer, true, ranges, source.Get());
    body.assign(bodyOut.GetData(), bodyOut.GetTotal());
    pointer = new MemoryFilePointer(bytes.data(), bytes.size(), RString("bench.p3d"));
    QIStreamDataSource in;
    OpenRange(in, *pointer);
    model = new LODShape;
    model->name = RString("bench.p3d");
    model->LoadBin(in, *pointer);
  }

  // Members are destroyed in reverse order, so model and pointer go before the bytes that pointer
  // was built over.
  std::string bytes;
  std::string body;
  Ref<QFBankPointer> pointer;
  Ref<LODShape> model;
};

void BM_LevelOnDemand_BodyThenGeometry(benchmark::State& state) {
  OnDemandModel fixture;
  ShapeRefManaged* const reference = fixture.model->LevelRef(0)->AsManaged();
  if (reference == nullptr) {
    state.SkipWithError("level 0 is not read on demand");
    return;
  }
  for (auto _ : state) {
    reference->Lock();
    Shape* const level = reference->GetShape();
    level->LoadGeometry(reference);
    benchmark::DoNotOptimize(level->Data());
    reference->Unlock();
    // Unload follows Unlock, once level is no longer used, so that the next round starts from an
    // unloaded level again.
    reference->Unload();
  }
  // Both level runs count the size of the same body, so their bytes per second compare directly,
  // even though this one reads its geometry from the whole file's bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.body.size()));
}
BENCHMARK(BM_LevelOnDemand_BodyThenGeometry)->Unit(benchmark::kMicrosecond);

void BM_LevelOnDemandPeer_FullRead(benchmark::State& state) {
  OnDemandModel fixture;
  const Ref<QFBankPointer> body =
      new MemoryFilePointer(fixture.body.data(), fixture.body.size(), RString("body"));
  for (auto _ : state) {
    QIStreamDataSource in;
    OpenRange(in, *body);
    SerializeBinStream stream(in);
    binarized::ReadContext context;
    stream.SetContext(&context);
    // Version and compression have to match what OnDemandModel set on its writer, and be set
    // before SerializeBin reads the first field.
    stream.SetVersion(LODShape::kBinVersion);
    stream.SetUseLzo(true);
    Ref<Shape> level = new Shape;
    LevelBlockRanges ranges;
    level->SerializeBin(stream, true, ranges, fixture.model.Get());
    benchmark::DoNotOptimize(level->Data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.body.size()));
}
BENCHMARK(BM_LevelOnDemandPeer_FullRead)->Unit(benchmark::kMicrosecond);

}  // namespace shape_bank_bench

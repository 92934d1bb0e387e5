#pragma once
// What the vehicle step benchmarks build alike: a model kept in the shape
// bank under its name, a "CfgVehicles" of one simulation's vehicle base
// class with the bench's own classes and the type bank over it, and a
// flat terrain.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/still_entity_world.h"
#include "tools/model_builder/model_builder.h"
#include "vehicles/transport/transport_type.h"

namespace vehicle_bench {

// A model built from its description, found in the shape bank by
// `bankName` until destroyed. Benchmarks run with the logs silenced from
// the first model on.
class BenchModel {
 public:
  BenchModel(const char* description, const char* bankName) {
    SetLogsSilenced(true);
    std::string error;
    model_ = model_builder::BuildModel(description, bankName, error);
    if (!model_) {
      std::fprintf(stderr, "bench model %s: %s\n", bankName, error.c_str());
      std::abort();
    }
    model_->bankName = InternedString(bankName);
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~BenchModel() {
    GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_ = nullptr;
    GShapeBank().ClearCaches();
  }
  BenchModel(const BenchModel&) = delete;
  BenchModel& operator=(const BenchModel&) = delete;

 private:
  Ref<LODShape> model_;
};

// "CfgVehicles" with the vehicle base class of `simulation` (registered
// as a plain crewed vehicle) followed by `classes`, and the type bank over
// it. The types it hands out keep their shapes in use until it is
// destroyed; it must go before the models they use.
class BenchVehicleConfig {
 public:
  BenchVehicleConfig(const char* fileName, const char* simulation, const std::string& classes) : config_(fileName) {
    vorn::test::RegisterVehicleSimulation<TransportType>(simulation);
    const std::string text = "class CfgVehicles {" + vorn::test::VehicleBaseClass(simulation) + classes + "};";
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    config_.ParseStream(in);
    bank_.SetConfig(&config_);
  }
  ~BenchVehicleConfig() {
    for (const Ref<EntityType>& type : types_) type->ReleaseShapeUse();
    types_.clear();
    bank_.ReleaseCache();
    bank_.Clear();
  }
  BenchVehicleConfig(const BenchVehicleConfig&) = delete;
  BenchVehicleConfig& operator=(const BenchVehicleConfig&) = delete;

  // The class's type with its shape in use; the simulation it names must
  // be registered first.
  Ref<EntityType> Type(const char* name) {
    Ref<EntityType> type(bank_.New(name));
    if (!type) {
      std::fprintf(stderr, "bench vehicle class %s: no type\n", name);
      std::abort();
    }
    type->AddShapeUse();
    types_.push_back(type);
    return type;
  }
  VehicleTypeBank& Bank() { return bank_; }
  const ParamFile& Config() const { return config_; }

 private:
  ParamFile config_;
  VehicleTypeBank bank_;
  std::vector<Ref<EntityType>> types_;
};

// Every height of the landscape's `cells` by `cells` grid of 10 m cells at
// `height`.
inline void MakeFlat(Landscape& landscape, int cells, float height) {
  landscape.SetDimensions(cells, cells, cells, cells, 10.0f);
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) landscape.GetScenery().SetHeight(x, z, height);
  }
}

// The server's landscape, flat, and a still entity clock, both installed
// until destroyed. Objects added to the landscape are released as it
// stops: it goes before the type bank their types return to.
class FlatServerLandscape {
 public:
  FlatServerLandscape(int cells, float height) {
    InstallEntityWorld(&clock);
    StartServerLandscape();
    MakeFlat(*ServerLandscape(), cells, height);
  }
  ~FlatServerLandscape() {
    StopServerLandscape();
    InstallEntityWorld(nullptr);
  }
  FlatServerLandscape(const FlatServerLandscape&) = delete;
  FlatServerLandscape& operator=(const FlatServerLandscape&) = delete;

  vorn::test::StillEntityWorld clock;
};

}  // namespace vehicle_bench

// Arbitrary configuration text through the real parser; every class of
// "CfgVehicles" whose simulation is "transport" becomes a crewed vehicle
// type through TransportType::Load and its turret tree, bound to one of
// three small models the input may name ("fuzzcrew0" with crew memory
// points, "fuzzcrew1" with a memory level of scattered points, "fuzzcrew2"
// without one), and a vehicle of it is built, walked (crew positions,
// vital parts, children, inside views, sound holders and controllers,
// get-in points) and
// destroyed. The first model animates with one animation per
// "AnimationSources" member the input names, so that door sources are
// made; its first level has the selection "clan" for squad titles. The
// type must keep within its caps (cargo
// seats, turret depth and count), the vehicle must repeat the type's turret
// tree in itself and in its visual state, and the bank's counts must match
// its lists.

#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/strings/c_string.h"
#include "entities/cargo.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tools/model_builder/model_builder.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace vehicle_type_config_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

class CountTypes : public ITurretTypeFunc {
 public:
  bool operator()(const TransportType&, const TurretType&, const AutoArray<int32_t>& path) override {
    ++count;
    Require(path.Size() >= 1 && path.Size() <= TurretTreeBudget::kMaxDepth);
    return false;
  }
  int32_t count = 0;
};

class CountPositions : public ITurretFunc {
 public:
  bool operator()(EntityAIFull&, const TurretContext&) override {
    ++count;
    return false;
  }
  int32_t count = 0;
};

constexpr const char* kFixtureModels[3] = {
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-6, -6, -6], "max": [6, 6, 6]},
        {"min": [1, 1, 1], "max": [2, 2, 2], "selection": "clan"}]},
      {"resolution": "memory", "points": {"pos driver": [[2, 0, 1]], "pos driver dir": [[3, 0, 1]],
        "pos cargo": [[-2, 0, -1], [2, 0, -1]], "pos cargo dir": [[-3, 0, -1]],
        "pos gunner": [[0, 1, 2]], "pos gunner dir": [[0, 1, 3]], "gun_beg": [[0, 1, 1]],
        "gun_end": [[0, 1, 0]], "gun": [[0.3, 0, 0]], "optics": [[0, 2, 0]]}}]})",
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
      {"resolution": "memory", "points": {"a": [[0, 0, 0], [1, 0, 0], [5, 0, 0], [5, 0, 0]],
        "b": [[0.9, 0, 0], [0.9, 0, 0]], "c": [[0, 0, 0]]}}]})",
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]}]})"};

// The fixtures entered in the shape bank for one input.
class FixtureModels {
 public:
  FixtureModels() {
    for (int i = 0; i < 3; ++i) {
      const std::string name = "fuzzcrew" + std::to_string(i) + ".p3d";
      std::string error;
      Ref<LODShape> model = model_builder::BuildModel(kFixtureModels[i], name.c_str(), error);
      Require(model.Get() != nullptr);
      model->bankName = InternedString(name.c_str());
      model->bankFlags = 2;
      GShapeBank().Names().Add(model.Get());
      models_[i] = model;
    }
  }
  ~FixtureModels() { Release(); }
  // Out of the bank's names and caches, then freed.
  void Release() {
    for (Ref<LODShape>& model : models_) {
      if (!model) continue;
      GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
      model.Free();
    }
    GShapeBank().ClearCaches();
  }
  // The first model animates with one animation per source word.
  void Animate(std::unique_ptr<AnimationHolder> animations) { models_[0]->animationHolder = std::move(animations); }
  FixtureModels(const FixtureModels&) = delete;
  FixtureModels& operator=(const FixtureModels&) = delete;
  static bool IsFixture(const RString& modelName) {
    return StrICmp(modelName.CStr(), "fuzzcrew0.p3d") == 0 || StrICmp(modelName.CStr(), "fuzzcrew1.p3d") == 0 ||
           StrICmp(modelName.CStr(), "fuzzcrew2.p3d") == 0;
  }

 private:
  Ref<LODShape> models_[3];
};

// One animation per member of every "AnimationSources" class of the
// vehicle classes, driven by the member's word, and one of a door word no
// class has; at most 64.
std::unique_ptr<AnimationHolder> AnimationsFor(const ParamFile& config) {
  auto holder = std::make_unique<AnimationHolder>();
  const auto add = [&](const char* word) {
    if (Ref<AnimationType> type = animation_type_text::MakeNamed(word, word)) holder->animations.Add(std::move(type));
  };
  add("door");
  const ParamEntryPtr vehicles = config.FindEntryNoInheritance("CfgVehicles");
  if (!vehicles || !vehicles->IsClass()) return holder;
  for (int i = 0; i < vehicles->GetEntryCount() && holder->animations.Size() < 64; ++i) {
    const ParamEntryPtr member = vehicles->GetEntryByIndex(i);
    const ParamEntryPtr sources = member && member->IsClass() ? member->FindEntry("AnimationSources") : ParamEntryPtr();
    if (!sources || !sources->IsClass()) continue;
    for (int k = 0; k < sources->GetEntryCount() && holder->animations.Size() < 64; ++k) {
      const ParamEntryPtr entry = sources->GetEntryByIndex(k);
      if (!entry) continue;
      std::string word = entry->GetName().CStr();
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      add(word.c_str());
    }
  }
  return holder;
}

// Doors are numbered in order, every position's door is one of them or
// none, every state holds each once and reads its phase; the squad titles'
// selections are the levels' own.
void CheckDoorsAndTitles(const TransportType& type, Transport& vehicle) {
  const int32_t doors = type.doors.Size();
  for (int32_t i = 0; i < doors; ++i) Require(type.doors[i]->DoorIndex() == i);
  Require(type.driverDoor >= -1 && type.driverDoor < doors);
  for (const int32_t door : type.cargoDoors) Require(door >= -1 && door < doors);
  for (int32_t i = 0; i < type.TurretTypeCount(); ++i) {
    const int32_t door = type.GetTurretType(i).gunnerDoor;
    Require(door >= -1 && door < doors);
  }
  TransportVisualState& state = vehicle.TransportState();
  Require(state.doors.Size() == doors);
  for (int32_t i = 0; i < doors; ++i) {
    state.doors[i].phase = 0.5f;
    Require(type.doors[i]->GetPhase(state, vehicle) == 0.5f);
  }
  const LODShape* const model = type.GetShape();
  for (int32_t level = -1; model != nullptr && level <= model->LevelCount(); ++level) {
    const int32_t selection = type.squadTitles.LevelSelection(level);
    if (selection < 0) continue;
    Require(level >= 0 && level < model->LevelCount());
    Require(selection < model->LevelShape(level)->namedSelections.Size());
  }
}

// Every point index of the list is -1 or a vertex of the memory level.
void CheckPoints(const AutoArray<GetInPoint>& points, int32_t vertexCount) {
  Require(points.Size() >= 1);
  for (const GetInPoint& point : points) {
    Require(point.point >= -1 && point.point < vertexCount);
    Require(point.dirPoint >= -1 && point.dirPoint < vertexCount);
  }
}

void CheckTurretPoints(const TurretType& type, int32_t vertexCount) {
  CheckPoints(type.gunnerGetInPoints, vertexCount);
  for (int32_t i = 0; i < type.NestedCount(); ++i) CheckTurretPoints(type.Nested(i), vertexCount);
}

void CheckBinding(const TransportType& type, Transport& vehicle) {
  const LODShape* const model = type.GetShape();
  int32_t vertexCount = 0;
  if (model != nullptr && model->memoryLevel >= 0 && model->LevelShape(model->memoryLevel) != nullptr) {
    vertexCount = model->LevelShape(model->memoryLevel)->VertexCount();
  }
  CheckPoints(type.driverGetInPoints, vertexCount);
  Require(type.cargoGetInPoints.Size() >= 1);
  for (const AutoArray<GetInPoint>& list : type.cargoGetInPoints) CheckPoints(list, vertexCount);
  for (int32_t i = 0; i < type.TurretTypeCount(); ++i) CheckTurretPoints(type.GetTurretType(i), vertexCount);
  const Vector3 place(1.0f, 0.0f, 1.0f);
  vehicle.GetDriverGetInPoint(place);
  vehicle.GetCommanderGetInPoint(place);
  vehicle.GetGunnerGetInPoint(place);
  for (int32_t seat = -1; seat <= vehicle.CargoSeatCount(); ++seat) vehicle.GetCargoGetInPoint(seat, place);
  for (int32_t i = 0; i < vehicle.TurretCount(); ++i) vehicle.GetTurretGetInPoint(&vehicle.GetTurret(i), place);
}

void CheckTree(const TurretType& type, const Turret& turret, const TurretVisualState& state) {
  Require(&turret.Type() == &type);
  Require(turret.NestedCount() == type.NestedCount() && state.NestedCount() == type.NestedCount());
  Require(turret.oldviewModes.Size() == type.viewOptics.Size());
  for (int32_t i = 0; i < type.NestedCount(); ++i) CheckTree(type.Nested(i), turret.Nested(i), state.Nested(i));
}

void CheckVehicle(const TransportType& type, Transport& vehicle) {
  Require(type.transportSoldier >= 0 && type.transportSoldier <= TransportType::kMaxCargoSeats);
  Require(vehicle.CargoSeatCount() == type.transportSoldier);
  Require(vehicle.SoundControllerValues().Size() == kSoundControllerCount);
  CountTypes types;
  Require(!type.ForEachTurretType(types));
  Require(types.count <= TurretTreeBudget::kMaxTurretTypes);
  Require(vehicle.TurretCount() == type.TurretTypeCount());
  TransportVisualState& state = vehicle.TransportState();
  Require(state.TurretCount() == type.TurretTypeCount());
  for (int32_t i = 0; i < type.TurretTypeCount(); ++i) {
    CheckTree(type.GetTurretType(i), vehicle.GetTurret(i), state.Turret(i));
  }
  CountPositions positions;
  Require(!vehicle.ForEachTurret(positions));
  Require(positions.count == types.count + 1);
  FindCommander commander;
  vehicle.ForEachTurret(commander);
  Require(commander.unit == nullptr);
  Require(!vehicle.IsCrewed());
  // With nothing attached or carried only a class without vital parts has
  // them all.
  const Cargo* const cargo = vehicle.GetCargo();
  const bool empty = vehicle.AttachmentsCount() == 0 && (cargo == nullptr || cargo->Count() == 0);
  Require(!empty || vehicle.EngineVitalPartsPresent() ==
                        (type.engineVitalSlots.Size() == 0 && type.engineVitalPartNames.Size() == 0));
  vehicle.ElectricalVitalPartsPresent();
  int32_t children = 0;
  vehicle.ForEachChildren([&](NetworkObject&) { return ++children > 1000; });
  for (const CrewPositionKind kind : {CrewPositionKind::Driver, CrewPositionKind::Cargo, CrewPositionKind::Gunner}) {
    Require(vehicle.GetInsideViewLevel(kind) == -1 || vehicle.GetShape() != nullptr);
  }
  // Every group gets its holder; the expressions, within the member cap
  // and reading only the controllers, run over the measured values.
  vehicle.CreateSoundHolders();
  Require(vehicle.SoundsHolders().Size() == type.sounds.Size());
  vehicle.EvaluateSoundControllers();
  const float* const controllers = vehicle.SoundControllerValues().Data();
  int32_t members = 0;
  for (const AutoArray<SoundParsEx>& group : type.sounds) {
    Require(group.Size() > 0);
    members += group.Size();
    float frequency = 0.0f;
    for (const SoundParsEx& entry : group) {
      Require(entry.frequencyExpression.neededInputs <= kSoundControllerCount);
      Require(entry.volumeExpression.neededInputs <= kSoundControllerCount);
      vehicle.EvaluateSoundPars(entry, frequency, controllers);
    }
  }
  Require(members <= 64);
  members = 0;
  for (const AutoArray<SoundEventPars>& group : type.soundEvents) {
    members += group.Size();
    for (const SoundEventPars& entry : group) {
      Require(entry.expression.neededInputs <= kSoundControllerCount);
      vehicle.EvaluateSoundEvent(entry, controllers);
    }
  }
  Require(members <= 64);
  vehicle.SuspendSound();
  CheckBinding(type, vehicle);
  CheckDoorsAndTitles(type, vehicle);
  const Ref<ObjectVisualState> copy = state.Clone();
  state.Interpolate(*copy, 0.5f, *copy);
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_type_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  FixtureModels fixtures;
  VehicleTypeClasses().Register("transport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new TransportType(entry));
  });
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  fixtures.Animate(AnimationsFor(config));
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  std::vector<Ref<EntityType>> bound;
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles"}),
      [&](const std::string& name) {
        // A type naming a fixture binds it; other models are not read.
        const Ref<EntityType> type(bank.New(name.c_str()));
        if (type && FixtureModels::IsFixture(type->GetModelName())) {
          type->AddShapeUse();
          bound.push_back(type);
        }
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (made && made->IsKindOf(NetworkObjectKind::Transport)) {
          auto& vehicle = static_cast<Transport&>(*made);
          CheckVehicle(vehicle.Type(), vehicle);
        }
        return made;
      },
      [&](const std::string&) {
        for (const Ref<EntityType>& type : bound) type->ReleaseShapeUse();
        bound.clear();
      });
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  VehicleTypeClasses().Register("transport", nullptr);
  fixtures.Release();
  return 0;
}

}  // namespace vehicle_type_config_fuzz

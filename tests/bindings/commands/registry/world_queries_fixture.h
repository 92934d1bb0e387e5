#pragma once
// A small world for the commands that ask what lies around a place: a
// Landscape from the world builder's description (8 by 8 cells of 50 m,
// ground at 10 m that falls into the sea west of x = 30 and a flat-topped
// hill 60 m high around (300, 200)), the entity types of a small
// configuration, the World's entity lists, and helpers that place objects
// with models from the model builder and hold them as script variables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_paths.h"
#include "bindings/commands/handlers/landscape_script_heights.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object.h"
#include "src/base_world/base_world.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/shared_folder.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"
#include "world/vehicle_categories.h"
#include "world/world.h"

namespace vorn::test {

// An AI entity of a type from the configuration that may be a person, a
// man, a transport or a wreck.
class QueryEntity final : public EntityAI, public IPaths {
 public:
  using EntityAI::EntityAI;
  // A house's paths interface, when the entity stands for one.
  const IPaths* GetPaths() const override { return paths ? this : nullptr; }
  IPaths* GetPaths() override { return paths ? this : nullptr; }
  const ObjectType* GetPathsType() const override { return GetType(); }
  const Object& GetPathsObject() const override { return *this; }
  Object& GetPathsObject() override { return *this; }

  bool IsKindOf(NetworkObjectKind kind) const override {
    if (person && (kind == NetworkObjectKind::Person || kind == NetworkObjectKind::Man)) return true;
    if (transport && kind == NetworkObjectKind::Transport) return true;
    if (full && kind == NetworkObjectKind::EntityAIFull) return true;
    return EntityAI::IsKindOf(kind);
  }
  bool IsWreck() const override { return wreck; }

  bool person = false;
  bool transport = false;
  bool wreck = false;
  bool full = false;
  bool paths = false;
};

class WorldQueriesTest : public GameCommandsTest {
 protected:
  static constexpr const char* kWorld = R"({
    "landRange": 8, "terrainRange": 32, "landGrid": 50,
    "heights": [
      {"kind": "flat", "height": 10},
      {"kind": "ramp", "from": [60, 0], "to": [0, 0], "rise": -20},
      {"kind": "plateau", "center": [300, 200], "radius": 30, "height": 60}
    ],
    "textures": [""]
  })";

  void SetUp() override {
    const std::string config =
        "class CfgVehicles {\n"
        "  class All {};\n"
        "  class AllVehicles : All {};\n"
        "  class Static : All {};\n"
        "  class Building : Static {};\n"
        "  class House : Building {};\n"
        "  class Car : AllVehicles {};\n"
        "  class Truck : Car {};\n"
        "  class Tank : AllVehicles {};\n"
        "  class Man : AllVehicles {};\n"
        "  class Crate : All {};\n"
        "  class Chest : All { synchronizedVariables[] = {\"opened\", 1}; };\n"
        + std::string(withPaperCar_ ? "  class PaperCar : Car {};\n" : "") + extraVehicles_ +
        "};\n" + extraConfig_;
    ASSERT_EQ(GlobalConfig().Parse(folder_.Write("config.cpp", config).c_str()), LSOK);
    landscape_ = CreateLandscape(nullptr, nullptr);
    std::string error;
    ASSERT_TRUE(world_builder::BuildWorld(kWorld, "queries.json", *landscape_, built_, error)) << error;
    const_cast<VehicleCategories&>(world_->Categories()).Init(GVehicleTypeBank(), nullptr, false);
    box_ = Model(R"({"levels": [{"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]},
        {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}]},
        {"resolution": "firegeometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}]},
        {"resolution": "viewgeometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}]}]})",
                 "structures\\box.p3d");
  }
  void TearDown() override {
    for (const std::string& name : held_)
      State().VarSet(name.c_str(), GameValue(), false, false, &DefaultNamespace());
    for (const Ref<Object>& object : placed_) landscape_->RemoveObject(*object);
    placed_.clear();
    entities_.clear();
    // The World's lists and categories hold types of the configuration.
    world_.reset();
    zrn::ForgetWorld(landscape_.get());
    landscape_.reset();
    box_ = nullptr;
    GShapeBank().ClearCaches();
    // The bank keeps the configuration's roots the categories looked up.
    GVehicleTypeBank().Clear();
    GlobalConfig().Clear();
    GameCommandsTest::TearDown();
  }

  // A description naming its skeleton finds it in folder.
  static Ref<LODShape> Model(const std::string& json, const char* name, const std::string& folder = "") {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, name, error, folder);
    EXPECT_NE(model, nullptr) << error;
    return model;
  }

  // The engine point of a script position over the terrain.
  Vector3 OnGround(float x, float north, float height = 0.0f) const {
    return {x, landscape_->SurfaceY(x, north) + height, north};
  }

  // A plain static object of the model (the box without one) positioned
  // at the point, filed in the grid; fileId is its world-file id. A
  // model's points are centred on its bounding centre: the 2 m box spans
  // a metre above and below the point.
  Ref<Object> PlaceObject(const char* name, const Vector3& at, LODShape* model = nullptr,
                          ObjectKind kind = ObjectKind::Primary, int32_t fileId = -1) {
    Ref<Object> object = landscape_->CreateObjectFromShape(at, 0.0f, model != nullptr ? model : box_.Get());
    object->SetKind(kind);
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    landscape_->MoveObject(*object, transform);
    if (fileId >= 0) {
      landscape_->RemoveObject(*object);
      object->SetCreationId(fileId);
      landscape_->AddObject(*object, nullptr, nullptr, false);
    }
    placed_.push_back(object);
    if (name != nullptr) Hold(name, object.Get());
    return object;
  }
  // An AI entity of the configuration's class, filed in the grid and,
  // unless listed is false, in the World's first vehicle list.
  Ref<QueryEntity> PlaceEntity(const char* name, const char* className, const Vector3& at, bool listed = true,
                               LODShape* model = nullptr) {
    auto* const type = dynamic_cast<EntityAIType*>(GVehicleTypeBank().New(className));
    EXPECT_NE(type, nullptr) << className;
    Ref<QueryEntity> entity(new QueryEntity(model != nullptr ? model : box_.Get(), type, CreationRecord{}));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    entity->SetTransform(transform);
    landscape_->AddObject(*entity, nullptr, nullptr, false);
    placed_.push_back(entity);
    entities_.push_back(entity);
    if (listed) world_->Vehicles()[0].AddEntity(*entity);
    if (name != nullptr) Hold(name, entity.Get());
    return entity;
  }
  void Hold(const char* name, Object* object) {
    State().VarSet(name, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
    held_.emplace_back(name);
  }

  // The names of the objects of an array result, by the variables that
  // hold them.
  std::vector<std::string> Listed(const char* script) {
    const GameValue result = Run(script);
    std::vector<std::string> names;
    if (result.GetType() != GameArray) {
      names.push_back("<not an array>");
      return names;
    }
    const GameArrayType& objects = result.GetArray();
    for (int i = 0; i < objects.Size(); ++i) names.push_back(NameOf(GameValueToWorldObject(objects[i])));
    return names;
  }
  std::string NameOf(const Object* object) {
    if (object == nullptr) return "objNull";
    for (const std::string& name : held_) {
      if (GameValueToWorldObject(State().VarGet(name.c_str(), false, &DefaultNamespace())) == object) return name;
    }
    return "?";
  }

  // Whether the configuration has the class the place search asks for.
  bool withPaperCar_ = true;
  // More classes of CfgVehicles a test's commands create.
  std::string extraVehicles_;
  // More top-level classes of the configuration.
  std::string extraConfig_;
  SharedFolder folder_;
  ReportLogOpen open_;
  RecordingFrameFunctions report_;
  WorldScriptObjects objects_;
  LandscapeScriptHeights heights_;
  std::unique_ptr<World> world_ = std::make_unique<World>(nullptr, false);
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  Ref<LODShape> box_;
  std::vector<Ref<Object>> placed_;
  std::vector<Ref<QueryEntity>> entities_;
  std::vector<std::string> held_;
};

}  // namespace vorn::test

#include "static_objects/static_object_creation.h"

#include <span>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "objects/object_variants.h"
#include "src/base_world/base_world.h"
#include "src/base_world/landscape.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "static_objects/fireplace.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

// A house with a floor, two ladder points and a geometry level whose
// "class" property is "house".
constexpr const char* kHouseModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3]},
                              {"min": [-0.2, 2, 3], "max": [0.2, 2.2, 3.01], "selection": "plate"}]},
  {"resolution": "geometry", "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3], "selection": "component01"}],
   "properties": {"class": "house"}},
  {"resolution": "memory", "points": {"ladder_top": [3, 3, 0], "ladder_bottom": [3, 0, 0]}}]})";
// A rock with no class property.
constexpr const char* kRockModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]},
  {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "component01"}]}]})";

// A plant of the wind-animated kind the class names.
std::string PlantModel(const char* kind) {
  return std::string(R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 4, 1]}]},
  {"resolution": "geometry", "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 4, 0.2], "selection": "component01"}],
   "properties": {"class": ")") + kind + R"("}}]})";
}

const char* const kConfig =
    "class CfgVehicles {"
    " class HouseBase { scope = 0; simulation = \"house\"; model = \"\"; coefInside = 2; coefInsideHeur = 0.25;"
    "   windSockExist = 0; };"
    " class Land_house_a : HouseBase { scope = 1; model = \"w\\house_a\"; destrType = 6;"
    "   ladders[] = {{\"ladder_bottom\", \"ladder_top\"}, {\"ladder_bottom\", \"no_such_point\"},"
    "                {\"no_such_start\", \"ladder_top\"}};"
    "   class HouseNumbers { name = \"plate\"; color[] = {1, 1, 1, 1}; }; };"
    " class Land_house_b : HouseBase { model = \"w\\house_b\"; };"
    " class Land_shed : HouseBase { scope = 1; model = \"w\\shed\"; simulation = \"breakablehouseanimated\";"
    "   destrType = 3; };"
    " class Land_camp : HouseBase { scope = 1; model = \"w\\camp\"; simulation = \"fire\"; };"
    " class Land_lit : HouseBase { scope = 1; model = \"w\\lit\";"
    "   class MarkerLights { colour = 1; }; class Reflectors { class Lamp {}; };"
    "   replaceDamaged = \"Land_lit_ruin\"; replaceDamagedLimit = 0.6;"
    "   replaceDamagedHitpoints[] = {\"roof\", \"wall\"}; };"
    " class Land_dark : HouseBase { scope = 1; model = \"w\\dark\"; class MarkerLights { colour = 1; }; };"
    " class Land_sock : HouseBase { scope = 1; model = \"w\\sock\"; windSockExist = 1; };"
    " class Land_mill : HouseBase { scope = 1; model = \"w\\mill\"; animated = 1; }; };"
    "class CfgNonAIVehicles {"
    " class StaticObject { simulation = \"staticobject\"; model = \"\"; };"
    " class Static_rock_a : StaticObject { model = \"\"; };"
    " class Loose { simulation = \"staticobject\"; model = \"\"; };"
    " class Static_rock_b : Loose { model = \"\"; }; };";

class StaticObjectCreationTest : public entities_test::TypeModelTest {
 protected:
  StaticObjectCreationTest() {
    RegisterBuildingTypes();
    ClearStaticObjectClassCaches();
    UseConfig(kConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    // The fixture's roots are not indexed beforehand, which the bank says.
    GVehicleTypeBank().CacheConfigClasses();
    recorder_.Clear();
  }
  ~StaticObjectCreationTest() override {
    made_.clear();
    ClearStaticObjectClassCaches();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    VehicleTypeClasses().Register("house", nullptr);
    VehicleTypeClasses().Register("breakablehouseanimated", nullptr);
    VehicleTypeClasses().Register("fire", nullptr);
  }

  Object* Create(LODShape* model, int64_t id = 77) {
    made_.push_back(CreateStaticObjectOfClass(model, 3, id));
    return made_.back().Get();
  }

  std::vector<Ref<Object>> made_;
};

TEST_F(StaticObjectCreationTest, AHouseModelBecomesABuildingOfItsLandClass) {
  Object* const made = Create(EnterModel("w\\house_a", kHouseModel));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(NetworkObjectKind::Building));
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::EntityAI));
  const auto* const house = dynamic_cast<Building*>(made);
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetObjectIdValue(), 77);
  ASSERT_NE(house->GetEntityType(), nullptr);
  EXPECT_STREQ(house->GetEntityType()->GetClassName().CStr(), "Land_house_a");
  // The type the census asks for by name exists now.
  EXPECT_NE(GVehicleTypeBank().New("Land_house_a"), nullptr);
}

// A house destroys as its type says, the default destruction as a building
// and no destruction type as none.
TEST_F(StaticObjectCreationTest, AHouseTakesItsTypesDestructionTheDefaultAsABuilding) {
  struct Case {
    const char* model;
    DestructType expected;
  };
  const Case cases[] = {
      {"w\\house_a", DestructType::Building},
      {"w\\shed", DestructType::Tree},
      {"w\\sock", DestructType::NoDestruct},
  };
  for (const Case& c : cases) {
    Object* const made = Create(EnterModel(c.model, kHouseModel));
    ASSERT_NE(dynamic_cast<Building*>(made), nullptr) << c.model;
    EXPECT_EQ(made->GetDestructType(), c.expected) << c.model;
  }
}

// Every refusal of the house path still gives the map its object, plainly.
TEST_F(StaticObjectCreationTest, HouseModelsWithoutAUsableTypeStayPlainWithTheirLine) {
  struct Case {
    const char* model;
    const char* line;
  };
  const Case cases[] = {
      {"w\\house_b", "Cannot create object with abstract type Land_house_b (scope = private?)"},
      {"w\\house_z", "w\\house_z.p3d: house, config class missing"},
  };
  for (const Case& c : cases) {
    Object* const made = Create(EnterModel(c.model, kHouseModel));
    ASSERT_NE(made, nullptr) << c.model;
    EXPECT_NE(dynamic_cast<PlainStaticObject*>(made), nullptr) << c.model;
    EXPECT_TRUE(Reported(c.line)) << c.line;
  }
}

TEST_F(StaticObjectCreationTest, TheSimulationChoosesWhatTheTypeMakes) {
  EXPECT_TRUE(Create(EnterModel("w\\shed", kHouseModel))->IsKindOf(NetworkObjectKind::Building));
  // A fireplace is no map house: the camp stays a plain map object.
  Object* const camp = Create(EnterModel("w\\camp", kHouseModel));
  EXPECT_NE(dynamic_cast<PlainStaticObject*>(camp), nullptr);
  EXPECT_TRUE(Reported("Bad simulation fire, type Land_camp (class=house), w\\camp.p3d"));
  // Its type's own creation (a fire placed by a script) makes a fireplace.
  const Ref<Object> fire(NewVehicle("Land_camp", "", false, &GVehicleTypeBank()));
  EXPECT_NE(dynamic_cast<Fireplace*>(fire.Get()), nullptr);
  // A type's own creation (as the vehicle factories ask) makes a house
  // with no object id.
  Ref<EntityType> type(GVehicleTypeBank().New("Land_shed"));
  ASSERT_TRUE(type);
  const Ref<Object> placed(NewVehicle("Land_shed", "", false, &GVehicleTypeBank()));
  ASSERT_TRUE(placed);
  EXPECT_TRUE(placed->IsKindOf(NetworkObjectKind::Building));
}

TEST_F(StaticObjectCreationTest, AModelWithoutClassOrStaticClassIsPlainAndSilent) {
  Object* const made = Create(EnterModel("w\\pebble", kRockModel));
  EXPECT_NE(dynamic_cast<PlainStaticObject*>(made), nullptr);
  for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) ADD_FAILURE() << text;
}

TEST_F(StaticObjectCreationTest, AStaticClassGivesATypedObjectOnlyWhenItDerivesFromStaticObject) {
  LODShape* const rock = EnterModel("w\\rock_a", kRockModel);
  Object* const typed = Create(rock);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(dynamic_cast<PlainStaticObject*>(typed), nullptr);
  ASSERT_NE(typed->GetType(), nullptr);
  EXPECT_STREQ(typed->GetType()->GetClassName().CStr(), "Static_rock_a");
  // The same model again takes the kept answer.
  EXPECT_EQ(Create(rock)->GetType(), typed->GetType());

  LODShape* const loose = EnterModel("w\\rock_b", kRockModel);
  EXPECT_NE(dynamic_cast<PlainStaticObject*>(Create(loose)), nullptr);
  EXPECT_NE(dynamic_cast<PlainStaticObject*>(Create(loose)), nullptr);
  // Said once per model: the refusal is kept too.
  EXPECT_EQ(LoggedCount("Static object class 'Static_rock_b' not inherits from StaticObject!"), 1);
}

TEST_F(StaticObjectCreationTest, AForgottenTypeIsLookedUpAgain) {
  LODShape* const rock = EnterModel("w\\rock_a", kRockModel);
  const Ref<Object> first(Create(rock));
  const ObjectType* const before = first->GetType();
  ASSERT_NE(before, nullptr);
  ForgetStaticObjectType(*static_cast<const EntityType*>(before));
  EXPECT_EQ(Create(rock)->GetType(), before);  // the bank still has it
  ClearStaticObjectClassCaches();
  made_.clear();
  GVehicleTypeBank().ReleaseCache();
  // The type died with its objects; the next object finds a new one.
  Object* const again = Create(rock);
  ASSERT_NE(again->GetType(), nullptr);
  EXPECT_STREQ(again->GetType()->GetClassName().CStr(), "Static_rock_a");
}

TEST_F(StaticObjectCreationTest, BuildingTypesReadLightsDamageLaddersAndPlates) {
  EnterModel("w\\house_a", kHouseModel);
  auto* const house = dynamic_cast<BuildingType*>(BoundType("Land_house_a"));
  ASSERT_NE(house, nullptr);
  EXPECT_FLOAT_EQ(house->CoefInside(), 2.0f);
  EXPECT_FLOAT_EQ(house->CoefInsideHeur(), 0.25f);
  EXPECT_FALSE(house->HasLights());
  EXPECT_EQ(house->HouseNumberPlateName(), "plate");
  // The plate's faces in the first level: those of its box.
  house->InitLevel(0);
  const std::span<const PlateFace> plates = house->HouseNumberPlates().Faces(0);
  ASSERT_FALSE(plates.empty());
  for (const PlateFace& face : plates) {
    EXPECT_GT(face.size, 0.0f);
    EXPECT_NEAR(face.normal.Size(), 1.0f, 1e-5f);
  }
  house->DeinitLevel(0);
  EXPECT_TRUE(house->HouseNumberPlates().Faces(0).empty());
  // One ladder, its points stored second first; each missing point named,
  // the second looked up first.
  ASSERT_EQ(house->Ladders().size(), 1u);
  LODShape* const model = house->GetShape();
  ASSERT_NE(model, nullptr);
  const Shape* const memory = model->LevelRef(model->memoryLevel)->GetShape();
  EXPECT_EQ(house->Ladders()[0].first, memory->PointIndex("ladder_top"));
  EXPECT_EQ(house->Ladders()[0].second, memory->PointIndex("ladder_bottom"));
  EXPECT_TRUE(Reported("Error: selection no_such_point missing in memory LOD of model w\\house_a.p3d"));
  EXPECT_TRUE(Reported("Error: selection no_such_start missing in memory LOD of model w\\house_a.p3d"));

  const Ref<EntityType> lit(bank_.New("Land_lit"));
  const auto* const litHouse = dynamic_cast<const BuildingType*>(lit.Get());
  ASSERT_NE(litHouse, nullptr);
  // Marker lights without a class do not count; a reflector class does.
  EXPECT_TRUE(litHouse->HasLights());
  EXPECT_EQ(litHouse->ReplaceDamaged(), "Land_lit_ruin");
  EXPECT_FLOAT_EQ(litHouse->ReplaceDamagedLimit(), 0.6f);
  EXPECT_EQ(litHouse->ReplaceDamagedHitpoints(), (std::vector<std::string>{"roof", "wall"}));
  const Ref<EntityType> dark(bank_.New("Land_dark"));
  EXPECT_FALSE(dynamic_cast<const BuildingType&>(*dark).HasLights());
}

// Only houses that move or light up keep their object for the world's life.
TEST_F(StaticObjectCreationTest, AHouseNeedsAPermanentInstanceOnlyWhenAnimatedLitOrWithAWindSock) {
  const std::pair<const char*, bool> cases[] = {
      {"Land_dark", false}, {"Land_lit", true}, {"Land_sock", true}, {"Land_mill", true}};
  for (const auto& [name, permanent] : cases) {
    const Ref<EntityType> type(bank_.New(name));
    ASSERT_TRUE(type) << name;
    EXPECT_EQ(type->NeedsPermanentInstance(), permanent) << name;
  }
}

TEST_F(StaticObjectCreationTest, AHouseNumberNeedsAPlateName) {
  auto* const plated = dynamic_cast<Building*>(Create(EnterModel("w\\house_a", kHouseModel)));
  ASSERT_NE(plated, nullptr);
  plated->SetHouseNumber(4);
  EXPECT_EQ(plated->HouseNumberText(), "5");
  auto* const plain = dynamic_cast<Building*>(Create(EnterModel("w\\shed", kHouseModel)));
  ASSERT_NE(plain, nullptr);
  plain->SetHouseNumber(4);
  EXPECT_EQ(plain->HouseNumberText(), "");
}

// The process's landscape for one test.
class CurrentLandscape {
 public:
  CurrentLandscape() : landscape_(CreateLandscape(nullptr, nullptr)) { zrn::SetLandscape(landscape_.get()); }
  ~CurrentLandscape() {
    zrn::SetLandscape(nullptr);
    zrn::ForgetWorld(landscape_.get());
  }
  Landscape& Get() { return *landscape_; }

 private:
  LandscapeHandle landscape_;
};

// A map house's number is its place among the landscape's static entity
// records (the first record of its id), plus one.
TEST_F(StaticObjectCreationTest, AMapHouseIsNumberedByItsPlaceInTheLandscapesEntityRecords) {
  CurrentLandscape landscape;
  const int64_t ids[] = {11, 77, 12, 77};
  landscape.Get()._staticEntityRecords.resize(4);
  for (size_t i = 0; i < 4; ++i) landscape.Get()._staticEntityRecords[i].objectId = ids[i];
  LODShape* const model = EnterModel("w\\house_a", kHouseModel);
  const auto* const listed = dynamic_cast<Building*>(Create(model, 77));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->HouseNumberText(), "2");
  const auto* const unlisted = dynamic_cast<Building*>(Create(model, 78));
  ASSERT_NE(unlisted, nullptr);
  EXPECT_EQ(unlisted->HouseNumberText(), "");
  made_.clear();
}

// Trees and bushes without script classes bend in the wind with their
// kind's parameters and thin the view by their kind's density.
TEST_F(StaticObjectCreationTest, TreesAndBushesAreWindAnimatedWithTheirKindsViewDensity) {
  struct Case {
    const char* kind;
    float stiffness;
    float density;
  };
  const Case cases[] = {{"treehard", 0.25f, -2.3025851f},
                        {"treesoft", 0.25f, -2.3025851f},
                        {"bushhard", 0.35f, -4.6051702f},
                        {"bushsoft", 0.5f, -4.6051702f}};
  for (const Case& c : cases) {
    const std::string model = PlantModel(c.kind);
    const auto* const plant =
        dynamic_cast<ObjectWindAnim*>(Create(EnterModel(std::string("w\\") + c.kind, model.c_str())));
    ASSERT_NE(plant, nullptr) << c.kind;
    EXPECT_FLOAT_EQ(plant->GetWindAnimParams().stiffness, c.stiffness) << c.kind;
    EXPECT_FLOAT_EQ(plant->ViewDensity(0), c.density) << c.kind;
  }
}

}  // namespace

// An AI entity's smaller setters and notifications: the target category
// from the world's table, Dammaged for a named hit point, the damage
// events' bone-weight value, and the frame operations that move a static
// physics body along.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_damage_info.h"
#include "entities/entity_ai_type.h"
#include "entities/target_categories.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "objects/object_world.h"
#include "src/base_world/physics_controller.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_setters_test {

// Calls setters on entities and reads the effect from something that records it. Event handlers
// append to the script variable setterLog, a physics body stores the transforms it is given, and
// refused category names show in the log. The game state and the config code compiler are global,
// so the fixture installs its own compiler, resets setterLog at both ends and puts the previous
// compiler back. Category numbers come from a table in the fixture's world, so they depend on the
// order of the calls within one test.
constexpr int32_t kDammaged = 8;

constexpr const char* kConfig = R"(class CfgVehicles {
  class Plain { scope = 2; simulation = "scripted"; model = ""; targetCategory = ""; };
  class Car { scope = 2; simulation = "scripted"; model = ""; targetCategory = "vehicle"; };
};
class HitEngine { name = "engine"; armor = 1; material = -1; passThrough = 1; };)";

// A body that records where the entity moved it.
class RecordedBody final : public zrn::PhysicsController {
 public:
  explicit RecordedBody(bool dynamic) : dynamic_(dynamic) {}
  // Copies are kept in call order, so a test can match each one to the operation that caused it.
  void SetTransform(const Matrix4& transform) override { placed.push_back(transform); }
  bool IsDynamic() const override { return dynamic_; }
  std::vector<Matrix4> placed;

 private:
  bool dynamic_;
};

// A type whose model binding gives it a hit point of a named selection and
// one of no selection.
class DamagedType final : public EntityAIType {
 public:
  // The entry is kept by reference, so the config it comes from must outlive the type.
  DamagedType(const ParamEntryPtr& entry, const ParamEntry& engine) : EntityAIType(entry), engine_(engine) {}
  void InitShape() override {
    EntityAIType::InitShape();
    // The order fixes the indices the test uses: the engine becomes hit point 0 and the unnamed
    // one 1. The model is empty, so the base call before them adds none.
    AddHitPoint(engine_, 1.0f);
    AddHitPointByName("", 1.0f, -1);
  }

 private:
  const ParamEntry& engine_;
};

class EntityAISettersTest : public entities_test::EntityTest {
 protected:
  // compiler_ is declared before previousCompiler_ and so is built first; installing it returns
  // the compiler that the destructor puts back.
  EntityAISettersTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    entities_test::ParseConfig(config_, kConfig);
    InstallObjectWorld(&objects_);
    // The handler appends with setterLog + [...], so the variable has to hold an array before the
    // first event.
    GlobalGameState().VarSet("setterLog", GameValue(GameArrayType()), false, false, nullptr);
  }
  ~EntityAISettersTest() override {
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallObjectWorld(nullptr);
    InstallConfigCodeCompiler(previousCompiler_);
    GlobalGameState().VarSet("setterLog", GameValue(), false, false, nullptr);
  }

  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  // Takes a loaded type and not a class name, so a subclass such as DamagedType can be passed.
  Ref<EntityAI> Make(EntityAIType* type) { return Ref<EntityAI>(new EntityAI(nullptr, type, CreationRecord{})); }
  static GameValue Log() { return GlobalGameState().VarGet("setterLog", false, nullptr); }

  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  entities_test::OneObjectWorld objects_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
};

TEST_F(EntityAISettersTest, TargetCategoriesNumberNamesInTheOrderFirstAsked) {
  const Ref<EntityAI> entity = Make(Type("Plain"));
  EXPECT_EQ(entity->TargetCategory(), 0) << "an empty category in the type is the empty category";
  struct Case {
    const char* name;
    int32_t index;
  };
  // New names take the next number, and a repeated one gets its old number back, so the second
  // loot is 1 again. Case matters: Loot is a new name and gets 3. The empty name is 0, while null
  // answers -1 and uses up no number, which leaves 4 for the type's vehicle below.
  const Case cases[] = {{"loot", 1}, {"building", 2}, {"loot", 1}, {nullptr, -1}, {"", 0}, {"Loot", 3}};
  for (const Case& c : cases) {
    entity->SetTargetCategory(c.name);
    EXPECT_EQ(entity->TargetCategory(), c.index) << (c.name != nullptr ? c.name : "null");
  }
  // The type's category is set at construction, through the same table.
  EXPECT_EQ(Make(Type("Car"))->TargetCategory(), 4);
  EXPECT_STREQ(world_.GetTargetCategories().Name(4), "vehicle");
  EXPECT_EQ(world_.GetTargetCategories().Name(5), nullptr);
}

TEST_F(EntityAISettersTest, AFullCategoryTableRefusesNewNamesWithOneLine) {
  TargetCategories table;
  // Starts at 1 because 0 belongs to the empty name.
  for (int32_t i = 1; i < TargetCategories::kMaxCategories; ++i) {
    ASSERT_EQ(table.Register(("c" + std::to_string(i)).c_str()), i);
  }
  EXPECT_EQ(table.Register("one more"), TargetCategories::kNone);
  EXPECT_EQ(table.Register("and another"), TargetCategories::kNone);
  EXPECT_EQ(table.Register("c7"), 7) << "known names still answer";
  // The refused name has no row of its own, so a limit set for it must not land in row 0 or
  // another one.
  table.SetLimit("one more", "c7", 10.0f);
  EXPECT_EQ(table.Limit(7, 0), TargetCategories::kNoLimit) << "a refused name sets nothing";
  // Two names were refused, yet the line is logged once.
  EXPECT_EQ(LoggedCount("Target category"), 1);
}

TEST_F(EntityAISettersTest, DammagedCarriesTheHitPointNameAndDamage) {
  const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Plain");
  const Ref<DamagedType> type(new DamagedType(entry, *config_.FindEntry("HitEngine")));
  type->Load(entry, nullptr);
  const Ref<EntityAI> entity = Make(type.Get());
  const int32_t engine = 0;
  const int32_t unnamed = 1;
  ASSERT_EQ(entity->HitPoints().Size(), 2);
  entity->AddEventHandler(kDammaged, "setterLog = setterLog + [[_this select 1, _this select 2]]");
  // Setting the raw value raises no event; the single entry in the log comes from
  // OnHitPointDamaged.
  entity->SetHitValueRaw(engine, 0.75f);
  entity->OnHitPointDamaged(engine);
  entity->SetHitValueRaw(unnamed, 0.75f);
  // The unnamed point carries 0.75 as well, so it is passed over for its empty name and not for
  // lack of damage. The others lie just before the table, just past its end and far outside.
  for (const int32_t ignored : {-1, unnamed, unnamed + 1, 1000}) entity->OnHitPointDamaged(ignored);
  const GameValue log = Log();
  ASSERT_EQ(log.GetArray().Size(), 1) << "only a named hit point inside the table raises the event";
  const GameArrayType& pair = log.GetArray()[0].GetArray();
  EXPECT_STREQ(pair[0].GetString().CStr(), "engine");
  EXPECT_FLOAT_EQ(pair[1].GetScalar(), 0.75f);
}

TEST_F(EntityAISettersTest, BoneWeightsListTheContactAsXZYThenEachBone) {
  EntityDamageInfo info;
  // The height moves to the end, so (1, 2, 3) must come out as [1, 3, 2]. Each bone then follows
  // as its name and its weight, in the order of the list.
  info.contact = {1.0f, 2.0f, 3.0f};
  info.bones = {{4, "spine", 0.25f}, {9, "head", 0.75f}};
  const GameValue value = EntityAI::DamageInfoToValue(info);
  const GameArrayType& all = value.GetArray();
  ASSERT_EQ(all.Size(), 3);
  const GameArrayType& contact = all[0].GetArray();
  ASSERT_EQ(contact.Size(), 3);
  EXPECT_FLOAT_EQ(contact[0].GetScalar(), 1.0f);
  EXPECT_FLOAT_EQ(contact[1].GetScalar(), 3.0f);
  EXPECT_FLOAT_EQ(contact[2].GetScalar(), 2.0f);
  EXPECT_STREQ(all[1].GetArray()[0].GetString().CStr(), "spine");
  EXPECT_FLOAT_EQ(all[1].GetArray()[1].GetScalar(), 0.25f);
  EXPECT_STREQ(all[2].GetArray()[0].GetString().CStr(), "head");
  EXPECT_FLOAT_EQ(all[2].GetArray()[1].GetScalar(), 0.75f);
  // No bones: the contact point alone.
  EXPECT_EQ(EntityAI::DamageInfoToValue(EntityDamageInfo{}).GetArray().Size(), 1);
}

TEST_F(EntityAISettersTest, AStaticBodyFollowsTheFrameAndADynamicOneDoesNot) {
  Matrix4 moved = kIdentityMatrix4;
  moved.position = Vector3(5.0f, 1.0f, -2.0f);
  for (const bool dynamic : {false, true}) {
    const Ref<EntityAI> entity = Make(Type("Plain"));
    auto body = std::make_unique<RecordedBody>(dynamic);
    // The entity takes ownership in the next line; this pointer stays usable while the entity
    // keeps the body.
    RecordedBody* const recorded = body.get();
    entity->SetPhysicsController(std::move(body));
    // Drops anything recorded while the body was attached, so the counts below cover the frame
    // operations alone.
    recorded->placed.clear();
    entity->SetTransform(moved);
    entity->SetFramePosition(Vector3(7.0f, 0.0f, 1.0f));
    entity->SetFrameDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(entity->GetTransform().position, Vector3(7.0f, 0.0f, 1.0f)) << dynamic;
    if (dynamic) {
      EXPECT_TRUE(recorded->placed.empty());
      continue;
    }
    // One transform for each of the three calls above: the entry at 0 comes from SetTransform and
    // the one at 2 from the new direction.
    ASSERT_EQ(recorded->placed.size(), 3u);
    EXPECT_EQ(recorded->placed[0].position, Vector3(5.0f, 1.0f, -2.0f));
    EXPECT_EQ(recorded->placed[2].orientation.Direction(), Vector3(1.0f, 0.0f, 0.0f));
    // The scale-keeping operations leave the body where it is.
    entity->SetFrameScale(2.0f);
    EXPECT_EQ(recorded->placed.size(), 3u);
  }
}

}  // namespace entity_ai_setters_test

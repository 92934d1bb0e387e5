// What a type builds from its model: hit point definitions, wound textures,
// animated textures, thermal values, the "bounding" selection and the
// skeletal check.

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity_type.h"
#include "models/shape.h"
#include "objects/object_damage.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/source_tree.h"

namespace entities_test {
namespace {

// Each hit point class covers its own cases. HitEngine names a visual selection, a fire component
// and an effect, HitWheel brings its own minimalHit and a formula that compiles, and HitLost names
// a selection the model lacks and has a formula that breaks off after the operator. The last item
// of animateTextures has no period after it. Plain has an empty Animations class and no HitPoints.
constexpr const char* kTruckConfig = R"(class CfgNonAIVehicles {
  class Truck {
    simulation = "alwayshide"; model = "test\truck";
    animateTextures[] = {"light", 0.5, "screen", 0, "odd"};
    bounding = "bound";
    class Damage { tex[] = {"data\body", "data\body_damaged", "data\body_destroyed",
                            "data\engine", "data\engine_damaged", "data\engine_destroyed"}; };
    class HitPoints {
      class HitEngine {
        name = "engine"; visual = "engine_visual"; armor = 2; material = 5; passThrough = 0.5;
        convexComponent = "engine_fire";
        class DestructionEffects { class Smoke { type = "EngineSmoke"; intensity = 2; interval = 0.5; lifeTime = 0.1; }; };
      };
      class HitWheel { name = "wheel"; armor = 1; material = -1; passThrough = 1; minimalHit = 0.2; depends = "Total"; };
      class HitLost { name = "nowhere"; armor = 1; material = -1; passThrough = 1; depends = "Total +"; };
    };
  };
  class Plain { simulation = "alwayshide"; model = "test\plain"; class Animations {}; };
};)";

class TypeModelDataTest : public TypeModelTest {
 protected:
  // The model has to be in the shape bank before a test calls BoundType, because the type's first
  // shape use looks it up there by the configured name.
  TypeModelDataTest() {
    truckModel_ = EnterModel("test\\truck");
    UseConfig(kTruckConfig);
  }
  // A plain pointer; the reference that keeps the model alive is in models_ of the base fixture.
  LODShape* truckModel_ = nullptr;
};

TEST_F(TypeModelDataTest, HitPointsAreBuiltFromTheModelsLevels) {
  EntityType* const type = BoundType("Truck");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->State(), kTypeModelReady);
  ASSERT_EQ(type->HitPoints().Size(), 3);
  // A selection index counts within one level, so the expected index is looked up in the
  // hit-points level instead of being written as a number.
  const Shape* const hitLevel = truckModel_->LevelShape(truckModel_->hitpointsLevel);
  ASSERT_NE(hitLevel, nullptr);

  const HitPoint& engine = type->GetHitPoint(0);
  EXPECT_STREQ(engine.Name().CStr(), "HitEngine");
  EXPECT_EQ(engine.Selection(), hitLevel->FindNamedSel("engine"));
  // Without this line the comparison above would also pass if both lookups had failed with -1.
  EXPECT_GE(engine.Selection(), 0);
  EXPECT_FLOAT_EQ(engine.Armor(), 2.0f);
  // The inverse of the armor: 1 / 2 = 0.5.
  EXPECT_FLOAT_EQ(engine.InvArmor(), 0.5f);
  EXPECT_FLOAT_EQ(engine.PassThrough(), 0.5f);
  // HitEngine has no minimalHit entry, so 0.01 is what a hit point gets when the entry is absent;
  // HitWheel below sets 0.2 itself.
  EXPECT_FLOAT_EQ(engine.MinimalHit(), 0.01f);
  EXPECT_EQ(engine.Material(), 5);
  // The fire geometry's first component holds the engine's selection.
  ASSERT_EQ(engine.Components().Size(), 1);
  // The config asks for "engine_fire", a selection on the same box as component01. Components
  // count from zero, so that box is 0, and component02, the body, must not be listed.
  EXPECT_EQ(engine.Components()[0], 0);
  ASSERT_EQ(engine.DestructionEffects().Size(), 1);
  EXPECT_STREQ(engine.DestructionEffects()[0].type.CStr(), "EngineSmoke");
  EXPECT_FLOAT_EQ(engine.DestructionEffects()[0].intensity, 2.0f);

  const HitPoint& wheel = type->GetHitPoint(1);
  EXPECT_FLOAT_EQ(wheel.MinimalHit(), 0.2f);
  EXPECT_TRUE(wheel.HasDepends());
  // HitWheel names no convexComponent, and the fire geometry has no selection called "wheel", so
  // nothing is collected.
  EXPECT_EQ(wheel.Components().Size(), 0);

  // A selection the level does not have, and a formula that does not
  // compile: no selection, no lower bound, and the compile error named.
  const HitPoint& lost = type->GetHitPoint(2);
  EXPECT_EQ(lost.Selection(), -1);
  EXPECT_FALSE(lost.HasDepends());
  EXPECT_TRUE(Reported("Error compiling 'Total +' in 'HitLost'"));

  // Entities of the type get one damage value per hit point.
  EXPECT_EQ(MakeEntity(type)->HitPoints().Size(), 3);
}

TEST_F(TypeModelDataTest, AnimatedTexturesTakePairsAndBoundingIsAMemorySelection) {
  EntityType* const type = BoundType("Truck");
  ASSERT_NE(type, nullptr);
  // Five items make two pairs; a period of 0 gives no speed.
  ASSERT_EQ(type->AnimatedTextures().Size(), 2);
  EXPECT_STREQ(type->AnimatedTextures()[0].selection.CStr(), "light");
  // The rate is one over the period: 1 / 0.5 = 2 for "light". The second pair has a period of 0,
  // where that division has no result, and the rate is 0 instead.
  EXPECT_FLOAT_EQ(type->GetAnimatedTextureRate(0), 2.0f);
  EXPECT_STREQ(type->AnimatedTextures()[1].selection.CStr(), "screen");
  EXPECT_FLOAT_EQ(type->GetAnimatedTextureRate(1), 0.0f);
  // The bounding index belongs to the memory level, where the model has its "bound" point. An
  // index taken from another level would name a different selection or none.
  EXPECT_EQ(type->BoundingSelection(), truckModel_->LevelShape(truckModel_->memoryLevel)->FindNamedSel("bound"));
  EXPECT_GE(type->BoundingSelection(), 0);
}

// The hit points outlive DeinitShape while the animated textures do not. InitShape therefore has
// to refill the three existing hit points in place, as appending would leave six, but has to build
// the two texture pairs anew.
TEST_F(TypeModelDataTest, DeinitThenInitRebuildsWithoutDoubling) {
  EntityType* const type = BoundType("Truck");
  ASSERT_NE(type, nullptr);
  // Called directly, while the shape use that BoundType added is still there, so the model stays
  // available for the InitShape below.
  type->DeinitShape();
  EXPECT_EQ(type->State(), kTypeCreatable);
  // What survives an unload stays; the rest goes.
  EXPECT_EQ(type->HitPoints().Size(), 3);
  EXPECT_NE(type->GetWoundInfo(), nullptr);
  EXPECT_EQ(type->AnimatedTextures().Size(), 0);
  EXPECT_EQ(type->BoundingSelection(), -1);
  type->InitShape();
  EXPECT_EQ(type->HitPoints().Size(), 3);
  EXPECT_EQ(type->AnimatedTextures().Size(), 2);
  EXPECT_EQ(type->State(), kTypeModelReady);
}

TEST_F(TypeModelDataTest, WoundTexturesOfAHitPointCoverItsVisualSelectionOnly) {
  EntityType* const type = BoundType("Truck");
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->GetWoundInfo(), nullptr);
  // The tex array is read in threes, as intact, damaged and destroyed: its 6 names make 6 / 3 = 2
  // textures.
  ASSERT_EQ(type->GetWoundInfo()->Textures().Size(), 2);
  // Of the two textures only the engine's lies in "engine_visual": the
  // engine's set replaces it there and leaves the body alone.
  const WoundTextureSet& engineSet = type->GetHitPoint(0).WoundTextures();
  ASSERT_TRUE(engineSet.IsInitialised());
  ASSERT_EQ(engineSet.TextureSelections(0).Size(), 1);
  // The config writes the texture without an extension, and the one found carries ".pac" as in the
  // model.
  EXPECT_STREQ(engineSet.TextureSelections(0)[0].Intact()->GetName().CStr(), "data\\engine.pac");
  // A hit point without "visual" has no set.
  EXPECT_FALSE(type->GetHitPoint(1).WoundTextures().IsInitialised());
  // The level's unload clears it, its load builds it again.
  type->DeinitLevel(0);
  // engineSet refers to the set inside the type's hit point, so it shows both the clearing and the
  // rebuilding without being fetched again.
  EXPECT_EQ(engineSet.TextureSelections(0).Size(), 0);
  type->InitLevel(0);
  EXPECT_EQ(engineSet.TextureSelections(0).Size(), 1);
}

TEST_F(TypeModelDataTest, ObsoleteAnimationsAreReportedAndAModelLessTypeStillBuilds) {
  EnterModel("test\\plain");
  EntityType* const plain = BoundType("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(Reported("Obsolete class Animations defined in Plain"));
  // The model does have a hit-points level with selections, but hit points come from the config's
  // classes, and Plain has none.
  EXPECT_EQ(plain->HitPoints().Size(), 0);
}

class ThermalTest : public TypeModelTest {};

// Each case gets a class and a model of its own, since the config's values are laid over the
// model's when a type binds it. In the second case only tBody differs, 9 against the model's 6,
// and the result is the whole set with 9 at its end. In the third the five absent entries keep 1
// to 5.
TEST_F(ThermalTest, ThermalValuesAreWrittenOnlyWhenOneDiffers) {
  struct Case {
    const char* entries;
    std::array<float, 6> expected;
  };
  const Case cases[] = {
      {"htMin = 1; htMax = 2; afMax = 3; mfMax = 4; mFact = 5; tBody = 6;", {1, 2, 3, 4, 5, 6}},
      {"htMin = 1; htMax = 2; afMax = 3; mfMax = 4; mFact = 5; tBody = 9;", {1, 2, 3, 4, 5, 9}},
      // An absent entry keeps the model's own value.
      {"tBody = 9;", {1, 2, 3, 4, 5, 9}},
      {"", {1, 2, 3, 4, 5, 6}},
  };
  // The text for all the cases is put together first and parsed once. Class and model share a
  // name, so class Hot2 asks for test\Hot2, and EnterModel puts the lower-case form of that name
  // in the bank.
  std::string text = "class CfgNonAIVehicles {";
  for (size_t n = 0; n < std::size(cases); ++n) {
    const std::string name = "Hot" + std::to_string(n);
    text += " class " + name + " { simulation = \"alwayshide\"; model = \"test\\" + name + "\"; " +
            cases[n].entries + " };";
  }
  UseConfig(text + " };");
  for (size_t n = 0; n < std::size(cases); ++n) {
    const std::string name = "Hot" + std::to_string(n);
    LODShape* const shape = EnterModel("test\\" + name);
    ASSERT_NE(shape, nullptr);
    // This has to stand between entering the model and binding the type: set later, it would
    // overwrite what the config had put there.
    shape->thermal = {1, 2, 3, 4, 5, 6};
    EntityType* const type = BoundType(name.c_str());
    ASSERT_NE(type, nullptr);
    // If the type had bound some other shape, the comparison below would look at values that no
    // config entry had touched.
    ASSERT_EQ(type->GetShape(), shape) << cases[n].entries;
    EXPECT_EQ(shape->thermal, cases[n].expected) << cases[n].entries;
  }
}

TEST_F(TypeModelDataTest, SkeletalTypeOnAModelWithoutBonesEndsNotAnimated) {
  EntityType* const type = BoundType("Truck");
  ASSERT_NE(type, nullptr);
  type->SetSkeletalAnimated();
  EXPECT_EQ(type->Animated(), 2);
  // The model is given 2 beforehand, so the 0 found afterwards can only have been written by
  // AfterShapeLoaded.
  truckModel_->animationType = 2;
  type->AfterShapeLoaded();
  EXPECT_EQ(truckModel_->animationType, 0);
}

// Hit points by name (case ignored) and the ones specialised types add.
class HitPointLookupTest : public TypeModelTest {};

TEST_F(HitPointLookupTest, FirstOfTheNameWinsWithoutRegardToCase) {
  EnterModel("test\\twin");
  UseConfig(R"(class CfgNonAIVehicles { class Twin { simulation = "alwayshide"; model = "test\twin"; }; };
class A { class engine { name = "engine"; armor = 1; material = 1; passThrough = 1; }; };
class B { class Engine { name = "wheel"; armor = 1; material = 2; passThrough = 1; }; };)");
  EntityType* const type = BoundType("Twin");
  ASSERT_NE(type, nullptr);
  // The entries stand outside the vehicle class and are added by hand, so the returned indices, 0
  // and then 1, show the order of adding. The two class names differ only in case.
  EXPECT_EQ(type->AddHitPoint(*config_.FindEntry("A")->FindEntry("engine"), 3.0f), 0);
  EXPECT_EQ(type->AddHitPoint(*config_.FindEntry("B")->FindEntry("Engine"), 3.0f), 1);
  // The entry has armor 1 and the call passes 3; the hit point ends with 3, so the entry's figure
  // alone does not decide.
  EXPECT_FLOAT_EQ(type->GetHitPoint(0).Armor(), 3.0f);
  // "ENGINE" fits both hit points when case is ignored, and the one with the lower index is
  // returned.
  EXPECT_EQ(type->FindHitPoint("ENGINE"), 0);
  EXPECT_EQ(type->FindHitPoint("gearbox"), -1);
  EXPECT_TRUE(Reported("class HitPoints::gearbox not found in Twin"));

  // By name: no class name, the selection of that name.
  const int32_t byName = type->AddHitPointByName("wheel", 4.0f, 7);
  EXPECT_EQ(type->GetHitPoint(byName).Name().GetLength(), 0);
  EXPECT_GE(type->GetHitPoint(byName).Selection(), 0);
  EXPECT_EQ(type->GetHitPoint(byName).Material(), 7);
  // The inverse follows the armor passed in the call: 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(type->GetHitPoint(byName).InvArmor(), 0.25f);
  // For a selection: the fire components overlapping it.
  const int32_t forSelection = type->AddHitPointForSelection(2.0f, "engine_fire");
  // A hit point added this way is tied to fire components only, so it has no selection in the
  // hit-points level, and its material is -1.
  EXPECT_EQ(type->GetHitPoint(forSelection).Selection(), -1);
  ASSERT_EQ(type->GetHitPoint(forSelection).Components().Size(), 1);
  EXPECT_EQ(type->GetHitPoint(forSelection).Material(), -1);

  const HitPoint& placeholder = HitPoint::Default();
  EXPECT_EQ(placeholder.Selection(), -1);
  EXPECT_FLOAT_EQ(placeholder.Armor(), 10.0f);
  EXPECT_FLOAT_EQ(placeholder.InvArmor(), 0.1f);
}

}  // namespace
}  // namespace entities_test

namespace entities_test {
namespace {

// The text of a file of the source tree. The test below takes an empty result as a missing file
// and stops.
std::string SampleFile(const char* relative) { return vorn::test::ReadSourceFile(relative); }

class SamplePumpTest : public TypeModelTest {};

TEST_F(SamplePumpTest, ThePumpOfTheSampleHasItsHitPointsOnItsModel) {
  const std::string config = SampleFile("data/sample/source/outpost/config.cpp");
  const std::string model = SampleFile("data/sample/models/pump.json");
  ASSERT_FALSE(config.empty() || model.empty()) << "the sample pump is missing";
  // The name has to be the one OutpostPump's config gives for its model, or binding the type would
  // not reach these levels.
  ASSERT_NE(EnterModel("structures\\pump", model.c_str()), nullptr);
  UseConfig(config);
  EntityType* const type = BoundType("OutpostPump");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->HitPoints().Size(), 2);
  const int32_t motor = type->FindHitPoint("hitmotor");
  const int32_t pipe = type->FindHitPoint("HitPipe");
  ASSERT_EQ(motor, 0);
  ASSERT_EQ(pipe, 1);
  EXPECT_GE(type->GetHitPoint(motor).Selection(), 0);
  EXPECT_EQ(type->GetHitPoint(motor).Components().Size(), 1);
  EXPECT_EQ(type->GetHitPoint(motor).DestructionEffects().Size(), 1);
  EXPECT_GE(type->GetHitPoint(pipe).Selection(), 0);
  EXPECT_TRUE(type->GetHitPoint(pipe).HasDepends());
  EXPECT_EQ(type->DestructionEffects().Size(), 1);

  // A hit on the motor reaches it; the pipe follows the whole damage.
  ProbeEntity* const pump = MakeEntity(type);
  DoDamageResult result;
  // Nothing changes on the entity yet. The call fills result with the damage per hit point and
  // returns the share of the hit that counts for the whole, which scales the 0.6 below before
  // ApplyDamage takes both.
  const float share = pump->DistributeHitPointDamage(result, {0.7f, 0.4f, 0.0f}, 0.6f, 0.5f, nullptr, -1);
  result.damage = 0.6f * share;
  // A fatal check, because the next line reads the first element.
  ASSERT_GE(result.componentDamage.size(), 1u);
  EXPECT_GT(result.componentDamage[0], 0.0f);
  pump->ApplyDamage(result, nullptr, RString(), false);
  EXPECT_GT(pump->GetHitValue(motor), 0.0f);
  // The pipe's formula makes the whole damage its lower bound, so its value may be higher than the
  // pump's damage but not below it. Both are read after ApplyDamage, when the whole damage is up
  // to date.
  EXPECT_GE(pump->GetHitValue(pipe), pump->GetDamage());
  EXPECT_GT(pump->GetDamage(), 0.0f);
}

}  // namespace
}  // namespace entities_test

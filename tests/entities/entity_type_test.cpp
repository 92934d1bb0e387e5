/*
 * Checks how entity types come out of a type bank: which values the configuration entries give,
 * which keys share a type, and how a type follows the model it uses. The loading tests put a small
 * class into a configuration, ask the bank for it by name and compare the getters with the
 * entries. The later tests count shape uses, since the first use brings in the model and raises
 * the state, and the last one starts the way back. The final group builds types straight from a
 * model and watches the model's handler list and skeleton use count as the type comes and goes.
 */
#include "entities/entity_type.h"

#include <string>

#include <gtest/gtest.h>

#include "core/strings/interned_string.h"
#include "entities/entity_type_classes.h"
#include "models/lod_shape.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/shape_bank.h"
#include "tests/entities/entity_fixtures.h"

namespace {

using entities_test::BankTest;

// One CfgNonAIVehicles plain class made of the given member lines.
std::string PlainClass(const std::string& name, const std::string& members) {
  return "class CfgNonAIVehicles { class " + name + " { simulation = \"alwayshide\"; model = \"\"; " + members +
         " }; };";
}

class TypeLoadTest : public BankTest {
 protected:
  // Installs the configuration before asking the bank, because the bank reads the class from it
  // when it makes the type. The check is an EXPECT since gtest's ASSERT macros work only in
  // functions returning void, so a failed creation still returns to the caller as a null
  // reference.
  Ref<EntityType> Load(const std::string& members, const char* shapeName = "") {
    UseConfig(PlainClass("Thing", members));
    Ref<EntityType> type(bank_.New("Thing", shapeName));
    EXPECT_TRUE(type);
    return type;
  }
};

struct ArmorCase {
  const char* members;
  float inverse;
};

TEST_F(TypeLoadTest, StructuralArmourInvertsOnlyPositiveValues) {
  // The stored value is the reciprocal: 4 gives 1 / 4 = 0.25, and a class without the entry gives
  // 1. Zero and negative values are not divided; both yield the fixed large value 1e10.
  for (const ArmorCase& c : {ArmorCase{"", 1.0f}, ArmorCase{"armorStructural = 4;", 0.25f},
                             ArmorCase{"armorStructural = 0;", 1e10f}, ArmorCase{"armorStructural = -3;", 1e10f}}) {
    // Every row reuses the class name Thing, so each needs its own configuration and bank; a
    // shared bank could hand back the type made for an earlier row. The declaration order matters
    // too: the type goes first, then the bank, then the configuration that the bank points to.
    ParamFile fresh;
    entities_test::ParseConfig(fresh, PlainClass("Thing", c.members));
    VehicleTypeBank bank;
    bank.SetConfig(&fresh);
    const Ref<EntityType> type(bank.New("Thing"));
    ASSERT_TRUE(type) << c.members;
    EXPECT_FLOAT_EQ(type->InvArmorStructural(), c.inverse) << c.members;
  }
}

struct PlacementCase {
  const char* word;
  TypePlacement placement;
};

TEST(TypePlacementTest, WordsMatchWithoutCaseUnknownIsDefault) {
  for (const PlacementCase& c : {PlacementCase{"slope", TypePlacement::Slope}, PlacementCase{"SLOPE", TypePlacement::Slope},
                                 PlacementCase{"vertical", TypePlacement::Vertical},
                                 PlacementCase{"forceslopeonterrain", TypePlacement::ForceSlopeOnTerrain},
                                 PlacementCase{"sideways", TypePlacement::Default}, PlacementCase{"", TypePlacement::Default}}) {
    EXPECT_EQ(PlacementFromText(c.word), c.placement) << c.word;
  }
}

TEST_F(TypeLoadTest, FlagsTakeLoadDefaultsThenTheirEntries) {
  // The value 5 checks that animated is reduced to a 0 or 1 flag rather than kept as a number.
  // Reversal, centring and model flags have no entry here, so their checks below show the load
  // defaults.
  const Ref<EntityType> type = Load("animated = 5; placement = \"Slope\"; shadow = 0; featureSize = 7.5;");
  EXPECT_EQ(type->Animated(), 1);
  EXPECT_EQ(type->Placement(), TypePlacement::Slope);
  EXPECT_FALSE(type->Shadow());
  // A freshly made type loads its model reversed; a loaded one without the
  // entry does not.
  EXPECT_FALSE(type->ShapeReversed());
  EXPECT_TRUE(type->AutoCenter());
  EXPECT_FLOAT_EQ(type->FeatureSize(), 7.5f);
  EXPECT_EQ(type->ModelFlags(), 0);
}

TEST_F(TypeLoadTest, ConfiguredModelIsNormalisedOverrideIsNot) {
  // After C++ escaping the configuration holds Props\Crate with one backslash. Loading lowers its
  // case and appends the extension, giving props\crate.p3d.
  UseConfig("class CfgNonAIVehicles { class Crate { simulation = \"alwayshide\"; model = \"Props\\Crate\"; }; };");
  const Ref<EntityType> configured(bank_.New("Crate"));
  ASSERT_TRUE(configured);
  EXPECT_STREQ(configured->GetModelName().CStr(), "props\\crate.p3d");
  const Ref<EntityType> overridden(bank_.New("Crate", "Other\\Box"));
  ASSERT_TRUE(overridden);
  // The shape name is part of the bank's key, so one class asked for with and without an override
  // yields two separate types.
  EXPECT_NE(overridden.Get(), configured.Get());
  EXPECT_STREQ(overridden->GetModelName().CStr(), "Other\\Box");
  EXPECT_STREQ(overridden->GetShapeName().CStr(), "Other\\Box");
}

TEST_F(TypeLoadTest, ThermalCompleteOnlyWithAllSix) {
  const Ref<EntityType> five = Load("htMin = 1; htMax = 2; afMax = 3; mfMax = 4; mFact = 5;");
  // Only tBody is left out. The five given values are still stored, and the absent one reads as 0,
  // so a zero in the array does not tell whether the entry was there; ThermalComplete does.
  EXPECT_FALSE(five->ThermalComplete());
  EXPECT_FLOAT_EQ(five->Thermal()[kThermalMFact], 5.0f);
  EXPECT_FLOAT_EQ(five->Thermal()[kThermalTBody], 0.0f);

  ParamFile fresh;
  entities_test::ParseConfig(fresh, PlainClass("Warm", "htMin = 1; htMax = 2; afMax = 3; mfMax = 4; mFact = 5; tBody = 6;"));
  VehicleTypeBank bank;
  bank.SetConfig(&fresh);
  const Ref<EntityType> six(bank.New("Warm"));
  ASSERT_TRUE(six);
  EXPECT_TRUE(six->ThermalComplete());
  EXPECT_FLOAT_EQ(six->Thermal()[kThermalTBody], 6.0f);
}

TEST_F(TypeLoadTest, DestructionEffectsKeepTheirClassMembersInOrder) {
  const Ref<EntityType> type =
      Load("class DestructionEffects { class Smoke1 {}; note = 1; class Fire2 {}; };");
  // The plain value note stands between the two classes and is skipped, so Fire2 gets index 1, not
  // 2.
  EXPECT_TRUE(type->HasDestructionEffects());
  ASSERT_EQ(type->DestructionEffects().Size(), 2);
  EXPECT_STREQ(type->DestructionEffects()[0].className.CStr(), "Smoke1");
  EXPECT_STREQ(type->DestructionEffects()[1].className.CStr(), "Fire2");
}

TEST_F(BankTest, ParentTypeComesFromTheBankAndScopeDecidesTheState) {
  UseConfig(
      "class CfgNonAIVehicles { class Base { simulation = \"alwayshide\"; model = \"\"; scope = 0; };"
      " class Child : Base { scope = 2; }; };");
  const Ref<EntityType> child(bank_.New("Child"));
  ASSERT_TRUE(child);
  ASSERT_NE(child->GetParentEntityType(), nullptr);
  // Only Child was requested before this, so Base was made while Child was loading. Asking for it
  // by name must return that same object, not a second copy.
  EXPECT_EQ(child->GetParentEntityType(), bank_.New("Base"));
  // A plain type is creatable from construction; scope 0 leaves that.
  EXPECT_EQ(child->GetParentEntityType()->State(), kTypeCreatable);
  EXPECT_EQ(child->State(), kTypeCreatable);
}

TEST_F(BankTest, GenericTypesNeverBecomeCreatableByScope) {
  UseConfig("class CfgNonAIVehicles { class Odd { simulation = \"whatever\"; model = \"\"; scope = 2; }; };");
  const Ref<EntityType> type(bank_.New("Odd"));
  ASSERT_TRUE(type);
  EXPECT_TRUE(type->IsGenericType());
  EXPECT_EQ(type->State(), kTypeNotCreatable);
  EXPECT_TRUE(Logged("Unrecognized CfgNonAIVehicles simulation whatever in CfgNonAIVehicles/Odd") ||
              Logged("Unrecognized CfgNonAIVehicles simulation whatever in"));
}

TEST_F(BankTest, HashKeyedTypesMadeFromInternalKeys) {
  // A name starting with # needs no configuration class; the text after the # becomes the
  // simulation name.
  const Ref<EntityType> smoke(bank_.New("#smoke"));
  ASSERT_TRUE(smoke);
  EXPECT_NE(dynamic_cast<EntityInternalType*>(smoke.Get()), nullptr);
  EXPECT_STREQ(smoke->GetSimulationName().CStr(), "smoke");
  EXPECT_EQ(smoke->State(), kTypeCreatable);
  EXPECT_FALSE(smoke->AlwaysShow());

  const Ref<EntityType> shown(bank_.New("#alwaysshow", "marks\\flag.p3d"));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->AlwaysShow());
  EXPECT_STREQ(shown->GetModelName().CStr(), "marks\\flag.p3d");
  // The word after # is compared with case, so the capital S loses the flag. A different model
  // gives this request a key of its own, so it can't be answered with the type made just above.
  const Ref<EntityType> capital(bank_.New("#alwaysShow", "marks\\flag2.p3d"));
  ASSERT_TRUE(capital);
  EXPECT_FALSE(capital->AlwaysShow());

  // Keys longer than the lookup's stack buffer.
  const std::string longName = "#" + std::string(300, 'q');
  const Ref<EntityType> longType(bank_.New(longName.c_str(), "m\\long.p3d"));
  ASSERT_TRUE(longType);
  // The shape part of the key is matched without case, so the upper-case path finds the type made
  // with the lower-case one.
  EXPECT_EQ(bank_.New(longName.c_str(), "M\\LONG.p3d"), longType.Get());
}

TEST_F(BankTest, ModelIsHeldWhileAnyShapeUseLasts) {
  UseConfig("class CfgNonAIVehicles { class Box { simulation = \"alwayshide\"; model = \"nowhere\\box\"; }; };");
  const Ref<EntityType> type(bank_.New("Box"));
  ASSERT_TRUE(type);
  // Making the type does not load its model; the first shape use does.
  EXPECT_EQ(type->GetShape(), nullptr);
  type->AddShapeUse();
  type->AddShapeUse();
  LODShape* const model = type->GetShape();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->HasLoadHandler(type.Get()));
  EXPECT_EQ(type->State(), kTypeModelReady);
  // Two uses were taken, so the first release must leave the model in place and only the second
  // lets go of it.
  type->ReleaseShapeUse();
  EXPECT_EQ(type->GetShape(), model);
  type->ReleaseShapeUse();
  EXPECT_EQ(type->GetShape(), nullptr);
  // The model waits in the shape bank's cache until that lets it go.
  GShapeBank().ClearCaches();
  EXPECT_EQ(type->State(), kTypeCreatable);
}

TEST_F(BankTest, TypeWithoutModelInitialisesOnFirstUseAndDeinitialisesOnLast) {
  UseConfig("class CfgNonAIVehicles { class Bare { simulation = \"alwayshide\"; model = \"\"; }; };");
  const Ref<EntityType> type(bank_.New("Bare"));
  ASSERT_TRUE(type);
  // With no model to wait for, the use count alone moves the state, and no cache has to be cleared
  // before it falls back.
  type->AddShapeUse();
  EXPECT_EQ(type->State(), kTypeModelReady);
  type->ReleaseShapeUse();
  EXPECT_EQ(type->State(), kTypeCreatable);
}

TEST(EntityTypeModelTest, TypeOfAModelRegistersAndUnregistersAsItsHandler) {
  Ref<LODShape> model(new LODShape);
  {
    // The constructor takes one shape use by itself, so the state is ready without a call to
    // AddShapeUse. The inner block ends the only reference, while the model lives on to be
    // inspected.
    const Ref<EntityType> type(new EntityType(model.Get()));
    EXPECT_TRUE(model->HasLoadHandler(type.Get()));
    EXPECT_EQ(type->ShapeUses(), 1);
    EXPECT_EQ(type->State(), kTypeModelReady);
  }
  // The unnamed type was deleted and left the model's handlers.
  EXPECT_EQ(model->loadHandlers.Size(), 0);
}

// A skeleton bank that makes one two-bone skeleton for any name.
class OneSkeletonBank final : public SkeletonBankLink {
 public:
  // Installing returns the bank that was active before, and the destructor puts it back, so the
  // replacement lasts exactly as long as this object.
  OneSkeletonBank() : previous_(InstallSkeletonBank(this)) {}
  ~OneSkeletonBank() override { InstallSkeletonBank(previous_); }
  Ref<Skeleton> New(const char* name) override {
    Ref<SkeletonSource> source = new SkeletonSource(RString(name));
    source->bones.Add(SkeletonBone{InternedString("pelvis"), InternedString("")});
    source->FindParents();
    return new Skeleton(InternedString(name), source);
  }

 private:
  SkeletonBankLink* previous_;
};

TEST(EntityTypeModelTest, ATypeHoldsOneUseOfItsModelsSkeletonWhileItHoldsTheModel) {
  // Declared before the model so that it is destroyed after it and stays installed while skeletons
  // are requested and released.
  OneSkeletonBank bank;
  Ref<LODShape> model(new LODShape);
  // The animation type and skeleton source must be set before the type is built, because its
  // constructor is what takes the skeleton use.
  model->animationType = 2;
  model->skeletonSource = new SkeletonSource(RString("human"));
  {
    const Ref<EntityType> type(new EntityType(model.Get()));
    EXPECT_EQ(model->skeletonUses, 1);
    EXPECT_NE(model->skeleton.Get(), nullptr);
  }
  EXPECT_EQ(model->skeletonUses, 0) << "the type gave its use back";
  EXPECT_EQ(model->skeleton.Get(), nullptr);

  // A model without a skeleton takes no use, and none is given back.
  Ref<LODShape> plain(new LODShape);
  { const Ref<EntityType> type(new EntityType(plain.Get())); }
  // An unmatched release would show here as a count below zero.
  EXPECT_EQ(plain->skeletonUses, 0);
}

}  // namespace

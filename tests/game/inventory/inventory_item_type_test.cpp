/*
 * Loads item types from a small config and checks what each one holds afterwards: plain values and
 * their defaults, boxes and views taken from model points, compiled expressions and hand
 * animations. The fixture installs a config code compiler and registers the item types before the
 * config is used, and takes both back at its end. Tests enter the models they need first and then
 * bind a type by class name, as the type reads its model while it loads. The later expression
 * tests make objects through the bank and run the conditions and recoil modifiers of their types.
 */
#include "game/inventory/inventory_item_type.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "game/inventory/inventory_item.h"
#include "modelanim/skeleton_link.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

// A can with a memory level holding only the first of the two box points,
// and a tin with both pairs.
constexpr const char* kCanModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.3, 0.1]}]},
  {"resolution": "memory", "points": {"boundingbox_min": [-0.5, 0, -0.5]}}]})";
// The points span 0.4 in height and the mesh box 0.3, so a box taken from the wrong source would
// show. The second pair gives the tin a second box, which the can lacks.
constexpr const char* kTinModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.3, 0.1]}]},
  {"resolution": "memory", "points": {"boundingbox_min": [0.2, 0.4, -0.2], "boundingbox_max": [-0.2, 0, 0.2],
                                       "boundingbox_min2": [0, 0, 0], "boundingbox_max2": [0.1, 0.1, 0.1]}}]})";

// Tin sets its flags to the opposite of the defaults, so a key that was not read would be noticed.
// NoQuickbar has no base class and therefore lacks the required entry that the others inherit.
// Inside a config string a doubled quote stands for one quote: RecoilText holds the expression
// [0.5, "x", 0.9], and RecoilWrong holds a text where a number or array belongs.
const char* const kConfig =
    "class CfgVehicles {"
    " class InventoryBase { scope = 0; simulation = \"inventoryitem\"; model = \"\"; autoQuickbar = 0; };"
    " class Can : InventoryBase { scope = 2; model = \"items\\can\"; };"
    " class Tin : InventoryBase { scope = 2; model = \"items\\tin\"; turnOffInCargo = 0; oldpower = 0;"
    "   stackedMax = 5; physLayer = \"item_small\"; autoQuickbar = 1; carveNavmesh = 1; class Melee {};"
    "   energyResources[] = {{\"power\", 0.05}, {\"bad\"}, {1, 2}};"
    "   dexterityCondition = \"true\"; dexterityModifier = 0.3; };"
    " class Loose : InventoryBase { scope = 2; model = \"\"; dispersionCondition = \"true\"; };"
    " class NoQuickbar { scope = 2; simulation = \"inventoryitem\"; model = \"\"; };"
    " class Viewed : InventoryBase { scope = 2; model = \"items\\viewed\";"
    "   handAnim[] = {\"hands_a\", \"anim\\first.rtm\", \"hands_b\", \"anim\\other.rtm\","
    "                 \"hands_a\", \"anim\\second.rtm\", \"hands_c\"};"
    "   class NoiseImpact { type = \"shot\"; strength = 7; }; };"
    " class Scripted : InventoryBase { scope = 2; tooltip = \"1 + 1\"; quantity = \"[1, 2]\";"
    "   dexterityCondition = \"true\"; dexterityModifier = 0.1; dispersionCondition = \"false\";"
    "   dispersionModifier = 0.2; recoilModifier = \"1\"; };"
    " class RecoilNumber : InventoryBase { scope = 2; recoilModifier = \"0.7\"; };"
    " class RecoilOne : InventoryBase { scope = 2; recoilModifier = \"[0.5]\"; };"
    " class RecoilTwo : InventoryBase { scope = 2; recoilModifier = \"[0.5, 0.8]\"; };"
    " class RecoilThree : InventoryBase { scope = 2; recoilModifier = \"[0.5, 0.8, 0.9]\"; };"
    " class RecoilEmpty : InventoryBase { scope = 2; recoilModifier = \"[]\"; };"
    " class RecoilText : InventoryBase { scope = 2; recoilModifier = \"[0.5, \"\"x\"\", 0.9]\"; };"
    " class SetsGlobal : InventoryBase { scope = 2; dexterityCondition = \"itemConditionText = \"\"kept by the namespace to exit\"\"; true\";"
    "   dexterityModifier = 0.1; };"
    " class RecoilWrong : InventoryBase { scope = 2; recoilModifier = \"\"\"text\"\"\"; }; };";

// A model whose memory level holds the two inventory view points.
constexpr const char* kViewedModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.3, 0.1]}]},
  {"resolution": "memory", "points": {"invView": [1, 0.5, 2], "invView2": [0, 0, -3]}}]})";

class InventoryItemTypeTest : public entities_test::TypeModelTest {
 protected:
  // The compiler is installed before the config is used, because a type compiles its expressions
  // while it loads. The one installed before is kept for the destructor.
  InventoryItemTypeTest() : compiler_(GlobalGameState()), previous_(InstallConfigCodeCompiler(&compiler_)) {
    RegisterInventoryItemTypes();
    UseConfig(kConfig);
  }
  ~InventoryItemTypeTest() override {
    VehicleTypeClasses().Register("inventoryitem", nullptr);
    // The member compiler dies right after this body, so the earlier one must be back in place by
    // then, or the installed pointer would dangle.
    InstallConfigCodeCompiler(previous_);
  }

  // Declared before previous_ because members are initialised in the order of declaration, and the
  // initialiser of previous_ already hands out this compiler's address.
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previous_;

  // Gives null when the bound type is of another class, so callers assert the result before using
  // it.
  const InventoryItemType* Type(const char* name) {
    EntityType* const type = BoundType(name);
    return dynamic_cast<const InventoryItemType*>(type);
  }
};

TEST_F(InventoryItemTypeTest, AbsentKeysKeepTheirDefaultsAndGivenOnesAreRead) {
  const InventoryItemType* const can = Type("Can");
  ASSERT_NE(can, nullptr);
  EXPECT_TRUE(can->TurnOffInCargo());
  EXPECT_TRUE(can->OldPower());
  EXPECT_FALSE(can->HasMelee());
  EXPECT_EQ(can->StackedMax(), 0);
  EXPECT_TRUE(can->EnergyResources().empty());

  const InventoryItemType* const tin = Type("Tin");
  ASSERT_NE(tin, nullptr);
  EXPECT_FALSE(tin->TurnOffInCargo());
  EXPECT_FALSE(tin->OldPower());
  // An empty Melee class is enough: its presence counts, not what it contains.
  EXPECT_TRUE(tin->HasMelee());
  EXPECT_TRUE(tin->AutoQuickbar());
  EXPECT_TRUE(tin->CarveNavmesh());
  EXPECT_EQ(tin->StackedMax(), 5);
  EXPECT_EQ(tin->PhysLayer(), "item_small");
  EXPECT_EQ(tin->DexterityCondition(), "true");
  EXPECT_FLOAT_EQ(tin->DexterityModifier(), 0.3f);
  // Only the pair of a text and a number is a resource.
  ASSERT_EQ(tin->EnergyResources().size(), 1u);
  // Of the three entries, {"bad"} has no number and {1, 2} has no text, so both are dropped
  // without spoiling the valid one.
  EXPECT_EQ(tin->EnergyResources()[0].name, "power");
  EXPECT_FLOAT_EQ(tin->EnergyResources()[0].rate, 0.05f);
}

TEST_F(InventoryItemTypeTest, RequiredEntriesAreReportedWhenMissing) {
  // A condition without its modifier, and a class without "autoQuickbar".
  // The bank keeps links only: a made type is held, or it is never freed.
  EXPECT_TRUE(Ref<EntityType>(bank_.New("Loose")));
  // The missing entry is reported, yet the type is still made, as the check on the line before
  // shows.
  EXPECT_TRUE(Reported("dispersionModifier"));
  EXPECT_TRUE(Ref<EntityType>(bank_.New("NoQuickbar")));
  EXPECT_TRUE(Reported("autoQuickbar"));
}

TEST_F(InventoryItemTypeTest, TheBoxesComeFromBothMemoryPointsOrTheModel) {
  // Models are entered before Type is called, since the boxes are worked out when the type loads.
  EnterModel("items\\can", kCanModel);
  EnterModel("items\\tin", kTinModel);
  const InventoryItemType* const can = Type("Can");
  ASSERT_NE(can, nullptr);
  const LODShape* const canModel = can->GetShape();
  ASSERT_NE(canModel, nullptr);
  // The can's memory level has boundingbox_min but no boundingbox_max. One point alone is not
  // used, so its -0.5 must not appear and the box is the model's own extent.
  EXPECT_EQ(can->BoundingBox().minimum, canModel->minMax[0]);
  EXPECT_EQ(can->BoundingBox().maximum, canModel->minMax[1]);
  EXPECT_FALSE(can->HasSecondBox());

  const InventoryItemType* const tin = Type("Tin");
  ASSERT_NE(tin, nullptr);
  // The box spans the two points component by component (the first point
  // holds the larger x and y, the second the larger z).
  LODShape* const tinModel = tin->GetShape();
  ASSERT_NE(tinModel, nullptr);
  // Read back from the model instead of repeating the numbers above, because the loaded model may
  // hold its points shifted by its centre. The views test adds that centre back.
  const Vector3 first = tinModel->MemoryPoint("boundingbox_min", nullptr);
  const Vector3 second = tinModel->MemoryPoint("boundingbox_max", nullptr);
  // In the numbers of the model text, x runs from -0.2 to 0.2, y from 0 to 0.4 and z from -0.2 to
  // 0.2. Taking the first point as the minimum would turn x and y inside out.
  EXPECT_EQ(tin->BoundingBox().minimum, Vector3(second.x, second.y, first.z));
  EXPECT_EQ(tin->BoundingBox().maximum, Vector3(first.x, first.y, second.z));
  // A difference is free of any shift of the points, so it can be compared with the plain 0.4 - 0.
  EXPECT_NEAR(tin->BoundingBox().maximum.y - tin->BoundingBox().minimum.y, 0.4f, 1e-5f);
  EXPECT_TRUE(tin->HasSecondBox());
  EXPECT_NEAR(tin->SecondBoundingBox().maximum.x - tin->SecondBoundingBox().minimum.x, 0.1f, 1e-5f);
}

TEST_F(InventoryItemTypeTest, ItsObjectsAreInventoryItemsOfTheType) {
  // Made through the test's own bank, so the class is looked up in this fixture's config.
  const Ref<Object> made(NewVehicle("Can", "", false, &bank_));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::InventoryItem));
  const auto* const item = dynamic_cast<const InventoryItem*>(made.Get());
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->GetEntityType()->GetClassName().CStr(), "Can");
  // Item types never need an instance kept for them.
  EXPECT_FALSE(Ref<EntityType>(bank_.New("Can"))->NeedsPermanentInstance());
}

TEST_F(InventoryItemTypeTest, ExpressionsAreCompiledAtLoadAndOnlyWhenTheyExist) {
  const InventoryItemType* const scripted = Type("Scripted");
  ASSERT_NE(scripted, nullptr);
  EXPECT_EQ(scripted->Tooltip(), "1 + 1");
  // The type keeps both the text and its compiled code. An absent expression, as with the can
  // below, leaves the code at size 0.
  EXPECT_GT(scripted->TooltipCode().Size(), 0);
  EXPECT_GT(scripted->QuantityCode().Size(), 0);
  EXPECT_GT(scripted->DexterityConditionCode().Size(), 0);
  EXPECT_GT(scripted->DispersionConditionCode().Size(), 0);
  EXPECT_GT(scripted->RecoilModifierCode().Size(), 0);
  const InventoryItemType* const can = Type("Can");
  ASSERT_NE(can, nullptr);
  EXPECT_EQ(can->TooltipCode().Size(), 0);
  EXPECT_EQ(can->RecoilModifierCode().Size(), 0);
  // The constructed impact noise stays without a "NoiseImpact" class.
  EXPECT_EQ(can->NoiseImpact().kind, 0);
  // These are the values a type starts with, kind 0 and strength 50. The Viewed class shows them
  // replaced by its own.
  EXPECT_FLOAT_EQ(can->NoiseImpact().strength, 50.0f);
}

TEST_F(InventoryItemTypeTest, TheConditionsOfAnItemAreEvaluatedWithItsCompiledCode) {
  const Ref<Object> scripted(NewVehicle("Scripted", "", false, &bank_));
  const Ref<Object> can(NewVehicle("Can", "", false, &bank_));
  ASSERT_TRUE(scripted && can);
  auto* const item = static_cast<EntityAI*>(scripted.Get());
  auto* const plain = static_cast<EntityAI*>(can.Get());
  // The second argument is the item whose condition is run. Swapping the two below asks the can,
  // which has no condition, and so gives false although the scripted item would say true.
  EXPECT_TRUE(EvaluateDexterityCondition(plain, item, nullptr));
  EXPECT_FALSE(EvaluateDispersionCondition(plain, item, nullptr));
  // No condition: false, without evaluating anything.
  EXPECT_FALSE(EvaluateDexterityCondition(item, plain, nullptr));
  EXPECT_FALSE(EvaluateDexterityCondition(item, nullptr, nullptr));
  // "1" is the modifier of no effect.
  EXPECT_EQ(EvaluateRecoilModifier(plain, item, nullptr), Vector3(1, 1, 1));
  // An item without a modifier yields the same neutral vector as one whose modifier is 1, so a
  // caller can multiply by it without asking first.
  EXPECT_EQ(EvaluateRecoilModifier(item, plain, nullptr), Vector3(1, 1, 1));
}

// Without a mission the global lands in the interpreter's namespace, which
// lives to exit: the text it holds stays reachable, and the leak check at the
// end of this run must not report it.
TEST_F(InventoryItemTypeTest, AGlobalTextAConditionSetsIsKeptAndNotLost) {
  const Ref<Object> made(NewVehicle("SetsGlobal", "", false, &bank_));
  ASSERT_TRUE(made);
  auto* const item = static_cast<EntityAI*>(made.Get());
  // The expression first assigns the global and then ends in true, and that last value is the
  // condition's answer.
  EXPECT_TRUE(EvaluateDexterityCondition(item, item, nullptr));
  GameValue kept;
  // Looked up in lower case although the expression writes itemConditionText, so the name's case
  // does not matter here.
  ASSERT_TRUE(DefaultNamespace().VarGet("itemconditiontext", kept));
  EXPECT_STREQ(kept.GetString().CStr(), "kept by the namespace to exit");
}

TEST_F(InventoryItemTypeTest, TheRecoilModifierReadsANumberOrTheThreeArrayForms) {
  struct Case {
    const char* className;
    Vector3 expected;
  };
  // A number fills all three components. An array's first element goes to z: [0.5, 0.8] gives
  // (0.8, 0.8, 0.5) and [0.5, 0.8, 0.9] gives (0.8, 0.9, 0.5), while a single element fills all
  // three. An element that is not a number counts as 0, so [0.5, "x", 0.9] gives (0, 0.9, 0.5). An
  // empty array or a plain text has no effect and gives ones.
  const Case cases[] = {
      {"RecoilNumber", {0.7f, 0.7f, 0.7f}}, {"RecoilOne", {0.5f, 0.5f, 0.5f}},
      {"RecoilTwo", {0.8f, 0.8f, 0.5f}},    {"RecoilThree", {0.8f, 0.9f, 0.5f}},
      {"RecoilEmpty", {1.0f, 1.0f, 1.0f}},  {"RecoilText", {0.0f, 0.9f, 0.5f}},
      {"RecoilWrong", {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const Ref<Object> made(NewVehicle(c.className, "", false, &bank_));
    ASSERT_TRUE(made) << c.className;
    // The cast is unchecked. It holds because each class listed above has the "inventoryitem"
    // simulation.
    auto* const item = static_cast<EntityAI*>(made.Get());
    const Vector3 modifier = EvaluateRecoilModifier(item, item, nullptr);
    EXPECT_NEAR(modifier.x, c.expected.x, 1e-6f) << c.className;
    EXPECT_NEAR(modifier.y, c.expected.y, 1e-6f) << c.className;
    EXPECT_NEAR(modifier.z, c.expected.z, 1e-6f) << c.className;
  }
}

TEST_F(InventoryItemTypeTest, TheInventoryViewsTurnTheViewPointOntoTheViewAxis) {
  EnterModel("items\\viewed", kViewedModel);
  EnterModel("items\\can", kCanModel);
  const InventoryItemType* const viewed = Type("Viewed");
  ASSERT_NE(viewed, nullptr);
  LODShape* const model = viewed->GetShape();
  ASSERT_NE(model, nullptr);
  // The view looks from the point towards the model: the inverted view
  // turns the looking direction onto +z, and keeps the turn upright.
  for (const auto& [name, view] : {std::pair{"invView", viewed->InventoryView()}, std::pair{"invView2", viewed->InventoryView2()}}) {
    // Stored points are relative to the model's centre, so adding it back gives the position the
    // view was built from.
    const Vector3 point = model->MemoryPoint(name, nullptr) + model->boundingCenter;
    // The unit vector from the point to the origin. For invView2 at (0, 0, -3) it is (0, 0, 1),
    // already on the target axis, whereas invView at (1, 0.5, 2) needs a real turn. A point at the
    // origin would divide by zero.
    const Vector3 looking = Vector3(-point.x, -point.y, -point.z) * (1.0f / point.Size());
    const Vector3 turned = view * looking;
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f) << name;
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f) << name;
    EXPECT_NEAR(turned.z, 1.0f, 1e-5f) << name;
    // A determinant of 1 means a pure rotation. A mirrored view could also bring the direction
    // onto +z and would pass the three checks above, but it has -1.
    EXPECT_NEAR(view.Determinant(), 1.0f, 1e-5f) << name;
  }
  // Without the points both views are the identity.
  const InventoryItemType* const can = Type("Can");
  ASSERT_NE(can, nullptr);
  EXPECT_EQ(can->InventoryView(), kIdentityMatrix3);
  EXPECT_EQ(can->InventoryView2(), kIdentityMatrix3);
}

TEST_F(InventoryItemTypeTest, HandAnimationsArePairedAndTheFirstOfASkeletonIsFound) {
  EnterModel("items\\viewed", kViewedModel);
  const InventoryItemType* const viewed = Type("Viewed");
  ASSERT_NE(viewed, nullptr);
  // The lone trailing skeleton name is no pair.
  ASSERT_EQ(viewed->HandAnimations().size(), 3u);
  // Asked from the bank by name, as the lookup takes a skeleton and not its name.
  const Ref<Skeleton> handsA = GetSkeletonBank().New("hands_a");
  const Ref<Skeleton> handsC = GetSkeletonBank().New("hands_c");
  // The name hands_a heads both the first and the third pair, and the earlier one wins. hands_c
  // was the unpaired name, so it finds nothing.
  EXPECT_EQ(viewed->FindHandAnimation(handsA.Get()), viewed->HandAnimations()[0].animation.Get());
  EXPECT_EQ(viewed->FindHandAnimation(handsC.Get()), nullptr);
  // The text "shot" is read as kind 1. The class gives no continuous range, so the 100 below is
  // the default that stays beside the given strength.
  EXPECT_EQ(viewed->NoiseImpact().kind, 1);
  EXPECT_FLOAT_EQ(viewed->NoiseImpact().strength, 7.0f);
  EXPECT_FLOAT_EQ(viewed->NoiseImpact().continuousRange, 100.0f);
}

TEST(ItemTypeCategory, NamesTheLayerMaskOfAPhysicsLayer) {
  // Each mask is a single bit. The empty text and the unknown "rock" both fall back to the bit of
  // "house", so a misspelt layer goes unnoticed and acts as a house.
  const std::pair<const char*, uint32_t> cases[] = {{"house", 0x8},           {"door", 0x800},
                                                    {"fence", 0x20000},       {"item_small", 0x800000},
                                                    {"item_large", 0x1000000}, {"", 0x8},
                                                    {"rock", 0x8}};
  for (const auto& [text, mask] : cases) EXPECT_EQ(ItemTypeCategory(text), mask) << text;
}

}  // namespace

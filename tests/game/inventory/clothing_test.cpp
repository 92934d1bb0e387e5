/*
 * Checks garments: which wear model they show on a given wearer, which light state goes with it,
 * and how they change the wearer's visibility, step noise and step sound. Each garment type lists
 * models by clothing kind, and the wearer's own kind picks one when the garment is attached; -1
 * stands for the garment's own model. Kinds are numbered in a process-wide enumeration, so tests
 * work with offsets from the first kind and not with fixed numbers. Types are loaded directly from
 * config and not through the bank, with the slot table installed beforehand.
 */
#include "game/inventory/clothing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/dyn_enum.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_slots.h"
#include "models/shape_bank.h"
#include "tests/entities/entity_fixtures.h"

namespace {

// The kind names are new to the process-wide enumeration, so the jacket's
// two kinds take the next two values in its class order.
constexpr const char* kClothingConfig = R"(
class CfgSlots {
  class Slot_Body { name = "Body"; };
  class Slot_Feet { name = "Feet"; };
};
class CfgVehicles {
  class Garment { scope = 2; simulation = "clothing"; model = ""; };
  class Jacket : Garment { inventorySlot = "Body"; visionMultiplier = 3; visionSizeMultiplier = 0.5;
    class ClothingTypes { GarmentKindFirst = "jackets\Jacket_First"; GarmentKindSecond = ""; }; };
  class Boots : Garment { inventorySlot[] = {"Feet", "Body"}; noiseMultiplier = 0.5; soundType = "boots";
    class ClothingTypes { GarmentKindFirst = "boots\first"; }; };
  class Shirt : Garment { inventorySlot = "Body"; };
  class Wearer { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Body", "Feet"};
    clothingType = "GarmentKindSecond"; };
  class Stranger : Wearer { clothingType = "GarmentKindNeither"; };
  class Plain : Wearer { clothingType = ""; };
};)";

// Owns each type, garment and wearer a test makes, so the raw pointers and references its helpers
// hand out stay good until the test ends.
class ClothingTest : public entities_test::EntityTest {
 protected:
  ParamFile config_;

 protected:
  ClothingTest() {
    entities_test::ParseConfig(config_, kClothingConfig);
    slots_.Load(config_);
    // The slot table is global state and must be in place before the first type loads, as the
    // types name their slots by text.
    InstallInventorySlots(&slots_);
    // The kinds are numbered for the whole program by the first type that
    // names them: the jacket names them in class order, so it loads first,
    // whichever test of the run comes first.
    Load<ClothingType>("Jacket");
  }
  // Garments and wearers go before the types they were made from, then the caches, and the slot
  // table is uninstalled last.
  ~ClothingTest() override {
    items_.clear();
    wearers_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    GShapeBank().ClearCaches();
    InstallInventorySlots(nullptr);
  }

  // Each call makes a new type, even for a class already loaded. A test may therefore alter its
  // own, as the light test does, without touching that of another garment.
  template <class Type>
  Type* Load(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    Ref<Type> type(new Type(entry));
    type->Load(entry, nullptr);
    types_.emplace_back(type.Get());
    return type.Get();
  }
  // The vector holds references to garments, so its growth does not move the garments themselves
  // and earlier results stay valid.
  Clothing& Garment(const char* className) {
    items_.emplace_back(new Clothing(Load<ClothingType>(className)));
    return *items_.back();
  }
  EntityAI& Wearer(const char* className) {
    wearers_.emplace_back(new EntityAI(nullptr, Load<EntityAIType>(className), CreationRecord{}));
    return *wearers_.back();
  }
  int32_t Kind(const char* name) const { return ClothingTypeNames().GetValueLowerCase(name); }

  InventorySlots slots_;
  std::vector<Ref<EntityType>> types_;
  std::vector<Ref<Clothing>> items_;
  std::vector<Ref<EntityAI>> wearers_;
};

TEST_F(ClothingTest, NewKindsAreNumberedInClassOrderAndNameTheirModels) {
  const ClothingType* const jacket = Load<ClothingType>("Jacket");
  const int32_t first = Kind("GarmentKindFirst");
  ASSERT_GE(first, 0);
  EXPECT_EQ(Kind("GarmentKindSecond"), first + 1);
  // The kind number is the index into the list, so its size is the highest kind named plus one. If
  // first is 4, the jacket has 6 places, of which 0 to 3 are empty. Code must not take the size as
  // the number of models present.
  ASSERT_EQ(jacket->ModelPaths().Size(), first + 2);
  ASSERT_EQ(jacket->WearModelCount(), first + 2);
  // The path is stored in lower case with ".p3d" added; an empty path stays empty and gets no
  // extension.
  EXPECT_STREQ(jacket->ModelPaths()[first].CStr(), "jackets\\jacket_first.p3d");
  EXPECT_TRUE(jacket->ModelPaths()[first + 1].IsEmpty());
  for (int32_t i = 0; i < first; ++i) EXPECT_TRUE(jacket->ModelPaths()[i].IsEmpty()) << i;

  // A garment naming only the first kind has a place up to it.
  const ClothingType* const boots = Load<ClothingType>("Boots");
  EXPECT_STREQ(boots->ModelPaths()[first].CStr(), "boots\\first.p3d");
  EXPECT_EQ(boots->WearModelCount(), first + 1);
}

TEST_F(ClothingTest, AbsentKeysKeepTheGarmentDefaults) {
  const ClothingType* const shirt = Load<ClothingType>("Shirt");
  // The defaults 2 and 0.5 multiply to 1, so a garment that sets neither leaves its wearer's
  // visibility unchanged.
  EXPECT_FLOAT_EQ(shirt->VisionMultiplier(), 2.0f);
  EXPECT_FLOAT_EQ(shirt->VisionSizeMultiplier(), 0.5f);
  EXPECT_FLOAT_EQ(shirt->NoiseMultiplier(), 1.0f);
  EXPECT_TRUE(shirt->SoundType().IsEmpty());
  EXPECT_EQ(shirt->WearModelCount(), 0);
}

TEST_F(ClothingTest, AttachingSelectsTheWearersKindAndDetachingTheOwnModel) {
  Clothing& jacket = Garment("Jacket");
  const int32_t body = slots_.SlotId("Body");
  struct Case {
    const char* wearer;
    int32_t expected;
  };
  // A kind the jacket does not list and an empty kind both fall back to -1, the own model.
  const Case cases[] = {{"Wearer", Kind("GarmentKindSecond")}, {"Stranger", -1}, {"Plain", -1}};
  for (const Case& c : cases) {
    EntityAI& wearer = Wearer(c.wearer);
    ASSERT_TRUE(wearer.AddAttachment(jacket, body)) << c.wearer;
    EXPECT_EQ(jacket.WearModelIndex(), c.expected) << c.wearer;
    // The second kind's wear model has no model: nothing is shown.
    if (c.expected >= 0) {
      EXPECT_EQ(jacket.ShownShape(), nullptr);
    }
    // The same jacket goes from wearer to wearer, so it must come off before the next turn, and
    // its selection must not carry over.
    ASSERT_TRUE(wearer.RemoveAttachment(jacket)) << c.wearer;
    EXPECT_EQ(jacket.WearModelIndex(), -1) << c.wearer;
  }
}

TEST_F(ClothingTest, HierarchyLinksAndHandsFollowTheSelection) {
  Clothing& jacket = Garment("Jacket");
  EntityAI& wearer = Wearer("Wearer");
  // The hooks are called directly, without an attachment, to show that each changes the selection
  // by itself.
  jacket.OnHierarchyAttached(&wearer);
  EXPECT_EQ(jacket.WearModelIndex(), Kind("GarmentKindSecond"));
  jacket.OnHierarchyDetached();
  EXPECT_EQ(jacket.WearModelIndex(), -1);
  // Selecting again first is needed, since the detach has already reset the index to -1 and the
  // release would otherwise prove nothing.
  jacket.SelectWearModel(&wearer);
  jacket.OnReleasedFromHands(wearer);
  EXPECT_EQ(jacket.WearModelIndex(), -1);
}

TEST_F(ClothingTest, WearModelIndexAnswersThePreviousSelection) {
  Clothing& jacket = Garment("Jacket");
  const int32_t first = Kind("GarmentKindFirst");
  // Despite its name this call also selects: each answer is the index set by the call before. The
  // jacket has first + 2 places, so index first + 2 is out of range and selects -1, as the line
  // after the third call shows.
  EXPECT_EQ(jacket.GetWearModelIndex(first), -1);
  EXPECT_EQ(jacket.GetWearModelIndex(first + 1), first);
  EXPECT_EQ(jacket.GetWearModelIndex(first + 2), first + 1);
  EXPECT_EQ(jacket.WearModelIndex(), -1);
  EXPECT_EQ(jacket.GetWearModelIndex(-7), -1);
}

TEST_F(ClothingTest, OnlyTheSelectedLightStateHoldsLights) {
  ClothingType* const type = Load<ClothingType>("Jacket");
  // The kinds are numbered, for the whole program, when the first type
  // naming them loads: which comes first depends on what loaded before.
  const int32_t first = Kind("GarmentKindFirst");
  const int32_t second = Kind("GarmentKindSecond");
  // The light is added before the garment is made, so that there is something for a light state to
  // hold; without it HasGroups could not tell a selected state from an unselected one.
  type->MutableLightConfig().pointLights.emplace_back();
  Clothing jacket(type);
  // Made with the own model: the wear models' states are empty.
  jacket.SetWearModel(first);
  EXPECT_TRUE(jacket.WearLightState(first).HasGroups());
  // Selecting it again keeps its state.
  jacket.SetWearModel(first);
  EXPECT_TRUE(jacket.WearLightState(first).HasGroups());
  // Changing the model empties the old state and fills the new one, so lights exist for one model
  // at a time.
  jacket.SetWearModel(second);
  EXPECT_FALSE(jacket.WearLightState(first).HasGroups());
  EXPECT_TRUE(jacket.WearLightState(second).HasGroups());
  jacket.SetWearModel(-1);
  EXPECT_FALSE(jacket.WearLightState(second).HasGroups());
  EXPECT_TRUE(jacket.WearLightState(-1).HasGroups());
  // A kind this garment has no wear model for shows its own model.
  jacket.SetWearModel(type->WearModelCount() + 3);
  EXPECT_TRUE(jacket.WearLightState(-1).HasGroups());
}

TEST_F(ClothingTest, WornGarmentsSetTheWearersVisibilityNoiseAndStepSound) {
  const int32_t body = slots_.SlotId("Body");
  const int32_t feet = slots_.SlotId("Feet");
  struct Case {
    const char* bodyGarment;
    const char* feetGarment;
    float visibility;
    float noise;
    const char* sound;
  };
  // Visibility is the product of the two vision factors: 3 * 0.5 = 1.5 for the jacket. Noise and
  // step sound come from the feet alone, so "Boots" worn on the body, which their slot list
  // allows, change neither.
  const Case cases[] = {
      {nullptr, nullptr, 1.0f, 1.0f, ""},
      {"Shirt", nullptr, 1.0f, 1.0f, ""},
      {"Jacket", nullptr, 1.5f, 1.0f, ""},
      {"Boots", nullptr, 1.0f, 1.0f, ""},
      {"Jacket", "Boots", 1.5f, 0.5f, "boots"},
  };
  for (const Case& c : cases) {
    // A new wearer for each row keeps garments of the previous row from counting.
    EntityAI& wearer = Wearer("Wearer");
    if (c.bodyGarment != nullptr) {
      ASSERT_TRUE(wearer.AddAttachment(Garment(c.bodyGarment), body));
    }
    if (c.feetGarment != nullptr) {
      ASSERT_TRUE(wearer.AddAttachment(Garment(c.feetGarment), feet));
    }
    const std::string label = std::string(c.bodyGarment != nullptr ? c.bodyGarment : "-") + "/" +
                              (c.feetGarment != nullptr ? c.feetGarment : "-");
    EXPECT_FLOAT_EQ(WearerVisibilityFactor(wearer), c.visibility) << label;
    EXPECT_FLOAT_EQ(WearerStepNoiseFactor(wearer), c.noise) << label;
    EXPECT_STREQ(WearerStepSoundType(wearer).CStr(), c.sound) << label;
  }
}

TEST(ClothingWoundLevelTest, DamageThresholds) {
  // Both thresholds belong to the higher level: exactly 0.5 is already 1 and exactly 1.0 is 2.
  const std::pair<float, int32_t> cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.99f, 1}, {1.0f, 2}};
  for (const auto& [damage, level] : cases) EXPECT_EQ(ClothingWoundLevel(damage), level) << damage;
}

TEST_F(ClothingTest, OnlyGarmentsCastToClothing) {
  Clothing& jacket = Garment("Jacket");
  EXPECT_EQ(CastToClothing(&jacket), &jacket);
  // A wearer is an entity but no garment, so the cast answers null for it, as it does for a null
  // object; callers can test the result alone.
  EXPECT_EQ(CastToClothing(&Wearer("Wearer")), nullptr);
  EXPECT_EQ(CastToClothing(static_cast<Object*>(nullptr)), nullptr);
}

}  // namespace

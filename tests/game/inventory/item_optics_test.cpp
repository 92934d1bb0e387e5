/*
 * Checks how an optics type turns its config class and its model's memory points into an optics
 * record, and what a new item takes from that record. The fixture registers the simulation, enters
 * two small models and installs a config; binding a class by name then makes the type read them.
 * Tests mostly look at the bound type, and two of them also create an item from it. The config
 * classes inherit from one base, so a value may come from the base or from the class under test.
 */
#include "game/inventory/item_optics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "entities/entity_creation.h"
#include "models/lod_shape.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

// A sight with the camera point at z 0.1 and two direction points: one
// 0.5 m behind it, one on it.
constexpr const char* kSightModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.3], "max": [0.1, 0.1, 0.3]}]},
  {"resolution": "memory", "points": {"eye": [0, 0.05, 0.1], "behind": [0, 0.05, -0.4],
                                       "same": [0, 0.05, 0.1]}}]})";
constexpr const char* kOpticsModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, -0.1, -0.1], "max": [0.1, 0.1, 0.1], "selection": "flash"}]}]})";

// The nested OpticsInfo of Scope derives from the one in SightBase, so what it leaves out, such as
// the zoom limits, comes from the base. Plain overrides nothing and shows the base values alone.
// BadScope differs from Plain only in its cameraDir.
constexpr const char* kOpticsConfig = R"(
class CfgOpticsEffect {
  class Blur { type = "radialblur"; priority = 3; params[] = {0.1, 0.2}; };
  NotAClass = 1;
};
class CfgVehicles {
  class SightBase { scope = 0; simulation = "itemoptics"; model = "optics\sight"; autoQuickbar = 0;
    memoryPointCamera = "eye"; selectionFireAnim = "flash";
    class OpticsInfo { modelOptics = "-"; opticsZoomMin = 0.1; opticsZoomMax = 0.5; opticsZoomInit = 0.3;
      distanceZoomMin = 100; distanceZoomMax = 300; discreteDistance = 100; opticsDisablePeripherialVision = 0.7;
      opticsFlare = 1; opticsPPEffects[] = {}; }; };
  class Scope : SightBase { scope = 2; cameraDir = "behind";
    class OpticsInfo : OpticsInfo { modelOptics = "optics\lens"; discretefov[] = {0.2, 0.1, 0.05};
      discreteInitIndex = 1; discreteDistance[] = {100, 200}; discreteDistanceInitIndex = 1;
      opticsPPEffects[] = {"Blur", "Missing", "NotAClass"}; }; };
  class BadScope : SightBase { scope = 2; cameraDir = "same"; };
  class Plain : SightBase { scope = 2; };
};)";

class ItemOpticsTest : public entities_test::TypeModelTest {
 protected:
  ItemOpticsTest() {
    RegisterItemOpticsTypes();
    EnterModel("optics\\sight", kSightModel);
    EnterModel("optics\\lens", kOpticsModel, 1);
    UseConfig(kOpticsConfig);
  }
  // The registry of simulations is reached through a free function and not owned by the fixture,
  // so the entry is set back to null when a test ends.
  ~ItemOpticsTest() override { VehicleTypeClasses().Register("itemoptics", nullptr); }

  // Gives null when the bound type is not an optics type, which is why the tests assert on the
  // pointer before they use it.
  const ItemOpticsType* Optics(const char* name) { return dynamic_cast<const ItemOpticsType*>(BoundType(name)); }
};

TEST_F(ItemOpticsTest, OpticsInfoFillsTheRecordAndNewItemsStartAtTheInitialStep) {
  const ItemOpticsType* const scope = Optics("Scope");
  ASSERT_NE(scope, nullptr);
  const OpticsModeRecord& info = scope->OpticsInfo();
  EXPECT_FLOAT_EQ(info.opticsZoomMin, 0.1f);
  EXPECT_FLOAT_EQ(info.opticsZoomMax, 0.5f);
  EXPECT_FLOAT_EQ(info.opticsZoomInit, 0.3f);
  EXPECT_FLOAT_EQ(info.distanceZoomMax, 300.0f);
  EXPECT_EQ(info.discretefov, (std::vector<float>{0.2f, 0.1f, 0.05f}));
  EXPECT_EQ(info.discreteInitIndex, 1);
  // The base writes discreteDistance as the single number 100, and Scope overrides it with an
  // array, which is what must arrive here.
  EXPECT_EQ(info.discreteDistance, (std::vector<float>{100.0f, 200.0f}));
  EXPECT_EQ(info.discreteDistanceInitIndex, 1);
  EXPECT_FLOAT_EQ(info.opticsDisablePeripherialVision, 0.7f);
  EXPECT_TRUE(info.opticsFlare);
  EXPECT_TRUE(info.useModelOptics);
  EXPECT_EQ(info.opticsID, 0);
  // Only a name of a class under "CfgOpticsEffect" is read; the others keep
  // their defaults.
  ASSERT_EQ(info.opticsPPEffects.size(), 3U);
  // The list keeps one entry for each configured name, so index 0 is "Blur" while "Missing" and
  // the plain value "NotAClass" hold places 1 and 2 with an empty type.
  EXPECT_STREQ(info.opticsPPEffects[0].type.CStr(), "radialblur");
  EXPECT_EQ(info.opticsPPEffects[0].priority, 3);
  EXPECT_TRUE(info.opticsPPEffects[1].type.IsEmpty());
  EXPECT_TRUE(info.opticsPPEffects[2].type.IsEmpty());

  Ref<Object> item(const_cast<ItemOpticsType*>(scope)->CreateEntity(false));
  ItemOptics* const optics = CastToItemOptics(item.Get());
  ASSERT_NE(optics, nullptr);
  // The item starts at discreteInitIndex, 1, which is the second field of view, 0.1, and not at
  // the first entry of the list.
  EXPECT_EQ(optics->DiscreteIndex(), 1);
}

TEST_F(ItemOpticsTest, AnOpticsModelIsLoadedUnlessItIsADash) {
  const ItemOpticsType* const scope = Optics("Scope");
  ASSERT_NE(scope, nullptr);
  ASSERT_NE(scope->ModelOptics(), nullptr);
  EXPECT_STREQ(scope->FireAnimation().CStr(), "flash");
  EXPECT_NE(scope->ModelOptics()->special & ItemOpticsType::kOpticsModelFlag, 0U);

  const ItemOpticsType* const plain = Optics("Plain");
  ASSERT_NE(plain, nullptr);
  // The dash is inherited from SightBase and kept as the name, yet no shape is loaded for it. Code
  // that wants the shape must therefore test the pointer and not whether the name is empty.
  EXPECT_STREQ(plain->ModelOpticsName().CStr(), "-");
  EXPECT_EQ(plain->ModelOptics(), nullptr);
  EXPECT_TRUE(plain->OpticsInfo().discretefov.empty());
  EXPECT_EQ(plain->OpticsInfo().discreteInitIndex, 0);
}

TEST_F(ItemOpticsTest, TheCameraLooksFromTheDirectionPointThroughTheCameraPoint) {
  struct Case {
    const char* className;
    Vector3 direction;
    bool reported;
  };
  // For Scope the way from "behind" at z -0.4 to "eye" at z 0.1 is 0.5 long and is scaled to
  // length 1. For BadScope both points coincide, so there is no direction: it stays zero and is
  // reported. Plain names no direction point at all, which is allowed and gives zero without a
  // report.
  const Case cases[] = {
      {"Scope", Vector3(0.0f, 0.0f, 1.0f), false},
      {"BadScope", Vector3(0.0f, 0.0f, 0.0f), true},
      {"Plain", Vector3(0.0f, 0.0f, 0.0f), false},
  };
  for (const Case& c : cases) {
    const ItemOpticsType* const type = Optics(c.className);
    ASSERT_NE(type, nullptr) << c.className;
    const Vector3 direction = type->OpticsInfo().cameraDir;
    EXPECT_NEAR(direction.x, c.direction.x, 1e-5f) << c.className;
    EXPECT_NEAR(direction.y, c.direction.y, 1e-5f) << c.className;
    EXPECT_NEAR(direction.z, c.direction.z, 1e-5f) << c.className;
    const std::string line = std::string("Bad camera direction in ") + c.className +
                             ":'memoryPointCamera'-'cameraDir'";
    EXPECT_EQ(Reported(line), c.reported) << c.className;
  }
  // The camera point itself, in the centred model's space.
  const ItemOpticsType* const scope = Optics("Scope");
  LODShape* const model = scope->GetShape();
  ASSERT_NE(model, nullptr);
  // The stored camera position is relative to the model's bounding centre, so the centre is added
  // back before comparing with the 0.1 written in the model.
  const Vector3 eye = scope->OpticsInfo().cameraPos + model->boundingCenter;
  EXPECT_NEAR(eye.z, 0.1f, 1e-5f);
}

TEST_F(ItemOpticsTest, OnlyOpticsCastToOptics) {
  EXPECT_EQ(CastToItemOptics(nullptr), nullptr);
  const ItemOpticsType* const scope = Optics("Scope");
  ASSERT_NE(scope, nullptr);
  Ref<Object> item(const_cast<ItemOpticsType*>(scope)->CreateEntity(false));
  EXPECT_TRUE(item->IsKindOf(NetworkObjectKind::InventoryItem));
  EXPECT_FALSE(item->IsKindOf(NetworkObjectKind::ItemSuppressor));
}

}  // namespace

// Items brought to rest on the surface below them: the turns of the
// placement flags, the box lowered onto the surface, the tilt to the slope
// and the models and types that stay upright, a roadway face over the
// terrain.

#include "game/inventory/surface_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "entities/entity_ai.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/objects/inert_object_landscape.h"

namespace surface_placement_test {

constexpr float kPi = std::numbers::pi_v<float>;

// Terrain of height slopeX * x; a roadway face 2 m up over |x| < 5 that
// carries what is above it.
class RoadwayLandscape final : public vorn::test::InertObjectLandscape {
 public:
  explicit RoadwayLandscape(float slopeX = 0.0f) : slopeX_(slopeX) { InstallObjectLandscape(this); }
  ~RoadwayLandscape() override { InstallObjectLandscape(nullptr); }
  float RoadSurfaceYBelow(const Vector3& position, float* slopeX, float* slopeZ, bool, const Object*) override {
    if (std::fabs(position.x) < 5.0f && position.y >= 2.0f) {
      *slopeX = 0.0f;
      *slopeZ = 0.0f;
      return 2.0f;
    }
    *slopeX = slopeX_;
    *slopeZ = 0.0f;
    return slopeX_ * position.x;
  }

 private:
  float slopeX_;
};

// A box 1 m high whose bottom lies 0.2 m below its origin; the geometry
// level carries the placement when given.
std::string BoxModel(const char* placement) {
  std::string geometry = R"({"resolution": "geometry", "boxes": [{"min": [-0.5, -0.2, -0.25], "max": [0.5, 0.8, 0.25], "selection": "component01"}])";
  if (placement != nullptr) geometry += std::string(R"(, "properties": {"placement": ")") + placement + "\"}";
  geometry += "}";
  return std::string(R"({"levels": [{"resolution": 1, "boxes": [{"min": [-0.5, -0.2, -0.25], "max": [0.5, 0.8, 0.25]}]}, )") +
         geometry + "]}";
}

const char* const kConfig =
    "class CfgVehicles {"
    " class Base { scope = 0; simulation = \"inventoryitem\"; autoQuickbar = 0; };"
    " class Box : Base { scope = 2; model = \"items\\box\"; };"
    " class Upright : Base { scope = 2; model = \"items\\box\"; placement = \"vertical\"; };"
    " class Forced : Base { scope = 2; model = \"items\\box\"; placement = \"ForceSlopeOnTerrain\"; };"
    " class Crate : Base { scope = 2; model = \"items\\box\"; rotateDropped = 1; rotateZ = 1; };"
    " class VerticalModel : Base { scope = 2; model = \"items\\vertical\"; };"
    " class SlopeModel : Base { scope = 2; model = \"items\\slope\"; };"
    " class Jar : Base { scope = 2; model = \"items\\box\"; rotateDropped = 1; containerSlot = \"Lid\"; }; };";

// A container whose content a test sets.
class Container final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  void Hold(EntityAI& content, int32_t slot) { MutableAttachments().push_back({slot, Ref<EntityAI>(&content)}); }
};

// The slot table of the test: "Lid" is slot 5.
class LidSlots final : public InventorySlotTable {
 public:
  LidSlots() { InstallInventorySlots(this); }
  ~LidSlots() override { InstallInventorySlots(nullptr); }
  int32_t FindSlot(const char* name) const override { return std::string(name) == "Lid" ? 5 : -1; }
};

class SurfacePlacementTest : public entities_test::TypeModelTest {
 protected:
  SurfacePlacementTest() {
    RegisterInventoryItemTypes();
    UseConfig(kConfig);
    EnterModel("items\\box", BoxModel(nullptr).c_str());
    EnterModel("items\\vertical", BoxModel("vertical").c_str());
    EnterModel("items\\slope", BoxModel("slope").c_str());
  }
  ~SurfacePlacementTest() override { VehicleTypeClasses().Register("inventoryitem", nullptr); }

  InventoryItem& Item(const char* className) {
    made_.push_back(Ref<Object>(NewVehicle(className, "", false, &bank_)));
    EXPECT_TRUE(made_.back()) << className;
    return *static_cast<InventoryItem*>(made_.back().Get());
  }

  std::vector<Ref<Object>> made_;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

Matrix3 About(char axis, float angle) {
  Matrix3 rotation;
  if (axis == 'x') rotation.SetRotationX(angle);
  if (axis == 'y') rotation.SetRotationY(angle);
  if (axis == 'z') rotation.SetRotationZ(angle);
  return rotation;
}

Matrix3 LaidDown(bool inverted) {
  Matrix3 laid;
  laid.SetDirectionAndUp(Vector3(0, inverted ? 1.0f : -1.0f, 0), Vector3(0, 0, 1));
  return laid;
}

TEST_F(SurfacePlacementTest, TheFlagsTurnTheItemInTheirOrderAndAboutTheirAxes) {
  const RoadwayLandscape landscape;
  InventoryItem& box = Item("Box");
  struct Case {
    uint32_t flags;
    float yaw;
    Matrix3 expected;
  };
  const Case cases[] = {
      {0, 0.0f, kIdentityMatrix3},
      {kPlaceLaidDown, 0.0f, LaidDown(false)},
      {kPlaceLaidDown | kPlaceInverted, 0.0f, LaidDown(true)},
      {kPlaceTurned, 0.0f, About('y', kPi / 2)},
      // A yaw of 270 degrees is a turn of +pi/2, about y while standing.
      {kPlaceWithYaw, 270.0f, About('y', kPi / 2)},
      {kPlaceWithYaw, 90.0f, About('y', -kPi / 2)},
      // Laid down, the yaw turns about z, or about x when also turned.
      {kPlaceLaidDown | kPlaceWithYaw, 270.0f, LaidDown(false) * About('z', kPi / 2)},
      {kPlaceLaidDown | kPlaceTurned | kPlaceWithYaw, 270.0f,
       LaidDown(false) * About('y', kPi / 2) * About('x', kPi / 2)},
  };
  for (const Case& c : cases) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = Vector3(20, 5, 0);
    ApplyPlacementRules(box, c.flags, transform, Vector3(20, 0, 0), 0.0f, 0.0f, c.yaw, RestingBox(box));
    for (int column = 0; column < 3; ++column) {
      ExpectNear(transform.orientation.Column(column), c.expected.Column(column),
                 ("flags " + std::to_string(c.flags) + " yaw " + std::to_string(c.yaw)).c_str());
    }
  }
}

TEST_F(SurfacePlacementTest, ARandomYawOfALaidDownTurnedItemTurnsAboutItsOwnXAxis) {
  const RoadwayLandscape landscape;
  InventoryItem& crate = Item("Crate");
  // The type lays it down and turns it; the economy's flag adds the yaw.
  const Vector3 aside = (LaidDown(false) * About('y', kPi / 2)).Aside();
  for (int draw = 0; draw < 4; ++draw) {
    Matrix4 transform = kIdentityMatrix4;
    ApplyPlacementRules(crate, kPlaceLaidDown | kPlaceTurned | kPlaceWithYaw, transform, Vector3(), 0.0f, 0.0f, 0.0f,
                        RestingBox(crate));
    ExpectNear(transform.orientation.Aside(), aside, "the x axis stays");
  }
}

TEST_F(SurfacePlacementTest, TheLowerCornerOfTheBoxRestsOnTheSurfaceAndTheSlopeTiltsIt) {
  const float slope = 0.2f;
  const RoadwayLandscape landscape(slope);
  Matrix4 transform = kIdentityMatrix4;
  transform.position = Vector3(20, 9, 0);
  InventoryItem& box = Item("Box");
  PlaceOnSurfaceWithRules(box, nullptr, transform, false);
  // The highest of the probes is under the box's upper corner.
  const ItemBox resting = RestingBox(box);
  const float surface = slope * (20.0f + resting.maximum.x);
  EXPECT_NEAR(transform.position.y, surface - resting.minimum.y, 1e-4f);
  const Vector3 up = Vector3(-slope, 1.0f, 0.0f).Normalized();
  ExpectNear(transform.orientation.Up(), up, "tilted to the slope");
}

TEST_F(SurfacePlacementTest, UprightModelsAndTypesAreNotTilted) {
  const RoadwayLandscape landscape(0.2f);
  for (const char* className : {"Upright", "VerticalModel", "SlopeModel"}) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = Vector3(20, 9, 0);
    PlaceOnSurfaceWithRules(Item(className), nullptr, transform, false);
    ExpectNear(transform.orientation.Up(), Vector3(0, 1, 0), className);
  }
  // A type forced onto the terrain's slope takes the height under it and
  // the slope's up, keeping its direction.
  Matrix4 transform = kIdentityMatrix4;
  transform.position = Vector3(20, 9, 0);
  PlaceItemOnSurface(Item("Forced"), transform, false);
  EXPECT_NEAR(transform.position.y, 0.2f * 20.0f, 1e-4f);
  EXPECT_NEAR(transform.orientation.Up().Normalized().x, Vector3(-0.2f, 1, 0).Normalized().x, 1e-4f);
  EXPECT_NEAR(transform.orientation.Direction().z, 1.0f, 1e-4f);
}

TEST_F(SurfacePlacementTest, AnItemDroppedOverARoadwayRestsOnItNotOnTheTerrainBelow) {
  const RoadwayLandscape landscape;
  InventoryItem& box = Item("Box");
  const float bottom = RestingBox(box).minimum.y;
  Matrix4 over = kIdentityMatrix4;
  over.position = Vector3(0, 3, 0);
  box.PlaceOnSurface(over, false);
  EXPECT_NEAR(over.position.y, 2.0f - bottom, 1e-4f);
  // Beside the face, and under it, the terrain carries it.
  for (const Vector3& at : {Vector3(20, 3, 0), Vector3(0, 1, 0)}) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    box.PlaceOnSurface(transform, false);
    EXPECT_NEAR(transform.position.y, -bottom, 1e-4f) << at.x << " " << at.y;
  }
}

TEST_F(SurfacePlacementTest, AContainerHoldingItsContentStaysStandingOnTheWiderBox) {
  const RoadwayLandscape landscape;
  const LidSlots slots;
  const Ref<Container> jar(new Container(static_cast<EntityAIType*>(BoundType("Jar"))));
  InventoryItem& lid = Item("Box");
  Matrix4 empty = kIdentityMatrix4;
  ApplyPlacementRules(*jar, kPlaceLaidDown, empty, Vector3(), 0.0f, 0.0f, 0.0f, RestingBox(*jar));
  ExpectNear(empty.orientation.Up(), Vector3(0, 0, 1), "an empty container is laid down");
  jar->Hold(lid, 5);
  Matrix4 full = kIdentityMatrix4;
  ApplyPlacementRules(*jar, kPlaceLaidDown, full, Vector3(), 0.0f, 0.0f, 0.0f, RestingBox(*jar));
  ExpectNear(full.orientation.Up(), Vector3(0, 1, 0), "one holding its content stands");
  EXPECT_NEAR(full.position.y, -(RestingBox(*jar).minimum.y + RestingBox(lid).minimum.y), 1e-4f);
}

}  // namespace surface_placement_test

#include "navmesh/world_link/world_navmesh_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "models/animation_context.h"
#include "navmesh/generation/navmesh_door_links.h"
#include "navmesh/navmesh_build_source.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "static_objects/house_doors.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/source_tree.h"

namespace {

// The sample house with its front door closed and its closet door open.
class WorldNavMeshObjectsTest : public entities_test::TypeModelTest {
 protected:
  WorldNavMeshObjectsTest() {
    RegisterBuildingTypes();
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(
        vorn::test::ReadSourceFile("data/sample/models/house_small.json"), "structures\\house_small.p3d", error, folder);
    EXPECT_TRUE(model) << error;
    if (model) {
      model->bankName = InternedString("structures\\house_small.p3d");
      model->bankFlags = 2;
      GShapeBank().Names().Add(model.Get());
      models_.push_back(model);
    }
    UseConfig(
        "class CfgVehicles { class Land_house { scope = 1; simulation = \"house\";"
        " model = \"structures\\house_small\"; windSockExist = 0; class Doors {"
        "  class door { component = \"door\"; animPeriod = 1; initOpened = 0; };"
        "  class door2 { component = \"door2\"; animPeriod = 1; initOpened = 1; }; }; };"
        // The closet's source is no house door: by its name only.
        " class Land_house_front: Land_house { class Doors {"
        "  class door { component = \"door\"; animPeriod = 1; initOpened = 0; }; }; };"
        " class Land_house_hatch: Land_house_front { class AnimationSources {"
        "  class door2 { source = \"hatch\"; }; }; }; };");
    for (int32_t k = 0; k < zrn::kNavMeshCategoryCount; ++k) buckets_[k].category = k;
  }
  ~WorldNavMeshObjectsTest() override { made_.clear(); }

  Building* House(const char* typeName = "Land_house") {
    auto* const type = dynamic_cast<BuildingType*>(BoundType(typeName));
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return nullptr;
    made_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{3, -77})));
    return dynamic_cast<Building*>(made_.back().Get());
  }

  static float Phase(const Building& house, int32_t door) {
    return house.GetBuildingType()->GetDoor(door)->source->CurrentPhase(house);
  }

  std::vector<zrn::NavMeshGeometryBucket> buckets_ = std::vector<zrn::NavMeshGeometryBucket>(zrn::kNavMeshCategoryCount);
  std::vector<Ref<Object>> made_;
};

TEST_F(WorldNavMeshObjectsTest, AHousesDoorsAreCollectedInBothStatesAndItsOtherPartsAsBuilding) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  ASSERT_EQ(house->DoorCount(), 2);
  const float front = Phase(*house, 0), closet = Phase(*house, 1);
  EXPECT_LT(front, 0.5f);
  EXPECT_GT(closet, 0.5f);
  Matrix4 toWorld;
  toWorld.SetIdentity();
  toWorld.position = Vector3(100, 5, 200);

  WorldNavMeshObjects objects;
  objects.AddWorldObject(*house, toWorld, false, navmesh_bucket::kObject, buckets_);

  // Six wall, floor and roof boxes in the building bucket; the two door
  // panels are not among them.
  EXPECT_EQ(buckets_[navmesh_bucket::kBuilding].vertices.size(), 6u * 6 * 2 * 3);
  EXPECT_TRUE(buckets_[navmesh_bucket::kObject].vertices.empty());
  const zrn::NavMeshGeometryBucket& opened = buckets_[navmesh_bucket::kDoorOpened];
  const zrn::NavMeshGeometryBucket& closed = buckets_[navmesh_bucket::kDoorClosed];
  // Each door once in each bucket: its other state first, then its own.
  ASSERT_EQ(opened.partStarts.size(), 2u);
  ASSERT_EQ(closed.partStarts.size(), 2u);
  const uint32_t frontKey = static_cast<uint32_t>(house->GetBuildingType()->GetDoor(0)->source->GetUserIndex());
  const uint32_t closetKey = static_cast<uint32_t>(house->GetBuildingType()->GetDoor(1)->source->GetUserIndex());
  const uint64_t owner = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(house));
  // The closed front door covers the doorway walked when it is open; the
  // open closet door's place is walked when it is closed.
  EXPECT_EQ(opened.partIds, (std::vector<uint32_t>{closetKey, frontKey | zrn::kDoorCurrentStateBit}));
  EXPECT_EQ(closed.partIds, (std::vector<uint32_t>{frontKey, closetKey | zrn::kDoorCurrentStateBit}));
  EXPECT_EQ(opened.partOwners, (std::vector<uint64_t>{owner, owner}));
  EXPECT_EQ(closed.partOwners, (std::vector<uint64_t>{owner, owner}));
  // A door panel is one box: 36 corners a state.
  EXPECT_EQ(opened.vertices.size(), 72u);
  EXPECT_EQ(closed.vertices.size(), 72u);
  EXPECT_EQ(closed.partStarts, (std::vector<uint32_t>{0, 36}));

  // The house keeps its doors as they were.
  EXPECT_FLOAT_EQ(Phase(*house, 0), front);
  EXPECT_FLOAT_EQ(Phase(*house, 1), closet);
}

// A source that no door action drives still makes a door when its name
// says so; one named otherwise leaves its panel in the building.
TEST_F(WorldNavMeshObjectsTest, ASourceWithoutADoorActionIsADoorOnlyByItsName) {
  struct Case {
    const char* type;
    size_t doorParts;
    size_t buildingBoxes;
  };
  for (const Case c : {Case{"Land_house_front", 2, 6}, Case{"Land_house_hatch", 1, 7}}) {
    SCOPED_TRACE(c.type);
    for (zrn::NavMeshGeometryBucket& bucket : buckets_) {
      bucket.vertices.clear();
      bucket.partStarts.clear();
      bucket.partOwners.clear();
      bucket.partIds.clear();
    }
    Building* const house = House(c.type);
    ASSERT_NE(house, nullptr);
    Matrix4 toWorld;
    toWorld.SetIdentity();
    WorldNavMeshObjects objects;
    objects.AddWorldObject(*house, toWorld, false, navmesh_bucket::kObject, buckets_);
    EXPECT_EQ(buckets_[navmesh_bucket::kBuilding].vertices.size(), c.buildingBoxes * 6 * 2 * 3);
    EXPECT_EQ(buckets_[navmesh_bucket::kDoorOpened].partStarts.size() +
                  buckets_[navmesh_bucket::kDoorClosed].partStarts.size(),
              2 * c.doorParts);
  }
}

// The open state's panel is the model's door turned about its hinge, not
// the closed panel again.
TEST_F(WorldNavMeshObjectsTest, ADoorsTwoStatesAreItsPanelClosedAndTurnedOpen) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  Matrix4 toWorld;
  toWorld.SetIdentity();
  WorldNavMeshObjects objects;
  objects.AddWorldObject(*house, toWorld, false, navmesh_bucket::kObject, buckets_);
  const zrn::NavMeshGeometryBucket& opened = buckets_[navmesh_bucket::kDoorOpened];
  const zrn::NavMeshGeometryBucket& closed = buckets_[navmesh_bucket::kDoorClosed];
  ASSERT_EQ(opened.vertices.size(), 72u);
  ASSERT_EQ(closed.vertices.size(), 72u);
  // The front door's panel: closed in the first part of the closed bucket,
  // open in the second part of the opened bucket.
  const auto boxOf = [](const std::vector<Vector3>& vertices, size_t first) {
    Vector3 low = vertices[first], high = vertices[first];
    for (size_t i = first; i < first + 36; ++i) {
      low = Vector3(std::min(low.x, vertices[i].x), std::min(low.y, vertices[i].y), std::min(low.z, vertices[i].z));
      high = Vector3(std::max(high.x, vertices[i].x), std::max(high.y, vertices[i].y), std::max(high.z, vertices[i].z));
    }
    return std::pair<Vector3, Vector3>(low, high);
  };
  const auto [closedLow, closedHigh] = boxOf(closed.vertices, 0);
  const auto [openLow, openHigh] = boxOf(opened.vertices, 36);
  const Vector3 closedSize = closedHigh - closedLow, openSize = openHigh - openLow;
  // A thin panel turned a quarter about an upright hinge swaps its extent in
  // x and z and keeps its height.
  EXPECT_NEAR(closedSize.y, openSize.y, 1e-3f);
  EXPECT_NEAR(closedSize.x, openSize.z, 1e-3f);
  EXPECT_NEAR(closedSize.z, openSize.x, 1e-3f);
  EXPECT_GT(std::fabs(closedSize.x - closedSize.z), 0.3f);
}

}  // namespace

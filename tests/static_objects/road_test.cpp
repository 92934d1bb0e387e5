/*
 * Turns small JSON models into map objects through CreateStaticObjectOfClass and checks the roads
 * and decals that come back. The class property of the geometry level picks the kind of object,
 * and components in that level decide whether the piece can be destroyed. Types live in the bank
 * behind TheRoadTypes(), which outlives a single test, so the fixture empties it before and after
 * and lets go of its objects first.
 */
#include "static_objects/road.h"

#include <vector>

#include <gtest/gtest.h>

#include "models/shape.h"
#include "static_objects/static_object_creation.h"
#include "tests/entities/type_model_fixtures.h"

namespace road_test {
namespace {

// A flat piece: a surface with a roadway and a geometry level without
// components.
constexpr const char* kSurfaceRoad = R"({"levels": [
  {"resolution": 1.0, "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "roadway", "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "geometry", "properties": {"class": "road"}}]})";
// A bridge: its geometry has a component.
constexpr const char* kBridge = R"({"levels": [
  {"resolution": 1.0, "boxes": [{"min": [-3, 0, -10], "max": [3, 1, 10]}]},
  {"resolution": "roadway", "quads": [{"corners": [[-3, 1, -10], [-3, 1, 10], [3, 1, 10], [3, 1, -10]]}]},
  {"resolution": "geometry", "boxes": [{"min": [-3, 0, -10], "max": [3, 1, 10], "selection": "component01"}],
   "properties": {"class": "road"}}]})";
// Has no roadway level and no geometry components; the class land_decal is what makes it a
// TerrainDecal.
constexpr const char* kDecal = R"({"levels": [
  {"resolution": 1.0, "quads": [{"corners": [[-1, 0, -1], [-1, 0, 1], [1, 0, 1], [1, 0, -1]]}]},
  {"resolution": "geometry", "properties": {"class": "land_decal"}}]})";

class RoadTest : public entities_test::TypeModelTest {
 protected:
  // Types left behind by an earlier test would upset the Size() check.
  RoadTest() { TheRoadTypes().Clear(); }
  ~RoadTest() override {
    // Member destructors run after this body, so without this line the objects would still be
    // alive while their types are cleared.
    made_.clear();
    TheRoadTypes().Clear();
  }
  // The returned pointer is borrowed: made_ holds the reference and keeps the object alive until
  // teardown, even when the vector grows.
  Object* Create(LODShape* model) {
    made_.push_back(CreateStaticObjectOfClass(model, 3, -5));
    return made_.back().Get();
  }
  std::vector<Ref<Object>> made_;
};

TEST_F(RoadTest, PiecesOfOneModelShareOneTypeWhateverTheCaseOfItsName) {
  LODShape* const model = EnterModel("w\\road_a", kSurfaceRoad);
  auto* const first = dynamic_cast<Road*>(Create(model));
  auto* const second = dynamic_cast<Road*>(Create(model));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Type(), second->Type());
  // A model of the same name in other letters finds the same type.
  LODShape* const shouted = EnterModel("W\\ROAD_A", kSurfaceRoad, 18);
  ASSERT_NE(shouted, nullptr);
  EXPECT_EQ(dynamic_cast<Road*>(Create(shouted))->Type(), first->Type());
  // Three pieces from two models leave one entry, so the lookup ignores case when adding as well
  // as when finding.
  EXPECT_EQ(TheRoadTypes().Size(), 1u);
  EXPECT_EQ(first->GetObjectKind(), ObjectKind::Road);
  EXPECT_TRUE(first->IsKindOf(NetworkObjectKind::Road));
}

// A pure surface is never destroyed and lies on the terrain; a piece with
// geometry components can be destroyed.
TEST_F(RoadTest, OnlyAPieceWithGeometryComponentsIsDestructible) {
  auto* const surface = dynamic_cast<Road*>(Create(EnterModel("w\\road_flat", kSurfaceRoad)));
  ASSERT_NE(surface, nullptr);
  EXPECT_FALSE(surface->Type()->Destructible());
  EXPECT_EQ(surface->GetDestructType(), DestructType::NoDestruct);
  EXPECT_EQ(surface->GetDestroyAnim(), nullptr);
  const LODShape* const model = surface->Type()->Model();
  ASSERT_NE(model, nullptr);
  // Comparing with the whole mask demands bits 0x20, 0x10 and 0x02 together; a test for nonzero
  // would pass with one of them.
  EXPECT_EQ(model->special & 0x32u, 0x32u);
  EXPECT_FALSE(model->canBeOccluded);
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    if (const Shape* const level = model->LevelShape(i)) {
      EXPECT_NE(level->special & 0x100u, 0u) << i;
    }
  }

  auto* const bridge = dynamic_cast<Road*>(Create(EnterModel("w\\bridge_a", kBridge)));
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(bridge->Type()->Destructible());
  // Leaves open which destruction the bridge gets, as long as it has one.
  EXPECT_NE(bridge->GetDestructType(), DestructType::NoDestruct);
}

TEST_F(RoadTest, ADecalIsARoadOfItsOwnKind) {
  Object* const made = Create(EnterModel("w\\decal_a", kDecal));
  auto* const decal = dynamic_cast<TerrainDecal*>(made);
  ASSERT_NE(decal, nullptr);
  EXPECT_EQ(decal->GetObjectKind(), ObjectKind::Decal);
  EXPECT_TRUE(decal->IsKindOf(NetworkObjectKind::TerrainDecal));
  EXPECT_TRUE(decal->IsKindOf(NetworkObjectKind::Road));
  EXPECT_EQ(decal->GetDestructType(), DestructType::NoDestruct);
}

}  // namespace
}  // namespace road_test

// The collision shapes a model makes of its geometry levels and the
// triangle mesh of its roadway level.

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <memory>
#include <string>

#include "models/lod_shape.h"
#include "src/system/engine.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/models/bullet_shape_maker.h"
#include "tools/model_builder/model_builder.h"

namespace collision_shapes_test {

using models_test::BulletShapeMaker;
using models_test::OwnedTriangleMesh;

// Uses EXPECT because gtest's ASSERT can't be used in a function that returns a value. After a
// failed build the test goes on with what BuildModel returned, and the error text is in the
// failure message. The name is also the model's own, which a later test compares with a part's
// name.
Ref<LODShape> Build(const std::string& json, const char* name = "test\\model.p3d") {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, name, error);
  EXPECT_TRUE(model) << error;
  return model;
}

// The corners are pasted in as JSON text, and the optional keys are left out when null. Box("[0,
// 0, 0]", "[1, 1, 1]", "component01") gives {"min": [0, 0, 0], "max": [1, 1, 1], "selection":
// "component01"}. A list of selections doesn't fit, since the name is put in quotes.
std::string Box(const char* min, const char* max, const char* selection = nullptr, const char* texture = nullptr) {
  std::string box = std::string(R"({"min": )") + min + R"(, "max": )" + max;
  if (selection != nullptr) box += std::string(R"(, "selection": ")") + selection + "\"";
  if (texture != nullptr) box += std::string(R"(, "texture": ")") + texture + "\"";
  return box + "}";
}

// A flat quad in the x-z plane at height y.
std::string Quad(float x0, float z0, float x1, float z1, float y = 0.0f, const char* texture = nullptr) {
  const auto p = [&](float x, float z) {
    return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
  };
  // The corners go around the edge of the quad, not across it, so that a fan from the first one
  // covers it with two triangles.
  std::string quad = R"({"corners": [)" + p(x0, z0) + ", " + p(x0, z1) + ", " + p(x1, z1) + ", " + p(x1, z0) + "]";
  if (texture != nullptr) quad += std::string(R"(, "texture": ")") + texture + "\"";
  return quad + "}";
}

// The resolution is inserted as it stands: a number such as 1.0 goes in bare, while a named one
// has to bring its own quotes, as "\"geometry\"" does.
std::string Level(const char* resolution, const std::string& key, const std::string& items) {
  return std::string(R"({"resolution": )") + resolution + ", \"" + key + "\": [" + items + "]}";
}

std::string Model(const std::string& levels) { return R"({"levels": [)" + levels + "]}"; }

// Three separate boxes along x. The third is 2 high and the others 1, so the test can tell its
// shape and placement apart.
const std::string kThreeComponents =
    Level("\"geometry\"", "boxes",
          Box("[0, 0, 0]", "[1, 1, 1]", "component01") + ", " + Box("[2, 0, 0]", "[3, 1, 1]", "component02") +
              ", " + Box("[4, 0, 0]", "[5, 2, 1]", "component03"));

// The engine is held by pointer so that a test can destroy it early. maker_ counts the requests it
// gets and can be told to fail some of them.
class CollisionShapesTest : public ::testing::Test {
 protected:
  std::unique_ptr<zrn::Engine> engine_ = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  BulletShapeMaker maker_;
};

TEST_F(CollisionShapesTest, ComponentsMakeOnePartEachWithTheRoadwayMeshLastAndTheCacheKeepsTheFirstLayers) {
  Ref<LODShape> model = Build(Model(kThreeComponents + ", " + Level("1.0", "boxes", Box("[0,0,0]", "[5,2,1]")) +
                                    ", " + Level("\"roadway\"", "quads", Quad(0, 0, 5, 1, 1.0f))));
  // Neither -1 nor -2 is a result expected here, so the checks show that the call writes both.
  int32_t count = -1;
  int32_t level = -2;
  PhysicsGeometryPart* const parts = model->GetCollisionShapes(count, 7, true, true, level);
  ASSERT_NE(parts, nullptr);
  // Three components and the roadway mesh.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(level, model->geometryLevel);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i].shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_EQ(parts[i].collisionLayer, 7);
    // The parts follow the order of the model's component list. The test doesn't rely on that
    // order matching the description, and so looks for the first and third boxes by name further
    // down.
    EXPECT_STREQ(parts[i].name, (*model->geometryComponents)[i]->name.CStr());
    ASSERT_TRUE(parts[i].material);
    EXPECT_STREQ(parts[i].material->GetName().CStr(), "material/default");
  }
  // The third box: 1 x 2 x 1 placed at its centre (the model re-centred).
  int third = 0;
  while (third < 2 && std::string(parts[third].name) != "component03") ++third;
  const auto* box = static_cast<const btBoxShape*>(parts[third].shape.get());
  EXPECT_FLOAT_EQ(box->getHalfExtentsWithMargin().y(), 1.0f);
  int first = 0;
  while (first < 2 && std::string(parts[first].name) != "component01") ++first;
  // The centres lie at x = 4.5 and 0.5 and at y = 1 and 0.5, so they differ by 4 and 0.5.
  // Differences are compared because re-centring the model moves both by the same amount.
  EXPECT_FLOAT_EQ(parts[third].transform.position.x - parts[first].transform.position.x, 4.0f);
  EXPECT_FLOAT_EQ(parts[third].transform.position.y - parts[first].transform.position.y, 0.5f);
  EXPECT_NE(dynamic_cast<OwnedTriangleMesh*>(parts[3].shape.get()), nullptr);
  // The mesh has its own fixed layer, whatever layer the caller asks for; only the components took
  // the 7.
  EXPECT_EQ(parts[3].collisionLayer, 128);
  EXPECT_STREQ(parts[3].name, model->name.CStr());
  // The mesh's points are already in model coordinates, so it needs no placement, unlike a box
  // made around its own centre.
  EXPECT_TRUE(parts[3].transform.IsIdentity());

  int32_t again = 0;
  // The same array comes back although layer 99 is asked for, and the maker's counts below stay at
  // 3 and 1: nothing is rebuilt or relabelled.
  EXPECT_EQ(model->GetCollisionShapes(again, 99, true, true, level), parts);
  EXPECT_EQ(again, 4);
  EXPECT_EQ(parts[0].collisionLayer, 7);
  EXPECT_EQ(maker_.componentCalls, 3);
  EXPECT_EQ(maker_.meshCalls, 1);
}

TEST_F(CollisionShapesTest, ASmallModelWithoutComponentsGetsOneBoxOfItsSizeAndALargeOneNothing) {
  struct Case {
    const char* max;
    int32_t parts;
  };
  // The boxes begin at -1, so the first case is 151 high and too large for a box, while the second
  // is 2 x 3 x 2.
  for (const Case& c : {Case{"[1, 150, 1]", 0}, Case{"[1, 2, 1]", 1}}) {
    SCOPED_TRACE(c.max);
    Ref<LODShape> model =
        Build(Model(Level("\"geometry\"", "boxes", Box("[-1, -1, -1]", c.max)) + ", " +
                    Level("1.0", "boxes", Box("[-1, -1, -1]", c.max))));
    // The boxes name no selection, so there are no components. The list itself may be null, which
    // counts as empty here.
    ASSERT_EQ(model->geometryComponents ? model->geometryComponents->Size() : 0, 0);
    int32_t count = -1;
    int32_t level = -2;
    // The box is made for the second choice's level: the geometry.
    PhysicsGeometryPart* const parts = model->GetCollisionShapes(count, 3, false, true, level);
    EXPECT_EQ(count, c.parts);
    if (c.parts == 0) {
      EXPECT_EQ(parts, nullptr);
      continue;
    }
    ASSERT_NE(parts, nullptr);
    EXPECT_STREQ(parts[0].name, "test\\model.p3d");
    const auto* box = static_cast<const btBoxShape*>(parts[0].shape.get());
    EXPECT_FLOAT_EQ(box->getHalfExtentsWithMargin().x(), 1.0f);
    // From -1 to 2 the box is 3 high, so half of it is 1.5.
    EXPECT_FLOAT_EQ(box->getHalfExtentsWithMargin().y(), 1.5f);
    const Shape& geometry = *model->LevelShape(model->geometryLevel);
    // The expected centre comes from the level's own bounds, since re-centring has moved it away
    // from the 0.5 of the description.
    EXPECT_FLOAT_EQ(parts[0].transform.position.y, (geometry.BoxMinimum().y + geometry.BoxMaximum().y) * 0.5f);
    EXPECT_EQ(parts[0].collisionLayer, 3);
    EXPECT_EQ(level, model->geometryLevel);
    // Without allowBox, or without a level of the second choice (no fire
    // geometry), nothing is made.
    Ref<LODShape> other = Build(Model(Level("\"geometry\"", "boxes", Box("[-1, -1, -1]", c.max))));
    // The first flag picks the order of the choices: false looks for fire geometry and then
    // geometry, true the other way round. The box is made for the second choice, so true fails
    // here although the geometry level exists.
    EXPECT_EQ(other->GetCollisionShapes(count, 3, false, false, level), nullptr);
    EXPECT_EQ(other->GetCollisionShapes(count, 3, true, true, level), nullptr);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(CollisionShapesTest, WithoutFireComponentsTheGeometrysAreUsedAndNamedAsTheLevel) {
  Ref<LODShape> model = Build(Model(kThreeComponents));
  // A negative level index means that the model has no such level; the test makes sense only then.
  ASSERT_LT(model->fireGeometryLevel, 0);
  int32_t count = 0;
  int32_t level = -2;
  // allowBox is false, so the three parts can only come from components.
  ASSERT_NE(model->GetCollisionShapes(count, 1, false, false, level), nullptr);
  EXPECT_EQ(count, 3);
  // The level reported is the one the shapes were taken from, not the one asked for first.
  EXPECT_EQ(level, model->geometryLevel);
}

TEST_F(CollisionShapesTest, WithoutTheEngineNothingIsMade) {
  Ref<LODShape> model = Build(Model(kThreeComponents));
  // The model is built while the engine still exists; only the request for shapes runs without it.
  engine_.reset();
  int32_t count = -1;
  int32_t level = 0;
  EXPECT_EQ(model->GetCollisionShapes(count, 1, true, true, level), nullptr);
  EXPECT_EQ(count, 0);
  // The request ends before the maker is asked for a single component.
  EXPECT_EQ(maker_.componentCalls, 0);
}

TEST_F(CollisionShapesTest, AFailingComponentLeavesNoCacheAndTheNextRequestTriesAgain) {
  Ref<LODShape> model = Build(Model(kThreeComponents));
  // Makes one request fail and lets later ones succeed.
  maker_.componentFailures = 1;
  int32_t count = -1;
  int32_t level = 0;
  EXPECT_EQ(model->GetCollisionShapes(count, 1, true, true, level), nullptr);
  EXPECT_EQ(count, 0);
  // The result is all or nothing: parts from a partly failed attempt are not kept. A cached
  // remainder would be returned to the next request, which would then never get its three parts.
  EXPECT_EQ(model->LevelShape(model->geometryLevel)->PhysicsGeometryCount(), 0);
  EXPECT_NE(model->GetCollisionShapes(count, 1, true, true, level), nullptr);
  EXPECT_EQ(count, 3);
}

TEST_F(CollisionShapesTest, AComponentOfTheChosenSelectionsPointsTakesTheSelectionLayer) {
  // The second box is written by hand because it belongs to two selections, so door covers the
  // same points as component02.
  Ref<LODShape> model = Build(Model(Level(
      "\"geometry\"", "boxes",
      Box("[0, 0, 0]", "[1, 1, 1]", "component01") + R"(, {"min": [2, 0, 0], "max": [3, 1, 1], "selection": ["component02", "door"]})")));
  const Shape& geometry = *model->LevelShape(model->geometryLevel);
  int32_t door = -1;
  // Selections are passed on by their index in the level, so the name has to be looked up first.
  for (int32_t i = 0; i < geometry.namedSelections.Size(); ++i) {
    if (std::string(geometry.namedSelections[i].GetName().CStr()) == "door") door = i;
  }
  ASSERT_GE(door, 0);
  int32_t count = 0;
  int32_t level = 0;
  // The last two arguments are the selection and the layer for components made of its points; the
  // others keep the general layer 1.
  PhysicsGeometryPart* const parts = model->GetCollisionShapes(count, 1, true, true, level, door, 5);
  ASSERT_EQ(count, 2);
  // The order of the two parts is not assumed. With two parts, 1 - doorPart is the other one.
  const int32_t doorPart = std::string(parts[0].name) == "component02" ? 0 : 1;
  EXPECT_EQ(parts[doorPart].collisionLayer, 5);
  EXPECT_EQ(parts[1 - doorPart].collisionLayer, 1);
}

TEST_F(CollisionShapesTest, TheSampleModelsGiveTheirBoxesHullAndFloor) {
  {
    Ref<LODShape> house = models_test::BuildSampleModel("house_small");
    int32_t count = 0;
    int32_t level = 0;
    PhysicsGeometryPart* const parts = house->GetCollisionShapes(count, 1, true, true, level);
    ASSERT_EQ(count, 9);
    // The same counts and kinds of shape are expected here from the test maker as the physics
    // layer's own builders give.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(parts[i].shape->getShapeType(), BOX_SHAPE_PROXYTYPE) << i;
    EXPECT_NE(dynamic_cast<OwnedTriangleMesh*>(parts[8].shape.get()), nullptr);
  }
  {
    Ref<LODShape> crate = models_test::BuildSampleModel("crate");
    int32_t count = 0;
    int32_t level = 0;
    PhysicsGeometryPart* const parts = crate->GetCollisionShapes(count, 1, true, true, level);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(parts[0].shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    const btVector3 half = static_cast<const btBoxShape*>(parts[0].shape.get())->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 0.4f);
    EXPECT_FLOAT_EQ(half.y(), 0.3f);
    EXPECT_FLOAT_EQ(half.z(), 0.3f);
  }
  {
    Ref<LODShape> tree = models_test::BuildSampleModel("tree");
    int32_t count = 0;
    int32_t level = 0;
    PhysicsGeometryPart* const parts = tree->GetCollisionShapes(count, 1, true, true, level);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(parts[0].shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  }
}

// The roadway mesh alone.

OwnedTriangleMesh* MeshOf(const PhysicsGeometryPart& part) {
  // The cast is unchecked, so the part has to be a roadway mesh that the test maker made.
  return static_cast<OwnedTriangleMesh*>(part.shape.get());
}

TEST_F(CollisionShapesTest, OneQuadGivesTwoFanTrianglesAndNoHierarchy) {
  Ref<LODShape> model = Build(Model(Level("\"roadway\"", "quads", Quad(0, 0, 2, 2))));
  PhysicsGeometryPart record;
  ASSERT_TRUE(model->CreateRoadwayCollisionMesh(record));
  const LevelMeshArrays& arrays = MeshOf(record)->Arrays();
  const AutoArray<uint16_t>& indices = arrays.indices;
  ASSERT_EQ(indices.Size(), 6);
  // The corners 0 to 3 become a fan around corner 0: the triangles 0, 1, 2 and 0, 2, 3.
  const int expected[] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
  // Positions are stored as single floats, three for each of the four corners.
  EXPECT_EQ(arrays.positions.Size(), 12);
  EXPECT_FALSE(MeshOf(record)->HasHierarchy());
  EXPECT_EQ(MeshOf(record)->getUserPointer(), model.Get());
  EXPECT_EQ(record.collisionLayer, 128);
  // The extent is compared and not the bounds, because the model is re-centred.
  EXPECT_FLOAT_EQ(arrays.boundsMaximum.x - arrays.boundsMinimum.x, 2.0f);
}

TEST_F(CollisionShapesTest, SectionsBecomeMeshPartsAndMoreThanTwentyTrianglesAHierarchy) {
  std::string quads;
  for (int i = 0; i < 20; ++i) {
    // JSON allows no comma before the first item or after the last.
    if (i > 0) quads += ", ";
    quads += Quad(static_cast<float>(i), 0, static_cast<float>(i + 1), 1, 0, i < 15 ? "a.paa" : "b.paa");
  }
  Ref<LODShape> model = Build(Model(Level("\"roadway\"", "quads", quads)));
  PhysicsGeometryPart record;
  ASSERT_TRUE(model->CreateRoadwayCollisionMesh(record));
  const LevelMeshArrays& arrays = MeshOf(record)->Arrays();
  ASSERT_EQ(arrays.parts.Size(), 2);
  // 15 quads with one texture and 5 with the other give 30 + 10 = 40 triangles, in one mesh part
  // for each texture.
  EXPECT_EQ(arrays.parts[0].triangleCount + arrays.parts[1].triangleCount, 40);
  // The smaller count is compared so that the order of the sections doesn't matter.
  EXPECT_EQ(std::min(arrays.parts[0].triangleCount, arrays.parts[1].triangleCount), 10);
  EXPECT_TRUE(MeshOf(record)->HasHierarchy());
}

TEST_F(CollisionShapesTest, ARoadwayTooLargeOrAbsentMakesNoMesh) {
  // A roadway 120 long is over the size limit for a mesh.
  Ref<LODShape> large = Build(Model(Level("\"roadway\"", "quads", Quad(0, 0, 120, 1))));
  PhysicsGeometryPart record;
  EXPECT_FALSE(large->CreateRoadwayCollisionMesh(record));
  // A refused request leaves the caller's record without a shape, so it can be used again for the
  // next model.
  EXPECT_EQ(record.shape, nullptr);
  Ref<LODShape> none = Build(Model(kThreeComponents));
  EXPECT_FALSE(none->CreateRoadwayCollisionMesh(record));
  // Both cases are turned down before the maker is called.
  EXPECT_EQ(maker_.meshCalls, 0);
}

TEST_F(CollisionShapesTest, ARayDownOntoTheHousesRoadwayMeshHitsItsFloor) {
  Ref<LODShape> house = models_test::BuildSampleModel("house_small");
  PhysicsGeometryPart record;
  ASSERT_TRUE(house->CreateRoadwayCollisionMesh(record));
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btCollisionObject floor;
  // The object keeps a bare pointer; record owns the mesh and is declared before the world, so it
  // outlives both.
  floor.setCollisionShape(record.shape.get());
  world.addCollisionObject(&floor);
  const btVector3 from(1.0f, 5.0f, 1.0f);
  const btVector3 to(1.0f, -5.0f, 1.0f);
  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  world.rayTest(from, to, hit);
  ASSERT_TRUE(hit.hasHit());
  // The floor lies at 0 in the description; the model is re-centred.
  EXPECT_NEAR(hit.m_hitPointWorld.y(), -house->boundingCenter.y, 1e-4f);
  // The same height checked a second way, from the bounds of the roadway level itself.
  EXPECT_NEAR(hit.m_hitPointWorld.y(), house->LevelShape(house->roadwayLevel)->BoxMaximum().y, 1e-4f);
  // Has to happen while floor still exists: it is destroyed before the world, whose destructor
  // goes through the objects left in it.
  world.removeCollisionObject(&floor);
}

}  // namespace collision_shapes_test

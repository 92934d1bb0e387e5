// The models' collision shapes made by the physics layer's own builders.

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <memory>

#include "models/bullet_shape_makers.h"
#include "models/lod_shape.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/model_geometry_loader.h"
#include "src/physics/object_geometry.h"
#include "src/system/engine.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tools/model_builder/model_builder.h"

namespace bullet_shape_makers_test {

// The constructor needs its order: the manager is registered and the test materials are loaded
// before the makers are installed as the models' link. The link that was installed before is kept
// in previous_ and put back at the end, so one test's makers don't reach the next test.
class BulletShapeMakersTest : public ::testing::Test {
 protected:
  BulletShapeMakersTest() {
    manager_.RegisterGlobal();
    zrn::test::LoadTestMaterials(manager_);
    previous_ = InstallModelPhysicsLink(&makers_);
  }
  // The destructor body runs before any member is destroyed, so the link no longer points at
  // makers_ when makers_ goes away.
  ~BulletShapeMakersTest() override { InstallModelPhysicsLink(previous_); }

  // Declared first, so it is built before the manager and the makers and destroyed after them.
  std::unique_ptr<zrn::Engine> engine_ = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  zrn::test::TestMaterialTypes types_;
  zrn::BulletManager manager_;
  BulletShapeMakers makers_;
  ModelPhysicsLink* previous_ = nullptr;
};

TEST_F(BulletShapeMakersTest, TheHouseGetsEightBoxesAndAFloorMeshARayStandsOn) {
  Ref<LODShape> house = models_test::BuildSampleModel("house_small");
  int32_t count = 0;
  int32_t level = 0;
  PhysicsGeometryPart* const parts = house->GetCollisionShapes(count, 1, true, true, level);
  // Eight components give parts 0 to 7, and the roadway mesh is appended last as part 8.
  ASSERT_EQ(count, 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(parts[i].shape->getShapeType(), BOX_SHAPE_PROXYTYPE) << i;
  auto* const mesh = dynamic_cast<zrn::BulletTriangleMeshShape*>(parts[8].shape.get());
  ASSERT_NE(mesh, nullptr);
  // Four triangles in one range; a mesh this small is made without a tree.
  EXPECT_EQ(mesh->TriangleCount(), 4);
  EXPECT_FALSE(mesh->HasTree());
  EXPECT_EQ(mesh->Ranges().size(), 1u);
  // The user pointer is the bare address of the model, which leads from a shape met in a collision
  // back to the model it belongs to.
  EXPECT_EQ(mesh->getUserPointer(), house.Get());

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btCollisionObject floor;
  // Bullet stores only the pointer, so the mesh, owned by the house's parts, has to outlive this
  // object.
  floor.setCollisionShape(mesh);
  world.addCollisionObject(&floor);
  // The ray runs straight down at x = 1, z = 1. The object has the identity transform, so the
  // points are in the model's own coordinates.
  const btVector3 from(1.0f, 5.0f, 1.0f);
  const btVector3 to(1.0f, -5.0f, 1.0f);
  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  world.rayTest(from, to, hit);
  ASSERT_TRUE(hit.hasHit());
  // The floor is flat, so the height of the hit equals the top of the roadway level's box.
  EXPECT_NEAR(hit.m_hitPointWorld.y(), house->LevelShape(house->roadwayLevel)->BoxMaximum().y, 1e-4f);
  // floor is destroyed before world, as it was declared later. It has to leave the world first,
  // because the world's destructor still visits the objects it holds.
  world.removeCollisionObject(&floor);
}

TEST_F(BulletShapeMakersTest, TheCrateIsABoxOfHalfItsSizeAndTheTreeTrunkAHull) {
  Ref<LODShape> crate = models_test::BuildSampleModel("crate");
  int32_t count = 0;
  int32_t level = 0;
  PhysicsGeometryPart* parts = crate->GetCollisionShapes(count, 1, true, true, level);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(parts[0].shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
  // The half extents are read with the margin, since Bullet stores a box shrunk by it. A crate of
  // 0.8 x 0.6 x 0.6 gives 0.4, 0.3 and 0.3.
  const btVector3 half = static_cast<const btBoxShape*>(parts[0].shape.get())->getHalfExtentsWithMargin();
  EXPECT_FLOAT_EQ(half.x(), 0.4f);
  EXPECT_FLOAT_EQ(half.y(), 0.3f);
  EXPECT_FLOAT_EQ(half.z(), 0.3f);

  Ref<LODShape> tree = models_test::BuildSampleModel("tree");
  parts = tree->GetCollisionShapes(count, 1, true, true, level);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(parts[0].shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  // The hull is placed at the centre of its points' box.
  const ConvexComponent& trunk = *(*tree->geometryComponents)[0];
  EXPECT_NEAR(parts[0].transform.position.y, (trunk.min.y + trunk.max.y) * 0.5f, 1e-5f);
}

// A plain TEST, because the fixture would register a manager.
TEST(BulletShapeMakersWithoutManagerTest, NothingIsMadeWithoutTheBulletManager) {
  // An engine is present, so the null result below comes from the missing manager and not from a
  // missing engine.
  const zrn::Engine engine(nullptr, "", 1 << 16);
  BulletShapeMakers makers;
  ModelPhysicsLink* const previous = InstallModelPhysicsLink(&makers);
  Ref<LODShape> crate = models_test::BuildSampleModel("crate");
  // Starting at -1 shows that the call itself writes the 0.
  int32_t count = -1;
  int32_t level = 0;
  EXPECT_EQ(crate->GetCollisionShapes(count, 1, true, true, level), nullptr);
  EXPECT_EQ(count, 0);
  // makers is a local, so the previous link has to be back before the function ends.
  InstallModelPhysicsLink(previous);
}

// The physics layer's loader reads a built model directly: the roadway mesh,
// then one part a component of the geometry level placed at the component's
// box centre, a compound over them; the model keeps what was made.
TEST_F(BulletShapeMakersTest, APhysicsLoaderBuildsTheGeometryOfABuiltModelAndTheModelKeepsIt) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [
        {"resolution": "geometry", "boxes": [
          {"min": [0, 0, 0], "max": [1, 1, 1], "selection": "component01"},
          {"min": [2, 0, 0], "max": [4, 2, 1], "selection": "component02"}]},
        {"resolution": "roadway", "quads": [
          {"corners": [[0, 0, 0], [0, 0, 2], [2, 0, 2], [2, 0, 0]]}]}]})",
      "test\\built.p3d", error);
  ASSERT_TRUE(model) << error;
  const zrn::PhysicsModelSource& source = *model;
  // Each box names its own component selection, so the geometry level has two components.
  ASSERT_EQ(source.PhysicsComponentCount(source.PhysicsGeometryLevel()), 2);

  const Ref<zrn::BulletObjectGeometry> geometry =
      zrn::LoadModelGeometry(manager_, source, true, 1, Vector3());
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->Name(), "test\\built.p3d");
  // One roadway mesh and two components. The mesh takes index 0, so component i is found at part i
  // + 1 and component02 at part 2.
  ASSERT_EQ(geometry->PartCount(), 3);
  const zrn::GeometryPart& second = *geometry->Part(2);
  ASSERT_EQ(second.shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
  const btVector3 half = static_cast<const btBoxShape*>(second.shape)->getHalfExtentsWithMargin();
  // component02 runs from (2, 0, 0) to (4, 2, 1), a size of 2 x 2 x 1 and so half extents of 1, 1
  // and 0.5.
  EXPECT_FLOAT_EQ(half.x(), 1.0f);
  EXPECT_FLOAT_EQ(half.y(), 1.0f);
  EXPECT_FLOAT_EQ(half.z(), 0.5f);
  // The builder re-centres the model; the part follows its component.
  const ConvexComponent& component = *(*model->GetConvexComponents(model->geometryLevel))[1];
  const Vector3 centre = (component.min + component.max) * 0.5f;
  // Row 3 of the transform holds the position.
  EXPECT_FLOAT_EQ(second.transform.rows[3].x, centre.x);
  EXPECT_FLOAT_EQ(second.transform.rows[3].y, centre.y);
  const auto* const floor = dynamic_cast<const zrn::BulletTriangleMeshShape*>(geometry->Part(0)->shape);
  ASSERT_NE(floor, nullptr);
  // The single roadway quad is split into two triangles.
  EXPECT_EQ(floor->TriangleCount(), 2);
  ASSERT_NE(geometry->Compound(), nullptr);
  EXPECT_EQ(geometry->Compound()->getNumChildShapes(), 3);

  // Once the model holds the geometry, loading it again with the same arguments and asking the
  // model for it both give this very object, not an equal copy.
  model->SetCachedPhysicsGeometry(geometry);
  EXPECT_EQ(zrn::LoadModelGeometry(manager_, source, true, 1, Vector3()).Get(), geometry.Get());
  EXPECT_EQ(model->GetPhysicsGeometry(1.0f, false).Get(), geometry.Get());
  // The description has no fire geometry level, yet a fire geometry is still made. The model keeps
  // it apart from the physics geometry.
  const Ref<zrn::FireGeometry> fire = zrn::LoadFireGeometry(manager_, source, false, 1, Vector3());
  ASSERT_TRUE(fire);
  model->SetCachedFireGeometry(fire);
  EXPECT_EQ(model->CachedFireGeometry().Get(), fire.Get());
}

// What the body natives ask for: the model's geometry, made once in the
// first request's layers and kept by the model; nothing for another kind
// of visual model.
TEST_F(BulletShapeMakersTest, TheBodyNativesGetAModelsGeometryMadeOnceInTheFirstLayers) {
  // The source is a global hook, so it is cleared at the end of the test to keep it from serving
  // later tests.
  zrn::InstallModelGeometrySource(&BulletModelGeometry);
  const Ref<LODShape> crate = models_test::BuildSampleModel("crate");
  zrn::ObjectGeometry* const geometry = zrn::ModelGeometryOf(*crate, 4);
  ASSERT_NE(geometry, nullptr);
  // The returned pointer is bare; the model's cache holds the object, so it is used here only
  // while crate lives.
  EXPECT_EQ(geometry, crate->CachedPhysicsGeometry().Get());
  ASSERT_EQ(geometry->PartCount(), 1);
  EXPECT_EQ(geometry->Part(0)->shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
  EXPECT_EQ(geometry->Part(0)->collisionGroup, 4);
  // A later request with 8 gets the same object, and its parts stay in group 4: the layers of the
  // first request win.
  EXPECT_EQ(zrn::ModelGeometryOf(*crate, 8), geometry);
  EXPECT_EQ(geometry->Part(0)->collisionGroup, 4);

  // A plain VisualModel is not a model with levels, so the source has nothing to read from it.
  zrn::VisualModel other;
  EXPECT_EQ(zrn::ModelGeometryOf(other, 4), nullptr);
  zrn::InstallModelGeometrySource(nullptr);
}

}  // namespace bullet_shape_makers_test

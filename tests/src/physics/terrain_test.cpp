/*
 * Checks the height-field collision shapes against sample grids and against Bullet itself, then
 * the terrain body that a physics world builds from them. The shape tests query triangles or rays
 * directly; the triangles of a query reach a logging callback together with their cell's id and
 * can also be read back from the shape's own records. The body tests hand a grid to the world and
 * then inspect the Bullet object, step the world or cast rays through it. A terrain body needs the
 * material of type 0, so tests that expect one load the test materials before adding the grid. The
 * last test installs hooks that outlive it unless they are put back.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/terrain_entity_grid.h"
#include "src/system/engine_log.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/physics/support/test_height_grid.h"

namespace zrn {
namespace {

using test::TestHeightGrid;

// Every triangle Bullet is handed, one call each.
class TriangleLog final : public btTriangleCallback {
 public:
  // Copies the three vertices, because the array behind the pointer belongs to the caller and need
  // not outlive this call.
  void processTriangle(btVector3* triangle, int partId, int index) override {
    triangles.push_back({triangle[0], triangle[1], triangle[2]});
    ids.push_back(index);
    (void)partId;
  }
  std::vector<std::array<btVector3, 3>> triangles;
  // For the project's own shapes the index is a packed cell id, which TerrainCellX unpacks and
  // TerrainCellId builds; both triangles of a cell carry the same one.
  std::vector<int> ids;
};

// The contact record of the manager's default material.
const ContactMaterial* DefaultContact(BulletManager& manager) {
  PhysicsMaterial* const material = manager.GetDefaultMaterial();
  if (material == nullptr) return nullptr;
  // Gives back the reference that came with the getter. The returned record is then used without
  // one, so it relies on the manager still holding the material.
  material->Release();
  return &static_cast<BulletPhysicsMaterial*>(material)->Contact();
}

// Rises 0.5 per sample whatever the cell size, so the slope in metres depends on the grid: with 2
// m cells it is 0.25 m per metre.
float Ramp(int32_t x, int32_t) { return 0.5f * static_cast<float>(x); }
float Sine(int32_t x, int32_t z) { return 3.0f * std::sin(0.7f * static_cast<float>(x)) * std::cos(0.4f * static_cast<float>(z)); }
float Plateau(int32_t, int32_t) { return 5.0f; }

class TerrainShapeTest : public testing::Test {
 protected:
  std::unique_ptr<HeightfieldTerrainShape> Shape(const TestHeightGrid& grid) {
    auto shape = std::make_unique<HeightfieldTerrainShape>(grid, manager);
    // The scaling turns sample indices into metres along x and z. Heights keep a factor of 1
    // because the samples are already in metres.
    shape->setLocalScaling(btVector3(grid.CellSize(), 1.0f, grid.CellSize()));
    return shape;
  }

  BulletManager manager;
};

TEST_F(TerrainShapeTest, ABoxAboveItsAreasHighestSampleGetsNoTriangle) {
  const TestHeightGrid grid(9, 9, 1.0f, Plateau);
  const auto shape = Shape(grid);
  TriangleLog above;
  // The plateau lies at 5, so a box that starts at 5.5 clears it, while the one below starts at
  // 4.5 and reaches into it.
  shape->processAllTriangles(&above, btVector3(2, 5.5f, 2), btVector3(3, 6, 3));
  EXPECT_TRUE(above.triangles.empty());
  TriangleLog touching;
  shape->processAllTriangles(&touching, btVector3(2, 4.5f, 2), btVector3(3, 6, 3));
  EXPECT_FALSE(touching.triangles.empty());
  EXPECT_EQ(touching.triangles.size(), shape->Triangles().size()) << "each record reaches the callback once";
}

TEST_F(TerrainShapeTest, BoxesPastTheGridReadTheEdgeHeightsWithinTheWidenedBox) {
  const TestHeightGrid grid(9, 9, 2.0f, Sine);
  const auto shape = Shape(grid);
  TriangleLog past;
  // Only x leaves the grid here. The z range 4 to 6 is samples 2 to 3 at 2 m a cell, which stays
  // inside even when widened by a cell on both sides.
  shape->processAllTriangles(&past, btVector3(-40, -10, 4), btVector3(-38, 10, 6));
  ASSERT_FALSE(past.triangles.empty());
  for (const auto& triangle : past.triangles) {
    for (const btVector3& vertex : triangle) {
      // Dividing by the cell size turns the vertex back into a sample row; rounding absorbs float
      // error before the row is used as an index.
      const int32_t z = static_cast<int32_t>(std::lround(vertex.z() / 2.0f));
      EXPECT_FLOAT_EQ(vertex.y(), grid.GetGridSample(0, z)) << "the edge column repeats";
    }
  }
  // -40 / 2 is column -20, and widening the range by one cell makes -21 the first column visited.
  // Its id keeps the true negative column although the heights come from column 0.
  EXPECT_EQ(TerrainCellX(past.ids.front()), -21);

  // Far beyond the widened box, or not a box at all: nothing, and no walk
  // over billions of cells.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One box lies finitely far away, one has a NaN corner and one an infinite corner. They need
  // handling before floats become cell indices, since converting a NaN or an out-of-range float to
  // an integer is undefined in C++.
  const std::array<std::pair<btVector3, btVector3>, 3> none = {{
      {btVector3(-1e9f, -10, 4), btVector3(-1e9f + 2, 10, 6)},
      {btVector3(nan, -10, 4), btVector3(2, 10, 6)},
      {btVector3(2, -10, 4), btVector3(std::numeric_limits<float>::infinity(), 10, 6)},
  }};
  for (const auto& [low, high] : none) {
    TriangleLog log;
    shape->processAllTriangles(&log, low, high);
    EXPECT_TRUE(log.triangles.empty()) << low.x() << " " << high.x();
  }
}

TEST_F(TerrainShapeTest, ACellWithEveryCornerBelowTheBoxGivesNoTriangle) {
  // The four corners of cell (2, 2) are a pit; its neighbours share only
  // two of them.
  const TestHeightGrid grid(7, 7, 1.0f, [](int32_t x, int32_t z) {
    // Samples 2 and 3 on both axes lie at -10, under the box's floor of -1. Cell (2, 2) has these
    // four as its corners and is dropped, while cell (1, 2) still has two corners at 0 and stays.
    return (x == 2 || x == 3) && (z == 2 || z == 3) ? -10.0f : 0.0f;
  });
  const auto shape = Shape(grid);
  TriangleLog log;
  shape->processAllTriangles(&log, btVector3(1.2f, -1, 1.2f), btVector3(3.8f, 1, 3.8f));
  // The set folds the repeated ids of a cell's two triangles into one entry, so its size counts
  // the cells that were reported.
  std::set<int> cells(log.ids.begin(), log.ids.end());
  EXPECT_EQ(cells.count(TerrainCellId(2, 2)), 0u);
  EXPECT_EQ(cells.count(TerrainCellId(1, 2)), 1u);
  EXPECT_EQ(cells.count(TerrainCellId(2, 1)), 1u);
  EXPECT_EQ(log.triangles.size(), 2 * cells.size()) << "two triangles a cell";
}

// The oracle: Bullet's own height field over the same floats (centred on
// its box, the same diagonal) gives the same triangles.
TEST_F(TerrainShapeTest, TrianglesMatchBulletsHeightFieldOverTheSameSamples) {
  constexpr int32_t kSize = 17;
  constexpr float kCell = 2.0f;
  const TestHeightGrid grid(kSize, kSize, kCell, Sine);
  const auto shape = Shape(grid);
  // Starting from 0 instead of the first sample is harmless for this surface, which has heights on
  // both sides of zero.
  float low = 0.0f;
  float high = 0.0f;
  for (int32_t i = 0; i < kSize * kSize; ++i) {
    low = std::min(low, grid.HeightSamples()[i]);
    high = std::max(high, grid.HeightSamples()[i]);
  }
  btHeightfieldTerrainShape oracle(kSize, kSize, grid.HeightSamples(), low, high, 1, false);
  oracle.setLocalScaling(btVector3(kCell, 1.0f, kCell));
  // Bullet places the middle of the field at the origin, so a point in grid space moves by this
  // amount to reach the oracle's space. With 17 samples of 2 m the x and z shifts are -16, and y
  // moves by the middle of the height range.
  const btVector3 shift(-(kSize - 1) * kCell * 0.5f, -(low + high) * 0.5f, -(kSize - 1) * kCell * 0.5f);

  const btVector3 queryLow(7.0f, -20.0f, 9.0f);
  const btVector3 queryHigh(15.0f, 20.0f, 21.0f);
  TriangleLog ours;
  shape->processAllTriangles(&ours, queryLow, queryHigh);
  TriangleLog theirs;
  // The box is shifted as well, so that both shapes are asked about the same piece of ground.
  oracle.processAllTriangles(&theirs, queryLow + shift, queryHigh + shift);

  using Key = std::array<long, 9>;
  // Makes triangles comparable across the two shapes: it removes the offset, rounds to thousandths
  // so float noise vanishes, and sorts the corners so that vertex order and winding do not matter.
  const auto key = [](const std::array<btVector3, 3>& triangle, const btVector3& offset) {
    std::array<std::array<long, 3>, 3> corners;
    for (size_t i = 0; i < 3; ++i) {
      const btVector3 p = triangle[i] - offset;
      corners[i] = {std::lround(p.x() * 1000), std::lround(p.y() * 1000), std::lround(p.z() * 1000)};
    }
    std::sort(corners.begin(), corners.end());
    Key flat;
    for (size_t i = 0; i < 9; ++i) flat[i] = corners[i / 3][i % 3];
    return flat;
  };
  std::set<Key> bullet;
  // Subtracting the shift brings the oracle's vertices back to grid space; the grid's own
  // triangles need no offset.
  for (const auto& triangle : theirs.triangles) bullet.insert(key(triangle, shift));
  // Guards against a loop that compares nothing. The 3 by 5 cells wholly inside the query box
  // alone account for 30 triangles.
  ASSERT_GT(ours.triangles.size(), 20u);
  for (const auto& triangle : ours.triangles) {
    // Cells Bullet's own range covers.
    const float x = std::min({triangle[0].x(), triangle[1].x(), triangle[2].x()});
    const float z = std::min({triangle[0].z(), triangle[1].z(), triangle[2].z()});
    // The widened range yields cells that stick out of the box, and Bullet need not report those.
    // Both halves of a cell span its full width, so the triangle's lowest x and z are the cell's
    // corner. For example, x = 14 is skipped because 14 + 2 exceeds 15.
    if (x < queryLow.x() || z < queryLow.z() || x + kCell > queryHigh.x() || z + kCell > queryHigh.z()) continue;
    EXPECT_EQ(bullet.count(key(triangle, btVector3(0, 0, 0))), 1u) << "cell at " << x << ", " << z;
  }
}

// Bullet's world ray walks the shape's triangles through its generic
// concave path; the shape's own ray walks the grid's cells.
TEST_F(TerrainShapeTest, TheFastRayAgreesWithBulletsRay) {
  test::TestMaterialTypes types;
  test::LoadTestMaterials(manager);
  const TestHeightGrid grid(33, 33, 2.0f, Sine);
  const std::unique_ptr<PhysicsWorld> world = manager.CreateWorld("");
  auto& bullet = static_cast<BulletWorld&>(*world);
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  btCollisionObject& terrain = bullet.Terrain()->Object();
  const auto& shape = static_cast<const HeightfieldTerrainShapeCommon&>(*terrain.getCollisionShape());

  struct Ray {
    btVector3 from;
    btVector3 to;
  };
  const Ray rays[] = {
      {btVector3(10.3f, 20, 12.7f), btVector3(10.3f, -20, 12.7f)},  // straight down, one cell
      {btVector3(3.1f, 8, 5.2f), btVector3(40.6f, -6, 51.9f)},    // slanting over many cells
      {btVector3(60.0f, 6, 2.5f), btVector3(2.5f, -7, 60.0f)},     // across the other diagonal
      {btVector3(20.5f, 3.5f, 30.5f), btVector3(21.5f, -3.5f, 31.5f)},
  };
  // Both walks get the same segment, so their fractions along it can be compared directly. The
  // material has no counterpart in Bullet's result and is compared with the manager's default
  // instead.
  for (const Ray& ray : rays) {
    btCollisionWorld::ClosestRayResultCallback generic(ray.from, ray.to);
    bullet.Dynamics().rayTest(ray.from, ray.to, generic);
    btVector3 normal;
    const ContactMaterial* material = nullptr;
    const float fraction = shape.RayTest(&terrain, ray.from, ray.to, normal, material);
    ASSERT_TRUE(generic.hasHit());
    ASSERT_GE(fraction, 0.0f);
    EXPECT_NEAR(fraction, generic.m_closestHitFraction, 1e-4f);
    // Turned upwards when it points down, so that the comparison depends on the plane of the
    // triangle and not on the side Bullet reports.
    const btVector3 up = generic.m_hitNormalWorld.y() < 0 ? -generic.m_hitNormalWorld : generic.m_hitNormalWorld;
    EXPECT_NEAR(normal.dot(up.normalized()), 1.0f, 1e-4f);
    EXPECT_EQ(material, DefaultContact(manager)) << "cells without a surface material take the default";
  }

  // Within 1/32 of the border, outside the rectangle, and without a body.
  btVector3 normal;
  const ContactMaterial* material = nullptr;
  // The start is 0.02 from the near border, less than 1/32 = 0.03125. The next ray ends 0.01 from
  // the far border, which lies at 32 * 2 = 64. Both count as misses, and a miss is -1.
  EXPECT_EQ(shape.RayTest(&terrain, btVector3(0.02f, 10, 5), btVector3(3, -10, 5), normal, material), -1.0f);
  EXPECT_EQ(shape.RayTest(&terrain, btVector3(5, 10, 5), btVector3(5, 10, 63.99f), normal, material), -1.0f);
  EXPECT_EQ(shape.RayTest(&terrain, btVector3(5, 10, 5), btVector3(5, 9, 5), normal, material), -1.0f)
      << "a ray that stops short";
  // A null object gives -2, which keeps it apart from the -1 of an ordinary miss; callers that
  // test for a hit have to treat both as negative.
  EXPECT_EQ(shape.RayTest(nullptr, btVector3(5, 10, 5), btVector3(5, -10, 5), normal, material), -2.0f);
}

TEST_F(TerrainShapeTest, CellsCarryTheirSurfaceMaterial) {
  test::TestMaterialTypes types;
  test::LoadTestMaterials(manager);
  ASSERT_NE(DefaultContact(manager), nullptr);
  PhysicsMaterial* const ice = manager.FindMaterial("material/ICE");
  ASSERT_NE(ice, nullptr);
  TestHeightGrid grid(9, 9, 1.0f, Plateau);
  // A null entry stands for a cell without a surface material of its own, which then takes the
  // default.
  grid.cellMaterial = [ice](int32_t x, int32_t) { return x >= 4 ? ice : nullptr; };
  const auto shape = Shape(grid);
  TriangleLog log;
  // Spans columns on both sides of the change, so the loop meets both materials. Cell 3 is the
  // first ice cell because its material is read at column 4.
  shape->processAllTriangles(&log, btVector3(1.5f, 4, 1.5f), btVector3(5.5f, 6, 2.5f));
  const ContactMaterial* const iceContact = &static_cast<BulletPhysicsMaterial*>(ice)->Contact();
  for (const TerrainTriangle& triangle : shape->Triangles()) {
    // A cell's material is the surface at (x + 1, z).
    const int32_t x = TerrainCellX(triangle.cellId);
    EXPECT_EQ(triangle.material, x + 1 >= 4 ? iceContact : DefaultContact(manager)) << x;
    EXPECT_EQ(shape->CellMaterial(triangle.cellId), triangle.material);
  }
  // Returns the reference from FindMaterial, after the last comparison that uses its contact
  // record.
  ice->Release();
}

// --- the terrain body ------------------------------------------------------------

class TerrainBodyTest : public testing::Test {
 protected:
  // The manager is declared before the world, so it is built first and destroyed last. The Bullet
  // reference is taken from the world and is valid for as long as the world lives.
  TerrainBodyTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)) {
    test::LoadTestMaterials(manager);
    world->SetOwner(&owner);
  }
  ~TerrainBodyTest() override {
    // Runs before the members are destroyed, so the controllers are taken off their entities while
    // the world and the manager still exist.
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
  }

  test::PlacedEntity& NewEntity(float x, float y, float z) {
    // Held by pointer so that an entity keeps its address when the vector grows; the tests and the
    // physics bodies refer to entities by address.
    entities.push_back(std::make_unique<test::PlacedEntity>());
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, y, z);
    entities.back()->SetWorldTransform(at);
    return *entities.back();
  }

  test::TestMaterialTypes types;
  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  BulletWorld& bullet;
  test::TestWorld owner;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
};

TEST_F(TerrainBodyTest, TheLandscapeBodyIsAStaticSleepingObjectOnItsOwnLayer) {
  const TestHeightGrid grid(17, 9, 4.0f, Ramp);
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  const btCollisionObject& object = bullet.Terrain()->Object();
  // In Bullet's flags 0x21 is a static object (1) that debug drawing skips (32). Group 2 below is
  // Bullet's static filter, and mask -3 has every bit but that one, so static objects do not pair
  // with each other.
  EXPECT_EQ(object.getCollisionFlags(), 0x21);
  EXPECT_EQ(object.getActivationState(), ISLAND_SLEEPING);
  EXPECT_EQ(object.getBroadphaseHandle()->m_collisionFilterGroup, 2);
  EXPECT_EQ(object.getBroadphaseHandle()->m_collisionFilterMask, -3);
  EXPECT_EQ(RecordOf(&object)->layerMask, 0x4000u);
  const auto& shape = static_cast<const HeightfieldTerrainShapeCommon&>(*object.getCollisionShape());
  EXPECT_STREQ(shape.getName(), "QW_HEIGHTFIELD");
  EXPECT_FLOAT_EQ(shape.getMargin(), 0.0125f);
  PhysicsMaterial* const first = manager.MaterialOfType(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shape.Material(), &static_cast<BulletPhysicsMaterial*>(first)->Contact());
  // The box: the grid widened by 10,000 cells, the samples' range a metre
  // wider, in metres.
  btVector3 low;
  btVector3 high;
  object.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
  // 10,000 cells of 4 m give the 40,000. Heights run from 0 to 0.5 * 16 = 8, which a metre on both
  // ends turns into -1 to 9.
  EXPECT_FLOAT_EQ(low.x(), -40000.0f);
  EXPECT_FLOAT_EQ(high.z(), 8 * 4.0f + 40000.0f);
  EXPECT_FLOAT_EQ(low.y(), -1.0f);
  EXPECT_FLOAT_EQ(high.y(), 9.0f);
  shape.GetAabbScaled(btTransform::getIdentity(), low, high, 2.0f);
  // The plain box is 10 high, and the scale of 2 doubles that extent.
  EXPECT_FLOAT_EQ(high.y() - low.y(), 20.0f);
}

TEST_F(TerrainBodyTest, WithoutTheFirstMaterialTypeThereIsNoTerrainBodyAndTheRefusalSaysWhy) {
  struct Case {
    const char* label;
    const char* fileName;  // null: nothing is loaded
    const char* text;
    std::vector<std::string> fragments;
  };
  // The second file loads without error but defines only GRASS. The body is refused all the same,
  // and the text must name both the missing type and the file that was read.
  const Case cases[] = {
      {"nothing loaded", nullptr, "", {"MATERIAL_DEFAULT", "no physics materials are loaded"}},
      {"a file without the first type",
       "physics/materials.xml",
       "<meq>\n<rbmaterial name=\"material/GRASS\" friction=\"0.7\" restitution=\"0.1\" type=\"GRASS\" />\n</meq>\n",
       {"MATERIAL_DEFAULT", "physics/materials.xml"}},
  };
  const TestHeightGrid grid(9, 9, 1.0f, Ramp);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BulletManager bare;
    if (each.fileName != nullptr) {
      ASSERT_TRUE(bare.LoadMaterialsFromText(each.fileName, each.text));
    }
    const std::unique_ptr<PhysicsWorld> empty = bare.CreateWorld("");
    EXPECT_FALSE(empty->AddLandscape(grid, nullptr));
    EXPECT_EQ(static_cast<BulletWorld&>(*empty).Terrain(), nullptr);
    const std::string refusal = empty->TerrainBodyRefusal();
    for (const std::string& fragment : each.fragments) EXPECT_NE(refusal.find(fragment), std::string::npos) << refusal;
  }
}

TEST_F(TerrainBodyTest, AMadeBodyOrAGridWithoutHeightsLeavesNoRefusal) {
  BulletManager bare;
  const std::unique_ptr<PhysicsWorld> refused = bare.CreateWorld("");
  const TestHeightGrid grid(9, 9, 1.0f, Ramp);
  ASSERT_FALSE(refused->AddLandscape(grid, nullptr));
  ASSERT_FALSE(refused->TerrainBodyRefusal().empty());
  // A landscape not yet given heights has no ground to refuse.
  const TestHeightGrid noHeights(0, 0, 1.0f, Ramp);
  // The result is false here as well, so the return value alone cannot tell a refusal from an
  // empty landscape. The text can: this call clears the one left by the call before.
  EXPECT_FALSE(refused->AddLandscape(noHeights, nullptr));
  EXPECT_EQ(refused->TerrainBodyRefusal(), "");
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  EXPECT_EQ(world->TerrainBodyRefusal(), "");
}

TEST_F(TerrainBodyTest, ABoxDroppedOnTheRampRestsOnIt) {
  const TestHeightGrid grid(33, 33, 2.0f, Ramp);
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(1, 1, 1));
  test::PlacedEntity& entity = NewEntity(20.5f, 12.0f, 30.0f);
  GeometryElement element;
  element.shape = box;
  auto* const body =
      static_cast<BulletDynamicController*>(world->CreateDynamicBody(&entity, &element, 1, Vector3(), 1.0f));
  ASSERT_NE(body, nullptr);
  // Steps for at most 20 seconds of simulated time and stops early once Bullet puts the body to
  // sleep.
  for (int frame = 0; frame < 600 && body->Body().isActive(); ++frame) world->Advance(1.0f / 30.0f);
  // The ramp climbs 0.25 m a metre: the box lies on it near where it fell.
  const Vector3 at = entity.GetTransform().position;
  // Uses the place where the box ended, not where it was dropped, since it may slide or tumble.
  // Lying flat, its centre is about 0.5 * sqrt(1.0625) = 0.52 above the ramp, well under the limit
  // of 1.
  const float ground = 0.25f * at.x;
  EXPECT_FALSE(body->Body().isActive()) << "it came to rest";
  EXPECT_GT(at.y, ground) << "above the ramp";
  EXPECT_LT(at.y, ground + 1.0f) << "on it";
  EXPECT_NEAR(at.z, 30.0f, 1.0f);
  // The body uses the shape, so it is removed before the shape is destroyed.
  entity.SetPhysicsController(nullptr);
  manager.DestroyShape(box);
}

// World rays meet the terrain through its own cell walk and still find a
// body in front of it first.
TEST_F(TerrainBodyTest, WorldRaysMeetTheTerrainAndTheBodiesBeforeIt) {
  const TestHeightGrid grid(33, 33, 2.0f, Ramp);
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(1, 1, 1));
  test::PlacedEntity& entity = NewEntity(30.0f, 20.0f, 30.0f);
  GeometryElement element;
  element.shape = box;
  PhysicsController* const body = world->CreateStaticBody(&entity, &element, 1);
  ASSERT_NE(body, nullptr);
  PhysicsRayHit hit;
  // The ray is cast through the box's controller but searches the whole world: this one finds the
  // terrain, and the next one finds the box itself.
  ASSERT_TRUE(body->RayCast(Vector3(10.5f, 30, 12.5f), Vector3(10.5f, -30, 12.5f), hit));
  EXPECT_NEAR(hit.point.y, 0.25f * 10.5f, 1e-3f) << "on the ramp";
  // The landscape was added without an entity, so a terrain hit has none to report.
  EXPECT_EQ(hit.entity, nullptr);
  // The ramp's normal is (-0.25, 1, 0) brought to length 1, which makes its x about -0.243.
  EXPECT_NEAR(hit.normal.x, -0.25f / std::sqrt(1.0f + 0.0625f), 1e-3f);
  ASSERT_TRUE(body->RayCast(Vector3(30, 30, 30), Vector3(30, -30, 30), hit));
  EXPECT_EQ(hit.entity, &entity) << "the box stands above the ramp";
  // The box is 1 m high around y = 20, so its top is at 20.5, far above the ramp's 7.5 at x = 30.
  EXPECT_NEAR(hit.point.y, 20.5f, 1e-3f);
  entity.SetPhysicsController(nullptr);
  manager.DestroyShape(box);
}

TEST_F(TerrainBodyTest, AnotherGridReplacesTheTerrainBody) {
  const TestHeightGrid first(9, 9, 1.0f, Ramp);
  const TestHeightGrid second(17, 5, 1.0f, Plateau);
  ASSERT_TRUE(world->AddLandscape(first, nullptr));
  ASSERT_TRUE(world->AddLandscape(second, nullptr));
  // The first body must leave the Bullet world when the second arrives; otherwise two terrains
  // would collide at once.
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 1);
  const auto& shape = static_cast<const HeightfieldTerrainShapeCommon&>(*bullet.Terrain()->Object().getCollisionShape());
  EXPECT_EQ(shape.GridWidth(), 17);
  EXPECT_EQ(shape.GridLength(), 5);
  world->RemoveTerrain();
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 0);
  EXPECT_EQ(bullet.Terrain(), nullptr);
}

TEST_F(TerrainBodyTest, AGridReplacedDuringTheStepLeavesAfterIt) {
  const TestHeightGrid first(9, 9, 1.0f, Ramp);
  const TestHeightGrid second(9, 9, 1.0f, Plateau);
  ASSERT_TRUE(world->AddLandscape(first, nullptr));
  // Something to step: a sleeping world steps nothing but still calls the
  // simulate listeners.
  struct Replacer final : test::PlacedEntity {
    void EOnSimulate(Entity*, float) override {
      // Swaps the terrain from inside the simulation step, where the old body may still be in use.
      // The flag stops further swaps once one succeeded and lets a failed one be tried again.
      if (!done) done = world->AddLandscape(*grid, nullptr);
    }
    PhysicsWorld* world = nullptr;
    const TestHeightGrid* grid = nullptr;
    bool done = false;
  };
  auto replacer = std::make_unique<Replacer>();
  replacer->world = world.get();
  replacer->grid = &second;
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(1, 1, 1));
  GeometryElement element;
  element.shape = box;
  Matrix4 at = kIdentityMatrix4;
  at.position = Vector3(4, 9, 4);
  replacer->SetWorldTransform(at);
  // The entity is called during simulation only if its mask asks for this event.
  replacer->SetEventMask(EntityEvents::kSimulate);
  ASSERT_NE(world->CreateDynamicBody(replacer.get(), &element, 1, Vector3(), 1.0f), nullptr);
  world->Advance(1.0f / 30.0f);
  EXPECT_TRUE(replacer->done);
  // Counted after Advance has returned, by which time the replaced terrain has to be gone.
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 2) << "the box and one terrain";
  // This entity is not in the fixture's list, so its controller has to be cleared here, before the
  // shape and the entity go.
  replacer->SetPhysicsController(nullptr);
  manager.DestroyShape(box);
}

// --- the terrain entity's body ----------------------------------------------------

class TestTerrainGrid final : public TerrainEntityGrid {
 public:
  TestTerrainGrid() : samples(static_cast<size_t>(kSize * kSize)) {
    for (int32_t z = 0; z < kSize; ++z) {
      // Heights are stored around 32768 in steps of 0.01 m, so column x stands at (100 * x) * 0.01
      // = x metres. With 2 m cells that is half a metre per metre.
      for (int32_t x = 0; x < kSize; ++x) samples[static_cast<size_t>(z * kSize + x)] = static_cast<uint16_t>(32768 + 100 * x);
    }
  }
  static constexpr int32_t kSize = 9;
  int32_t GridWidth() const override { return kSize; }
  int32_t GridLength() const override { return kSize; }
  const uint16_t* HeightSamples() const override { return samples.data(); }
  // A shift of 2 makes blocks of four cells, and the 9 samples a side fall into three blocks.
  int32_t BlockShift() const override { return 2; }
  int32_t BlockCountX() const override { return 3; }
  int32_t BlockCountZ() const override { return 3; }
  // In stored steps without the 32768 offset. It includes the sample on the border shared with the
  // next block, so block 0 gives 400, or 4 m; the last block is limited to column 8.
  int32_t BlockMaxHeight(int32_t bx, int32_t) const override { return 100 * std::min(4 * bx + 4, kSize - 1); }
  // The material type sits in the top byte: 3 from column 4 on, 0 before it.
  uint32_t MaterialValue(int32_t x, int32_t) const override { return x >= 4 ? 3u << 24 : 0u; }
  float CellSize() const override { return 2.0f; }
  float HeightFactor() const override { return 0.01f; }
  float MinHeight() const override { return 0.0f; }
  float MaxHeight() const override { return 800.0f; }
  LandscapeRectangle Rectangle() const override { return {0, 16, 0, 16}; }
  void WorldBox(Vector3& minimum, Vector3& maximum) const override {
    minimum = Vector3(0, 0, 0);
    maximum = Vector3(16, 8, 16);
  }
  // The ray methods report no hit; this grid serves tests of triangles, boxes and materials.
  bool WalkRay(const Vector3&, const Vector3&, LandscapeRayHit&) const override { return false; }
  bool RayTestCell(int32_t, int32_t, const Vector3&, const Vector3&, float, LandscapeRayHit&) const override {
    return false;
  }
  std::vector<uint16_t> samples;
};

// The log sink is a plain function and the grid source a lambda without captures, so both reach
// the test's locals through these pointers. They are reset to null when the test is done with
// them.
TestTerrainGrid* gTerrainGrid = nullptr;
std::vector<std::string>* gTerrainLines = nullptr;

void CaptureTerrainLine(uint32_t, uint32_t, const char* text) {
  if (gTerrainLines != nullptr) gTerrainLines->emplace_back(text);
}

TEST_F(TerrainBodyTest, TerrainEntitiesHaveABodyOnlyOnceTheirGridsArePresent) {
  std::vector<std::string> lines;
  gTerrainLines = &lines;
  const EngineLogSink previous = SetEngineLogSink(CaptureTerrainLine);
  test::PlacedEntity& terrain = NewEntity(100, 0, 100);
  // No grid source is installed yet, so both calls fail, and together they write a single log
  // line.
  EXPECT_FALSE(world->AddTerrain(&terrain, 0x10));
  EXPECT_FALSE(world->AddTerrain(&terrain, 0x10));
  // Restores the earlier sink before the expectation and before the captured lines go out of
  // scope.
  SetEngineLogSink(previous);
  gTerrainLines = nullptr;
  EXPECT_EQ(lines.size(), 1u) << "one report line on first use";

  TestTerrainGrid grid;
  gTerrainGrid = &grid;
  InstallTerrainEntityGridSource([](Entity&) -> TerrainEntityGrid* { return gTerrainGrid; });
  ASSERT_TRUE(world->AddTerrain(&terrain, 0x10));
  const btCollisionObject& object = bullet.Terrain()->Object();
  EXPECT_EQ(object.getCollisionFlags(), 1);
  EXPECT_EQ(RecordOf(&object)->layerMask, 0x10u);
  EXPECT_EQ(RecordOf(&object)->entity, &terrain);
  const auto& shape = static_cast<const HeightfieldTerrainShapeCommon&>(*object.getCollisionShape());
  EXPECT_STREQ(shape.getName(), "ZRN_HEIGHTFIELD");

  // Heights climb 1 m a cell along x; the body's box holds every triangle.
  TriangleLog log;
  shape.processAllTriangles(&log, btVector3(-1, -1, -1), btVector3(17, 9, 17));
  // The box reaches 1 m past the grid on both sides, yet just the 8 by 8 real cells answer: cells
  // outside give nothing here, unlike the landscape shape, which repeats its edge heights.
  ASSERT_EQ(log.triangles.size(), 2u * 8 * 8);
  btVector3 low;
  btVector3 high;
  shape.getAabb(btTransform::getIdentity(), low, high);
  for (const auto& triangle : log.triangles) {
    for (const btVector3& vertex : triangle) {
      // The shape is queried directly, so the vertices are in its own space and start at 0
      // although the entity stands at x = 100.
      EXPECT_FLOAT_EQ(vertex.y(), vertex.x() * 0.5f);
      EXPECT_GE(vertex.y(), low.y());
      EXPECT_LE(vertex.y(), high.y());
    }
  }
  // Cells from x + 1 = 4 on are of the fourth material type.
  PhysicsMaterial* const ice = manager.MaterialOfType(3);
  ASSERT_NE(ice, nullptr);
  // The material is read at column x + 1: cell 3 looks at column 4 and gets type 3, while cell 2
  // looks at column 3, finds type 0 and shares the shape's own material.
  EXPECT_EQ(shape.CellMaterial(TerrainCellId(3, 0)), &static_cast<BulletPhysicsMaterial*>(ice)->Contact());
  EXPECT_EQ(shape.CellMaterial(TerrainCellId(2, 0)), shape.Material());
  // The block maxima reject a box above the blocks it covers.
  TriangleLog above;
  // The box starts at 4.2 m, above the 4 m maximum of block 0, so it can be rejected without
  // looking at single cells.
  shape.processAllTriangles(&above, btVector3(0, 4.2f, 0), btVector3(3, 5, 3));
  EXPECT_TRUE(above.triangles.empty());
  // Taken out again so that later tests do not reach a grid that no longer exists.
  InstallTerrainEntityGridSource(nullptr);
  gTerrainGrid = nullptr;
}

}  // namespace
}  // namespace zrn

// A terrain entity in the physics world: Bullet's ray through the world
// and the terrain's own ray test meet the ground at the same world point, a
// box comes to rest on it at the terrain's height, and rays take the
// physics material of the surface flags' top byte.

#include "materials/terrain/terrain_entity.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/zrn/resource_name_ref.h"
#include "materials/material.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/physics_material.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/physics_materials.h"

namespace zrn {
namespace {

// 4 x 4 tiles of 4 cells, 2 m a cell, a centimetre a raw unit, placed with
// its first sample at (100, -300, 50).
std::unique_ptr<Terrain> Hills(bool flat) {
  TerrainDesc desc;
  // Neighbouring tiles share their border samples, so 4 tiles of 4 cells need 4 * 4 + 1 = 17
  // samples a side, and a tile of 4 cells has 5.
  desc.samplesX = desc.samplesZ = 17;
  desc.samplesPerTile = 5;
  desc.cellSize = 2;
  desc.heightScale = 0.01f;
  desc.origin = Vector3(100, -300, 50);
  for (int32_t z = 0; z < 17; ++z) {
    for (int32_t x = 0; x < 17; ++x) {
      // The wave stays within 600 raw units of 33000, well inside 16 bits, so the cast below
      // cannot wrap. In the world the ground lies between 24 m and 36 m, and at 30 m when flat.
      const float wave = flat ? 0 : 600 * std::sin(0.7f * x) * std::cos(0.45f * z);
      desc.samples.push_back(static_cast<uint16_t>(33000 + wave));
    }
  }
  return Terrain::Build(std::move(desc));
}

// The member order matters: the manager is built before the world it creates, and the world before
// the reference taken from it. Destruction runs the other way, so the boxes and the terrain entity
// go before the world does.
class TerrainEntityTest : public testing::Test {
 protected:
  TerrainEntityTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)) {
    test::LoadTestMaterials(manager);
    world->SetOwner(&owner);
    InstallTerrainEntities();
  }
  // This body runs before any member is destroyed, so the entities let go of their controllers
  // while the world still exists. The terrain may be null when a test ended before making one.
  ~TerrainEntityTest() override {
    for (auto& entity : boxes) entity->SetPhysicsController(nullptr);
    if (terrain) terrain->SetPhysicsController(nullptr);
    world->RemoveTerrain();
    InstallTerrainEntityGridSource(nullptr);
  }
  // The world gets a plain pointer and the fixture keeps the ownership. A failed assertion here
  // leaves this helper alone; the calling test carries on.
  void Add(bool flat) {
    terrain = std::make_unique<TerrainEntity>(Hills(flat));
    ASSERT_TRUE(world->AddTerrain(terrain.get(), -1)) << world->TerrainBodyRefusal();
  }

  test::TestMaterialTypes types;
  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  BulletWorld& bullet;
  test::TestWorld owner;
  std::unique_ptr<TerrainEntity> terrain;
  std::vector<std::unique_ptr<test::PlacedEntity>> boxes;
};

TEST_F(TerrainEntityTest, BulletsRayAndTheTerrainsRayMeetTheGroundAtOnePoint) {
  Add(false);
  const Terrain& ground = terrain->GetTerrain();
  struct Ray {
    Vector3 from;
    Vector3 to;
  } const rays[] = {
      {{105.3f, 100, 60.7f}, {105.3f, -400, 60.7f}},  // straight down
      {{103.1f, 60, 55.2f}, {128.6f, -20, 79.9f}},    // slanting over many cells
      {{129.0f, 40, 52.5f}, {102.5f, 0, 80.0f}},      // across the other diagonal
  };
  for (const Ray& ray : rays) {
    const btVector3 from(ray.from.x, ray.from.y, ray.from.z);
    const btVector3 to(ray.to.x, ray.to.y, ray.to.z);
    btCollisionWorld::ClosestRayResultCallback physics(from, to);
    bullet.Dynamics().rayTest(from, to, physics);
    ASSERT_TRUE(physics.hasHit());
    // The hit is a fraction of the ray, 0 at its start and 1 at its end, so interpolating gives
    // the world point to compare.
    const btVector3 bulletPoint = from.lerp(to, physics.m_closestHitFraction);

    // The terrain's ray test works in cells along x and z and in raw units of height. The first
    // ray starts at x = (105.3 - 100) / 2 = 2.65 and height (100 + 300) / 0.01 = 40000.
    const Vector3 start = ground.ToCell(ray.from);
    const Vector3 end = ground.ToCell(ray.to);
    TerrainHit hit;
    ASSERT_TRUE(ground.RayCast(start, end, end.x - start.x, end.z - start.z, hit, true));
    const Vector3 ours = ground.ToWorld(Vector3(hit.x, hit.height, hit.z));
    // A millimetre is a tenth of a raw height unit, so an error of one raw step would show.
    EXPECT_NEAR(ours.x, bulletPoint.x(), 1e-3f);
    EXPECT_NEAR(ours.y, bulletPoint.y(), 1e-3f);
    EXPECT_NEAR(ours.z, bulletPoint.z(), 1e-3f);
  }
}

TEST_F(TerrainEntityTest, ABoxComesToRestOnTheGroundAtTheTerrainsHeight) {
  Add(true);
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(1, 1, 1));  // a metre a side
  boxes.push_back(std::make_unique<test::PlacedEntity>());
  Matrix4 at = kIdentityMatrix4;
  // The box's underside starts at 32.5 m, 2.5 m above the flat ground, so it has to fall before it
  // rests.
  at.position = Vector3(115, 33, 65);
  boxes.back()->SetWorldTransform(at);
  GeometryElement element;
  element.shape = box;
  ASSERT_NE(world->CreateDynamicBody(boxes.back().get(), &element, 1, Vector3(), 1.0f), nullptr);
  // 240 steps of a sixtieth make four seconds, time for the fall and for the box to settle.
  for (int frame = 0; frame < 240; ++frame) world->Advance(1.0f / 60.0f);
  // The ground: -300 + 33000 raw centimetres.
  EXPECT_NEAR(boxes.back()->GetTransform().position.y, 30.0f + 0.5f, 0.06f);
  // The shape goes last: the entity first lets go of its controller, so that no body is left using
  // a destroyed shape.
  boxes.back()->SetPhysicsController(nullptr);
  boxes.clear();
  manager.DestroyShape(box);
}

TEST_F(TerrainEntityTest, ARayTakesThePhysicsMaterialOfTheSurfaceFlagsTopByte) {
  // The terrain is built here and not through Add, because its tile gets the material before the
  // entity takes the terrain over.
  auto made = Hills(true);
  Material* const ice = new Material(nullptr, ResourceName::FromName("ice_layer"));
  ice->SetSurfaceFlags(3u << 24 | 0x20);
  made->TileAt(1, 1)->SetLayerMaterial(0, ice);
  // The tile holds its own reference, so the test gives back the one it got from creating the
  // material.
  ice->Release();
  terrain = std::make_unique<TerrainEntity>(std::move(made));
  ASSERT_TRUE(world->AddTerrain(terrain.get(), -1));
  const btCollisionObject& object = bullet.Terrain()->Object();
  const auto& shape =
      static_cast<const HeightfieldTerrainShapeCommon&>(*object.getCollisionShape());
  const Vector3 base = terrain->GetTransform().position;
  // The shape's ray test takes points relative to the entity's position, so world points are
  // shifted by it first.
  const auto local = [&](float x, float y, float z) {
    return btVector3(x - base.x, y - base.y, z - base.z);
  };
  btVector3 normal;
  const ContactMaterial* material = nullptr;
  // Tile (1, 1) spans 8 m to 16 m from the first sample on both axes.
  ASSERT_GE(shape.RayTest(&object, local(112, 40, 62), local(112, 20, 62), normal, material), 0.0f);
  PhysicsMaterial* const iceType = manager.MaterialOfType(3);
  ASSERT_NE(iceType, nullptr);
  // The addresses are compared: the ray must return the type's own contact material, not an equal
  // copy.
  EXPECT_EQ(material, &static_cast<BulletPhysicsMaterial*>(iceType)->Contact());
  EXPECT_NEAR(normal.y(), 1.0f, 1e-4f);
  // This point is 4 m from the first sample on both axes, in tile (0, 0), which has no layer.
  ASSERT_GE(shape.RayTest(&object, local(104, 40, 54), local(104, 20, 54), normal, material), 0.0f);
  EXPECT_NE(material, &static_cast<BulletPhysicsMaterial*>(iceType)->Contact())
      << "a tile without it";
}

}  // namespace
}  // namespace zrn

// The terrain and mesh shapes beside Bullet's own, on the same data:
//  - BM_TerrainStep: one frame (1/30 s, substeps of 0.025 s) of 1,000 boxes
//    kept awake on a 1024 x 1024 height grid in a plain dynamics world,
//    with the terrain as the engine's landscape shape or as Bullet's
//    btHeightfieldTerrainShape over the same floats;
//  - BM_TerrainRays: 10,000 vertical rays, the landscape shape's own ray
//    beside Bullet's world ray over its height field;
//  - BM_MeshTree: building the bounding-volume tree of a 50,000-triangle
//    mesh, the engine's mesh shape beside btBvhTriangleMeshShape over a
//    btTriangleIndexVertexArray of the same arrays.
// The ratio of each pair is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "tests/src/physics/support/test_height_grid.h"

namespace zrn {
namespace {

// One height function, Hills, feeds everything: the grid is sampled from it, both terrain shapes
// read that grid, the boxes are dropped just above it and the mesh is a scaled-down patch of it.
// OurShape and BulletShape give their shapes equal scaling and margin, and BulletShape also
// reports the offset that lines the two up. The step benchmarks hand a shape to TerrainScene,
// which owns it and settles the boxes before timing begins. Random positions come from fixed
// seeds, so both sides of a pair get the same boxes and rays. The grid, the manager and the mesh
// are function statics, made on first use and then shared.
constexpr int32_t kGrid = 1024;
constexpr float kCell = 2.0f;
constexpr int kTerrainBoxes = 1000;
constexpr int kRays = 10000;
constexpr float kTerrainFrame = 1.0f / 30.0f;

// Takes grid indices, not world positions: a point at x = 400 is index 200 with cells of 2.
// Heights stay within -4 and 4.
float Hills(int32_t x, int32_t z) {
  return 4.0f * std::sin(0.05f * static_cast<float>(x)) * std::cos(0.03f * static_cast<float>(z));
}

// Static because Bullet's height field keeps a pointer to the samples instead of copying them, so
// the grid has to outlive the shapes.
const test::TestHeightGrid& Grid() {
  static const test::TestHeightGrid grid(kGrid, kGrid, kCell, Hills);
  return grid;
}

BulletManager& Manager() {
  static BulletManager manager;
  return manager;
}

// A plain dynamics world over a terrain shape with boxes kept awake on it;
// Bullet's height field is centred on its box, ours starts at the origin.
class TerrainScene {
 public:
  // Takes over the shape, which is declared first and so freed last, after the world and the
  // object using it.
  TerrainScene(std::unique_ptr<btCollisionShape> terrain, const btVector3& offset)
      : terrainShape_(std::move(terrain)),
        dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
    world_.setGravity(btVector3(0, -9.8f, 0));
    terrain_.setCollisionShape(terrainShape_.get());
    // Set before the object is added, since the broadphase box is worked out from the transform at
    // that moment.
    terrain_.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), offset));
    terrain_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&terrain_, btBroadphaseProxy::StaticFilter, ~btBroadphaseProxy::StaticFilter);
    std::mt19937 random(11);
    // Keeps the boxes well inside the terrain, which runs from 0 to 1023 * 2 = 2046 on each side.
    std::uniform_real_distribution<float> spread(400.0f, 1600.0f);
    for (int i = 0; i < kTerrainBoxes; ++i) {
      const float x = spread(random);
      const float z = spread(random);
      // The cast rounds down to the cell's lower corner: x = 401.5 reads index 200. The centre
      // goes 1 above that sample, so the box's underside starts 0.5 above it, while the hills rise
      // by at most about 0.32 across one cell.
      const float ground = Hills(static_cast<int32_t>(x / kCell), static_cast<int32_t>(z / kCell));
      btVector3 inertia;
      box_.calculateLocalInertia(1.0f, inertia);
      // Without a motion state Bullet takes the starting place from m_startWorldTransform, which
      // is why that is filled in next.
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box_, inertia);
      info.m_startWorldTransform.setOrigin(btVector3(x, ground + 1.0f, z));
      bodies_.push_back(std::make_unique<btRigidBody>(info));
      // Sleeping bodies would drop out of the step and make the measured load shrink over time.
      bodies_.back()->setActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(bodies_.back().get());
    }
    // Lets the boxes fall and come to rest in the constructor, which the benchmarks run before
    // their timed loop.
    for (int frame = 0; frame < 30; ++frame) world_.stepSimulation(kTerrainFrame, 10, 0.025f);
  }
  // The bodies and the terrain object are declared after the world and freed before it, so they
  // have to leave it first.
  ~TerrainScene() {
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
    world_.removeCollisionObject(&terrain_);
  }
  void Step() { world_.stepSimulation(kTerrainFrame, 10, 0.025f); }
  btCollisionWorld& World() { return world_; }
  btCollisionObject& Terrain() { return terrain_; }

 private:
  std::unique_ptr<btCollisionShape> terrainShape_;
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btCollisionObject terrain_;
  btBoxShape box_{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

std::unique_ptr<btCollisionShape> OurShape() {
  auto shape = std::make_unique<HeightfieldTerrainShape>(Grid(), Manager());
  // The samples sit one unit apart, so x and z are stretched to the cell size; heights are used as
  // they are.
  shape->setLocalScaling(btVector3(kCell, 1.0f, kCell));
  shape->setMargin(0.0125f);
  return shape;
}

// Bullet's field over the same floats, with the offset that puts its
// centred grid where ours lies.
std::unique_ptr<btCollisionShape> BulletShape(btVector3& offset) {
  // Starting from 0 means the range always includes 0, even if the samples did not.
  float low = 0.0f;
  float high = 0.0f;
  for (int32_t i = 0; i < kGrid * kGrid; ++i) {
    low = std::min(low, Grid().HeightSamples()[i]);
    high = std::max(high, Grid().HeightSamples()[i]);
  }
  auto shape = std::make_unique<btHeightfieldTerrainShape>(kGrid, kGrid, Grid().HeightSamples(), low, high, 1, false);
  shape->setLocalScaling(btVector3(kCell, 1.0f, kCell));
  shape->setMargin(0.0125f);
  // Half the width between the first and last sample: 1023 * 2 * 0.5 = 1023.
  const float half = static_cast<float>(kGrid - 1) * kCell * 0.5f;
  // Bullet also centres the field vertically on the middle of its height range. With low -3 and
  // high 4 it has to be lifted by 0.5 to put the samples back at their own heights.
  offset = btVector3(half, (low + high) * 0.5f, half);
  return shape;
}

void BM_TerrainStep_Ours(benchmark::State& state) {
  TerrainScene scene(OurShape(), btVector3(0, 0, 0));
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_TerrainStep_Ours)->Unit(benchmark::kMillisecond);

void BM_TerrainStep_Bullet(benchmark::State& state) {
  btVector3 offset;
  // Made in its own statement because it fills offset; as an argument beside offset it could be
  // evaluated after offset was read.
  std::unique_ptr<btCollisionShape> shape = BulletShape(offset);
  TerrainScene scene(std::move(shape), offset);
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_TerrainStep_Bullet)->Unit(benchmark::kMillisecond);

std::vector<btVector3> RayPoints() {
  std::mt19937 random(5);
  // Within the terrain's 0 to 2046, so each ray passes over the grid.
  std::uniform_real_distribution<float> spread(10.0f, 2000.0f);
  std::vector<btVector3> points;
  for (int i = 0; i < kRays; ++i) points.emplace_back(spread(random), 0.0f, spread(random));
  return points;
}

void BM_TerrainRays_Ours(benchmark::State& state) {
  const std::unique_ptr<btCollisionShape> shape = OurShape();
  btCollisionObject object;
  object.setCollisionShape(shape.get());
  const auto& terrain = static_cast<const HeightfieldTerrainShapeCommon&>(*shape);
  const std::vector<btVector3> points = RayPoints();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const btVector3& p : points) {
      btVector3 normal;
      const ContactMaterial* material = nullptr;
      // From 20 above to 20 below zero, which spans the whole height range of the hills. Summing
      // the results and keeping the sum stops the compiler from dropping the calls.
      sum += terrain.RayTest(&object, p + btVector3(0, 20, 0), p - btVector3(0, 20, 0), normal, material);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TerrainRays_Ours)->Unit(benchmark::kMillisecond);

void BM_TerrainRays_Bullet(benchmark::State& state) {
  btVector3 offset;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  // A collision world without a solver is enough for rays. It is declared after the parts it
  // points to, so it is destroyed before them.
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  const std::unique_ptr<btCollisionShape> shape = BulletShape(offset);
  btCollisionObject object;
  object.setCollisionShape(shape.get());
  object.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), offset));
  world.addCollisionObject(&object);
  world.updateAabbs();
  const std::vector<btVector3> points = RayPoints();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const btVector3& p : points) {
      // A new callback per ray, because its hit fraction starts at 1 and only shrinks; a reused
      // one would cut later rays short. Ground at height 4 gives (20 - 4) / 40 = 0.4, and a miss
      // adds 1.
      btCollisionWorld::ClosestRayResultCallback closest(p + btVector3(0, 20, 0), p - btVector3(0, 20, 0));
      world.rayTest(closest.m_rayFromWorld, closest.m_rayToWorld, closest);
      sum += closest.m_closestHitFraction;
    }
    benchmark::DoNotOptimize(sum);
  }
  // The object and its shape are declared after the world and go first, so the object must be
  // taken out here.
  world.removeCollisionObject(&object);
}
BENCHMARK(BM_TerrainRays_Bullet)->Unit(benchmark::kMillisecond);

// 159 * 159 = 25,281 vertices fit 16-bit indices; a side above 256 would not.
constexpr int32_t kMeshSide = 159;  // 158 x 158 quads, 49,928 triangles

struct MeshArrays {
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
};

const MeshArrays& Mesh() {
  static const MeshArrays mesh = [] {
    MeshArrays made;
    for (int32_t z = 0; z < kMeshSide; ++z) {
      for (int32_t x = 0; x < kMeshSide; ++x) {
        made.vertices.insert(made.vertices.end(), {static_cast<float>(x) * 0.5f, Hills(x, z) * 0.1f,
                                                   static_cast<float>(z) * 0.5f});
      }
    }
    for (int32_t z = 0; z + 1 < kMeshSide; ++z) {
      for (int32_t x = 0; x + 1 < kMeshSide; ++x) {
        // Corners of one quad: a and b on this row, c and d on the next. For x = 1, z = 0 they are
        // 1, 2, 160 and 161, giving triangles (1, 160, 2) and (2, 160, 161), both wound to face
        // up.
        const auto a = static_cast<uint16_t>(z * kMeshSide + x);
        const auto b = static_cast<uint16_t>(a + 1);
        const auto c = static_cast<uint16_t>(a + kMeshSide);
        const auto d = static_cast<uint16_t>(c + 1);
        made.indices.insert(made.indices.end(), {a, c, b, b, c, d});
      }
    }
    return made;
  }();
  return mesh;
}

void BM_MeshTree_Ours(benchmark::State& state) {
  const MeshArrays& mesh = Mesh();
  for (auto _ : state) {
    // The constructor takes counts of vertices and of indices, not of floats or triangles, and the
    // storage is then filled in place.
    BulletTriangleMeshShape shape(static_cast<int32_t>(mesh.vertices.size() / 3),
                                  static_cast<int32_t>(mesh.indices.size()));
    std::copy(mesh.vertices.begin(), mesh.vertices.end(), shape.Vertices().begin());
    std::copy(mesh.indices.begin(), mesh.indices.end(), shape.Indices().begin());
    btVector3 low;
    btVector3 high;
    // The box is computed from the vertices, so it comes after the copies and before Finish, which
    // is given it.
    shape.ComputeBox(low, high);
    shape.Finish(low, high, true);
    benchmark::DoNotOptimize(shape.getOptimizedBvh());
  }
}
BENCHMARK(BM_MeshTree_Ours)->Unit(benchmark::kMillisecond);

void BM_MeshTree_Bullet(benchmark::State& state) {
  const MeshArrays& mesh = Mesh();
  for (auto _ : state) {
    // Copied inside the loop to match the copies on our side. Bullet's mesh only points at these
    // arrays, so they must outlive the shape.
    std::vector<float> vertices = mesh.vertices;
    std::vector<uint16_t> indices = mesh.indices;
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    // Strides are in bytes: 6 for a triangle of three indices here, 12 for a vertex below.
    part.m_triangleIndexStride = 3 * sizeof(uint16_t);
    part.m_numVertices = static_cast<int>(vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    btTriangleIndexVertexArray array;
    // The index type has to be named, as Bullet would otherwise read the 16-bit indices as 32-bit
    // ones.
    array.addIndexedMesh(part, PHY_SHORT);
    // The flags ask for a quantised tree and for building it in the constructor, so this line is
    // the work being timed.
    btBvhTriangleMeshShape shape(&array, true, true);
    benchmark::DoNotOptimize(shape.getOptimizedBvh());
  }
}
BENCHMARK(BM_MeshTree_Bullet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn

// The roadway box query of a 2,000-face roadway beside a linear scan of the
// same faces' boxes, and the first build of a house's collision shapes
// beside building the same Bullet shapes directly.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "models/lod_shape.h"
#include "models/roadway_faces.h"
#include "src/system/engine.h"
#include "tests/models/bullet_shape_maker.h"
#include "tools/model_builder/model_builder.h"

namespace collision_bench {

// The field order matters: the queries are filled by position as {x, z, x + 1, z + 1}.
struct Box {
  float minX, minZ, maxX, maxZ;
};

// Holds the same 2,000 faces twice, in the tree and in a plain array, so that both benchmarks
// search equal data with equal queries.
struct Roadway {
  RoadwayFaces tree;
  std::vector<RoadwayFace> faces;
  std::vector<Box> queries;

  Roadway() {
    // A fixed seed repeats the same faces and queries from run to run. The order of the draws
    // counts too: another draw in between changes everything after it.
    std::mt19937 random(2000);
    std::uniform_real_distribution<float> position(0.0f, 60.0f);
    std::uniform_real_distribution<float> size(0.3f, 2.5f);
    // Face boxes start at 0 or above and end by 60 + 2.5 = 62.5 on both axes, within the bounds
    // given here.
    tree.Reset(-0.1f, -0.1f, 63.0f);
    for (int32_t i = 0; i < 2000; ++i) {
      RoadwayFace face;
      face.minX = position(random);
      face.maxX = face.minX + size(random);
      face.minZ = position(random);
      face.maxZ = face.minZ + size(random);
      face.faceIndex = i;
      tree.Insert(face);
      faces.push_back(face);
    }
    for (int i = 0; i < 1024; ++i) {
      const float x = position(random);
      const float z = position(random);
      queries.push_back({x, z, x + 1.0f, z + 1.0f});
    }
  }
};

Roadway& TheRoadway() {
  static Roadway roadway;
  return roadway;
}

void BM_RoadwayFaces_BoxQuery(benchmark::State& state) {
  Roadway& roadway = TheRoadway();
  AutoArray<RoadwayFace> found;
  size_t next = 0;
  for (auto _ : state) {
    // The mask wraps the running index around the 1,024 queries: 1,024 & 1023 is 0. It works only
    // while their number is a power of two.
    const Box& box = roadway.queries[next++ & 1023];
    found.Resize(0);
    roadway.tree.Query(found, box.minX, box.minZ, box.maxX, box.maxZ);
    benchmark::DoNotOptimize(found.Size());
  }
}
BENCHMARK(BM_RoadwayFaces_BoxQuery);

void BM_RoadwayFacesPeer_LinearScan(benchmark::State& state) {
  Roadway& roadway = TheRoadway();
  AutoArray<RoadwayFace> found;
  size_t next = 0;
  for (auto _ : state) {
    const Box& box = roadway.queries[next++ & 1023];
    found.Resize(0);
    for (const RoadwayFace& face : roadway.faces) {
      // Boxes overlap when they do so on both axes. Touching counts: a face ending at x = 10 is
      // found by a box that starts at 10.
      if (face.minX <= box.maxX && face.maxX >= box.minX && face.minZ <= box.maxZ && face.maxZ >= box.minZ) {
        found.Add(face);
      }
    }
    benchmark::DoNotOptimize(found.Size());
  }
}
BENCHMARK(BM_RoadwayFacesPeer_LinearScan);

Ref<LODShape> House() {
  // Without the variable, the sample folder is looked for under the working directory.
  const char* const source = std::getenv("VORN_SOURCE_DIR");
  const std::string folder = std::string(source != nullptr ? source : ".") + "/data/sample/models";
  // An unreadable file leaves the text empty; callers test the returned Ref before they use it.
  std::ifstream in(folder + "/house_small.json");
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  return model_builder::BuildModel(text.str(), "structures\\house_small.p3d", error, folder);
}

void BM_CollisionShapes_HouseFirstBuild(benchmark::State& state) {
  const zrn::Engine engine(nullptr, "", 1 << 16);
  models_test::BulletShapeMaker maker;
  Ref<LODShape> house = House();
  if (!house) {
    state.SkipWithError("no house_small.json (VORN_SOURCE_DIR)");
    return;
  }
  Shape& geometry = *house->LevelShape(house->geometryLevel);
  for (auto _ : state) {
    int32_t count = 0;
    int32_t level = 0;
    benchmark::DoNotOptimize(house->GetCollisionShapes(count, 1, true, true, level));
    // Drops the shapes just made. Without this the next pass would find them on the geometry
    // level, and the benchmark would no longer time a first build.
    geometry.SetPhysicsGeometries(nullptr, 0);
  }
}
BENCHMARK(BM_CollisionShapes_HouseFirstBuild);

// The same seven boxes and floor mesh made straight from Bullet: the boxes
// from the components' extents, the mesh from arrays filled beforehand.
void BM_CollisionShapesPeer_DirectBullet(benchmark::State& state) {
  Ref<LODShape> house = House();
  if (!house) {
    state.SkipWithError("no house_small.json (VORN_SOURCE_DIR)");
    return;
  }
  const ConvexComponents& components = *house->geometryComponents;
  const Shape& roadway = *house->LevelShape(house->roadwayLevel);
  const FaceData& faces = *roadway.Faces();
  // Filled once, ahead of the timing; the loop only copies it.
  LevelMeshArrays arrays;
  for (const Vector3& p : roadway.Data()->positions) {
    arrays.positions.Add(p.x);
    arrays.positions.Add(p.y);
    arrays.positions.Add(p.z);
  }
  LevelMeshArrays::Part part;
  for (const int32_t offset : roadway.FaceOffsets()) {
    // Cuts each face into a fan around its first vertex: a quad gives (0, 1, 2) and (0, 2, 3). A
    // face of n vertices adds n - 2 triangles, one with fewer than three adds none.
    for (int32_t i = 2; i < faces.VertexCountAt(offset); ++i) {
      arrays.indices.Add(faces.VertexAt(offset, 0));
      arrays.indices.Add(faces.VertexAt(offset, i - 1));
      arrays.indices.Add(faces.VertexAt(offset, i));
      ++part.triangleCount;
    }
  }
  arrays.parts.Add(part);
  arrays.boundsMinimum = roadway.BoxMinimum();
  arrays.boundsMaximum = roadway.BoxMaximum();
  for (auto _ : state) {
    std::vector<CollisionShapePtr> shapes;
    // One slot for each component and one for the floor mesh, so the vector doesn't grow while it
    // is filled.
    shapes.reserve(components.Size() + 1);
    for (int32_t i = 0; i < components.Size(); ++i) {
      // btBoxShape takes half extents: a component 4 wide gives 2. The shape is centred on its own
      // origin, so the component's position isn't part of it.
      const Vector3 half = (components[i]->max - components[i]->min) * 0.5f;
      shapes.emplace_back(new btBoxShape(btVector3(half.x, half.y, half.z)));
    }
    // Make takes the arrays by move, so each pass gives it a copy and keeps the originals for the
    // next.
    LevelMeshArrays copy;
    copy.positions = arrays.positions;
    copy.indices = arrays.indices;
    copy.parts = arrays.parts;
    copy.boundsMinimum = arrays.boundsMinimum;
    copy.boundsMaximum = arrays.boundsMaximum;
    shapes.emplace_back(models_test::OwnedTriangleMesh::Make(std::move(copy)));
    benchmark::DoNotOptimize(shapes.data());
  }
}
BENCHMARK(BM_CollisionShapesPeer_DirectBullet);

}  // namespace collision_bench

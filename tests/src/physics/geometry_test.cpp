/*
 * Loads collision geometry from hand-written binary chunks and from an in-memory model, then
 * checks the parts, shapes, materials and compounds that come out. Bytes or model go through a
 * loader together with a manager, which registers the reference-counted result, so some tests
 * count registrations after a holder lets go. The fixture also routes log output into a list, so a
 * test can require both a result and its report. The last test does without the fixture, because
 * its manager has to die before the geometry does.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/bullet_world.h"
#include "src/physics/collision_chunk.h"
#include "src/physics/model_geometry_loader.h"
#include "src/physics/physics_material.h"
#include "src/system/engine_log.h"
#include "tests/src/base_world/support/test_world.h"
#include "tools/mesh_builder/coll_chunk_writer.h"
#include "tests/src/physics/support/physics_materials.h"

namespace zrn {
namespace {

using test::CollChunkWriter;

// The sink is a plain function with no context argument, so this pointer tells it where to store
// lines. It is set while a GeometryTest exists and null otherwise.
std::vector<std::string>* gGeometryLines = nullptr;

void CaptureGeometryLine(uint32_t, uint32_t, const char* text) {
  if (gGeometryLines != nullptr) gGeometryLines->emplace_back(text);
}

// Materials are loaded before the sink is installed, so whatever that logs stays out of lines. The
// destructor body puts the old sink back before any member is destroyed; lines goes before
// manager, so a sink still installed then would write into a dead vector.
class GeometryTest : public testing::Test {
 protected:
  GeometryTest() {
    test::LoadTestMaterials(manager);
    gGeometryLines = &lines;
    previous = SetEngineLogSink(CaptureGeometryLine);
  }
  ~GeometryTest() override {
    SetEngineLogSink(previous);
    gGeometryLines = nullptr;
  }

  // The byte vector lives only for this call, so the returned geometry can keep no pointer into
  // it. The fixed name is the one the log checks look for.
  Ref<BulletObjectGeometry> Load(const CollChunkWriter& writer) {
    const std::vector<uint8_t> chunk = writer.Chunk();
    return LoadCollisionChunk(manager, "house.xob", chunk.data(), chunk.size(), names, Vector3());
  }

  size_t LinesWith(const std::string& text) const {
    size_t count = 0;
    for (const std::string& line : lines) count += line.find(text) != std::string::npos;
    return count;
  }

  test::TestMaterialTypes types;
  BulletManager manager;
  std::vector<std::string> lines;
  EngineLogSink previous = nullptr;
  // 0 and 1 name parts, 2 and 3 materials, 4 an undefined material.
  std::vector<std::string> names = {"wall", "door", "material/WOOD", "material/ICE", "material/unknown"};
};

// --- the mesh chunk -------------------------------------------------------------

TEST_F(GeometryTest, EachRecordKindBecomesItsPart) {
  // Header takes the record kind, an index into names, a material index into the same list, then
  // optional flags and a position. The eight records give seven parts because kind 9 adds none and
  // logs nothing.
  CollChunkWriter writer;
  const float at[3] = {1, 2, 3};
  writer.Header(1, 0, 2, 7, at).Float(0.5f);                  // sphere
  writer.Header(2, 1, 3, 255).Float(0.25f).Float(1.0f);       // capsule, flags 255 read as 0
  writer.Header(3, 0, 2).Float(1).Float(2).Float(3);          // box
  writer.Header(9, 0, 2);                                     // no body
  // Four points follow, then blocks counted 1, 2 and 3 with entries of 4, 8 and 2 bytes: 4 + 16 +
  // 6 = 26 bytes to step over. A wrong sum would make the loader read the next header from the
  // wrong place.
  writer.Header(4, 0, 2).U16(4).U16(1).U16(2).U16(3);         // hull with three skipped blocks
  for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) writer.Float(v);
  writer.Raw(2 * 8 + 3 * 2 + 1 * 4);
  writer.Header(5, 1, 2).U16(3).U16(1);                       // mesh
  for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) writer.Float(v);
  writer.U16(0).U16(1).U16(2);
  // Four vertices, two triangles, two runs. The run table alternates triangle bounds and material
  // indices: 0, 3, 1, 2, 2 gives material 3 to triangle 0 and material 2 to triangle 1, each run
  // ending where the next begins.
  writer.Header(6, 1, 2).U16(4).U16(2).U16(2).U16(0);         // mesh with two material runs
  writer.U16(3).U16(1).U16(2).U16(2);
  for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 1.f}) writer.Float(v);
  writer.U16(0).U16(1).U16(2).U16(1).U16(3).U16(2);
  writer.Header(7, 0, 2).Float(0.5f).Float(2.0f);             // cylinder

  const Ref<BulletObjectGeometry> geometry = Load(writer);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->Name(), "house.xob");
  ASSERT_EQ(geometry->PartCount(), 7);
  // The streamed part runs only when the check fails, which means a line exists, so front() is not
  // called on an empty vector.
  EXPECT_TRUE(lines.empty()) << lines.front();
  // Part kinds are numbered differently from record kinds: record 1, a sphere, becomes kind 3.
  // Both mesh records, 5 and 6, end as kind 5, and the runs show only in the shape's per-triangle
  // materials.
  const int32_t kinds[] = {3, 4, 2, 1, 5, 5, 6};
  const int shapes[] = {SPHERE_SHAPE_PROXYTYPE,        CAPSULE_SHAPE_PROXYTYPE,      BOX_SHAPE_PROXYTYPE,
                        CONVEX_HULL_SHAPE_PROXYTYPE,   TRIANGLE_MESH_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                        CYLINDER_SHAPE_PROXYTYPE};
  for (int32_t i = 0; i < 7; ++i) {
    const GeometryPart& part = *geometry->Part(i);
    EXPECT_EQ(part.kind, kinds[i]) << i;
    EXPECT_EQ(part.shape->getShapeType(), shapes[i]) << i;
    EXPECT_EQ(part.collisionGroup, -1);
  }
  EXPECT_EQ(geometry->Part(0)->flags, 7);
  EXPECT_EQ(geometry->Part(1)->flags, 0);
  EXPECT_EQ(geometry->Part(1)->name, "door");
  EXPECT_EQ(geometry->Part(1)->material->Name(), "material/ICE");
  EXPECT_FLOAT_EQ(geometry->Part(0)->transform.rows[3].z, 3.0f);
  EXPECT_EQ(static_cast<const btConvexHullShape*>(geometry->Part(3)->shape)->getNumPoints(), 4);
  const auto& ranged = static_cast<const BulletTriangleMeshShape&>(*geometry->Part(5)->shape);
  EXPECT_TRUE(ranged.HasTree()) << "mesh records always get a tree";
  PhysicsMaterial* const ice = manager.FindMaterial("material/ICE");
  ASSERT_NE(ice, nullptr);
  EXPECT_EQ(ranged.MaterialOfTriangle(0), &static_cast<BulletPhysicsMaterial*>(ice)->Contact());
  EXPECT_NE(ranged.MaterialOfTriangle(1), ranged.MaterialOfTriangle(0));
  EXPECT_EQ(ranged.MaterialOfTriangle(2), nullptr);
  ice->Release();
  EXPECT_EQ(manager.GeometryCount(), 1u);
  EXPECT_EQ(manager.FindGeometry("house.xob"), geometry.Get());
}

TEST_F(GeometryTest, AnUndefinedMaterialIsMadeAndReported) {
  CollChunkWriter writer;
  // Name index 1 is 'door' and material index 4 is 'material/unknown'. The record still yields a
  // part, with a material made under the missing name, so the part is not left without one.
  writer.Header(1, 1, 4).Float(1.0f);
  const Ref<BulletObjectGeometry> geometry = Load(writer);
  ASSERT_EQ(geometry->PartCount(), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "PhysicsGeometry 'house.xob' has undefined material 'material/unknown' on geometry 'door'");
  const auto* const made = static_cast<const BulletPhysicsMaterial*>(geometry->Part(0)->material.Get());
  EXPECT_EQ(made->Name(), "material/unknown");
  EXPECT_FLOAT_EQ(made->friction, 0.8f);
}

// Each bad record is left out with one line naming the resource, and the
// good record after it still loads.
TEST_F(GeometryTest, BadRecordsAreLeftOutAndTheRestLoad) {
  struct Case {
    const char* what;
    std::function<void(CollChunkWriter&)> write;
  };
  const auto triangle = [](CollChunkWriter& w) {
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) w.Float(v);
  };
  // Not-a-number compares false with everything, so a check written only as "below zero" would let
  // it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"name index", [](CollChunkWriter& w) { w.Header(1, 5, 2).Float(1); }},
      {"material index", [](CollChunkWriter& w) { w.Header(1, 0, 9).Float(1); }},
      {"negative radius", [](CollChunkWriter& w) { w.Header(1, 0, 2).Float(-1); }},
      {"size not a number", [nan](CollChunkWriter& w) { w.Header(3, 0, 2).Float(1).Float(nan).Float(1); }},
      {"hull without points", [](CollChunkWriter& w) { w.Header(4, 0, 2).U16(0).U16(0).U16(0).U16(0); }},
      {"index past the vertices",
       [triangle](CollChunkWriter& w) {
         w.Header(5, 0, 2).U16(3).U16(1);
         triangle(w);
         w.U16(0).U16(1).U16(3);
       }},
      {"ranges out of order",
       [triangle](CollChunkWriter& w) {
         // Bounds 0, 1, 0 with one triangle: the second run would start at 1 and end at 0.
         w.Header(6, 0, 2).U16(3).U16(1).U16(2).U16(0).U16(2).U16(1).U16(3).U16(0);
         triangle(w);
         w.U16(0).U16(1).U16(2);
       }},
      {"range past the triangles",
       [triangle](CollChunkWriter& w) {
         // One run from 0 to 2 over a single triangle, so its end lies one past the count.
         w.Header(6, 0, 2).U16(3).U16(1).U16(1).U16(0).U16(2).U16(2);
         triangle(w);
         w.U16(0).U16(1).U16(2);
       }},
      {"range material index",
       [triangle](CollChunkWriter& w) {
         w.Header(6, 0, 2).U16(3).U16(1).U16(1).U16(0).U16(40).U16(1);
         triangle(w);
         w.U16(0).U16(1).U16(2);
       }},
  };
  for (const Case& bad : cases) {
    lines.clear();
    CollChunkWriter writer;
    bad.write(writer);
    // The trailing sphere shows that the loader stepped over the whole body of the bad record.
    // Stopping early or late would misplace this header, and 'door' would not come out.
    writer.Header(1, 1, 2).Float(2.0f);
    const Ref<BulletObjectGeometry> geometry = Load(writer);
    ASSERT_EQ(geometry->PartCount(), 1) << bad.what;
    EXPECT_EQ(geometry->Part(0)->name, "door") << bad.what;
    EXPECT_EQ(lines.size(), 1u) << bad.what;
    EXPECT_EQ(LinesWith("'house.xob'"), 1u) << bad.what;
  }
}

TEST_F(GeometryTest, ABodyPastTheChunkEndsTheRecords) {
  CollChunkWriter writer;
  writer.Header(1, 0, 2).Float(1.0f);
  // The counts ask for 60000 * 12 = 720000 bytes of vertices alone, while one float follows.
  // Without its full body there is no telling where a next record would start, so reading stops
  // and the sphere before it is kept.
  writer.Header(5, 0, 2).U16(60000).U16(60000);  // counts the chunk cannot hold
  writer.Float(0);
  const Ref<BulletObjectGeometry> geometry = Load(writer);
  EXPECT_EQ(geometry->PartCount(), 1);
  CollChunkWriter shortHeader;
  // After the sphere 59 bytes are left, too few for another header; they are dropped and the
  // sphere stays.
  shortHeader.Header(1, 0, 2).Float(1.0f).Raw(59);
  EXPECT_EQ(Load(shortHeader)->PartCount(), 1);
  // A null pointer counts as an empty chunk whatever size is given with it, and the result is a
  // geometry with no parts rather than a null reference.
  EXPECT_EQ(LoadCollisionChunk(manager, "empty", nullptr, 100, names, Vector3())->PartCount(), 0);
}

TEST_F(GeometryTest, ABodyHoldsItsGeometryUntilItGoes) {
  CollChunkWriter writer;
  writer.Header(3, 0, 2).Float(0.5f).Float(0.5f).Float(0.5f);
  const float above[3] = {0, 1, 0};
  writer.Header(1, 1, 2, 0, above).Float(0.5f);
  Ref<BulletObjectGeometry> geometry = Load(writer);
  const std::unique_ptr<PhysicsWorld> world = manager.CreateWorld("");
  test::TestWorld owner;
  world->SetOwner(&owner);
  test::PlacedEntity entity;
  PhysicsController* const body = world->CreateDynamicBodyFromGeometry(&entity, geometry.Get(), 2.0f, 0x10);
  ASSERT_NE(body, nullptr);
  const btCollisionShape* const shape = static_cast<BulletController*>(body)->Object().getCollisionShape();
  ASSERT_TRUE(shape->isCompound());
  EXPECT_EQ(static_cast<const btCompoundShape*>(shape)->getNumChildShapes(), 2);
  EXPECT_EQ(body->GetInteractionLayer(0), 0x10) << "the mask is ANDed into the parts' -1";
  // Drops the test's own reference, so from here on the body is the last holder and removing it
  // must bring the count to zero.
  geometry.Free();
  EXPECT_EQ(manager.GeometryCount(), 1u) << "the body keeps it";
  world->Advance(1.0f / 30.0f);
  world->RemoveBody(&entity);
  EXPECT_EQ(manager.GeometryCount(), 0u);
  EXPECT_EQ(world->CreateStaticBodyFromGeometry(&entity, nullptr, -1), nullptr);
}

// --- geometry from models -------------------------------------------------------

class TestModel final : public PhysicsModelSource {
 public:
  const char* PhysicsModelName() const override { return "barrel.p3d"; }
  void PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const override {
    minimum = boxMinimum;
    maximum = boxMaximum;
  }
  int32_t PhysicsGeometryLevel() const override { return geometryLevel; }
  int32_t PhysicsFireGeometryLevel() const override { return fireLevel; }
  int32_t PhysicsRoadwayLevel() const override { return roadwayLevel; }
  // Components exist at one level only, and -1 stands for a level the model lacks. Setting
  // componentLevel to -1 therefore hides them from levels 0 and up.
  int32_t PhysicsComponentCount(int32_t level) const override {
    return level == componentLevel ? static_cast<int32_t>(components.size()) : -1;
  }
  void PhysicsComponent(int32_t, int32_t index, Component& component) const override {
    component = components[static_cast<size_t>(index)];
  }
  int32_t PhysicsPointCount(int32_t) const override { return static_cast<int32_t>(points.size()); }
  Vector3 PhysicsPoint(int32_t, int32_t point) const override { return points[static_cast<size_t>(point)]; }
  int32_t PhysicsPolygonCount(int32_t level) const override {
    return level == roadwayLevel ? static_cast<int32_t>(polygons.size()) : 0;
  }
  void PhysicsPolygon(int32_t, int32_t polygon, std::vector<uint16_t>& vertices) const override {
    vertices = polygons[static_cast<size_t>(polygon)];
  }
  int32_t PhysicsSectionCount(int32_t level) const override { return level == roadwayLevel ? 1 : 0; }
  Section PhysicsSection(int32_t, int32_t) const override {
    Section section;
    section.endPolygon = static_cast<int32_t>(polygons.size());
    return section;
  }
  SkinWeights PhysicsSkinWeights(int32_t, int32_t point) const override {
    // Roadway points get no weights, so an index past the list answers empty weights instead of
    // reading out of bounds.
    return point < static_cast<int32_t>(weights.size()) ? weights[static_cast<size_t>(point)] : SkinWeights{};
  }
  // The height equals the level, so a test can read from a part's y which level was asked: 1.0
  // means level 1.
  Vector3 PhysicsReferencePoint(int32_t level) const override { return Vector3(0, static_cast<float>(level), 0); }
  Ref<BulletObjectGeometry> CachedPhysicsGeometry() const override { return cached; }
  void SetCachedPhysicsGeometry(Ref<BulletObjectGeometry> geometry) override { cached = std::move(geometry); }
  Ref<FireGeometry> CachedFireGeometry() const override { return cachedFire; }
  void SetCachedFireGeometry(Ref<FireGeometry> geometry) override { cachedFire = std::move(geometry); }

  // A unit box component around a point.
  void AddBox(float x, float y, float z) {
    Component component;
    component.name = "box";
    component.isBox = true;
    component.minimum = Vector3(x - 0.5f, y - 0.5f, z - 0.5f);
    component.maximum = Vector3(x + 0.5f, y + 0.5f, z + 0.5f);
    components.push_back(component);
  }
  // A hull component over four new points, all of one bone.
  void AddHull(uint8_t bone, uint8_t otherBone = 255, uint8_t otherWeight = 0) {
    Component component;
    component.name = "hull";
    const int32_t first = static_cast<int32_t>(points.size());
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}) {
      points.push_back(p);
      SkinWeights weight;
      weight.count = 2;
      weight.bones[0] = bone;
      weight.weights[0] = 100;
      weight.bones[1] = otherBone;
      weight.weights[1] = otherWeight;
      weights.push_back(weight);
    }
    for (int32_t i = 0; i < 4; ++i) component.points.push_back(first + i);
    components.push_back(component);
  }
  // A roadway strip of quads, two triangles each.
  void AddRoadway(int32_t quads) {
    roadwayLevel = 2;
    for (int32_t i = 0; i <= quads; ++i) {
      points.push_back(Vector3(static_cast<float>(i), 0, 0));
      points.push_back(Vector3(static_cast<float>(i), 0, 1));
    }
    for (int32_t i = 0; i < quads; ++i) {
      // Point pairs sit at x = i, so quad 1 has a = 2 and corners 2, 3, 5, 4, walking round its
      // edge instead of crossing it. Indices count from 0, so the points list has to be empty
      // before the call.
      const auto a = static_cast<uint16_t>(2 * i);
      polygons.push_back({a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 2)});
    }
  }

  Vector3 boxMinimum{-1, -1, -1};
  Vector3 boxMaximum{1, 1, 1};
  int32_t geometryLevel = 0;
  int32_t fireLevel = 1;
  int32_t roadwayLevel = -1;
  int32_t componentLevel = 0;
  std::vector<Component> components;
  std::vector<Vector3> points;
  std::vector<SkinWeights> weights;
  std::vector<std::vector<uint16_t>> polygons;
  Ref<BulletObjectGeometry> cached;
  Ref<FireGeometry> cachedFire;
};

TEST_F(GeometryTest, OneBoxAtTheOriginIsOnePartWithoutACompound) {
  TestModel model;
  model.AddBox(0, 0, 0);
  const Ref<BulletObjectGeometry> one = LoadModelGeometry(manager, model, true, 0x20, Vector3());
  ASSERT_TRUE(one);
  ASSERT_EQ(one->PartCount(), 1);
  EXPECT_EQ(one->Part(0)->kind, GeometryPart::kBox);
  EXPECT_EQ(one->Part(0)->collisionGroup, 0x20);
  EXPECT_EQ(one->Compound(), nullptr);

  model.AddBox(3, 0, 0);
  const Ref<BulletObjectGeometry> two = LoadModelGeometry(manager, model, true, 0x20, Vector3(1, 0, 0));
  ASSERT_NE(two->Compound(), nullptr);
  // Child 1 is the box at x = 3; seen from the centre at x = 1 it lies at 3 - 1 = 2.
  btTransform child = two->Compound()->getChildTransform(1);
  EXPECT_FLOAT_EQ(child.getOrigin().x(), 2.0f) << "children are placed from the centre";
  // From here the model hands out this geometry itself. The next call asks for another centre, 0
  // instead of 1, and still gets it, so a cached geometry keeps the centre it was built with.
  model.SetCachedPhysicsGeometry(two);
  EXPECT_EQ(LoadModelGeometry(manager, model, true, 0x20, Vector3()).Get(), two.Get()) << "the cached one";
}

TEST_F(GeometryTest, MoreThanTwentyFivePartsMakeATreeCompound) {
  // The limit is checked on both sides: 25 boxes stay a plain compound, 26 get Bullet's dynamic
  // box tree and one log line.
  for (const int32_t count : {25, 26}) {
    lines.clear();
    TestModel model;
    for (int32_t i = 0; i < count; ++i) model.AddBox(static_cast<float>(i), 0, 0);
    const Ref<BulletObjectGeometry> geometry = LoadModelGeometry(manager, model, true, -1, Vector3());
    ASSERT_EQ(geometry->PartCount(), count);
    EXPECT_EQ(LinesWith("Bvh tree barrel.p3d"), count > 25 ? 1u : 0u) << count;
    EXPECT_EQ(geometry->Compound()->getDynamicAabbTree() != nullptr, count > 25) << count;
  }
}

TEST_F(GeometryTest, RoadwaysAboveTwentyTrianglesGetATree) {
  // Ten quads make 20 triangles, which stay without a tree, and eleven make 22. Quads add
  // triangles in twos, so 21 cannot be reached here.
  for (const int32_t quads : {10, 11}) {
    TestModel model;
    model.componentLevel = -1;
    model.AddRoadway(quads);
    const Ref<BulletObjectGeometry> geometry = LoadModelGeometry(manager, model, true, -1, Vector3());
    ASSERT_TRUE(geometry);
    const GeometryPart* mesh = nullptr;
    for (int32_t i = 0; i < geometry->PartCount(); ++i) {
      if (geometry->Part(i)->kind == GeometryPart::kTriangleMesh) mesh = geometry->Part(i);
    }
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->collisionGroup, 128);
    const auto& shape = static_cast<const BulletTriangleMeshShape&>(*mesh->shape);
    EXPECT_EQ(shape.TriangleCount(), 2 * quads);
    EXPECT_EQ(shape.HasTree(), 2 * quads > 20) << quads;
    EXPECT_EQ(shape.MaterialOfTriangle(0), shape.MaterialOfTriangle(2 * quads - 1));
  }
}

TEST_F(GeometryTest, AModelWithoutComponentsFallsBackToItsBoxUnderAHundredMetres) {
  struct Case {
    float length;
    bool box;
  };
  for (const Case c : {Case{100.0f, false}, Case{99.0f, true}}) {
    TestModel model;
    model.componentLevel = -1;
    model.boxMinimum = Vector3(0, 0, 0);
    model.boxMaximum = Vector3(c.length, 1, 1);
    const Ref<BulletObjectGeometry> geometry = LoadModelGeometry(manager, model, true, 0x40, Vector3());
    ASSERT_EQ(static_cast<bool>(geometry), c.box) << c.length;
    if (!geometry) continue;
    ASSERT_EQ(geometry->PartCount(), 1);
    const GeometryPart& part = *geometry->Part(0);
    EXPECT_EQ(part.kind, GeometryPart::kFallbackBox);
    EXPECT_FLOAT_EQ(part.transform.rows[3].y, 1.0f) << "at the second level's reference point";
    // Half of 99 is 49.5. Bullet keeps a box's extents reduced by the margin, so the accessor that
    // adds it back is the one to compare.
    EXPECT_FLOAT_EQ(static_cast<const btBoxShape*>(part.shape)->getHalfExtentsWithMargin().x(), 49.5f);
    EXPECT_EQ(part.collisionGroup, 0x40);
  }
}

TEST_F(GeometryTest, FireGeometryGroupsPartsByTheirHeaviestBone) {
  TestModel model;
  model.AddHull(255, 4, 50);  // bone byte 255 carries most of it
  model.AddHull(2);
  model.AddHull(2);
  model.AddHull(2);
  model.AddHull(7);
  // The model serves its components at level 0 only, while its fire level is 1 and answers -1, so
  // these five parts come from a count asked at level 0.
  const Ref<FireGeometry> fire = LoadFireGeometry(manager, model, true, 16, Vector3());
  ASSERT_TRUE(fire);
  ASSERT_EQ(fire->PartCount(), 5);
  const auto& buckets = fire->Buckets();
  // Hull 0 weighs 100 for byte 255 against 50 for bone 4 at each point, so it goes to the bucket
  // for -1, meaning no bone. Hulls 1 to 3 share bone 2 and hull 4 has bone 7.
  ASSERT_EQ(buckets.size(), 3u);
  EXPECT_EQ(buckets[0].bone, -1);
  EXPECT_EQ(buckets[0].parts, std::vector<int32_t>{0});
  EXPECT_EQ(buckets[1].bone, 2);
  EXPECT_EQ(buckets[1].parts, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(buckets[2].bone, 7);
  EXPECT_TRUE(fire->HasUnbonedParts());
  EXPECT_EQ(fire->UnbonedParts(), std::vector<int32_t>{0});
  EXPECT_EQ(fire->Part(1)->kind, GeometryPart::kConvexHull);
  // Hull points are moved so that their box's centre is the origin.
  EXPECT_FLOAT_EQ(fire->Part(1)->transform.rows[3].x, 0.5f);
}

// --- a geometry outliving its manager ---------------------------------------------

TEST(GeometryLifetimeTest, AGeometryHeldPastItsManagerIsLeftEmptyAndGoesQuietly) {
  // Declared outside the block so that it is still held when manager is destroyed.
  Ref<BulletObjectGeometry> held;
  {
    test::TestMaterialTypes types;
    BulletManager manager;
    test::LoadTestMaterials(manager);
    CollChunkWriter writer;
    writer.Header(3, 0, 1).Float(1).Float(2).Float(3);
    const std::vector<uint8_t> chunk = writer.Chunk();
    const std::vector<std::string> names = {"crate", "material/WOOD"};
    held = LoadCollisionChunk(manager, "crate.xob", chunk.data(), chunk.size(), names, Vector3());
    ASSERT_TRUE(held);
    // Built on purpose even for one part, so that the null compound after the block proves that it
    // was taken away.
    held->BuildCompound(-1);
    ASSERT_EQ(held->PartCount(), 1);
    ASSERT_NE(held->Compound(), nullptr);
  }
  EXPECT_EQ(held->Manager(), nullptr);
  EXPECT_EQ(held->PartCount(), 0) << "its shapes went with the manager";
  EXPECT_EQ(held->Compound(), nullptr);
  std::vector<GeometryElement> elements;
  held->GetElements(elements);
  EXPECT_TRUE(elements.empty());
  held->BuildCompound(-1);
  EXPECT_EQ(held->Compound(), nullptr);
  held.Free();
}

}  // namespace
}  // namespace zrn

// Debug shapes and their collection: the geometry each create operation
// stores, the slot table and its placeholder, the frame flush, reference
// counting with clones, the caps on outside input, and a world owning its
// collection through the creation hooks.

#include "src/render/debug_shapes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/world_shape_hooks.h"
#include "src/system/engine_log.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

// The sink is a plain function with no object behind it, so it reaches the running test's lines
// through this pointer. It is null whenever no fixture is alive.
std::vector<std::string>* gLines = nullptr;
// Keeps the text and drops both numbers. A line that arrives while no fixture is alive is ignored.
void RecordLine(uint32_t, uint32_t, const char* text) {
  if (gLines != nullptr) gLines->push_back(text);
}

// Releases a creator's reference at the end of a test.
struct Held {
  // Takes over the reference the creator already has and adds none, so a shape may be wrapped once
  // for each reference owned. Null is accepted, because a refused create operation returns it.
  explicit Held(Shape* shape) : shape(shape) {}
  ~Held() {
    if (shape != nullptr) shape->Release();
  }
  // A copy would release the same single reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Does not check for null, so a test that could have been refused a shape asserts on the member
  // first.
  Shape* operator->() const { return shape; }
  Shape* shape;
};

class DebugShapesTest : public ::testing::Test {
 protected:
  // The collection must be current before a test body creates its first shape, since create
  // operations without one return null. The old sink is kept so the destructor can put it back.
  DebugShapesTest() {
    SetCurrentShapeCollection(&shapes_);
    gLines = &lines_;
    previousSink_ = SetEngineLogSink(&RecordLine);
  }
  // Runs before the members are destroyed, so neither the sink nor the current collection is left
  // pointing at the fixture's dead vector or dead collection.
  ~DebugShapesTest() override {
    SetEngineLogSink(previousSink_);
    gLines = nullptr;
    SetCurrentShapeCollection(nullptr);
  }

  ShapeCollection shapes_;
  std::vector<std::string> lines_;
  EngineLogSink previousSink_ = nullptr;
};

// The rows fit 24 segments per unit of radius: 0.5 gives 12 and 1.0 gives 24, while 0.1 would give
// about 2 and is raised to 8. Converting 1e30 or NaN to an integer is undefined in C++, so the
// limits have to apply before the conversion; NaN ends at the lower one.
TEST(ShapeSegmentsTest, CircleSegmentsFollowTheRadiusWithinEightToTwentyFour) {
  const struct {
    float radius;
    int32_t segments;
  } cases[] = {{0.1f, 8}, {1.0f, 24}, {0.5f, 12}, {0.0f, 8}, {-3.0f, 8}, {1e30f, 24}, {NAN, 8}};
  for (const auto& row : cases) EXPECT_EQ(Shape::Segments(row.radius), row.segments) << row.radius;
}

TEST_F(DebugShapesTest, EachCreateOperationStoresItsKindPointsAndBounds) {
  const Vector3 a{0, 0, 0};
  const Vector3 b{2, 4, 6};
  const struct {
    const char* name;
    Shape* shape;
    ShapeKind kind;
    // The counts follow from the geometry: a box is 12 triangles of 3 points, a diamond 8
    // triangles, a pyramid 6 (four sides and two for the base), a circle of radius 1 has 24
    // segments of 2 ends, and a cross has 3 lines of 2 ends.
    size_t points;
  } cases[] = {
      {"box", Shape::CreateBBox(a, b, 1, 0), ShapeKind::kSolidBox, 36},
      {"line", Shape::CreateLine(b, a, 1, 0), ShapeKind::kLineStrip, 2},
      {"diamond", Shape::CreateDiamond(a, b, 1, 0), ShapeKind::kTriangleList, 24},
      {"pyramid", Shape::CreatePyramid(a, b, 1, 0), ShapeKind::kTriangleList, 18},
      {"circle r=1", Shape::CreateCircle(a, 1, 1, 0), ShapeKind::kLineList, 48},
      {"cross", Shape::CreateCross(a, 1, 1, 0), ShapeKind::kLineList, 6},
  };
  for (const auto& row : cases) {
    const Held shape(row.shape);
    ASSERT_NE(shape.shape, nullptr) << row.name;
    EXPECT_EQ(shape->Kind(), row.kind) << row.name;
    EXPECT_EQ(shape->Points().size(), row.points) << row.name;
    EXPECT_EQ(shape->Flags(), kShapeIdentity | kShapeVisible) << row.name;
    // Every stored point lies inside the bounds.
    for (const Vector3& p : shape->Points()) {
      // The small tolerance absorbs float rounding in computed points, such as those on the
      // circle.
      EXPECT_TRUE(p.x >= shape->Minimum().x - 1e-5f && p.x <= shape->Maximum().x + 1e-5f)
          << row.name;
      EXPECT_TRUE(p.y >= shape->Minimum().y - 1e-5f && p.y <= shape->Maximum().y + 1e-5f)
          << row.name;
      EXPECT_TRUE(p.z >= shape->Minimum().z - 1e-5f && p.z <= shape->Maximum().z + 1e-5f)
          << row.name;
    }
  }
  // The larger end is passed first, so bounds that merely copied the arguments in order would fail
  // here.
  const Held line(Shape::CreateLine(b, a, 1, 0));
  EXPECT_EQ(line->Minimum(), a) << "the smaller of the two ends";
  EXPECT_EQ(line->Maximum(), b);
  const Held cross(Shape::CreateCross({1, 1, 1}, 0.5f, 1, 0));
  const std::vector<Vector3> crossPoints(cross->Points().begin(), cross->Points().end());
  EXPECT_EQ(
      crossPoints,
      (std::vector<Vector3>{
          {0.5f, 1, 1}, {1.5f, 1, 1}, {1, 0.5f, 1}, {1, 1.5f, 1}, {1, 1, 0.5f}, {1, 1, 1.5f}}))
      << "x, y, then z, each from its negative end";
  const Held circle(Shape::CreateCircle({0, 3, 0}, 0.5f, 1, 0));
  // Each segment stores both of its ends, so 12 segments give 24 points and index 23 is the end of
  // the last one. That end is compared with a tolerance because it comes from a computed angle
  // after a full turn.
  ASSERT_EQ(circle->Points().size(), 24u) << "12 segments";
  EXPECT_EQ(circle->Points()[0], (Vector3{0.5f, 3, 0})) << "starting at angle 0";
  EXPECT_NEAR(circle->Points()[23].x, 0.5f, 1e-5f) << "closing on the start";
  for (const Vector3& p : circle->Points()) EXPECT_EQ(p.y, 3) << "horizontal";
}

TEST_F(DebugShapesTest, MeshShapesCarryARecordInsteadOfPoints) {
  // The grid has 24 x 24 cells of two triangles, hence 3456 indices. Its vertices number 25 x 25
  // because the closing row and column are stored again.
  const Held sphere(Shape::CreateSphere({1, 2, 3}, 1, 1, 0));
  EXPECT_EQ(sphere->Kind(), ShapeKind::kMesh);
  EXPECT_EQ(sphere->Mesh().indexCount, 3 * 2 * 24 * 24);
  EXPECT_EQ(sphere->Mesh().vertexCount, 25 * 25);
  // A sphere's mesh stays centred on the origin and only the transform carries the centre. Its
  // bounds are therefore -1 to 1 wherever it stands, and whoever needs them in world space must
  // apply the transform.
  EXPECT_EQ(sphere->Transform().position, (Vector3{1, 2, 3}));
  EXPECT_EQ(sphere->Flags() & kShapeIdentity, 0u) << "moved to its centre";
  EXPECT_EQ(sphere->Minimum(), (Vector3{-1, -1, -1})) << "about the origin";
  const Held centred(Shape::CreateSphere({0, 0, 0}, 1, 1, 0));
  EXPECT_NE(centred->Flags() & kShapeIdentity, 0u) << "a translation by nothing is the identity";

  // Radius 0.5 gives 12 segments with four triangles each, so 144 indices, and 26 vertices are two
  // rings of 13. Unlike the sphere's, these bounds include the position: x is 1 + 0.5, y is 2 +
  // 0.5 and z is 3 + 4, which also shows that the height runs along z from the given point.
  const Held cylinder(Shape::CreateCylinder({1, 2, 3}, 0.5f, 4, 1, 0));
  EXPECT_EQ(cylinder->Mesh().indexCount, 3 * 4 * 12);
  EXPECT_EQ(cylinder->Mesh().vertexCount, 26);
  EXPECT_EQ(cylinder->Maximum(), (Vector3{1.5f, 2.5f, 7}));

  // A vertex starts with a 12-byte position; normals add 12 bytes and colours add 4, so both
  // together make 28.
  const struct {
    uint32_t flags;
    int32_t size;
  } sizes[] = {{0, 12},
               {kShapeMeshNormals, 24},
               {kShapeMeshColors, 16},
               {kShapeMeshNormals | kShapeMeshColors, 28}};
  for (const auto& row : sizes) {
    const Held mesh(Shape::CreateMesh(10, 4, 1, row.flags));
    ASSERT_NE(mesh.shape, nullptr);
    EXPECT_EQ(mesh->Mesh().vertexSize, row.size) << row.flags;
    // The arguments are 10 vertices and 4 triangles, and each triangle takes 3 indices.
    EXPECT_EQ(mesh->Mesh().indexCount, 12);
    // No points are known when a mesh is created. FLT_MAX as the minimum is the empty state, which
    // is lowered by the first real point compared with it.
    EXPECT_EQ(mesh->Minimum().x, FLT_MAX) << "bounds left empty";
  }
  EXPECT_EQ(Shape::CreateMesh(0, 4, 1, 0), nullptr);
  EXPECT_EQ(Shape::CreateMesh(4, 0, 1, 0), nullptr);
  EXPECT_EQ(Shape::CreateMesh(4, kMaxShapeMeshTriangles + 1, 1, 0), nullptr)
      << "too many triangles";
  // The three are the two spheres and the cylinder, still held here. Each mesh from the loop was
  // released at the end of its pass.
  EXPECT_EQ(shapes_.Count(), 3) << "the refused ones made nothing";
}

TEST_F(DebugShapesTest, ColourGoesToTheWireWhenWireframeAndAPolygonAlwaysFills) {
  const Held solid(Shape::CreateBBox({0, 0, 0}, {1, 1, 1}, 0xFF112233u, 0));
  EXPECT_EQ(solid->FillColor(), 0xFF112233u);
  EXPECT_EQ(solid->WireColor(), 0x7F7F7F7Fu);
  // The wireframe flag moves the same colour argument from the fill to the wire and leaves the
  // fill at 0. Without the flag the wire gets a fixed grey.
  const Held wire(Shape::CreateBBox({0, 0, 0}, {1, 1, 1}, 0xFF112233u, kShapeWireframe));
  EXPECT_EQ(wire->FillColor(), 0u);
  EXPECT_EQ(wire->WireColor(), 0xFF112233u);
  const Vector3 triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // A polygon ignores that exchange: the colour stays in the fill even though the wireframe flag
  // is passed.
  const Held polygon(Shape::CreatePolygon(triangle, 0xFF112233u, kShapeWireframe));
  EXPECT_EQ(polygon->FillColor(), 0xFF112233u);
}

TEST_F(DebugShapesTest, APolygonClosesOnItsFirstPointAndTooFewPointsAreReported) {
  const Vector3 triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const Held polygon(Shape::CreatePolygon(triangle, 1, 0));
  EXPECT_EQ(polygon->Kind(), ShapeKind::kPolygon);
  // Three corners are stored as four points, the last a copy of the first.
  ASSERT_EQ(polygon->Points().size(), 4u);
  EXPECT_EQ(polygon->Points()[3], triangle[0]);

  // Too few points is not a refusal: the caller gets a real shape that it must release, and only
  // the kind and the logged line show that it has no geometry.
  const Held two(Shape::CreatePolygon(std::span<const Vector3>(triangle, 2), 1, 0));
  ASSERT_NE(two.shape, nullptr) << "made, without geometry";
  EXPECT_EQ(two->Kind(), ShapeKind::kNone);
  EXPECT_EQ(lines_, std::vector<std::string>{
                        "Error: debug shape polygon with invalid number of vertices (2)"});
}

TEST_F(DebugShapesTest, PointCountsBeyondABlockAreRefusedWithOneLine) {
  // One point more than the limit, so that the refused and the largest accepted inputs can both be
  // cut from the same vector.
  std::vector<Vector3> points(static_cast<size_t>(kMaxShapePoints) + 1);
  EXPECT_EQ(Shape::CreateLines(points, 1, 0), nullptr);
  // The limit applies to the stored points. As many corners as the limit allows, plus the closing
  // copy, is one too many.
  EXPECT_EQ(Shape::CreatePolygon(std::span<const Vector3>(points).first(kMaxShapePoints), 1, 0),
            nullptr)
      << "its closing point would not fit";
  // Integer division rounds down, so one triangle more than the quotient needs more points than
  // the limit whatever the remainder.
  EXPECT_EQ(Shape::CreateTris(points, kMaxShapePoints / 3 + 1, 1, 0), nullptr);
  // The triangle count decides, not the length of the span: two triangles read six points, so the
  // overlong vector is accepted.
  EXPECT_EQ(Shape::CreateTris(points, 2, 1, 0) != nullptr, true);
  EXPECT_EQ(lines_.size(), 3u);
  // Only the two-triangle shape entered the collection. The three refused calls left no empty slot
  // behind.
  EXPECT_EQ(shapes_.Count(), 1);

  const Held most(
      Shape::CreateLines(std::span<const Vector3>(points).first(kMaxShapePoints), 1, 0));
  ASSERT_NE(most.shape, nullptr);
  EXPECT_EQ(most->Points().size(), static_cast<size_t>(kMaxShapePoints));
  const std::vector<Vector3> few(5);
  EXPECT_EQ(Shape::CreateTris(few, 2, 1, 0), nullptr) << "six points asked of five";
}

TEST_F(DebugShapesTest, TheSlotTableDoublesAndReusesFreedSlots) {
  std::vector<Shape*> made;
  // Fills the table exactly, so that the next creation is the one that has to grow it. Slots count
  // from 0, which is why the 257th shape gets slot 256.
  for (int i = 0; i < 256; ++i) made.push_back(Shape::CreateLine({}, {1, 0, 0}, 1, 0));
  EXPECT_EQ(shapes_.Capacity(), 256);
  made.push_back(Shape::CreateLine({}, {1, 0, 0}, 1, 0));
  EXPECT_EQ(shapes_.Capacity(), 512) << "the 257th shape";
  EXPECT_EQ(made.back()->Slot(), 256);
  EXPECT_EQ(shapes_.Count(), 257);

  // The slot number is copied first because the shape must not be read after its last reference is
  // released.
  const int32_t freed = made[10]->Slot();
  made[10]->Release();
  EXPECT_EQ(shapes_.Count(), 256);
  Shape* const next = Shape::CreateLine({}, {1, 0, 0}, 1, 0);
  EXPECT_EQ(next->Slot(), freed) << "the freed slot heads the free list";
  // Puts the new shape where the freed one was, so the loop below releases each live shape once
  // and does not touch the dead pointer.
  made[10] = next;
  for (Shape* shape : made) shape->Release();
  EXPECT_EQ(shapes_.Count(), 0);
}

TEST_F(DebugShapesTest, AFullCollectionHandsOutItsPlaceholder) {
  std::vector<Shape*> made;
  made.reserve(kMaxShapes);
  for (int i = 0; i < kMaxShapes; ++i) made.push_back(Shape::CreateLine({}, {1, 0, 0}, 1, 0));
  EXPECT_EQ(shapes_.Count(), kMaxShapes);
  // Three points are enough for a polygon, so the missing geometry below is due to the placeholder
  // and not to a refused point count.
  const Vector3 points[3] = {};
  for (Shape* extra : {Shape::CreateLine({}, {1, 0, 0}, 1, 0), Shape::CreateSphere({}, 1, 1, 0),
                       Shape::CreatePolygon(points, 1, kShapeOnce)}) {
    EXPECT_EQ(extra, &shapes_.Placeholder());
    EXPECT_EQ(extra->Kind(), ShapeKind::kNone) << "the placeholder takes no geometry";
    // Releasing the placeholder is as valid as releasing a real shape and must not lower the
    // collection's count.
    extra->Release();
  }
  EXPECT_EQ(shapes_.Count(), kMaxShapes);
  for (Shape* shape : made) shape->Release();
}

TEST_F(DebugShapesTest, TheFlushRemovesOnceShapesAndKeepsTheRest) {
  Shape* const once = Shape::CreateLine({}, {1, 0, 0}, 1, kShapeOnce);
  EXPECT_EQ(once->RefCount(), 2) << "the creator's and the collection's";
  EXPECT_NE(once->Flags() & kShapeCollectionHeld, 0u);
  // Gives up the creator's reference only. The collection's own reference keeps the shape counted
  // until the flush.
  once->Release();
  const Held kept(Shape::CreateLine({}, {1, 0, 0}, 1, 0));
  const Held onceKept(Shape::CreateLine({}, {1, 0, 0}, 1, kShapeOnce));
  EXPECT_EQ(shapes_.Count(), 3);

  // The flush drops the collection's references. The shape released above loses its last one and
  // is gone, so its pointer is not used again; the other still has its creator's.
  shapes_.FlushShapes(kShapeFlushMask);
  EXPECT_EQ(shapes_.Count(), 1);
  EXPECT_TRUE(shapes_.Holds(kept.shape));
  EXPECT_FALSE(shapes_.Holds(onceKept.shape));
  EXPECT_EQ(onceKept->RefCount(), 1) << "its creator still holds it, outside the collection";
  EXPECT_EQ(onceKept->Collection(), nullptr);
  // A shape that has left must be refused here, because its old slot may already belong to another
  // shape.
  EXPECT_FALSE(shapes_.Remove(*onceKept.shape)) << "no longer in its slot";
  shapes_.FlushShapes(kShapeFlushMask);
  EXPECT_EQ(shapes_.Count(), 1) << "a plain shape survives every flush";
}

TEST_F(DebugShapesTest, FlagsAndTheMatrixRecordOnlyWhatTheyMay) {
  const Held shape(Shape::CreateLine({}, {1, 0, 0}, 1, kShapeNoZBuffer | kShapeOutside));
  EXPECT_EQ(shape->Collection(), nullptr) << "made outside any collection";
  EXPECT_EQ(shapes_.Count(), 0);
  EXPECT_EQ(shape->Flags(), kShapeIdentity | kShapeVisible | kShapeNoZBuffer)
      << "the outside flag is not kept";
  // SetFlags adds to the flags already set: the depth buffer flag stays although it is missing
  // from the argument, and the high byte is masked away.
  shape->SetFlags(0xFF000000u | kShapeTransparent);
  EXPECT_EQ(shape->Flags(), kShapeIdentity | kShapeVisible | kShapeNoZBuffer | kShapeTransparent)
      << "only the low 24 bits";
  Matrix4 moved;
  moved.SetTranslation({0, 1, 0});
  // The result says whether the matrix is the identity, and the identity flag follows it in both
  // directions.
  EXPECT_FALSE(shape->SetMatrix(moved));
  EXPECT_EQ(shape->Flags() & kShapeIdentity, 0u);
  // A line kept in its small record takes a transform without losing its
  // points or bounds.
  EXPECT_EQ(shape->Transform().position, (Vector3{0, 1, 0}));
  ASSERT_EQ(shape->Points().size(), 2u);
  EXPECT_EQ(shape->Points()[1], (Vector3{1, 0, 0}));
  EXPECT_EQ(shape->Minimum(), (Vector3{0, 0, 0}));
  EXPECT_EQ(shape->Maximum(), (Vector3{1, 0, 0}));
  Matrix4 identity;
  identity.SetIdentity();
  EXPECT_TRUE(shape->SetMatrix(identity));
  EXPECT_NE(shape->Flags() & kShapeIdentity, 0u);
}

TEST_F(DebugShapesTest, AClonesGeometryOutlivesItsSource) {
  // Made outside any collection, the source has just its creator's reference, so the Release
  // further down really is its last.
  Shape* const source = Shape::CreateBBox({0, 0, 0}, {1, 2, 3}, 0xFF0000FFu, kShapeOutside);
  const Held clone(Shape::Clone(*source, kShapeOnce));
  // The clone has to hold the shared geometry itself, since the points pointer below is the
  // source's own.
  ASSERT_NE(clone.shape, nullptr);
  EXPECT_EQ(clone->Collection(), &shapes_) << "a clone enters the current collection";
  EXPECT_NE(clone->Flags() & kShapeSharedGeometry, 0u);
  EXPECT_NE(clone->Flags() & kShapeCollectionHeld, 0u);
  EXPECT_EQ(clone->Points().data(), source->Points().data()) << "shared, not copied";
  EXPECT_EQ(clone->Maximum(), (Vector3{1, 2, 3}));
  EXPECT_EQ(clone->FillColor(), 0xFF0000FFu);
  source->Release();
  // Read after the source went: the address sanitizer reports freed memory.
  ASSERT_EQ(clone->Points().size(), 36u);
  EXPECT_EQ(clone->Points()[0], (Vector3{0, 0, 0}));
}

TEST_F(DebugShapesTest, ALinesCloneKeepsItsTwoPointsAfterItsSourceWasReused) {
  // A line keeps its two points in a small record instead of a separate block, so the case differs
  // from the box clone above: the clone has to survive the reuse of that record.
  Shape* const source = Shape::CreateLine({1, 2, 3}, {4, 5, 6}, 0xFF00FF00u, kShapeOutside);
  const Held clone(Shape::Clone(*source, 0));
  ASSERT_NE(clone.shape, nullptr);
  source->Release();
  // The retired source is the next shape handed out: it must not take the
  // clone's points with it.
  const Held next(Shape::CreateLine({7, 7, 7}, {8, 8, 8}, 0, kShapeOutside));
  ASSERT_EQ(clone->Points().size(), 2u);
  EXPECT_EQ(clone->Points()[0], (Vector3{1, 2, 3}));
  EXPECT_EQ(clone->Points()[1], (Vector3{4, 5, 6}));
  EXPECT_EQ(clone->FillColor(), 0xFF00FF00u);
}

TEST_F(DebugShapesTest, WithoutACollectionNothingIsMade) {
  SetCurrentShapeCollection(nullptr);
  EXPECT_EQ(Shape::CreateLine({}, {1, 0, 0}, 1, 0), nullptr);
  // The outside flag lifts the need for a collection when creating, but Clone does not inherit
  // that exemption from its source.
  const Held outside(Shape::CreateLine({}, {1, 0, 0}, 1, kShapeOutside));
  EXPECT_NE(outside.shape, nullptr);
  EXPECT_EQ(Shape::Clone(*outside.shape, 0), nullptr) << "a clone needs the current collection";
}

TEST_F(DebugShapesTest, ShapesMadeFromSeveralThreadsAllArriveAndAllGo) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      // Releasing at once is fine because the once flag gave the collection its own reference. A
      // plain shape would be destroyed right here and the count would stay at 0.
      for (int i = 0; i < 1000; ++i) Shape::CreateLine({}, {1, 0, 0}, 1, kShapeOnce)->Release();
    });
  }
  // All threads must finish before the count is read: 4 threads with 1000 shapes each make 4000.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shapes_.Count(), 4000);
  shapes_.FlushShapes(kShapeFlushMask);
  EXPECT_EQ(shapes_.Count(), 0);
}

TEST(WorldShapesTest, AWorldOwnsItsCollectionAndMakesItCurrent) {
  // The hooks must be installed before the worlds are created, because a world gets its collection
  // at creation.
  InstallWorldShapeCollections();
  {
    BaseWorld* const first = new test::TestWorld();
    BaseWorld* const second = new test::TestWorld();
    ASSERT_NE(first->Shapes(), nullptr);
    ASSERT_NE(first->Shapes(), second->Shapes());
    SetCurrentWorld(first);
    EXPECT_EQ(CurrentShapeCollection(), first->Shapes());
    // A kept shape left in the world goes with it.
    Shape::CreateLine({}, {1, 0, 0}, 1, 0);
    SetCurrentWorld(second);
    EXPECT_EQ(CurrentShapeCollection(), second->Shapes());
    // A null world does not clear the current collection, so shapes created now still go to the
    // second world.
    SetCurrentWorld(nullptr);
    EXPECT_EQ(CurrentShapeCollection(), second->Shapes())
        << "kept when the world made current has none";
    // Releasing a world whose collection is not current leaves the current pointer alone.
    // Releasing the owner of the current one, two lines on, must clear it, or creation would go on
    // in freed memory.
    first->Release();
    EXPECT_EQ(CurrentShapeCollection(), second->Shapes());
    second->Release();
    EXPECT_EQ(CurrentShapeCollection(), nullptr) << "the current one went with its world";
  }
  // The hooks are global, so removing them also restores the state for tests that run later.
  InstallWorldShapeHooks(nullptr);
  BaseWorld* const bare = new test::TestWorld();
  EXPECT_EQ(bare->Shapes(), nullptr);
  bare->Release();
}

}  // namespace
}  // namespace zrn

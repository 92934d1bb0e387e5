// One controller drawn as debug shapes: each collision shape type by its
// mask bit (boxes anew, the others kept once per shape and drawn through
// instances, forgotten with their shape), compound children composed with
// the entity's place, the centre-of-mass box of moving bodies and the
// children of a skeleton.

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_ragdoll_controller.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/bullet_world.h"
#include "src/physics/debug_shape_sink.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/ragdoll_person.h"

namespace zrn {
namespace shape_debug_draw_test {

// Holds the arguments a debug shape was made with, so that a test can read them back from a drawn
// instance. Values a kind has no use for stay at 0, or at -1 for the axis.
struct KeptShape final : DebugShape {
  std::string kind;
  float radius = 0.0f;
  float height = 0.0f;
  int axis = -1;
  size_t corners = 0;
  uint32_t argb = 0;
  uint32_t flags = 0;
};

// One recorded draw call. For a line, a and b are its ends; for a box, its minimum and maximum
// corners before placement; for an instance they are left empty and kept points to the shape. That
// pointer owns nothing, so it may be read only while someone else still holds the shape, which
// here means before the manager forgets it.
struct Drawn {
  std::string kind;  // "box", "line" or the kept shape's kind
  Vector3 a, b;
  Matrix4 placement{};
  uint32_t argb = 0;
  uint32_t flags = 0;
  const KeptShape* kept = nullptr;
};

// Stands in for the real debug renderer by installing itself as the global sink for as long as it
// lives. Since the destructor installs null whatever was there before, two of these must not
// overlap in time.
class RecordingSink final : public DebugShapeSink {
 public:
  RecordingSink() { InstallDebugShapeSink(this); }
  ~RecordingSink() override { InstallDebugShapeSink(nullptr); }
  bool IsPresent() const override { return true; }
  void Line(const Vector3& from, const Vector3& to, uint32_t argb, uint32_t flags) override {
    drawn.push_back({"line", from, to, {}, argb, flags, nullptr});
  }
  // Boxes without a placement, triangles and text are dropped, so drawn counts only lines, placed
  // boxes and instances.
  void Box(const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
  void PlacedBox(const Vector3& minimum, const Vector3& maximum, const Matrix4& placement, uint32_t argb,
                 uint32_t flags) override {
    drawn.push_back({"box", minimum, maximum, placement, argb, flags, nullptr});
  }
  void Triangle(const Vector3&, const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
  void Text(const Vector3&, std::string_view) override {}
  std::shared_ptr<DebugShape> MakeSphere(float radius, uint32_t argb, uint32_t flags) override {
    return Keep("sphere", radius, 0.0f, -1, 0, argb, flags);
  }
  std::shared_ptr<DebugShape> MakeCylinder(float radius, float height, int axis, uint32_t argb,
                                           uint32_t flags) override {
    return Keep("cylinder", radius, height, axis, 0, argb, flags);
  }
  std::shared_ptr<DebugShape> MakeMesh(std::vector<Vector3> corners, uint32_t argb, uint32_t flags) override {
    return Keep("mesh", 0.0f, 0.0f, -1, corners.size(), argb, flags);
  }
  // The downcast holds because every shape this sink hands out comes from Keep. An instance call
  // brings no colour of its own, so the colour is copied from the shape, while the flags are those
  // of the call.
  void DrawInstance(const std::shared_ptr<DebugShape>& shape, const Matrix4& placement, uint32_t flags) override {
    const auto* const kept = static_cast<const KeptShape*>(shape.get());
    drawn.push_back({kept->kind, {}, {}, placement, kept->argb, flags, kept});
  }

  // Counts each creation in made, which lets a test tell a reused shape from one made again.
  std::shared_ptr<DebugShape> Keep(const char* kind, float radius, float height, int axis, size_t corners,
                                   uint32_t argb, uint32_t flags) {
    ++made;
    auto kept = std::make_shared<KeptShape>();
    kept->kind = kind;
    kept->radius = radius;
    kept->height = height;
    kept->axis = axis;
    kept->corners = corners;
    kept->argb = argb;
    kept->flags = flags;
    return kept;
  }
  std::vector<Drawn> drawn;
  int made = 0;
};

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Only the position is set; the rotation stays that of the identity, so expected positions can be
// added up by hand.
Matrix4 At(const Vector3& position) {
  Matrix4 placed = kIdentityMatrix4;
  placed.position = position;
  return placed;
}

// A unit square in the y = 0 plane, split along the edge from corner 0 to corner 2. Four corners
// fill 12 floats and two triangles fill 6 indices. The box is computed after the vertices are
// written, because Finish is given its result.
std::unique_ptr<BulletTriangleMeshShape> TwoTriangles() {
  auto mesh = std::make_unique<BulletTriangleMeshShape>(4, 6);
  const float corners[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  for (int i = 0; i < 12; ++i) mesh->Vertices()[i] = corners[i];
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) mesh->Indices()[i] = indices[i];
  btVector3 minimum;
  btVector3 maximum;
  mesh->ComputeBox(minimum, maximum);
  mesh->Finish(minimum, maximum, false);
  return mesh;
}

// Gives each test a recording sink, a manager, a world with an owner and a store for the entities
// that carry controllers.
class ShapeDebugDrawTest : public testing::Test {
 protected:
  ShapeDebugDrawTest() {
    world = manager.CreateWorld("");
    world->SetOwner(&owner);
  }
  ~ShapeDebugDrawTest() override {
    // Runs before any member is destroyed, so the entities let go of their controllers while the
    // world and the manager still exist.
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
  }
  BulletWorld& Bullet() { return static_cast<BulletWorld&>(*world); }
  // The entities are held by pointer, so a returned reference stays valid when the vector grows
  // with later calls.
  test::PlacedEntity& NewEntity(const Vector3& at) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    entities.back()->SetWorldTransform(At(at));
    return *entities.back();
  }

  // Members are destroyed from the last to the first: entities, world, owner, manager, sink. The
  // sink comes first here so that it is still installed while the manager and the world are torn
  // down.
  RecordingSink sink;
  BulletManager manager;
  test::TestWorld owner;
  std::unique_ptr<PhysicsWorld> world;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
};

// Each shape is drawn twice, once with the other mask bits and once with its own bit alone. A
// third pass with the full mask then checks sizes and that the kept shapes are reused.
TEST_F(ShapeDebugDrawTest, EachShapeTypeDrawsByItsMaskBit) {
  btBoxShape box(btVector3(1, 2, 3));
  btSphereShape sphere(0.75f);
  btCapsuleShape capsule(0.3f, 1.0f);  // along y, half height 0.5
  btCylinderShapeZ cylinder(btVector3(0.4f, 0.4f, 2.0f));
  btConvexHullShape hull;
  for (const btVector3& corner : {btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)}) {
    hull.addPoint(corner);
  }
  const std::unique_ptr<BulletTriangleMeshShape> mesh = TwoTriangles();
  struct Case {
    const char* what;
    const btCollisionShape* shape;
    uint32_t bit;
    const char* kind;
    uint32_t argb;
    uint32_t flags;
  };
  // Capsule and cylinder share bit 4 and both come out as a cylinder, so only their flags tell
  // them apart here.
  const Case cases[] = {
      {"box", &box, 2, "box", 0x4F5F1F3Fu, 0x2Au},
      {"convex hull", &hull, 1, "mesh", 0x4F5F1F3Fu, 0x10008Au},
      {"sphere", &sphere, 8, "sphere", 0x4F1F5F3Fu, 0x10000Au},
      {"capsule", &capsule, 4, "cylinder", 0x4F1F5F3Fu, 0x10008Au},
      {"cylinder", &cylinder, 4, "cylinder", 0x4F1F5F3Fu, 0x10000Au},
      {"triangle mesh", mesh.get(), 16, "mesh", 0x4F1F3F7Fu, 0x10008Au},
  };
  const Matrix4 placed = At(Vector3(3, 4, 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.drawn.clear();
    // All five shape bits except the shape's own: for the box 0x1F & ~2 = 0x1D, which must draw
    // nothing.
    manager.DrawShapeDebug(*c.shape, placed, 0x1Fu & ~c.bit);
    EXPECT_TRUE(sink.drawn.empty()) << "not without its bit";
    manager.DrawShapeDebug(*c.shape, placed, c.bit);
    ASSERT_EQ(sink.drawn.size(), 1u);
    const Drawn& drawn = sink.drawn[0];
    EXPECT_EQ(drawn.kind, c.kind);
    ExpectNear(drawn.placement.position, Vector3(3, 4, 5));
    // A kept shape carries colour and flags from its creation and is drawn with the common
    // instance flags. A box is passed anew each time, so both values sit on the draw call itself.
    if (drawn.kept != nullptr) {
      EXPECT_EQ(drawn.kept->argb, c.argb);
      EXPECT_EQ(drawn.kept->flags, c.flags);
      EXPECT_EQ(drawn.flags, kDebugInstanceFlags);
    } else {
      EXPECT_EQ(drawn.argb, c.argb);
      EXPECT_EQ(drawn.flags, c.flags);
    }
  }
  // The sizes each debug shape takes.
  sink.drawn.clear();
  // This order fixes the indices read below: box 0, sphere 1, capsule 2, cylinder 3, mesh 4, hull
  // 5. It differs from the order of the cases above.
  for (const btCollisionShape* shape : {static_cast<const btCollisionShape*>(&box), static_cast<const btCollisionShape*>(&sphere),
                                        static_cast<const btCollisionShape*>(&capsule),
                                        static_cast<const btCollisionShape*>(&cylinder),
                                        static_cast<const btCollisionShape*>(mesh.get()),
                                        static_cast<const btCollisionShape*>(&hull)}) {
    manager.DrawShapeDebug(*shape, placed, 0x1F);
  }
  ASSERT_EQ(sink.drawn.size(), 6u);
  const float margin = box.getMargin();
  ExpectNear(sink.drawn[0].b, Vector3(1, 2, 3));  // the half extents keep the margin
  ExpectNear(sink.drawn[0].a, Vector3(-1, -2, -3));
  // With a margin of zero, half extents with and without it would be equal and the box check above
  // would prove nothing.
  EXPECT_GT(margin, 0.0f);
  EXPECT_FLOAT_EQ(sink.drawn[1].kept->radius, 0.75f);
  EXPECT_FLOAT_EQ(sink.drawn[2].kept->radius, 0.3f);
  // The capsule's height of 1.0 spans only its straight part; the two round ends add 2 * 0.3,
  // which gives 1.6.
  EXPECT_FLOAT_EQ(sink.drawn[2].kept->height, 1.6f);
  EXPECT_EQ(sink.drawn[2].kept->axis, 1);
  EXPECT_EQ(sink.drawn[3].kept->axis, 2);
  // Bullet takes half extents, so 2.0 along z becomes a full height of 4.0.
  EXPECT_NEAR(sink.drawn[3].kept->height, 4.0f, 1e-4f);
  // The square's two triangles arrive as separate corner triples, 2 * 3 = 6, not as its 4 shared
  // vertices.
  EXPECT_EQ(sink.drawn[4].kept->corners, 6u);
  // The hull also arrives as a list of triangles, so its corner count divides by 3 and four faces
  // need at least 12.
  EXPECT_EQ(sink.drawn[5].kept->corners % 3, 0u);
  EXPECT_GE(sink.drawn[5].kept->corners, 12u) << "the tetrahedron's four faces";
  // Kept shapes are made once: the second pass made none.
  EXPECT_EQ(sink.made, 5);
  EXPECT_EQ(manager.KeptDebugShapeCount(), 5u);
  // Shapes are forgotten by address. These live on the stack and are not destroyed through the
  // manager, so the test has to drop each entry itself. From here on the kept pointers in
  // sink.drawn must not be read.
  manager.ForgetShape(&sphere);
  EXPECT_EQ(manager.KeptDebugShapeCount(), 4u);
  for (const btCollisionShape* shape : {static_cast<const btCollisionShape*>(&capsule),
                                        static_cast<const btCollisionShape*>(&cylinder),
                                        static_cast<const btCollisionShape*>(mesh.get()),
                                        static_cast<const btCollisionShape*>(&hull)}) {
    manager.ForgetShape(shape);
  }
  EXPECT_EQ(manager.KeptDebugShapeCount(), 0u);
}

TEST_F(ShapeDebugDrawTest, AShapeDestroyedThroughTheManagerForgetsItsDebugShape) {
  btCollisionShape* const sphere = manager.CreateSphereShape(1.0f);
  manager.DrawShapeDebug(*sphere, kIdentityMatrix4, 8);
  EXPECT_EQ(manager.KeptDebugShapeCount(), 1u);
  // Destroying the shape must also drop its entry. Otherwise a later shape at the same address
  // could be drawn with the old sphere.
  manager.DestroyShape(sphere);
  EXPECT_EQ(manager.KeptDebugShapeCount(), 0u);
}

// The half size is 0.05 of the diagonal of the body's world box, capped at 0.5. The small box has
// a diagonal of about 1.732, giving 0.087; the huge one about 173.2, which would give 8.66 and is
// cut to 0.5.
TEST_F(ShapeDebugDrawTest, AMovingBodyGetsACentreOfMassBoxOfAtMostHalfAMetre) {
  btBoxShape small(btVector3(0.5f, 0.5f, 0.5f));
  btBoxShape huge(btVector3(50, 50, 50));
  struct Case {
    const char* what;
    btCollisionShape* shape;
    float half;
  };
  const Case cases[] = {
      {"a one-metre box: 0.05 of its diagonal", &small, 0.05f * std::sqrt(3.0f)},
      {"a very large box", &huge, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.drawn.clear();
    GeometryElement element;
    element.shape = c.shape;
    PhysicsController* const body =
        world->CreateDynamicBody(&NewEntity(Vector3(2, 3, 4)), &element, 1, Vector3(), 1.0f);
    ASSERT_NE(body, nullptr);
    // Bit 0x100 asks for the centre-of-mass box and lies outside the shape bits 0x1F, so the
    // body's own shape is not drawn.
    world->DrawControllerDebug(body, 0x100);
    ASSERT_EQ(sink.drawn.size(), 1u) << "only the centre of mass: no shape bit";
    EXPECT_EQ(sink.drawn[0].kind, "box");
    EXPECT_EQ(sink.drawn[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(sink.drawn[0].flags, 42u);
    // Bullet's box margin widens the world box a little.
    EXPECT_NEAR(sink.drawn[0].b.x, c.half, 0.01f);
    // The box is symmetric around its placement, which is the entity's position because this body
    // has no centre-of-mass offset.
    ExpectNear(sink.drawn[0].a, sink.drawn[0].b * -1.0f);
    ExpectNear(sink.drawn[0].placement.position, Vector3(2, 3, 4));
  }
  // A static body has none.
  sink.drawn.clear();
  GeometryElement element;
  element.shape = &small;
  PhysicsController* const wall = world->CreateStaticBody(&NewEntity(Vector3()), &element, 1);
  world->DrawControllerDebug(wall, 0x100);
  EXPECT_TRUE(sink.drawn.empty());
  // A null controller is accepted and draws nothing, even with every bit from 0x1 to 0x100 set.
  world->DrawControllerDebug(nullptr, 0x1FF);
  EXPECT_TRUE(sink.drawn.empty());
}

TEST_F(ShapeDebugDrawTest, CompoundChildrenAndTheCentreOfMassOffsetPlaceTheShapesWhereTheEntityIs) {
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  GeometryElement parts[2];
  for (int i = 0; i < 2; ++i) {
    parts[i].shape = &box;
    // Row 3 of the transform is the translation, so the parts sit at x = 2 and x = 4 in the
    // entity.
    parts[i].transform.rows[3] = Vector3(2.0f * static_cast<float>(i + 1), 0, 0);
  }
  test::PlacedEntity& crate = NewEntity(Vector3(10, 0, 0));
  // The body sits at its centre of mass, half a metre up in the entity.
  PhysicsController* const body = world->CreateDynamicBody(&crate, parts, 2, Vector3(0, 0.5f, 0), 2.0f);
  ASSERT_NE(body, nullptr);
  world->DrawControllerDebug(body, 2);
  ASSERT_EQ(sink.drawn.size(), 2u);
  // Entity x 10 plus the part's 2 and 4 gives 12 and 14. The y stays 0: the body is half a metre
  // higher and its children half a metre lower, so the offset cancels out.
  ExpectNear(sink.drawn[0].placement.position, Vector3(12, 0, 0));
  ExpectNear(sink.drawn[1].placement.position, Vector3(14, 0, 0));

  // One plain shape of a body off its centre of mass stays where the
  // entity has it (it was moved by the offset).
  sink.drawn.clear();
  GeometryElement single;
  single.shape = &box;
  PhysicsController* const one = world->CreateDynamicBody(&NewEntity(Vector3(0, 5, 0)), &single, 1,
                                                          Vector3(0, 0.5f, 0), 2.0f);
  ASSERT_NE(one, nullptr);
  // The half-metre box around y = 5 spans 4.5 to 5.5. An offset applied on one side only would
  // shift both bounds by 0.5, far beyond the tolerance of 0.05.
  EXPECT_NEAR(one->GetBounds().mins[1], 4.5f, 0.05f);
  EXPECT_NEAR(one->GetBounds().maxs[1], 5.5f, 0.05f);
  world->DrawControllerDebug(one, 2);
  ASSERT_EQ(sink.drawn.size(), 1u);
  ExpectNear(sink.drawn[0].placement.position, Vector3(0, 5, 0));
}

// Both bones use the same sphere at different places, so there must be two instances but a single
// kept shape.
TEST_F(ShapeDebugDrawTest, ASkeletonDrawsItsChildrenWithoutCentreOfMassBoxes) {
  btSphereShape ball(0.5f);
  test::PlacedEntity& building = NewEntity(Vector3(0, 0, 0));
  BulletSkeletonController* const skeleton = Bullet().CreateSkeletonController(&building, 2);
  ASSERT_NE(skeleton, nullptr);
  GeometryElement element;
  element.shape = &ball;
  element.transform.rows[3] = Vector3(1, 0, 0);
  skeleton->CreateBoneObject(&element, 1, 0);
  element.transform.rows[3] = Vector3(0, 0, 3);
  skeleton->CreateBoneObject(&element, 1, 2);
  // The mask asks for spheres and centre-of-mass boxes together, so a count of exactly two shows
  // that the skeleton leaves the boxes out.
  world->DrawControllerDebug(skeleton, 0x100 | 8);
  ASSERT_EQ(sink.drawn.size(), 2u);
  for (const Drawn& drawn : sink.drawn) EXPECT_EQ(drawn.kind, "sphere");
  EXPECT_EQ(sink.made, 1) << "one kept sphere for the one shape";
}

TEST_F(ShapeDebugDrawTest, ARagdollDrawsItsBonesWithoutCentreOfMassBoxes) {
  manager.LoadMaterialsFromText("materials.xml",
                                "<meq>\n"
                                "<rbmaterial name=\"material/default\" friction=\"0.8\" restitution=\"0.1\" />\n"
                                "<rbmaterial name=\"material/ragdollflesh\" friction=\"0.9\" restitution=\"0\" />\n"
                                "</meq>\n");
  manager.LoadRagdolls("physics/ragdolls.h");
  // This person is local and not in the fixture's entities, so the fixture's destructor does not
  // detach it.
  test::RagdollPerson person;
  person.SetWorldTransform(At(Vector3(5.0f, 1.2f, -3.0f)));
  BulletRagdollController* const ragdoll = CreateRagdoll(*world, &person, "humanoidtest", 110.0f, 4096);
  ASSERT_NE(ragdoll, nullptr);
  // With the capsule bit and the centre-of-mass bit both set, the count must equal the number of
  // bones, one capsule for each.
  world->DrawControllerDebug(ragdoll, 0x100 | 4);
  EXPECT_EQ(static_cast<int32_t>(sink.drawn.size()), ragdoll->BoneCount());
  for (const Drawn& drawn : sink.drawn) EXPECT_EQ(drawn.kind, "cylinder") << "a capsule, and no box";
  sink.drawn.clear();
  // Each bone alone has its box.
  world->DrawControllerDebug(&ragdoll->Bone(0), 0x100);
  ASSERT_EQ(sink.drawn.size(), 1u);
  EXPECT_EQ(sink.drawn[0].flags, 42u);
  // Detaches the ragdoll by hand while the world is still alive, as the fixture does for its own
  // entities.
  person.SetPhysicsController(nullptr);
}

}  // namespace shape_debug_draw_test
}  // namespace zrn

// Bullet's debug drawer over a sink that records every shape: the colour
// and flag rules of each operation, the shapes Bullet's own forms end in,
// a collision world drawing itself through it, and the physics world's
// debug mode.

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "src/physics/bullet_debug_draw.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/debug_shape_sink.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace debug_draw_test {

// Tells which sink operation produced an entry, and with that how its vectors are to be read.
enum class Kind { kLine, kBox, kPlacedBox, kTriangle, kText };

// One recorded call. Lines keep their ends in a and b, boxes their minimum and maximum corners,
// triangles use all three, and a text has only its location in a, with colour and flags left at
// zero.
struct Drawn {
  Kind kind;
  Vector3 a, b, c;
  Matrix4 placement{};
  uint32_t argb = 0;
  uint32_t flags = 0;
  std::string text;
};

// Stands in for a drawing layer and keeps the calls in the order they arrive, so tests can check
// both what was drawn and how often.
class RecordingSink final : public DebugShapeSink {
 public:
  // The sink has to report itself present, since a world made without a present one ignores its
  // debug mode.
  bool IsPresent() const override { return true; }
  void Line(const Vector3& from, const Vector3& to, uint32_t argb, uint32_t flags) override {
    drawn.push_back({Kind::kLine, from, to, {}, {}, argb, flags, {}});
  }
  void Box(const Vector3& minimum, const Vector3& maximum, uint32_t argb, uint32_t flags) override {
    drawn.push_back({Kind::kBox, minimum, maximum, {}, {}, argb, flags, {}});
  }
  // The corners stay in the box's own space and the placement is recorded beside them, so a test
  // can tell a placed box from one already in world coordinates.
  void PlacedBox(const Vector3& minimum, const Vector3& maximum, const Matrix4& placement, uint32_t argb,
                 uint32_t flags) override {
    drawn.push_back({Kind::kPlacedBox, minimum, maximum, {}, placement, argb, flags, {}});
  }
  void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32_t argb, uint32_t flags) override {
    drawn.push_back({Kind::kTriangle, a, b, c, {}, argb, flags, {}});
  }
  // The view may refer to text that lives only for the duration of the call, so it is copied into
  // a string.
  void Text(const Vector3& location, std::string_view text) override {
    drawn.push_back({Kind::kText, location, {}, {}, {}, 0, 0, std::string(text)});
  }

  std::vector<Drawn> drawn;
};

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BulletDebugDrawColours, ChannelsAreTruncatedBytesAndOutOfRangeValuesAreClamped) {
  struct Case {
    btVector3 rgb;
    uint32_t argb;
  };
  const Case cases[] = {
      {{1.0f, 0.0f, 0.0f}, 0xFFFF0000u},
      {{0.5f, 0.25f, 1.0f}, 0xFF7F3FFFu},   // 127.5 and 63.75 truncate
      {{0.999f, 0.004f, 0.0f}, 0xFFFE0100u},
      {{-1.0f, 2.0f, 0.0f}, 0xFF00FF00u},   // clamped, not wrapped
      {{kNaN, 1e30f, -1e30f}, 0xFF00FF00u},  // no undefined conversion
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    BulletDebugDraw drawer(sink);
    drawer.drawLine(btVector3(1, 2, 3), btVector3(4, 5, 6), c.rgb);
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(sink.drawn[0].kind, Kind::kLine);
    EXPECT_EQ(sink.drawn[0].argb, c.argb) << c.rgb.x() << " " << c.rgb.y() << " " << c.rgb.z();
    // Lines are expected with flags 32 throughout these tests, solid shapes with 36 and
    // translucent triangles with 40.
    EXPECT_EQ(sink.drawn[0].flags, 32u);
    ExpectNear(sink.drawn[0].a, {1, 2, 3});
    ExpectNear(sink.drawn[0].b, {4, 5, 6});
  }
}

// The flags depend on whether alpha is above zero, not on the resulting byte: 0.001 truncates to a
// byte of 0 and still counts as translucent. Zero, negative and not-a-number alphas all fall back
// to an opaque triangle, and 3.0 is clamped to 255.
TEST(BulletDebugDrawTriangles, AlphaAboveZeroMakesTranslucentTriangles) {
  struct Case {
    float alpha;
    uint32_t alphaByte;
    uint32_t flags;
  };
  const Case cases[] = {
      {0.0f, 0xFF, 36}, {0.5f, 127, 40}, {1.0f, 255, 40}, {0.001f, 0, 40},
      {-0.5f, 0xFF, 36}, {kNaN, 0xFF, 36}, {3.0f, 255, 40},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    BulletDebugDraw drawer(sink);
    drawer.drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 1, 0), c.alpha);
    ASSERT_EQ(sink.drawn.size(), 1u) << c.alpha;
    const Drawn& triangle = sink.drawn[0];
    EXPECT_EQ(triangle.kind, Kind::kTriangle);
    // The shift binds tighter than the or, so an alpha byte of 127 gives 0x7F00FF00.
    EXPECT_EQ(triangle.argb, c.alphaByte << 24 | 0x0000FF00u) << c.alpha;
    EXPECT_EQ(triangle.flags, c.flags) << c.alpha;
    ExpectNear(triangle.b, {1, 0, 0});
    ExpectNear(triangle.c, {0, 1, 0});
  }
}

// The three vertex normals have no influence on the result; only the corners, the colour and the
// alpha count.
TEST(BulletDebugDrawTriangles, TheNormalCarryingFormDrawsTheSameTriangle) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  const btVector3 n(0, 0, 1);
  drawer.drawTriangle(btVector3(0, 0, 0), btVector3(2, 0, 0), btVector3(0, 2, 0), n, n, n, btVector3(1, 1, 1), 0.5f);
  ASSERT_EQ(sink.drawn.size(), 1u);
  EXPECT_EQ(sink.drawn[0].kind, Kind::kTriangle);
  EXPECT_EQ(sink.drawn[0].argb, 0x7FFFFFFFu);
  EXPECT_EQ(sink.drawn[0].flags, 40u);
}

TEST(BulletDebugDrawLines, AContactPointIsALineTwiceTheNormalLong) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  // The end is the point plus twice the normal, 2 + 2 * 0.5 = 3 in y. The distance of -0.01 and
  // the lifetime of 4 leave no trace in the line.
  drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 0.5f, 0), -0.01f, 4, btVector3(1, 1, 0));
  ASSERT_EQ(sink.drawn.size(), 1u);
  EXPECT_EQ(sink.drawn[0].kind, Kind::kLine);
  ExpectNear(sink.drawn[0].a, {1, 2, 3});
  ExpectNear(sink.drawn[0].b, {1, 3, 3});
  EXPECT_EQ(sink.drawn[0].argb, 0xFFFFFF00u);
  EXPECT_EQ(sink.drawn[0].flags, 32u);
}

// A frame turned a quarter about z: its x axis points along world y, its y
// axis along world -x. Lines along the rows of the basis would show the
// opposite turn.
TEST(BulletDebugDrawLines, ATransformShowsItsOwnAxesRedGreenBlue) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  const btTransform frame(btQuaternion(btVector3(0, 0, 1), static_cast<btScalar>(M_PI / 2)), btVector3(5, 0, 1));
  drawer.drawTransform(frame, 2.0f);
  ASSERT_EQ(sink.drawn.size(), 3u);
  // Each end is the origin (5, 0, 1) plus 2 along a column of the basis. Using rows instead would
  // put the first end at (5, -2, 1).
  const Vector3 ends[3] = {{5, 2, 1}, {3, 0, 1}, {5, 0, 3}};
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int axis = 0; axis < 3; ++axis) {
    const Drawn& line = sink.drawn[static_cast<size_t>(axis)];
    EXPECT_EQ(line.kind, Kind::kLine);
    ExpectNear(line.a, {5, 0, 1});
    ExpectNear(line.b, ends[axis]);
    EXPECT_EQ(line.argb, colours[axis]);
    EXPECT_EQ(line.flags, 32u);
  }
}

// The drawer need not handle spheres itself: Bullet's own form breaks them into lines, which
// arrive at the sink like any other.
TEST(BulletDebugDrawLines, BulletsOwnShapesEndInLinesOfTheirColour) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  drawer.drawSphere(btVector3(0, 10, 0), 1.0f, btVector3(0, 0, 1));
  drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0));
  ASSERT_GT(sink.drawn.size(), 2u);
  for (const Drawn& line : sink.drawn) {
    EXPECT_EQ(line.kind, Kind::kLine);
    EXPECT_EQ(line.flags, 32u);
  }
  // The last entry belongs to the separate two-colour line, so the loop stops one short of it.
  for (size_t i = 0; i + 1 < sink.drawn.size(); ++i) {
    EXPECT_EQ(sink.drawn[i].argb, 0xFF0000FFu);
    // The start of every sphere line lies on the surface, at distance 1 from the centre (0, 10,
    // 0).
    EXPECT_NEAR(std::hypot(sink.drawn[i].a.x, sink.drawn[i].a.y - 10.0f, sink.drawn[i].a.z), 1.0f, 1e-4f);
  }
  EXPECT_EQ(sink.drawn.back().argb, 0xFFFF0000u);  // the two-colour line takes its start colour
}

// Only the form that takes a transform ends in a placed box. The axis-aligned box and the plain
// box both reach the sink as ordinary boxes with their corners unchanged.
TEST(BulletDebugDrawBoxes, BoxesAreSolidAndPlacedByTheirTransform) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  drawer.drawAabb(btVector3(-1, -2, -3), btVector3(1, 2, 3), btVector3(1, 0, 1));
  drawer.drawBox(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(0, 1, 1));
  const btTransform placed(btQuaternion(btVector3(0, 1, 0), static_cast<btScalar>(M_PI / 2)), btVector3(7, 8, 9));
  drawer.drawBox(btVector3(-0.5f, -0.5f, -0.5f), btVector3(0.5f, 0.5f, 0.5f), placed, btVector3(1, 1, 1));
  ASSERT_EQ(sink.drawn.size(), 3u);

  EXPECT_EQ(sink.drawn[0].kind, Kind::kBox);
  ExpectNear(sink.drawn[0].a, {-1, -2, -3});
  ExpectNear(sink.drawn[0].b, {1, 2, 3});
  EXPECT_EQ(sink.drawn[0].argb, 0xFFFF00FFu);
  EXPECT_EQ(sink.drawn[1].kind, Kind::kBox);
  EXPECT_EQ(sink.drawn[1].argb, 0xFF00FFFFu);

  const Drawn& box = sink.drawn[2];
  EXPECT_EQ(box.kind, Kind::kPlacedBox);
  ExpectNear(box.placement.position, {7, 8, 9});
  // The placement turns the box's x axis onto world -z, as Bullet's does.
  ExpectNear(box.placement.TransformDirection({1, 0, 0}), {0, 0, -1});
  for (const Drawn& solid : sink.drawn) EXPECT_EQ(solid.flags, 36u);
}

// A single bad coordinate in the origin is enough to drop the whole box, so the sink does not
// receive a placement it cannot use.
TEST(BulletDebugDrawBoxes, ABoxWhosePlacementIsNotFiniteIsLeftOut) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  const btTransform broken(btMatrix3x3::getIdentity(), btVector3(kNaN, 0, 0));
  drawer.drawBox(btVector3(0, 0, 0), btVector3(1, 1, 1), broken, btVector3(1, 1, 1));
  EXPECT_TRUE(sink.drawn.empty());
}

TEST(BulletDebugDrawTexts, TextsGoToTheSinkAndWarningsNowhere) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  // Neither the warning nor the null text may leave an entry, so the one entry found below must
  // come from the third call.
  drawer.reportErrorWarning("solver trouble");
  drawer.draw3dText(btVector3(1, 2, 3), nullptr);
  drawer.draw3dText(btVector3(1, 2, 3), "island 4");
  ASSERT_EQ(sink.drawn.size(), 1u);
  EXPECT_EQ(sink.drawn[0].kind, Kind::kText);
  EXPECT_EQ(sink.drawn[0].text, "island 4");
  ExpectNear(sink.drawn[0].a, {1, 2, 3});
}

TEST(BulletDebugDrawMode, StartsAtZeroAndHoldsWhatIsSet) {
  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  EXPECT_EQ(drawer.getDebugMode(), 0);
  drawer.setDebugMode(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb);
  EXPECT_EQ(drawer.getDebugMode(), btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb);
}

// Bullet draws a world through the drawer by its mode: nothing at mode 0,
// the box's edges and its broadphase box when asked.
TEST(BulletDebugDrawWorld, ACollisionWorldDrawsThroughTheDrawerByItsMode) {
  // The world keeps pointers to these objects and to the shape and body below, so they are
  // declared before it or taken out of it before they die.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btBoxShape shape(btVector3(1, 1, 1));
  btCollisionObject box;
  box.setCollisionShape(&shape);
  box.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(10, 0, 0)));
  world.addCollisionObject(&box);

  RecordingSink sink;
  BulletDebugDraw drawer(sink);
  world.setDebugDrawer(&drawer);
  // The drawer is attached but its mode is still zero, so Bullet asks it for nothing.
  world.debugDrawWorld();
  EXPECT_TRUE(sink.drawn.empty());

  drawer.setDebugMode(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb);
  world.debugDrawWorld();
  // The box shape is drawn placed at its body, its broadphase box as an
  // axis-aligned box around it.
  size_t placed = 0;
  size_t boxes = 0;
  for (const Drawn& drawnShape : sink.drawn) {
    // Lines are tolerated beside the boxes, as long as they carry the flags for lines.
    EXPECT_EQ(drawnShape.flags, drawnShape.kind == Kind::kLine ? 32u : 36u);
    if (drawnShape.kind == Kind::kPlacedBox) {
      ++placed;
      ExpectNear(drawnShape.placement.position, {10, 0, 0});
      ExpectNear(drawnShape.a, {-1, -1, -1});
      ExpectNear(drawnShape.b, {1, 1, 1});
    }
    if (drawnShape.kind == Kind::kBox) {
      ++boxes;
      // The body spans 9 to 11 in x, but Bullet widens the box it draws by a margin, so only the
      // inner limits are checked.
      EXPECT_LE(drawnShape.a.x, 9.0f);
      EXPECT_GE(drawnShape.b.x, 11.0f);
    }
  }
  EXPECT_EQ(placed, 1u);
  EXPECT_EQ(boxes, 1u);
  // The body is a local declared after the world and is destroyed first, so it has to be taken out
  // before the scope ends.
  world.removeCollisionObject(&box);
}

// Asking for the installed sink yields a usable object even when none was installed: a null
// pointer brings back the stand-by sink, which reports itself as not present.
TEST(DebugShapeSinkSeam, WithoutADrawingLayerNothingIsPresent) {
  EXPECT_FALSE(InstalledDebugShapeSink().IsPresent());
  EXPECT_FALSE(NoDebugShapes().IsPresent());
  RecordingSink sink;
  InstallDebugShapeSink(&sink);
  EXPECT_EQ(&InstalledDebugShapeSink(), &sink);
  // The sink is a local, so it has to be withdrawn before the test ends, or later users would
  // reach a dead object.
  InstallDebugShapeSink(nullptr);
  EXPECT_FALSE(InstalledDebugShapeSink().IsPresent());
}


// --- the world's drawing ----------------------------------------------------------

class WorldDebugDrawTest : public testing::Test {
 protected:
  explicit WorldDebugDrawTest(bool withSink = true) {
    // The sink is installed only while the world is created. The world takes it up at that moment
    // and goes on drawing to it afterwards, so the global setting can be cleared at once and does
    // not leak into other tests.
    InstallDebugShapeSink(withSink ? &sink : nullptr);
    world = manager.CreateWorld("");
    InstallDebugShapeSink(nullptr);
    world->SetOwner(&owner);
    box = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
    plane = manager.CreatePlaneShape(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
  }
  ~WorldDebugDrawTest() override {
    // Controllers are detached before the shapes used by their bodies are destroyed.
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    manager.DestroyShape(box);
    manager.DestroyShape(plane);
  }

  // Debug mode and drawing are reached through the Bullet class, so the general world pointer is
  // cast down here.
  BulletWorld& Bullet() { return static_cast<BulletWorld&>(*world); }

  test::PlacedEntity& NewEntity(float y) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(0.0f, y, 0.0f);
    entities.back()->SetWorldTransform(at);
    return *entities.back();
  }

  // Adds one static and one dynamic body, so a test can tell which of the two gets drawn. A fatal
  // check in here ends only this helper, not the test that called it.
  void AddGroundAndBox() {
    GeometryElement ground;
    ground.shape = plane;
    ASSERT_NE(world->CreateStaticBody(&NewEntity(0.0f), &ground, 1), nullptr);
    GeometryElement body;
    body.shape = box;
    ASSERT_NE(world->CreateDynamicBody(&NewEntity(5.0f), &body, 1, Vector3(), 1.0f), nullptr);
  }

  // Declared before the world, so the sink is still alive when the world that draws to it is
  // destroyed.
  RecordingSink sink;
  BulletManager manager;
  test::TestWorld owner;
  std::unique_ptr<PhysicsWorld> world;
  btCollisionShape* box = nullptr;
  btCollisionShape* plane = nullptr;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
};

TEST_F(WorldDebugDrawTest, MovingBodiesAreDrawnAndTheGroundIsLeftOut) {
  AddGroundAndBox();
  Bullet().DrawDebug();
  EXPECT_TRUE(sink.drawn.empty()) << "mode 0 draws nothing";

  Bullet().SetDebugMode(btIDebugDraw::DBG_DrawWireframe);
  Bullet().DrawDebug();
  // Two bodies exist but one shape arrives, and the position checked below identifies it as the
  // box.
  ASSERT_EQ(sink.drawn.size(), 1u) << "the static plane is not shown";
  EXPECT_EQ(sink.drawn[0].kind, Kind::kPlacedBox);
  ExpectNear(sink.drawn[0].placement.position, {0, 5, 0});
  EXPECT_EQ(sink.drawn[0].flags, 36u);
}

// Settling leaves the debug mode alone, while Advance sets it back to zero. A caller that wants
// drawing has to set the mode again after each Advance and before DrawDebug.
TEST_F(WorldDebugDrawTest, AdvanceStartsAtModeZeroAndSettleKeepsTheMode) {
  AddGroundAndBox();
  Bullet().SetDebugMode(btIDebugDraw::DBG_DrawWireframe);
  world->Settle(0.1f);
  EXPECT_EQ(Bullet().DebugMode(), btIDebugDraw::DBG_DrawWireframe);
  world->Advance(0.02f);
  EXPECT_EQ(Bullet().DebugMode(), 0);
  Bullet().DrawDebug();
  EXPECT_TRUE(sink.drawn.empty());
}

// Builds the same world with no sink installed, which is the situation of a program without a
// drawing layer.
class WorldWithoutDrawingTest : public WorldDebugDrawTest {
 protected:
  WorldWithoutDrawingTest() : WorldDebugDrawTest(false) {}
};

TEST_F(WorldWithoutDrawingTest, TheModeStaysZeroAndNothingIsDrawn) {
  AddGroundAndBox();
  // Without a sink at creation the request is ignored, so the mode reads back as zero rather than
  // as what was set.
  Bullet().SetDebugMode(btIDebugDraw::DBG_DrawWireframe);
  EXPECT_EQ(Bullet().DebugMode(), 0);
  Bullet().DrawDebug();
  EXPECT_TRUE(sink.drawn.empty());
}

}  // namespace debug_draw_test
}  // namespace zrn

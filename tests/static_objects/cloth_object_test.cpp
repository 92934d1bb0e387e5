// The cloth grid: its parameters, the flat layout, the solver's substeps,
// row limits, springs and wind, and the node lookup.

#include "static_objects/cloth_object.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "config/param_class.h"
#include "config/param_file.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace cloth_object_test {
namespace {

// A cloth from the origin with substeps of 10 ms. The stretch, friction, wind and gravity
// coefficients stay as ClothParams starts them, so a test that depends on one sets it itself.
// Spacing is the width over columns minus one: 3 columns on 2 m lie 1 m apart.
ClothParams StillCloth(int32_t columns, int32_t rows, float width, float height) {
  ClothParams params;
  params.colPoints = columns;
  params.rowPoints = rows;
  params.stepSize = 0.01f;
  params.SetBounds(0.0f, 0.0f, width, height);
  return params;
}

Matrix4 Identity() {
  Matrix4 m;
  m.SetIdentity();
  return m;
}

const Vector3 kNoWind(0.0f, 0.0f, 0.0f);

// The parameter test needs the fixture for reading config and checking the log. The solver tests
// below work on plain values and do without it.
class ClothParamsTest : public entities_test::EntityTest {};

TEST_F(ClothParamsTest, SizesOutsideTwoToSixtyFourAndTooShortStepsAreBroughtInsideWithALine) {
  struct Case {
    const char* columns;
    const char* rows;
    const char* step;
    int32_t wantColumns;
    int32_t wantRows;
    float wantStep;
    const char* line;  // null: nothing reported
  };
  // Both limits are covered for the sizes, and 65 is the first value above the upper one. At least
  // two columns are needed because the width is divided by the gaps between them, and one column
  // has none. A step of 0 becomes the shortest allowed instead of asking for endless substeps.
  const Case cases[] = {
      {"8", "5", "0.02", 8, 5, 0.02f, nullptr},
      {"1", "5", "0.02", 2, 5, 0.02f, "colPoints 1 taken as 2"},
      {"8", "0", "0.02", 8, 2, 0.02f, "rowPoints 0 taken as 2"},
      {"1000", "65", "0.02", 64, 64, 0.02f, "colPoints 1000 taken as 64"},
      {"8", "5", "0", 8, 5, ClothParams::kMinStepSize, "stepSize 0 taken as"},
  };
  for (const Case& c : cases) {
    ParamFile file;
    entities_test::ParseConfig(file, std::string("class CfgCloth { class flag { colPoints = ") + c.columns + "; rowPoints = " + c.rows +
                          "; stepSize = " + c.step + "; stretchCoef = 2; fricCoef = 0.3; windCoef = 0.4; gravCoef = 1; }; };");
    ClothParams params;
    // Values that Load has to replace. Had it left the bounds alone, the width would still read 1
    // below.
    params.SetBounds(1, 1, 1, 1);
    params.Load(file.GetEntry("CfgCloth").GetEntry("flag"));
    EXPECT_EQ(params.colPoints, c.wantColumns) << c.columns;
    EXPECT_EQ(params.rowPoints, c.wantRows) << c.rows;
    EXPECT_FLOAT_EQ(params.stepSize, c.wantStep) << c.step;
    EXPECT_FLOAT_EQ(params.stretchCoef, 2.0f);
    EXPECT_FLOAT_EQ(params.gravCoef, 1.0f);
    EXPECT_FLOAT_EQ(params.width, 0.5f) << "the fabric bounds start at half a metre";
    EXPECT_FLOAT_EQ(params.x0, 0.0f);
    if (c.line != nullptr) EXPECT_TRUE(Logged(c.line)) << c.line;
    else EXPECT_FALSE(Logged("taken as")) << c.columns;
  }
}

TEST(ClothObject, WithoutANearCameraTheGridLiesFlatAtTheCarrier) {
  ClothParams params = StillCloth(3, 2, 2.0f, 1.0f);
  params.x0 = 0.5f;
  ClothObject cloth;
  cloth.Init(params, Identity());
  Matrix4 carrier;
  carrier.SetRotationY(0.5f);
  carrier.position = Vector3(10.0f, 2.0f, -3.0f);
  // The last argument is false here, so half a second and a wind of 5 m/s lead to no substep at
  // all: the grid is simply laid out at the carrier and given its velocity.
  cloth.Simulate(params, carrier, Vector3(1.0f, 0.0f, 0.0f), 0.5f, Vector3(5.0f, 0.0f, 0.0f), 0, false);
  EXPECT_EQ(cloth.LastSubsteps(), 0);
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      // Two metres over two gaps and one metre over one gap both give a spacing of 1. With x0 at
      // 0.5, the node in column 2 of row 1 lies at (2.5, 1, 0) in the carrier's space.
      const Vector3 want = carrier.TransformPoint(Vector3(0.5f + static_cast<float>(c), static_cast<float>(r), 0.0f));
      EXPECT_LT((cloth.At(c, r).position - want).Size(), 1e-5f) << c << "," << r;
      EXPECT_EQ(cloth.At(c, r).velocity, Vector3(1.0f, 0.0f, 0.0f));
      // The normal is the carrier's x axis. It is turned as a direction, so the carrier's position
      // must not enter into it.
      EXPECT_LT((cloth.At(c, r).normal - carrier.TransformDirection(Vector3(1, 0, 0))).Size(), 1e-6f);
    }
  }
  EXPECT_EQ(cloth.LastTransform(), carrier);
}

TEST(ClothObject, ImportanceChoosesHowMuchTimeIsSimulated) {
  struct Case {
    int32_t importance;
    float deltaT;
    int32_t substeps;
  };
  // With substeps of 0.01 s, importance 0 covers the whole 0.1 s in ten, and importance 1 does
  // five for the same time. At 2 and above one substep is made, whether the step is 1 s or 1 ms. A
  // remainder counts as a substep, so 0.015 s takes two, and zero or negative time takes none.
  const Case cases[] = {{2, 1.0f, 1}, {5, 0.001f, 1}, {1, 0.1f, 5}, {0, 0.1f, 10}, {0, 0.015f, 2}, {0, 0.0f, 0},
                        {0, -1.0f, 0}};
  for (const Case& c : cases) {
    const ClothParams params = StillCloth(3, 3, 1.0f, 1.0f);
    ClothObject cloth;
    cloth.Init(params, Identity());
    cloth.Simulate(params, Identity(), kNoWind, c.deltaT, kNoWind, c.importance, true);
    EXPECT_EQ(cloth.LastSubsteps(), c.substeps) << c.importance << " " << c.deltaT;
  }
}

TEST(ClothObject, RowNeighboursAreKeptBetweenNineAndElevenTenthsOfTheSpacing) {
  struct Case {
    float placedAt;  // in spacings from the pole
    float keptAt;
  };
  // The spacing is 1 m, so these numbers are metres as well. Values on or inside the limits stay
  // as they are, and those outside go to the nearer limit: 3.0 to 1.1 and 0.5 to 0.9.
  const Case cases[] = {{1.1f, 1.1f}, {1.0f, 1.0f}, {0.9f, 0.9f}, {1.5f, 1.1f}, {3.0f, 1.1f}, {0.5f, 0.9f}};
  for (const Case& c : cases) {
    const ClothParams params = StillCloth(2, 2, 1.0f, 1.0f);
    ClothObject cloth;
    cloth.Init(params, Identity());
    cloth.At(1, 0).position = Vector3(c.placedAt, 0.0f, 0.0f);
    // Importance 2 makes a single substep, so one pass has to bring even the node at three
    // spacings back within the limit.
    cloth.Simulate(params, Identity(), kNoWind, 0.01f, kNoWind, 2, true);
    EXPECT_FLOAT_EQ(cloth.At(1, 0).position.x, c.keptAt) << c.placedAt;
  }
}

TEST(ClothObject, ANodeMovingFasterThanTenMetresASecondAgainstTheCarrierIsSlowed) {
  const ClothParams params = StillCloth(2, 2, 1.0f, 1.0f);
  ClothObject cloth;
  cloth.Init(params, Identity());
  cloth.At(1, 0).velocity = Vector3(0.0f, 0.0f, 30.0f);
  const Vector3 carrierVelocity(0.0f, 0.0f, 2.0f);
  cloth.Simulate(params, Identity(), carrierVelocity, 0.001f, kNoWind, 2, true);
  // The speed is measured against the carrier and not the world: 30 against 2 is 28, which is cut
  // to 10.
  EXPECT_NEAR((cloth.At(1, 0).velocity - carrierVelocity).Size(), 10.0f, 1e-3f);
}

TEST(ClothObject, SpringsPullByTheClampedStretchAndCoincidentNodesStayFinite) {
  ClothParams params = StillCloth(2, 2, 1.0f, 1.0f);
  params.stretchCoef = 2.0f;
  params.fricCoef = 0.5f;
  struct Case {
    const char* what;
    Vector3 neighbour;
    Vector3 neighbourVelocity;
    float rest;
    Vector3 want;
  };
  // A length of 1.5 against a rest of 1 is a stretch of 0.5, and times stretchCoef 2 that pulls
  // with 1. At 100 the stretch is held to twenty rests, giving 20 * 2 = 40. Coincident nodes have
  // no direction to pull in, so what remains is the velocity difference of 4 times fricCoef 0.5.
  const Case cases[] = {
      {"at rest", {1, 0, 0}, {0, 0, 0}, 1.0f, {0, 0, 0}},
      {"stretched by a half", {1.5f, 0, 0}, {0, 0, 0}, 1.0f, {1.0f, 0, 0}},
      {"far beyond twenty rests", {0, 100, 0}, {0, 0, 0}, 1.0f, {0, 40.0f, 0}},
      {"coincident: no pull, damping only", {0, 0, 0}, {0, 4, 0}, 1.0f, {0, 2.0f, 0}},
  };
  for (const Case& c : cases) {
    ClothObject::Node node{};
    ClothObject::Node neighbour{c.neighbour, c.neighbourVelocity, {1, 0, 0}};
    const Vector3 force = ClothObject::SpringForce(node, neighbour, c.rest, 1.0f, params);
    EXPECT_LT((force - c.want).Size(), 1e-4f) << c.what << ": " << force.x << "," << force.y << "," << force.z;
  }
  // Nodes a hair apart take the coincident inverse: the pull is bounded by
  // the stretch of one rest length times the inverse, not divided by zero.
  ClothObject::Node node{};
  ClothObject::Node hair{{1e-4f, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  const Vector3 force = ClothObject::SpringForce(node, hair, 1.0f, 1.0f, params);
  EXPECT_TRUE(std::isfinite(force.x));
  // The usual pull written out with kCoincidentInverse in place of one over the length: squared
  // length times the inverse stands for the length, and the rest of 1 is taken from it.
  EXPECT_NEAR(force.x, 1e-4f * (1e-4f * 1e-4f * ClothObject::kCoincidentInverse - 1.0f) *
                           ClothObject::kCoincidentInverse * 2.0f, 1e-6f);
}

TEST(ClothObject, TheWindPushesOnlyAirMeetingTheFabric) {
  struct Case {
    const char* what;
    Vector3 wind;
    Vector3 velocity;
    Vector3 want;
  };
  // The fabric's normal is x. What counts is the wind less the node's own velocity, so a node
  // carried along at 3 m/s feels nothing. Square on, 4 m/s times the coefficient 0.5 gives 2, and
  // the sign follows the wind, so both faces are pushed alike.
  const Case cases[] = {
      {"no relative wind", {3, 0, 0}, {3, 0, 0}, {0, 0, 0}},
      {"no wind at all", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"along the fabric", {0, 0, 4}, {0, 0, 0}, {0, 0, 0}},
      {"square on", {4, 0, 0}, {0, 0, 0}, {2, 0, 0}},
      {"square on, from behind", {-4, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
  };
  for (const Case& c : cases) {
    const ClothObject::Node node{{0, 0, 0}, c.velocity, {1, 0, 0}};
    const Vector3 force = ClothObject::WindForce(c.wind, node, 0.5f);
    EXPECT_LT((force - c.want).Size(), 1e-5f) << c.what;
  }
}

TEST(ClothObject, AHangingClothInWindStaysFiniteAndItsPoleEdgeFollowsTheCarrier) {
  ClothParams params = StillCloth(8, 6, 1.6f, 1.0f);
  params.stretchCoef = 400.0f;
  params.fricCoef = 2.0f;
  params.windCoef = 0.5f;
  params.gravCoef = 1.0f;
  ClothObject cloth;
  cloth.Init(params, Identity());
  Matrix4 carrier = Identity();
  for (int i = 0; i < 200; ++i) {
    carrier.position = Vector3(0.01f * static_cast<float>(i), 5.0f, 0.0f);
    cloth.Simulate(params, carrier, Vector3(1.0f, 0.0f, 0.0f), 0.05f, Vector3(0.0f, 0.0f, 6.0f), 0, true);
  }
  // 0.05 s in substeps of 0.01 s.
  EXPECT_EQ(cloth.LastSubsteps(), 5);
  const float sy = 1.0f / 5.0f;
  for (int32_t r = 0; r < 6; ++r) {
    // Column 0 is the pole edge. It has to sit on the carrier exactly, whatever the springs and
    // wind do to the other columns. Six rows over 1 m leave five gaps of 0.2 m.
    EXPECT_LT((cloth.At(0, r).position - carrier.TransformPoint(Vector3(0, sy * static_cast<float>(r), 0))).Size(),
              1e-4f);
    for (int32_t c = 1; c < 8; ++c) {
      const ClothObject::Node& node = cloth.At(c, r);
      // An ASSERT, so the first bad node ends the test instead of failing the checks for all its
      // neighbours too.
      ASSERT_TRUE(std::isfinite(node.position.x) && std::isfinite(node.position.y) && std::isfinite(node.position.z));
      const float gap = (node.position - cloth.At(c - 1, r).position).Size();
      // The spacing is 1.6 / 7, about 0.229 m, so a gap may reach about 0.251 m. The last factor
      // leaves room for rounding.
      EXPECT_LE(gap, 1.1f * (1.6f / 7.0f) * 1.0001f) << "row limit after the last substep";
      EXPECT_NEAR(node.normal.Size(), 1.0f, 1e-4f);
    }
  }
  // The wind along z has blown the free edge downwind of the pole.
  EXPECT_GT(cloth.At(7, 3).position.z, 0.1f);
}

TEST(ClothObject, NodeAtClampsItsCoordinatesIntoTheGrid) {
  const ClothParams params = StillCloth(5, 4, 4.0f, 3.0f);
  ClothObject cloth;
  cloth.Init(params, Identity());
  struct Case {
    float u;
    float v;
    int32_t column;
    int32_t row;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The coordinates run from 0 to 1 and are rounded to the nearest node: 0.62 * 4 = 2.48 gives
  // column 2, and 0.5 * 3 = 1.5 gives row 2. NaN goes to node 0. 1e30 has to be limited before it
  // becomes an integer, since converting a float that is out of range is undefined.
  const Case cases[] = {{1.2f, 0.5f, 4, 2}, {0.5f, -0.3f, 2, 0}, {0.0f, 1.0f, 0, 3},
                        {0.62f, 0.5f, 2, 2}, {nan, nan, 0, 0}, {1e30f, -1e30f, 4, 0}};
  for (const Case& c : cases) {
    // Addresses are compared, so the answer has to be the grid's own node and not an equal one. In
    // a flat cloth many nodes share velocity and normal.
    EXPECT_EQ(&cloth.NodeAt(c.u, c.v), &cloth.At(c.column, c.row)) << c.u << "," << c.v;
  }
  cloth.Release();
  EXPECT_EQ(cloth.Columns(), 0);
  // Release leaves no nodes to index, yet the lookup still has to return a usable reference.
  EXPECT_EQ(cloth.NodeAt(0.5f, 0.5f).position, Vector3(0, 0, 0)) << "a released cloth answers a still node";
}

}  // namespace
}  // namespace cloth_object_test

/*
 * Checks how separate road pieces become a network and how that network is queried. Pieces are
 * added to cells with their ends, Connect then links ends that lie close together, and IsOnRoad
 * looks up the piece under a point; links and point lookups are examined after Connect has run.
 * Other tests call the underlying steps directly: adding an end to a piece, testing a point
 * against one piece, and deriving ends from a model. A flat terrain keeps the heights simple, and
 * a recorder captures the messages written along the way.
 */
#include "landscape/road_net.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/matrix4.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tools/model_builder/model_builder.h"

namespace road_net_test {
namespace {

// A flat piece 6 m wide and 20 m long along z with a roadway level.
constexpr const char* kPieceModel = R"({"levels": [
  {"resolution": 1.0, "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "roadway", "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "geometry", "properties": {"class": "road"}}]})";

// Ground at height 0 everywhere, and one fixed grid reference, so that the text of a message can
// be compared as a whole.
class FlatTerrain final : public RoadTerrain {
 public:
  float Height(float, float) const override { return 0; }
  std::string GridReference(const Vector3&) const override { return "B07"; }
};

Matrix4 PlacedAt(const Vector3& position) {
  Matrix4 m = kIdentityMatrix4;
  m.position = position;
  return m;
}

// A piece along z centred at the position with its two ends.
RoadPart Piece(const Vector3& center, int64_t id, const Ref<LODShape>& model = {}) {
  RoadPart part;
  part.objectId = id;
  part.transform = PlacedAt(center);
  part.points = {center + Vector3(0, 0, -10), center + Vector3(0, 0, 10)};
  // The kinds run parallel to the points: entry i says what sort of end point i is, and links[i]
  // is the piece joined there.
  part.pointBytes = {kRoadEndBegin, kRoadEndEnd};
  part.model = model;
  return part;
}

class RoadNetTest : public ::testing::Test {
 protected:
  // The net's pieces in the cell, in order.
  const RoadPart& PartAt(int x, int z, size_t index) const { return net_.Parts(x, z)[index]; }

  RoadNet net_{8};
  FlatTerrain terrain_;
  vorn::test::ReportLogOpen reportLog_;
  vorn::test::RecordingFrameFunctions recorder_;
};

// Two pieces in a row, the second's begin `gap` metres past the first's
// end and `rise` metres above it.
TEST_F(RoadNetTest, EndsJoinExactlyWithinAMetreNearWithinTenAndOneOfHeight) {
  struct Case {
    const char* name;
    float gap;
    float rise;
    bool allPasses;
    bool joined;
  };
  // The last case is 3 m away, near enough for the second pass, so the height difference alone
  // keeps it open.
  const Case cases[] = {
      {"0.5 m in the first pass", 0.5f, 0, false, true},
      {"3 m not in the first pass", 3, 0, false, false},
      {"3 m in the second pass", 3, 0, true, true},
      {"12 m stays open", 12, 0, true, false},
      {"2 m above stays open", 3, 2, true, false},
  };
  for (const Case& c : cases) {
    // Connect moves ends and sets links, so each case starts from a net of its own.
    RoadNet net(8);
    net.Add(1, 1, Piece(Vector3(60, 0, 60), 1));
    // The first piece covers z 50 to 70 and this one begins at 80 + gap - 10, so exactly the gap
    // lies between the facing ends.
    net.Add(1, 1, Piece(Vector3(60, c.rise, 80 + c.gap), 2));
    net.Connect(c.allPasses, terrain_);
    // Links point at the pieces stored in the net, so the comparison needs references into it,
    // taken once everything has been added.
    const RoadPart& first = net.Parts(1, 1)[0];
    const RoadPart& second = net.Parts(1, 1)[1];
    EXPECT_EQ(first.links[1] == &second, c.joined) << c.name;
    EXPECT_EQ(second.links[0] == &first, c.joined) << c.name;
    EXPECT_EQ(first.links[0], nullptr) << c.name;
    // With a gap of 3 m both ends move to z 71.5, halfway between 70 and 73.
    if (c.joined && c.gap > 1) {
      // A near join meets at the middle.
      EXPECT_EQ(first.points[1], Vector3(60, 0, 70 + c.gap / 2)) << c.name;
      EXPECT_EQ(second.points[0], first.points[1]) << c.name;
    }
  }
}

// A road whose end comes to the middle of a piece with both ends joined
// makes it a junction: the new end's kind says on which side it lies.
TEST_F(RoadNetTest, AJunctionsNewEndTakesTheKindOfItsSide) {
  struct Case {
    const char* name;
    float side;
    uint8_t kind;
  };
  for (const Case& c : {Case{"from +x", 1, kRoadEndJunctionRight}, Case{"from -x", -1, kRoadEndJunctionLeft}}) {
    RoadNet net(8);
    // The three pieces cover z 30 to 50, 50 to 70 and 70 to 90. Their ends coincide, which leaves
    // the middle piece with no open end for the side road.
    net.Add(1, 1, Piece(Vector3(60, 0, 40), 1));
    net.Add(1, 1, Piece(Vector3(60, 0, 60), 2));
    net.Add(1, 1, Piece(Vector3(60, 0, 80), 3));
    // A side road along x whose end lies 4 m beside the middle piece.
    RoadPart side;
    side.objectId = 4;
    side.transform = PlacedAt(Vector3(60 + c.side * 14, 0, 60));
    // The begin is the end facing the middle piece: x 64 when coming from +x, x 56 from -x. That
    // is why the side road's link is expected at index 0.
    side.points = {Vector3(60 + c.side * 4, 0, 60), Vector3(60 + c.side * 24, 0, 60)};
    side.pointBytes = {kRoadEndBegin, kRoadEndEnd};
    net.Add(1, 1, side);
    net.Connect(true, terrain_);
    const RoadPart& middle = net.Parts(1, 1)[1];
    const RoadPart& road = net.Parts(1, 1)[3];
    // The new end is appended, so the begin and the end keep indices 0 and 1.
    ASSERT_EQ(middle.points.size(), 3u) << c.name;
    EXPECT_EQ(middle.pointBytes[0], kRoadEndBegin) << c.name;
    EXPECT_EQ(middle.pointBytes[1], kRoadEndEnd) << c.name;
    EXPECT_EQ(middle.pointBytes[2], c.kind) << c.name;
    EXPECT_EQ(middle.links[2], &road) << c.name;
    EXPECT_EQ(road.links[0], &middle) << c.name;
    // The number limits how many links may be followed. The middle piece touches the side road
    // directly, while the first piece reaches it through the middle one and so needs two.
    EXPECT_TRUE(middle.IsConnectedTo(road, 1)) << c.name;
    EXPECT_TRUE(net.Parts(1, 1)[0].IsConnectedTo(road, 2)) << c.name;
    EXPECT_FALSE(net.Parts(1, 1)[0].IsConnectedTo(road, 1)) << c.name;
  }
}

TEST_F(RoadNetTest, AddingEndsKeepsBeginAndEndFirstAndRefusesAFifth) {
  RoadPart piece;
  piece.transform = PlacedAt(Vector3(0, 0, 0));
  RoadPart other;
  other.transform = PlacedAt(Vector3(5, 0, 0));
  // The first end added becomes the begin; an end added to a lone end of
  // another kind moves it to index 1.
  ASSERT_TRUE(piece.AddConnection(Vector3(0, 0, -10), other));
  EXPECT_EQ(piece.pointBytes, std::vector<uint8_t>{kRoadEndBegin});
  // Changed by hand to set up the case of a lone end that is not a begin.
  piece.pointBytes[0] = kRoadEndJoined;
  ASSERT_TRUE(piece.AddConnection(Vector3(0, 0, 10), other));
  EXPECT_EQ(piece.pointBytes, (std::vector<uint8_t>{kRoadEndBegin, kRoadEndJoined}));
  EXPECT_EQ(piece.points[0], Vector3(0, 0, 10));
  EXPECT_EQ(piece.points[1], Vector3(0, 0, -10));
  // With a begin and an end in place, the next two ends fill the remaining slots without moving
  // these.
  piece.pointBytes[1] = kRoadEndEnd;
  ASSERT_TRUE(piece.AddConnection(Vector3(3, 0, 0), other));
  ASSERT_TRUE(piece.AddConnection(Vector3(-3, 0, 0), other));
  EXPECT_EQ(piece.points.size(), 4u);
  // A refusal returns false and leaves the piece's ends as they were.
  EXPECT_FALSE(piece.AddConnection(Vector3(1, 0, 1), other));
  EXPECT_EQ(piece.points.size(), 4u);
}

// A piece with four joined ends reached by one more road: the join made
// one-sided cannot be made mutual, which the report log says.
TEST_F(RoadNetTest, AFifthConnectionIsRefusedWithTheLine) {
  RoadPart hub;
  hub.objectId = 1;
  hub.transform = PlacedAt(Vector3(60, 0, 60));
  hub.points = {Vector3(60, 0, 50), Vector3(60, 0, 70), Vector3(50, 0, 60), Vector3(70, 0, 60)};
  hub.pointBytes = {kRoadEndBegin, kRoadEndEnd, kRoadEndJunctionLeft, kRoadEndJunctionRight};
  net_.Add(1, 1, hub);
  int64_t id = 2;
  // Each spoke has a single point lying exactly on one of the hub's ends, so all four slots are
  // taken.
  for (const Vector3& end : hub.points) {
    RoadPart spoke;
    spoke.objectId = id++;
    spoke.transform = PlacedAt(end);
    spoke.points = {end};
    net_.Add(1, 1, spoke);
  }
  // A second road ending where the first spoke meets the hub takes the
  // hub's end over.
  RoadPart late;
  late.objectId = id;
  late.transform = PlacedAt(Vector3(60, 0, 45));
  // This is 0.2 m from the hub's first end at z 50, well within the metre of an exact join.
  late.points = {Vector3(60, 0, 50.2f)};
  net_.Add(1, 1, late);
  net_.Connect(true, terrain_);
  EXPECT_EQ(PartAt(1, 1, 0).points.size(), 4u);
  // The line gives the grid reference and then x and z of the place, not its height.
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "No more slot to add connection at B07 (60.0,50.0)"));
}

TEST_F(RoadNetTest, APointIsOnTheRoadOnlyOverItsRoadwayAndNearItsHeight) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(kPieceModel, "w\\piece.p3d", error);
  ASSERT_TRUE(model) << error;
  // The roadway covers x 57 to 63 and z 50 to 70 here, and x 107 to 113 for the second piece. With
  // cells of 50 m, x 60 lies in cell 1 and x 110 in cell 2.
  net_.Add(1, 1, Piece(Vector3(60, 0, 60), 1, model));
  net_.Add(2, 1, Piece(Vector3(110, 0, 60), 2, model));
  net_.Connect(true, terrain_);
  struct Case {
    const char* name;
    Vector3 point;
    float vertical;
    int64_t piece;  // 0: none
  };
  // The horizontal tolerance is 0.01 m for all cases: 63.005 and 70.005 are 5 mm past the edges
  // and still count. The vertical one works both ways, so 0.4 m above or below passes with 0.5 and
  // 0.4 m below fails with 0.2.
  const Case cases[] = {
      {"on the first piece", Vector3(61, 0.1f, 65), 0.5f, 1},
      {"just inside its edge", Vector3(62.99f, 0, 60), 0.5f, 1},
      {"near its corner, within the tolerance", Vector3(63.005f, 0, 70.005f), 0.5f, 1},
      {"5 m beside it", Vector3(68, 0, 60), 0.5f, 0},
      {"on the second piece", Vector3(109, 0, 52), 0.5f, 2},
      {"0.4 m above", Vector3(60, 0.4f, 60), 0.5f, 1},
      {"0.7 m above", Vector3(60, 0.7f, 60), 0.5f, 0},
      {"0.4 m below", Vector3(60, -0.4f, 60), 0.5f, 1},
      {"0.4 m below, less tolerance", Vector3(60, -0.4f, 60), 0.2f, 0},
      {"outside the grid", Vector3(-500, 0, 60), 0.5f, 0},
  };
  for (const Case& c : cases) {
    const RoadPart* const found = net_.IsOnRoad(c.point, 0.01f, c.vertical, 50, terrain_);
    // Piece ids start at 1 here, which leaves 0 free to mean that no piece was found.
    EXPECT_EQ(found != nullptr ? found->objectId : 0, c.piece) << c.name;
  }
}

TEST_F(RoadNetTest, APieceWithoutARoadwayHoldsNothingAndSaysSo) {
  // The piece has its two ends but no model, so there is no roadway to test the point against.
  RoadPart bare = Piece(Vector3(60, 0, 60), 1);
  bare.modelName = "w\\bare.p3d";
  EXPECT_FALSE(IsInsideRoad(bare, Vector3(60, 0, 60), 0.01f, 0.5f, terrain_));
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "No roadway in road w\\bare.p3d"));
  // Emptied so that the last check sees only what the second call writes.
  recorder_.Clear();
  // Without ends the answer is still false, but the missing roadway is not reported.
  bare.points.clear();
  EXPECT_FALSE(IsInsideRoad(bare, Vector3(60, 0, 60), 0.01f, 0.5f, terrain_));
  EXPECT_FALSE(recorder_.Contains(vorn::test::Slot::LstF, "No roadway"));
}

// The ends a road object gives when no road block names them.
TEST(RoadEndsOfModel, MemoryPointPairsOrTheGeometryBoxGiveTheEnds) {
  constexpr const char* kRoadway =
      R"({"resolution": "roadway", "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]})";
  struct Case {
    const char* name;
    std::string levels;
    bool piece;
    std::vector<Vector3> points;  // as the description places them
    std::vector<uint8_t> kinds;
  };
  // An end lies midway between the two points of a pair: (-3, 0, -10) and (3, 0, -10) give (0, 0,
  // -10), and the points at z 1 and -1 give (-4, 0, 0). For the box, x is the middle of -2 and 4,
  // which is 1, and y is its top, 1.
  const Case cases[] = {
      {"memory pairs, junction side, a half pair ignored",
       std::string(kRoadway) + R"(, {"resolution": "memory", "points": {"LB": [-3, 0, -10], "PB": [3, 0, -10],
         "LE": [-3, 0, 10], "PE": [3, 0, 10], "PD": [3, 0, 0], "LD": [-4, 0, 1], "LH": [-4, 0, -1]}})",
       true,
       {{0, 0, -10}, {0, 0, 10}, {-4, 0, 0}},
       {kRoadEndBegin, kRoadEndEnd, kRoadEndJunctionLeft}},
      {"no memory level: the geometry box's top at its two z",
       std::string(kRoadway) +
           R"(, {"resolution": "geometry", "boxes": [{"min": [-2, -1, -8], "max": [4, 1, 12]}]})",
       true,
       {{1, 1, -8}, {1, 1, 12}},
       {kRoadEndBegin, kRoadEndEnd}},
      {"a roadway and neither level: no piece", std::string(kRoadway), false, {}, {}},
      {"no roadway: a piece without ends",
       R"({"resolution": 1.0, "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]})",
       true,
       {},
       {}},
  };
  Matrix4 frame = kIdentityMatrix4;
  // Turned and moved, so ends left in model space would not match. The frame's height of 5 over
  // ground at 0 also shows that the ends keep the model's height.
  frame.SetRotationY(1.5707964f);
  frame.position = Vector3(100, 5, 200);
  const FlatTerrain terrain;
  for (const Case& c : cases) {
    std::string error;
    const Ref<LODShape> model =
        model_builder::BuildModel("{\"levels\": [" + c.levels + "]}", "w\\ends.p3d", error);
    ASSERT_TRUE(model) << c.name << ": " << error;
    RoadPart part;
    // The result says whether the model counts as a road piece, which is not the same as having
    // ends: the last case is a piece with none.
    EXPECT_EQ(RoadEndsOfModel(*model, frame, terrain, part), c.piece) << c.name;
    if (!c.piece) continue;
    ASSERT_EQ(part.points.size(), c.points.size()) << c.name;
    for (size_t i = 0; i < c.points.size(); ++i) {
      // The model's levels are kept about its bounding centre.
      const Vector3 expected = frame.TransformPoint(c.points[i] - model->boundingCenter);
      EXPECT_NEAR((part.points[i] - expected).Size(), 0.0f, 1e-3f) << c.name << " end " << i;
    }
    EXPECT_EQ(part.pointBytes, c.kinds) << c.name;
  }
}

}  // namespace
}  // namespace road_net_test

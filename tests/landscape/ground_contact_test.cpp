// The ground contacts of an object's contact level: terrain, sea and the
// roadways around, how they replace each other, the contact level chosen,
// the grid ranges the queries start from and the contact list itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/scratch_stack.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "landscape/static_object_factory.h"
#include "tests/landscape/roadway_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace ground_contact_test {

using vorn::test::DescribedSurface;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A free object (not in the grid) that may call itself a wreck.
class Probe final : public Object {
 public:
  // The wreck state is fixed at construction and handed back by IsWreck, so a test can ask for
  // either answer without changing the object or its model.
  Probe(LODShape* shape, bool wreck) : Object(shape, CreationRecord{1, 1}, true), wreck_(wreck) {}
  bool IsWreck() const override { return wreck_; }

 private:
  bool wreck_;
};

class GroundContactTest : public vorn::test::RoadwayFixture {
 protected:
  // A model whose geometry and land-contact levels are the one point at
  // its origin, or the points given.
  static Ref<LODShape> PointModel(const std::string& points = "[[0, 0, 0]]") {
    // Both levels are built from the same points string, so a contact's vertex index and position
    // mean the same whichever of the two levels is chosen. No wreck level is described, and the
    // contact level test relies on that.
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(
        R"({"levels": [{"resolution": "geometry", "vertices": )" + points + R"(}, {"resolution": "landcontact", "vertices": )" +
            points + "}]}",
        "test\\probe.p3d", error);
    EXPECT_TRUE(model) << error;
    return model;
  }
  // The probe with its model's origin at the position.
  static Ref<Probe> ProbeAt(LODShape& model, const Vector3& at, bool wreck = false) {
    Ref<Probe> probe(new Probe(&model, wreck));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    probe->SetTransform(transform);
    return probe;
  }
  // Runs one query with a buffer of its own and copies the entries into a vector, so the result
  // outlives the buffer, which is destroyed on return. The sixth argument of GroundCollision stays
  // false here; the contact level test calls GroundCollision directly to pass true.
  static std::vector<GroundContact> Contacts(Landscape& landscape, const Probe& probe, float above, float roughness,
                                             bool landContact = false) {
    GroundContactBuffer buffer;
    landscape.GroundCollision(buffer, probe, probe.GetVisualState(), above, roughness, false, landContact);
    return std::vector<GroundContact>(buffer.begin(), buffer.end());
  }
  // A point model's own vertex, wherever the builder re-centred it.
  static Vector3 Origin(const LODShape& model) {
    // Reads vertex 0 of the geometry level. For a model with several points, only that first one
    // lands on the position a caller aims at.
    return model.LevelShape(model.geometryLevel)->Data()->positions[0];
  }
  // Subtracting the stored vertex cancels whatever shift the builder applied, so the vertex ends
  // up exactly at the world position. Plain subtraction is enough because ProbeAt uses an identity
  // orientation; a rotated probe would need the offset rotated too.
  static Ref<Probe> PointAt(LODShape& model, const Vector3& world) { return ProbeAt(model, world - Origin(model)); }
};

// Contact needs a depth greater than zero: at height 5 over terrain at 5 the list is empty, while
// 4.75 gives 5 - 4.75 = 0.25. The terrain lies above sea level, so no water contact joins in.
TEST_F(GroundContactTest, APointExactlyOnTheTerrainTouchesNothingAndOneBelowItTouches) {
  Landscape& landscape = Flat(5.0f);
  const Ref<LODShape> model = PointModel();
  EXPECT_TRUE(Contacts(landscape, *PointAt(*model, Vector3(100, 5, 100)), 0.0f, 0.0f).empty());
  const std::vector<GroundContact> below = Contacts(landscape, *PointAt(*model, Vector3(100, 4.75f, 100)), 0.0f, 0.0f);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_FLOAT_EQ(below[0].under, 0.25f);
  EXPECT_EQ(below[0].water, 0);
  EXPECT_EQ(below[0].object, nullptr);
  EXPECT_FLOAT_EQ(below[0].position.y, 4.75f);
  // The margin above counts as depth.
  EXPECT_EQ(Contacts(landscape, *PointAt(*model, Vector3(100, 5.2f, 100)), 0.3f, 0.0f).size(), 1u);
}

TEST_F(GroundContactTest, UnderTheSeaAPointTouchesTheWaterFirstAndThenTheGround) {
  Landscape& landscape = Flat(-3.0f);
  const Ref<LODShape> model = PointModel();
  const std::vector<GroundContact> contacts = Contacts(landscape, *PointAt(*model, Vector3(80, -4, 90)), 0.0f, 0.0f);
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_EQ(contacts[0].water, 1);
  EXPECT_FLOAT_EQ(contacts[0].under, 4.0f);
  // A sea contact is placed on the water surface at 0, not at the vertex at -4. The terrain
  // contact in the test before this one keeps the height of the vertex itself, 4.75.
  EXPECT_FLOAT_EQ(contacts[0].position.y, 0.0f);
  EXPECT_EQ(contacts[0].slopeX, 0.0f);
  EXPECT_EQ(contacts[1].water, 0);
  EXPECT_FLOAT_EQ(contacts[1].under, 1.0f);
  EXPECT_EQ(contacts[0].vertex, contacts[1].vertex);
}

TEST_F(GroundContactTest, ARoadwayReplacesTheTerrainContactUnlessTheTerrainIsDeeperByMoreThanHalfTheRoughness) {
  Landscape& landscape = Flat(2.0f);
  const Ref<LODShape> road = QuadModel(-5, -5, 5, 5, 1.5f, "test\\road.p3d");
  const Ref<Object> roadObject = Place(landscape, *road, Vector3(100, 0, 100));
  const Ref<LODShape> model = PointModel();
  // The point lies 0.6 m under the terrain and 0.1 m under the roadway.
  struct Case {
    float roughness;
    bool roadway;
  };
  // The terrain is deeper by 0.6 - 0.1 = 0.5. Half of 0.9 is 0.45, so the terrain contact stays;
  // half of 1.1 is 0.55, so the roadway takes its place. The cases avoid a roughness of exactly
  // 1.0, where rounding would decide.
  for (const Case c : {Case{0.0f, false}, Case{0.9f, false}, Case{1.1f, true}, Case{1.5f, true}}) {
    const std::vector<GroundContact> contacts =
        Contacts(landscape, *PointAt(*model, Vector3(101, 1.4f, 101)), 0.0f, c.roughness);
    ASSERT_EQ(contacts.size(), 1u) << c.roughness;
    EXPECT_EQ(contacts[0].object, c.roadway ? roadObject.Get() : nullptr) << c.roughness;
    EXPECT_NEAR(contacts[0].under, c.roadway ? 0.1f : 0.6f, 1e-4f) << c.roughness;
  }
}

TEST_F(GroundContactTest, OnlyWithTheLandContactFlagDoesARoadwayAboveThePointGiveAContact) {
  Landscape& landscape = Flat(0.0f);
  const Ref<LODShape> deck = QuadModel(-5, -5, 5, 5, 5.0f, "test\\deck.p3d");
  const Ref<Object> deckObject = Place(landscape, *deck, Vector3(100, 0, 100));
  const Ref<LODShape> model = PointModel();
  struct Case {
    float y;
    bool landContact;
    bool touches;
  };
  // The deck is at 5 and the terrain at 0, so a contact here can come only from the deck. With the
  // flag, a point 1.49 above the deck still touches and one 1.6 above does not. Without it the
  // reach is much shorter: 0.14 touches and 0.2 does not. A point below the deck, at 4.8, touches
  // without the flag.
  const Case cases[] = {
      {6.4f, true, true},    {6.49f, true, true},  {6.6f, true, false},  {5.1f, false, true},
      {5.14f, false, true},  {5.2f, false, false}, {6.4f, false, false}, {4.8f, false, true},
  };
  for (const Case& c : cases) {
    const std::vector<GroundContact> contacts =
        Contacts(landscape, *PointAt(*model, Vector3(101, c.y, 101)), 0.0f, 0.0f, c.landContact);
    ASSERT_EQ(contacts.size(), c.touches ? 1u : 0u) << c.y << " " << c.landContact;
    if (!c.touches) continue;
    EXPECT_EQ(contacts[0].object, deckObject.Get());
    // The depth is signed: a point at 6.4 reports 5 - 6.4 = -1.4, so code reading these contacts
    // must expect negative values.
    EXPECT_NEAR(contacts[0].under, 5.0f - c.y, 1e-4f);
  }
}

TEST_F(GroundContactTest, APointEndsWithAtMostTheSeaTheTerrainAndOneRoadway) {
  Landscape& landscape = Flat(0.0f);
  // Raising the sea to 1 puts the terrain at 0 under water, so a point at -0.1 is below the sea,
  // the terrain and both roadways at once.
  landscape._seaLevel = 1.0f;
  const Ref<Texture> water(new DescribedSurface("pond", true, 0.0f));
  const Ref<LODShape> low = QuadModel(-5, -5, 5, 5, 0.2f, "test\\low.p3d");
  const Ref<LODShape> high = QuadModel(-5, -5, 5, 5, 0.3f, "test\\high.p3d");
  SetRoadwaySurface(*low, water.Get());
  SetRoadwaySurface(*high, water.Get());
  Place(landscape, *low, Vector3(100, 0, 100));
  const Ref<Object> highObject = Place(landscape, *high, Vector3(100, 0, 100));
  const Ref<LODShape> model = PointModel("[[0, 0, 0], [0.5, 0, 0]]");
  const Ref<Probe> probe = ProbeAt(*model, Vector3(101, -0.1f, 101) - Origin(*model));
  const std::vector<GroundContact> contacts = Contacts(landscape, *probe, 0.0f, 0.0f);
  // Contacts are gathered per vertex because the test fixes their order only within one vertex,
  // not how the two vertices' entries are mixed in the list.
  for (const int vertex : {0, 1}) {
    std::vector<GroundContact> mine;
    for (const GroundContact& contact : contacts) {
      if (contact.vertex == vertex) mine.push_back(contact);
    }
    ASSERT_EQ(mine.size(), 3u) << vertex;
    EXPECT_EQ(mine[0].water, 1);
    EXPECT_EQ(mine[0].object, nullptr);
    EXPECT_EQ(mine[1].water, 0);
    EXPECT_EQ(mine[1].object, nullptr);
    // The depths are 0.3 under the low roadway and 0.4 under the high one, and only the deeper is
    // kept. As its contact is marked as water, it stands beside the terrain contact instead of
    // replacing it as the dry road does.
    EXPECT_EQ(mine[2].object, highObject.Get());
    EXPECT_EQ(mine[2].water, 1);
    EXPECT_NEAR(mine[2].under, 0.4f, 1e-4f);
  }
}

TEST_F(GroundContactTest, TheContactLevelFollowsWreckFlagsAndTheTiltOverTheGround) {
  Landscape& landscape = Flat(0.0f);
  const Ref<LODShape> model = PointModel();
  Matrix4 upright = kIdentityMatrix4;
  upright.position = Vector3(50, 0, 50);
  Matrix4 tilted = upright;
  tilted.orientation.SetRotationZ(0.6f);  // cos 0.6 = 0.825
  EXPECT_EQ(landscape.ChooseContactLevel(*model, upright, true), model->landContactLevel);
  EXPECT_EQ(landscape.ChooseContactLevel(*model, tilted, true), model->geometryLevel);
  EXPECT_EQ(landscape.ChooseContactLevel(*model, upright, false), model->geometryLevel);
  // A wreck without a wreck level has no contacts and says nothing.
  RecordingFrameFunctions recorder;
  GroundContactBuffer buffer;
  // The probe is 1 below the terrain, so an empty list comes from the absent wreck level and not
  // from a point that touches nothing.
  const Ref<Probe> wreck = ProbeAt(*model, Vector3(50, -1, 50), true);
  EXPECT_EQ(landscape.GroundCollision(buffer, *wreck, wreck->GetVisualState(), 0.0f, 0.0f, true, false), 0);
  EXPECT_EQ(buffer.Size(), 0);
  // This has to be checked before the bad level is tried, because the same recorder is later
  // expected to hold exactly one message.
  EXPECT_TRUE(recorder.Texts(Slot::ErrF).empty());
  // A level the shape does not hold is reported.
  model->landContactLevel = 25;
  const Ref<Probe> probe = ProbeAt(*model, Vector3(50, -1, 50));
  EXPECT_EQ(landscape.GroundCollision(buffer, *probe, probe->GetVisualState(), 0.0f, 0.0f, true, true), 0);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"!withShape"});
  EXPECT_EQ(buffer.Size(), 0);
}

TEST_F(GroundContactTest, GridRangesWidenAndClampAsEachFormSays) {
  Landscape& landscape = Flat(0.0f);
  struct Case {
    GridRect rect;
    GridRect expected;
  };
  const Vector3 middle(100, 0, 100);
  // Cells are 10 m wide, the grid has 32 a side, and the end of a range is exclusive. In the
  // second case x runs from 5 - 1 - 25 = -21, clamped to 0, up to 20 + 1 + 25 = 46, cell 4, so the
  // end is 5. The other two forms add only the radius: in the last case x covers 35 to 85, cells 3
  // to 8. A position outside the grid gives the nearest border cell, not an empty range.
  const Case cases[] = {
      // Radius 0 still reaches 25 m out: 75 m to 125 m are cells 7 to 12.
      {landscape.ObjectGridRange(middle, middle, 0.0f), {7, 7, 13, 13}},
      {landscape.ObjectGridRange(Vector3(5, 0, 300), Vector3(20, 0, 315), 1.0f), {0, 27, 5, 32}},
      {landscape.ObjectGridRangeAround(middle, 0.0f), {10, 10, 11, 11}},
      {landscape.ObjectGridRangeAround(Vector3(-50, 0, 1000), 12.0f), {0, 31, 1, 32}},
      {landscape.ObjectGridRangeBox(Vector3(40, 0, 60), Vector3(80, 0, 66), 5.0f), {3, 5, 9, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rect, c.expected);
  // Corners given the wrong way round are not reordered: nothing.
  EXPECT_TRUE(landscape.ObjectGridRangeBox(Vector3(80, 0, 80), Vector3(40, 0, 40), 0.0f).Empty());
}

TEST(GroundContactBufferTest, TheFirstBlockComesFromTheScratchStackAndGrowthLeavesItsTopAlone) {
  // The stack must have room for two first blocks at once, since the list made later expects one
  // of its own while this one's is still held.
  ScratchStack stack(64 * 1024);
  GroundContactBuffer buffer(stack);
  EXPECT_TRUE(buffer.InScratchBlock());
  EXPECT_EQ(buffer.Capacity(), 512);
  const size_t top = stack.Top();
  // The 513th entry is one more than the first block holds and forces the growth by 256. AddEmpty
  // finishes before the element is looked up, so the write goes to the new storage.
  for (int i = 0; i < 513; ++i) buffer[buffer.AddEmpty()].vertex = i;
  EXPECT_FALSE(buffer.InScratchBlock());
  EXPECT_EQ(buffer.Capacity(), 512 + 256);
  EXPECT_EQ(stack.Top(), top);
  for (int i = 0; i < 513; ++i) ASSERT_EQ(buffer[i].vertex, i);
  {
    // A list made after this one takes the block above it.
    GroundContactBuffer later(stack);
    EXPECT_TRUE(later.InScratchBlock());
    EXPECT_GT(stack.Top(), top);
  }
  // Destroying the later list gives back only its own block. The first list's block stays reserved
  // even though its entries have moved elsewhere.
  EXPECT_EQ(stack.Top(), top);
}

TEST(GroundContactBufferTest, DeletingOutsideTheListOrResizingBelowZeroIsReportedAndChangesNothing) {
  ScratchStack stack(64 * 1024);
  GroundContactBuffer buffer(stack);
  for (int i = 0; i < 5; ++i) buffer[buffer.AddEmpty()].vertex = i;
  // Removing two entries from index 1 turns 0, 1, 2, 3, 4 into 0, 3, 4, so index 1 now holds 3.
  buffer.Delete(1, 2);
  ASSERT_EQ(buffer.Size(), 3);
  EXPECT_EQ(buffer[1].vertex, 3);
  RecordingFrameFunctions recorder;
  // Index 2 is valid in a list of 3, but two entries from there would end at 4, so the whole call
  // is refused and not cut down to the one entry that exists.
  buffer.Delete(2, 2);
  buffer.Delete(-1, 1);
  buffer.Resize(-1);
  EXPECT_EQ(buffer.Size(), 3);
  EXPECT_EQ(recorder.Texts(Slot::ErrF),
            (std::vector<std::string>{"Array index out of range", "Array index out of range",
                                      "Error: can't resize AutoArray to negative size!"}));
  // Without room in the stack the first block comes from the allocator.
  ScratchStack tiny(128);
  GroundContactBuffer spilled(tiny);
  // A first block that does not fit leaves the stack's top at 0, and the list still takes entries
  // as usual.
  EXPECT_EQ(tiny.Top(), 0u);
  spilled.Add(GroundContact());
  EXPECT_EQ(spilled.Size(), 1);
}

}  // namespace ground_contact_test

/*
 * Checks collision queries against objects of a landscape, from the walk over its cells down to
 * single convex components. Probe objects with a canned answer count how often they are asked, so
 * cell walks, filters and early ends can be tested apart from real geometry. Box models then
 * supply true contacts, predictions and clipping results that can be worked out by hand. The
 * landscape fixtures keep references to the objects they file, and they take them out again before
 * the landscape is torn down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/component_geometry.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "landscape/plain_static_object.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/box_overlap.h"
#include "objects/collision_buffer.h"
#include "objects/object_variants.h"
#include "objects/object_visual_state.h"
#include "tests/landscape/landscape_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace {

using namespace line_collision_flags;

// Gives an unturned frame at the position. The orientation is set first, as only the translation
// is filled in afterwards.
Matrix4 Placed(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// A model whose geometry is the one box component.
Ref<LODShape> BoxModel(const Vector3& low, const Vector3& high, const char* name) {
  // Writes a vector as a JSON list. to_string gives six decimals, which is ample for the sizes
  // used here.
  const auto p = [](const Vector3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  };
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(R"({"levels": [{"resolution": "geometry", "boxes": [{"min": )" +
                                                      p(low) + R"(, "max": )" + p(high) +
                                                      R"(, "selection": "component01"}]}]})",
                                                  name, error);
  // The function returns a value, so only EXPECT can be used; a model that failed to build reaches
  // the caller as null.
  EXPECT_TRUE(model) << error;
  return model;
}

// An object that records the line tests it is asked and answers each with
// one record, wherever the segment runs; its sphere reaches far.
class LineProbe final : public ObjectPlain {
 public:
  explicit LineProbe(const Vector3& position, ObjectKind kind = ObjectKind::Vehicle) : ObjectPlain(nullptr, {}) {
    SetKind(kind);
    SetTransform(Placed(position));
    // Not fixed in its cell, so every walk reaches it.
    ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell);
  }
  // The segment is ignored and one record is added per call, so the number of records equals the
  // number of probes asked. Object, surface, component and proxy all get values that differ from
  // the blank ones, which shows whether the landscape wipes them later.
  void IntersectLine(const ObjectVisualState&, CollisionBuffer& result, const Vector3&, const Vector3&, float,
                     IntersectionLevel level, uint32_t, IntersectionCallback*) const override {
    asked.push_back(level);
    CollisionResult& record = result.Append();
    record.object = const_cast<LineProbe*>(this);
    // This is merely an address that is not null. It does not point to a texture and must not be
    // followed.
    record.surface = reinterpret_cast<const Texture*>(this);
    record.component = 3;
    record.proxy = 2;
  }
  // With 500 m of reach the sphere test never rejects a probe in these tests, so it is the choice
  // of cells that decides whether the probe is asked.
  float CollisionRadius(const ObjectVisualState&) const override { return 500.0f; }
  bool TestsFire() const override { return fire; }

  // Cleared to make the object decline the fire kind, so that a query has to fall back on its
  // second kind.
  bool fire = true;
  // Keeps the level of each call in order; mutable because the line test is const.
  mutable std::vector<IntersectionLevel> asked;
};

class LineCollisionTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // 32 cells of 50 m a side.
    ASSERT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 50.0f));
  }
  Ref<LineProbe> Probe(const Vector3& position, ObjectKind kind = ObjectKind::Vehicle) {
    Ref<LineProbe> probe(new LineProbe(position, kind));
    // The landscape files the probe by its position, and held_ keeps a reference for the checks
    // and for TearDown.
    landscape_->AddObject(*probe, nullptr, nullptr, false);
    held_.push_back(probe);
    return probe;
  }
  // Asks with no filter and a zero radius. Tests that need either call the landscape directly.
  void Line(CollisionBuffer& result, const Vector3& start, const Vector3& end, uint32_t flags,
            IntersectionLevel first = IntersectionLevel::Fire, IntersectionLevel second = IntersectionLevel::None) {
    landscape_->ObjectCollisionLine(0.0f, result, Landscape::FilterNone(), start, end, 0.0f, first, second, flags);
  }
  void TearDown() override {
    // The probes leave the landscape while it still exists, so this comes before the base class's
    // TearDown.
    for (const Ref<LineProbe>& probe : held_) landscape_->RemoveObject(*probe);
    held_.clear();
    LandscapeFixture::TearDown();
  }

  Landscape* landscape_ = nullptr;
  std::vector<Ref<LineProbe>> held_;
};

// The whole name has to match, so "Firegeometry" is not taken for "Fire". Null is allowed and
// means None, like any unknown name.
TEST(IntersectionLevelNames, AreFoundInAnyCaseAndAnUnknownNameIsNone) {
  struct Case {
    const char* name;
    IntersectionLevel level;
  };
  const Case cases[] = {{"Fire", IntersectionLevel::Fire},   {"view", IntersectionLevel::View},
                        {"GEOM", IntersectionLevel::Geom},   {"IFire", IntersectionLevel::IFire},
                        {"None", IntersectionLevel::None},   {"Firegeometry", IntersectionLevel::None},
                        {"", IntersectionLevel::None},       {nullptr, IntersectionLevel::None}};
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectionLevelFromName(c.name), c.level) << (c.name ? c.name : "null");
  }
  // The number behind the enumerator is fixed here too, as is the spelling that the reverse lookup
  // gives.
  EXPECT_EQ(static_cast<int32_t>(IntersectionLevel::IFire), 3);
  EXPECT_STREQ(IntersectionLevelName(IntersectionLevel::Geom), "Geom");
}

// Compares the projections of segment and box on separating axes; a touch counts as crossing.
TEST(SegmentCrossesBox, SeparatesByTheBoxAxesAndTheCrossAxes) {
  const Vector3 low(0, 0, 0);
  const Vector3 high(1, 1, 1);
  struct Case {
    Vector3 start, end;
    bool overlaps;
  };
  // The two diagonals differ only in distance. On x + y = 2.5 the segment passes outside the
  // corner (1, 1), where the sum is 2, though its x and y ranges both overlap the box. On x + y =
  // 1.4 it cuts through.
  const Case cases[] = {
      {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},     // straight through
      {{0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, true},  // inside
      {{-1, 2, 0.5f}, {2, 2, 0.5f}, false},          // above
      {{1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},      // touching a face
      // A diagonal passing the corner: only a cross axis separates it.
      {{2.5f, 0, 0.5f}, {0, 2.5f, 0.5f}, false},
      {{1.4f, 0, 0.5f}, {0, 1.4f, 0.5f}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentCrossesBox(c.start, c.end, low, high), c.overlaps)
        << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y;
  }
}

TEST(CollisionBuffer, TakesItsFirst128RecordsFromTheScratchStackAndThenGrowsByHalf) {
  ScratchStack stack(64 * 1024);
  {
    CollisionBuffer buffer(stack);
    // The buffer claims its block when it is made, although its capacity stays 0 until the first
    // record.
    EXPECT_EQ(stack.OutstandingBlocks(), 1);
    EXPECT_EQ(buffer.Capacity(), 0);
    for (int32_t i = 0; i < 128; ++i) buffer.Append().component = i;
    EXPECT_TRUE(buffer.InScratchBlock());
    EXPECT_EQ(buffer.Capacity(), 128);
    // The 129th record no longer fits in the block, so the storage moves to the heap with 128 + 64
    // = 192 places.
    buffer.Append().component = 128;
    EXPECT_FALSE(buffer.InScratchBlock());
    EXPECT_EQ(buffer.Capacity(), 192);
    // Growing must carry over all the earlier records in their order.
    for (int32_t i = 0; i <= 128; ++i) ASSERT_EQ(buffer[i].component, i);
    // Emptied, the buffer takes the block again: nothing is allocated for
    // the next query.
    buffer.Init();
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Capacity(), 0);
    buffer.Append();
    EXPECT_TRUE(buffer.InScratchBlock());
    {
      // A buffer made after it stacks its block above.
      CollisionBuffer inner(stack);
      inner.Append();
      EXPECT_EQ(stack.OutstandingBlocks(), 2);
    }
    // Blocks are given back in the reverse order of their making, which the nested scope ensures.
    EXPECT_EQ(stack.OutstandingBlocks(), 1);
  }
  EXPECT_EQ(stack.OutstandingBlocks(), 0);
  // Both the count and the top must return to zero, or the stack would creep upwards from query to
  // query.
  EXPECT_EQ(stack.Top(), 0u);
}

// Segments along x at the middle of row 16; a probe two rows off the line
// lies inside the band but outside the rectangle around the segment.
TEST_F(LineCollisionTest, ABoundingRadiusOf50MetresWalksTheBandAndLessTheRectangle) {
  // Cells are 50 m, so z = 925 lies in row 18, two beyond the row 16 of the line, while x = 450 is
  // in column 9 for both probes.
  const Ref<LineProbe> offLine = Probe({450.0f, 0.0f, 925.0f});
  const Ref<LineProbe> onLine = Probe({450.0f, 0.0f, 825.0f});
  {
    CollisionBuffer result;
    // The segment is 99.8 m long, which makes its radius 49.9 m, just under the limit. The small
    // rectangle leaves out the probe in row 18.
    Line(result, {400.0f, 0.0f, 825.0f}, {499.8f, 0.0f, 825.0f}, 0);
    EXPECT_EQ(onLine->asked.size(), 1u);
    EXPECT_TRUE(offLine->asked.empty());
  }
  {
    CollisionBuffer result;
    Line(result, {400.0f, 0.0f, 825.0f}, {500.0f, 0.0f, 825.0f}, 0);
    // The counts carry on from the first query, so 2 means one more call for the probe on the
    // line.
    EXPECT_EQ(onLine->asked.size(), 2u);
    EXPECT_EQ(offLine->asked.size(), 1u);
  }
}

TEST_F(LineCollisionTest, ABandOfALongLineReachesBothEndsAndStaysInTheGrid) {
  // From outside the grid across it: the band is clipped, never walked
  // beyond, and finds the probes near both ends.
  const Ref<LineProbe> nearStart = Probe({30.0f, 0.0f, 30.0f});
  // This one stands in the last cell of the grid, 1550 to 1600 on both axes, where a clip that
  // ends one cell early would miss it.
  const Ref<LineProbe> nearEnd = Probe({1570.0f, 0.0f, 1560.0f});
  const Ref<LineProbe> farFromLine = Probe({1500.0f, 0.0f, 100.0f});
  CollisionBuffer result;
  Line(result, {-1.0e6f, 0.0f, -1.0e6f}, {1.0e6f, 0.0f, 1.0e6f}, 0);
  EXPECT_EQ(nearStart->asked.size(), 1u);
  EXPECT_EQ(nearEnd->asked.size(), 1u);
  EXPECT_TRUE(farFromLine->asked.empty());
  EXPECT_EQ(result.Size(), 2);
}

TEST_F(LineCollisionTest, OnlyTheFirstHitEndsTheWalkAfterItsObjectUnlessAllHitsAreAsked) {
  // The first two probes share column 8 and the third is in column 9. A walk that only stopped
  // between cells would still ask the second.
  const Ref<LineProbe> first = Probe({410.0f, 0.0f, 825.0f});
  const Ref<LineProbe> sameCell = Probe({420.0f, 0.0f, 825.0f});
  const Ref<LineProbe> nextCell = Probe({460.0f, 0.0f, 825.0f});
  struct Case {
    uint32_t flags;
    int32_t records;
  };
  // kFirstHit stops after one record, but kAllHits set beside it wins, and the result is the same
  // as with no flag at all.
  for (const Case c : {Case{kFirstHit, 1}, Case{kFirstHit | kAllHits, 3}, Case{0, 3}}) {
    for (const Ref<LineProbe>& probe : held_) probe->asked.clear();
    CollisionBuffer result;
    Line(result, {400.0f, 0.0f, 825.0f}, {480.0f, 0.0f, 825.0f}, c.flags);
    EXPECT_EQ(result.Size(), c.records) << c.flags;
    const size_t asked = first->asked.size() + sameCell->asked.size() + nextCell->asked.size();
    // Each probe adds one record when asked, so equal numbers show that the others were not even
    // tested, rather than tested and then discarded.
    EXPECT_EQ(asked, static_cast<size_t>(c.records)) << c.flags;
  }
}

// A query names two kinds of geometry. An object that does not take part in the first is tested by
// the second, and its records then say where something was hit but not what.
TEST_F(LineCollisionTest, AnObjectMetThroughTheSecondKindGivesAnonymousRecords) {
  const Ref<LineProbe> probe = Probe({450.0f, 0.0f, 825.0f});
  probe->fire = false;
  {
    CollisionBuffer result;
    Line(result, {400.0f, 0.0f, 825.0f}, {480.0f, 0.0f, 825.0f}, 0, IntersectionLevel::Fire, IntersectionLevel::View);
    ASSERT_EQ(result.Size(), 1);
    EXPECT_EQ(probe->asked.back(), IntersectionLevel::View);
    // The probe filled all four fields, so the blank values here come from the landscape wiping
    // them after the call.
    EXPECT_EQ(result[0].object, nullptr);
    EXPECT_EQ(result[0].surface, nullptr);
    EXPECT_EQ(result[0].component, -1);
    EXPECT_EQ(result[0].proxy, -1);
  }
  {
    CollisionBuffer result;
    // With the kinds swapped the probe answers to the first one, View, and its record keeps its
    // identity. The order of the arguments matters, not the kind itself.
    Line(result, {400.0f, 0.0f, 825.0f}, {480.0f, 0.0f, 825.0f}, 0, IntersectionLevel::View, IntersectionLevel::Fire);
    ASSERT_EQ(result.Size(), 1);
    EXPECT_EQ(result[0].object, probe.Get());
    EXPECT_EQ(result[0].component, 3);
  }
  {
    // Neither kind: the object is not asked.
    CollisionBuffer result;
    Line(result, {400.0f, 0.0f, 825.0f}, {480.0f, 0.0f, 825.0f}, 0, IntersectionLevel::Fire, IntersectionLevel::None);
    EXPECT_TRUE(result.Empty());
  }
}

// Places one probe at a time at the same spot on the line, so the kind is the only thing that
// changes between the rows.
TEST_F(LineCollisionTest, EffectsDecalsModellessObjectsAndUnloadedRoadsAreNeverAsked) {
  struct Case {
    ObjectKind kind;
    bool asked;
  };
  const Case cases[] = {{ObjectKind::Vehicle, true}, {ObjectKind::Primary, true}, {ObjectKind::Temporary, false},
                        {ObjectKind::Effect, false}, {ObjectKind::Decal, false},  {ObjectKind::Road, false}};
  for (const Case& c : cases) {
    const Ref<LineProbe> probe = Probe({450.0f, 0.0f, 825.0f}, c.kind);
    CollisionBuffer result;
    Line(result, {400.0f, 0.0f, 825.0f}, {480.0f, 0.0f, 825.0f}, 0);
    EXPECT_EQ(!probe->asked.empty(), c.asked) << static_cast<int>(c.kind);
    landscape_->RemoveObject(*probe);
    // The probe is already out of the landscape and must leave held_ too, or TearDown would remove
    // it a second time.
    std::erase(held_, probe);
  }
}

// Three queries that must each pass the probe over share one buffer and one count, so a single
// check covers them.
TEST_F(LineCollisionTest, FiltersAndEndsThatAreNotNumbersLeaveObjectsOut) {
  const Ref<LineProbe> probe = Probe({450.0f, 0.0f, 825.0f});
  CollisionBuffer result;
  landscape_->ObjectCollisionLine(0.0f, result, Landscape::FilterIgnoreOne(probe.Get()), {400.0f, 0.0f, 825.0f},
                                  {480.0f, 0.0f, 825.0f}, 0.0f, IntersectionLevel::Fire, IntersectionLevel::None, 0);
  // The ignored object is in the second place and the first is null, which shows that either place
  // works without the other.
  landscape_->ObjectCollisionLine(0.0f, result, Landscape::FilterIgnoreTwo(nullptr, probe.Get()),
                                  {400.0f, 0.0f, 825.0f}, {480.0f, 0.0f, 825.0f}, 0.0f, IntersectionLevel::Fire,
                                  IntersectionLevel::None, 0);
  // An end that is not a number gives no cells to walk, and the query has to return without asking
  // anything.
  Line(result, {400.0f, 0.0f, 825.0f}, {std::nanf(""), 0.0f, 825.0f}, 0);
  EXPECT_TRUE(probe->asked.empty());
  landscape_->ObjectCollisionLine(0.0f, result, Landscape::FilterIgnoreOne(nullptr), {400.0f, 0.0f, 825.0f},
                                  {480.0f, 0.0f, 825.0f}, 0.0f, IntersectionLevel::Fire, IntersectionLevel::None, 0);
  // The same line with a filter that ignores nobody does reach the probe, which proves that the
  // silence before was due to the filters and the bad end.
  EXPECT_EQ(probe->asked.size(), 1u);
}

TEST_F(LineCollisionTest, AShotThroughAHouseWallMeetsItsComponent) {
  // A wall 0.3 m thick across x = 400, 3 m high and 6 m wide.
  const Ref<LODShape> wall = BoxModel({-0.15f, 0.0f, -3.0f}, {0.15f, 3.0f, 3.0f}, "collision_wall");
  // Without convex components the line test would have nothing to hit, so this is checked before
  // the wall is used.
  ASSERT_NE(wall->GetConvexComponents(wall->geometryLevel), nullptr);
  const Ref<Object> house = landscape_->CreateObjectFromShape({400.0f, 0.0f, 825.0f}, 0.0f, wall.Get());
  ASSERT_TRUE(house);
  {
    CollisionBuffer result;
    Line(result, {390.0f, 1.5f, 825.0f}, {410.0f, 1.5f, 825.0f}, kFirstHit, IntersectionLevel::Geom);
    ASSERT_EQ(result.Size(), 1);
    EXPECT_EQ(result[0].object, house.Get());
    EXPECT_EQ(result[0].component, 0);
    // The segment runs along x and enters at 400 - 0.15 = 399.85, leaves at 400.15 and so spends
    // 0.3 m inside. The normal points back towards the start.
    EXPECT_NEAR(result[0].position.x, 399.85f, 1e-3f);
    EXPECT_NEAR(result[0].exit.x, 400.15f, 1e-3f);
    EXPECT_NEAR(result[0].normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(result[0].SegmentLength(), 0.3f, 1e-3f);
  }
  {
    // Over the wall, and over it by less than the radius.
    CollisionBuffer over;
    Line(over, {390.0f, 3.5f, 825.0f}, {410.0f, 3.5f, 825.0f}, 0, IntersectionLevel::Geom);
    EXPECT_TRUE(over.Empty());
    // The line passes 0.5 m above the top at 3 m, so a radius of 0.6 m reaches the wall where a
    // thin line does not.
    landscape_->ObjectCollisionLine(0.0f, over, Landscape::FilterNone(), {390.0f, 3.5f, 825.0f},
                                    {410.0f, 3.5f, 825.0f}, 0.6f, IntersectionLevel::Geom, IntersectionLevel::None,
                                    0);
    EXPECT_EQ(over.Size(), 1);
  }
  // The wall was not put into held_, so it has to be removed here.
  landscape_->RemoveObject(*house);
}

// --- object pairs and predictions ---

class PairProbe final : public EntityAI {
 public:
  // The kind and place are set before the object is filed, since the landscape sorts it into a
  // cell by its position.
  PairProbe(LODShape* shape, EntityAIType* type, const Vector3& position) : EntityAI(shape, type, {}) {
    SetKind(ObjectKind::Vehicle);
    SetTransform(Placed(position));
  }
  void CollideWithProbe(CollisionBuffer& result, const CollisionProbe&, const ObjectVisualState&,
                        bool) const override {
    // Counts the call and adds a record without looking at any geometry, so a test sees exactly
    // which pairs the landscape chose to examine.
    ++pairs;
    result.Append().object = const_cast<PairProbe*>(this);
  }
  bool HasActivePhysics() const override { return physics; }
  bool IsSoldier() const override { return soldier; }
  bool IsPlayerCharacter() const override { return player; }

  // These three switches answer the virtual questions above and let a test turn the same probe
  // into a physics-driven car, a person or the player.
  bool physics = false;
  bool soldier = false;
  bool player = false;
  mutable int pairs = 0;
};

// A static map object that counts its pair tests.
class StaticPairProbe final : public PlainStaticObject {
 public:
  StaticPairProbe(LODShape* shape, const Vector3& position) : PlainStaticObject(shape, {}) {
    SetKind(ObjectKind::Primary);
    SetTransform(Placed(position));
  }
  void CollideWithProbe(CollisionBuffer& result, const CollisionProbe&, const ObjectVisualState&,
                        bool) const override {
    // Unlike the moving probe this one only counts, so the result stays empty even after its pair
    // test.
    ++pairs;
  }
  mutable int pairs = 0;
};

class ObjectPairTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    ASSERT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 50.0f));
    box_ = BoxModel({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}, "collision_pair_box");
    // The type is made from an empty entry, as the tests need a type only for the constructor.
    type_ = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
  }
  void TearDown() override {
    for (const Ref<Object>& object : held_) landscape_->RemoveObject(*object);
    held_.clear();
    LandscapeFixture::TearDown();
  }
  template <class T>
  Ref<T> File(T* object) {
    // The reference takes hold of the new object before anything else sees it. A second one goes
    // into held_ as the base type, so probes of all classes can share one list.
    Ref<T> held(object);
    landscape_->AddObject(*held, nullptr, nullptr, false);
    held_.push_back(Ref<Object>(held.Get()));
    return held;
  }
  Ref<PairProbe> Mover(const Vector3& position) {
    return File(new PairProbe(box_.Get(), type_.Get(), position));
  }
  Ref<StaticPairProbe> Static(const Vector3& position) { return File(new StaticPairProbe(box_.Get(), position)); }
  // Tests the entity in its present visual state against the objects around it.
  void Collide(const Object& entity, bool movableOnly, CollisionBuffer& result) {
    landscape_->ObjectCollision(result, entity, entity.GetVisualState(), movableOnly, false);
  }

  Landscape* landscape_ = nullptr;
  Ref<LODShape> box_;
  Ref<EntityAIType> type_;
  std::vector<Ref<Object>> held_;
};

// Both positions are in the cell from 400 to 450 by 800 to 850, so sharing a cell is not enough to
// get a pair test.
TEST_F(ObjectPairTest, AnEntityAloneInItsCellTestsNoStaticObjectAwayFromItsSphere) {
  const Ref<PairProbe> entity = Mover({410.0f, 0.0f, 810.0f});
  const Ref<StaticPairProbe> away = Static({445.0f, 0.0f, 845.0f});
  CollisionBuffer result;
  Collide(*entity, false, result);
  EXPECT_EQ(away->pairs, 0);
  EXPECT_TRUE(result.Empty());
  // Near its sphere the cell's objects are all looked at, but only one
  // within reach of the two spheres gets its pair test.
  const Ref<StaticPairProbe> near = Static({412.0f, 0.0f, 810.0f});
  // The new object stands 2 m away and brings the cell into play, yet the distant one about 49 m
  // off is still passed over.
  Collide(*entity, false, result);
  EXPECT_EQ(near->pairs, 1);
  EXPECT_EQ(away->pairs, 0);
  // The entity shares the cell with the objects it is tested against and must not be paired with
  // itself.
  EXPECT_EQ(entity->pairs, 0);
}

// All candidates stand within 3 m of the entity, so distance leaves none of them out and only
// their nature decides.
TEST_F(ObjectPairTest, MovableOnlyLeavesOutStaticObjectsPhysicsDrivenEntitiesAndPersonsNotPlaying) {
  const Ref<PairProbe> entity = Mover({410.0f, 0.0f, 810.0f});
  const Ref<StaticPairProbe> still = Static({412.0f, 0.0f, 810.0f});
  const Ref<PairProbe> car = Mover({408.0f, 0.0f, 810.0f});
  const Ref<PairProbe> physicsCar = Mover({411.0f, 0.0f, 812.0f});
  physicsCar->physics = true;
  const Ref<PairProbe> person = Mover({409.0f, 0.0f, 812.0f});
  person->soldier = true;
  const Ref<PairProbe> player = Mover({409.0f, 0.0f, 808.0f});
  // The player is a soldier as well. That alone would leave him out as it does the other person,
  // so the player check has to take precedence.
  player->soldier = true;
  player->player = true;
  CollisionBuffer result;
  Collide(*entity, true, result);
  EXPECT_EQ(still->pairs, 0);
  EXPECT_EQ(physicsCar->pairs, 0);
  EXPECT_EQ(person->pairs, 0);
  EXPECT_EQ(car->pairs, 1);
  EXPECT_EQ(player->pairs, 1);
  EXPECT_EQ(entity->pairs, 0);
  // The car and the player each added one record.
  EXPECT_EQ(result.Size(), 2);
}

// The two objects stand 3 m apart with a margin of 0, and the last argument limits how far the
// prediction looks: 2.9 m misses the other object and 3.1 m finds it.
TEST_F(ObjectPairTest, PredictionAtRestUsesTimeZeroAndOnlyTheMinimumRadius) {
  const Ref<PairProbe> own = Mover({400.0f, 0.0f, 800.0f});
  const Ref<PairProbe> other = Mover({403.0f, 0.0f, 800.0f});
  {
    PredictedCollisionList result;
    landscape_->PredictCollision(result, *own, 1.0f, 0.0f, 2.9f);
    EXPECT_TRUE(result.Empty());
  }
  PredictedCollisionList result;
  landscape_->PredictCollision(result, *own, 1.0f, 0.0f, 3.1f);
  ASSERT_EQ(result.Size(), 1u);
  EXPECT_EQ(result[0].other, other.Get());
  // Nothing moves relative to anything else, so no moment is closer than the present one.
  EXPECT_EQ(result[0].time, 0.0f);
  const float radius = box_->boundingSphere;
  // The distance is what remains of the 3 m after both radii are taken off at nine tenths, 0.9 * 2
  // = 1.8 of the shared radius. It may be negative when the spheres overlap.
  EXPECT_NEAR(result[0].distance, 3.0f - 1.8f * radius, 1e-4f);
  EXPECT_NEAR(result[0].lateral, 3.0f, 1e-4f);
}

TEST_F(ObjectPairTest, PredictionMarginGrowsWithTheClosingSpeedUpTo10MetresASecond) {
  const float radius = box_->boundingSphere;
  const float margin = 10.0f;
  struct Case {
    float gapInMargins;  // distance beyond both radii, in margins
    float closing;
    bool predicted;
  };
  // At rest 0.15 of the margin is still predicted and 0.5 is not. Closing at 5 m/s takes in 0.5
  // but not 0.9, and from 10 m/s on 0.9 is included as well. Moving apart gains nothing.
  const Case cases[] = {{0.5f, 0.0f, false}, {0.15f, 0.0f, true}, {0.5f, 5.0f, true},  {0.9f, 5.0f, false},
                        {0.9f, 10.0f, true}, {0.9f, 20.0f, true}, {0.5f, -5.0f, false}};
  for (const Case& c : cases) {
    // With a margin of 10 m, a value of 0.5 puts the other object 5 m beyond the reduced radii.
    const float gap = 1.8f * radius + c.gapInMargins * margin;
    const Ref<PairProbe> own = Mover({300.0f, 0.0f, 800.0f});
    const Ref<PairProbe> other = Mover({300.0f, 0.0f, 800.0f + gap});
    // Towards the other along z; the step is short, so the distance at the
    // closest approach is nearly the gap.
    own->SetSpeed({0.0f, 0.0f, c.closing});
    PredictedCollisionList result;
    // In a step of 0.0001 s even 20 m/s covers just 2 mm. The limit of 100 m is well above each
    // gap, so the margin alone decides.
    landscape_->PredictCollision(result, *own, 0.0001f, margin, 100.0f);
    EXPECT_EQ(!result.Empty(), c.predicted) << c.gapInMargins << " at " << c.closing;
    // The pair is taken out of the landscape and of held_, so the next row meets only its own two
    // objects and TearDown does not remove these again.
    landscape_->RemoveObject(*own);
    landscape_->RemoveObject(*other);
    std::erase(held_, Ref<Object>(own.Get()));
    std::erase(held_, Ref<Object>(other.Get()));
  }
}

TEST_F(ObjectPairTest, ObjectsInBoxFindsGeometryInTheBoxAndSkipsTheExcluded) {
  const Ref<StaticPairProbe> inside = Static({400.0f, 0.0f, 800.0f});
  const Ref<StaticPairProbe> outside = Static({420.0f, 0.0f, 800.0f});
  // The box covers x from 400.5 to 402.5. The first object reaches to 401 and overlaps it by half
  // a metre, while the second starts at 419.
  Matrix4 frame = Placed({401.5f, 1.0f, 800.0f});
  const Vector3 half(1.0f, 1.0f, 1.0f);
  // With a null list the call gives just the yes or no; with a list it gathers the objects too.
  EXPECT_TRUE(landscape_->ObjectsInBox(0, frame, half, -1.0f, {}, nullptr));
  std::vector<Ref<Object>> found;
  EXPECT_TRUE(landscape_->ObjectsInBox(0, frame, half, -1.0f, {}, &found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Get(), inside.Get());
  std::vector<const Object*> excluded = {inside.Get(), outside.Get()};
  // The exclusion list is handed over ordered by address.
  std::sort(excluded.begin(), excluded.end());
  found.clear();
  // Both objects are excluded, so the answer turns to false and the list stays empty.
  EXPECT_FALSE(landscape_->ObjectsInBox(0, frame, half, -1.0f, excluded, &found));
  EXPECT_TRUE(found.empty());
  // A box turned a quarter about the vertical still meets it.
  frame.orientation.SetDirectionAndUp({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_TRUE(landscape_->ObjectsInBox(0, frame, half, -1.0f, {}, nullptr));
  // At 409 to 411 the box lies in the gap between the two objects.
  frame.position = Vector3(410.0f, 1.0f, 800.0f);
  EXPECT_FALSE(landscape_->ObjectsInBox(0, frame, half, -1.0f, {}, nullptr));
}

TEST_F(ObjectPairTest, ObjectCollisionGivesTheContactsOfRealGeometry) {
  // A plain static wall and a real entity sunk 0.1 m into its side: the
  // landscape's walk hands the pair to the wall's own test.
  const Ref<PlainStaticObject> wall =
      File(new PlainStaticObject(box_.Get(), CreationRecord{}));
  wall->SetKind(ObjectKind::Primary);
  // The wall is already filed at its default place, so it is moved through the landscape and not
  // by SetTransform, which the probes use before they are filed.
  landscape_->MoveObject(*wall, Placed({400.0f, 1.0f, 800.0f}));
  const Ref<EntityAI> crate = File(new EntityAI(box_.Get(), type_.Get(), {}));
  crate->SetKind(ObjectKind::Vehicle);
  // The wall ends at x = 401 and the crate, 1 m to either side of its centre, begins at 400.9,
  // which makes the depth of 0.1.
  landscape_->MoveObject(*crate, Placed({401.9f, 1.0f, 800.0f}));
  CollisionBuffer result;
  Collide(*crate, false, result);
  // Without this check the loop below would pass on an empty result.
  ASSERT_FALSE(result.Empty());
  for (const CollisionResult& contact : result) {
    EXPECT_EQ(contact.object, wall.Get());
    EXPECT_NEAR(contact.under, 0.1f, 1e-4f);
    EXPECT_NEAR(contact.normal.x, -1.0f, 1e-4f) << "out of the crate, back into the wall";
  }
  CollisionBuffer none;
  // Now the crate begins at 401.5, half a metre clear of the wall.
  landscape_->MoveObject(*crate, Placed({402.5f, 1.0f, 800.0f}));
  Collide(*crate, false, none);
  EXPECT_TRUE(none.Empty());
}

// --- component clipping and nearness ---

class ComponentGeometryTest : public ::testing::Test {
 protected:
  // Builds a unit cube with a single component and keeps plain pointers into it; they are valid as
  // long as model_ holds the model.
  void SetUp() override {
    model_ = BoxModel({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "collision_unit_cube");
    ASSERT_TRUE(model_);
    level_ = model_->LevelShape(model_->geometryLevel);
    const ConvexComponents* const set = model_->GetConvexComponents(model_->geometryLevel);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Size(), 1);
    component_ = (*set)[0];
    // The model is centred on its box; the tests see the cube from 0 to 1.
    toCube_ = Placed(-component_->min);
  }
  // The opposite of toCube_: takes a point given in cube coordinates to where the model really has
  // it.
  Vector3 InModel(const Vector3& p) const { return p + component_->min; }
  Ref<LODShape> model_;
  Shape* level_ = nullptr;
  ConvexComponent* component_ = nullptr;
  Matrix4 toCube_;
};

TEST_F(ComponentGeometryTest, ClipComponentToBoxByTable) {
  struct Case {
    const char* what;
    Vector3 low, high;
    bool meets;
    Vector3 outLow, outHigh;
  };
  // A box that only touches a face does not count as meeting, since nothing of the component is
  // left inside. In the corner case what remains runs from 0.75 to the cube's own limit at 1, not
  // to the box's limit at 3.
  const Case cases[] = {
      {"inside", {-1, -1, -1}, {2, 2, 2}, true, {0, 0, 0}, {1, 1, 1}},
      {"outside", {5, 5, 5}, {6, 6, 6}, false, {}, {}},
      {"touching a face", {1, 0, 0}, {2, 1, 1}, false, {}, {}},
      // The face at x = 0 is clipped away whole; the rest starts at 0.5.
      {"half", {0.5f, -1, -1}, {2, 2, 2}, true, {0.5f, 0, 0}, {1, 1, 1}},
      {"corner", {0.75f, 0.75f, 0.75f}, {3, 3, 3}, true, {0.75f, 0.75f, 0.75f}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // The limits start at values that no row expects, so an output left unwritten would be
    // noticed.
    Vector3 low(-9, -9, -9);
    Vector3 high(9, 9, 9);
    EXPECT_EQ(ClipComponentToBox(low, high, toCube_, nullptr, *level_, *component_, c.low, c.high), c.meets)
        << c.what;
    // Without a meeting the output limits mean nothing and are not looked at.
    if (!c.meets) continue;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(low[axis], c.outLow[axis], 1e-5f) << c.what;
      EXPECT_NEAR(high[axis], c.outHigh[axis], 1e-5f) << c.what;
    }
  }
  // Carried into the box's space first: moved by 10 m it lies outside.
  Matrix4 moved = Placed(Vector3(10.0f, 0.0f, 0.0f) - component_->min);
  Vector3 low, high;
  EXPECT_FALSE(ClipComponentToBox(low, high, moved, nullptr, *level_, *component_, {-1, -1, -1}, {2, 2, 2}));
}

TEST_F(ComponentGeometryTest, PointNearConvexByTable) {
  struct Case {
    const char* what;
    Vector3 point;
    float distance;
    bool near;
  };
  // The distance is measured from the faces: 1.05 is 0.05 outside and within 0.1, while 1.5 is 0.5
  // outside. Points inside are near whatever the distance.
  const Case cases[] = {
      {"inside", {0.5f, 0.5f, 0.5f}, 0.1f, true},
      {"outside within the distance", {1.05f, 0.5f, 0.5f}, 0.1f, true},
      {"outside beyond it", {1.5f, 0.5f, 0.5f}, 0.1f, false},
      {"on a face", {1.0f, 0.5f, 0.5f}, 0.1f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointNearConvex(InModel(c.point), nullptr, *level_, *component_, c.distance), c.near) << c.what;
  }
}

// A component whose first face has a zero normal is treated as having no usable planes. Both
// functions then answer false for input that the tables above show to be a hit.
TEST_F(ComponentGeometryTest, AComponentWithoutAFirstNormalMeetsNothing) {
  const int32_t first = component_->faces[0];
  // The plane is copied before it is spoilt, because the change goes straight into the model's
  // level and is undone at the end.
  const FacePlane kept = level_->facePlanes[first];
  level_->facePlanes[first].normal = Vector3();
  Vector3 low, high;
  EXPECT_FALSE(ClipComponentToBox(low, high, toCube_, nullptr, *level_, *component_, {-1, -1, -1}, {2, 2, 2}));
  EXPECT_FALSE(PointNearConvex(InModel({0.5f, 0.5f, 0.5f}), nullptr, *level_, *component_, 0.1f));
  level_->facePlanes[first] = kept;
}

}  // namespace

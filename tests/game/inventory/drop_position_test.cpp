// Where a dropped item lands: ahead of the dropper pulled back by its
// radius, beside the items already lying there, short of a wall, a weapon
// at the origin, and the jitter of a free and of a covered place.

#include "game/inventory/drop_position.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "models/lod_shape.h"
#include "tests/entities/entity_support.h"

namespace drop_position_test {

// Answers each query by the first rule whose test holds for it.
class ScriptedLines final : public IDropLineQuery {
 public:
  struct Query {
    Vector3 from;
    Vector3 to;
    float radius;
  };
  std::optional<Crossing> FirstCrossed(const Vector3& from, const Vector3& to, float radius, const Object*,
                                       const Object*) override {
    queries.push_back({from, to, radius});
    if (from.y - to.y > 2.0f) {
      // A vertical probe: the ground below holds an item?
      if (itemsEverywhere) return Crossing{itemBelow, to};
      return std::nullopt;
    }
    if (wall.has_value()) return Crossing{nullptr, *wall};
    return std::nullopt;
  }
  std::vector<Query> queries;
  bool itemsEverywhere = false;
  const Object* itemBelow = nullptr;
  std::optional<Vector3> wall;
};

class FakeWeapon final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || EntityAI::IsKindOf(kind);
  }
};

class DropPositionTest : public entities_test::EntityTest {
 protected:
  DropPositionTest() {
    // A model box reaching 0.3 m from the centre horizontally.
    shape_->minMax[0] = Vector3(-0.1f, 0.0f, -0.1f);
    shape_->minMax[1] = Vector3(0.3f, 0.2f, 0.0f);
    item_ = Ref<EntityAI>(new EntityAI(shape_.Get(), type_.Get(), CreationRecord{}));
    dropper_ = Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  }
  // The generator always answering `value`.
  static DropRandom Fixed(float value) {
    return [value] { return value; };
  }

  Ref<LODShape> shape_{new LODShape()};
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<EntityAI> item_;
  Ref<EntityAI> dropper_;
  ScriptedLines lines_;
  const Vector3 origin_{10.0f, 0.0f, 20.0f};
  const Vector3 ahead_{0.0f, 0.0f, 1.0f};
};

TEST_F(DropPositionTest, WithNothingAroundTheItemLandsBeyondTheEndPulledBackByItsRadius) {
  EXPECT_FLOAT_EQ(DropPositionSearch::ItemRadius(*item_), 0.3f);
  struct Case {
    float random;
    float jitter;
  };
  // The jitter of a free place is at most 0.1 m either way.
  for (const Case c : {Case{0.5f, 0.0f}, Case{0.0f, -0.1f}, Case{0.999999f, 0.1f}}) {
    const DropPositionSearch search(lines_, Fixed(c.random));
    const Vector3 at = search.Find(dropper_.Get(), *item_, origin_, ahead_, 0.75f);
    // 1 m up, 0.75 m ahead, 0.5 m beyond, 0.3 m back.
    EXPECT_NEAR(at.x, 10.0f + c.jitter, 1e-4f) << c.random;
    EXPECT_NEAR(at.y, 1.0f, 1e-5f) << c.random;
    EXPECT_NEAR(at.z, 20.0f + 0.75f + 0.5f + c.jitter - 0.3f, 1e-4f) << c.random;
  }
  // The first probe goes straight down from 0.1 m above the candidate to
  // 3 m below it, as wide as most of the item.
  ASSERT_GE(lines_.queries.size(), 2u);
  EXPECT_NEAR(lines_.queries[1].from.y - lines_.queries[1].to.y, 3.1f, 1e-5f);
  EXPECT_NEAR(lines_.queries[1].radius, 0.24f, 1e-6f);
  EXPECT_FLOAT_EQ(lines_.queries[0].radius, DropPositionSearch::kLineRadius);
}

TEST_F(DropPositionTest, UnderItemsEverywhereTheEndPointItselfIsJitteredFurther) {
  lines_.itemsEverywhere = true;
  lines_.itemBelow = item_.Get();
  const DropPositionSearch search(lines_, Fixed(0.0f));
  const Vector3 at = search.Find(dropper_.Get(), *item_, origin_, ahead_, 0.75f);
  // All nine candidates probed; the end point with a jitter of 0.4 m.
  EXPECT_EQ(lines_.queries.size(), 1u + 9u + 1u);
  EXPECT_NEAR(at.x, 10.0f - 0.4f, 1e-4f);
  EXPECT_NEAR(at.z, 20.0f + 0.75f - 0.4f - 0.3f, 1e-4f);
}

TEST_F(DropPositionTest, ADropIntoAWallStopsTheRadiusShortOfItsHitPoint) {
  lines_.wall = Vector3(10.0f, 1.0f, 20.5f);
  const DropPositionSearch search(lines_, Fixed(0.5f));
  const Vector3 at = search.Find(dropper_.Get(), *item_, origin_, ahead_, 2.0f);
  EXPECT_NEAR(at.x, 10.0f, 1e-4f);
  EXPECT_NEAR(at.z, 20.5f - 0.3f, 1e-4f);
  // A wall right at the start leaves the item at the origin.
  lines_.wall = origin_ + Vector3(0.0f, 1.0f, 0.0f);
  const Vector3 atStart = search.Find(dropper_.Get(), *item_, origin_, ahead_, 2.0f);
  EXPECT_NEAR((atStart - origin_).Size(), 0.0f, 1e-5f);
}

TEST_F(DropPositionTest, AWeaponLandsAtTheOriginAndNoDropperStartsAtTheOrigin) {
  const Ref<EntityAI> weapon(new FakeWeapon(shape_.Get(), type_.Get(), CreationRecord{}));
  const DropPositionSearch search(lines_, Fixed(0.5f));
  const Vector3 dropped = search.Find(dropper_.Get(), *weapon, origin_, ahead_, 0.75f);
  EXPECT_NEAR((dropped - origin_).Size(), 0.0f, 1e-6f);

  const Vector3 alone = search.Find(nullptr, *item_, origin_, ahead_, 0.75f);
  EXPECT_NEAR(alone.y, 0.0f, 1e-6f);
  EXPECT_NEAR(alone.z, 20.0f + 0.75f + 0.5f - 0.3f, 1e-4f);
}

TEST_F(DropPositionTest, TheNextFreeCandidateIsTakenInTheSearchOrder) {
  // The first two candidates (ahead, then left) lie on items.
  class FirstTwoCovered final : public IDropLineQuery {
   public:
    explicit FirstTwoCovered(const Object* item) : item_(item) {}
    std::optional<Crossing> FirstCrossed(const Vector3& from, const Vector3& to, float, const Object*,
                                         const Object*) override {
      if (from.y - to.y < 2.0f) return std::nullopt;
      return ++probes_ <= 2 ? std::optional<Crossing>(Crossing{item_, to}) : std::nullopt;
    }

   private:
    const Object* item_;
    int probes_ = 0;
  };
  FirstTwoCovered lines(item_.Get());
  const DropPositionSearch search(lines, Fixed(0.5f));
  const Vector3 end = origin_ + Vector3(0.0f, 1.0f, 0.0f) + ahead_ * 0.75f;
  const Vector3 scattered = search.Scatter(dropper_.Get(), end, ahead_, 0.3f, false);
  // The third candidate: half a metre back along the direction.
  EXPECT_NEAR(scattered.z, end.z - 0.5f, 1e-5f);
  EXPECT_NEAR(scattered.x, end.x, 1e-5f);
}

}  // namespace drop_position_test

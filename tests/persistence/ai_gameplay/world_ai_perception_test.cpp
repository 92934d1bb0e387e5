#include "persistence/ai_gameplay/world_ai_perception.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "tests/landscape/landscape_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace {

// A wall 0.3 m thick across x = 0, 3 m high and 6 m wide, seen through its
// view geometry.
Ref<LODShape> SensesWallModel() {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "viewgeometry", "boxes": [{"min": [-0.15, 0, -3], "max": [0.15, 3, 3],)"
      R"( "selection": "component01"}]}]})",
      "senses_wall", error);
  EXPECT_TRUE(model) << error;
  return model;
}

class RainyWeather final : public Weather {
 public:
  bool IsPresent() const override { return true; }
  float Rain() const override { return 0.7f; }
  float Fog() const override { return 0.25f; }
};

class WorldAIPerceptionTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
  }
  Landscape* landscape_ = nullptr;
};

TEST_F(WorldAIPerceptionTest, ALineThroughAWallIsBlockedAndOneOverItIsFree) {
  const Ref<LODShape> model = SensesWallModel();
  const Ref<Object> wall = landscape_->CreateObjectFromShape({400.0f, 0.0f, 825.0f}, 0.0f, model.Get());
  ASSERT_TRUE(wall);
  const WorldAIPerception senses([this] { return static_cast<const Landscape*>(landscape_); });

  CollisionBuffer through;
  senses.ObjectsOnLine({390.0f, 1.5f, 825.0f}, {410.0f, 1.5f, 825.0f}, 0.01f, nullptr, nullptr, through);
  ASSERT_FALSE(through.Empty());
  EXPECT_EQ(through[0].object, wall.Get());

  CollisionBuffer over;
  senses.ObjectsOnLine({390.0f, 3.5f, 825.0f}, {410.0f, 3.5f, 825.0f}, 0.01f, nullptr, nullptr, over);
  EXPECT_TRUE(over.Empty());
  landscape_->RemoveObject(*wall);
}

TEST_F(WorldAIPerceptionTest, RainAndFogComeFromTheLandscapesWeather) {
  landscape_->InstallWeather(Ref<Weather>(new RainyWeather));
  const WorldAIPerception senses([this] { return static_cast<const Landscape*>(landscape_); });
  EXPECT_FLOAT_EQ(senses.Rain(), 0.7f);
  EXPECT_FLOAT_EQ(senses.Fog(), 0.25f);
}

TEST(WorldAIPerceptionAbsent, WithoutALandscapeTheLineIsFreeTheGroundFlatAndTheDayDry) {
  const WorldAIPerception senses([] { return static_cast<const Landscape*>(nullptr); });
  CollisionBuffer hits;
  senses.ObjectsOnLine({0.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 0.0f}, 0.01f, nullptr, nullptr, hits);
  EXPECT_TRUE(hits.Empty());
  EXPECT_EQ(senses.TerrainHeight(5.0f, 5.0f), 0.0f);
  EXPECT_EQ(senses.Rain(), 0.0f);
  EXPECT_EQ(senses.SeaAt({}), 0.0f);
  EXPECT_FALSE(senses.ServerRunning());
}

// The agents' records keep the entities described to them: a described AI
// entity is watched until it goes, and neither the entity nor the senses
// may reach the other once it is gone, whichever goes first.
class WorldAIPerceptionWatchTest : public ::testing::Test {
 protected:
  Ref<EntityAI> NewBody() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
};

TEST_F(WorldAIPerceptionWatchTest, ADescribedEntityIsWatchedUntilItGoesBeforeTheSenses) {
  const WorldAIPerception senses([] { return static_cast<const Landscape*>(nullptr); });
  Ref<EntityAI> body = NewBody();
  const EntityAI* const address = body.Get();
  EXPECT_FALSE(senses.IsWatched(*body));
  senses.Describe(*body);
  senses.Describe(*body);
  EXPECT_TRUE(senses.IsWatched(*body));
  body.Free();
  // A forgotten watch would be followed into freed memory by the senses'
  // own end; the same address must also not count as watched.
  Ref<EntityAI> next = NewBody();
  if (next.Get() == address) {
    EXPECT_FALSE(senses.IsWatched(*next));
  }
}

TEST_F(WorldAIPerceptionWatchTest, SensesThatGoFirstAreNotCalledByTheEntityLater) {
  Ref<EntityAI> body = NewBody();
  {
    const WorldAIPerception senses([] { return static_cast<const Landscape*>(nullptr); });
    senses.Describe(*body);
    ASSERT_TRUE(senses.IsWatched(*body));
  }
  body.Free();
}

}  // namespace

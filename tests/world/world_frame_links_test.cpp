#include <gtest/gtest.h>

#include <vector>

#include "app/app_flags.h"
#include "landscape/weather.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/camera_effect.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// An entity that the drawing keeps near the camera within a reach of its
// own, as aircraft do.
class ReachingEntity final : public TestEntity {
 public:
  explicit ReachingEntity(float reach) : reach_(reach) {}
  bool IsInRange(const Vector3& position, float distance) const override {
    ++asked;
    return (GetVisualState().Position() - position).Size() <= distance + reach_;
  }
  mutable int asked = 0;

 private:
  float reach_;
};

class StillEffect final : public CameraEffect {
 public:
  int32_t GetType() const override { return kStatic; }
};

class ViewerMode {
 public:
  ViewerMode() { ViewerModeFlag.store(true); }
  ~ViewerMode() { ViewerModeFlag.store(false); }
  ViewerMode(const ViewerMode&) = delete;
  ViewerMode& operator=(const ViewerMode&) = delete;
};

class SteeredWeather final : public Weather {
 public:
  bool IsPresent() const override { return true; }
};

class WorldFrameLinksTest : public ::testing::Test {
 protected:
  template <class E>
  Ref<E> Place(Ref<E> entity, float x, int list) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.position = {x, 0.0f, 0.0f};
    entity->Move(transform);
    EXPECT_TRUE(world_.Vehicles().AddToList(list, *entity));
    return entity;
  }
  std::vector<Object*> Linked() const {
    std::vector<Object*> linked;
    for (const ObjectLink& link : world_.GetFrameLinks().entities) linked.push_back(link.Get());
    return linked;
  }

  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
};

TEST_F(WorldFrameLinksTest, TheEntitiesWithinTheirReachAreLinkedInListOrder) {
  // Lists 3, 1 and 0 hold one reaching entity each and list 1 a plain one,
  // which never counts itself in range however close it is.
  const Ref<ReachingEntity> farList = Place(Ref<ReachingEntity>(new ReachingEntity(40.0f)), 130.0f, 3);
  const Ref<ReachingEntity> outOfReach = Place(Ref<ReachingEntity>(new ReachingEntity(40.0f)), 141.0f, 1);
  const Ref<TestEntity> plain = Place(Ref<TestEntity>(new TestEntity), 0.0f, 1);
  const Ref<ReachingEntity> near = Place(Ref<ReachingEntity>(new ReachingEntity(0.0f)), 100.0f, 0);
  world_.CollectFrameLinks({0.0f, 0.0f, 0.0f}, 100.0f);
  EXPECT_EQ(Linked(), (std::vector<Object*>{near.Get(), farList.Get()}));
  EXPECT_EQ(outOfReach->asked, 1);

  // A second collection starts afresh; the clear empties the record.
  world_.CollectFrameLinks({0.0f, 0.0f, 0.0f}, 100.0f);
  EXPECT_EQ(Linked().size(), 2u);
  world_.ClearFrameLinks();
  EXPECT_TRUE(world_.GetFrameLinks().entities.empty());
  EXPECT_EQ(world_.GetFrameLinks().entities.capacity(), 0u);
}

TEST_F(WorldFrameLinksTest, TheWindsStrengthIsKeptBesideTheLinks) {
  world_.CollectFrameLinks({}, 100.0f);
  EXPECT_EQ(world_.GetFrameLinks().windSpeed, 0.0f);  // the stand-in's calm
  const Ref<SteeredWeather> weather(new SteeredWeather);
  landscape_.Get().InstallWeather(Ref<Weather>(weather.Get()));
  weather->SetWindVector({3.0f, 0.0f, 4.0f});
  world_.CollectFrameLinks({}, 100.0f);
  EXPECT_FLOAT_EQ(world_.GetFrameLinks().windSpeed, 5.0f);
}

// The drawing sees the frame's links while it draws; the next frame
// finds them gone. A server frame never asks.
TEST_F(WorldFrameLinksTest, OnlyADrawnFrameCollectsAndItDropsItsLinksAfterDrawing) {
  const Ref<ReachingEntity> near = Place(Ref<ReachingEntity>(new ReachingEntity(40.0f)), 10.0f, 0);
  world_.SetCameraEffect(Ref<CameraEffect>(new StillEffect));
  std::vector<Object*> whileDrawing;
  seams_.scene.onDrawScene = [&] { whileDrawing = Linked(); };
  world_.RenderAll(false, false, 0.1f, true);
  EXPECT_EQ(near->asked, 0);

  const ViewerMode viewer;  // a process whose interface shows
  world_.RenderAll(true, false, 0.1f, true);
  EXPECT_EQ(whileDrawing, std::vector<Object*>{near.Get()});
  EXPECT_TRUE(world_.GetFrameLinks().entities.empty());
}

}  // namespace
}  // namespace vorn::test

#include <gtest/gtest.h>

#include <cmath>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "game/weapons/hit_history.h"
#include "game/weapons/shot_shell.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/shot_scene.h"

namespace {

using shot_scene::kLandHeight;
using shot_scene::kSceneZ;

// A post a metre wide wherever the tested state puts it.
class PostTarget final : public EntityAI {
 public:
  explicit PostTarget(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  void IntersectLine(const ObjectVisualState& state, CollisionBuffer& result, const Vector3& start, const Vector3& end,
                     float, IntersectionLevel, uint32_t, IntersectionCallback*) const override {
    const Vector3 along = end - start;
    const Vector3 at = state.Position();
    const float flat = along.x * along.x + along.z * along.z;
    if (!(flat > 0.0f)) return;
    const float t = ((at.x - start.x) * along.x + (at.z - start.z) * along.z) / flat;
    if (t < 0.0f || t > 1.0f) return;
    const Vector3 nearest = start + along * t;
    if (std::hypot(nearest.x - at.x, nearest.z - at.z) > 0.5f) return;
    CollisionResult& record = result.Append();
    record.object = const_cast<PostTarget*>(this);
    record.position = nearest;
    record.exit = nearest;
    record.normal = -along.Normalized();
    record.entry = t;
    record.entered = true;
  }
  float CollisionRadius(const ObjectVisualState&) const override { return 2.0f; }
};

constexpr const char* kHistoryAmmo = R"(
  class HistoryBullet : Default { simulation = "shotBullet"; caliber = 0; typicalSpeed = 800; timeToLive = 6;
    airFriction = 0; };
)";

class HitHistoryTest : public shot_scene::ShotSceneTest {
 protected:
  HitHistoryTest() {
    UseConfig(shot_scene::ShotAmmoConfig(kHistoryAmmo));
    InstallEntityWorld(&world_);
    previousQuery_ = InstallShotLineQuery(&query_);
    target_ = new PostTarget(type_.Get());
    landscape_->AddObject(*target_, nullptr, nullptr, false);
  }
  ~HitHistoryTest() override {
    landscape_->RemoveObject(*target_);
    target_ = nullptr;
    InstallShotLineQuery(previousQuery_);
    InstallEntityWorld(nullptr);
  }
  void PlaceTarget(float z) { Place(*target_, z); }
  static void Place(PostTarget& target, float z) {
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = Vector3(110.0f, kLandHeight + 1.0f, z);
    target.Move(placed);
  }
  // Frames every 20 ms from `from` to `to` ms, the target at `z(ms)`; the
  // target stays where the last frame put it.
  template <class Path>
  void Record(int64_t from, int64_t to, Path z) {
    for (int64_t ms = from; ms <= to; ms += 20) {
      PlaceTarget(z(ms));
      history_.BeginFrame(ms);
      history_.Record(*target_);
      history_.EndFrame();
    }
  }
  // One bullet along x at the scene's z, seen at the view time (0: now);
  // whether the target took its hit.
  bool HitsTarget(int64_t viewTimeMs) { return Hits(*target_, viewTimeMs, kSceneZ); }
  // The same along x at z, for any target.
  bool Hits(const PostTarget& target, int64_t viewTimeMs, float z) {
    explosions_.damage.clear();
    const Ref<ShotBullet> bullet(new ShotBullet(nullptr, *Ammo("HistoryBullet"), true));
    Launch(*bullet, Vector3(100.0f, kLandHeight + 1.0f, z), Vector3(800.0f, 0.0f, 0.0f));
    bullet->SetViewTimeMs(viewTimeMs);
    bullet->Simulate(0.02f, 0);
    for (const ExplosionDamageRequest& hit : explosions_.damage) {
      if (hit.directHit == &target) return true;
    }
    return false;
  }

  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<PostTarget> target_;
  HitHistory history_;
  RewindShotLineQuery query_{history_};
  entities_test::RecordingEntityWorld world_;

 private:
  const ShotLineQuery* previousQuery_ = nullptr;
};

TEST_F(HitHistoryTest, ATargetThatSteppedAsideWithinTheShootersRoundTripIsStillHit) {
  // 3 m aside over the last 200 ms.
  Record(0, 1000, [](int64_t) { return kSceneZ; });
  Record(1020, 1200, [](int64_t ms) { return kSceneZ + 3.0f * static_cast<float>(ms - 1000) / 200.0f; });
  EXPECT_TRUE(HitsTarget(1000));
  // Where it stands now, the shot passes it by.
  EXPECT_FALSE(HitsTarget(0));
  // Half way back it stood 1.5 m off: missed there too.
  EXPECT_FALSE(HitsTarget(1100));
}

TEST_F(HitHistoryTest, TargetsFarApartAreEachRewound) {
  // A second post 150 m along z; both step 3 m aside over the last 200 ms.
  const Ref<PostTarget> far(new PostTarget(type_.Get()));
  landscape_->AddObject(*far, nullptr, nullptr, false);
  constexpr float kFarZ = kSceneZ + 150.0f;
  for (int64_t ms = 0; ms <= 1200; ms += 20) {
    const float aside = ms <= 1000 ? 0.0f : 3.0f * static_cast<float>(ms - 1000) / 200.0f;
    PlaceTarget(kSceneZ + aside);
    Place(*far, kFarZ + aside);
    history_.BeginFrame(ms);
    history_.Record(*target_);
    history_.Record(*far);
    history_.EndFrame();
  }
  EXPECT_TRUE(HitsTarget(1000));
  EXPECT_TRUE(Hits(*far, 1000, kFarZ));
  EXPECT_FALSE(Hits(*far, 0, kFarZ));
  // Forgotten, neither is rewound: the shots meet them where they stand.
  history_.Clear();
  EXPECT_FALSE(HitsTarget(1000));
  EXPECT_FALSE(Hits(*far, 1000, kFarZ));
  landscape_->RemoveObject(*far);
}

TEST_F(HitHistoryTest, TheRewindStopsAQuarterOfASecondBack) {
  Record(0, 900, [](int64_t) { return kSceneZ; });
  Record(920, 1200, [](int64_t) { return kSceneZ + 3.0f; });
  EXPECT_EQ(query_.RewoundTime(800), 950);
  EXPECT_EQ(query_.RewoundTime(1100), 1100);
  // A 400 ms round trip would have found it; the rewind does not go there.
  EXPECT_FALSE(HitsTarget(800));
  Matrix4 then;
  ASSERT_TRUE(history_.TransformAt(*target_, 800, then));
  EXPECT_FLOAT_EQ(then.position.z, kSceneZ);
}

TEST_F(HitHistoryTest, AnEntityThatLeftTheWorldIsForgottenAtOnce) {
  Record(0, 1000, [](int64_t) { return kSceneZ; });
  ASSERT_TRUE(history_.IsTracked(target_.Get()));
  // Deleted: the next frame no longer records it.
  landscape_->RemoveObject(*target_);
  history_.BeginFrame(1020);
  history_.EndFrame();
  EXPECT_FALSE(history_.IsTracked(target_.Get()));
  EXPECT_FALSE(HitsTarget(1000));
  landscape_->AddObject(*target_, nullptr, nullptr, false);
}

TEST_F(HitHistoryTest, AWallOfThePresentStillStopsARewoundShot) {
  Record(0, 1200, [](int64_t ms) { return ms <= 1000 ? kSceneZ : kSceneZ + 3.0f; });
  shot_scene::ShotWall& wall = Wall(105.0f, 0.2f, 0.0f);
  EXPECT_FALSE(HitsTarget(1000));
  ASSERT_EQ(explosions_.damage.size(), 1u);
  EXPECT_EQ(explosions_.damage[0].directHit, &wall);
}

TEST_F(HitHistoryTest, RecordsOlderThanASecondAreDroppedButTheLatestStays) {
  Record(0, 3000, [](int64_t ms) { return kSceneZ + static_cast<float>(ms) * 0.001f; });
  Matrix4 then;
  ASSERT_TRUE(history_.TransformAt(*target_, 500, then));
  // The oldest kept is at least 2000 ms.
  EXPECT_GE(then.position.z, kSceneZ + 1.98f);
  ASSERT_TRUE(history_.TransformAt(*target_, 2510, then));
  EXPECT_NEAR(then.position.z, kSceneZ + 2.51f, 1e-3f);
}

}  // namespace

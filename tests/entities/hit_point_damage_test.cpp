// How hits spread over an entity's hit points, how the whole object's
// damage drags them, their events, "depends" and repair.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity.h"
#include "objects/destruction_entities.h"
#include "objects/object_damage.h"
#include "tests/entities/type_model_fixtures.h"

namespace entities_test {
namespace {

constexpr const char* kConfig = R"(class CfgNonAIVehicles {
  class Truck {
    simulation = "alwayshide"; model = "test\truck"; armorStructural = 2;
    class HitPoints {
      class HitEngine {
        name = "engine"; armor = 2; material = 5; passThrough = 0.5; convexComponent = "engine_fire";
        class DestructionEffects { class Smoke { type = "EngineSmoke"; intensity = 2; interval = 0.5; lifeTime = 0.1; }; };
      };
      class HitWheel { name = "wheel"; armor = 1; material = -1; passThrough = 1; minimalHit = 0.2; depends = "Total"; };
      class HitGhost {
        name = "nowhere"; armor = 1; material = -1; passThrough = 1; convexComponent = "engine_fire";
        class DestructionEffects { class Smoke { type = "GhostSmoke"; }; };
      };
    };
  };
  class Crate { simulation = "alwayshide"; model = "test\crate";
    class HitPoints { class HitLid { name = "lid"; armor = 1; material = -1; passThrough = 1; }; }; };
};)";

constexpr const char* kCrateModel = R"({"levels": [
  {"resolution": 1.0, "boxes": [{"min": [-0.4, 0, -0.3], "max": [0.4, 0.6, 0.3]}]},
  {"resolution": "geometry", "boxes": [{"min": [-0.4, 0, -0.3], "max": [0.4, 0.6, 0.3], "selection": "component01"}]}
]})";

constexpr int32_t kEngine = 0;
constexpr int32_t kWheel = 1;
constexpr int32_t kGhost = 2;

// An entity that records its threshold events and its effect entity.
class DamagedEntity : public ProbeEntity {
 public:
  using ProbeEntity::ProbeEntity;
  void OnHitPointDamaged(int32_t hitPoint) override { events.push_back(hitPoint); }
  std::vector<int32_t> events;
};

// The effect entities a destroyed hit point starts.
class RecordingEffects final : public DestructionEntities {
 public:
  explicit RecordingEffects(EntityType* type) : type_(type) {}
  Object* CreateObjectDestructed(Object&, float) override { return nullptr; }
  Object* CreateDestructionEffects(Object&, const ObjectType&, Object*, const DestructionParameters&, bool,
                                   bool) override {
    return nullptr;
  }
  Object* CreateEngineSmoke(Object&, Object*, float, float, const Vector3&) override { return nullptr; }
  Object* CreateListEffects(Object&, Object*, std::span<const DestructionEffectInfo> effects,
                            const DestructionParameters& values, const Vector3& center, bool flag) override {
    types.emplace_back(effects[0].type.CStr());
    centers.push_back(center);
    made.push_back(Ref<Entity>(new ProbeEntity(type_)));
    return made.back().Get();
  }
  std::vector<std::string> types;
  std::vector<Vector3> centers;
  std::vector<Ref<Entity>> made;

 private:
  EntityType* type_;
};

class HitPointDamageTest : public TypeModelTest {
 protected:
  HitPointDamageTest() {
    EnterModel("test\\truck");
    EnterModel("test\\crate", kCrateModel);
    UseConfig(kConfig);
    type_ = BoundType("Truck");
    effects_ = std::make_unique<RecordingEffects>(type_);
    InstallDestructionEntities(effects_.get());
    entity_ = new DamagedEntity(type_);
    entities_.push_back(Ref<Entity>(entity_));
  }
  ~HitPointDamageTest() override { InstallDestructionEntities(nullptr); }

  EntityType* type_ = nullptr;
  std::unique_ptr<RecordingEffects> effects_;
  DamagedEntity* entity_ = nullptr;
};

TEST_F(HitPointDamageTest, AModelWithoutHitPointAndFireLevelsPassesEveryHitWhole) {
  EntityType* const crate = BoundType("Crate");
  ASSERT_NE(crate, nullptr);
  ProbeEntity* const box = MakeEntity(crate);
  DoDamageResult result;
  EXPECT_FLOAT_EQ(box->DistributeHitPointDamage(result, {0, 0.3f, 0}, 5.0f, 1.0f, nullptr, -1), 1.0f);
  EXPECT_TRUE(result.componentDamage.empty());
}

TEST_F(HitPointDamageTest, HitsSpreadByDistanceAboveEachMinimalHit) {
  DoDamageResult result;
  // Right between the engine's two points: the engine takes the whole hit
  // over its armour; the wheel, 1.8 m away, gets less than its minimal hit.
  const float share = entity_->DistributeHitPointDamage(result, {1.5f, 0, 0}, 0.4f, 1.0f, nullptr, -1);
  ASSERT_EQ(result.componentDamage.size(), 1u);
  EXPECT_FLOAT_EQ(result.componentDamage[kEngine], 0.2f);
  // The engine passes half of what it covers; it covers little of a 1 m
  // hit, so nearly all reaches the whole object, over its structural armour.
  EXPECT_LT(share, 0.5f);
  EXPECT_GT(share, 0.4999f);
}

TEST_F(HitPointDamageTest, NegativeRadiusIsAQuarterAndZeroRadiusStaysFinite) {
  struct Case {
    float radius;
    float sameAs;
  };
  for (const Case c : {Case{-4.0f, 1.0f}, Case{-8.0f, 2.0f}}) {
    DoDamageResult negative;
    DoDamageResult positive;
    const float a = entity_->DistributeHitPointDamage(negative, {0.5f, 0.5f, 0.5f}, 3.0f, c.radius, nullptr, -1);
    const float b = entity_->DistributeHitPointDamage(positive, {0.5f, 0.5f, 0.5f}, 3.0f, c.sameAs, nullptr, -1);
    EXPECT_FLOAT_EQ(a, b) << c.radius;
    EXPECT_EQ(negative.componentDamage, positive.componentDamage) << c.radius;
  }
  // As written a radius of 0 made the share 0 x infinity: not a number,
  // carried into the whole object's damage.
  DoDamageResult result;
  const float share = entity_->DistributeHitPointDamage(result, {1.5f, 0, 0}, 0.4f, 0.0f, nullptr, -1);
  EXPECT_TRUE(std::isfinite(share));
  EXPECT_FLOAT_EQ(share, 0.5f);
  for (const float value : result.componentDamage) EXPECT_TRUE(std::isfinite(value));
}

TEST_F(HitPointDamageTest, ComponentHitsReachOnlyTheirHitPoints) {
  // Another entity's hit never reaches hit points with components.
  ProbeEntity* const other = MakeEntity(type_);
  DoDamageResult fromOther;
  entity_->DistributeHitPointDamage(fromOther, {1.5f, 0, 0}, 0.4f, 1.0f, other, -1);
  EXPECT_TRUE(fromOther.componentDamage.empty());
  // A hit on component 1 skips the engine, which holds component 0 only.
  DoDamageResult elsewhere;
  entity_->DistributeHitPointDamage(elsewhere, {1.5f, 0, 0}, 0.4f, 1.0f, nullptr, 1);
  EXPECT_TRUE(elsewhere.componentDamage.empty());
  // On component 0 the engine takes it; the selection-less ghost is named.
  DoDamageResult onEngine;
  entity_->DistributeHitPointDamage(onEngine, {1.5f, 0, 0}, 0.4f, 1.0f, nullptr, 0);
  ASSERT_EQ(onEngine.componentDamage.size(), 1u);
  EXPECT_TRUE(Reported("HitPoint with fire geom. component but with no hipoint point"));

  DoDamageResult byComponent;
  EXPECT_FLOAT_EQ(entity_->DamageByComponent(byComponent, 0, 0.4f), 0.5f);
  ASSERT_EQ(byComponent.componentDamage.size(), 1u);
  EXPECT_FLOAT_EQ(byComponent.componentDamage[kEngine], 0.2f);
  DoDamageResult none;
  EXPECT_FLOAT_EQ(entity_->DamageByComponent(none, -1, 0.4f), 1.0f);
  EXPECT_FLOAT_EQ(entity_->DamageByComponent(none, 7, 0.4f), 1.0f);
  EXPECT_TRUE(none.componentDamage.empty());
}

TEST_F(HitPointDamageTest, WholeDamagePastPointEightDragsEveryHitPoint) {
  struct Case {
    float total;
    float hit;
    float effective;
    bool broken;
  };
  const Case cases[] = {
      {0.9f, 0.3f, 0.5f, false}, {1.0f, 0.3f, 1.0f, true}, {0.5f, 0.95f, 0.95f, true},
      {0.8f, 0.0f, 0.0f, false}, {3.0f, 0.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    entity_->SetDamageRaw(c.total);
    entity_->SetHitValueRaw(kEngine, c.hit);
    EXPECT_NEAR(entity_->GetHitPointDamage(kEngine), c.effective, 1e-6f) << c.total << " " << c.hit;
    EXPECT_EQ(entity_->IsHitPointBroken(kEngine), c.broken) << c.total << " " << c.hit;
  }
  // Outside the hit points only the whole object's part counts.
  entity_->SetDamageRaw(0.9f);
  EXPECT_NEAR(entity_->GetHitPointDamage(-1), 0.5f, 1e-6f);
  EXPECT_NEAR(entity_->GetHitPointDamage(17), 0.5f, 1e-6f);
}

TEST_F(HitPointDamageTest, ThresholdEventsOnceAndEffectsAtOne) {
  entity_->ChangeHit(nullptr, kEngine, 0.4f, true);
  EXPECT_TRUE(entity_->events.empty());
  // Crossing 0.5 and 0.7 in one change raises one event.
  entity_->ChangeHit(nullptr, kEngine, 0.8f, true);
  EXPECT_EQ(entity_->events, std::vector<int32_t>{kEngine});
  entity_->ChangeHit(nullptr, kEngine, 0.9f, true);
  ASSERT_TRUE(effects_->types.empty());
  // Reaching 1 starts the effects, and raises no threshold event.
  entity_->ChangeHit(nullptr, kEngine, 1.0f, true);
  EXPECT_EQ(entity_->events.size(), 1u);
  ASSERT_EQ(effects_->types.size(), 1u);
  EXPECT_EQ(effects_->types[0], "EngineSmoke");
  EXPECT_NEAR(effects_->centers[0].x, 1.5f, 1e-5f);
  EXPECT_EQ(entity_->HitPointEffect(kEngine), effects_->made[0].Get());
  ASSERT_EQ(world_.animals.size(), 1u);
  EXPECT_EQ(world_.animals[0], effects_->made[0].Get());
  // The stored value never passes 1; without events nothing is raised.
  entity_->ChangeHit(nullptr, kWheel, 1.7f, false);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kWheel), 1.0f);
  EXPECT_TRUE(effects_->types.size() == 1u);
  EXPECT_FLOAT_EQ(entity_->GetMaxHitValue(), 1.0f);
}

TEST_F(HitPointDamageTest, AHitPointWithoutSelectionStartsNoEffects) {
  entity_->ChangeHit(nullptr, kGhost, 1.0f, true);
  EXPECT_TRUE(effects_->types.empty());
  EXPECT_EQ(entity_->HitPointEffect(kGhost), nullptr);
}

TEST_F(HitPointDamageTest, DependsKeepsTheWheelAtLeastAtTheWholeDamage) {
  entity_->SetDamageValue(0.6f, false);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kWheel), 0.6f);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kEngine), 0.0f);
  // A result listing the engine only: the wheel is not touched by it, but
  // still follows the whole object up.
  DoDamageResult result;
  result.damage = 0.2f;
  result.componentDamage = {0.3f};
  entity_->ApplyDamage(result, nullptr, RString(), false);
  EXPECT_FLOAT_EQ(entity_->GetDamage(), 0.8f);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kEngine), 0.3f);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kWheel), 0.8f);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kGhost), 0.0f);
  // Whole and every hit point at once.
  entity_->SetDamageValue(0.25f, true);
  for (const float value : entity_->HitPoints()) EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(HitPointDamageTest, RepairLowersHitPointsAndResetRemovesTheirEffects) {
  entity_->SetDamageRaw(0.5f);
  entity_->ChangeHit(nullptr, kEngine, 1.0f, true);
  entity_->ChangeHit(nullptr, kWheel, 0.4f, false);
  ASSERT_EQ(effects_->made.size(), 1u);
  entity_->AdjustDamage(0.2f);
  EXPECT_FLOAT_EQ(entity_->GetDamage(), 0.3f);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kEngine), 0.3f);
  EXPECT_FLOAT_EQ(entity_->GetHitValue(kWheel), 0.3f);
  EXPECT_TRUE(effects_->made[0]->IsMarkedDeleted());

  entity_->ChangeHit(nullptr, kEngine, 1.0f, true);
  ASSERT_EQ(effects_->made.size(), 2u);
  entity_->ResetDamage();
  EXPECT_FLOAT_EQ(entity_->GetDamage(), 0.0f);
  for (const float value : entity_->HitPoints()) EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_TRUE(effects_->made[1]->IsMarkedDeleted());
}

}  // namespace
}  // namespace entities_test

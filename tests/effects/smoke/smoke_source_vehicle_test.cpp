// A burning wreck: its one fuel explosion with the fire bursts, the flash,
// the sound, the long burn and the damage handed to the landscape; the
// wreck smoke that follows its vehicle; the end of the entity; the engine
// smoke a destroyed vehicle gets.

#include "effects/smoke/smoke_source_vehicle.h"

#include <string>

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/hit_info.h"
#include "tests/effects/effects_test_support.h"

namespace smoke_source_vehicle_test {
namespace {

using effects_test::EffectsTest;

// Drives burning wrecks through their fuel explosion and checks what it leaves behind: fire,
// flash, sound, burn time and damage. The explosion's values come from an ammunition source
// installed by the fixture, so a test changes the strength by writing to that source before the
// wreck explodes. The tests then step the wreck by hand and compare its smoke column, flash light
// and deletion with worked times. Smoke tied to a vehicle is checked for its position and for a
// strength drawn from that vehicle.
const std::string kWreckConfig = R"(
class CfgVehicles {
  class FuelTank { scope = 1; simulation = "scripted"; model = "test\effect_box"; secondaryExplosion = 400; };
};
class CfgDestroy { class EngineHit { sound[] = {"engine_hit", 1, 1, 900}; }; };
class CfgCloudlets {
  class DefaultSmoke {
    interval = 0.3; cloudletDuration = 2; cloudletAnimPeriod = 4; cloudletSize = 1; cloudletAlpha = 0.5;
    cloudletGrowUp = 0.4; cloudletFadeIn = 0; cloudletFadeOut = 3; cloudletAccY = 1; cloudletMinYSpeed = -1;
    cloudletMaxYSpeed = 2; cloudletColor[] = {1, 1, 1, 1}; initT = 0; deltaT = 0; cloudletShape = "";
    density = 1; size = 1; timeToLive = 2; in = 1; out = 1; initYSpeed = 2;
  };
  class DestructedEngineSmoke : DefaultSmoke {};
};
)";

// Stands in for the ammunition data with a single type. Lookup by object compares addresses, so
// only this instance has values, and lookup by name succeeds only while the presence flag is set.
class FuelAmmo final : public AmmoValuesSource {
 public:
  FuelAmmo() { values.hit = 400.0f, values.indirectHit = 40.0f, values.indirectHitRange = 10.0f; }
  const AmmoValues* Find(const ObjectType& ammo) const override { return &ammo == type.Get() ? &values : nullptr; }
  Ref<ObjectType> FindType(const char* name) const override {
    return present && std::string(name) == "FuelExplosion" ? type : Ref<ObjectType>();
  }
  Ref<ObjectType> type{new EntityInternalType()};
  AmmoValues values;
  bool present = true;
};

class WreckTest : public EffectsTest {
 protected:
  WreckTest() {
    UseGlobalConfig(kWreckConfig);
    // The source installed before is kept so that the destructor can put it back; the global would
    // otherwise point into a destroyed fixture.
    previousAmmo_ = InstallAmmoValues(&ammo_);
    // The clock is set well past zero, so an explosion scheduled for Time(0) is already due when
    // the tests ask for it.
    GlobalGameTime = Time(100000);
  }
  ~WreckTest() override {
    InstallAmmoValues(previousAmmo_);
    GlobalGameTime = Time();
  }

  static ParamEntryPtr Smoke() { return GlobalConfig().GetEntry("CfgCloudlets")->GetEntry("DefaultSmoke"); }
  SmokeSourceVehicle& Wreck() {
    wrecks_.push_back(Ref<SmokeSourceVehicle>(new SmokeSourceVehicle(Smoke(), 1.0f, nullptr)));
    return *wrecks_.back();
  }
  EntityAI& Tank() {
    // The model is entered once per fixture and before the type is bound, as the type's
    // configuration names that same model.
    if (model_ == nullptr) model_ = EnterModel("test\\effect_box", effects_test::kEffectModel);
    auto* const type = dynamic_cast<EntityAIType*>(BoundType("FuelTank"));
    // The asserting form cannot be used here: it returns without a value, and this function must
    // return a reference.
    EXPECT_NE(type, nullptr);
    entities_.push_back(Ref<Entity>(new EntityAI(nullptr, type, CreationRecord{})));
    return static_cast<EntityAI&>(*entities_.back());
  }

  FuelAmmo ammo_;
  std::vector<Ref<SmokeSourceVehicle>> wrecks_;

 private:
  AmmoValuesSource* previousAmmo_ = nullptr;
};

TEST_F(WreckTest, TheExplosionsStrengthSizesTheFireAndOnlyALocalWreckHandsOnItsDamage) {
  struct Case {
    float hit;
    bool local;
    float fireSize;
    float fireTime;
    int damage;
  };
  // Fire size does not grow in step with the hit: 400 gives 0.4, but five times as much gives 1.25
  // and not 2. A remote wreck shows the same fire and hands on no damage. A hit of 50 counts as
  // exploded yet leaves the fire untouched.
  const Case cases[] = {{400.0f, true, 0.4f, 0.8f, 1},
                        {2000.0f, true, 1.25f, 1.25f, 1},
                        {400.0f, false, 0.4f, 0.8f, 0},
                        {50.0f, true, 1.0f, -1.0f, 0}};
  for (const Case& c : cases) {
    // The strength must be set before the explosion, which is when the wreck reads it.
    ammo_.values.hit = c.hit;
    SmokeSourceVehicle& wreck = Wreck();
    wreck.SetLocal(c.local);
    // Read before the explosion, because a strong one replaces the burn time; the weak case must
    // leave it as it was.
    const float burnBefore = wreck.Column().timeToLive;
    wreck.ExplodeAt(Time(0));
    const std::string what = std::to_string(c.hit) + (c.local ? " local" : " remote");
    ASSERT_TRUE(wreck.Exploded()) << what;
    EXPECT_FLOAT_EQ(wreck.LastExplosionHit(), c.hit) << what;
    EXPECT_FLOAT_EQ(wreck.Fire().size, c.fireSize) << what;
    EXPECT_FLOAT_EQ(wreck.DarkFire().sourceSize, c.fireSize) << what;
    EXPECT_FLOAT_EQ(wreck.Fire().timeToLive, c.fireTime) << what;
    EXPECT_FLOAT_EQ(wreck.DarkFire().timeToLive, c.fireTime) << what;
    EXPECT_EQ(wreck.DamageApplied(), c.damage) << what;
    if (c.hit > 50.0f) {
      EXPECT_EQ(wreck.SoundsPlayed(), 1) << what;
      // A burn of 32 to 48 s, with a fade-out as long and no fade-in.
      EXPECT_GE(wreck.Column().timeToLive, 32.0f) << what;
      EXPECT_LE(wreck.Column().timeToLive, 48.0f) << what;
      EXPECT_FLOAT_EQ(wreck.Column().outTime, wreck.Column().timeToLive) << what;
      EXPECT_FLOAT_EQ(wreck.Column().inTime, 0.0f) << what;
    } else {
      EXPECT_EQ(wreck.SoundsPlayed(), 0) << what;
      EXPECT_FLOAT_EQ(wreck.Column().timeToLive, burnBefore) << what;
    }
    // Once only.
    wreck.Explode();
    EXPECT_EQ(wreck.DamageApplied(), c.damage) << what;
  }
}

TEST_F(WreckTest, WithoutTheExplosionTypeTheWreckCountsAsExplodedAndSaysSo) {
  ammo_.present = false;
  SmokeSourceVehicle& wreck = Wreck();
  wreck.ExplodeAt(Time(0));
  // A missing type still marks the wreck as exploded, so it can burn out and go; only the damage
  // is left out and an error is logged.
  EXPECT_TRUE(wreck.Exploded());
  EXPECT_EQ(wreck.DamageApplied(), 0);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "No explosion type"));
}

TEST_F(WreckTest, TheFlashPeaksAfterASecondAndIsGoneAfterTwo) {
  SmokeSourceVehicle& wreck = Wreck();
  wreck.ExplodeAt(Time(0));
  wreck.Simulate(0.5f, 0);
  ASSERT_NE(wreck.Flash(), nullptr);
  EXPECT_EQ(scene_.added, 1);
  // Brightness rises with time up to one second, so 0.5 s gives 0.5. The light is added to the
  // scene once and then updated, which is why the count is still 1 at the end.
  EXPECT_FLOAT_EQ(wreck.Flash()->Diffuse().r, 0.5f);
  wreck.Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(wreck.Flash()->Diffuse().r, 1.0f);
  EXPECT_FLOAT_EQ(wreck.Flash()->Ambient().g, 0.2f);
  wreck.Simulate(0.5f, 0);
  wreck.Simulate(0.5f, 0);
  EXPECT_EQ(wreck.Flash(), nullptr);
  EXPECT_EQ(scene_.added, 1);
}

TEST_F(WreckTest, AWreckGoesOnceItHasExplodedAndBurntOutAndOneThatNeverExplodesStays) {
  SmokeSourceVehicle& exploding = Wreck();
  // A hit of 40 lies below the 50 shown above to be too weak, so the configured burn of 1 + 2 + 1
  // = 4 s stays. The 10 s simulated below are more than enough for it.
  ammo_.values.hit = 40.0f;
  exploding.ExplodeAt(Time(0));
  SmokeSourceVehicle& waiting = Wreck();
  for (int i = 0; i < 20; ++i) {
    exploding.Simulate(0.5f, 0);
    waiting.Simulate(0.5f, 0);
  }
  // One second in, two full, one out.
  EXPECT_TRUE(exploding.IsMarkedDeleted());
  // The waiting wreck has the same burn time and the same steps, so only its missing explosion
  // keeps it.
  EXPECT_FALSE(waiting.IsMarkedDeleted());
}

TEST_F(WreckTest, TheSmokeOnAVehicleFollowsItsPointAndTakesItsStrengthFromIt) {
  EntityAI& tank = Tank();
  Matrix4 at = tank.GetVisualState().Transform();
  at.position = {100, 5, 200};
  tank.Move(at);
  Ref<SmokeSourceOnVehicle> smoke(new SmokeSourceOnVehicle(Smoke(), 1.0f, 1.0f, nullptr, &tank, {0, 1, 2}));
  EXPECT_EQ(smoke->BurningVehicle(), &tank);
  smoke->UpdatePosition(tank.GetVisualState().Transform());
  // The point (0, 1, 2) is added to the vehicle's position (100, 5, 200), which gives (100, 6,
  // 202).
  EXPECT_EQ(smoke->GetVisualState().Position(), (Vector3{100, 6, 202}));

  smoke->ExplodeAt(Time(0));
  // The vehicle's secondary explosion of 400 times a factor of 0.5 to 1.
  EXPECT_GE(smoke->LastExplosionHit(), 200.0f);
  EXPECT_LT(smoke->LastExplosionHit(), 400.0f);
  EXPECT_EQ(smoke->DamageApplied(), 1);
}

TEST_F(WreckTest, ADestroyedVehicleGetsEngineSmokeThatBurnsForAWhileAndJoinsTheWorld) {
  EntityAI& tank = Tank();
  const Ref<SmokeSourceOnVehicle> smoke = CreateDestructedEngineSmoke(tank, nullptr, 1.0f, 2.0f, {0, 1, 0});
  // Asserted because the smoke is dereferenced below.
  ASSERT_NE(smoke, nullptr);
  ASSERT_EQ(world_.animals.size(), 1u);
  EXPECT_EQ(world_.animals[0], smoke.Get());
  EXPECT_EQ(smoke->Vehicle(), &tank);
  // A fifth of 0.8 to 1.2 as h: 4.8 to 7.2 s of burn after a fifth of it.
  EXPECT_GE(smoke->Column().timeToLive, 4.8f - 1e-5f);
  EXPECT_LE(smoke->Column().timeToLive, 7.2f + 1e-5f);
  // The fade-in is a sixth of the burn: the shortest burn of 4.8 s gives 0.8 s, the longest of 7.2
  // s gives 1.2 s.
  EXPECT_FLOAT_EQ(smoke->Column().inTime, smoke->Column().timeToLive / 6.0f);
  EXPECT_FLOAT_EQ(smoke->Column().sourceSize, 2.0f);
  EXPECT_FLOAT_EQ(smoke->Column().cloudletColor.r, 1.5f * smoke->Column().cloudletColor.b);
  // The smoke already stands at its point on the vehicle when it is returned, without a call to
  // update its position.
  EXPECT_EQ(smoke->GetVisualState().Position(), tank.GetVisualState().Transform().TransformPoint({0, 1, 0}));
}

}  // namespace
}  // namespace smoke_source_vehicle_test

// Destruction effects: what a destroyed object's list becomes, when the
// effect explodes, how strong its fuel explosion is and where it applies,
// how its items run out (under water too), and what a save keeps.

#include "effects/destruction_effects.h"

#include <string>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "core/time.h"
#include "effects/effect_destruction_entities.h"
#include "effects/explosion_entities.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/hit_info.h"
#include "objects/object_landscape.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/effects/effects_test_support.h"

namespace destruction_effects_test {
namespace {

using effects_test::EffectsTest;

// One entry for each kind of item, plus "meteor", which no kind matches. The light is placed at a
// named position and the others are not. Radius and timeBeforeHiding are expressions over the
// entry's values, while the two-element indirectHit is there to provoke the polynom report.
// EmptyTank inherits the whole list and differs in its secondary strength alone.
const std::string kTankConfig = R"(
class CfgVehicles {
  class FuelTank {
    scope = 1; simulation = "scripted"; model = "test\effect_box"; secondaryExplosion = 400;
    class DestructionEffects {
      class Light1 { simulation = "light"; type = "ExploLight"; position = "flame"; intensity = 1; interval = 1; lifeTime = 2; };
      class Smoke1 { simulation = "particles"; type = "ExploSmoke"; position = ""; intensity = 1; interval = 1; lifeTime = 3; };
      class Sound1 { simulation = "sound"; type = "ExploSound"; position = ""; intensity = 1; interval = 1; lifeTime = 1; };
      class Hide1 { simulation = "destroy"; type = "DelayedHide"; position = ""; intensity = 1; interval = 1; lifeTime = 2; };
      class Damage1 { simulation = "damageAround"; type = "Around"; position = ""; intensity = 1; interval = 1; lifeTime = 1; };
      class Ruin1 { simulation = "ruin"; type = "w\ruin"; position = ""; intensity = 1; interval = 1; lifeTime = 1; };
      class Odd1 { simulation = "meteor"; type = "X"; position = ""; intensity = 1; interval = 1; lifeTime = 1; };
    };
  };
  class EmptyTank : FuelTank { secondaryExplosion = 0; };
};
class CfgLights { class ExploLight { color[] = {1, 0.5, 0}; ambient[] = {0.1, 0, 0}; radius = "intensity * 10"; }; };
class CfgCloudlets { class ExploSmoke { particleType = "Billboard"; interval = 0.1; lifeTime = 2; }; };
class CfgDestructPos { class DelayedHide { timeBeforeHiding = "lifeTime * 2"; hideDuration = 5; }; };
class CfgDamageAround { class Around { radiusRatio = 1.5; indirectHit[] = {1, 2}; }; };
)";

// Stands in for the ammunition table with a single type. Find compares by address, so values come
// back just for the very object that FindType handed out.
class FuelAmmo final : public AmmoValuesSource {
 public:
  FuelAmmo() { values.hit = 100.0f, values.indirectHit = 40.0f, values.indirectHitRange = 10.0f; }
  const AmmoValues* Find(const ObjectType& ammo) const override { return &ammo == type.Get() ? &values : nullptr; }
  Ref<ObjectType> FindType(const char* name) const override {
    return present && std::string(name) == "FuelExplosion" ? type : Ref<ObjectType>();
  }
  Ref<ObjectType> type{new EntityInternalType()};
  AmmoValues values;
  // Turned off, FindType returns an empty reference, which is how a test gets a config without a
  // fuel explosion type.
  bool present = true;
};

// Ground at -20 with the sea far below it by default, so effects near height zero are dry until a
// test raises the level.
class SeaAt final : public vorn::test::InertObjectLandscape {
 public:
  float SurfaceY(float, float) const override { return -20.0f; }
  float SeaLevel() const override { return level; }
  float level = -1e10f;
};

// Installs the global config, ammunition source, landscape and clock that an effect reads. The
// globals point at members of this fixture, so the destructor must take them out again before
// those members die.
class DestructionTest : public EffectsTest {
 protected:
  DestructionTest() {
    UseGlobalConfig(kTankConfig);
    RegisterDestructionEffectsCreation();
    previousAmmo_ = InstallAmmoValues(&ammo_);
    InstallObjectLandscape(&sea_);
    // At 100 s, ExplodeAt(Time(0)) lies in the past and sets the effect off within the call, while
    // times such as 200000 leave it pending.
    GlobalGameTime = Time(100000);
  }
  ~DestructionTest() override {
    InstallObjectLandscape(nullptr);
    InstallAmmoValues(previousAmmo_);
    GlobalGameTime = Time();
  }

  // Makes a new object of the class on each call and loads the shared model on the first one. The
  // reference stays good until entities_ is cleared, because that list holds the object.
  EntityAI& Tank(const char* className = "FuelTank") {
    if (model_ == nullptr) model_ = EnterModel("test\\effect_box", effects_test::kEffectModel);
    auto* const type = dynamic_cast<EntityAIType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    entities_.push_back(Ref<Entity>(new EntityAI(nullptr, type, CreationRecord{})));
    return static_cast<EntityAI&>(*entities_.back());
  }

  // Builds an effect from the list of the tank's own type, as yet unexploded and not attached to
  // the tank. The factors are 1 apart from the lifetime, which multiplies the entry's own: 2 s
  // with a factor of 2 gives 4 s.
  DestructionEffects& Effects(EntityAI& tank, Object* owner = nullptr, float lifeTime = 1.0f) {
    effects_.push_back(Ref<DestructionEffects>(new DestructionEffects(DestructionEffectsType())));
    const AutoArray<DestructionEffectInfo>& list = tank.GetEntityType()->DestructionEffects();
    effects_.back()->Init(std::span<const DestructionEffectInfo>(list.Data(), static_cast<size_t>(list.Size())),
                          owner, &tank, DestructionFactors{1.0f, 1.0f, 1.0f, 1.0f, lifeTime}, nullptr);
    return *effects_.back();
  }

  FuelAmmo ammo_;
  SeaAt sea_;
  std::vector<Ref<DestructionEffects>> effects_;

 private:
  AmmoValuesSource* previousAmmo_ = nullptr;
};

TEST_F(DestructionTest, AListBecomesItsItemsByKindAndUnknownKindsAreReported) {
  EntityAI& tank = Tank();
  DestructionEffects& effects = Effects(tank, nullptr, 2.0f);
  ASSERT_EQ(effects.LightItems().size(), 1u);
  ASSERT_EQ(effects.ParticleItems().size(), 1u);
  ASSERT_EQ(effects.SoundItems().size(), 1u);
  ASSERT_EQ(effects.DestructPos().size(), 1u);
  ASSERT_EQ(effects.DamageAround().size(), 1u);
  ASSERT_EQ(effects.Ruins().size(), 1u);
  EXPECT_FLOAT_EQ(effects.LightItems()[0].timeToLive, 4.0f);
  EXPECT_FLOAT_EQ(effects.LightItems()[0].light->Radius(), 10.0f);
  // The offset comes from the position "flame" in the model and is relative to the object.
  EXPECT_FLOAT_EQ(effects.LightItems()[0].position.x, 0.5f);
  EXPECT_FLOAT_EQ(effects.ParticleItems()[0].timeToLive, 6.0f);
  // "lifeTime" of the variables is the entry's 2 x the factor 2.
  EXPECT_FLOAT_EQ(effects.DestructPos()[0].delay, 8.0f);
  EXPECT_FLOAT_EQ(effects.DestructPos()[0].duration, 5.0f);
  // The time left starts out equal to the full duration.
  EXPECT_FLOAT_EQ(effects.DestructPos()[0].time, 5.0f);
  EXPECT_FLOAT_EQ(effects.DamageAround()[0].radiusRatio, 1.5f);
  // An array of two numbers is reported as a polynom and the value falls back to zero; the entry
  // itself is kept.
  EXPECT_FLOAT_EQ(effects.DamageAround()[0].indirectHit, 0.0f);
  EXPECT_TRUE(Reported("Polynoms no longer supported"));
  EXPECT_TRUE(Reported("Unknown destruction effect meteor for"));
  // Nothing shines before the explosion.
  EXPECT_EQ(scene_.added, 0);
  EXPECT_FALSE(effects.Exploded());
}

// The limit is strict: 200000 - 170000 is exactly 30 s and changes nothing, 31 s does. The case
// times all lie after the fixture's clock of 100000, so no effect goes off while its time is being
// moved.
TEST_F(DestructionTest, AnEarlierExplosionTimeMovesItOnlyByMoreThanThirtySeconds) {
  struct Case {
    const char* what;
    int64_t firstMs;
    int64_t secondMs;
    int64_t expectedMs;
  };
  const Case cases[] = {{"from never", 200000, Time::kMax, 200000},
                        {"20 s earlier stays", 200000, 180000, 200000},
                        {"30 s earlier stays", 200000, 170000, 200000},
                        {"31 s earlier moves", 200000, 169000, 169000},
                        {"later stays", 200000, 500000, 200000}};
  for (const Case& c : cases) {
    DestructionEffects& effects = Effects(Tank());
    effects.ExplodeAt(Time(c.firstMs));
    // Time::kMax in the table means that there is no second call.
    if (c.secondMs != Time::kMax) effects.ExplodeAt(Time(c.secondMs));
    EXPECT_EQ(effects.ExplosionTime().Milliseconds(), c.expectedMs) << c.what;
    EXPECT_FALSE(effects.Exploded()) << c.what;
  }
}

// The factor differs from one explosion to the next, so the range is checked over many of them.
// With a strength of 400 the hit lies between 200 and 400, well above the fifty that damage needs.
TEST_F(DestructionTest, TheFuelExplosionIsTheSecondaryStrengthTimesAFactorFromHalfToOne) {
  for (int i = 0; i < 200; ++i) {
    DestructionEffects& effects = Effects(Tank());
    effects.ExplodeAt(Time(0));
    ASSERT_TRUE(effects.Exploded());
    EXPECT_GE(effects.LastExplosionFactor(), 0.5f);
    EXPECT_LT(effects.LastExplosionFactor(), 1.0f);
    EXPECT_FLOAT_EQ(effects.LastExplosionHit(), 400.0f * effects.LastExplosionFactor());
    EXPECT_EQ(effects.FuelExplosionsApplied(), 1);
    // Each round starts from nothing, so two hundred effects and tanks do not pile up.
    effects_.clear();
    entities_.clear();
  }
}

// Each case after the first takes away one condition for damage. The count of lights added to the
// scene stays at one throughout, which shows that the visible part does not depend on the damage.
TEST_F(DestructionTest, DamageNeedsAHitAboveFiftyAndALocalEffectButTheLightsGoOnRegardless) {
  struct Case {
    const char* what;
    const char* tank;
    bool local;
    bool ammo;
    int applied;
  };
  const Case cases[] = {{"local, secondary 400", "FuelTank", true, true, 1},
                        {"secondary 0", "EmptyTank", true, true, 0},
                        {"a remote copy", "FuelTank", false, true, 0},
                        {"no explosion type", "FuelTank", true, false, 0}};
  for (const Case& c : cases) {
    ammo_.present = c.ammo;
    scene_.added = 0;
    // The recorder keeps its messages, so without this an earlier report could answer for a later
    // case.
    recorder_.Clear();
    DestructionEffects& effects = Effects(Tank(c.tank));
    // Must come before ExplodeAt, which explodes within the call and decides about damage there.
    effects.SetLocal(c.local);
    effects.ExplodeAt(Time(0));
    EXPECT_TRUE(effects.Exploded()) << c.what;
    EXPECT_EQ(effects.FuelExplosionsApplied(), c.applied) << c.what;
    EXPECT_EQ(scene_.added, 1) << c.what;
    // The missing type is reported in its own case alone; a zero strength or a remote copy is no
    // error.
    EXPECT_EQ(recorder_.Contains(vorn::test::Slot::ErrF, "No explosion type"), !c.ammo) << c.what;
    // Exploding again does nothing.
    effects.Explode();
    EXPECT_EQ(scene_.added, 1) << c.what;
  }
}

// After the explosion the steps add up to 1.0, 2.5 and 3.5 s. At 2.5 s the light (2 s) is gone but
// the particles have 0.5 s left and keep the effect; at 3.5 s they too have run out. The hide
// entry, with a delay of 4 s and a duration of 5 s, does not hold the effect back.
TEST_F(DestructionTest, AnExplodedEffectEndsOnceNoItemHasTimeLeft) {
  EntityAI& tank = Tank();
  tank.CurrentState().SetPosition(Vector3(5, 0, 5));
  DestructionEffects& effects = Effects(tank);
  // A step before the explosion moves the effect to its object but uses up no item time. If this
  // half second counted, the particles would be finished one step too early for the checks below.
  effects.Simulate(0.5f, 0);
  EXPECT_FALSE(effects.Exploded());
  EXPECT_FALSE(effects.IsMarkedDeleted());
  EXPECT_FLOAT_EQ(effects.GetVisualState().Position().x, 5.0f);
  effects.ExplodeAt(Time(0));
  // Light 2 s, particles 3 s, sound 1 s (no sound engine: it only counts down).
  effects.Simulate(1.0f, 0);
  EXPECT_NE(effects.LightItems()[0].light.Get(), nullptr);
  // The object's 5 plus the item's own offset of 0.5.
  EXPECT_FLOAT_EQ(effects.LightItems()[0].light->Frame().Position().x, 5.5f);
  effects.Simulate(1.5f, 0);
  EXPECT_EQ(effects.LightItems()[0].light.Get(), nullptr);
  EXPECT_FALSE(effects.IsMarkedDeleted());
  // A ruin entry is accepted into the list but leads to this report.
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Ruins no longer supported in Vorn"));
  effects.Simulate(1.0f, 0);
  EXPECT_TRUE(effects.IsMarkedDeleted());
}

// The sea at 50 covers the effect, which stands near height zero. One step of 0.1 s sets the
// remaining times to zero whatever they were, and with nothing left to wait for the same step ends
// the effect.
TEST_F(DestructionTest, UnderWaterTheItemsEndAtTheFirstExplodedStep) {
  sea_.level = 50.0f;
  DestructionEffects& effects = Effects(Tank());
  effects.ExplodeAt(Time(0));
  effects.Simulate(0.1f, 0);
  EXPECT_FLOAT_EQ(effects.LightItems()[0].timeToLive, 0.0f);
  EXPECT_EQ(effects.LightItems()[0].light.Get(), nullptr);
  EXPECT_FLOAT_EQ(effects.ParticleItems()[0].timeToLive, 0.0f);
  EXPECT_FLOAT_EQ(effects.SoundItems()[0].timeToLive, 0.0f);
  EXPECT_TRUE(effects.IsMarkedDeleted());
}

TEST_F(DestructionTest, TheEffectGoesWithItsObject) {
  DestructionEffects& effects = Effects(Tank());
  // The effect's link does not keep its object alive, so this destroys the tank. The next step
  // finds the link empty and ends the effect, although it never exploded.
  entities_.clear();
  effects.Simulate(0.1f, 0);
  EXPECT_TRUE(effects.IsMarkedDeleted());
}

// Finish marks the effect as exploded so that no later call can set it off, yet applies no fuel
// explosion. It also marks the effect deleted by itself, without a Simulate step.
TEST_F(DestructionTest, FinishEndsEverythingAtOnceWithoutAnExplosion) {
  DestructionEffects& effects = Effects(Tank());
  effects.Finish();
  EXPECT_TRUE(effects.Exploded());
  EXPECT_EQ(effects.FuelExplosionsApplied(), 0);
  EXPECT_FLOAT_EQ(effects.LightItems()[0].timeToLive, 0.0f);
  EXPECT_FLOAT_EQ(effects.ParticleItems()[0].timeToLive, 0.0f);
  EXPECT_TRUE(effects.DamageAround().empty());
  EXPECT_FLOAT_EQ(effects.DestructPos()[0].delay, 0.0f);
  EXPECT_FLOAT_EQ(effects.DestructPos()[0].time, 0.0f);
  EXPECT_TRUE(effects.IsMarkedDeleted());
}

TEST_F(DestructionTest, AStaticOwnerIsWarnedOfAndTheEffectWorksAsUsual) {
  EntityAI& tank = Tank();
  EntityAI& building = Tank();
  // The top bit of the id marks a static object. The shift is done unsigned because the bit is the
  // sign bit of the signed id.
  building.SetId(static_cast<int64_t>(uint64_t{1} << 63 | 5));
  DestructionEffects& effects = Effects(tank, &building);
  EXPECT_TRUE(Reported("Warning: Destruction of"));
  EXPECT_TRUE(Reported("owned by a static object"));
  effects.ExplodeAt(Time(0));
  EXPECT_EQ(effects.FuelExplosionsApplied(), 1);
}

// Particles and hide entries are saved with their state: 3 s less the step of 0.5 s leaves 2.5 s.
// Lights and damage entries are not, so a loaded effect comes back without them.
TEST_F(DestructionTest, ASaveKeepsTheExplosionAndTheTimedItems) {
  EntityAI& tank = Tank();
  // The link to the object is saved by id, so the tank needs one before the save.
  tank.SetId(int64_t{42});
  DestructionEffects& saved = Effects(tank);
  saved.ExplodeAt(Time(0));
  saved.Simulate(0.5f, 0);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);

  // Answers the lookup of the saved id during loading, so the link leads back to the same tank.
  entities_test::OneObjectWorld world;
  world.known = &tank;
  InstallObjectWorld(&world);
  DestructionEffects loaded(DestructionEffectsType());
  const LSError result = entities_test::LoadBack(root, loaded);
  // Taken out before the assertion, which may leave the test while the global still points at a
  // local.
  InstallObjectWorld(nullptr);
  ASSERT_EQ(result, LSOK);
  EXPECT_TRUE(loaded.Exploded());
  EXPECT_EQ(loaded.DestroyedObject(), &tank);
  EXPECT_FLOAT_EQ(loaded.MinExplosionFactor(), 0.5f);
  EXPECT_FLOAT_EQ(loaded.MaxExplosionFactor(), 0.75f);
  ASSERT_EQ(loaded.ParticleItems().size(), 1u);
  EXPECT_FLOAT_EQ(loaded.ParticleItems()[0].timeToLive, 2.5f);
  ASSERT_EQ(loaded.DestructPos().size(), 1u);
  EXPECT_FLOAT_EQ(loaded.DestructPos()[0].duration, 5.0f);
  EXPECT_TRUE(loaded.LightItems().empty());
  EXPECT_TRUE(loaded.DamageAround().empty());
}

TEST_F(DestructionTest, TheInstalledSeamFindsTheEffectAttachedToAnObject) {
  EntityAI& tank = Tank();
  EXPECT_EQ(FindDestructionExplosion(tank), nullptr);
  DestructionEffects& effects = Effects(tank);
  tank.AttachEffectEntity(effects);
  // The cast matters for the comparison: the interface may sit at another address within the
  // effect than its start.
  EXPECT_EQ(FindDestructionExplosion(tank), static_cast<IExplosion*>(&effects));
}

// The seam makes the effect and the collapse of their internal types (the
// World's vehicle creation, for configured classes, refuses those) and
// files them with the World's animals.
TEST_F(DestructionTest, TheDestructionSeamMakesTheEffectAndTheCollapseOfTheirInternalTypes) {
  // The fixture registers the effect's creation; the collapse needs its own.
  RegisterExplosionEntitiesCreation();
  entities_test::RecordingEntityWorld world;
  InstallEntityWorld(&world);
  EntityAI& tank = Tank();
  EffectDestructionEntities entities;
  const Ref<Object> effect(entities.CreateDestructionEffects(tank, *tank.GetEntityType(), nullptr,
                                                              DestructionParameters{}, true, true));
  const Ref<Object> collapse(entities.CreateObjectDestructed(tank, 2.0f));
  // The world is a local, so it is taken out before an assertion can end the test.
  InstallEntityWorld(nullptr);
  auto* const effects = dynamic_cast<DestructionEffects*>(effect.Get());
  ASSERT_NE(effects, nullptr);
  // With these arguments the effect comes back already exploded, not waiting for a time.
  EXPECT_TRUE(effects->Exploded());
  EXPECT_EQ(effects->LightItems().size(), 1u);
  auto* const collapsing = dynamic_cast<ObjectDestructed*>(collapse.Get());
  ASSERT_NE(collapsing, nullptr);
  EXPECT_EQ(collapsing->Collapsing(), &tank);
  // The speed is the reciprocal of the time passed in: 1 / 2.0.
  EXPECT_FLOAT_EQ(collapsing->DestSpeed(), 0.5f);
  EXPECT_EQ(world.added, (std::vector<EntityWorldList>{EntityWorldList::Animals, EntityWorldList::Animals}));
}

}  // namespace
}  // namespace destruction_effects_test

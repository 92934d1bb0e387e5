/*
 * Flies bullets, shells and spread shots over a small test landscape and reads back their
 * position, speed and end, and the damage and craters they ask for. Ammunition comes from a
 * configuration text; the fixture makes a round of it and launches it, and Simulate or Fly then
 * moves it on in time. Walls are put in its way at a chosen x, thickness and resistance. Impacts
 * collect in explosions_, which lasts for the whole test, so a test with several cases clears it
 * before it counts. The spread tests build on the same fixture and look at single pellets instead
 * of the shot.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot.h"
#include "game/weapons/shot_factory.h"
#include "game/weapons/shot_shell.h"
#include "game/weapons/shot_spread.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/shot_scene.h"

namespace {

using shot_scene::kLandHeight;
using shot_scene::kSceneZ;
using shot_scene::ShotWall;

// The rounds of these tests; airFriction 0 where a speed is compared.
constexpr const char* kShotAmmo = R"(
  class TestBullet : Default { simulation = "shotBullet"; caliber = 1; typicalSpeed = 800; hit = 10;
    airFriction = 0; timeToLive = 6; };
  class FlatBullet : TestBullet { caliber = 0; };
  class DeflectingBullet : FlatBullet { deflecting = 60; };
  class SlowShell : Default { simulation = "shotShell"; caliber = 1; initTime = 2; airFriction = 0; };
  class ExplosiveShell : Default { simulation = "shotShell"; caliber = 0; explosive = 1; typicalSpeed = 100;
    deflecting = 80; airFriction = 0; };
  class HeavyShell : FlatBullet { simulation = "shotShell"; explosive = 0.7; caliber = 1; };
  class Buckshot : Default { simulation = "shotSpread"; caliber = 0; airFriction = 0; typicalSpeed = 400; };
  class Satchel : Default { simulation = "shotPipeBomb"; };
  class Clock : Default { simulation = "shotTimeBomb"; };
  class Blunt : Default { simulation = ""; };
  class Wild : TestBullet { airFriction = 1e30; };
)";

// Bullet and Shell make a round without a shooter and launch it but take no step, so a test can
// still change it, for example make it remote, before its first Simulate.
class ShotTest : public shot_scene::ShotSceneTest {
 protected:
  ShotTest() { UseConfig(shot_scene::ShotAmmoConfig(kShotAmmo)); }
  const AmmoType& Type(const char* name) {
    const AmmoType* const ammo = Ammo(name);
    EXPECT_NE(ammo, nullptr) << name;
    return *ammo;
  }
  Ref<ShotBullet> Bullet(const char* ammo, const Vector3& position, const Vector3& velocity) {
    Ref<ShotBullet> bullet(new ShotBullet(nullptr, Type(ammo), true));
    Launch(*bullet, position, velocity);
    return bullet;
  }
  Ref<ShotShell> Shell(const char* ammo, const Vector3& position, const Vector3& velocity) {
    Ref<ShotShell> shell(new ShotShell(nullptr, Type(ammo), true));
    Launch(*shell, position, velocity);
    return shell;
  }
  // Places a point on the scene's plane, by default 1 m over the land: a level shot from there
  // stays clear of the ground, and one going down at 100 m/s reaches it within a 0.02 s step.
  static Vector3 At(float x, float height = kLandHeight + 1.0f) { return Vector3(x, height, kSceneZ); }
};

// --- the class family and its factory ---

TEST_F(ShotTest, TheFactoryMakesTheClassOfTheSimulationKindEachWithTheLandscapesNextId) {
  struct Case {
    const char* ammo;
    NetworkObjectKind kind;  // Entity: nothing is made
    const char* line;
  };
  const Case cases[] = {
      {"TestBullet", NetworkObjectKind::ShotBullet, nullptr},
      {"SlowShell", NetworkObjectKind::ShotShell, nullptr},
      {"Buckshot", NetworkObjectKind::ShotSpread, nullptr},
      {"Satchel", NetworkObjectKind::Shot, nullptr},
      {"Clock", NetworkObjectKind::Shot, "Time bomb no longer supported"},
      {"Blunt", NetworkObjectKind::Entity, "Unsupported ammo type (type name Blunt)"},
  };
  // Carries the highest id so far from case to case. The case that makes nothing leaves it alone.
  int64_t lastId = 0;
  for (const Case& c : cases) {
    const Ref<Entity> made = MakeShotOfAmmo(nullptr, Type(c.ammo), nullptr, nullptr, true);
    if (c.kind == NetworkObjectKind::Entity) {
      EXPECT_EQ(made, nullptr) << c.ammo;
    } else {
      ASSERT_NE(made, nullptr) << c.ammo;
      EXPECT_TRUE(made->IsKindOf(c.kind)) << c.ammo;
      // The shot of the previous pass has gone out of scope by now, and the new id must still be
      // higher: an id is not handed out again when its shot ends.
      EXPECT_GT(made->GetObjectIdValue(), lastId) << c.ammo;
      lastId = made->GetObjectIdValue();
    }
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line)) << c.line;
    }
  }
  // A shell is no bullet; a spread shot is one.
  const Ref<Entity> shell = MakeShotOfAmmo(nullptr, Type("SlowShell"), nullptr, nullptr, true);
  const Ref<Entity> spread = MakeShotOfAmmo(nullptr, Type("Buckshot"), nullptr, nullptr, true);
  EXPECT_EQ(CastToShotBullet(shell.Get()), nullptr);
  EXPECT_NE(CastToShotBullet(spread.Get()), nullptr);
  EXPECT_NE(CastToShotSpread(spread.Get()), nullptr);
}

// The lowest bit of the seed marks the kind, so a bullet and a spread shot can never carry the
// same seed.
TEST_F(ShotTest, SpreadShotSeedsAreOddAndEveryOtherShotsEven) {
  for (int i = 0; i < 8; ++i) {
    Ref<ShotBullet> bullet(new ShotBullet(nullptr, Type("TestBullet"), true));
    Ref<ShotSpread> spread(new ShotSpread(nullptr, Type("Buckshot"), nullptr, true));
    bullet->AssignSeed();
    spread->AssignSeed();
    EXPECT_EQ(bullet->Seed() & 1u, 0u);
    EXPECT_EQ(spread->Seed() & 1u, 1u);
  }
}

TEST_F(ShotTest, AShooterWithTheMostLiveShotsGetsNoMoreWhileAnotherStillDoes) {
  Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  Ref<firing_fixture::Shooter> busy(new firing_fixture::Shooter(type.Get()));
  Ref<firing_fixture::Shooter> other(new firing_fixture::Shooter(type.Get()));
  // The references keep the shots alive. Without them each shot would end at once and the shooter
  // would never reach its cap.
  std::vector<Ref<Entity>> live;
  for (int i = 0; i < kMaxShotsPerShooter; ++i) {
    live.push_back(MakeShotOfAmmo(busy.Get(), Type("TestBullet"), nullptr, nullptr, true));
    ASSERT_NE(live.back(), nullptr);
  }
  // The count of refusals runs on from earlier tests, so it is read before the refused attempt and
  // compared by its difference.
  const int64_t refused = RefusedShotCount();
  EXPECT_EQ(MakeShotOfAmmo(busy.Get(), Type("TestBullet"), nullptr, nullptr, true), nullptr);
  EXPECT_EQ(RefusedShotCount(), refused + 1);
  EXPECT_NE(MakeShotOfAmmo(other.Get(), Type("TestBullet"), nullptr, nullptr, true), nullptr);
  // A shot that ended makes room again.
  live.pop_back();
  EXPECT_NE(MakeShotOfAmmo(busy.Get(), Type("TestBullet"), nullptr, nullptr, true), nullptr);
}

TEST_F(ShotTest, TheWorldTakesNoShotBeyondItsCapWhoeverFires) {
  std::vector<Ref<Entity>> live;
  live.reserve(kMaxShotsInWorld);
  // Fills up by the live count and not by a fixed number of rounds, so shots that already exist
  // are allowed for. With no shooter given, the cap for one shooter is not what refuses.
  while (LiveShotCount() < kMaxShotsInWorld) {
    live.push_back(MakeShotOfAmmo(nullptr, Type("TestBullet"), nullptr, nullptr, true));
    ASSERT_NE(live.back(), nullptr);
  }
  const int64_t refused = RefusedShotCount();
  EXPECT_EQ(MakeShotOfAmmo(nullptr, Type("TestBullet"), nullptr, nullptr, true), nullptr);
  // The refusal's line is throttled with every other: the count tells.
  EXPECT_EQ(RefusedShotCount(), refused + 1);
}

// --- flight ---

TEST_F(ShotTest, AnInitialDelayHoldsTheShellWhereItWasFired) {
  // The delay is 2 s. After 1.5 s the shell has not moved at all, and after 2.5 s it has had about
  // half a second of flight.
  const Ref<ShotShell> shell = Shell("SlowShell", At(50.0f), Vector3(100.0f, 0.0f, 0.0f));
  Fly(*shell, 1.5f, 0.1f);
  EXPECT_FLOAT_EQ(shell->CurrentState().Position().x, 50.0f);
  Fly(*shell, 1.0f, 0.1f);
  EXPECT_GT(shell->CurrentState().Position().x, 50.0f);
}

TEST_F(ShotTest, ALifeRunningOutEndsTheShotWithoutAnImpact) {
  // Up into the air, where nothing is met for 6 s.
  const Ref<ShotBullet> bullet = Bullet("TestBullet", At(50.0f), Vector3(0.0f, 1000.0f, 0.0f));
  // Fly is given 10 s but returns the time really flown, which is the 6 s of "timeToLive" give or
  // take a step.
  const float flown = Fly(*bullet, 10.0f);
  EXPECT_TRUE(bullet->IsMarkedDeleted());
  EXPECT_NEAR(flown, 6.0f, 0.05f);
  EXPECT_TRUE(explosions_.damage.empty());
  EXPECT_TRUE(explosions_.craters.empty());
}

// Builds a frame with no rotation, so the setters that take a whole transform change nothing but
// the place the test cares about.
Matrix4 PlacedAt(const Vector3& position) {
  Matrix4 frame;
  frame.SetIdentity();
  frame.position = position;
  return frame;
}

// Between steps a script or the creation code may place the shot or set
// its speed through the entity: the next step flies from there at that
// speed, whichever of the entity's setters was used.
TEST_F(ShotTest, AShotPlacedOrSpedBetweenStepsFliesOnFromThereAtThatSpeed) {
  // The position and velocity are the state from which the second step has to start, not the state
  // after it.
  struct Case {
    const char* what;
    void (*change)(ShotBullet&);
    Vector3 position, velocity;
  };
  // The first three cases place the shot and must keep its 100 m/s along x. The last sets the
  // speed and must keep the place: 50 + 100 x 0.1 = 60 m after the first step.
  const Case cases[] = {
      {"moved",
       [](ShotBullet& b) { b.Move(PlacedAt(Vector3(200.0f, 40.0f, kSceneZ))); },
       {200.0f, 40.0f, kSceneZ},
       {100.0f, 0.0f, 0.0f}},
      {"its transform set",
       [](ShotBullet& b) { b.SetTransform(PlacedAt(Vector3(150.0f, 35.0f, kSceneZ))); },
       {150.0f, 35.0f, kSceneZ},
       {100.0f, 0.0f, 0.0f}},
      {"its frame position set",
       [](ShotBullet& b) { b.SetFramePosition(Vector3(120.0f, 45.0f, kSceneZ)); },
       {120.0f, 45.0f, kSceneZ},
       {100.0f, 0.0f, 0.0f}},
      {"sped",
       [](ShotBullet& b) { b.SetSpeed(Vector3(0.0f, 0.0f, -50.0f)); },
       {60.0f, 30.0f, kSceneZ},
       {0.0f, 0.0f, -50.0f}},
  };
  for (const Case& c : cases) {
    const Ref<ShotBullet> bullet =
        Bullet("FlatBullet", At(50.0f, 30.0f), Vector3(100.0f, 0.0f, 0.0f));
    // One step is flown first, so the change meets a shot already in flight. A flight that kept
    // its own copy of the state would carry on from the old place and fail.
    bullet->Simulate(0.1f, 0);
    c.change(*bullet);
    bullet->Simulate(0.1f, 0);
    // For the moved shot 200 + 100 x 0.1 gives x = 210. The round has calibre 0 and no air
    // friction, so a straight line is exact.
    const Vector3 expected = c.position + c.velocity * 0.1f;
    const Vector3 at = bullet->CurrentState().Position();
    EXPECT_NEAR(at.x, expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(at.y, expected.y, 1e-3f) << c.what;
    EXPECT_NEAR(at.z, expected.z, 1e-3f) << c.what;
    EXPECT_NEAR((bullet->CurrentState().Speed() - c.velocity).Size(), 0.0f, 1e-3f) << c.what;
  }
}

TEST_F(ShotTest, OnlyAmmunitionWithACalibreFeelsGravity) {
  // The two rounds differ in calibre alone. After 0.5 s the one with calibre 1 falls at about 4.9
  // m/s, while the other keeps both its height and its level speed.
  const Ref<ShotBullet> flat = Bullet("FlatBullet", At(10.0f, 30.0f), Vector3(100.0f, 0.0f, 0.0f));
  const Ref<ShotBullet> heavy = Bullet("TestBullet", At(10.0f, 30.0f), Vector3(100.0f, 0.0f, 0.0f));
  Fly(*flat, 0.5f);
  Fly(*heavy, 0.5f);
  EXPECT_FLOAT_EQ(flat->CurrentState().Speed().y, 0.0f);
  EXPECT_FLOAT_EQ(flat->CurrentState().Position().y, 30.0f);
  EXPECT_NEAR(heavy->CurrentState().Speed().y, -9.8066f * 0.5f, 0.01f);
}

TEST_F(ShotTest, ABulletRicochetsOnlyBelowTheSineOfItsDeflectingAngle) {
  // 30 degrees off the wall: the grazing sine u is 0.5.
  const Vector3 velocity(400.0f * 0.5f, 0.0f, 400.0f * std::sqrt(0.75f));
  const float speed = velocity.Size();
  // Worked out from the velocity and not written as 0.5, so that the first case can put the limit
  // exactly on the value the flight meets.
  const float u = velocity.x * (1.0f / speed);
  struct Case {
    float deflecting;
    bool ricochets;
  };
  // A limit equal to u does not ricochet, so the comparison is strict. Twice u, about 1, does, and
  // a limit of 0 never lets a bullet off.
  const Case cases[] = {{u, false}, {2.0f * u, true}, {0.0f, false}};
  // A wall of resistance 0 stops these rounds instead of letting them through, so a bullet here
  // either ricochets or ends.
  Wall(110.0f, 0.2f, 0.0f);
  for (const Case& c : cases) {
    explosions_.damage.clear();
    // The type is shared by all bullets of this ammunition, so the limit is changed in place and
    // set anew for each case. The loaded field is compared as a sine, not as the degrees of the
    // configuration.
    auto& ammo = const_cast<AmmoType&>(Type("DeflectingBullet"));
    ammo.deflecting = c.deflecting;
    const Ref<ShotBullet> bullet = Bullet("DeflectingBullet", At(108.0f), velocity);
    // 200 m/s along x covers 4 m in this step and the wall is 2 m away, so the impact and the
    // flight after it fall in one step. A ricochet leaves at about 400 x 0.75 x 0.9 = 270 m/s.
    bullet->Simulate(0.02f, 0);
    const Vector3 after = bullet->CurrentState().Speed();
    if (c.ricochets) {
      EXPECT_FALSE(bullet->IsMarkedDeleted());
      EXPECT_LT(after.x, 0.0f);
      // k = 1 - (u / d)^2 = 0.75 and the middle draw 0.9.
      EXPECT_NEAR(after.Size(), speed * 0.75f * 0.9f, 0.5f);
    } else {
      EXPECT_TRUE(bullet->IsMarkedDeleted()) << c.deflecting;
      EXPECT_EQ(explosions_.damage.size(), 1u);
    }
  }
}

TEST_F(ShotTest, APassageThroughASurfaceCostsItsResistanceTimesThePathOverTheCalibre) {
  struct Case {
    const char* ammo;
    float resistance;
    bool passes;
  };
  const Case cases[] = {
      {"TestBullet", 500.0f, true},   // 0.1 m of 500 loses 50 m/s at calibre 1
      {"HeavyShell", 500.0f, false},  // explosive 0.7: stopped above 100
      {"HeavyShell", 100.0f, true},
  };
  float wallX = 60.0f;
  for (const Case& c : cases) {
    // Each case has its own wall, 40 m past the last. A round starts 5 m before it and flies at
    // most 16 m in the step, so the earlier walls lie behind and the resistances do not add up.
    wallX += 40.0f;
    ShotWall& wall = Wall(wallX, 0.1f, c.resistance);
    const Vector3 from = At(wallX - 5.0f);
    // Both arms have to give the same type: a bullet is also a shell, so it is held through the
    // shell's reference.
    const Ref<ShotShell> shot = c.ammo == std::string("TestBullet")
                                    ? Ref<ShotShell>(Bullet(c.ammo, from, Vector3(800.0f, 0.0f, 0.0f)).Get())
                                    : Shell(c.ammo, from, Vector3(800.0f, 0.0f, 0.0f));
    shot->Simulate(0.02f, 0);
    // Shows that the flight really consulted the wall, so a passage is not just a miss.
    EXPECT_GT(wall.asked, 0);
    if (c.passes) {
      EXPECT_FALSE(shot->IsMarkedDeleted()) << c.ammo;
      EXPECT_GT(shot->CurrentState().Position().x, wallX) << c.ammo;
      // Resistance 500 over 0.1 m leaves 800 - 50 = 750 m/s, and 100 leaves 790. Both rounds that
      // pass have calibre 1, so the division by it does not show in the formula here.
      EXPECT_NEAR(shot->CurrentState().Speed().Size(), 800.0f - 0.1f * c.resistance, 0.5f) << c.ammo;
    } else {
      EXPECT_LT(shot->CurrentState().Position().x, wallX) << c.ammo;
      EXPECT_LT(shot->CurrentState().Speed().Size(), 0.01f) << c.ammo;
    }
  }
}

TEST_F(ShotTest, ObjectsBeyondTheGroundPointAreSkippedUnlessTheFlightRestartedNextToIt) {
  // Down at 45 degrees: the ground is 1 m down, the wall 2 m on.
  ShotWall& wall = Wall(52.0f, 0.2f, 0.0f);
  const Ref<ShotBullet> bullet = Bullet("FlatBullet", At(50.0f), Vector3(100.0f, -100.0f, 0.0f));
  // The step is long enough for both: the ground point lies at x = 51 and the wall at 52. The wall
  // is asked, yet the nearer ground wins.
  bullet->Simulate(0.02f, 0);
  EXPECT_GT(wall.asked, 0);
  EXPECT_NEAR(bullet->CurrentState().Position().y, kLandHeight, 0.01f);
  EXPECT_LT(bullet->CurrentState().Position().x, 52.0f);

  // Restarted 5 mm over the ground, the ground counts for nothing and the
  // wall is met above it.
  explosions_.damage.clear();
  ShotWall& near = Wall(150.2f, 0.2f, 0.0f);
  const Ref<ShotBullet> low = Bullet("FlatBullet", At(150.0f, kLandHeight + 0.005f), Vector3(100.0f, -10.0f, 0.0f));
  // FlightStep is called directly to begin as a restarted flight, which Simulate gives no way to
  // ask for here. Falling 1 m for each 10 m, the bullet would reach the ground at x = 150.05,
  // before the wall at 150.2, so without the rule for restarts the ground would take the hit.
  low->FlightStep(0.02f, true, false);
  EXPECT_GT(near.asked, 0);
  ASSERT_EQ(explosions_.damage.size(), 1u);
  EXPECT_EQ(explosions_.damage[0].directHit, &near);
}

TEST_F(ShotTest, ARemoteShellMeetsTheGroundButWaitsAtAnObjectAndDealsNothing) {
  Wall(110.0f, 0.2f, 0.0f);
  const Ref<ShotBullet> atWall = Bullet("FlatBullet", At(105.0f), Vector3(800.0f, 0.0f, 0.0f));
  atWall->SetLocal(false);
  atWall->Simulate(0.02f, 0);
  // 800 m/s would carry it 16 m, well past the wall 5 m on. It has not even moved up to the wall:
  // the step is held back as a whole.
  EXPECT_FLOAT_EQ(atWall->CurrentState().Position().x, 105.0f);

  const Ref<ShotBullet> down = Bullet("FlatBullet", At(50.0f), Vector3(0.0f, -100.0f, 0.0f));
  down->SetLocal(false);
  down->Simulate(0.02f, 0);
  EXPECT_NEAR(down->CurrentState().Position().y, kLandHeight, 0.01f);
  // Covers both remote rounds, the one that waits and the one that reached the ground.
  EXPECT_TRUE(explosions_.damage.empty());
}

TEST_F(ShotTest, AShotWhoseFlightIsNoLongerANumberEndsAtOnceNamingItsAmmunition) {
  // With a friction of 1e30 the drag on 1000 m/s leaves the range of a float within a few steps.
  // The shot has to end there, before such a position reaches anything else.
  const Ref<ShotBullet> bullet = Bullet("Wild", At(50.0f), Vector3(0.0f, 1000.0f, 0.0f));
  Fly(*bullet, 0.2f);
  EXPECT_TRUE(bullet->IsMarkedDeleted());
  EXPECT_TRUE(Logged("Projectile of Wild ended"));
}

// --- impacts ---

TEST_F(ShotTest, ABulletThatStopsDealsItsSpeedOverTheTypicalSpeedAtMostTwice) {
  struct Case {
    float speed;
    float factor;
  };
  // The typical speed is 800 m/s, so 400 gives 0.5. 2000 would give 2.5 and is cut to 2.
  const Case cases[] = {{400.0f, 0.5f}, {800.0f, 1.0f}, {2000.0f, 2.0f}};
  ShotWall& wall = Wall(110.0f, 0.2f, 0.0f);
  for (const Case& c : cases) {
    explosions_.damage.clear();
    const Ref<ShotBullet> bullet = Bullet("FlatBullet", At(109.0f), Vector3(c.speed, 0.0f, 0.0f));
    bullet->Simulate(0.02f, 0);
    // Ended in the step that stopped it.
    EXPECT_TRUE(bullet->IsMarkedDeleted());
    // Exactly one request: the step that stops the bullet must not deal its damage a second time
    // when it ends the shot.
    ASSERT_EQ(explosions_.damage.size(), 1u) << c.speed;
    const ExplosionDamageRequest& hit = explosions_.damage[0];
    EXPECT_NEAR(hit.damageFactor, c.factor, 1e-4f) << c.speed;
    EXPECT_FLOAT_EQ(hit.effectsFactor, 0.1f);
    EXPECT_EQ(hit.directHit, &wall);
    EXPECT_NEAR(hit.hit.position.x, 110.0f, 1e-3f);
  }
}

TEST_F(ShotTest, AFullyExplosiveShellLeavesACraterWhereItRicochetsAndDealsFactorOneWhereItStops) {
  // Grazing the ground at a shallow angle: a ricochet, then flight on.
  const Ref<ShotShell> shell = Shell("ExplosiveShell", At(50.0f, kLandHeight + 0.5f), Vector3(100.0f, -5.0f, 0.0f));
  Fly(*shell, 0.2f);
  ASSERT_FALSE(explosions_.craters.empty());
  const CraterRecord& crater = explosions_.craters[0];
  EXPECT_EQ(crater.type, "#crater");
  EXPECT_EQ(crater.effects, "ImpactEffectsSmall");
  EXPECT_NEAR(crater.position.y, kLandHeight, 0.01f);
  EXPECT_GE(crater.lifetime, 10.0f);
  EXPECT_LE(crater.lifetime, 30.0f);
  // A ricochet leaves a crater but deals no damage; the two are reported apart.
  EXPECT_TRUE(explosions_.damage.empty());

  // Stopped by a wall: factor 1, whatever it lost.
  Wall(110.0f, 0.2f, 0.0f);
  // Head on the sine is 1, above that of 80 degrees, so there is no ricochet. By speed over
  // typical speed the factor would be 30 / 100 = 0.3, so the 1 shows that a fully explosive shell
  // does not scale by speed.
  const Ref<ShotShell> stopped = Shell("ExplosiveShell", At(109.0f), Vector3(30.0f, 0.0f, 0.0f));
  stopped->Simulate(0.05f, 0);
  ASSERT_EQ(explosions_.damage.size(), 1u);
  EXPECT_FLOAT_EQ(explosions_.damage[0].damageFactor, 1.0f);
}

TEST_F(ShotTest, ACraterUnderTheSeaTakesTheWaterEffects) {
  struct Case {
    Vector3 at;
    const char* effects;
  };
  const Case cases[] = {{Vector3(300.0f, -1.0f, kSceneZ), "ImpactEffectsWater"},
                        {Vector3(50.0f, kLandHeight, kSceneZ), "ImpactEffectsSmall"}};
  for (const Case& c : cases) {
    explosions_.craters.clear();
    // The effects are asked for directly at a given point, without a flight, so the place alone
    // decides between water and ground.
    const Ref<ShotShell> shell = Shell("ExplosiveShell", c.at, Vector3(50.0f, 0.0f, 0.0f));
    EXPECT_TRUE(shell->HitEffects(nullptr, c.at, Vector3(0, 1, 0), Vector3(40.0f, 0.0f, 0.0f)));
    ASSERT_EQ(explosions_.craters.size(), 1u);
    EXPECT_EQ(explosions_.craters[0].effects, c.effects);
    if (std::string(c.effects) == "ImpactEffectsWater") {
      EXPECT_FLOAT_EQ(explosions_.craters[0].size, 0.3f);
    }
  }
}

// --- spread shots ---

class SpreadShotTest : public ShotTest {
 protected:
  // Without a weapon mode the constructor leaves the angle at 0, so the helper sets it before any
  // pellets are made from it.
  Ref<ShotSpread> Spread(float angle, const Vector3& position, const Vector3& velocity) {
    Ref<ShotSpread> spread(new ShotSpread(nullptr, Type("Buckshot"), nullptr, true));
    spread->SetSpreadAngle(angle);
    Launch(*spread, position, velocity);
    return spread;
  }
  static float DegreesBetween(const Vector3& a, const Vector3& b) {
    // Rounding can push the dot product of two unit vectors slightly past 1, for which acos gives
    // no number. The clamp matters most for parallel vectors, which several of these tests
    // compare.
    return std::acos(std::clamp(a.Normalized().Dot(b.Normalized()), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
  }
};

TEST_F(SpreadShotTest, WithoutASpreadAngleAllPelletsFlyTogether) {
  const Vector3 v(300.0f, 0.0f, 0.0f);
  const Ref<ShotSpread> spread = Spread(0.0f, At(50.0f), v);
  // Making the pellets without a step shows their velocities as launched, before gravity, drag or
  // an impact can change them.
  spread->CreatePellets();
  ASSERT_EQ(spread->Pellets().size(), static_cast<size_t>(kSpreadPellets));
  for (const ShotPellet& pellet : spread->Pellets()) EXPECT_LT(DegreesBetween(pellet.velocity, v), 0.01f);
  // Made from a creation message, with no mode: the same.
  EXPECT_EQ(ShotSpread(nullptr, Type("Buckshot"), nullptr, true).SpreadAngle(), 0.0f);
}

TEST_F(SpreadShotTest, TheRingsLieAtAQuarterToAHalfAndThreeQuartersToAllOfTheAngle) {
  // The fixture's fixed draws would give the same rings each time. Taking them out lets the 20
  // rounds vary, so the bounds are tried on different pellets.
  InstallShotDraws(nullptr);
  const float s = 8.0f;
  const Vector3 v(300.0f, 0.0f, 0.0f);
  for (int round = 0; round < 20; ++round) {
    const Ref<ShotSpread> spread = Spread(s, At(50.0f), v);
    spread->CreatePellets();
    const auto& pellets = spread->Pellets();
    // Pellet 0 belongs to neither ring and is left out. At 8 degrees pellets 1 to 4 must lie
    // between 2 and 4 degrees, the rest between 6 and 8, with nothing in the gap.
    for (size_t i = 1; i < pellets.size(); ++i) {
      const float angle = DegreesBetween(pellets[i].velocity, v);
      const bool inner = i <= 4;
      EXPECT_GE(angle, (inner ? s / 4 : 3 * s / 4) - 0.01f) << i;
      EXPECT_LE(angle, (inner ? s / 2 : s) + 0.01f) << i;
      EXPECT_NEAR(pellets[i].velocity.Size(), v.Size(), 0.01f);
    }
  }
  // Puts the fixed draws back for the fixture. The loop above has no ASSERT that could leave the
  // test before this line.
  InstallShotDraws(&draws_);
}

TEST_F(SpreadShotTest, StraightUpOrDownThereIsNoSpread) {
  for (const float up : {1.0f, -1.0f}) {
    const Vector3 v(0.0f, 300.0f * up, 0.0f);
    // The angle is a full 10 degrees, so it is the vertical direction, up as well as down, that
    // takes the spread away.
    const Ref<ShotSpread> spread = Spread(10.0f, At(50.0f, 100.0f), v);
    spread->CreatePellets();
    for (const ShotPellet& pellet : spread->Pellets()) EXPECT_LT(DegreesBetween(pellet.velocity, v), 0.01f);
  }
}

TEST_F(SpreadShotTest, PelletsHitTheGroundAndTheShotEndsOnTheStepAfterTheLastDied) {
  const Ref<ShotSpread> spread = Spread(6.0f, At(50.0f, kLandHeight + 0.5f), Vector3(100.0f, -100.0f, 0.0f));
  // The first step makes the pellets itself and flies them: 2 m down from a height of 0.5 m brings
  // all of them to the ground at once.
  spread->Simulate(0.02f, 0);
  for (const ShotPellet& pellet : spread->Pellets()) {
    EXPECT_EQ(pellet.alive, 0);
    EXPECT_NEAR(pellet.position.y, kLandHeight, 0.01f);
  }
  EXPECT_EQ(explosions_.damage.size(), static_cast<size_t>(kSpreadPellets));
  // All pellets are dead, but the shot outlives them until its next step, which finds none alive
  // and ends it.
  EXPECT_FALSE(spread->IsMarkedDeleted());
  spread->Simulate(0.02f, 0);
  EXPECT_TRUE(spread->IsMarkedDeleted());
}

TEST_F(SpreadShotTest, APelletMeetingAWallDiesThereAndDealsFromThere) {
  ShotWall& wall = Wall(52.0f, 0.2f, 0.0f);
  const Ref<ShotSpread> spread = Spread(0.0f, At(50.0f), Vector3(300.0f, 0.0f, 0.0f));
  spread->Simulate(0.02f, 0);
  // Each pellet deals its own damage, so there are as many requests as pellets although all of
  // them fly the same line and meet the wall at the same point.
  ASSERT_EQ(explosions_.damage.size(), static_cast<size_t>(kSpreadPellets));
  for (const ExplosionDamageRequest& hit : explosions_.damage) {
    EXPECT_EQ(hit.directHit, &wall);
    EXPECT_NEAR(hit.hit.position.x, 52.0f, 1e-3f);
  }
}

}  // namespace

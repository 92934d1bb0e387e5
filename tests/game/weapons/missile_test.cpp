// Missiles: the engine's stages, steering only above 30 m/s, the seeker
// cone and the manual control that break the lock for good, the proximity
// fuse of a lost missile, surfaces a missile flies through, the ground and
// its life ending it, and a remote copy that never explodes on its own.

#include "game/weapons/missile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "game/weapons/missile_guidance.h"
#include "game/weapons/shot_factory.h"
#include "tests/game/weapons/shot_scene.h"

namespace missile_test {
namespace {

// Each class changes a little of Seeker, so a differing outcome points to that setting. Rocket has
// neither burn time nor control range and flies unpowered and unguided. Blind's control range of
// 0.5 counts as none, so it has a target but no lock. Wired is steered by hand within 500 m.
constexpr const char* kMissileAmmo = R"(
  class Seeker : Default { simulation = "shotMissile"; hit = 100; indirectHit = 50; indirectHitRange = 5;
    maxControlRange = 2000; maneuvrability = 8; trackOversteer = 1; trackLead = 0; maxSpeed = 300;
    thrust = 100; thrustTime = 2; initTime = 0.1; timeToLive = 20; caliber = 1; sideAirFriction = 0.1;
    airLock = 1; };
  class GroundOnly : Seeker { airLock = 0; };
  class InfraRed : Seeker { irLock = 1; };
  class Wired : Seeker { manualControl = 1; maxControlRange = 500; };
  class Rocket : Seeker { thrustTime = 0; maxControlRange = 0; };
  class Blind : Seeker { maxControlRange = 0.5; };
)";

// What a missile flies at: it stands where the test puts it.
class Target final : public EntityAIFull {
 public:
  explicit Target(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}) {}
  // Starts from the identity matrix, so placing a target also drops any orientation it had.
  void PlaceAt(const Vector3& position) {
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = position;
    SetTransform(placed);
  }
};

class MissileTest : public shot_scene::ShotSceneTest {
 protected:
  // The targets' type is built on an empty configuration entry; the tests set what they need
  // directly on the objects or on a type of their own.
  MissileTest() : targetType_(new EntityAIType(ParamEntryPtr())) {
    UseConfig(shot_scene::ShotAmmoConfig(kMissileAmmo));
  }
  // The reference is taken even after a failed expectation, so the name must be a class of the
  // configuration above.
  const AmmoType& Type(const char* name) {
    const AmmoType* const ammo = Ammo(name);
    EXPECT_NE(ammo, nullptr) << name;
    return *ammo;
  }
  Ref<Target> NewTarget(const Vector3& at) {
    Ref<Target> target(new Target(targetType_.Get()));
    target->PlaceAt(at);
    return target;
  }
  // Flying along +x from high above the land.
  Ref<Missile> Fired(const char* ammo, Object* target, float speed, EntityAIFull* shooter = nullptr) {
    // Without a target or shooter both are null, which is itself a case the lock tests use.
    Ref<Missile> missile(new Missile(shooter, Type(ammo), target));
    Launch(*missile, kStart, Vector3(speed, 0.0f, 0.0f));
    return missile;
  }
  // Off the missile's axis by the angle, to the side (or up), 200 m away.
  static Vector3 OffAxis(float degrees, bool vertical) {
    // The missile's axis is +x, so the point is the cosine part ahead and the sine part to the
    // side or up. For 20 degrees that is about 188 m ahead and 68 m off; for 180 degrees it is 200
    // m straight behind.
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const Vector3 off = vertical ? Vector3(0.0f, std::sin(a), 0.0f) : Vector3(0.0f, 0.0f, std::sin(a));
    return kStart + Vector3(std::cos(a), 0.0f, 0.0f) * 200.0f + off * 200.0f;
  }

  // High enough that the short flights in these tests do not end on the land.
  static inline const Vector3 kStart{20.0f, 300.0f, shot_scene::kSceneZ};
  Ref<EntityAIType> targetType_;
};

TEST_F(MissileTest, TheFactoryMakesAMissileFlyingAtItsTargetAndTheGuidanceSteersIt) {
  const Ref<Target> target = NewTarget(OffAxis(0.0f, false));
  const Ref<Entity> made = MakeShotOfAmmo(nullptr, Type("Seeker"), nullptr, target.Get(), true);
  Missile* const missile = CastToMissile(made.Get());
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(missile->Target(), target.Get());
  EXPECT_EQ(missile->Lock(), MissileLockState::Locked);
  // The call goes through the guidance interface and not through the missile, and its true result
  // says the missile took the position.
  EXPECT_TRUE(CurrentMissileGuidance().SetTargetPosition(*missile, Vector3(1.0f, 2.0f, 3.0f)));
  EXPECT_TRUE(missile->HasTargetPosition());
  EXPECT_EQ(missile->TargetPosition(), Vector3(1.0f, 2.0f, 3.0f));
}

// The lock is read right after launch, with no simulation step, so these are the states a missile
// is born with. Wired starts locked without a target because it is steered by hand.
TEST_F(MissileTest, ALockStartsLostWithoutControlRangeOrWithNeitherTargetNorManualControl) {
  const Ref<Target> target = NewTarget(OffAxis(0.0f, false));
  struct Case {
    const char* ammo;
    bool withTarget;
    MissileLockState lock;
  } const cases[] = {
      {"Seeker", true, MissileLockState::Locked}, {"Seeker", false, MissileLockState::Lost},
      {"Wired", false, MissileLockState::Locked}, {"Blind", true, MissileLockState::Lost},
  };
  for (const Case& c : cases) {
    const Ref<Missile> missile = Fired(c.ammo, c.withTarget ? target.Get() : nullptr, 100.0f);
    EXPECT_EQ(missile->Lock(), c.lock) << c.ammo << " " << c.withTarget;
  }
}

TEST_F(MissileTest, ASeekerHoldsOnlyTargetsItsLocksAllow) {
  struct Case {
    const char* ammo;
    bool airborne;
    bool infrared;
    MissileLockState lock;
  } const cases[] = {
      {"Seeker", true, false, MissileLockState::Locked},     {"GroundOnly", true, false, MissileLockState::Lost},
      {"GroundOnly", false, false, MissileLockState::Locked}, {"InfraRed", false, false, MissileLockState::Lost},
      {"InfraRed", false, true, MissileLockState::Locked},
  };
  for (const Case& c : cases) {
    // Each case gets its own type because irTarget is changed on it; on the shared targetType_ the
    // change would leak into later cases.
    Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
    const_cast<EntityAITypeSensors&>(type->Sensors()).irTarget = c.infrared;
    Ref<Target> target(new Target(type.Get()));
    // Ahead and low: on the ground or 50 m above it.
    const float height = shot_scene::kLandHeight + (c.airborne ? 50.0f : 0.0f);
    // Target and missile share height and z, 130 m apart along the axis, so the seeker cone cannot
    // be what breaks the lock.
    target->PlaceAt(Vector3(150.0f, height, shot_scene::kSceneZ));
    const Ref<Missile> missile(new Missile(nullptr, Type(c.ammo), target.Get()));
    Launch(*missile, Vector3(20.0f, height, shot_scene::kSceneZ), Vector3(100.0f, 0.0f, 0.0f));
    // One short step lets the missile check its target against the air and infrared settings.
    missile->Simulate(0.01f, 0);
    EXPECT_EQ(missile->Lock(), c.lock) << c.ammo << " " << c.airborne << " " << c.infrared;
  }
}

TEST_F(MissileTest, TheEngineBurnsAfterItsDelayAndOneWithoutThrustTimeGoesStraightToFlying) {
  const Ref<Missile> powered = Fired("Seeker", nullptr, 50.0f);
  const Ref<Missile> unpowered = Fired("Rocket", nullptr, 50.0f);
  // 0.05 s is still within the initTime of 0.1 s, so both engines wait, the one without burn time
  // included.
  powered->Simulate(0.05f, 0);
  unpowered->Simulate(0.05f, 0);
  EXPECT_EQ(powered->Engine(), MissileEngineState::Init);
  EXPECT_EQ(unpowered->Engine(), MissileEngineState::Init);
  // The total is now 0.15 s, past the delay. Seeker ignites; Rocket, with thrustTime 0, skips the
  // burn.
  powered->Simulate(0.1f, 0);
  unpowered->Simulate(0.1f, 0);
  EXPECT_EQ(powered->Engine(), MissileEngineState::Thrust);
  EXPECT_EQ(unpowered->Engine(), MissileEngineState::Fly);
  const float before = powered->CurrentState().Speed().x;
  Fly(*powered, 1.0f, 0.05f);
  EXPECT_GT(powered->CurrentState().Speed().x, before + 50.0f) << "100 m/s2 of thrust, less friction";
  // By now 2.35 s have passed, more than the 0.1 s delay plus the 2 s burn, so the engine is out.
  Fly(*powered, 1.2f, 0.05f);
  EXPECT_EQ(powered->Engine(), MissileEngineState::Fly);
  // Without an engine nothing pushes it on: friction slows it.
  Fly(*unpowered, 1.0f, 0.05f);
  EXPECT_LT(unpowered->CurrentState().Speed().x, 50.0f);
}

TEST_F(MissileTest, ThereIsNoSteeringBelowThirtyMetresASecond) {
  struct Case {
    // 29 and 31 lie on either side of the limit. The target is 10 degrees off the axis, so a
    // missile able to steer has a reason to.
    float speed;
    bool steers;
  } const cases[] = {{29.0f, false}, {31.0f, true}, {200.0f, true}};
  for (const Case& c : cases) {
    const Ref<Target> target = NewTarget(OffAxis(10.0f, false));
    const Ref<Missile> missile = Fired("Seeker", target.Get(), c.speed);
    missile->Simulate(0.01f, 0);
    // The lock must hold even at 29 m/s; zero steering then comes from the low speed and not from
    // a lost target.
    ASSERT_EQ(missile->Lock(), MissileLockState::Locked) << c.speed;
    EXPECT_EQ(missile->SteeringX() != 0.0f, c.steers) << c.speed;
  }
}

TEST_F(MissileTest, ALockedMissileTurnsTowardItsTargetSidewaysAndUp) {
  for (const bool vertical : {false, true}) {
    const Ref<Target> target = NewTarget(OffAxis(20.0f, vertical));
    const Ref<Missile> missile = Fired("Seeker", target.Get(), 150.0f);
    // In 0.4 s the missile covers well under half of the 200 m, so it is still approaching and
    // cannot have passed the target.
    Fly(*missile, 0.4f, 0.02f);
    ASSERT_FALSE(missile->IsMarkedDeleted()) << vertical;
    EXPECT_EQ(missile->Lock(), MissileLockState::Locked) << vertical;
    const Vector3 side = vertical ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f);
    // The direction has unit length, so 0.05 means a turn of about 3 degrees toward the target.
    EXPECT_GT(missile->CurrentState().Orientation().Direction().Dot(side), 0.05f) << vertical;
  }
}

TEST_F(MissileTest, ATargetBeyondTheSeekerConeBreaksTheLockForGood) {
  // The edge of the cone lies between 33 and 34 degrees, the same sideways and upward. One step of
  // 0.01 s at 100 m/s moves the missile about 1 m, which hardly changes the angle.
  struct Case {
    float degrees;
    bool vertical;
    MissileLockState lock;
  } const cases[] = {
      {33.0f, false, MissileLockState::Locked}, {34.0f, false, MissileLockState::Lost},
      {33.0f, true, MissileLockState::Locked},  {34.0f, true, MissileLockState::Lost},
      {180.0f, false, MissileLockState::Lost},
  };
  for (const Case& c : cases) {
    const Ref<Target> target = NewTarget(OffAxis(c.degrees, c.vertical));
    const Ref<Missile> missile = Fired("Seeker", target.Get(), 100.0f);
    missile->Simulate(0.01f, 0);
    EXPECT_EQ(missile->Lock(), c.lock) << c.degrees << " " << c.vertical;
    if (c.lock == MissileLockState::Lost) {
      // Losing the lock also leaves the steering at zero.
      EXPECT_EQ(missile->SteeringX(), 0.0f);
      // Back on the axis, the lock stays lost.
      target->PlaceAt(OffAxis(0.0f, false));
      // A target dead ahead would be held by a fresh missile, so this shows that a lost lock is
      // not taken up again.
      missile->Simulate(0.01f, 0);
      EXPECT_EQ(missile->Lock(), MissileLockState::Lost);
    }
  }
}

TEST_F(MissileTest, AWireGuidedMissileLosesControlWhenItsShooterDiesTurnsOverOrIsOutOfRange) {
  enum class Shooter { Near, Dead, UpsideDown, Far, None };
  struct Case {
    Shooter shooter;
    MissileLockState lock;
  } const cases[] = {
      {Shooter::Near, MissileLockState::Locked}, {Shooter::Dead, MissileLockState::Lost},
      {Shooter::UpsideDown, MissileLockState::Lost}, {Shooter::Far, MissileLockState::Lost},
      {Shooter::None, MissileLockState::Lost},
  };
  for (const Case& c : cases) {
    // The far shooter stands 600 m behind, beyond Wired's control range of 500 m; the others stand
    // 5 m behind.
    const Ref<Target> shooter = NewTarget(kStart - Vector3(c.shooter == Shooter::Far ? 600.0f : 5.0f, 0.0f, 0.0f));
    if (c.shooter == Shooter::Dead) shooter->SetDead(true);
    if (c.shooter == Shooter::UpsideDown) shooter->SetUpsideDown(true);
    const Ref<Missile> missile =
        Fired("Wired", nullptr, 100.0f, c.shooter == Shooter::None ? nullptr : shooter.Get());
    // The commanded point is 10 degrees off the axis, so a missile still under control has to
    // steer, and one that lost control must not.
    missile->SetTargetPosition(OffAxis(10.0f, false));
    missile->Simulate(0.01f, 0);
    // With no shooter the missile is launched locked, as the lock test above shows, and loses its
    // lock in this first step.
    EXPECT_EQ(missile->Lock(), c.lock) << static_cast<int>(c.shooter);
    EXPECT_EQ(missile->SteeringX() != 0.0f, c.lock == MissileLockState::Locked) << static_cast<int>(c.shooter);
  }
}

TEST_F(MissileTest, ALostMissileExplodesWhenItsTargetIsBehindItWithinTwentyMetres) {
  // The offset is from the missile's start, negative x being behind. Blind has no lock from the
  // beginning, which is what arms the fuse.
  struct Case {
    Vector3 offset;
    bool explodes;
  } const cases[] = {
      {Vector3(-15.0f, 0.0f, 0.0f), true},
      {Vector3(-25.0f, 0.0f, 0.0f), false},
      // Ahead: the fuse waits for it to be passed.
      {Vector3(15.0f, 0.0f, 0.0f), false},
  };
  for (const Case& c : cases) {
    // The explosions are gathered by the fixture across cases, so the list is emptied before each
    // one.
    explosions_.damage.clear();
    const Ref<Target> target = NewTarget(kStart + c.offset);
    const Ref<Missile> missile = Fired("Blind", target.Get(), 100.0f);
    // One step of 0.001 s moves the missile about 0.1 m: 15 m behind becomes roughly 15.1 m and 25
    // m roughly 25.1 m, each still on its side of the 20 m limit.
    missile->Simulate(0.001f, 0);
    EXPECT_EQ(missile->IsMarkedDeleted(), c.explodes) << c.offset.x;
    ASSERT_EQ(explosions_.damage.size(), c.explodes ? 1u : 0u) << c.offset.x;
    if (c.explodes) {
      // A fuse explosion touches nothing: there is no direct hit and the component is -1, while
      // the hit value is still the 100 inherited from Seeker.
      EXPECT_EQ(explosions_.damage[0].directHit, nullptr);
      EXPECT_EQ(explosions_.damage[0].component, -1);
      EXPECT_FLOAT_EQ(explosions_.damage[0].hit.hit, 100.0f);
    }
  }
}

TEST_F(MissileTest, AMissileFliesThroughSurfacesItsCaliberOutweighsAndExplodesOnTheRest) {
  // With caliber 1 a missile passes a resistance of up to and including 1000. Zero is no weak
  // surface but one that cannot be flown through.
  struct Case {
    float resistance;
    bool explodesOnWall;
  } const cases[] = {{0.0f, true}, {500.0f, false}, {1000.0f, false}, {1001.0f, true}};
  for (const Case& c : cases) {
    explosions_.damage.clear();
    // The walls stand at 60, 65, 70 and 70.01 m, all within reach of a rocket starting at 20 m
    // with 100 m/s for one second.
    shot_scene::ShotWall& wall = Wall(60.0f + c.resistance * 0.01f, 1.0f, c.resistance);
    const Ref<Missile> missile = Fired("Rocket", nullptr, 100.0f);
    Fly(*missile, 1.0f, 0.02f);
    if (c.explodesOnWall) {
      EXPECT_TRUE(missile->IsMarkedDeleted()) << c.resistance;
      ASSERT_EQ(explosions_.damage.size(), 1u) << c.resistance;
      EXPECT_EQ(explosions_.damage[0].directHit, &wall);
      EXPECT_EQ(explosions_.damage[0].hitEntity, &wall);
      // The normal points back along -x, toward the arriving missile.
      EXPECT_EQ(explosions_.damage[0].hit.surfaceNormal, Vector3(-1.0f, 0.0f, 0.0f));
      EXPECT_NEAR(explosions_.damage[0].hit.position.x, wall.GetVisualState().Position().x, 0.01f);
    } else {
      EXPECT_FALSE(missile->IsMarkedDeleted()) << c.resistance;
      EXPECT_TRUE(explosions_.damage.empty()) << c.resistance;
      EXPECT_GT(missile->CurrentState().Position().x, wall.GetVisualState().Position().x);
    }
    // Otherwise the next case's missile would meet this wall as well as its own.
    landscape_->RemoveObject(wall);
  }
}

TEST_F(MissileTest, AMissileDivingIntoTheGroundExplodesThereAndOneWhoseLifeEndsExplodesWhereItIs) {
  const Ref<Missile> diving(new Missile(nullptr, Type("Rocket"), nullptr));
  // Starts close above the land and falls at 100 m/s, so half a second is ample to reach it.
  Launch(*diving, Vector3(50.0f, 12.0f, shot_scene::kSceneZ), Vector3(50.0f, -100.0f, 0.0f));
  Fly(*diving, 0.5f, 0.02f);
  EXPECT_TRUE(diving->IsMarkedDeleted());
  ASSERT_EQ(explosions_.damage.size(), 1u);
  EXPECT_NEAR(explosions_.damage[0].hit.position.y, shot_scene::kLandHeight, 0.01f);
  EXPECT_NEAR(explosions_.damage[0].hit.surfaceNormal.y, 1.0f, 0.001f);

  explosions_.damage.clear();
  const Ref<Missile> spent = Fired("Rocket", nullptr, 50.0f);
  // The life of 0.1 s ends halfway through the flight of 0.2 s, high in the air.
  spent->SetTimeToLive(0.1f);
  Fly(*spent, 0.2f, 0.02f);
  EXPECT_TRUE(spent->IsMarkedDeleted());
  ASSERT_EQ(explosions_.damage.size(), 1u);
  // No surface was met, so the normal stays zero.
  EXPECT_EQ(explosions_.damage[0].hit.surfaceNormal, Vector3());
}

TEST_F(MissileTest, ARemoteCopyNeverCollidesOrExplodesOnItsOwn) {
  // Three causes that end a local missile are set up together: a wall of zero resistance in its
  // path, a target 10 m behind a missile without a lock, and a life of 0.5 s in a flight of 1.5 s.
  Wall(60.0f, 1.0f, 0.0f);
  const Ref<Target> target = NewTarget(kStart - Vector3(10.0f, 0.0f, 0.0f));
  const Ref<Missile> remote = Fired("Blind", target.Get(), 100.0f);
  // Made remote before the first step, so no step runs as the owner's copy.
  remote->SetLocal(false);
  remote->SetTimeToLive(0.5f);
  Fly(*remote, 1.5f, 0.02f);
  EXPECT_FALSE(remote->IsMarkedDeleted());
  EXPECT_TRUE(explosions_.damage.empty());
  EXPECT_GT(remote->CurrentState().Position().x, 60.0f) << "it flew on through the wall";
}

// Gives the class the archive wrote into. The reference points into the archive, which must
// outlive it.
ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

TEST_F(MissileTest, ASavedMissileKeepsItsEngineLockAndThrustByNameAndTakesItsTimesFromTheAmmunition) {
  // At 60 degrees the target is outside the cone, so the lock is lost in flight while the engine
  // goes on to burn.
  const Ref<Target> target = NewTarget(OffAxis(60.0f, false));
  const Ref<Missile> saved = Fired("Seeker", target.Get(), 100.0f);
  // 0.3 s lies after the 0.1 s delay and well before the burn ends at 2.1 s.
  Fly(*saved, 0.3f, 0.05f);
  ASSERT_EQ(saved->Engine(), MissileEngineState::Thrust);
  ASSERT_EQ(saved->Lock(), MissileLockState::Lost);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("engine"));
  // The states are stored as texts, so renaming one would make older saves unreadable for it.
  EXPECT_STREQ(root.FindEntry("engine")->GetValueString().CStr(), "THRUST");
  EXPECT_STREQ(root.FindEntry("lock")->GetValueString().CStr(), "LOST");
  // A new missile's engine starts in Init, so the Thrust found after loading has to come from the
  // archive.
  const Ref<Missile> loaded(new Missile(nullptr, Type("Seeker"), nullptr));
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  ASSERT_EQ(loaded->Serialize(load), LSOK);
  EXPECT_EQ(loaded->Engine(), MissileEngineState::Thrust);
  EXPECT_EQ(loaded->Lock(), MissileLockState::Lost);
  EXPECT_FLOAT_EQ(loaded->Thrust(), 100.0f);
  // The saved missile had burned part of its time already; the loaded one has the ammunition's
  // full 2 s again.
  EXPECT_FLOAT_EQ(loaded->ThrustTimeLeft(), 2.0f);
}

}  // namespace
}  // namespace missile_test

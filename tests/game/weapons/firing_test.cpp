// Firing over real weapons and magazines: the launchers and who makes the
// projectile, the after-shot step (events, fire visibility, recoil), the
// shot bookkeeping of chambers, bursts, bolts, drums and chamber-less
// muzzles, the reload services and the ballistic flight time.

#include "game/weapons/shot_processing.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "entities/entity_world.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/fire_launchers.h"
#include "game/weapons/missile_guidance.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/recoil_bank.h"
#include "game/weapons/weapons_state_ops.h"
#include "objects/object_world.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace firing_test {
namespace {

// Arms one shooter from small weapon, magazine and ammunition classes and checks what a shot
// leaves behind in the shooter, its muzzle and its magazine. The fixture loads the classes into
// the bank first, then builds the rig on it; Chambered hands a test a loaded weapon mode. From
// there a test either calls a launcher, which makes a projectile through the rig's recording
// factory, or calls Fire, which goes straight to ProcessShot for the bookkeeping. Both work on the
// same muzzle and shooter state, so counters such as burstLeft carry over from one shot to the
// next unless the test sets them.
constexpr const char* kFiringMagazines = R"(
  class RifleMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
)";

// Each class changes only the properties that pick one path through the shot code, so a failing
// test points at that path. Rifle has no dispersion, which lets the launcher tests compare exact
// speeds; Tube has no chamber and so fires out of its magazine.
constexpr const char* kFiringWeapons = R"(
  class Rifle : MuzzleBase { dispersion = 0; magazines[] = {"RifleMag"}; };
  class Spread : MuzzleBase { dispersion = 0.5; aiDispersionCoefX = 2; aiDispersionCoefY = 2;
    magazines[] = {"RifleMag"}; };
  class Bolt : MuzzleBase { ejectType = 4; magazines[] = {"RifleMag"}; };
  class Burst : MuzzleBase { burst = 3; multiplier = 2; magazines[] = {"RifleMag"}; };
  class Drum : MuzzleBase { ejectType = 9; chamberSize = 6; magazines[] = {"RifleMag"}; };
  class Tube : MuzzleBase { chamberSize = 0; autoReload = 1; magazines[] = {"RifleMag"}; };
  class Auto : MuzzleBase { autoFire = 1; magazines[] = {"RifleMag"}; };
)";

// Runs the postponed events when asked, as the World's pass does.
class FiringPassWorld final : public ObjectWorld {
 public:
  // Installs itself as the program-wide object world and leaves none behind when destroyed, so two
  // of these must not overlap in lifetime.
  FiringPassWorld() { InstallObjectWorld(this); }
  ~FiringPassWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    // Walks by index and reads the size anew each time: an event that posts another while being
    // processed grows the queue, which would invalidate iterators, and the new event still runs in
    // this pass.
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

class FiringTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  FiringTest() {
    // The base classes precede the ones that inherit from them, because a class can only name a
    // parent that is already there. Magazines and weapons go in as one text, since the weapons
    // refer to RifleMag.
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kFiringMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kFiringWeapons + "};\n");
    // Built only after UseAmmo has filled the bank, because the rig takes bank_ in its
    // constructor. That is why rig_ is a pointer and not a plain member.
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
  }
  ~FiringTest() override { rig_.reset(); }

  firing_fixture::Shooter& Shooter() { return *rig_->shooter; }
  // Armed, with a fresh round chambered.
  WeaponModePtr Chambered(const char* weapon, int32_t rounds = 30) {
    // The chambered round comes on top of those in the magazine: the default 30 gives 31 to fire.
    // A weapon without a chamber is armed through the rig directly instead.
    const WeaponModePtr mode = rig_->Armed(weapon, "RifleMag", rounds);
    GetMuzzle(mode)->chamber.Add(Round("Round", 0.0f));
    return mode;
  }
  // Runs only the after-shot step, with a default ShotLaunch. No trigger pull comes before it, so
  // a test that depends on the burst count sets burstLeft itself.
  bool Fire(const WeaponModePtr& mode, Object* target = nullptr) {
    return Shooter().ProcessShot(Shooter().SlotEx(), mode, target, ShotLaunch{});
  }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

// ---- the launchers ----

TEST_F(FiringTest, ABulletWithoutDispersionFliesAlongTheDirectionFromTheMuzzle) {
  const WeaponModePtr mode = Chambered("Rifle");
  Matrix4 at;
  // The turn tells the two spaces apart: the muzzle offset is in model space and turns with the
  // shooter, while the direction is already in world space and does not.
  at.orientation.SetRotationY(0.5f);
  at.position = Vector3(100.0f, 5.0f, 200.0f);
  Shooter().Move(at);
  Shooter().SetSpeed(Vector3(1.0f, 0.0f, 2.0f));
  Ammo("Round")->initSpeed = 900.0f;
  ShotLaunch shot;
  shot.muzzle = Vector3(0.1f, 1.5f, 0.8f);
  shot.direction = Vector3(0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(Shooter().FireBullet(Shooter().SlotEx(), mode, shot));
  ASSERT_EQ(rig_->factory.made.size(), 1u);
  const Entity& bullet = *rig_->factory.made[0].shot;
  EXPECT_TRUE(rig_->factory.made[0].effective) << "the machine that controls the shot deals its damage";
  const Vector3 muzzle = at.TransformPoint(shot.muzzle);
  EXPECT_NEAR(bullet.GetTransform().position.Distance(muzzle), 0.0f, 1e-4f);
  const Vector3 speed = bullet.CurrentState().Speed();
  // The shooter's own movement is added to the muzzle speed: 900 along world z plus (1, 0, 2)
  // gives (1, 0, 902).
  EXPECT_NEAR(speed.Distance(Vector3(0.0f, 0.0f, 900.0f) + Vector3(1.0f, 0.0f, 2.0f)), 0.0f, 1e-2f);
  EXPECT_EQ(rig_->world_.added, std::vector<EntityWorldList>{EntityWorldList::FastVehicles});
  EXPECT_EQ(Shooter().State().lastShot.Get(), &bullet);
}

TEST_F(FiringTest, OnlyTheMachineThatControlsTheShotMakesItUnlessTheShotIsReplayed) {
  const WeaponModePtr mode = Chambered("Rifle");
  struct Case {
    const char* what;
    bool local;
    bool forced;
    bool dead;
    bool refused;
    bool answer;
    size_t made;
  };
  // The answer and the number of projectiles are separate results. A shot controlled elsewhere
  // answers true with nothing made, so the caller still counts it; a dead shooter or a refused
  // kind answers false.
  const Case cases[] = {
      {"controlled here", true, false, false, false, true, 1},
      {"another machine's: counted, nothing made", false, false, false, false, true, 0},
      {"another machine's, replayed: made", false, true, false, false, true, 1},
      {"a dead shooter fires nothing", true, false, true, false, false, 0},
      {"a kind nothing makes: false", true, false, false, true, false, 0},
  };
  for (const Case& c : cases) {
    rig_->factory.made.clear();
    rig_->factory.refuse = c.refused;
    Shooter().local = c.local;
    Shooter().SetDead(c.dead);
    // Cleared for each case, otherwise the projectile of an earlier case would still be the last
    // shot and hide a case that made none.
    Shooter().State().lastShot = ObjectLink();
    ShotLaunch shot;
    shot.forced = c.forced;
    EXPECT_EQ(Shooter().FireBullet(Shooter().SlotEx(), mode, shot), c.answer) << c.what;
    EXPECT_EQ(rig_->factory.made.size(), c.made) << c.what;
    EXPECT_EQ(Shooter().State().lastShot.Get() != nullptr, c.made == 1) << c.what;
    if (c.forced) {
      EXPECT_TRUE(rig_->factory.made[0].effective) << "the server's copy of a replayed shot deals the damage";
    }
  }
  Shooter().SetDead(false);
  rig_->factory.refuse = false;
  Shooter().local = true;
  // The magazine still holds its rounds, so this shows that the launcher takes its cartridge from
  // the chamber and does not fall back on the magazine.
  GetMuzzle(mode)->chamber.items.Clear();
  EXPECT_FALSE(Shooter().FireBullet(Shooter().SlotEx(), mode, ShotLaunch{})) << "no cartridge: nothing to fire";
}

TEST_F(FiringTest, AShellFliesAtItsSpeedAndAMissileAtItsLaunchVelocityTowardItsTarget) {
  const WeaponModePtr mode = Chambered("Spread");
  Ammo("Round")->initSpeed = 100.0f;
  Matrix4 at;
  // A quarter turn about the vertical axis, so a velocity left in model space would point along z
  // and one turned properly along x.
  at.orientation.SetRotationY(1.5707964f);
  Shooter().Move(at);
  ShotLaunch shot;
  shot.direction = Vector3(0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(Shooter().FireShell(Shooter().SlotEx(), mode, shot));
  // Dispersed, but the shell's speed stays its "initSpeed".
  EXPECT_NEAR(rig_->factory.made.back().shot->CurrentState().Speed().Size(), 100.0f, 1e-2f);
  const Ref<Entity> target(new EntityAI(nullptr, rig_->type_.Get(), CreationRecord{}));
  // This velocity replaces the ammunition's speed: the missile leaves at 30, not at the 100 the
  // shell used. The weapon's dispersion of 0.5 does not touch it either, which is why the check
  // below can be tight.
  shot.launchVelocity = Vector3(0.0f, 0.0f, 30.0f);
  shot.target = target.Get();
  ASSERT_TRUE(Shooter().FireMissile(Shooter().SlotEx(), mode, shot));
  EXPECT_EQ(rig_->factory.made.back().target, target.Get());
  const Vector3 launched = rig_->factory.made.back().shot->CurrentState().Speed();
  EXPECT_NEAR(launched.Distance(at.orientation * Vector3(0.0f, 0.0f, 30.0f)), 0.0f, 1e-3f)
      << "the model-space launch velocity turned with the shooter";
}

TEST_F(FiringTest, DispersionDrawsFourPairsAndTheAIScalesItByItsAbility) {
  float x = 0.0f;
  float y = 0.0f;
  // A constant random source makes the result exact. Draws of 0.5 cancel out to the centre, and
  // draws of 0 give the negative edge, so an amplitude of 0.2 yields -0.2.
  DispersionOffsets(0.2f, [] { return 0.5f; }, x, y);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  DispersionOffsets(0.2f, [] { return 0.0f; }, x, y);
  EXPECT_FLOAT_EQ(x, -0.2f);
  struct Case {
    float ability;
    float expected;
  };
  // The factor is 1 + (ability - 1) * 0.25 * coefficient, with the ability held between 1 and
  // 1000. With a coefficient of 2, an ability of 5 gives 1 + 4 * 0.25 * 2 = 3, and 5000 counts as
  // 1000, giving 500.5. Below 1 and for NaN the factor is 1, so the AI never shoots tighter than
  // the weapon.
  const Case cases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {5.0f, 3.0f}, {5000.0f, 1.0f + 999.0f * 0.25f * 2.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(AIDispersionFactor(c.ability, 2.0f), c.expected) << c.ability;
}

// Records the targets it is given; every projectile counts as a missile.
class RecordingGuidance final : public MissileGuidance {
 public:
  // Keeps the guidance that was installed before and puts it back on destruction, so the tests
  // that follow see the one they had.
  RecordingGuidance() { previous_ = InstallMissileGuidance(this); }
  ~RecordingGuidance() override { InstallMissileGuidance(previous_); }
  bool SetTargetPosition(Object&, const Vector3& target) override {
    targets.push_back(target);
    return true;
  }
  std::vector<Vector3> targets;

 private:
  MissileGuidance* previous_ = nullptr;
};

TEST_F(FiringTest, TheLocalSoldiersLastMissileAimsAKilometreAlongItsWeapon) {
  RecordingGuidance guidance;
  const WeaponModePtr mode = Chambered("Rifle");
  ASSERT_TRUE(Shooter().FireMissile(Shooter().SlotEx(), mode, ShotLaunch{}));
  // The recorder would accept this projectile, so the refusal comes from the ammunition's
  // simulation kind, which is tested before the guidance is asked.
  EXPECT_FALSE(GuideLastMissile(Shooter(), Shooter().SlotEx())) << "a bullet is guided by nothing";
  // The kind is read from the ammunition type at the moment of guiding, so changing it here turns
  // the projectile already in flight into a missile without another shot.
  Ammo("Round")->simulationKind = AmmoSimulation::kMissile;
  Shooter().local = false;
  EXPECT_FALSE(GuideLastMissile(Shooter(), Shooter().SlotEx())) << "only the local player guides";
  Shooter().local = true;
  ASSERT_TRUE(GuideLastMissile(Shooter(), Shooter().SlotEx()));
  // One entry after three calls: the two refused ones never reached the guidance.
  ASSERT_EQ(guidance.targets.size(), 1u);
  EXPECT_NEAR(guidance.targets[0].Distance(Vector3(0.0f, 0.0f, 1000.0f)), 0.0f, 1e-2f);
  Shooter().State().lastShot = ObjectLink();
  EXPECT_FALSE(GuideLastMissile(Shooter(), Shooter().SlotEx())) << "no last shot";
}

// ---- after the shot ----

class FiredEventTest : public FiringTest {
 protected:
  // The compiler is installed before any handler text is added, and the one it displaces is kept
  // for the destructor to put back.
  FiredEventTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {}
  ~FiredEventTest() override {
    InstallConfigCodeCompiler(previousCompiler_);
    // The variable lives in the program-wide game state and would otherwise keep the event's
    // values beyond this test.
    GlobalGameState().VarSet("firedArgs", GameValue(), false, false, nullptr);
  }
  FiringPassWorld pass_;
  // Must stay declared above previousCompiler_: members are initialised in declaration order, and
  // that initialiser installs this compiler.
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
};

TEST_F(FiredEventTest, FiredHandsItsSevenValuesAndTheShotSetsFireVisibilityAndTarget) {
  const WeaponModePtr mode = Chambered("Rifle");
  AmmoType* const round = Ammo("Round");
  round->visibleFire = 16.0f;
  round->audibleFire = 25.0f;
  round->visibleFireTime = 3.0f;
  // The handler copies its arguments into a global variable, the only way for the test to look at
  // them once the handler has run.
  Shooter().AddEventHandler(5, RString("firedArgs = _this"));
  const Ref<Entity> target(new EntityAI(nullptr, rig_->type_.Get(), CreationRecord{}));
  // The launcher goes first, as it does in a real shot: it stores the projectile as the last shot,
  // and the after-shot step then works on that state.
  ASSERT_TRUE(Shooter().FireBullet(Shooter().SlotEx(), mode, ShotLaunch{}));
  ASSERT_TRUE(Fire(mode, target.Get()));
  EXPECT_FLOAT_EQ(Shooter().visibleFire, 16.0f);
  EXPECT_FLOAT_EQ(Shooter().audibleFire, 25.0f);
  EXPECT_FLOAT_EQ(Shooter().visibleFireTime, 3.0f);
  EXPECT_EQ(Shooter().GetFireTarget(), target.Get());
  // Handlers are postponed, so firedArgs is not set until the queue is run.
  pass_.RunPass();
  const GameValue seen = GlobalGameState().VarGet("firedArgs", false, nullptr);
  ASSERT_EQ(seen.GetArray().Size(), 7);
  const std::vector<std::string> texts = {"Rifle", "Rifle", "Rifle", "Round", "RifleMag"};
  // Indices 1 to 5 are the texts and are compared one by one, offset by one from the table; for
  // the values at 0 and 6 only their presence is checked, through the size of 7.
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(seen.GetArray()[i].GetString().CStr(), texts[static_cast<size_t>(i - 1)]) << i;
  }
}

TEST_F(FiringTest, AWeakerRecoilNeverCutsAStrongerOneShort) {
  // The bank reads its curves from the program's configuration once.
  entities_test::ParseConfig(GlobalConfig(), "class CfgRecoils { firingTestKick[] = {0, 0.01, 0.01, 0.1, 0.02, 0.02}; };");
  const Ref<RecoilFunction> curve = RecoilBank::Get("firingTestKick");
  EXPECT_EQ(RecoilBank::Get("firingTestKick"), curve) << "one entry per name";
  EntityRecoil& recoil = Shooter().weaponRecoil;
  // An unknown name does not fail: it yields a curve that is over at time 0, and starting it must
  // leave the current recoil alone.
  Shooter().StartRecoil("firingTestNoSuchCurve", 1.0f, Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(recoil.curve, nullptr) << "a curve finished at its start starts nothing";
  struct Case {
    const char* what;
    float running;
    Vector3 modifier;
    bool replaced;
  };
  // The new strength is the modifier's length times the factor, and it takes over when it is at
  // least the running one. A tie replaces, so repeated equal shots each kick anew, and 0 replaces
  // 0 but not 1.
  const Case cases[] = {
      {"weaker than the running 2", 2.0f, Vector3(1.0f, 0.0f, 0.0f), false},
      {"as strong as the running 2", 2.0f, Vector3(0.0f, 2.0f, 0.0f), true},
      {"zero replaces a running 0", 0.0f, Vector3(0.0f, 0.0f, 0.0f), true},
      {"zero does not replace a running 1", 1.0f, Vector3(0.0f, 0.0f, 0.0f), false},
  };
  for (const Case& c : cases) {
    recoil.curve = curve;
    recoil.strength = c.running;
    // A non-zero time serves as the marker: a recoil that starts resets it to 0, a rejected one
    // leaves 0.5.
    recoil.time = 0.5f;
    Shooter().StartRecoil("firingTestKick", 1.0f, c.modifier);
    EXPECT_EQ(recoil.time == 0.0f, c.replaced) << c.what;
    if (c.replaced) {
      EXPECT_FLOAT_EQ(recoil.strength, c.modifier.Size()) << c.what;
    }
  }
  recoil.curve = Ref<RecoilFunction>();
  recoil.strength = 0.0f;
  Shooter().StartRecoil("firingTestKick", 0.5f, Vector3(0.0f, 4.0f, 0.0f));
  EXPECT_FLOAT_EQ(recoil.strength, 2.0f) << "the modifier's length times the factor";
  // The strength is exact, 4 * 0.5 = 2, but the axis carries a random part, so only its range from
  // 2 up to 6 can be checked.
  EXPECT_GE(recoil.axis.y, 2.0f);
  EXPECT_LT(recoil.axis.y, 6.0f);
  GlobalConfig().Clear();
}

// ---- the shot's bookkeeping ----

TEST_F(FiringTest, ASingleShotSpendsTheChamberAndWaitsTheGunnersRandomReload) {
  const WeaponModePtr single = Chambered("Rifle");
  Muzzle& muzzle = *GetMuzzle(single);
  ASSERT_TRUE(Shooter().IsReadyToFire(Shooter().SlotEx(), single));
  // The trigger pull starts a burst of the mode's length.
  muzzle.burstLeft = 1;
  ASSERT_TRUE(Fire(single));
  EXPECT_FLOAT_EQ(muzzle.reload, 1.0f);
  // No brain: an inverse ability of 5, times 0.9..1.1.
  EXPECT_GE(muzzle.reloadDuration, 4.5f);
  EXPECT_LE(muzzle.reloadDuration, 5.5f);
  EXPECT_FLOAT_EQ(muzzle.chamber.GetCurrent().value, -1.0f) << "the fired cartridge is spent";
  EXPECT_FALSE(Shooter().IsReadyToFire(Shooter().SlotEx(), single));
  EXPECT_EQ(Shooter().shotActions, std::vector<std::string>{"Bolt"}) << "rounds left: the shot action plays";
  EXPECT_EQ(Shooter().State().lastShotTime, GlobalGameTime);

  const WeaponModePtr automatic = Chambered("Auto");
  ASSERT_TRUE(Fire(automatic));
  EXPECT_FLOAT_EQ(GetMuzzle(automatic)->reloadDuration, 1.0f) << "automatic fire keeps the mode's time";
}

TEST_F(FiringTest, ChambersBoltsBurstsAndDrumsKeepTheirOwnCounts) {
  // A burst of 3 with two cartridges a shot and 4 left: two shots.
  const WeaponModePtr burst = Chambered("Burst", 3);
  ASSERT_TRUE(Fire(burst));
  EXPECT_EQ(GetMuzzle(burst)->burstLeft, 2 - 1);
  // A bolt waits for its manual re-chamber.
  const WeaponModePtr bolt = Chambered("Bolt");
  GetMuzzle(bolt)->burstLeft = 3;
  ASSERT_TRUE(Fire(bolt));
  // Just above the 1.0 that an ordinary shot sets, which marks the wait for the bolt apart from a
  // running reload. The rest of the burst is dropped from 3 to 0, as no further shot can follow by
  // itself.
  EXPECT_FLOAT_EQ(GetMuzzle(bolt)->reload, 1.01f);
  EXPECT_EQ(GetMuzzle(bolt)->burstLeft, 0);
  EXPECT_FLOAT_EQ(GetMuzzle(bolt)->reloadDuration, 1.0f);
  // A drum alternates: a set flag is cleared without a reload, then the
  // next shot reloads and turns the drum.
  const WeaponModePtr drum = Chambered("Drum");
  Muzzle& turning = *GetMuzzle(drum);
  // A second cartridge, so that the drum still has one for the shot after this.
  turning.chamber.Add(Round("Round", 0.0f));
  turning.chamber.revolving = true;
  ASSERT_TRUE(Fire(drum));
  EXPECT_FALSE(turning.chamber.revolving);
  EXPECT_FLOAT_EQ(turning.reload, 0.0f);
  const int16_t cycle = turning.chamber.cycle;
  turning.burstLeft = 0;
  ASSERT_TRUE(Fire(drum));
  EXPECT_FLOAT_EQ(turning.reload, 1.0f);
  EXPECT_NE(turning.chamber.cycle, cycle);
}

TEST_F(FiringTest, AnEmptiedChamberlessMuzzleStartsItsAutomaticReload) {
  // Armed without Chambered, since this weapon has nowhere to put a chambered round; its one round
  // is in the magazine and the shot takes it from there.
  const WeaponModePtr tube = rig_->Armed("Tube", "RifleMag", 1);
  ::Magazine& spare = rig_->Mag("RifleMag", 30);
  ASSERT_TRUE(Fire(tube));
  Muzzle& muzzle = *GetMuzzle(tube);
  EXPECT_EQ(GetMagazine(tube)->GetAmmoCount(), 0);
  EXPECT_FLOAT_EQ(muzzle.reload, 0.0f);
  // The spare has to be in the inventory before the shot, because the after-shot step looks for it
  // as soon as the count reaches 0. The magazine is only requested here, not yet loaded.
  EXPECT_EQ(muzzle.magazineWanted.Get(), &spare) << "the spare is on its way in";
}

TEST_F(FiringTest, BarrelWearFollowsTheCartridgesDamage) {
  AmmoType& round = *Ammo("Round");
  round.damageBarrel = 0.01f;
  round.damageBarrelDestroyed = 0.05f;
  struct Case {
    float damage;
    float wear;
  };
  // Wear runs linearly between the two values with the damage held to 0..1: at 0.5 it is 0.01 +
  // 0.5 * 0.04 = 0.03, at 2 it stops at 0.05, and at -1 it stops at 0.01.
  for (const Case& c : {Case{0.5f, 0.03f}, Case{2.0f, 0.05f}, Case{-1.0f, 0.01f}, Case{0.0f, 0.01f}}) {
    EXPECT_NEAR(BarrelWear(Cartridge{c.damage, Ref<ObjectType>(&round)}, round), c.wear, 1e-6f) << c.damage;
  }
}

// ---- loading and the reload services ----

TEST_F(FiringTest, ALoadWaitsForThePendingOneAndTheReloadServicesJudgeTheMagazines) {
  const WeaponModePtr mode = rig_->Armed("Rifle", "RifleMag", 6);
  ::Magazine& full = rig_->Mag("RifleMag", 30);
  ::Magazine& other = rig_->Mag("RifleMag", 20);
  // The need is the share by which the loaded magazine falls short of the fullest one that fits: 6
  // of 30 rounds gives 0.8.
  EXPECT_NEAR(Shooter().GetReloadNeed(), 1.0f - 6.0f / 30.0f, 1e-6f);
  Shooter().ReloadAllWeapons();
  EXPECT_EQ(GetMuzzle(mode)->magazineWanted.Get(), &full) << "the fullest fitting magazine";
  EXPECT_FALSE(Shooter().RequestMuzzleLoad(Shooter().State(), mode, other, false)) << "a load is pending";
  // The reload time of a muzzle whose type's name begins with the name.
  EXPECT_FALSE(Shooter().SetWeaponReloadingTime(nullptr, "Rif", 0.5f)) << "no gunner";
  // The first call brings in the pending magazine and the second finds it already in place, so the
  // two together answer false. The check after them shows that the full magazine did arrive.
  EXPECT_FALSE(Shooter().ReloadMuzzle(Shooter().State(), mode, true, false, -1) &&
               Shooter().ReloadMuzzle(Shooter().State(), mode, true, false, -1))
      << "the magazine already in the slot moves nothing";
  EXPECT_EQ(GetMagazine(mode), &full);
  EXPECT_FLOAT_EQ(Shooter().GetReloadNeed(), 0.0f) << "the loaded one is the fullest";
}

TEST_F(FiringTest, TheFlightTimeReachesAPointOrAnswersTheFloatMaximum) {
  AmmoType& round = *Ammo("Round");
  round.initSpeed = 100.0f;
  round.airFriction = 0.0f;
  round.coefGravity = 0.0f;
  round.timeToLive = 10.0f;
  // An impossible value as a marker: success overwrites it, here with 0 as there is no gravity,
  // and failure leaves it as it was. The time is 250 / 100 = 2.5 s.
  float drop = -7.0f;
  EXPECT_NEAR(BallisticFlightTime(Vector3(0, 0, 250), Vector3(0, 0, 0), round, drop), 2.5f, 1e-3f);
  EXPECT_NEAR(drop, 0.0f, 1e-3f);
  drop = -7.0f;
  // At 100 a second the point is 50 s away, past the 10 s the shot lives.
  EXPECT_EQ(BallisticFlightTime(Vector3(0, 0, 5000), Vector3(0, 0, 0), round, drop), std::numeric_limits<float>::max())
      << "beyond its time to live";
  EXPECT_EQ(drop, -7.0f);
  round.initSpeed = 0.0f;
  EXPECT_EQ(BallisticFlightTime(Vector3(0, 0, 250), Vector3(0, 0, 0), round, drop), std::numeric_limits<float>::max());
  // A huge time to live with friction that never stops the shot: the
  // step cap ends the walk.
  round.initSpeed = 1.0f;
  round.timeToLive = 1e30f;
  // The point is 1e9 s away, well inside the time to live, so neither arrival nor expiry would end
  // the loop in reasonable time.
  EXPECT_EQ(BallisticFlightTime(Vector3(0, 0, 1e9f), Vector3(0, 0, 0), round, drop), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace firing_test

// What the armed entity answers through the weapons layer beside firing:
// the empty click and the prepare sound on a muzzle's fire-sound state, a
// mode's one-off sound, whether a shot is heard indoors, the weapon
// cursor, and the magazine swap of a reload (the owner's skill on its
// times, the displaced magazine's place).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/readers/sound_pars.h"
#include "core/random/random_generator.h"
#include "entities/person.h"
#include "entities/turret_firing.h"
#include "game/weapons/fire_sound_state.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapons_state_ops.h"
#include "objects/sound_scene.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_overrides_test {
namespace {

// Both magazines hold 30 of the same round in the same slot; only quickReload tells them apart, so
// that flag is what a difference in their reload times comes from. DefaultMagazine is not declared
// in this text, which has to follow the sample base.
constexpr const char* kOverrideMagazines = R"(
  class RifleMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
  class QuickMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine";
    quickReload = 1; };
)";

// Rifle's two prepare sounds name different waves, so a test can tell by name which list was
// picked. Its magazineReloadTime of 2 is the base of the 8 to 12 s checked in the reload test.
constexpr const char* kOverrideWeapons = R"(
  class Rifle : MuzzleBase { magazines[] = {"RifleMag", "QuickMag"}; magazineReloadTime = 2;
    prepSoundDry[] = {"dryPrep", 1}; dryPrep[] = {"prep_dry", 1, 1, 10};
    prepSoundLoaded[] = {"loadedPrep", 1}; loadedPrep[] = {"prep_loaded", 1, 1, 10}; };
  class Blind : MuzzleBase { showAimCursorInternal = 0; magazines[] = {"RifleMag"}; };
)";

// A scene that starts every sound and keeps what it was asked.
class KeepingScene final : public SoundScene {
 public:
  // Never reports itself finished, so a sound counts as still playing until its keeper stops or
  // drops it. Stop only adds to the scene's counter through a reference, so the scene has to
  // outlive each sound it handed out.
  class Kept final : public PlayingSound {
   public:
    explicit Kept(int32_t& stops) : stops_(stops) {}
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override { ++stops_; }

   private:
    int32_t& stops_;
  };
  // Building this object installs it as the sound scene and destroying it installs null, so two of
  // them must not overlap: the first to go would leave the other uninstalled.
  KeepingScene() { InstallSoundScene(this); }
  ~KeepingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back({std::string(start.name), start.position, start.frequency, start.owner});
    return std::make_unique<Kept>(stops);
  }
  struct Started {
    std::string name;
    Vector3 position;
    float frequency;
    const Object* owner;
  };
  std::vector<Started> started;
  int32_t stops = 0;
};

class WeaponOverridesTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  WeaponOverridesTest() {
    // Magazines come before weapons in the text, and each base before the classes derived from it.
    // The rig is built after this, since it arms its shooter from the bank by name.
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kOverrideMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kOverrideWeapons +
            "};\n");
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
  }
  // The rig goes first, while the scene that its sounds count their stops in still stands.
  ~WeaponOverridesTest() override { rig_.reset(); }

  firing_fixture::Shooter& Shooter() { return *rig_->shooter; }
  // Ready to fire: a loaded magazine plus one undamaged round put straight into the chamber. That
  // round is extra to the magazine's 30.
  WeaponModePtr Chambered(const char* weapon) {
    const WeaponModePtr mode = rig_->Armed(weapon, "RifleMag", 30);
    GetMuzzle(mode)->chamber.Add(Round("Round", 0.0f));
    return mode;
  }
  // The muzzle keeps a fire-sound state, as it does where sound is heard.
  FireSoundState& Sounds(const WeaponModePtr& mode) {
    // The muzzle's own reference keeps the state alive once this local one goes, so the returned
    // reference holds until the muzzle is given another state.
    const Ref<FireSoundState> state(new FireSoundState);
    GetMuzzle(mode)->fireSound = state;
    return *state;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const KeepingScene::Started& one : scene_.started) names.push_back(one.name);
    return names;
  }

  KeepingScene scene_;
  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

TEST_F(WeaponOverridesTest, TheDryClickAndThePrepareSoundPlayOnlyOnAMuzzlesSoundState) {
  const WeaponModePtr mode = Chambered("Rifle");
  Shooter().PlayDrySound(Shooter().SlotEx(), mode);
  Shooter().PlayPrepareSound(Shooter().SlotEx(), mode);
  EXPECT_TRUE(scene_.started.empty()) << "a muzzle without a sound state (the server's) plays nothing";

  FireSoundState& sounds = Sounds(mode);
  Shooter().PlayDrySound(Shooter().SlotEx(), mode);
  Shooter().PlayDrySound(Shooter().SlotEx(), mode);
  EXPECT_EQ(Names(), (std::vector<std::string>{"dry.wss", "dry.wss"})) << "a second click plays again from its start";
  EXPECT_NE(sounds.dryWave, nullptr);
  EXPECT_EQ(scene_.started.back().owner, &Shooter());

  scene_.started.clear();
  Shooter().PlayPrepareSound(Shooter().SlotEx(), mode);
  EXPECT_EQ(Names(), std::vector<std::string>{"prep_loaded.wss"}) << "ready to fire";
  // The round is still chambered; the wait alone makes the muzzle not ready and moves the choice
  // to prepSoundDry.
  GetMuzzle(mode)->reload = 0.5f;
  Shooter().PlayPrepareSound(Shooter().SlotEx(), mode);
  EXPECT_EQ(Names(), (std::vector<std::string>{"prep_loaded.wss", "prep_dry.wss"})) << "still reloading";
  // Clearing the started list left this counter running since the start of the test, so 1 also
  // says that the second dry click stopped nothing.
  EXPECT_EQ(scene_.stops, 1) << "the prepare sound before is stopped";
  EXPECT_NE(sounds.prepareWave, nullptr);
}

TEST_F(WeaponOverridesTest, AModesOneOffSoundIsDetunedAndKeptAsTheSlotsSecondSound) {
  const WeaponModePtr mode = Chambered("Rifle");
  SoundPars pars;
  pars.frequency = 2.0f;
  mode.PlaySound(&Shooter(), Shooter().SlotEx(), pars);
  EXPECT_TRUE(scene_.started.empty()) << "no name: nothing";

  pars.name = "reload";
  // The last argument is the random draw, fixed here to its ends. The factor runs from 0.95 at 0
  // to 1.05 at 1, so a frequency of 2 becomes 1.9 and 2.1.
  PlayWeaponModeSound(mode, &Shooter(), Shooter().SlotEx(), pars, 0.0f);
  PlayWeaponModeSound(mode, &Shooter(), Shooter().SlotEx(), pars, 1.0f);
  ASSERT_EQ(scene_.started.size(), 2u);
  EXPECT_FLOAT_EQ(scene_.started[0].frequency, 2.0f * 0.95f);
  EXPECT_FLOAT_EQ(scene_.started[1].frequency, 2.0f * 1.05f);
  EXPECT_NE(Shooter().State().secondSound, nullptr);

  // Without an entity the weapon itself is where it plays.
  Matrix4 at = kIdentityMatrix4;
  at.position = Vector3(7.0f, 1.0f, 3.0f);
  mode.GetWeapon()->Move(at);
  PlayWeaponModeSound(mode, nullptr, Shooter().SlotEx(), pars, 0.5f);
  ASSERT_EQ(scene_.started.size(), 3u);
  EXPECT_EQ(scene_.started[2].position, Vector3(7.0f, 1.0f, 3.0f));
  EXPECT_EQ(scene_.started[2].owner, nullptr);
}

// An armed entity that stands indoors by a value, or carries the camera
// with an inside view.
class Housed final : public EntityAIFull {
 public:
  explicit Housed(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}) {}
  float SoundInterior() const override { return interior; }
  std::optional<float> InsideViewValue() const override { return insideView; }
  float interior = 0.0f;
  std::optional<float> insideView;
};

TEST_F(WeaponOverridesTest, AShotIsHeardIndoorsInsideTheCamerasVehicleOrFromACharacterIndoors) {
  const Ref<Housed> shooter(new Housed(rig_->type_.Get()));
  const Ref<Housed> vehicle(new Housed(rig_->type_.Get()));
  // The interior goes to the shooter and the view to the vehicle, whichever of them fires. The
  // last case uses that: both values are past their limits, yet the one that fires is not the one
  // with the camera.
  struct Case {
    const char* what;
    float interior;
    std::optional<float> view;
    Housed* camera;
    Housed* firing;
    bool inside;
  };
  // The rows pin the limits from both sides. An interior of 0.01 is still outside and 0.02 is
  // inside; an inside view of 0.5 is still outside and 0.6 is inside.
  const Case cases[] = {
      {"in the open", 0.0f, std::nullopt, nullptr, shooter.Get(), false},
      {"a character indoors", 0.02f, std::nullopt, nullptr, shooter.Get(), true},
      {"barely indoors", 0.01f, std::nullopt, nullptr, shooter.Get(), false},
      {"the camera's vehicle in its inside view", 0.0f, 0.6f, vehicle.Get(), vehicle.Get(), true},
      {"the camera's vehicle outside its inside view", 0.0f, 0.5f, vehicle.Get(), vehicle.Get(), false},
      {"another shooter while the camera sits in a vehicle", 0.5f, 0.9f, vehicle.Get(), shooter.Get(), false},
  };
  for (const Case& c : cases) {
    shooter->interior = c.interior;
    vehicle->insideView = c.view;
    rig_->world_.camera = c.camera;
    EXPECT_EQ(FireSoundState::IsInside(*c.firing), c.inside) << c.what;
  }
  // This test's reference to the vehicle ends with its body, so the world must not keep pointing
  // at it.
  rig_->world_.camera = nullptr;
}

TEST_F(WeaponOverridesTest, AMuzzleWithoutItsInternalCursorHidesItAndNamesItsCasePoints) {
  const WeaponModePtr shown = Chambered("Rifle");
  const WeaponModePtr hidden(&rig_->Gun("Blind"), 0, 0);
  const WeaponItems& items = CurrentWeaponItems();
  EXPECT_FALSE(items.HidesAimCursor(shown));
  EXPECT_TRUE(items.HidesAimCursor(hidden));
  EXPECT_FALSE(items.HidesAimCursor(WeaponModePtr())) << "no muzzle type, nothing to hide";
  // Values other than -1, so the checks below prove that the call wrote them. It answers true
  // because the muzzle type was found, not because there are points.
  int32_t position = 7;
  int32_t velocity = 7;
  ASSERT_TRUE(items.CaseEjectionPoints(shown, position, velocity));
  EXPECT_EQ(position, -1) << "a muzzle without a model has no case points";
  EXPECT_EQ(velocity, -1);
  EXPECT_FALSE(items.CaseEjectionPoints(WeaponModePtr(), position, velocity));
}

// Records the turret shots the after-shot step hands on.
class CountingTurretFiring final : public TurretFiring {
 public:
  CountingTurretFiring() { InstallTurretFiring(this); }
  ~CountingTurretFiring() override { InstallTurretFiring(nullptr); }
  // Stores the two addresses and reads nothing behind them, which is what lets the test below pass
  // pointers to plain integers.
  void AddShot(Turret& turret, const TurretType& type) override { shots.emplace_back(&turret, &type); }
  std::vector<std::pair<const Turret*, const TurretType*>> shots;
};

TEST_F(WeaponOverridesTest, AShotFromATurretsSlotIsHandedToTheTurretLayerOnce) {
  CountingTurretFiring firing;
  const WeaponModePtr mode = Chambered("Rifle");
  ASSERT_TRUE(Shooter().ProcessShot(Shooter().SlotEx(), mode, nullptr, ShotLaunch{}));
  EXPECT_TRUE(firing.shots.empty()) << "the entity's own slot has no turret";
  // Only the turret layer looks inside these; here they are addresses.
  static int turretStandIn = 0;
  static int typeStandIn = 0;
  TurretContextEx turret = Shooter().SlotEx();
  turret.turret = reinterpret_cast<Turret*>(&turretStandIn);
  turret.turretType = reinterpret_cast<const TurretType*>(&typeStandIn);
  // The first shot spent the chambered round, so the muzzle is made ready again by hand: no wait
  // and one live round. Otherwise the second ProcessShot could fail before it reaches the turret
  // step.
  GetMuzzle(mode)->reload = 0.0f;
  GetMuzzle(mode)->chamber.Add(Round("Round", 0.0f));
  ASSERT_TRUE(Shooter().ProcessShot(turret, mode, nullptr, ShotLaunch{}));
  ASSERT_EQ(firing.shots.size(), 1u);
  EXPECT_EQ(firing.shots[0].first, turret.turret);
  EXPECT_EQ(firing.shots[0].second, turret.turretType);
}

// The new magazine lies on the ground; the one in the slot is displaced.
TEST_F(WeaponOverridesTest, ADisplacedMagazineTakesTheNewOnesPlaceAndTheOwnersSkillStretchesTheSwap) {
  const WeaponModePtr mode = rig_->Armed("Rifle", "RifleMag", 5);
  ::Magazine& old = *GetMagazine(mode);
  ::Magazine& fresh = rig_->Mag("RifleMag", 30);
  // A magazine from the rig starts with the shooter's holder. It has to leave there before it gets
  // a ground location, so that the swap finds it lying on the ground.
  rig_->shooter->Holder().RemoveItem(fresh);
  fresh.SetGroundLocation(Vector3(4.0f, 0.0f, 9.0f), Quaternion{});
  // A swap takes two calls: the request names the wanted magazine, and ReloadMuzzle then carries
  // it out.
  ASSERT_TRUE(Shooter().RequestMuzzleLoad(Shooter().State(), mode, fresh, false));
  ASSERT_TRUE(Shooter().ReloadMuzzle(Shooter().State(), mode, false, false, -1));
  EXPECT_EQ(GetMagazine(mode), &fresh);
  EXPECT_EQ(old.CurrentLocation().type, InventoryLocation::kGround) << "where the new one lay";
  EXPECT_EQ(old.CurrentLocation().pos, Vector3(4.0f, 0.0f, 9.0f));
  // No brain: an inverse ability of 5, so 0.8 to 1.2 x 5 x 2 s for the
  // magazine and 0.9 to 1.1 x 2 reload durations for the muzzle.
  EXPECT_GE(fresh.reloadMagazine, 8.0f);
  EXPECT_LE(fresh.reloadMagazine, 12.0f);
  EXPECT_FLOAT_EQ(fresh.reloadMagazineTotal, fresh.reloadMagazine);
  Muzzle& muzzle = *GetMuzzle(mode);
  // The wait starts at a full 1 and the random spread goes into reloadDuration, which scales it:
  // 0.9 x 2 = 1.8 up to 1.1 x 2 = 2.2.
  EXPECT_FLOAT_EQ(muzzle.reload, 1.0f);
  EXPECT_GE(muzzle.reloadDuration, 1.8f);
  EXPECT_LE(muzzle.reloadDuration, 2.2f);

  // At once, with a quick magazine: no wait on either.
  ::Magazine& quick = rig_->Mag("QuickMag", 30);
  ASSERT_TRUE(Shooter().RequestMuzzleLoad(Shooter().State(), mode, quick, false));
  // The third argument asks for the swap at once. Afterwards reloadDuration is a plain 1, with no
  // trace of the 1.8 to 2.2 left by the swap before.
  ASSERT_TRUE(Shooter().ReloadMuzzle(Shooter().State(), mode, true, false, -1));
  EXPECT_EQ(GetMagazine(mode), &quick);
  EXPECT_FLOAT_EQ(quick.reloadMagazine, 0.0f);
  EXPECT_FLOAT_EQ(muzzle.reload, 0.0f);
  EXPECT_FLOAT_EQ(muzzle.reloadDuration, 1.0f);
  EXPECT_EQ(rig_->shooter->Holder().magazines.back().Get(), &fresh) << "no place of its own: back to the holder";
}

}  // namespace
}  // namespace weapon_overrides_test

// A soldier holding the sample rifle. Its shot needs a round in the chamber
// and the muzzle ready, and the weapons layer spends the round. Posed by an animation graph, it zooms through the
// rifle's optics raised: asking in enters the optics camera, the continuous
// optics zoom at most eightfold per second, discrete optics step through
// their table, and zooming out past the widest, or lowering the weapon,
// leaves the optics for the camera the world allows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "entities/shot_launch.h"
#include "entities/vehicle_type_bank.h"
#include "entities/weapon_fire_effects.h"
#include "entities/weapons_state.h"
#include "game/characters/input_actions.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_action_steps.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_input.h"
#include "game/inventory/magazine_type.h"
#include "game/inventory/optics_mode_record.h"
#include "game/weapons/fire_sound_state.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "models/shape_bank.h"
#include "network/manager/network_input.h"
#include "objects/sound_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace soldier_sample_rifle_test {
namespace {

namespace ia = input_action;

// The world's camera as the test sets it, and what the zoom asks of it.
class OpticsWorld final : public SoldierWorld {
 public:
  OpticsWorld() : previous_(InstallSoldierWorld(this)) {}
  ~OpticsWorld() override { InstallSoldierWorld(previous_); }
  int32_t CameraType() const override { return camera; }
  void SetWantedCameraType(int32_t cameraType) override { wanted.push_back(cameraType); }
  bool AllowsExternalCamera() const override { return external; }
  int32_t camera = kInternalCamera;
  bool external = false;
  std::vector<int32_t> wanted;

 private:
  SoldierWorld* previous_;
};

// A fixed set of analog values.
class OpticsInput final : public ManInput {
 public:
  bool Active(int32_t) const override { return false; }
  float Value(int32_t action) const override {
    for (const auto& [key, value] : values) {
      if (key == action) return value;
    }
    return 0.0f;
  }
  bool Changed(int32_t) const override { return false; }
  std::vector<std::pair<int32_t, float>> values;
};

// The soldier a player's own machine steers: its shots go through the
// sight it looks through.
class WorldPlayerSoldier final : public Soldier {
 public:
  using Soldier::Soldier;
  bool IsWorldPlayer() const override { return true; }
};

class SoldierSampleRifleTest : public man_type_test::ManTypeTest {
 protected:
  SoldierSampleRifleTest()
      : previousAmmo_(InstallAmmoTypeMaker(nullptr)),
        previousMagazine_(InstallMagazineTypeMaker(nullptr)),
        previousWeapon_(InstallWeaponTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    InstallWeaponItems(&items_);
    const std::string characters = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    const std::string weapons = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(characters + "\n" + weapons));
    bank_.SetConfig(&global_.Config());
    EnterModel("rifle.json", "structures\\rifle.p3d");
    EnterModel("survivor_sample.json", "structures\\survivor_sample.p3d");
  }
  ~SoldierSampleRifleTest() override {
    if (soldier_) soldier_->SetItemInHands(nullptr);
    rifle_.Free();
    soldier_.Free();
    InstallWeaponItems(nullptr);
    bank_.ReleaseCache();
    bank_.Clear();
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
    GShapeBank().ClearCaches();
    InstallWeaponTypeMaker(previousWeapon_);
    InstallMagazineTypeMaker(previousMagazine_);
    InstallAmmoTypeMaker(previousAmmo_);
  }

  void EnterModel(const char* file, std::string key) {
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    const std::string path = folder + "/" + file;
    std::string error;
    Ref<LODShape> model = model_builder::BuildModelFromFile(path.c_str(), key.c_str(), error);
    ASSERT_TRUE(model) << error;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    model->bankName = InternedString(key.c_str());
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }

  // The optics view keeps its field within the sight's zoom range, which
  // the sample rifle's sight holds at 0.35: the zoom tests give it one.
  void WidenOpticsZoom() {
    auto& optics = const_cast<OpticsModeRecord&>(*soldier_->GetOpticsModel());
    optics.opticsZoomMin = 0.1f;
    optics.opticsZoomMax = 1.0f;
  }

  // The sample soldier holding the sample rifle raised.
  void HoldRifleRaised(bool worldPlayer = false) {
    auto* const type = static_cast<ManType*>(BoundType("SurvivorSoldier_Sample"));
    ASSERT_NE(type, nullptr);
    soldier_ = worldPlayer ? Ref<Soldier>(new WorldPlayerSoldier(*type, true, CreationRecord{}))
                           : Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(*type, true, CreationRecord{})));
    auto* const rifleType = dynamic_cast<WeaponType*>(bank_.New("SampleRifle"));
    ASSERT_NE(rifleType, nullptr);
    rifle_ = Ref<Object>(rifleType->CreateEntity(false));
    auto* const weapon = dynamic_cast<Weapon*>(rifle_.Get());
    ASSERT_NE(weapon, nullptr);
    weapon_ = weapon;
    soldier_->SetItemInHands(weapon);
    soldier_->movesLayer.Reset(soldier_->ManState().movesState, *type->moveType, MoveRequest(type->moveType->GetMoveId("Stand")));
    ASSERT_TRUE(soldier_->Weapons().CurrentWeapon().IsValid());
    ASSERT_NE(soldier_->GetOpticsModel(), nullptr) << "the rifle's muzzle has optics";
    muzzle_ = rifleType->Muzzle(0);
    soldier_->weaponRaised = true;
  }
  // One zoom step with the optics zoom input m.
  void Zoom(float m, float deltaT = 0.1f) {
    input_.values = {{m >= 0.0f ? ia::kZoomInOptics : ia::kZoomOutOptics, std::fabs(m)}};
    soldier_->ControlOpticsZoom(input_, deltaT, false);
  }

  AmmoTypeMaker previousAmmo_;
  AmmoTypeMaker previousMagazine_;
  AmmoTypeMaker previousWeapon_;
  GameWeaponItems items_;
  Ref<Soldier> soldier_;
  Ref<Object> rifle_;
  Weapon* weapon_ = nullptr;
  MuzzleType* muzzle_ = nullptr;
  OpticsWorld world_;
  OpticsInput input_;
};

TEST_F(SoldierSampleRifleTest, AShotNeedsARoundInTheChamberAndTheMuzzleReady) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  const WeaponModePtr mode = soldier_->Weapons().CurrentWeapon();
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  soldier_->weaponRaised = false;
  const int64_t shots = Soldier::ShotsFired();
  // An empty chamber: no shot.
  EXPECT_FALSE(soldier_->TryFire(mode));
  ASSERT_TRUE(muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())}));
  // A muzzle still cycling its last round: no shot, but the weapon stays up.
  muzzle.reload = 0.5f;
  soldier_->weaponRaiseTime = 0.0f;
  EXPECT_FALSE(soldier_->TryFire(mode));
  EXPECT_EQ(Soldier::ShotsFired(), shots);
  EXPECT_EQ(soldier_->weaponRaiseTime, Soldier::kTemporaryRaiseSeconds);
  EXPECT_FALSE(soldier_->justFired);
  // Ready: the shot is made through the weapons layer, which spends the
  // round; the next attempt at once finds the muzzle busy.
  muzzle.reload = 0.0f;
  EXPECT_TRUE(soldier_->TryFire(mode));
  EXPECT_EQ(Soldier::ShotsFired(), shots + 1);
  EXPECT_TRUE(soldier_->justFired);
  EXPECT_GT(muzzle.reload, 0.0f) << "the spent round is still chambered while the bolt cycles";
  EXPECT_FALSE(soldier_->TryFire(mode));
  EXPECT_EQ(Soldier::ShotsFired(), shots + 1);
}

// A scene that plays every sound and keeps the names it started.
class NamingScene final : public SoundScene {
 public:
  class Playing final : public PlayingSound {
   public:
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}
  };
  NamingScene() { InstallSoundScene(this); }
  ~NamingScene() override { InstallSoundScene(nullptr); }
  NamingScene(const NamingScene&) = delete;
  NamingScene& operator=(const NamingScene&) = delete;
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.emplace_back(start.name);
    return std::make_unique<Playing>();
  }
  // The sounds started from the named file.
  int Count(const std::string& name) const {
    return static_cast<int>(std::count_if(started.begin(), started.end(),
                                          [&](const std::string& one) { return one.rfind(name, 0) == 0; }));
  }
  std::vector<std::string> started;
};

// What a shot asks of the weapons state's fire effects.
class RecordingFireEffects final : public WeaponFireEffects {
 public:
  struct Start {
    float smokeSeconds = 0.0f;
    float lightSeconds = 0.0f;
    float lightIntensity = 0.0f;
  };
  void StartAfterShot(float smokeSeconds, float lightSeconds, float lightIntensity, bool) override {
    starts.push_back({smokeSeconds, lightSeconds, lightIntensity});
    running = smokeSeconds;
  }
  bool IsActive() const override { return running >= 0.0f; }
  void Simulate(const Vector3& muzzle, const Vector3&, float deltaT) override {
    muzzles.push_back(muzzle);
    running -= deltaT;
  }
  std::vector<Start> starts;
  std::vector<Vector3> muzzles;
  float running = -1.0f;
};

TEST_F(SoldierSampleRifleTest, AShotStartsTheRiflesSmokeAndMuzzleLightWhichStepAtTheMuzzleUntilTheyEnd) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  auto recording = std::make_unique<RecordingFireEffects>();
  RecordingFireEffects& effects = *recording;
  soldier_->GetWeaponsState()->fireEffects = std::move(recording);
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  ASSERT_TRUE(muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())}));
  muzzle.reload = 0.0f;
  soldier_->SimulateFireEffects(0.05f);
  EXPECT_TRUE(effects.muzzles.empty()) << "nothing runs before a shot";

  ASSERT_TRUE(soldier_->TryFire(soldier_->Weapons().CurrentWeapon()));
  ASSERT_EQ(effects.starts.size(), 1u);
  const auto* const rifle = dynamic_cast<const WeaponType*>(weapon_->GetEntityType());
  ASSERT_NE(rifle, nullptr);
  EXPECT_FLOAT_EQ(effects.starts[0].smokeSeconds, rifle->FireSmokeDuration());
  EXPECT_FLOAT_EQ(effects.starts[0].lightSeconds, rifle->FireLightDuration());
  EXPECT_FLOAT_EQ(effects.starts[0].lightIntensity, rifle->FireLightIntensity());

  // This soldier's model has no hands proxy: the sources step where he
  // stands.
  Vector3 at;
  Vector3 direction;
  if (!soldier_->GetMuzzleWorld(at, direction)) at = soldier_->CurrentState().Position();
  for (int step = 0; step < 100 && effects.IsActive(); ++step) soldier_->SimulateFireEffects(0.05f);
  ASSERT_FALSE(effects.muzzles.empty());
  EXPECT_FALSE(effects.IsActive()) << "the smoke ends";
  EXPECT_LT((effects.muzzles.front() - at).Size(), 1e-3f);
  const size_t steps = effects.muzzles.size();
  soldier_->SimulateFireEffects(0.05f);
  EXPECT_EQ(effects.muzzles.size(), steps) << "ended sources are not stepped";
}

TEST_F(SoldierSampleRifleTest, ATriggerPulledOnAnEmptyOrBrokenRifleClicksDryAndAShotDoesNot) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  NamingScene scene;
  const WeaponModePtr mode = soldier_->Weapons().CurrentWeapon();
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  // The muzzle keeps a sound state, as it does where sound is heard.
  muzzle.fireSound = Ref<FireSoundState>(new FireSoundState);
  muzzle_->drySound.name = "dry_click";
  muzzle_->drySound.volume = 1.0f;
  muzzle_->drySound.frequency = 1.0f;
  muzzle_->drySound.distance = 20.0f;

  EXPECT_FALSE(soldier_->TryFire(mode));
  EXPECT_EQ(scene.Count("dry_click"), 1) << "nothing chambered";

  ASSERT_TRUE(muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())}));
  muzzle.reload = 0.0f;
  EXPECT_TRUE(soldier_->TryFire(mode));
  EXPECT_EQ(scene.Count("dry_click"), 1) << "a shot is no click";

  weapon_->SetDamage(1.0f, true);
  EXPECT_FALSE(soldier_->TryFire(mode));
  EXPECT_EQ(scene.Count("dry_click"), 2) << "a destroyed rifle";
}

TEST_F(SoldierSampleRifleTest, ThePulledTriggerOfTheFireInputIsTheSoldiersFireAttempt) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  ASSERT_TRUE(muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())}));
  muzzle.reload = 0.0f;
  SoldierActionSteps steps;
  ManActionSteps* const previous = InstallManActionSteps(&steps);
  const int64_t shots = Soldier::ShotsFired();
  // No trigger: no shot.
  soldier_->ProcessFireInput();
  EXPECT_EQ(Soldier::ShotsFired(), shots);
  soldier_->inputDefaultAction = true;
  soldier_->ProcessFireInput();
  EXPECT_EQ(Soldier::ShotsFired(), shots + 1) << "the trigger reaches the soldier's fire attempt";
  EXPECT_TRUE(soldier_->justFired);
  InstallManActionSteps(previous);
}

TEST_F(SoldierSampleRifleTest, AShotFiredInASuicideMoveKillsTheShooterAndLeavesTheFirePhaseAlone) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  const WeaponModePtr mode = soldier_->Weapons().CurrentWeapon();
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  ASSERT_TRUE(muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())}));
  auto* const move = const_cast<MoveInfoMan*>(soldier_->ResolvedMove(soldier_->ManState().movesState.primary.move));
  ASSERT_NE(move, nullptr);
  // The sample rifle keeps no fire cycle of its own: the phase a save
  // brought back is not overwritten by a shot.
  soldier_->GetWeaponsState()->mGunFirePhase = 3;
  move->isSuicide = true;
  const bool fired = soldier_->TryFire(mode);
  move->isSuicide = false;
  EXPECT_TRUE(fired);
  EXPECT_TRUE(soldier_->IsDead());
  EXPECT_TRUE(soldier_->suicideCommitted);
  EXPECT_EQ(soldier_->GetWeaponsState()->mGunFirePhase, 3);
  EXPECT_TRUE(muzzle.reload > 0.0f) << "the shot itself was processed";
}

// A player's held aim-up input raises a held rifle step after step: each
// step starts from the aim the last one reached, and the server's empty
// floating zone leaves the pitch to the weapon, the look following it.
TEST_F(SoldierSampleRifleTest, HeldAimUpInputRaisesTheHeldRifleStepAfterStep) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  InputBatch batch;
  batch.step = 1;
  InputRecord record;
  record.quantized[ia::kAimUp] = 0.5f;
  batch.records.push_back(record);
  NetworkInputRemote remote;
  remote.Receive(batch);
  ASSERT_TRUE(remote.NextInput());
  remote.StepInput(-1);
  const SoldierInput reader(remote, 7);
  constexpr int kSteps = 5;
  constexpr float kStepSeconds = 0.1f;
  for (int step = 0; step < kSteps; ++step) soldier_->InputPilot(reader, kStepSeconds, 0);
  const float raised = 0.5f * kStepSeconds * kSteps;
  EXPECT_NEAR(soldier_->gunXRotWanted, raised, 1e-4f);
  EXPECT_NEAR(soldier_->aimPitch, raised, 1e-4f);
  EXPECT_NEAR(soldier_->lookXRotWanted, raised, 1e-4f);
}

TEST_F(SoldierSampleRifleTest, AShotOutsideASuicideMoveKillsNobody) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  ASSERT_TRUE(muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())}));
  EXPECT_TRUE(soldier_->TryFire(soldier_->Weapons().CurrentWeapon()));
  EXPECT_FALSE(soldier_->IsDead());
  EXPECT_FALSE(soldier_->suicideCommitted);
}

TEST_F(SoldierSampleRifleTest, OnlyTheWorldsOwnPlayerAimsHigherForAFartherZeroing) {
  struct Case {
    bool worldPlayer;
    int32_t zeroing;
  };
  // The bullet's direction in the soldier's frame, from a fresh soldier
  // whose sight is zeroed at the index (-1: the sight keeps no distances).
  const auto directionOf = [this](const Case& c) {
    HoldRifleRaised(c.worldPlayer);
    const WeaponModePtr mode = soldier_->Weapons().CurrentWeapon();
    auto& optics = const_cast<OpticsModeRecord&>(*soldier_->GetOpticsModel());
    if (c.zeroing >= 0) optics.discreteDistance = {100.0f, 600.0f};
    weapon_->GetMuzzle(0)->discreteDistanceIndex = std::max(c.zeroing, 0);
    ShotLaunch shot;
    TurretContextEx context;
    context.weapons = soldier_->GetWeaponsState();
    Muzzle& muzzle = *weapon_->GetMuzzle(0);
    muzzle.AddToChamber(Cartridge{0.0f, Ref<ObjectType>(muzzle_->GetDefaultAmmo())});
    const AmmoType* const ammo = soldier_->GetNextAmmoType();
    EXPECT_NE(ammo, nullptr);
    if (ammo != nullptr) soldier_->FireWeapon(context, mode, *ammo, shot);
    optics.discreteDistance.clear();
    const Vector3 local = soldier_->ManState().GetInvTransform().TransformDirection(shot.direction);
    soldier_->SetItemInHands(nullptr);
    return local;
  };
  const Vector3 plain = directionOf({false, 1});
  const Vector3 near = directionOf({true, 0});
  const Vector3 far = directionOf({true, 1});
  const Vector3 untabled = directionOf({true, -1});
  // A server's soldier shoots along the weapon, whatever its sight says.
  EXPECT_NEAR(untabled.y, plain.y, 1e-6f) << "a sight without distances lifts nothing";
  EXPECT_GT(near.y, plain.y);
  EXPECT_GT(far.y, near.y) << "600 m needs more lift than 100 m";
  // The drop of a 900 m/s round over 600 m is about 2 m: a lift of a few
  // thousandths, not a different direction.
  EXPECT_LT(far.y - plain.y, 0.02f);
  for (const Vector3& d : {plain, near, far, untabled}) EXPECT_NEAR(d.Size(), 1.0f, 1e-4f);
}

TEST_F(SoldierSampleRifleTest, AskingInEntersTheOpticsCameraAndTheContinuousOpticsZoomEightfoldPerSecond) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  ASSERT_TRUE(soldier_->GetOpticsModel()->discretefov.empty()) << "the sample rifle's optics are continuous";
  WidenOpticsZoom();
  CharacterZoom& zoom = soldier_->zoom;
  const float before = zoom.fov;
  Zoom(1.0f);
  EXPECT_EQ(world_.wanted, std::vector<int32_t>{SoldierWorld::kOpticsCamera});
  EXPECT_EQ(zoom.fov, before) << "the step ends once the optics camera is asked for";

  // Through the optics: in by 8^(-m t), the view following at most
  // eightfold per second.
  world_.wanted.clear();
  world_.camera = SoldierWorld::kOpticsCamera;
  zoom.fov = zoom.fovTarget = zoom.fovWanted = 0.8f;
  Zoom(1.0f, 0.5f);
  EXPECT_NEAR(zoom.fovWanted, 0.8f * std::pow(8.0f, -0.5f), 1e-5f);
  EXPECT_EQ(zoom.fovTarget, zoom.fovWanted);
  EXPECT_GE(zoom.fov, zoom.fovWanted * 0.999f);
  EXPECT_LE(zoom.fov, 0.8f);
  EXPECT_GE(zoom.fov, 0.8f * std::pow(8.0f, -0.5f) * 0.999f) << "at most eightfold per second";
  EXPECT_TRUE(world_.wanted.empty()) << "still looking through the optics";

  // Out while the view can widen stays in the optics; out at the widest
  // leaves them for the camera the world allows.
  Zoom(-1.0f, 0.1f);
  EXPECT_TRUE(world_.wanted.empty());
  for (int i = 0; i < 200; ++i) Zoom(-1.0f, 0.1f);
  ASSERT_FALSE(world_.wanted.empty());
  EXPECT_EQ(world_.wanted.back(), SoldierWorld::kInternalCamera);
  world_.external = true;
  Zoom(-1.0f, 0.1f);
  EXPECT_EQ(world_.wanted.back(), SoldierWorld::kExternalCamera);
}

TEST_F(SoldierSampleRifleTest, DiscreteOpticsStepThroughTheirTableAndStepZeroOutLeavesThem) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  auto& optics = const_cast<OpticsModeRecord&>(*soldier_->GetOpticsModel());
  optics.discretefov = {0.6f, 0.3f, 0.15f};
  WidenOpticsZoom();
  world_.camera = SoldierWorld::kOpticsCamera;
  CharacterZoom& zoom = soldier_->zoom;
  struct Case {
    float m;
    int32_t step;
    float fov;
  };
  // The view takes the table's value at once.
  for (const Case& c : {Case{1.0f, 1, 0.3f}, Case{1.0f, 2, 0.15f}, Case{1.0f, 2, 0.15f}, Case{-1.0f, 1, 0.3f},
                        Case{-1.0f, 0, 0.6f}}) {
    SCOPED_TRACE(c.step);
    Zoom(c.m);
    EXPECT_EQ(soldier_->opticsStep, c.step);
    EXPECT_FLOAT_EQ(zoom.fov, c.fov);
    EXPECT_EQ(zoom.fovWanted, zoom.fov);
    EXPECT_TRUE(world_.wanted.empty());
  }
  Zoom(-1.0f);
  EXPECT_EQ(soldier_->opticsStep, 0);
  EXPECT_EQ(world_.wanted, std::vector<int32_t>{SoldierWorld::kInternalCamera});
}

TEST_F(SoldierSampleRifleTest, IronSightsAreLookedAlongButDoNotZoomThroughTheSightsRecord) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  // The rifle's sight without an optics model of its own: its record (the
  // zoom range) stays, the model goes.
  muzzle_->optics = false;
  ASSERT_EQ(soldier_->GetOpticsModel(), nullptr);
  Zoom(1.0f);
  EXPECT_EQ(world_.wanted, std::vector<int32_t>{SoldierWorld::kOpticsCamera}) << "the sights are raised to the eye";
  world_.wanted.clear();
  world_.camera = SoldierWorld::kOpticsCamera;
  Zoom(1.0f, 0.5f);
  EXPECT_TRUE(world_.wanted.empty());
  // With room to widen, an optics model zooms out and stays; iron sights
  // are left at once.
  muzzle_->opticsModes[0].opticsZoomMin = 0.1f;
  muzzle_->opticsModes[0].opticsZoomMax = 1.0f;
  for (const bool model : {true, false}) {
    SCOPED_TRACE(model);
    muzzle_->optics = model;
    world_.wanted.clear();
    soldier_->zoom.fov = soldier_->zoom.fovTarget = soldier_->zoom.fovWanted = 0.5f;
    Zoom(-1.0f);
    EXPECT_EQ(world_.wanted.empty(), model);
  }
  muzzle_->optics = true;
  muzzle_->opticsModes[0].opticsZoomMin = muzzle_->opticsModes[0].opticsZoomMax = 0.35f;
}

TEST_F(SoldierSampleRifleTest, ALoweredWeaponLeavesTheOpticsAndZoomsAsTheNakedEye) {
  HoldRifleRaised();
  ASSERT_NE(soldier_.Get(), nullptr);
  soldier_->weaponRaised = false;
  soldier_->weaponRaiseTime = 0.0f;
  world_.camera = SoldierWorld::kOpticsCamera;
  Zoom(1.0f);
  EXPECT_EQ(world_.wanted, std::vector<int32_t>{SoldierWorld::kInternalCamera});
  // Outside the optics nothing is asked of the world, and "ZoomIn" narrows
  // the view toward a quarter of the initial one, eightfold per second at
  // most.
  world_.wanted.clear();
  world_.camera = SoldierWorld::kInternalCamera;
  CharacterZoom& zoom = soldier_->zoom;
  // The naked eye's view starts at the inside view's own field.
  const float initial = soldier_->GetInitialView(SoldierWorld::kInternalCamera).fieldOfView;
  zoom.fov = zoom.fovTarget = zoom.fovWanted = initial;
  input_.values = {{ia::kZoomIn, 1.0f}};
  soldier_->ControlOpticsZoom(input_, 0.1f, false);
  EXPECT_TRUE(world_.wanted.empty());
  EXPECT_LT(zoom.fov, initial);
  EXPECT_GE(zoom.fov, initial * std::pow(8.0f, -0.1f) * 0.999f);
}

}  // namespace
}  // namespace soldier_sample_rifle_test

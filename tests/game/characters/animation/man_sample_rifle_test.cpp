// The sample character holding the sample rifle, on the sample's
// configuration and models: the survivor's memory level gains a hands
// proxy on its weapon bone, and the rifle's muzzle, direction, spent cases,
// mode name and permissions are answered through that proxy and the pose.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entities/proxy_objects.h"
#include "entities/proxy_types.h"
#include "entities/scene_overlays.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/animation/man_weapon_rules.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "tests/game/characters/actions/man_actions_fixture.h"
#include "tests/game/characters/animation/man_animation_fixture.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace man_type_test {
namespace {

// Where the test's hands proxy sits in the survivor's model space: at the
// right hand, the rifle pointing forward.
const Vector3 kHandsProxyAt(-0.78f, 1.45f, 0.1f);
// This text is spliced into the body of CfgNonAIVehicles, so it must be a complete class with its
// closing semicolon.
constexpr const char* kHandsProxyClass = R"(
  class Proxyhands { scope = 1; simulation = "proxyinventory"; model = ""; inventorySlot = "hands"; };)";

class ManSampleRifleTest : public ManTypeTest {
 protected:
  // Installing null returns the maker that was there, so the initialisers save all three before
  // the calls in the body register the ones the sample needs. The destructor puts them back.
  ManSampleRifleTest()
      : previousAmmo_(InstallAmmoTypeMaker(nullptr)),
        previousMagazine_(InstallMagazineTypeMaker(nullptr)),
        previousWeapon_(InstallWeaponTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    InstallWeaponItems(&items_);
    std::string characters = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    // The search text includes the line break between the class name and its brace, so the sample
    // configuration has to keep that layout.
    const std::string proxies = "class CfgNonAIVehicles\n{";
    const size_t at = characters.find(proxies);
    EXPECT_NE(at, std::string::npos);
    // A constructor can't use ASSERT, so the guard is written out. Without it npos plus the 24
    // characters of the search text would wrap round to 23, and the class would land in the middle
    // of unrelated text.
    if (at != std::string::npos) characters.insert(at + proxies.size(), kHandsProxyClass);
    // One text: a second parse would start the configuration afresh.
    const std::string weapons = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
    // The line break between the two texts keeps the last line of the first from running into the
    // second, which matters most if that line ends in a comment.
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(characters + "\n" + weapons));
    bank_.SetConfig(&global_.Config());
    EnterRifle();
    EnterSurvivorWithHands();
  }
  // The order matters: the rifle leaves the hands while both objects exist, then the objects go,
  // then the types in the banks, then the shapes, and last the makers are restored in the reverse
  // of the order they were replaced.
  ~ManSampleRifleTest() override {
    if (man_) man_->SetItemInHands(nullptr);
    rifle_.Free();
    man_.Free();
    InstallWeaponItems(nullptr);
    bank_.ReleaseCache();
    bank_.Clear();
    // The rifle's magazines are made in the program's bank too, on the
    // configuration this test owns.
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
    GShapeBank().ClearCaches();
    InstallWeaponTypeMaker(previousWeapon_);
    InstallMagazineTypeMaker(previousMagazine_);
    InstallAmmoTypeMaker(previousAmmo_);
  }

  // The key is taken by value because it is lower-cased in place before it becomes the model's
  // bank name. The reference added to models_ keeps the model alive beside its entry in the bank.
  void Enter(Ref<LODShape> model, std::string key) {
    ASSERT_TRUE(model);
    // The detour through unsigned char is needed because std::tolower is undefined for negative
    // values, which a plain char may hold.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    model->bankName = InternedString(key.c_str());
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }
  void EnterRifle() {
    const std::string path = (vorn::test::SourceTree() / "data/sample/models/rifle.json").string();
    std::string error;
    // If the build fails, the null model stops Enter at its first check, and the error text is
    // reported by the line after this one.
    Enter(model_builder::BuildModelFromFile(path.c_str(), "structures\\rifle.p3d", error), "structures\\rifle.p3d");
    EXPECT_TRUE(error.empty()) << error;
  }
  // The survivor as the sample describes it, with one proxy more.
  void EnterSurvivorWithHands() {
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string json = vorn::test::ReadSourceFile("data/sample/models/survivor_sample.json");
    const std::string memory = "\"resolution\": \"memory\",";
    const size_t at = json.find(memory);
    ASSERT_NE(at, std::string::npos);
    // The position repeats kHandsProxyAt, from which ProxyInPose works out its expectations.
    // Change both together, or the muzzle checks will disagree with the model.
    json.insert(at + memory.size(), R"( "proxies": [{"name": "hands", "position": [-0.78, 1.45, 0.1]}],)");
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, "structures\\survivor_sample.p3d", error, folder);
    ASSERT_TRUE(model) << error;
    const Shape* const level = model->LevelShape(model->memoryLevel);
    ASSERT_NE(level, nullptr);
    // One proxy means that the inserted list was read and that the memory level has no others.
    ASSERT_EQ(level->proxies.Size(), 1);
    // This is a plain pointer; the reference that Enter stores in models_ keeps the model alive.
    survivor_ = model.Get();
    Enter(model, "structures\\survivor_sample.p3d");
  }

  // The sample soldier holding a rifle whose chamber holds a sample round.
  void HoldRifle() {
    // The steps build on each other: the type gives the proxy record, the record gets its bone,
    // the character is made from the type and posed, and only then is a loaded rifle put in its
    // hands. An ASSERT here returns from this helper alone, not from the test that called it.
    type_ = static_cast<ManType*>(BoundType("SurvivorSoldier_Sample"));
    ASSERT_NE(type_, nullptr);
    ASSERT_GE(type_->handsProxyIndex, 0) << "the hands proxy is found";
    // The proxy follows the right hand, as a skinned hands proxy would.
    ASSERT_TRUE(survivor_->skeleton);
    weaponBone_ = survivor_->skeleton->FindBoneNoCase("righthand");
    ASSERT_GE(weaponBone_, 0);
    // The record belongs to the type and is reached through a const accessor, so the cast lets the
    // test write the bone into it. This is done before the character is made.
    auto& proxies = const_cast<ProxyRecords&>(type_->LevelProxies());
    proxies.Level(survivor_->memoryLevel)[static_cast<size_t>(type_->handsProxyIndex)].bone = weaponBone_;
    man_ = Ref<TestMan>(new TestMan(*type_));
    ManVisualState& state = man_->ManState();
    // Stand with a factor of 1 makes the pose depend on that one move, so the bone transform is
    // the same whenever the tests ask for it.
    state.movesState.primary.move = type_->moveType->GetMoveId("Stand");
    state.movesState.primaryFactor = 1.0f;
    auto* const rifleType = dynamic_cast<WeaponType*>(bank_.New("SampleRifle"));
    ASSERT_NE(rifleType, nullptr);
    rifleType_ = rifleType;
    // rifle_ owns the object, while weapon_ is a plain pointer to the same one under its weapon
    // type.
    rifle_ = Ref<Object>(rifleType->CreateEntity(false));
    auto* const weapon = dynamic_cast<Weapon*>(rifle_.Get());
    ASSERT_NE(weapon, nullptr);
    weapon_ = weapon;
    MuzzleType* const muzzle = rifleType->Muzzle(0);
    ASSERT_NE(muzzle, nullptr);
    ASSERT_NE(muzzle->GetDefaultAmmo(), nullptr);
    // The first number is the round's damage, so the chamber starts with a live but ruined round.
    // Tests that need a sound one must change it, and others tell it from a fresh round by this
    // value.
    EXPECT_TRUE(weapon->GetMuzzle(0)->AddToChamber(Cartridge{1.0f, Ref<ObjectType>(muzzle->GetDefaultAmmo())}));
    man_->SetItemInHands(weapon);
    ASSERT_TRUE(man_->Weapons().CurrentWeapon().IsValid());
  }

  // A point of the rifle's description in its model's space, about its
  // centre.
  Vector3 RiflePoint(const Vector3& described) const { return described - rifleType_->GetShape()->boundingCenter; }

  // The proxy's frame as the pose carries it, worked out from the bone:
  // where the description put it, in the model's space about its centre.
  Matrix4 ProxyInPose() const {
    // The frame has no rotation of its own, so in the rest pose the rifle's axes are those of the
    // model.
    Matrix4 proxy = kIdentityMatrix4;
    proxy.position = kHandsProxyAt - survivor_->boundingCenter;
    // The proxy's frame is applied first and the bone's transform after it. The result is worked
    // out anew on each call, so a call made after the aim changes gives the aimed frame.
    return man_->GetBoneTransform(survivor_->memoryLevel, weaponBone_) * proxy;
  }

  AmmoTypeMaker previousAmmo_;
  AmmoTypeMaker previousMagazine_;
  AmmoTypeMaker previousWeapon_;
  GameWeaponItems items_;
  LODShape* survivor_ = nullptr;
  int32_t weaponBone_ = -1;
  ManType* type_ = nullptr;
  Ref<TestMan> man_;
  Ref<Object> rifle_;
  Weapon* weapon_ = nullptr;
  WeaponType* rifleType_ = nullptr;
};

TEST_F(ManSampleRifleTest, TheShotStartsAtTheRiflesMuzzleThroughTheHandsAndThePose) {
  HoldRifle();
  ManVisualState& state = man_->ManState();
  const WeaponModePtr mode = man_->Weapons().CurrentWeapon();
  // The rifle's memory points: the muzzle at z 0.5, its end behind at 0.3.
  const Matrix4 hands = ProxyInPose();
  // The last argument chooses between the two memory points: true gives the one at z 0.5, false
  // the one at 0.3, which is 0.2 further back along the barrel.
  ExpectNearPoint(man_->GetMuzzlePosition(state, mode, true), hands.TransformPoint(RiflePoint(Vector3(0.0f, 0.02f, 0.5f))),
                  "the exact muzzle");
  ExpectNearPoint(man_->GetMuzzlePosition(state, mode, false), hands.TransformPoint(RiflePoint(Vector3(0.0f, 0.02f, 0.3f))),
                  "a bullet starts at the barrel's end");

  // In the world: the body turned and moved.
  Matrix4 frame = TurnAboutY(0.6f);
  frame.position = Vector3(100.0f, 5.0f, -20.0f);
  state.SetTransform(frame);
  // From right to left, a rifle point goes through the proxy, the pose and then the body's frame.
  // Swapping frame and pose would turn the hand's offset wrongly.
  const Matrix4 world = frame * ProxyInPose();
  Vector3 position;
  Vector3 direction;
  ASSERT_TRUE(man_->GetMuzzleWorld(position, direction));
  ExpectNearPoint(position, world.TransformPoint(RiflePoint(Vector3(0.0f, 0.02f, 0.5f))), "the world muzzle");
  // A direction takes the rotation but not the translation; with TransformPoint the body's
  // position of (100, 5, -20) would leak into it.
  const Vector3 barrel = world.TransformDirection(Vector3(0.0f, 0.0f, 1.0f)).Normalized();
  ExpectNearPoint(direction, barrel, "along the barrel");
  ExpectNearPoint(man_->GetWeaponDirection(TurretContextEx{}, mode).Normalized(), barrel,
                  "the weapon direction is the barrel's");

  // The aim turns the upper body's bones, the right hand among them, and
  // the rifle with it.
  state.SetTransform(kIdentityMatrix4);
  // The position is taken before the aim is set, with the body back at the identity, so that any
  // later difference comes from the aim alone.
  const Vector3 still = man_->GetMuzzlePosition(state, mode, true);
  state.aimAdjustments.SetAim(TurnAboutY(0.3f));
  state.aimAdjustments.SetAimIdentity(false);
  const Vector3 turned = man_->GetWeaponDirection(TurretContextEx{}, mode);
  // With the body unturned, the yaw of the weapon's direction has to be the 0.3 radians of the aim
  // itself.
  EXPECT_NEAR(man_weapon_rules::AnglesOf(turned).yaw, 0.3f, 1e-4f);
  const Vector3 aimed = man_->GetMuzzlePosition(state, mode, true);
  ExpectNearPoint(aimed, ProxyInPose().TransformPoint(RiflePoint(Vector3(0.0f, 0.02f, 0.5f))), "the aimed muzzle");
  // The check before this one would also pass if neither side had reacted to the aim; this one
  // rules that out.
  EXPECT_GT((aimed - still).Size(), 0.01f) << "the muzzle moved with the aim";
}

TEST_F(ManSampleRifleTest, SpentCasesLeaveWithinAQuarterOfTheirSpeed) {
  HoldRifle();
  const WeaponModePtr mode = man_->Weapons().CurrentWeapon();
  // "cartridgeVel" lies (0.02, 0.01, 0) from "cartridgePos": 50 times that.
  const float nominal = Vector3(1.0f, 0.5f, 0.0f).Size();
  // The starting values lie outside anything expected, so the first draw replaces both.
  float slowest = 1e9f;
  float fastest = 0.0f;
  for (int draw = 0; draw < 200; ++draw) {
    Matrix4 frame;
    Vector3 velocity;
    ASSERT_TRUE(man_->GetCartridgeEjection(mode, frame, velocity));
    slowest = std::min(slowest, velocity.Size());
    fastest = std::max(fastest, velocity.Size());
    // The place is checked on the first draw only, as the pose doesn't change in the loop and just
    // the velocity is drawn.
    if (draw == 0) {
      ExpectNearPoint(frame.position, ProxyInPose().TransformPoint(RiflePoint(Vector3(0.03f, 0.03f, 0.05f))), "at the port");
    }
  }
  // The nominal speed is the length of (1, 0.5, 0), about 1.118, so the draws must lie between
  // about 0.839 and 1.398. The small margins absorb float rounding.
  EXPECT_GE(slowest, 0.75f * nominal - 1e-4f);
  EXPECT_LT(fastest, 1.25f * nominal + 1e-4f);
  EXPECT_LT(slowest, fastest) << "drawn, not fixed";
}

TEST_F(ManSampleRifleTest, TheRiflesModeAndPermissionsAreAnswered) {
  HoldRifle();
  const WeaponModePtr mode = man_->Weapons().CurrentWeapon();
  EXPECT_STREQ(man_->GetCurrentWeaponModeName().CStr(), "Single");
  EXPECT_FLOAT_EQ(man_->GetCurrentZeroing(), 0.0f) << "the sample's optics give no distances";
  ASSERT_NE(man_->GetNextAmmoType(), nullptr);
  EXPECT_STREQ(man_->GetNextAmmoType()->GetClassName().CStr(), "SampleBullet");
  EXPECT_EQ(man_->FindWeapon(kWeaponSimulationBinocular), nullptr);
  EXPECT_FALSE(man_->HasBinocularInHands());
  EXPECT_EQ(man_->GetUsableWeaponMode(), mode);
  EXPECT_FALSE(man_->IsWeaponLightOn(mode)) << "no light wanted";
  // Wanting the beam is not enough: the flag is set and the answer is still no, because the
  // rifle's muzzle has to carry a laser as well.
  man_->irWanted = true;
  EXPECT_FALSE(man_->IsIRLaserOn(mode)) << "the rifle has no laser";
  EXPECT_FLOAT_EQ(man_->GetWeaponCursorSize(), 1.0f);
}

// Notes the beams the scene is told of.
class RecordingOverlays final : public SceneOverlays {
 public:
  // Calls that switch a beam off are noted too, so the tests can count every notice. Origin and
  // direction are copied, as the references may not outlive the call.
  void SetIRLaser(const void* owner, bool on, const Vector3& origin,
                  const Vector3& direction) override {
    calls.push_back({owner, on, origin, direction});
  }
  struct Call {
    const void* owner;
    bool on;
    Vector3 origin;
    Vector3 direction;
  };
  std::vector<Call> calls;
};

TEST_F(ManSampleRifleTest, ALaserOnTheRifleRegistersItsBeamInTheWorldEachFrameUntilItGoesOut) {
  HoldRifle();
  MuzzleType& muzzle = *rifleType_->Muzzle(0);
  // The fields are changed on the muzzle type, which the rifle reads through its weapon type. They
  // need no restoring, because the fixture clears its type bank after each test.
  muzzle.irDistance = 100.0f;
  muzzle.irLaserPos = Vector3(0.0f, 0.05f, 0.4f);
  muzzle.irLaserDir = Vector3(0.0f, 0.0f, 1.0f);
  RecordingOverlays overlays;
  // The recorder is a local object, so the previous receiver has to be back in place before it
  // goes out of scope.
  SceneOverlays* const previous = InstallSceneOverlays(&overlays);
  Matrix4 frame = TurnAboutY(0.6f);
  frame.position = Vector3(100.0f, 5.0f, -20.0f);
  man_->ManState().SetTransform(frame);
  const Matrix4 world = frame * ProxyInPose();

  // An update reports even when no beam is wanted, with on set to false, so the call count rises
  // with each update.
  man_->UpdateIRLaserBeam();
  ASSERT_EQ(overlays.calls.size(), 1u);
  EXPECT_FALSE(overlays.calls[0].on) << "not wanted yet";
  man_->irWanted = true;
  man_->UpdateIRLaserBeam();
  ASSERT_EQ(overlays.calls.size(), 2u);
  // This refers to an element of the vector. The third notice may make the vector grow and move
  // its elements, so the beam is checked before the laser is switched off.
  const RecordingOverlays::Call& beam = overlays.calls[1];
  EXPECT_EQ(beam.owner, man_.Get());
  EXPECT_TRUE(beam.on);
  // The laser's point was set directly in the model's space, so unlike the described muzzle it
  // isn't shifted by RiflePoint.
  ExpectNearPoint(beam.origin, world.TransformPoint(muzzle.irLaserPos), "from the laser's point");
  ExpectNearPoint(beam.direction, world.TransformDirection(muzzle.irLaserDir).Normalized(),
                  "along the laser");
  // Switching off reports at once, without waiting for the next UpdateIRLaserBeam.
  man_->SetIRLaser(false);
  ASSERT_EQ(overlays.calls.size(), 3u);
  EXPECT_EQ(overlays.calls[2].owner, man_.Get());
  EXPECT_FALSE(overlays.calls[2].on) << "switching it off takes the beam away";
  InstallSceneOverlays(previous);
}

// The weapons state's notice of a change keeps the selection as it is,
// without forcing it: the rifle's running burst goes on. The light and
// laser the rifle's mode does not carry go out.
TEST_F(ManSampleRifleTest, AWeaponsChangeKeepsTheSelectedModeAndItsBurstAndPutsOutWhatTheModeLacks) {
  HoldRifle();
  const WeaponModePtr mode = man_->Weapons().CurrentWeapon();
  Muzzle& muzzle = *weapon_->GetMuzzle(0);
  // A burst with two shots left is the witness: selecting the mode afresh would be seen in this
  // count.
  muzzle.burstLeft = 2;
  // An empty counted object is enough here, as the test only looks at whether the reference is
  // dropped.
  man_->lightSource = Ref<RefCount>(new RefCount());
  man_->lightWanted = true;
  man_->irWanted = true;
  // As the weapons state tells its owner.
  static_cast<EntityAIFull&>(*man_).OnWeaponsChanged();
  EXPECT_EQ(man_->Weapons().CurrentWeapon(), mode);
  EXPECT_EQ(muzzle.burstLeft, 2);
  EXPECT_EQ(man_->lightSource, nullptr);
  EXPECT_FALSE(man_->lightWanted);
  EXPECT_FALSE(man_->irWanted);
}

TEST_F(ManSampleRifleTest, TheMoveDecidesWhetherTheRiflesOpticsAndViewsMayBeUsed) {
  HoldRifle();
  ASSERT_NE(man_->GetOpticsModel(), nullptr) << "the rifle's own sight";
  // The move's record is shared by whoever plays Stand and is normally const. The test edits it in
  // place, which is why both fields are saved first and put back later.
  auto& stand = const_cast<MoveInfoMan&>(*man_->ResolvedMove(man_->ManState().movesState.primary.move));
  const int32_t savedOptics = stand.enableOptics;
  const bool savedDisable = stand.disableWeapons;
  // enableOptics is a mask of weapon kinds. This precondition makes sure that the refusals below
  // come from clearing it and not from a rifle the stand never allowed.
  ASSERT_NE(stand.enableOptics & rifleType_->WeaponKind(), 0) << "the sample's stand allows the rifle's kind";
  EXPECT_TRUE(man_->HasOptics());
  EXPECT_TRUE(man_->CanUseOptics());
  EXPECT_TRUE(man_->IsOpticsModeOn(1));
  EXPECT_FALSE(man_->IsOpticsModeOn(0));
  const struct {
    int32_t from;
    int32_t to;
    bool allowed;
  } views[] = {{1, 2, true}, {2, 1, true}, {1, 0, true}, {1, 1, false}, {2, 2, false}};
  // The message prints the two views side by side, so 12 in a failure means from view 1 to view 2.
  // Switching to the view already in use is refused.
  for (const auto& view : views) EXPECT_EQ(man_->CanSwitchView(view.from, view.to), view.allowed) << view.from << view.to;

  stand.enableOptics = 0;
  EXPECT_FALSE(man_->HasOptics()) << "a move without optics";
  EXPECT_FALSE(man_->CanUseOptics());
  EXPECT_TRUE(man_->CanSwitchView(1, 2)) << "the sight is still there to switch to";
  // The mask is restored before weapons are disabled, so that the next refusal has disableWeapons
  // as its only cause.
  stand.enableOptics = savedOptics;
  stand.disableWeapons = true;
  EXPECT_FALSE(man_->CanSwitchView(1, 2)) << "a move that puts the weapon away";
  EXPECT_FLOAT_EQ(man_->GetWeaponCursorSize(), 1.0f);
  EXPECT_TRUE(man_->GetWeaponCursor(false, 0).IsEmpty());
  stand.disableWeapons = savedDisable;
  EXPECT_TRUE(man_->CanReloadWeapon()) << "no reload runs";
}

TEST_F(ManSampleRifleTest, TheAimIsLiftedForTheRoundsDropOverTheRange) {
  HoldRifle();
  const WeaponModePtr mode = man_->Weapons().CurrentWeapon();
  const AmmoType* const round = man_->GetNextAmmoType();
  ASSERT_NE(round, nullptr);
  ManVisualState& state = man_->ManState();
  // The body is turned so that a lift applied along the wrong axis, or a direction turned a second
  // time, would show up in x and z.
  state.SetTransform(TurnAboutY(0.8f));
  const Vector3 ahead = state.Orientation().Direction();
  // The aim is both input and output: the call adds the lift to the vector it is given.
  Vector3 aim = ahead;
  man_->GetBallisticAimPoint(mode, 300.0f, aim);
  const float lift = man_weapon_rules::BallisticLift(300.0f, round->initSpeed, round->airFriction);
  // The expected lift comes from the same rule the character uses, so it must be above zero;
  // otherwise an aim left unchanged would pass.
  ASSERT_GT(lift, 0.0f);
  ExpectNearPoint(aim, ahead + Vector3(0.0f, lift, 0.0f), "raised in the body's frame, not turned");
  Vector3 unchanged = ahead;
  man_->GetBallisticAimPoint(WeaponModePtr(), 300.0f, unchanged);
  EXPECT_EQ(unchanged, ahead) << "no mode, no lift";
}

TEST_F(ManSampleRifleTest, TheHandsProxyShowsTheRifleAndItsFlashOnlyRightAfterItFired) {
  HoldRifle();
  const int32_t level = survivor_->memoryLevel;
  const int32_t hands = type_->handsProxyIndex;
  Matrix4 parent = TurnAboutY(0.5f);
  parent.position = Vector3(10.0f, 0.0f, 20.0f);
  const int32_t mode = man_->Weapons().CurrentWeapon().mode;
  // The flash index is the mode's index when a flash shows and -1 when none does, so a mode below
  // zero would make the cases impossible to tell apart.
  ASSERT_GE(mode, 0);
  WeaponsState& weapons = *man_->GetWeaponsState();
  struct Case {
    const char* what;
    bool lastFired;
    float secondsAgo;
    int32_t shown;
  };
  // The cases bracket the flash's length: 0.01 s after the shot it still shows, at 0.05 s it is
  // gone. The third case is recent enough but has no matching weapon type, so both conditions are
  // needed.
  const Case cases[] = {{"fired just now", true, 0.01f, mode},
                        {"fired 0.05 s ago", true, 0.05f, -1},
                        {"another type fired last", false, 0.01f, -1}};
  for (const Case& c : cases) {
    man_->lastFiredWeaponType = c.lastFired ? Ref<RefCount>(rifleType_) : Ref<RefCount>();
    weapons.mGunFireTime = GlobalGameTime.SubSeconds(c.secondsAgo);
    // 99 is neither a mode's index nor -1, so either expected value proves that asking for the
    // proxy wrote the index anew.
    weapon_->SetFireFlashIndex(99);
    const Man::ShownProxy shown = man_->GetProxyObject(level, hands, parent, false);
    ASSERT_EQ(shown.object.Get(), rifle_.Get()) << c.what;
    EXPECT_EQ(shown.owner, rifle_.Get()) << "the rifle has a model of its own";
    EXPECT_EQ(weapon_->fireFlashIndex, c.shown) << c.what;
    ExpectNearPoint(shown.transform.position, parent.TransformPoint(ProxyInPose().position), c.what);
  }
  const Matrix4 plain = man_->GetProxyObject(level, hands, parent, false).transform;
  LODShape* const rifleModel = rifle_->GetShape();
  ASSERT_NE(rifleModel, nullptr);
  const int32_t flags = rifleModel->loadFlags;
  // The lowest flag bit marks the model as mirrored. The model is shared, so the saved flags go
  // back as soon as the second transform is taken.
  rifleModel->loadFlags |= 1;
  const Matrix4 mirrored = man_->GetProxyObject(level, hands, parent, false).transform;
  rifleModel->loadFlags = flags;
  // The two x axes must cancel: if the plain one is (1, 0, 0), the mirrored one is (-1, 0, 0) and
  // their sum has length 0. The y axis and the position stay as they were.
  EXPECT_NEAR((mirrored.orientation.Column(0) + plain.orientation.Column(0)).Size(), 0.0f, 1e-5f)
      << "a mirrored model is drawn mirrored in x";
  EXPECT_NEAR((mirrored.orientation.Column(1) - plain.orientation.Column(1)).Size(), 0.0f, 1e-5f);
  EXPECT_NEAR((mirrored.position - plain.position).Size(), 0.0f, 1e-5f);

  man_->SetWeaponShown(false);
  EXPECT_FALSE(man_->GetProxyObject(level, hands, parent, false).object) << "the weapon is hidden";
  man_->SetWeaponShown(true);
  EXPECT_FALSE(man_->GetProxyObject(level, 99, parent, false).object) << "no such proxy";
  EXPECT_FALSE(man_->GetProxyObject(-1, hands, parent, false).object) << "no such level";
}

// ---- reloading and working the sample rifle ----

// Piles of loose rounds made from their type, and what the person is
// given of them.
class MadePiles final : public MagazineActionServices {
 public:
  MadePiles() { InstallMagazineActionServices(this); }
  ~MadePiles() override { InstallMagazineActionServices(nullptr); }
  Object* NewMagazine(MagazineType& type) override { return type.CreateEntity(false); }
  // Holding a reference keeps the pile alive after the call, so a test can look at its rounds.
  void Give(Magazine& magazine, EntityAI&) override { given.push_back(Ref<Magazine>(&magazine)); }
  std::vector<Ref<Magazine>> given;
};

// The sample rifle held on the server, with a magazine slot: the sample's
// configuration names no inventory slots.
class ManRifleHandlingTest : public ManSampleRifleTest {
 protected:
  // The base fixture is complete by now, and slotConfig_ and slots_ are built before this body
  // runs. The slots are loaded from the parsed text first and only then installed.
  ManRifleHandlingTest() {
    entities_test::ParseConfig(slotConfig_, R"(class CfgSlots { class Slot_Magazine { name = "Magazine"; }; };)");
    slots_.Load(slotConfig_);
    InstallInventorySlots(&slots_);
  }
  // The table is uninstalled before slots_ is destroyed, so no pointer to a dead member stays
  // behind while the base fixture takes the rifle away.
  ~ManRifleHandlingTest() override { InstallInventorySlots(nullptr); }
  void SetUp() override {
    auto* const rifle = dynamic_cast<WeaponType*>(bank_.New("SampleRifle"));
    ASSERT_NE(rifle, nullptr);
    // The type needs its magazine slot before HoldRifle makes a rifle from it. This relies on the
    // bank returning the same type object for the same name, which is checked after the rifle is
    // held.
    rifle->AddMagazineSlots(slots_);
    HoldRifle();
    ASSERT_EQ(rifleType_, rifle) << "the type the slot was added to";
    weapon_->UseSlots(&slots_);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may count
    // on a slot, a muzzle and its type being there.
    ASSERT_GE(weapon_->MagazineSlotOf(0), 0);
    mode_ = man_->Weapons().CurrentWeapon();
    muzzle_ = weapon_->GetMuzzle(0);
    muzzleType_ = rifleType_->Muzzle(0);
    ASSERT_NE(muzzle_, nullptr);
    ASSERT_NE(muzzleType_, nullptr);
  }
  Ref<Magazine> NewMagazine(const char* className, int32_t rounds, float damage) {
    auto* const type = dynamic_cast<MagazineType*>(bank_.New(className));
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return Ref<Magazine>();
    Ref<Magazine> magazine(dynamic_cast<Magazine*>(type->CreateEntity(false)));
    EXPECT_TRUE(magazine);
    // The rounds are of the muzzle's default ammunition, so they suit the rifle, and they share
    // one damage value. The same helper makes loose rounds when given their class name.
    if (magazine) magazine->SetAmmoCount(rounds, muzzleType_->GetDefaultAmmo(), damage);
    return magazine;
  }
  // The reload context the moves wait with, null without one.
  ActionContextReload* QueuedReload() const {
    // Moves still waiting in the path are searched first, then the move being played, since a
    // reload may already have passed from the queue into it. The pointer returned is not owning.
    for (const MoveRequest& request : man_->movesLayer.GetPath()) {
      if (auto* const reload = dynamic_cast<ActionContextReload*>(request.context.Get())) return reload;
    }
    return dynamic_cast<ActionContextReload*>(man_->ManState().movesState.primary.context.Get());
  }

  man_actions_test::ServerSwitch server_;
  ParamFile slotConfig_;
  InventorySlots slots_;
  WeaponModePtr mode_;
  Muzzle* muzzle_ = nullptr;
  MuzzleType* muzzleType_ = nullptr;
};

TEST_F(ManRifleHandlingTest, WithoutAReloadActionTheWantedMagazineGoesInAtOnce) {
  const Ref<Magazine> magazine = NewMagazine("Mag_Sample30", 30, 0.0f);
  muzzle_->magazineWanted = Ref<EntityAI>(magazine.Get());
  // With no reload action named on the muzzle type there is no move to wait for, so the magazine
  // is already in place when the call returns. The false asks for the magazine and not the
  // chamber.
  EXPECT_TRUE(man_->ReloadMuzzle(mode_, false));
  EXPECT_EQ(weapon_->GetMagazineOfMuzzle(0), magazine.Get());
  EXPECT_FALSE(man_->IsActionInProgress(context_function::kReload, false)) << "nothing to animate";
}

TEST_F(ManRifleHandlingTest, ARunningReloadRefusesAnotherWithoutTouchingTheRifle) {
  muzzleType_->reloadAction = RString("Down");
  Ref<ActionContextReload> running(new ActionContextReload(man_.Get(), 1.0f, false, -1));
  // The function is what marks the running action as a reload; the refusal below depends on it.
  running->function = context_function::kReload;
  ASSERT_TRUE(man_->PlayActionWithContext(RString("Down"), running, false));
  const Ref<Magazine> magazine = NewMagazine("Mag_Sample30", 30, 0.0f);
  muzzle_->magazineWanted = Ref<EntityAI>(magazine.Get());
  // The count is taken beforehand so the refusal can be shown to leave the chamber alone. The
  // magazine also stays wanted and unattached.
  const int32_t chambered = muzzle_->chamber.Count();
  EXPECT_FALSE(man_->ReloadMuzzle(mode_, false));
  EXPECT_EQ(weapon_->GetMagazineOfMuzzle(0), nullptr);
  EXPECT_EQ(muzzle_->magazineWanted.Get(), magazine.Get());
  EXPECT_EQ(muzzle_->chamber.Count(), chambered);
}

TEST_F(ManRifleHandlingTest, AReloadActionPlaysWithTheMagazinesTimeOrTheChambersTimeAndCount) {
  muzzleType_->reloadAction = RString("Down");
  // The two times differ, so a reload that read the wrong one would fail. Both have exact binary
  // forms, which allows the comparison without a tolerance.
  muzzleType_->magazineSwitchTime = 2.5f;
  muzzleType_->chamberTime = 0.75f;
  struct Case {
    const char* item;
    bool chamberOnly;
    float time;
    // This is the number of rounds the reload may still put in: -1 for a whole magazine, and 0 for
    // the chamber, where one place less one round held leaves none.
    int32_t limit;
  };
  // The sample rifle chambers from loose rounds, not from its magazine;
  // its one place holds a round already.
  for (const Case c : {Case{"Mag_Sample30", false, 2.5f, -1}, Case{"Ammo_Sample", true, 0.75f, 0}}) {
    SCOPED_TRACE(c.item);
    // Resetting to Stand drops the reload queued by the case before. Otherwise it would block the
    // second one, or QueuedReload would find the old context.
    man_->movesLayer.Reset(man_->ManState().movesState, *type_->moveType, MoveRequest(type_->moveType->GetMoveId("Stand")));
    const Ref<Magazine> item = NewMagazine(c.item, 10, 0.0f);
    (c.chamberOnly ? muzzle_->chamberWanted : muzzle_->magazineWanted) = Ref<EntityAI>(item.Get());
    EXPECT_TRUE(man_->ReloadMuzzle(mode_, c.chamberOnly));
    const ActionContextReload* const reload = QueuedReload();
    ASSERT_NE(reload, nullptr) << "the reload waits for its move";
    EXPECT_EQ(reload->function, context_function::kReload);
    EXPECT_EQ(reload->time, c.time);
    EXPECT_EQ(reload->chamber, c.chamberOnly);
    EXPECT_EQ(reload->limit, c.limit);
    EXPECT_EQ(reload->weapon.GetWeapon(), weapon_);
    EXPECT_EQ(weapon_->GetMagazineOfMuzzle(0), nullptr) << "nothing goes in before the move";
  }
}

TEST_F(ManRifleHandlingTest, WorkingTheBoltEjectsTheLiveRoundIntoAPileForTheCharacter) {
  MadePiles piles;
  // A sound round: a ruined one's pile is not put into the inventory.
  muzzle_->chamber.SetDamageFromTop(1, 0.0f);
  ASSERT_TRUE(IsLiveCartridge(muzzle_->chamber.GetCurrent()));
  man_->CycleWeapon(mode_, true);
  // The reload value starts at 1 and stands for the cycle still to run, so anything above zero,
  // like the 0.5 set below, means the action is busy.
  EXPECT_EQ(muzzle_->reload, 1.0f) << "the cycle runs";
  ASSERT_EQ(piles.given.size(), 1u);
  EXPECT_EQ(piles.given[0]->GetAmmoCount(), 1) << "the ejected round";
  EXPECT_TRUE(piles.given[0]->IsPile());
  EXPECT_FALSE(IsLiveCartridge(muzzle_->chamber.GetCurrent())) << "the chamber is empty";

  muzzle_->reload = 0.5f;
  man_->CycleWeapon(mode_, true);
  EXPECT_EQ(muzzle_->reload, 0.5f) << "a cycle under way is not worked again";
  EXPECT_EQ(piles.given.size(), 1u);
}

TEST_F(ManRifleHandlingTest, ARoundNoPileCanBeMadeForStaysChambered) {
  // The stand-in world makes no piles.
  man_->CycleWeapon(mode_, true);
  // The cycle starts even though the round can't be ejected, so the action's motion does not
  // depend on a pile being made.
  EXPECT_EQ(muzzle_->reload, 1.0f);
  EXPECT_TRUE(IsLiveCartridge(muzzle_->chamber.GetCurrent())) << "not lost";
}

TEST_F(ManRifleHandlingTest, AnActionThatCyclesBackChambersTheBestRoundOfTheMagazineAndReloadsTheChamber) {
  // The bit is added to whatever the sample already has, so the rifle keeps its other ways of
  // ejecting.
  muzzleType_->ejectType |= 2;
  muzzleType_->reloadAction = RString("Down");
  const Ref<Magazine> magazine = NewMagazine("Mag_Sample30", 10, 0.0f);
  muzzle_->magazineWanted = Ref<EntityAI>(magazine.Get());
  // The action is emptied so that ReloadMuzzle puts the magazine in at once, and it is named again
  // afterwards so that cycling has a chamber reload to start.
  muzzleType_->reloadAction = RString();
  ASSERT_TRUE(man_->ReloadMuzzle(mode_, false));
  ASSERT_EQ(weapon_->GetMagazineOfMuzzle(0), magazine.Get());
  muzzleType_->reloadAction = RString("Down");
  ASSERT_EQ(muzzle_->chamber.GetCurrent().value, 1.0f) << "a ruined round is chambered";
  man_->CycleWeapon(mode_, false);
  EXPECT_EQ(muzzle_->chamber.GetCurrent().value, 0.0f) << "a new round from the magazine";
  // Ten rounds in the magazine and one in the chamber make 11. The ruined round changes places
  // with a new one, so the sum stays the same while the chambered damage falls from 1 to 0.
  EXPECT_EQ(magazine->GetAmmoCount() + muzzle_->chamber.LiveCount(), 11) << "no round lost or made";
  const ActionContextReload* const reload = QueuedReload();
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(reload->chamber);
  // The time is -1 here, not the chamber's own time that ReloadMuzzle passes for a chamber reload.
  EXPECT_EQ(reload->time, -1.0f);
}

TEST_F(ManRifleHandlingTest, ACockedCylinderIsOnlySpunAndAnUncockedOneTurnsOnePlaceAndCocks) {
  muzzleType_->ejectType = kEjectRevolving;
  muzzleType_->chamberSize = 6;
  // The chamber is rebuilt for six places to match the size just set on the type, since the rifle
  // was made while the type still had the sample's size.
  muzzle_->chamber.Reset(ChamberRules::kRevolvingFlag, 6);
  muzzle_->chamber.revolving = true;
  // A cocked cylinder is set up from two values: the revolving flag, and a reload value resting at
  // the first cartridgeCreateTime. Cycling it must change neither.
  muzzle_->reload = muzzleType_->cartridgeCreateTime[0];
  const Time before = muzzle_->drumSpinUntil;
  man_->CycleWeapon(mode_, false);
  const Time spunUntil = muzzle_->drumSpinUntil;
  EXPECT_NE(spunUntil, before) << "spun";
  EXPECT_EQ(muzzle_->reload, muzzleType_->cartridgeCreateTime[0]) << "still cocked";
  EXPECT_TRUE(muzzle_->chamber.revolving);
  // No game time passes between the two calls, so the first spin is still running and its end time
  // must stay as it was.
  man_->CycleWeapon(mode_, false);
  EXPECT_EQ(muzzle_->drumSpinUntil, spunUntil) << "not again within 3 s";

  // Clearing the flag and the reload value gives an uncocked, idle cylinder, the state in which
  // cycling does turn it.
  muzzle_->chamber.revolving = false;
  muzzle_->reload = 0.0f;
  const int16_t cycle = muzzle_->chamber.cycle;
  man_->CycleWeapon(mode_, false);
  // The place wraps with the six chambers: from 2 it goes to 3, and from 5 back to 0.
  EXPECT_EQ(muzzle_->chamber.cycle, (cycle + 1) % 6) << "one place on";
  EXPECT_TRUE(muzzle_->chamber.revolving) << "cocked";
  EXPECT_EQ(muzzle_->reload, 1.0f);
}

}  // namespace
}  // namespace man_type_test

// The player character's use of the item in its hands by the default
// action (a fresh press released before the hold time is a single use, one
// held that long a continuous use its release cancels; nothing while the
// weapon is raised), its item accessor (the profile of the item in the
// hands, the movement clamp, a hands change carried out once), and its
// look-at and weapons commands, which follow the camera.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "game/characters/input_actions.h"
#include "game/inventory/inventory_item_type.h"
#include "game/characters/player/vorn_player.h"
#include "network/manager/network_input.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace vorn_player_use_test {
namespace {

namespace ia = input_action;
// One frame at 60 Hz, about 0.0167 s. It serves as the step given to the commands and as the short
// gap between two input frames.
constexpr float kDt = 1.0f / 60.0f;
constexpr int32_t kPlayer = 4343;

// UseKnife and UseApple both derive from UseTool, so a profile given to UseKnife must not be found
// for UseApple, its sibling.
constexpr const char* kUseClasses = R"(
    class UsePlayer: ManBase { simulation = "vornplayer"; model = "test\use_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
    class UseTool { scope = 2; simulation = "inventoryitem"; model = ""; };
    class UseKnife: UseTool {};
    class UseApple: UseTool {};
)";

// A player whose uses, and (when set) camera, the test sees.
class UsingPlayer final : public VornPlayer {
 public:
  using VornPlayer::VornPlayer;
  // On false the two angles are left as the caller had them, so the result has to be checked
  // before they are read.
  bool CurrentCameraAngles(float& pitch, float& yaw) const override {
    if (!hasCamera) return false;
    pitch = cameraPitch;
    yaw = cameraYaw;
    return true;
  }
  // Notes the use instead of passing it on, so a test sees the kinds and held times in order and
  // nothing acts on them.
  void DispatchUse(int32_t kind, float seconds) override { uses.push_back({kind, seconds}); }
  struct Use {
    int32_t kind;
    float seconds;
  };
  std::vector<Use> uses;
  bool hasCamera = false;
  float cameraPitch = 0.0f;
  float cameraYaw = 0.0f;
};

// Being the first base of the fixture, it is built before ManTypeTest and outlives it, so the log
// and the sample scene are there during the whole setup and teardown.
struct UseScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class VornPlayerUseTest : protected UseScene, public man_type_test::ManTypeTest {
 protected:
  // The item types are registered before UseMen brings in classes with the "inventoryitem"
  // simulation. The clock gets a fixed start well above zero, and the tests move it on from there.
  VornPlayerUseTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    RegisterInventoryItemTypes();
    EnterSurvivorModel("test\\use_player");
    UseMen(kUseClasses);
    GlobalGameTime = Time(100000);
  }
  // The game clock is global, so it is put back for the tests that run after this one.
  ~VornPlayerUseTest() override { GlobalGameTime = Time(); }

  Ref<UsingPlayer> MakePlayer() { return Ref<UsingPlayer>(new UsingPlayer(Type(), true, CreationRecord{}, nullptr)); }
  HumanType& Type() { return *static_cast<HumanType*>(BoundType("UsePlayer")); }
  Ref<EntityAI> MakeItem(const char* cls) {
    return Ref<EntityAI>(new EntityAI(nullptr, static_cast<EntityAIType*>(BoundType(cls)), CreationRecord{}));
  }

  // One frame of the player's input, fed through the network coding.
  void Input(VornPlayer& player, bool use, bool raise = false, bool freeLook = false) {
    // Every call sends its one record as step 1, so the remote is reset first and keeps nothing of
    // the frame before.
    remote_.Reset();
    InputBatch batch;
    batch.step = 1;
    InputRecord record;
    // An action that is not pressed is left out of the record, so a release is a frame without its
    // value.
    if (use) record.analog[ia::kDefaultAction] = 1.0f;
    if (raise) record.analog[ia::kTempRaiseWeapon] = 1.0f;
    if (freeLook) record.analog[ia::kLookAround] = 1.0f;
    batch.records.push_back(record);
    size_t cut = 0;
    remote_.Receive(DecodeInputBatch(EncodeInputBatch(batch), 60, cut));
    // The decoded record has to be made the current input before the controller's update reads the
    // remote. Update alone would not take it from the queue.
    if (remote_.NextInput()) remote_.StepInput(-1);
    player.InputController().Update(remote_, kPlayer, kDt);
  }

  NetworkInputRemote remote_;
};

TEST_F(VornPlayerUseTest, ThePressReleasedBeforeTheHoldTimeIsASingleUseAndOneHeldLongerAContinuousOne) {
  struct Frame {
    float after;  // seconds since the previous frame
    bool use;
    bool raise;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    std::vector<int32_t> kinds;
    int32_t finalState;
  };
  // The constant is in milliseconds and the frames in seconds, so the cases follow the hold time
  // if it is changed.
  const float hold = kDefaultUseHoldMs * 0.001f;
  // In the hold case the press is seen at 0, hold / 2 and hold; the third frame reaches the limit
  // and starts the continuous use, and the release 0.2 s later cancels it. The tap has a third
  // frame because the single use ends one update after the release. In the last case the key went
  // down with the weapon raised, so even hold * 2 after lowering it nothing starts: a new press is
  // needed.
  const Case cases[] = {
      {"a tap", {{0, true, false}, {0.1f, false, false}, {kDt, false, false}}, {Soldier::kSingleUse}, VornPlayer::kUseIdle},
      {"released, still in the single use", {{0, true, false}, {0.1f, false, false}}, {Soldier::kSingleUse},
       VornPlayer::kUseSingleDone},
      {"a hold and its release",
       {{0, true, false}, {hold / 2, true, false}, {hold / 2, true, false}, {0.2f, false, false}},
       {Soldier::kContinuousStart, Soldier::kContinuousCancel},
       VornPlayer::kUseIdle},
      {"a long press seen first at its release is a single use", {{0, true, false}, {5.0f, false, false}},
       {Soldier::kSingleUse}, VornPlayer::kUseSingleDone},
      {"with the weapon raised nothing is used", {{0, true, true}, {0.1f, false, true}}, {}, VornPlayer::kUseIdle},
      {"lowering the weapon while holding starts nothing",
       {{0, true, true}, {kDt, true, false}, {hold * 2, true, false}, {kDt, false, false}},
       {},
       VornPlayer::kUseIdle},
  };
  for (const Case& c : cases) {
    // Each case gets a new player, so no use state carries over. The clock does run on between
    // cases, which does no harm because only the time since the press counts.
    Ref<UsingPlayer> player = MakePlayer();
    for (const Frame& frame : c.frames) {
      // The clock moves before the input is read, so a frame's press or release is dated at its
      // own time.
      GlobalGameTime += frame.after;
      Input(*player, frame.use, frame.raise);
      player->ProcessUseInput();
    }
    std::vector<int32_t> kinds;
    for (const UsingPlayer::Use& use : player->uses) kinds.push_back(use.kind);
    EXPECT_EQ(kinds, c.kinds) << c.what;
    EXPECT_EQ(player->UseStateValue(), c.finalState) << c.what;
    // The hold is the one case with two uses. The second is the cancel, and its seconds run from
    // the press, not from the start of the continuous use: hold + 0.2.
    if (kinds.size() == 2) {
      EXPECT_NEAR(player->uses[1].seconds, hold + 0.2f, 0.01f) << c.what << ": seconds held";
    }
  }
}

TEST_F(VornPlayerUseTest, ADeadOrCaptivePlayerUsesNothing) {
  for (const bool captive : {false, true}) {
    Ref<UsingPlayer> player = MakePlayer();
    if (captive) {
      // The state is set before the press arrives, so a fresh press that would otherwise count is
      // refused from its first frame.
      player->Brain()->captive = 1;
    } else {
      player->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
    }
    Input(*player, true);
    EXPECT_FALSE(player->ProcessUseInput());
    EXPECT_EQ(player->UseStateValue(), VornPlayer::kUseIdle);
  }
}

// A level whose gait the item allows is kept as it is.
TEST_F(VornPlayerUseTest, TheMovementClampLowersTheLevelToTheFastestGaitTheItemAllows) {
  struct Case {
    float level;
    int32_t mask;
    float expected;
  };
  // Bit n of the mask allows gait n, and the gait is the whole part of the level. 2.05 is gait 2,
  // which 0b101 allows, so the fraction stays; 2.5 with 0b011 drops to gait 1, exactly 1.0. Level
  // 1.0 with 0b100 becomes 0 and not 2, since the clamp lowers a level but does not raise it.
  const Case cases[] = {
      {2.05f, 0b101, 2.05f}, {2.5f, 0b011, 1.0f}, {2.5f, 0, 0.0f}, {1.5f, 0b010, 1.5f}, {3.0f, 0b1000, 3.0f},
      {1.0f, 0b100, 0.0f},
  };
  for (const Case& c : cases) {
    HumanItemBehaviorCfg behaviour;
    behaviour.m_StanceMovements[1] = c.mask;
    // With nothing in the hands the default behaviour applies, so no item is needed. It is set
    // before the player is made, and each round replaces that of the round before on the same
    // type.
    Type().SetDefaultItemBehaviour("empty", behaviour);
    Ref<UsingPlayer> player = MakePlayer();
    float level = c.level;
    player->ItemAccessor().ClampMovement(1, level);
    EXPECT_FLOAT_EQ(level, c.expected) << c.level << " with mask " << c.mask;
  }
}

TEST_F(VornPlayerUseTest, AHandsChangeIsCarriedOutOnceAndAnItemStillOnItsWayKeepsTheProfile) {
  HumanItemBehaviorCfg knife;
  // Bits 0 to 2 allow stances 0 to 2, hence the yes for 2 and the no for 3 further down.
  knife.m_iStanceMask = 0b000111;
  // Any value other than -1 would do, as -1 is the answer when there is no profile.
  knife.m_iPerItemCameraUserData = 7;
  Type().AddItemBehaviour("UseKnife", "knife", knife);
  Ref<UsingPlayer> player = MakePlayer();
  VornPlayerItemAccessor& items = player->ItemAccessor();
  EXPECT_EQ(items.GetProfileClassName(), nullptr) << "empty hands";
  EXPECT_EQ(items.PerItemCameraUserData(), -1);

  const Ref<EntityAI> blade = MakeItem("UseKnife");
  player->SetItemInHands(blade.Get());  // in the hands and on its way there
  EXPECT_TRUE(items.HasHandsChanged());
  EXPECT_FALSE(items.UpdateHands()) << "the move is still under way";
  EXPECT_EQ(items.GetProfileClassName(), nullptr) << "the profile waits for it";

  // Now the hands are empty while the item taken to them is the blade. That difference is the
  // pending change, and UpdateHands settles it by putting the blade into the hands.
  player->SetItemInHands(nullptr);
  player->SetEntityTakenToHands(blade.Get());
  EXPECT_TRUE(items.UpdateHands());
  EXPECT_FALSE(items.UpdateHands()) << "a second update in the frame finds nothing to do";
  EXPECT_EQ(player->GetEntityInHands(), blade.Get()) << "taken into the hands";
  // ASSERT guards the string comparison after it, which is meant for a name that exists.
  ASSERT_NE(items.GetProfileClassName(), nullptr);
  EXPECT_STREQ(items.GetProfileClassName(), "UseKnife");
  EXPECT_EQ(items.PerItemCameraUserData(), 7);
  EXPECT_TRUE(items.IsStanceAllowed(2));
  EXPECT_FALSE(items.IsStanceAllowed(3)) << "no raised stances with it";

  const Ref<EntityAI> apple = MakeItem("UseApple");
  // The blade is still in the hands, so this is a direct swap without an empty state between. The
  // knife's profile must go with it and not linger for the apple.
  player->SetEntityTakenToHands(apple.Get());
  EXPECT_TRUE(items.UpdateHands());
  EXPECT_EQ(player->GetEntityInHands(), apple.Get()) << "swapped";
  EXPECT_EQ(items.GetProfileClassName(), nullptr) << "no class of its chain has a profile";
}

// The take every inventory move into the hands ends in: the item stays in
// the hands through the full steps after it, as the server's person's.
TEST_F(VornPlayerUseTest, AnItemTakenIntoTheHandsIsStillHeldAfterTheNextFullSteps) {
  Ref<UsingPlayer> player = MakePlayer();
  const Ref<EntityAI> blade = MakeItem("UseKnife");
  Person& person = *player;
  // The item is added through the Person interface and not with the setters used above, so this
  // covers what that call leaves behind for the accessor.
  ASSERT_TRUE(person.AddEntityInHands(blade.Get()));
  EXPECT_TRUE(player->ItemAccessor().HasHandsChanged());
  // The first full step settles the pending change. The two after it would show an accessor that
  // reads the settled state as a new change and empties the hands again.
  for (int step = 0; step < 3; ++step) player->Step(kDt, true);
  EXPECT_EQ(player->GetEntityInHands(), blade.Get()) << "the accessor took it for an item leaving the hands";
  EXPECT_EQ(player->GetEntityTakenToHands(), blade.Get()) << "no change is pending";
  EXPECT_FALSE(player->ItemAccessor().HasHandsChanged());
}

TEST_F(VornPlayerUseTest, AFullStepSwitchesTheAnimationSetOfAChangedItemAndMarksTheCameraRefresh) {
  HumanItemBehaviorCfg knife;
  // The profile names the same instance file as the class's defaultInstance, one the sample scene
  // can supply.
  Type().AddItemBehaviour("UseKnife", "Anims/human/player.asi", knife);
  Ref<UsingPlayer> player = MakePlayer();
  // A step with nothing changed comes first, to show that the flag is not simply set by every full
  // step.
  player->Step(kDt, true);
  EXPECT_FALSE(player->HandsChangedThisStep());
  const Ref<EntityAI> blade = MakeItem("UseKnife");
  player->SetEntityTakenToHands(blade.Get());
  player->Step(kDt, true);
  EXPECT_TRUE(player->HandsChangedThisStep());
  EXPECT_EQ(player->GetEntityInHands(), blade.Get());
  // The request for a refresh is raised and used up within the same step, so after Step it reads
  // false. HandsChangedThisStep is the sign that stays until the next step.
  EXPECT_FALSE(player->ForcedCameraRefresh()) << "the camera step took it";
  // The flag covers one step: with the blade already settled in the hands, the next step clears
  // it.
  player->Step(kDt, true);
  EXPECT_FALSE(player->HandsChangedThisStep());
}

TEST_F(VornPlayerUseTest, TheWeaponsCommandAimsWhereTheCameraLooksButNotDuringFreeLook) {
  Ref<UsingPlayer> player = MakePlayer();
  VornPlayerHumanCommandWeapons& weapons = *player->WeaponsCommand();
  Input(*player, false);
  // The player has no camera yet, so CurrentCameraAngles gives false and the marker must stay
  // instead of an aim of 0.
  weapons.PreAnimUpdate({kDt});
  EXPECT_EQ(weapons.LastAimY(), VornPlayerHumanCommandWeapons::kNoAim) << "no camera, no aim";
  player->hasCamera = true;
  player->cameraPitch = 0.2f;
  player->cameraYaw = 0.5f;
  weapons.PreAnimUpdate({kDt});
  // Yaw goes to the Y aim and pitch to the X aim. The two test angles differ so that a mix-up
  // would show.
  EXPECT_FLOAT_EQ(weapons.LastAimY(), 0.5f);
  EXPECT_FLOAT_EQ(weapons.LastAimX(), 0.2f);
  Input(*player, false, false, true);
  // The camera turns from 0.5 to 1.5 with free look held, so an aim that still followed it would
  // read 1.5.
  player->cameraYaw = 1.5f;
  weapons.PreAnimUpdate({kDt});
  EXPECT_FLOAT_EQ(weapons.LastAimY(), 0.5f) << "free look leaves the aim";
}

TEST_F(VornPlayerUseTest, TheHeadFollowsTheCameraWithTheWeaponLoweredAndRaisedOnlyInFreeLook) {
  struct Case {
    const char* what;
    bool raise;
    bool freeLook;
    bool follows;
  };
  const Case cases[] = {
      {"lowered", false, false, true},
      {"raised", true, false, false},
      {"raised in free look", true, true, true},
  };
  for (const Case& c : cases) {
    Ref<UsingPlayer> player = MakePlayer();
    player->hasCamera = true;
    // The order matters: the input is read first, then the move command turns the raise into a
    // stance, then the look-at command decides by that stance. Run earlier, it would still see the
    // lowered weapon.
    Input(*player, false, c.raise, c.freeLook);
    // The move command takes the stance of the raise.
    player->Agent()->MainCommand()->PreAnimUpdate({kDt});
    VornPlayerHumanCommandLookAt& look = *player->LookAtCommand();
    look.PreAnimUpdate({kDt});
    EXPECT_EQ(look.LookEnabled(), c.follows) << c.what;
  }
  Ref<UsingPlayer> player = MakePlayer();
  player->hasCamera = true;
  Input(*player, false);
  // Camera, lowered weapon and no free look are the conditions of the "lowered" case, where the
  // head follows, so the flag alone accounts for the different result.
  player->LookAtCommand()->extraFlag = 1;
  player->LookAtCommand()->PreAnimUpdate({kDt});
  EXPECT_FALSE(player->LookAtCommand()->LookEnabled()) << "the extra flag keeps the head";
}

}  // namespace
}  // namespace vorn_player_use_test

// The weapon actions an armed entity offers its own person, their texts
// and what performing them does, the weapon keys of a step, the fade of a
// unit leaving a vehicle, and the rearm estimate.

#include "game/weapons/weapon_user_actions.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_activity.h"
#include "entities/entity_world.h"
#include "game/inventory/magazine_actions.h"
#include "game/weapons/activity_fade_in.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapons_state_ops.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_actions_test {
namespace {

// Checks the actions a shooter offers for its weapons, their texts and the effect of performing
// them, then the mode keys, the rearm estimate and the fade-in activity. The fixture fills a bank
// from the config strings and builds a rig with one shooter on it; a test arms that shooter, asks
// it for actions or hands it one, and reads the muzzle's state or the recorded selections. Offers
// are compared as text, in the order the shooter gives them.
constexpr const char* kActionMagazines = R"(
  class ActionMag : DefaultMagazine { scope = 2; displayName = "Action magazine"; count = 30; ammo = "Round";
    inventorySlot = "Magazine"; };
  class OtherActionMag : DefaultMagazine { scope = 2; displayName = "Other magazine"; count = 30; ammo = "Round";
    inventorySlot = "Magazine"; };
  class Shell1 : DefaultMagazine { scope = 2; displayName = "One shell"; count = 1; ammo = "Round";
    inventorySlot = "Magazine"; };
)";

// Semi is mode 0 and Hidden mode 1, the index the key test uses to select the hidden one. Tube
// joins automatic reload with a one-round magazine, the case in which a spare is offered depending
// on what is loaded.
constexpr const char* kActionWeapons = R"(
  class ActionRifle : MuzzleBase { displayName = "Action rifle"; magazines[] = {"ActionMag", "OtherActionMag"};
    modes[] = {"Semi", "Hidden"};
    class Semi : MuzzleBase { displayName = "Semi"; };
    class Hidden : MuzzleBase { showToPlayer = 0; }; };
  class Tube : MuzzleBase { displayName = "Tube"; magazines[] = {"Shell1"}; autoReload = 1; backgroundReload = 1; };
)";

class WeaponActionsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  WeaponActionsTest() {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kActionMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kActionWeapons +
            "};\n");
    // The rig is built on the bank, so the config has to be loaded first.
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
    RegisterWeaponActions();
  }
  ~WeaponActionsTest() override { rig_.reset(); }

  firing_fixture::Shooter& Shooter() { return *rig_->shooter; }
  // Each offered action as "type" or "type:magazine class".
  std::vector<std::string> Offers(EntityAI* person) {
    std::vector<std::string> offers;
    Shooter().GetActions(
        [&](UIAction entry) {
          std::string text = std::to_string(entry.action->Type());
          if (const auto* magazine = dynamic_cast<const ActionMagazine*>(entry.action.Get())) {
            // The action may outlive its magazine, in which case the cast gives null and the offer
            // reads "gone".
            const auto* item = dynamic_cast<const ::Magazine*>(magazine->MagazineObject());
            text += std::string(":") + (item != nullptr ? item->Type()->GetClassName().CStr() : "gone");
          }
          offers.push_back(text);
        },
        person);
    return offers;
  }
  std::vector<std::string> Texts(const Action& action) {
    AutoArray<RString> texts;
    // A refusal gets a word of its own, so it can't be mistaken for an accepted action with an
    // empty list of texts.
    if (!Shooter().GetActionTexts(texts, action, &Shooter())) return {"refused"};
    std::vector<std::string> out;
    for (int32_t i = 0; i < texts.Size(); ++i) out.emplace_back(texts[i].CStr());
    return out;
  }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

TEST_F(WeaponActionsTest, TheOwnPersonIsOfferedTheChamberAndTheMagazinesOfEachMuzzleThatReloadsBehind) {
  const WeaponModePtr rifle = rig_->Armed("ActionRifle", "ActionMag", 10);
  rig_->Mag("ActionMag", 30);
  rig_->Mag("OtherActionMag", 20);
  ::Weapon& tube = rig_->Gun("Tube");
  rig_->Load(tube, rig_->Mag("Shell1", 1));
  rig_->Mag("Shell1", 1);
  EXPECT_EQ(Offers(&Shooter()), (std::vector<std::string>{"18", "15:ActionMag", "16:OtherActionMag"}))
      << "a single-round magazine of an automatic reload is offered only when empty";
  // The round in the loaded shell is taken away, and the spare Shell1 joins the offers although
  // nothing about the spare itself changed.
  GetMagazine(WeaponModePtr(&tube, 0, 0))->SetAmmoCount(0, nullptr, 0.0f);
  EXPECT_EQ(Offers(&Shooter()), (std::vector<std::string>{"18", "15:ActionMag", "16:OtherActionMag", "17:Shell1"}));
  // During a burst nothing; for another person nothing.
  GetMuzzle(rifle)->burstLeft = 2;
  EXPECT_TRUE(Offers(&Shooter()).empty());
  // The burst is ended again before the stranger asks, so the empty list there comes from the
  // person and not from the burst.
  GetMuzzle(rifle)->burstLeft = 0;
  const Ref<EntityAI> stranger(new EntityAI(nullptr, rig_->type_.Get(), CreationRecord{}));
  EXPECT_TRUE(Offers(stranger.Get()).empty());
}

TEST_F(WeaponActionsTest, TheTextsNameTheWeaponTheModeWithItsMagazinesAndTheMagazine) {
  const WeaponModePtr rifle = rig_->Armed("ActionRifle", "ActionMag", 10);
  rig_->Mag("ActionMag", 30);
  rig_->Mag("ActionMag", 5);
  rig_->Mag("ActionMag", 0);
  rig_->Mag("OtherActionMag", 30);
  // The spares of the loaded type hold 30, 5 and 0 rounds, so two count. Neither the magazine in
  // the rifle nor the OtherActionMag adds to the number.
  EXPECT_EQ(Texts(ActionBasic(action_type::kUseWeapon, &Shooter(), {0, 0})), std::vector<std::string>{"Semi 2"})
      << "two carried magazines of the loaded type still hold rounds";
  EXPECT_EQ(Texts(ActionBasic(action_type::kLoadChamber, &Shooter(), {0, 0})),
            std::vector<std::string>{"Action rifle"});
  EXPECT_EQ(Texts(ActionBasic(action_type::kSwitchMagazine, &Shooter(), {0, 0})),
            std::vector<std::string>{"Action rifle"});
  // The rifle has modes 0 and 1, so mode 7 is refused and logged.
  EXPECT_EQ(Texts(ActionBasic(action_type::kUseWeapon, &Shooter(), {0, 7})), std::vector<std::string>{"refused"});
  EXPECT_TRUE(Logged("Action UseWeapon - wrong weapon 0"));
  // This reference is the one that keeps the magazine alive. The action made from it must not hold
  // on to it, or the second request below would still find a text.
  Ref<::Magazine> gone(static_cast<::Magazine*>(Magazine("ActionMag")->CreateEntity(false)));
  const ActionMagazine load(action_type::kLoadMagazine, &Shooter(), &Shooter(), gone.Get());
  EXPECT_EQ(Texts(load), std::vector<std::string>{"Action magazine"});
  gone = nullptr;
  EXPECT_EQ(Texts(load), std::vector<std::string>{"refused"});
  EXPECT_TRUE(Logged("Action LoadMagazine - wrong magazine"));
  static_cast<void>(rifle);
}

TEST_F(WeaponActionsTest, ALoadActionAsksForTheMagazineOnceAndABusyPersonLoadsNothing) {
  const WeaponModePtr rifle = rig_->Armed("ActionRifle", "ActionMag", 10);
  ::Magazine& spare = rig_->Mag("ActionMag", 30);
  ::Magazine& other = rig_->Mag("OtherActionMag", 30);
  // Arming may already have left a wanted magazine, so the busy case is compared with this value
  // and not with null.
  const EntityAI* const before = GetMuzzle(rifle)->magazineWanted.Get();
  Shooter().busy = true;
  Shooter().PerformAction(ActionMagazine(action_type::kLoadMagazine, &Shooter(), &Shooter(), &spare), &Shooter());
  EXPECT_EQ(GetMuzzle(rifle)->magazineWanted.Get(), before) << "busy: nothing asked";
  Shooter().busy = false;
  Shooter().PerformAction(ActionMagazine(action_type::kLoadMagazine, &Shooter(), &Shooter(), &spare), &Shooter());
  // Performing the action records the wish on the muzzle; the test looks at that, not at which
  // magazine is loaded.
  EXPECT_EQ(GetMuzzle(rifle)->magazineWanted.Get(), &spare);
  // A second request while the first is pending changes nothing.
  Shooter().PerformAction(ActionMagazine(action_type::kLoadOtherMagazine, &Shooter(), &Shooter(), &other), &Shooter());
  EXPECT_EQ(GetMuzzle(rifle)->magazineWanted.Get(), &spare);
}

TEST_F(WeaponActionsTest, TheWeaponKeysCycleModesAndAHiddenModeGivesWayWithoutAKey) {
  const WeaponModePtr semi = rig_->Armed("ActionRifle", "ActionMag", 10);
  Shooter().ProcessWeaponInput(WeaponInputKeys{}, Shooter().SlotEx());
  EXPECT_EQ(Shooter().State().CurrentWeapon(), semi) << "nothing pressed, nothing to replace";
  // Sets mode 1, the hidden one, directly. The record of selections is then cleared so that it
  // holds what the next step chooses and nothing earlier.
  Shooter().State().SetCurrentWeapon(WeaponModePtr(semi.GetWeapon(), 0, 1));
  rig_->shooter->selected.clear();
  Shooter().ProcessWeaponInput(WeaponInputKeys{}, Shooter().SlotEx());
  ASSERT_EQ(rig_->shooter->selected.size(), 1u) << "the hidden mode gives way";
  EXPECT_EQ(rig_->shooter->selected[0], semi);
  // The test sets the mode itself, so the toggle starts from Semi whether or not the recorded
  // selection was applied.
  Shooter().State().SetCurrentWeapon(semi);
  rig_->shooter->selected.clear();
  WeaponInputKeys toggle;
  toggle.toggleWeapons = true;
  Shooter().ProcessWeaponInput(toggle, Shooter().SlotEx());
  ASSERT_EQ(rig_->shooter->selected.size(), 1u);
  // From mode 0 the cycle passes over hidden mode 1 and wraps round to mode 0, and that still
  // counts as a selection.
  EXPECT_EQ(rig_->shooter->selected[0], semi) << "the only selectable mode is chosen again";
}

TEST_F(WeaponActionsTest, TheRearmNeedIsNoneWhenFullAndWholeWhenEveryMagazineIsEmpty) {
  ::Magazine& first = rig_->Mag("ActionMag", 30);
  ::Magazine& second = rig_->Mag("ActionMag", 30);
  Ammo("Round")->hit = 8.0f;
  // These are the two ends of the scale: 60 of 60 rounds carried gives 0, and none of the 60 gives
  // 1.
  EXPECT_FLOAT_EQ(Shooter().NeedsRearm(), 0.0f);
  first.SetAmmoCount(0, nullptr, 0.0f);
  second.SetAmmoCount(0, nullptr, 0.0f);
  EXPECT_FLOAT_EQ(Shooter().NeedsRearm(), 1.0f);
}

TEST_F(WeaponActionsTest, AFadeInLastsAThirdOfASecondOnlyForTheWatchedUnit) {
  const Ref<EntityAI> unit(new EntityAI(nullptr, rig_->type_.Get(), CreationRecord{}));
  ActivityFadeIn unwatched(unit.Get());
  EXPECT_FALSE(unwatched.Simulate(Shooter(), 0.01f, 0)) << "not the camera's unit: ends at once";
  rig_->world_.camera = unit.Get();
  ActivityFadeIn watched(unit.Get());
  // The count is capped at 100 in the loop, so a fade that did not end would fail the test instead
  // of hanging it.
  int32_t steps = 0;
  while (watched.Simulate(Shooter(), 0.05f, 0) && steps < 100) ++steps;
  // After six steps 0.30 s have passed, less than 0.333 s, so the fade goes on. The seventh
  // reaches 0.35 s and returns false, which ends the loop uncounted.
  EXPECT_EQ(steps, 6) << "1/3 s in steps of 0.05 s";
  // The world must not keep pointing at a unit that this test owns.
  rig_->world_.camera = nullptr;
  // Registration comes before the lookup, which finds the activity by its class name.
  RegisterFadeInActivity();
  const Ref<EntityActivity> made = ActivityClasses().Create("FadeIn");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->ActivityClassName(), "FadeIn");
}

}  // namespace
}  // namespace weapon_actions_test

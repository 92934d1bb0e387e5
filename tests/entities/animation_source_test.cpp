// The phase sources of a model's animations: the clock sources, how a
// type shares sources between animations, the configured hit and user
// sources, the user stepping and the animator entity.

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "entities/animation_links.h"
#include "entities/animation_source.h"
#include "entities/entity_ai.h"
#include "entities/entity_animator.h"
#include "entities/entity_type_classes.h"
#include "entities/weapon_animation_sources.h"
#include "entities/weapons_state.h"
#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/entities/type_model_fixtures.h"

namespace entities_test {
namespace {

// A clock set by hand: TimeOfDay returns the public day, a fraction of a day in which 0.5 is noon,
// so a case moves the time by plain assignment between two reads.
class FixedClock final : public AnimationClock {
 public:
  float TimeOfDay() const override { return day; }
  float day = 0.5f;
};

float DayAt(double hours, double minutes, double seconds) {
  return static_cast<float>((hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0);
}

class ClockSourceTest : public EntityTest {
 protected:
  // The installed pointer is to a member of the fixture, so it is valid only as long as the
  // fixture lives.
  ClockSourceTest() { InstallAnimationClock(&clock_); }
  // The destructor's body runs before clock_ is destroyed, so no installed pointer outlives the
  // clock. A test that already took the clock out only repeats the call.
  ~ClockSourceTest() override { InstallAnimationClock(nullptr); }
  FixedClock clock_;
};

TEST_F(ClockSourceTest, TheClockSourcesTurnWithTheTimeOfDay) {
  const Ref<CountedType> type(new CountedType());
  const Ref<Entity> entity(new ProbeEntity(type.Get()));
  const AnimationSourceClockHour hour(RString("clockhour"));
  const AnimationSourceClockMinute minute(RString("clockminute"));
  const AnimationSourceClockSecond second(RString("clocksecond"));
  struct Case {
    const char* when;
    float day;
    // The hour hand turns twice a day and both it and the minute hand move smoothly: 18:30 is 18.5
    // / 12 = 1.5417 turns, of which the fraction 0.5417 counts, and 06:15:45 puts the minute hand
    // at 15.75 / 60 = 0.2625. The second hand steps by whole seconds.
    float hour, minute, second;
  };
  const Case cases[] = {
      {"18:30", DayAt(18, 30, 0), 0.5417f, 0.5f, 0.0f},
      // x - 0.5 rounds 29.1 to 29, not the 30 plain rounding gives.
      {"12:00:29.6", DayAt(12, 0, 29.6), 0.000685f, 0.008222f, 29.0f / 60.0f},
      {"06:15:45", DayAt(6, 15, 45), 0.5219f, 0.2625f, 45.0f / 60.0f},
      // A day of 1 or more is the next day's.
      {"next day 06:00", 1.0f + DayAt(6, 0, 0), 0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    clock_.day = c.day;
    // The wide tolerance takes in the four-digit expected values, yet one minute of the hour hand,
    // 1 / 720 = 0.0014, still falls outside it.
    EXPECT_NEAR(hour.GetPhase(entity->CurrentState(), *entity), c.hour, 5e-4f);
    EXPECT_NEAR(minute.GetPhase(entity->CurrentState(), *entity), c.minute, 5e-4f);
    // A step to the wrong second is off by 1 / 60 = 0.0167, far beyond this tolerance.
    EXPECT_NEAR(second.GetPhase(entity->CurrentState(), *entity), c.second, 1e-5f);
  }
}

TEST_F(ClockSourceTest, WithoutAClockItIsNoonAndTheTimeSourceCountsGameSeconds) {
  // Takes out the clock the fixture's constructor put in, so the sources fall back to their own
  // time of day.
  InstallAnimationClock(nullptr);
  const Ref<CountedType> type(new CountedType());
  const Ref<Entity> entity(new ProbeEntity(type.Get()));
  // Noon is 12 / 12, one whole turn, which reads as 0 and not as 1.
  EXPECT_FLOAT_EQ(AnimationSourceClockHour(RString("h")).GetPhase(entity->CurrentState(), *entity), 0.0f);
  EXPECT_FLOAT_EQ(AnimationSourceClockMinute(RString("m")).GetPhase(entity->CurrentState(), *entity), 0.0f);
  // The recording World's game time is 10 s.
  EXPECT_FLOAT_EQ(AnimationSourceTime(RString("time")).GetPhase(entity->CurrentState(), *entity), 10.0f);
  EXPECT_TRUE(Logged("The game clock's time of day for animations: not present in this build"));
}

// --- the sources a type makes ------------------------------------------------------------------

constexpr const char* kDoorConfig = R"(class CfgNonAIVehicles {
  class Door {
    simulation = "alwayshide"; model = "test\door";
    class HitPoints {
      class HitEngine { name = "engine"; armor = 1; material = -1; passThrough = 1; };
    };
    class AnimationSources {
      class Time { source = "clockwork"; };
      class EngineHit { source = "Hit"; hitpoint = "HitEngine"; };
      class RawHit { source = "hit"; hitpoint = "HitEngine"; raw = 1; };
      class LostHit { source = "hit"; hitpoint = "HitNowhere"; };
      class Hatch { source = "user"; animPeriod = 2; initPhase = 0.25; };
      class Lid { source = "user"; animPeriod = 0; };
      class Flap { source = "flapper"; };
    };
  };
};)";

// Sets up a type whose sources come from two places: the animations of its model, each with a
// source word, and the AnimationSources class of its config. The tests enter the config and the
// model first and ask for the bound type last, because the finished source set depends on both.
class AnimationSourceSetTest : public TypeModelTest {
 protected:
  // The model with one animation per (name, source word).
  void EnterAnimatedModel(const char* name, const std::vector<std::pair<const char*, const char*>>& animations) {
    LODShape* const model = EnterModel(name);
    // A failed ASSERT returns from this helper only; the calling test goes on, and its own checks
    // on the set have to stop it.
    ASSERT_NE(model, nullptr);
    auto holder = std::make_unique<AnimationHolder>();
    for (const auto& [animation, word] : animations) {
      // The order of the pairs is the order of the animations, and the tests use it as the index
      // into ByAnimation().
      holder->animations.Add(animation_type_text::MakeNamed(animation, word));
    }
    model->animationHolder = std::move(holder);
  }

  // Returns a reference, so it cannot use ASSERT, which returns nothing. A missing type is
  // recorded as a failure and answered with a static empty set, which keeps the reference valid;
  // callers then assert the size before they index.
  const AnimationSourceSet& SourcesOf(const char* className) {
    EntityType* const type = BoundType(className);
    EXPECT_NE(type, nullptr);
    static const AnimationSourceSet empty;
    return type != nullptr ? type->AnimationSources() : empty;
  }

  // Looks for the fragment in what was recorded in the error slot only; plain log lines are
  // checked with Logged and LoggedCount instead.
  bool Errored(const std::string& fragment) const { return recorder_.Contains(vorn::test::Slot::ErrF, fragment); }
};

TEST_F(AnimationSourceSetTest, AnimationsOfOneWordShareASourceButDampersNever) {
  UseConfig(kDoorConfig);
  EnterAnimatedModel("test\\door", {{"left", "door"}, {"right", "door"}, {"spring1", "damper"},
                                    {"spring2", "damper"}, {"wheel", "door"}});
  const AnimationSourceSet& set = SourcesOf("Door");
  ASSERT_EQ(set.ByAnimation().Size(), 5);
  // Sharing is checked by address: left, right and wheel must hold the very same object, even
  // though wheel comes after the two dampers.
  EXPECT_EQ(set.ByAnimation()[0].Get(), set.ByAnimation()[1].Get());
  EXPECT_EQ(set.ByAnimation()[0].Get(), set.ByAnimation()[4].Get());
  EXPECT_NE(set.ByAnimation()[2].Get(), set.ByAnimation()[3].Get());
  // Five animations leave three sources: one door and two dampers.
  ASSERT_EQ(set.Distinct().Size(), 3);
  // The shared door is one phase pair; each damper has its own.
  EXPECT_EQ(set.ByAnimation()[0]->GetUserIndex(), 0);
  // User indices are handed out in the order the sources first appear: door 0, spring1 1, spring2
  // 2.
  EXPECT_EQ(set.ByAnimation()[2]->GetUserIndex(), 1);
  EXPECT_EQ(set.ByAnimation()[3]->GetUserIndex(), 2);
  EXPECT_EQ(set.UserCount(), 3);
  // The config has no entry named door or damper, so both words are reported as unknown. The
  // animations still get a working source with a user index instead of being dropped.
  EXPECT_TRUE(Errored("Door: left - unknown animation source door"));
  EXPECT_TRUE(Errored("Door: spring1 - unknown animation source damper"));
  // The lookup ignores case and gives the source's index, here 0 for the first one made; a name
  // without a source gives -1.
  EXPECT_EQ(set.FindByName("DOOR"), 0);
  EXPECT_EQ(set.FindByName("window"), -1);

  // Every entity of the type gets a phase pair per user index.
  ProbeEntity* const entity = MakeEntity(BoundType("Door"));
  // The array is sized by UserCount(), not by the number of animations: three pairs for five
  // animations. GetUserIndex() is the index into it, so the two must agree.
  EXPECT_EQ(entity->CurrentState().AnimationStates().Size(), 3);
}

TEST_F(AnimationSourceSetTest, TheWordsChooseTheirKindOfSource) {
  UseConfig(kDoorConfig);
  EnterAnimatedModel("test\\door", {{"gear", "time"},
                                    {"clock", "::time"},
                                    {"hands", "clockhour"},
                                    {"damage", "damage"},
                                    {"engine1", "enginehit"},
                                    {"engine2", "enginehit"},
                                    {"raw", "rawhit"},
                                    {"hatch", ""},
                                    {"nothing", ""},
                                    {"anon", "direct"},
                                    {"flap", "flap"},
                                    {"odd", "::nonsense"}});
  // The indices below follow the list above: by[0] is gear, by[11] is odd.
  const AnimationSourceSet& set = SourcesOf("Door");
  ASSERT_EQ(set.ByAnimation().Size(), 12);
  const auto& by = set.ByAnimation();
  // "time" names the entry, here a direct source of its word; "::time"
  // skips the entry.
  ASSERT_NE(dynamic_cast<const AnimationSourceDirect*>(by[0].Get()), nullptr);
  EXPECT_STREQ(by[0]->GetName().CStr(), "clockwork");
  EXPECT_NE(dynamic_cast<const AnimationSourceTime*>(by[1].Get()), nullptr);
  EXPECT_NE(dynamic_cast<const AnimationSourceClockHour*>(by[2].Get()), nullptr);
  EXPECT_NE(dynamic_cast<const AnimationSourceMemberFuncVisualState*>(by[3].Get()), nullptr);
  // A hit source is named "hit", so the second animation naming the same
  // entry does not find the first one's.
  const auto* const engine1 = dynamic_cast<const AnimationSourceHit*>(by[4].Get());
  const auto* const engine2 = dynamic_cast<const AnimationSourceHit*>(by[5].Get());
  ASSERT_NE(engine1, nullptr);
  ASSERT_NE(engine2, nullptr);
  // Compared by address, as two sources of equal content would otherwise look shared.
  EXPECT_NE(engine1, engine2);
  EXPECT_FALSE(engine1->Raw());
  const auto* const raw = dynamic_cast<const AnimationSourceHit*>(by[6].Get());
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(raw->Raw());
  // An empty word is a user source read from the entry named after the
  // animation; without one, a direct source "User%d".
  const auto* const hatch = dynamic_cast<const AnimationSourceUser*>(by[7].Get());
  ASSERT_NE(hatch, nullptr);
  // The speed is the inverse of the period: animPeriod 2 gives 1 / 2 = 0.5 of the phase a second.
  EXPECT_FLOAT_EQ(hatch->Speed(), 0.5f);
  EXPECT_FLOAT_EQ(hatch->InitPhase(), 0.25f);
  ASSERT_NE(dynamic_cast<const AnimationSourceDirect*>(by[8].Get()), nullptr);
  // The number in the name is the source's own user index, so the expected text is built from the
  // source instead of being written out, and does not depend on how many sources came before it.
  EXPECT_STREQ(by[8]->GetName().CStr(), ("User" + std::to_string(by[8]->GetUserIndex())).c_str());
  EXPECT_TRUE(Errored("Animation source nothing not found in"));
  ASSERT_NE(dynamic_cast<const AnimationSourceDirect*>(by[9].Get()), nullptr);
  // The word direct without a config entry to name it leaves a direct source with an empty name,
  // and the error tells which animation it was.
  EXPECT_STREQ(by[9]->GetName().CStr(), "");
  EXPECT_TRUE(Errored("Door: anon - Anonymous direct sources are no longer supported"));
  // An entry of any other source word is a direct source of that word.
  ASSERT_NE(dynamic_cast<const AnimationSourceDirect*>(by[10].Get()), nullptr);
  EXPECT_STREQ(by[10]->GetName().CStr(), "flapper");
  // The prefix is stripped before the word is looked up and reported: the message says nonsense,
  // not ::nonsense.
  EXPECT_TRUE(Errored("Door: odd - unknown animation source nonsense"));
}

// A period of 0 has no inverse, so it is taken as speed 1, while the period of 2 beside it still
// gives 0.5.
TEST_F(AnimationSourceSetTest, AUserPeriodOfZeroIsOneTurnASecond) {
  UseConfig(kDoorConfig);
  // A user source comes from the entry named after the animation.
  EnterAnimatedModel("test\\door", {{"lid", ""}, {"hatch", "user"}});
  const AnimationSourceSet& set = SourcesOf("Door");
  // Lid and hatch read different entries, so they stay two sources although both are of the user
  // kind. The order is that of the animations, lid first.
  ASSERT_EQ(set.Distinct().Size(), 2);
  // The static_cast is unchecked: it holds only while both animations give a user source, as the
  // empty word and the word user do here when an entry of the animation's name exists.
  EXPECT_FLOAT_EQ(static_cast<const AnimationSourceUser&>(*set.Distinct()[0]).Speed(), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<const AnimationSourceUser&>(*set.Distinct()[1]).Speed(), 0.5f);
}

TEST_F(AnimationSourceSetTest, HitSourcesReadTheHitPointAndTellAMissingOneOnce) {
  UseConfig(kDoorConfig);
  EnterAnimatedModel("test\\door", {{"engine", "enginehit"}, {"raw", "rawhit"}, {"lost", "losthit"}});
  EntityType* const type = BoundType("Door");
  ASSERT_NE(type, nullptr);
  ProbeEntity* const entity = MakeEntity(type);
  // Index 0 is HitEngine, the only hit point in the config, and the one both the engine and the
  // raw source name.
  entity->SetHitValueRaw(0, 0.4f);
  // Past 0.8 the whole object's damage drags the effective one up.
  entity->SetDamageRaw(0.9f);
  const auto& by = type->AnimationSources().ByAnimation();
  // The plain source must agree with the entity's effective damage, which lies above the stored
  // 0.4 because of the object's own damage. The raw source must give the stored 0.4 unchanged.
  EXPECT_FLOAT_EQ(by[0]->GetPhase(entity->CurrentState(), *entity), entity->GetHitPointDamage(0));
  EXPECT_GT(by[0]->GetPhase(entity->CurrentState(), *entity), 0.4f);
  EXPECT_FLOAT_EQ(by[1]->GetPhase(entity->CurrentState(), *entity), 0.4f);
  // A missing hit point reads as 0 on each frame. Five reads are made so that the log line can be
  // told apart from one written on every read.
  for (int frame = 0; frame < 5; ++frame) EXPECT_FLOAT_EQ(by[2]->GetPhase(entity->CurrentState(), *entity), 0.0f);
  EXPECT_EQ(LoggedCount("class HitPoints::HitNowhere not found in Door"), 1);
  // Of the five reads the first is logged and the other four are only counted, 5 - 1 = 4.
  EXPECT_EQ(static_cast<const AnimationSourceHit&>(*by[2]).UnreportedMisses(), 4);
}

// --- the user stepping -------------------------------------------------------------------------

class DoneRecorder final : public EntityAI {
 public:
  // The entity has no shape of its own passed in; its model and sources come from the type.
  explicit DoneRecorder(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // The overrides record the call and do not pass it on to the base class, so a test sees what the
  // stepping and the animator report and nothing that would follow from it.
  void OnUserAnimDone(const RString& source, float phase) override { done.emplace_back(source.CStr(), phase); }
  void OnAnimationPhasesChanged() override { ++changes; }
  void OnAnimationFinished() override { ++finished; }
  void MarkNetworkDirty(int32_t updateClass) override { dirty.push_back(updateClass); }
  std::vector<std::pair<std::string, float>> done;
  // One element for each request, repeats included, so the size tells how many steps asked for an
  // update.
  std::vector<int32_t> dirty;
  int changes = 0;
  int finished = 0;
};

constexpr const char* kHatchConfig = R"(class CfgVehicles {
  class Hatch {
    simulation = "scripted"; model = "test\hatch";
    class AnimationSources { class Lid { source = "user"; animPeriod = 2; }; };
  };
};)";

// One entity of a type with a single user source, Lid, whose period of 2 gives speed 0.5: a
// half-second step moves the phase by 0.25, the figure the tests below count with.
class UserSourceTest : public AnimationSourceSetTest {
 protected:
  // ASSERT cannot be used in a constructor, so a wrong type is recorded with EXPECT and entity_
  // stays null. That is why the tests start by asserting entity_.
  UserSourceTest() {
    UseConfig(kHatchConfig);
    EnterAnimatedModel("test\\hatch", {{"lid", ""}});
    type_ = dynamic_cast<EntityAIType*>(BoundType("Hatch"));
    EXPECT_NE(type_, nullptr);
    if (type_ != nullptr) {
      entity_ = Ref<DoneRecorder>(new DoneRecorder(type_));
      // The entity now has two owners, this list and entity_. A test that wants it gone has to
      // drop both.
      entities_.push_back(Ref<Entity>(entity_.Get()));
    }
  }
  EntityAIType* type_ = nullptr;
  Ref<DoneRecorder> entity_;
};

TEST_F(UserSourceTest, AUserSourceMovesAtItsSpeedAndSaysWhenItArrives) {
  ASSERT_NE(entity_, nullptr);
  // The name is found whatever its case. The call stores the wanted phase and reports the change
  // at once; the phase itself moves only in the steps that follow.
  entity_->SetAnimationSourcePhase("LID", 1.0f);
  EXPECT_EQ(entity_->changes, 1);
  EXPECT_FLOAT_EQ(entity_->CurrentState().AnimationStates()[0].wanted, 1.0f);

  // Speed 0.5 times a step of 0.5 s is 0.25 a step, so the way from 0 to 1 takes four steps.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    // The answer is whether the step moved something, so the arriving step still returns true and
    // the first one at rest returns false.
    EXPECT_TRUE(entity_->AnimateControllers(0.5f, 0));
    EXPECT_NEAR(entity_->GetAnimationSourcePhase("lid"), expected[step], 1e-6f);
    // The arrival is reported in the very step that reaches the wanted phase, and not again in
    // later ones.
    EXPECT_EQ(entity_->done.size(), step == 3 ? 1u : 0u);
  }
  EXPECT_FALSE(entity_->AnimateControllers(0.5f, 0));
  ASSERT_EQ(entity_->done.size(), 1u);
  // The report carries the name as the config spells it, neither the LID that was asked for nor
  // the model's lid.
  EXPECT_EQ(entity_->done[0].first, "Lid");
  EXPECT_FLOAT_EQ(entity_->done[0].second, 1.0f);
  // An unknown name reads as phase 0 and needs no check by the caller.
  EXPECT_FLOAT_EQ(entity_->GetAnimationSourcePhase("no such source"), 0.0f);
}

// The frame's step skips the controllers of types with nothing to animate:
// a type with a source must still be moved by it.
TEST_F(UserSourceTest, TheFramesStepMovesTheTypesSources) {
  ASSERT_NE(entity_, nullptr);
  entity_->SetAnimationSourcePhase("lid", 1.0f);
  // Goes through Simulate instead of calling AnimateControllers, which would pass even if the
  // frame's step left the type out.
  entity_->Simulate(0.5f, 0);
  EXPECT_NEAR(entity_->GetAnimationSourcePhase("lid"), 0.25f, 1e-6f);
  // Three more steps of 0.25 bring 0.25 to 1 and give the one report of arrival.
  for (int step = 0; step < 3; ++step) entity_->Simulate(0.5f, 0);
  EXPECT_NEAR(entity_->GetAnimationSourcePhase("lid"), 1.0f, 1e-6f);
  ASSERT_EQ(entity_->done.size(), 1u);
  EXPECT_EQ(entity_->done[0].first, "Lid");
}

TEST_F(UserSourceTest, EveryStepThatMovesASourceAsksForTheGeneralUpdate) {
  ASSERT_NE(entity_, nullptr);
  entity_->SetAnimationSourcePhase("lid", 1.0f);
  // Setting the phase asks for an update before any step is made. The braces make a list of one
  // element, 0; the parentheses further down make five elements of 0.
  ASSERT_EQ(entity_->dirty, std::vector<int32_t>{0});
  // Four half-second steps move it, the arriving one included; at rest
  // nothing more is sent.
  for (int step = 0; step < 5; ++step) entity_->AnimateControllers(0.5f, 0);
  // One request from setting the phase and four from the moving steps make five; the fifth step
  // finds the source at rest and adds none.
  EXPECT_EQ(entity_->dirty, std::vector<int32_t>(5, 0));
}

TEST_F(UserSourceTest, APhaseThatIsNoNumberIsRefused) {
  ASSERT_NE(entity_, nullptr);
  // A NaN is unequal to every number, so a wanted phase of NaN could never be reached. It is
  // turned away when set: the step after it has nothing to move and the phase stays 0.
  entity_->SetAnimationSourcePhase("lid", std::nanf(""));
  EXPECT_FALSE(entity_->AnimateControllers(0.5f, 0));
  EXPECT_FLOAT_EQ(entity_->GetAnimationSourcePhase("lid"), 0.0f);
}

TEST_F(UserSourceTest, TheAnimatorStepsItsTargetUntilItRests) {
  ASSERT_NE(entity_, nullptr);
  // A wanted phase of 0.5 is two steps of 0.25 away, so the third step is the first that finds
  // nothing to do.
  entity_->SetAnimationSourcePhase("lid", 0.5f);
  const Ref<Entity> animator = entity_->CreateAnimator();
  ASSERT_EQ(world_.animals.size(), 1u);
  // Creating the animator also enters it in the World's list, from which it would get its steps;
  // here the test steps it by hand.
  EXPECT_EQ(world_.animals[0], animator.Get());
  EXPECT_FLOAT_EQ(animator->GetVisualStateDelay(), 0.0f);
  animator->Simulate(0.5f, 0);
  EXPECT_FALSE(animator->IsMarkedDeleted());
  animator->Simulate(0.5f, 0);
  // The second step arrives at 0.5 but still moved something, so the animator stays for one more.
  EXPECT_FALSE(animator->IsMarkedDeleted());
  // At rest: the target hears that its animations finished.
  animator->Simulate(0.5f, 0);
  EXPECT_TRUE(animator->IsMarkedDeleted());
  EXPECT_EQ(entity_->finished, 1);
  // The link is dropped together with the deletion mark, so a finished animator no longer points
  // at the entity.
  EXPECT_EQ(static_cast<EntityAnimator&>(*animator).Target(), nullptr);
}

// A house keeps its doors' animator: when the World lets the animator go
// unfinished (a reset, the shutdown), the animator must let go of the
// house, or the pair would hold a link past the landscape's objects.
TEST_F(UserSourceTest, AnAnimatorOutOfTheWorldLetsGoOfItsTarget) {
  ASSERT_NE(entity_, nullptr);
  // Both ways out of the World are tried on the same entity, each with a new animator.
  for (const bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown);
    entity_->SetAnimationSourcePhase("lid", shutdown ? 1.0f : 0.0f);
    const Ref<Entity> animator = entity_->CreateAnimator();
    // Checked before the call, as a target that was never set would make the check after it pass
    // for nothing.
    ASSERT_NE(static_cast<EntityAnimator&>(*animator).Target(), nullptr);
    if (shutdown) {
      animator->OnRemovedFromWorld();
    } else {
      animator->OnWorldReset();
    }
    EXPECT_EQ(static_cast<EntityAnimator&>(*animator).Target(), nullptr);
    // Being let go is not the end of the movement, so the target must not hear that it finished.
    // The counter is never reset between the two rounds, so it has to be 0 after both.
    EXPECT_EQ(entity_->finished, 0);
  }
}

TEST_F(UserSourceTest, AnAnimatorWhoseTargetDiedDeletesItself) {
  ASSERT_NE(entity_, nullptr);
  entity_->SetAnimationSourcePhase("lid", 1.0f);
  const Ref<Entity> animator = entity_->CreateAnimator();
  // Both owners are dropped, which destroys the entity. The animator's link does not keep it
  // alive, or the next step would still find a target.
  entities_.clear();
  entity_ = nullptr;
  animator->Simulate(0.5f, 0);
  EXPECT_TRUE(animator->IsMarkedDeleted());
}

// --- the weapon sources --------------------------------------------------------------------------

// The weapons layer as far as the weapon sources ask it: one class is a
// weapon type, and every mode has the muzzle values set here.
class FixtureWeaponItems final : public WeaponItems {
 public:
  // True for every entity, the knife too. A knife therefore counts as a weapon that is held and
  // differs from the revolver only by its type.
  bool IsWeapon(const EntityAI&) const override { return true; }
  // Exact match on one name: Knife gives an empty Ref, which stands for a class that is no weapon
  // type.
  Ref<EntityType> FindWeaponType(const char* className) const override {
    return std::string(className) == "Revolver" ? revolver : Ref<EntityType>();
  }
  // The mode asked about is ignored, so assigning muzzle changes what every holder reads from then
  // on.
  std::optional<WeaponMuzzleAnimation> MuzzleAnimationValues(const WeaponModePtr&) const override { return muzzle; }

  Ref<EntityType> revolver;
  WeaponMuzzleAnimation muzzle;
};

// A holder of the weapons it was given that offers them to the weapon
// sources, as a character does; the first is current.
class ArmedEntity final : public EntityAI, public IWeaponsHolder {
 public:
  explicit ArmedEntity(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // There is a single weapons state and no turrets, so the visitor sees one state and its answer
  // is passed on.
  bool VisitTurretWeapons(FindWeaponsFunc& find) const override { return find.Visit(weapons_); }
  EntityAI& WeaponsOwner() override { return *this; }
  // Stops at the first weapon the visitor answers with true and returns true for it; false means
  // all were seen, or there were none.
  bool ForEachWeapon(WeaponItemVisit visit) const override {
    for (EntityAI* weapon : carried) {
      if (visit(*weapon)) return true;
    }
    return false;
  }
  bool AddWeapon(EntityAI& weapon) override {
    // Only the bare pointer is kept. The caller has to keep the weapon alive, which the fixture
    // does through entities_.
    carried.push_back(&weapon);
    return true;
  }
  // This and the other requests that answer false do nothing; the weapon sources need only the
  // weapon list and the current weapon.
  bool RemoveWeaponByName(const char*) override { return false; }
  bool RemoveAllWeapons(WeaponItemVisit) override { return false; }
  bool RemoveAllWeaponsQuietly() override { return false; }
  bool ForEachMagazine(WeaponItemVisit) const override { return false; }
  bool AddMagazine(EntityAI&) override { return false; }
  bool RemoveItem(EntityAI&) override { return false; }
  bool RemoveMagazineByName(const char*) override { return false; }
  bool RemoveMagazines(WeaponItemVisit) override { return false; }
  void GetCurrentWeapon(WeaponModePtr& out) const override {
    // The front weapon is always the current one, so a weapon added later is carried but not
    // selected. With nothing carried the mode is empty.
    out = carried.empty() ? WeaponModePtr() : WeaponModePtr(carried.front(), 0, 0);
  }
  void SetCurrentWeapon(const WeaponModePtr&) override {}

  std::vector<EntityAI*> carried;

 private:
  // Built with this object as its holder. As it is declared after carried, it is destroyed first,
  // while the list still exists.
  WeaponsState weapons_{*this};
};

constexpr const char* kGunConfig = R"(class CfgVehicles {
  class Revolver { simulation = "scripted"; };
  class Knife { simulation = "scripted"; };
  class Gunman {
    simulation = "scripted"; model = "test\gunman";
    class AnimationSources {
      class Cylinder { source = "Revolving"; weapon = "Revolver"; };
      class Bolt { source = "reload"; weapon = "Revolver"; };
      class Mag { source = "ReloadMagazine"; weapon = "Revolver"; };
      class Blade { source = "reload"; weapon = "Knife"; };
      class Lever { source = "user"; animPeriod = 4; };
      class Pin { source = "direct"; };
      class oldBolt { weapon = "Revolver"; };
    };
  };
};)";

// Mind the order: the capacity comes before the rounds left here, but the Magazine record below
// takes left first. Magazine(0.0f, 6, 3) is 3 rounds left of 6.
WeaponMuzzleAnimation Magazine(float reload, int32_t capacity, int32_t left, int32_t multiplier = 1) {
  WeaponMuzzleAnimation values;
  values.reload = reload;
  values.magazine = WeaponMuzzleAnimation::Magazine{0.0f, 0.0f, left, capacity};
  values.multiplier = multiplier;
  return values;
}

// The phases are plain functions of the muzzle values, so they are checked without a type, an
// entity or a World.
TEST(WeaponSourcePhaseTest, PhasesFollowTheMuzzleAndItsMagazine) {
  struct Case {
    const char* what;
    float (*phase)(const WeaponMuzzleAnimation&);
    WeaponMuzzleAnimation values;
    float expected;
  };
  WeaponMuzzleAnimation reloading;
  reloading.magazineReload = 0.8f;
  // The fields are the reload time, the total reload time, the rounds left and the capacity: t/T
  // is 1 / 2 = 0.5. The phase adds the magazine reload, 0.8 + 0.5 = 1.3, and is held at 1.
  reloading.magazine = WeaponMuzzleAnimation::Magazine{1.0f, 2.0f, 5, 6};
  // Each variant is a copy with its own change: here 0.2 + 0.5 / 2 = 0.45.
  WeaponMuzzleAnimation halfway = reloading;
  halfway.magazineReload = 0.2f;
  halfway.magazine->reloadTime = 0.5f;
  WeaponMuzzleAnimation noTotal = reloading;
  noTotal.magazineReload = 0.3f;
  // With a total of 0 there is no ratio to take, so the phase is the magazine reload alone, 0.3.
  noTotal.magazine->reloadTimeTotal = 0.0f;
  WeaponMuzzleAnimation noMode = Magazine(0.0f, 6, 3);
  // The multiplier and the capacity are optional, and a missing one is not the same as 0: it
  // stands for a muzzle without a mode record or a magazine without a type. Either gives phase 0.
  noMode.multiplier.reset();
  WeaponMuzzleAnimation noMagazineType = Magazine(0.0f, 6, 3);
  noMagazineType.magazine->capacity.reset();
  WeaponMuzzleAnimation over;
  over.reload = 1.3f;
  WeaponMuzzleAnimation under;
  under.reload = -0.2f;
  // The revolving phase is the rounds left, divided by the multiplier, plus the reload, over the
  // capacity: (4 + 0.5) / 6 = 0.75, and with two rounds a shot (2 / 2) / 6 = 1 / 6. A capacity of
  // 0 gives 0 instead of a division.
  const Case cases[] = {
      {"3 of 6 left", RevolvingPhase, Magazine(0.0f, 6, 3), 0.5f},
      {"6 of 6: a whole turn stays 1", RevolvingPhase, Magazine(0.0f, 6, 6), 1.0f},
      {"4 of 6 half reloaded", RevolvingPhase, Magazine(0.5f, 6, 4), 0.75f},
      {"2 per shot, 2 of 6 left", RevolvingPhase, Magazine(0.0f, 6, 2, 2), 1.0f / 6.0f},
      {"no magazine", RevolvingPhase, WeaponMuzzleAnimation{}, 0.0f},
      {"no mode record", RevolvingPhase, noMode, 0.0f},
      {"no magazine type", RevolvingPhase, noMagazineType, 0.0f},
      {"a magazine of no capacity", RevolvingPhase, Magazine(0.0f, 0, 3), 0.0f},
      {"reload 1.3", ReloadPhase, over, 1.0f},
      {"reload below 0", ReloadPhase, under, 0.0f},
      {"reload 0.4", ReloadPhase, Magazine(0.4f, 6, 1), 0.4f},
      {"magazine reload 0.8 at t/T 0.5", ReloadMagazinePhase, reloading, 1.0f},
      {"magazine reload 0.2 at t/T 0.25", ReloadMagazinePhase, halfway, 0.45f},
      {"no total reload time", ReloadMagazinePhase, noTotal, 0.3f},
      {"no magazine to reload", ReloadMagazinePhase, WeaponMuzzleAnimation{}, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.phase(c.values), c.expected, 1e-5f) << c.what;
}

// Two weapon classes and a gunman whose sources name them. The weapon items have to be filled and
// installed before Gunman is bound, because its sources look up their weapon type by name through
// them.
class WeaponSourceTest : public AnimationSourceSetTest {
 protected:
  WeaponSourceTest() {
    UseConfig(kGunConfig);
    items_.revolver = Ref<EntityType>(BoundType("Revolver"));
    knife_ = BoundType("Knife");
    InstallWeaponItems(&items_);
    EnterAnimatedModel("test\\gunman", {{"cylinder", "cylinder"},
                                        {"bolt", "bolt"},
                                        {"mag", "mag"},
                                        {"blade", "blade"},
                                        {"lever", "lever"},
                                        {"pin", "pin"},
                                        {"oldBolt", "RELOAD"},
                                        {"lostBolt", "reload"}});
    // Bound last, once the items and the animated model are both in place.
    type_ = dynamic_cast<EntityAIType*>(BoundType("Gunman"));
  }
  // Runs before items_ is destroyed, so the installed pointer does not outlive it.
  ~WeaponSourceTest() override { InstallWeaponItems(nullptr); }

  // An armed entity of the type holding a weapon of the type, selected.
  Ref<ArmedEntity> Holding(EntityType* weaponType) {
    Ref<ArmedEntity> armed(new ArmedEntity(type_));
    entities_.push_back(Ref<Entity>(armed.Get()));
    auto* const weapon = new EntityAI(nullptr, dynamic_cast<EntityAIType*>(weaponType), CreationRecord{});
    entities_.push_back(Ref<Entity>(weapon));
    armed->AddWeapon(*weapon);
    return armed;
  }

  FixtureWeaponItems items_;
  EntityType* knife_ = nullptr;
  EntityAIType* type_ = nullptr;
};

TEST_F(WeaponSourceTest, TheTypeMakesTheWeaponSourcesOfItsMembers) {
  ASSERT_NE(type_, nullptr);
  const auto& by = type_->AnimationSources().ByAnimation();
  ASSERT_EQ(by.Size(), 8);
  const auto* const cylinder = dynamic_cast<const AnimationSourceRevolving*>(by[0].Get());
  ASSERT_NE(cylinder, nullptr) << "the source word ignores case";
  EXPECT_STREQ(cylinder->GetName().CStr(), "Cylinder") << "named after the member";
  EXPECT_EQ(cylinder->Weapon(), items_.revolver.Get());
  ASSERT_NE(dynamic_cast<const AnimationSourceReload*>(by[1].Get()), nullptr);
  ASSERT_NE(dynamic_cast<const AnimationSourceReloadMagazine*>(by[2].Get()), nullptr);
  const auto* const blade = dynamic_cast<const AnimationSourceReload*>(by[3].Get());
  ASSERT_NE(blade, nullptr);
  // The entry is still a reload source, only without a weapon, so its phase will read 0.
  EXPECT_EQ(blade->Weapon(), nullptr) << "a class that is no weapon type links nothing";
  const auto* const lever = dynamic_cast<const AnimationSourceUser*>(by[4].Get());
  ASSERT_NE(lever, nullptr);
  // animPeriod 4 gives 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(lever->Speed(), 0.25f);
  const auto* const pin = dynamic_cast<const AnimationSourceDirect*>(by[5].Get());
  ASSERT_NE(pin, nullptr);
  // An entry whose word is direct is named after its member, unlike an entry with an unknown word
  // such as flapper, which takes the word as its name.
  EXPECT_STREQ(pin->GetName().CStr(), "Pin");
  // The old-style word: a reload source of the animation's member, told
  // once per lookup; a missing member reads as no weapon.
  const auto* const oldBolt = dynamic_cast<const AnimationSourceReload*>(by[6].Get());
  // No member is called reload, so the word itself is used, whatever its case. The weapon then
  // comes from the member named after the animation, which has no source word of its own.
  ASSERT_NE(oldBolt, nullptr);
  EXPECT_STREQ(oldBolt->GetName().CStr(), "");
  EXPECT_EQ(oldBolt->Weapon(), items_.revolver.Get());
  const auto* const lostBolt = dynamic_cast<const AnimationSourceReload*>(by[7].Get());
  ASSERT_NE(lostBolt, nullptr);
  EXPECT_EQ(lostBolt->Weapon(), nullptr);
  // Two animations use the old word, oldBolt and lostBolt, so the missing member is told as well.
  EXPECT_EQ(LoggedCount("Old style reload used in "), 2);
  EXPECT_TRUE(Logged("Gunman/AnimationSources/"));
}

TEST_F(WeaponSourceTest, ThePhaseIsTheHeldWeaponsAndZeroWithoutIt) {
  ASSERT_NE(type_, nullptr);
  const AnimationSource& cylinder = *type_->AnimationSources().ByAnimation()[0];
  // The values are read when the phase is asked for, so they can be set after the type has made
  // its sources: 3 / 6 = 0.5.
  items_.muzzle = Magazine(0.0f, 6, 3);
  const Ref<ArmedEntity> gunman = Holding(items_.revolver.Get());
  EXPECT_NEAR(cylinder.GetPhase(gunman->CurrentState(), *gunman), 0.5f, 1e-5f);

  const Ref<ArmedEntity> cutter = Holding(knife_);
  EXPECT_EQ(cylinder.GetPhase(cutter->CurrentState(), *cutter), 0.0f) << "no weapon of the source's type";
  const Ref<ArmedEntity> unarmed(new ArmedEntity(type_));
  entities_.push_back(Ref<Entity>(unarmed.Get()));
  EXPECT_EQ(cylinder.GetPhase(unarmed->CurrentState(), *unarmed), 0.0f);
  // A type with weapon sources does not make its entity a holder: DoneRecorder has no
  // IWeaponsHolder, and the source answers 0. The object is on the stack and so is kept out of
  // entities_, which owns what it lists.
  DoneRecorder plain(type_);
  EXPECT_EQ(cylinder.GetPhase(plain.CurrentState(), plain), 0.0f) << "an entity that holds no weapons";
  // A holder of the type whose selected weapon is another.
  auto* const revolver = new EntityAI(nullptr, dynamic_cast<EntityAIType*>(items_.revolver.Get()), CreationRecord{});
  entities_.push_back(Ref<Entity>(revolver));
  // The knife was added first and stays current. Carrying the revolver is not enough, the phase
  // belongs to the selected weapon.
  cutter->AddWeapon(*revolver);
  EXPECT_EQ(cylinder.GetPhase(cutter->CurrentState(), *cutter), 0.0f);

  // Without the weapons layer's answer every weapon source is still.
  InstallWeaponItems(nullptr);
  // The gunman is the holder that gave 0.5 above, so the 0 can come only from the missing weapon
  // items.
  EXPECT_EQ(cylinder.GetPhase(gunman->CurrentState(), *gunman), 0.0f);
}

}  // namespace
}  // namespace entities_test

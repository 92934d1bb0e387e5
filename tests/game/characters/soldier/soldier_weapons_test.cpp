// The soldier's shot rules: firing in water, the cycle of a weapon fired
// empty, the raise a fire attempt keeps, the flash variants and the fire
// blend by ammunition kind, and the item uses a player may ask for.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/characters/soldier/soldier.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/game/characters/soldier/soldier_pilot_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace soldier_weapons_test {
namespace {

using soldier_pilot_test::SoldierPilotTest;

TEST(SoldierShotRules, WaterAllowsAStandingShotUpToTheHipsAndALyingOneBarely) {
  struct Case {
    bool touching;
    float depth;
    bool lying;
    bool fires;
  };
  // Standing, 0.9 still fires and 0.91 does not, so the limit itself is allowed. Lying, 0.2 fires
  // and 0.5 does not. When the soldier does not touch water the depth is not considered, as the
  // 3.0 case shows.
  const Case cases[] = {
      {true, 0.5f, false, true}, {true, 0.5f, true, false}, {true, 0.9f, false, true}, {true, 0.91f, false, false},
      {true, 0.2f, true, true},  {false, 3.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.touching << " " << c.depth << " " << c.lying);
    EXPECT_EQ(Soldier::WaterAllowsFiring(c.touching, c.depth, c.lying), c.fires);
  }
}

TEST(SoldierShotRules, ARevolvingMuzzleFiredEmptyStartsOneCycleAndARunningCycleSwallowsTheNext) {
  Muzzle muzzle;
  muzzle.type = Ref<MuzzleType>(new MuzzleType());
  muzzle.type->ejectType = kEjectRevolving;
  muzzle.type->chamberSize = 6;
  // From a new muzzle the call sets reload to 1, which marks the cycle as running, and moves the
  // chamber from 0 to 1.
  EXPECT_TRUE(Soldier::StepEmptyCycle(muzzle));
  EXPECT_EQ(muzzle.reload, 1.0f);
  EXPECT_EQ(muzzle.chamber.cycle, 1);
  // The cycle runs: the attempt does nothing at all.
  EXPECT_FALSE(Soldier::StepEmptyCycle(muzzle));
  EXPECT_EQ(muzzle.reload, 1.0f);
  EXPECT_EQ(muzzle.chamber.cycle, 1);

  // The cycle wraps at the chamber count.
  muzzle.reload = 0.0f;
  // The last of six chambers: 5 + 1 reaches the chamber size and goes back to 0. The reload was
  // cleared first because a cycle still running would refuse the attempt.
  muzzle.chamber.cycle = 5;
  EXPECT_TRUE(Soldier::StepEmptyCycle(muzzle));
  EXPECT_EQ(muzzle.chamber.cycle, 0);

  // A manually rechambered weapon takes the other path: its reload is set to the rechamber
  // constant, and the revolving flag, set here beforehand, has to be cleared.
  Muzzle manual;
  manual.type = Ref<MuzzleType>(new MuzzleType());
  manual.type->ejectType = kEjectManualRechamber;
  manual.chamber.revolving = true;
  EXPECT_TRUE(Soldier::StepEmptyCycle(manual));
  EXPECT_EQ(manual.reload, Muzzle::kManualRechamber);
  EXPECT_FALSE(manual.chamber.revolving);
}

TEST(SoldierShotRules, SuccessiveFlashVariantsNeverRepeat) {
  // Static, so the lambda can change it without a capture. The fixed seed makes the sequence the
  // same in each fresh run of the program.
  static uint32_t state = 12345u;
  const auto draw = [] {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Divided by 2^24, the result
    // is at least 0 and stays below 1.
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  // Minus one matches no variant, so the first draw is free to give any of the three.
  int32_t previous = -1;
  std::vector<int32_t> seen(3, 0);
  for (int i = 0; i < 300; ++i) {
    const int32_t variant = Soldier::NextFlashVariant(previous, draw);
    // The range checks have to stop the test, because the variant is used as an index into the
    // counts.
    ASSERT_GE(variant, 0);
    ASSERT_LE(variant, 2);
    ASSERT_NE(variant, previous);
    ++seen[static_cast<size_t>(variant)];
    previous = variant;
  }
  // An even spread over 300 draws would be about 100 each. The bound of 50 only catches a variant
  // that is strongly neglected.
  for (const int32_t count : seen) EXPECT_GT(count, 50);
  // A source that always answers the same still gives another variant.
  EXPECT_NE(Soldier::NextFlashVariant(1, [] { return 0.5f; }), 1);
}

TEST(SoldierShotRules, TheFireBlendStartsForBulletsRocketsAndFastShellsOnly) {
  struct Case {
    AmmoSimulation kind;
    float initSpeed;
    bool fired;
  };
  // Only for shells does the speed decide among these cases: 30 counts and 29.9 does not. A
  // missile counts even with an initial speed of 0, since it gains its speed after launch.
  const Case cases[] = {
      {AmmoSimulation::kBullet, 900.0f, true}, {AmmoSimulation::kSpread, 400.0f, true},
      {AmmoSimulation::kMissile, 0.0f, true},  {AmmoSimulation::kShell, 29.9f, false},
      {AmmoSimulation::kShell, 30.0f, true},   {AmmoSimulation::kSmoke, 10.0f, false},
      {AmmoSimulation::kPipeBomb, 0.0f, false}, {AmmoSimulation::kStroke, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int32_t>(c.kind));
    EXPECT_EQ(Soldier::ShotSetsJustFired(c.kind, c.initSpeed), c.fired);
  }
}

TEST_F(SoldierPilotTest, AFireAttemptKeepsTheWeaponRaisedForFourteenSecondsUnlessRaisedForGood) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->KeepWeaponRaised();
  EXPECT_EQ(soldier->weaponRaiseTime, 14.0f);
  // Zeroed so that a second write of 14 would show. With the weapon raised for good, the call must
  // leave the timer alone.
  soldier->weaponRaiseTime = 0.0f;
  soldier->weaponRaised = true;
  soldier->KeepWeaponRaised();
  EXPECT_EQ(soldier->weaponRaiseTime, 0.0f);
  // Without a weapon nothing fires and nothing is raised.
  soldier->weaponRaised = false;
  // An empty weapon mode is refused before the raise is kept, which is why the timer is still zero
  // afterwards.
  EXPECT_FALSE(soldier->TryFire(WeaponModePtr()));
  EXPECT_EQ(soldier->weaponRaiseTime, 0.0f);
}

TEST_F(SoldierPilotTest, AnItemUseNeedsAnItemInTheHandsAndAKnownKind) {
  Ref<Soldier> soldier = MakeSoldier();
  // Runs through the three known kinds and one value on either side of them; with nothing held,
  // all must fail alike.
  for (const int32_t kind : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(soldier->UseItemInHands(kind, 2.0f)) << "empty hands use nothing";
  }
}

// An item class of the scripts with the three use methods, one that takes
// them from its base, and one without any.
constexpr const char* kItemUseScripts = R"(
int g_singleUses;
int g_continuousStarts;
float g_cancelledAfter;
class SampleTorch
{
  void OnSingleUse() { g_singleUses = g_singleUses + 1; }
  void OnContinuousStart() { g_continuousStarts = g_continuousStarts + 1; }
  void OnContinuousCancel(float seconds) { g_cancelledAfter = seconds; }
};
class SampleLamp : SampleTorch
{
};
class SampleStone
{
};
)";

// Compiles the sample scripts in a context of its own and gives tests a soldier holding an item of
// a chosen script class. Script globals are the only record of what was called, so tests read them
// through Int and Float before and after each use.
class ItemUseScriptTest : public SoldierPilotTest {
 protected:
  ItemUseScriptTest() : previousContext_(zrn::ScriptContext::Current()) {
    // The context must be current before the compile and stay so while items of its classes are
    // alive. The earlier one is remembered for the destructor.
    zrn::ScriptContext::SetCurrentContext(&context_);
    compiled_ = zrn::test::CompileSource(context_, nullptr, {{"item_use.c", kItemUseScripts}});
  }
  ~ItemUseScriptTest() override {
    // The order matters: the item leaves the hands, loses its script class and is freed together
    // with the soldier while this context is still current. Only then does the earlier context
    // return.
    if (soldier_) soldier_->SetItemInHands(nullptr);
    if (item_) item_->SetClass(nullptr);
    item_.Free();
    soldier_.Free();
    zrn::ScriptContext::SetCurrentContext(previousContext_);
  }
  // The soldier holding an item of the script class.
  void Hold(const char* className) {
    soldier_ = MakeSoldier();
    item_ = Ref<EntityAI>(new EntityAI(nullptr, nullptr, CreationRecord{}));
    // Without a module the class is null, and the assertion below reports the class name instead
    // of a null module being searched.
    zrn::Class* const cls = compiled_.module != nullptr ? compiled_.module->FindClass(className, false) : nullptr;
    ASSERT_NE(cls, nullptr) << className;
    item_->SetClass(cls);
    // The hands get a plain pointer, while item_ is the fixture's own reference. That is why a
    // test empties the hands before holding something else.
    soldier_->SetItemInHands(item_.Get());
  }
  // Reads the integer member of the global's value, so the name must be that of a script int. The
  // module is dereferenced unchecked, which is why tests assert a successful compile first.
  int32_t Int(const char* name) { return zrn::test::GlobalOf(*compiled_.module, name)->value.i; }
  float Float(const char* name) { return zrn::test::GlobalOf(*compiled_.module, name)->value.f; }

  zrn::ScriptContext context_{zrn::CreateStaticBuffer(1 << 20, false)};
  zrn::ScriptContext* previousContext_;
  zrn::test::CompiledModule compiled_;
  Ref<Soldier> soldier_;
  Ref<EntityAI> item_;
};

TEST_F(ItemUseScriptTest, EachUseKindReachesItsScriptMethodOnTheServer) {
  ASSERT_TRUE(compiled_.ok) << (compiled_.errors.empty() ? "" : compiled_.errors.front());
  // SampleLamp declares no methods itself, so the second pass proves that the lookup also finds
  // those of a base class.
  for (const char* cls : {"SampleTorch", "SampleLamp"}) {
    SCOPED_TRACE(cls);
    // The globals live in the module and carry over from one class to the next, so counts are
    // compared with their value at the start of each pass: the lamp takes them from 1 to 2.
    const int32_t singles = Int("g_singleUses");
    const int32_t starts = Int("g_continuousStarts");
    Hold(cls);
    EXPECT_TRUE(soldier_->UseItemInHands(Soldier::kSingleUse, 0.0f));
    EXPECT_EQ(Int("g_singleUses"), singles + 1);
    EXPECT_TRUE(soldier_->UseItemInHands(Soldier::kContinuousStart, 0.0f));
    EXPECT_EQ(Int("g_continuousStarts"), starts + 1);
    EXPECT_TRUE(soldier_->UseItemInHands(Soldier::kContinuousCancel, 2.5f));
    EXPECT_EQ(Float("g_cancelledAfter"), 2.5f) << "the seconds held reach the method";
    // Kind 3 and beyond do nothing.
    EXPECT_FALSE(soldier_->UseItemInHands(3, 1.0f));
    EXPECT_EQ(Int("g_singleUses"), singles + 1);
    EXPECT_EQ(Int("g_continuousStarts"), starts + 1);
    EXPECT_EQ(Float("g_cancelledAfter"), 2.5f);
    // Lets go of the item before the next Hold replaces both the soldier and the item.
    soldier_->SetItemInHands(nullptr);
  }
}

TEST_F(ItemUseScriptTest, TheSecondsHeldAreBoundedAndAClassWithoutTheMethodsDoesNothing) {
  ASSERT_TRUE(compiled_.ok) << (compiled_.errors.empty() ? "" : compiled_.errors.front());
  Hold("SampleTorch");
  struct Case {
    float sent;
    float received;
  };
  // Below zero becomes 0 and a huge finite value is cut to 3600. NaN and infinity both give 0, so
  // infinity is treated as invalid input and not as a very long hold.
  for (const Case& c : {Case{-5.0f, 0.0f}, Case{1.0e9f, 3600.0f}, Case{std::nanf(""), 0.0f},
                        Case{std::numeric_limits<float>::infinity(), 0.0f}}) {
    SCOPED_TRACE(c.sent);
    soldier_->UseItemInHands(Soldier::kContinuousCancel, c.sent);
    EXPECT_EQ(Float("g_cancelledAfter"), c.received);
  }
  // A client's use is the server's to run: on a client nothing is called.
  const int32_t singles = Int("g_singleUses");
  {
    class ItemUseClient final : public ObjectNetwork {
     public:
      bool IsServer() const override { return false; }
      void CreateLocalObject(NetworkObject&) override {}
    } client;
    // Takes the place of the fixture's server network for one call, so the same soldier and item
    // are now asked on a client.
    InstallObjectNetwork(&client);
    EXPECT_FALSE(soldier_->UseItemInHands(Soldier::kSingleUse, 0.0f));
    // The server must be back before the class without methods is tried. Otherwise its uses would
    // be refused for the role, and the missing methods would never be looked for.
    InstallObjectNetwork(&server_);
  }
  EXPECT_EQ(Int("g_singleUses"), singles);
  soldier_->SetItemInHands(nullptr);
  item_->SetClass(nullptr);

  // The last case above left 0 here, so a cancel that did get through with 1.0 would be seen.
  const float cancelled = Float("g_cancelledAfter");
  Hold("SampleStone");
  for (const int32_t kind : {Soldier::kSingleUse, Soldier::kContinuousStart, Soldier::kContinuousCancel}) {
    // The return value is left open; what matters is that no global changes.
    soldier_->UseItemInHands(kind, 1.0f);
  }
  EXPECT_EQ(Int("g_singleUses"), singles);
  EXPECT_EQ(Float("g_cancelledAfter"), cancelled);
}

TEST_F(SoldierPilotTest, ASuicideKillsTheCharacterOnceAndMarksIt) {
  Ref<Soldier> soldier = MakeSoldier();
  ASSERT_FALSE(soldier->IsDead());
  soldier->CommitSuicide();
  EXPECT_TRUE(soldier->IsDead());
  EXPECT_TRUE(soldier->suicideCommitted);
  // A dead character commits nothing further.
  soldier->suicideCommitted = false;
  soldier->CommitSuicide();
  EXPECT_FALSE(soldier->suicideCommitted);
}

}  // namespace
}  // namespace soldier_weapons_test

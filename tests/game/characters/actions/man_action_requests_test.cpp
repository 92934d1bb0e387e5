// A character's action requests and the effects of their contexts: what a
// missing move does, what is in progress, the throw and door requests, a
// context performed at most once and each kind's own steps.

#include <gtest/gtest.h>

#include "entities/entity_object_values.h"
#include "exprscript/game_state.h"
#include "game/characters/actions/man_magazine_use.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/magazine.h"
#include "tests/support/report_log_open.h"
#include "tests/game/characters/actions/man_actions_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace man_actions_test {
namespace {

using vorn::test::Slot;

// Counts its performs and answers the function it is given.
class CountedContext final : public ActionContextBase {
 public:
  // The kind goes into the function code only. The class stays unrelated to the real contexts, so
  // a test can tell effects chosen by the code from steps that belong to a class.
  explicit CountedContext(int32_t kind) { function = kind; }
  void OnPerform(Man&) override { ++performs; }
  LSError Serialize(ParamArchive&) override { return LSOK; }
  int performs = 0;
};

TEST_F(ManActionsTest, AContextIsPerformedOnceWithItsOwnStepAndTheCharactersEffect) {
  // Collects the character's steps as text in call order, so one list shows both what ran and how
  // often.
  RecordedManSteps steps;
  const Ref<CountedContext> getOut = new CountedContext(18);
  man_->PerformContext(getOut.Get());
  EXPECT_EQ(getOut->performs, 1);
  EXPECT_TRUE(getOut->performed);
  EXPECT_TRUE(man_->getOutAllowed);
  // Taken back by hand, so that a second effect could be seen; left true, the check below would
  // fail for the wrong reason.
  man_->getOutAllowed = false;
  man_->PerformContext(getOut.Get());
  EXPECT_EQ(getOut->performs, 1) << "a second perform runs no step";
  EXPECT_FALSE(man_->getOutAllowed) << "nor the effect";

  const Ref<ActionContextThrow> thrown = new ActionContextThrow();
  thrown->function = 3;
  man_->PerformContext(thrown.Get());
  man_->PerformContext(thrown.Get());
  // A default context that claims the throw's code throws nothing.
  const Ref<CountedContext> fake = new CountedContext(3);
  man_->PerformContext(fake.Get());
  // Three performs leave one entry. The second perform of the real throw is stopped by its
  // performed flag, and the fake one has code 3 but not the throw's class.
  EXPECT_EQ(steps.calls, std::vector<std::string>{"release thrown"});
}

// Objects as scripts see them: 7 for the character under test, else 0.
Object* gValuedMan = nullptr;
// The null test matters because gValuedMan is itself null outside the test: without it a null
// object would compare equal and answer 7.
GameValue ManAsSeven(Object* object) { return GameValue(object == gValuedMan && object != nullptr ? 7.0f : 0.0f); }

TEST_F(ManActionsTest, AMissingActionPerformsItsHandlerAtOnceWithThisTheCharacter) {
  gValuedMan = man_.Get();
  // Has to be in place before the handler runs, since it is what turns the character into the
  // number the script stores.
  InstallEntityObjectValueHook(&ManAsSeven);
  GameState& state = GlobalGameState();
  // Globals outlive a test, so an old value is cleared first; otherwise a handler that never ran
  // could still seem to have run.
  state.VarSet("handledBy", GameValue(), false, false, nullptr);
  const GameDataCode code(state, "handledBy = _this", nullptr);
  // False speaks of the missing action only. The handler has already run by the time the call
  // returns.
  EXPECT_FALSE(man_->PlayActionWithHandler("Salutes", code)) << "no such action";
  const GameValue handledBy = state.VarGet("handledBy", false, nullptr);
  EXPECT_FLOAT_EQ(handledBy.GetScalar(), 7.0f);
  EXPECT_FLOAT_EQ(state.VarGet("_this", false, nullptr).GetScalar(), 0.0f) << "\"_this\" stays inside";
  // The hook and the pointer are global, so both are reset before the character goes away.
  InstallEntityObjectValueHook(nullptr);
  gValuedMan = nullptr;
  state.VarSet("handledBy", GameValue(), false, false, nullptr);
  state.VarSet("leaked", GameValue(), false, false, nullptr);
}

TEST_F(ManActionsTest, APlayRequestQueuesItsMoveAndAMissingOneIsPerformedOnTheServerOnly) {
  EXPECT_TRUE(man_->PlayActionGlobal("Salute"));
  ASSERT_FALSE(man_->movesLayer.GetPath().Empty());
  // The newest request is the last on the path. This is a reference into the path, so it is used
  // up before Stand() below changes the queue.
  const MoveRequest& queued = man_->movesLayer.GetPath()[man_->movesLayer.GetPath().Size() - 1];
  EXPECT_EQ(queued.move, Id("SaluteMove"));
  ASSERT_TRUE(queued.context);
  EXPECT_EQ(queued.context->GetMoveId(), Id("SaluteMove"));
  EXPECT_EQ(queued.context->GetActionIndex(), 143) << "named by string";
  Stand();
  EXPECT_TRUE(man_->PlayActionByIndex(ManAction::Salute));
  // Asked for by index, the context keeps 83; asked for by name, as above, it answers 143, the
  // value for no index.
  EXPECT_EQ(man_->movesLayer.GetPath()[man_->movesLayer.GetPath().Size() - 1].context->GetActionIndex(), 83);

  Stand();
  server_.server = false;
  // The client's request still succeeds and queues its move; only the context is left out.
  EXPECT_TRUE(man_->PlayActionGlobal("Salute"));
  EXPECT_FALSE(man_->movesLayer.GetPath()[man_->movesLayer.GetPath().Size() - 1].context)
      << "a client requests the move without a context";
}

TEST_F(ManActionsTest, RequestsWithAContextOfTheirOwn) {
  struct Case {
    int32_t function;
    bool queued;
  };
  // Functions 0, 10 and 11 are accepted, while 12 and 5 are turned down without queueing anything.
  for (const Case& c : {Case{0, true}, Case{10, true}, Case{11, true}, Case{12, false}, Case{5, false}}) {
    // Empties the path first. Without it the request from function 11 would still be there when 12
    // is expected to queue nothing.
    Stand();
    man_->PlayRequestedActionWithContext("Salute", c.function, true);
    EXPECT_EQ(!man_->movesLayer.GetPath().Empty(), c.queued) << c.function;
    if (c.function == 10) {
      EXPECT_TRUE(Queued(10));
      const MoveRequest& request = man_->movesLayer.GetPath()[man_->movesLayer.GetPath().Size() - 1];
      // The flag is the last argument of the request, carried over into the context.
      EXPECT_TRUE(request.context->GetRequestFlag());
      EXPECT_EQ(request.context->GetMoveId(), Id("SaluteMove"));
    }
  }
}

TEST_F(ManActionsTest, AGrenadesUseIsTheCharactersThrow) {
  // Goes through the magazine's own use code instead of calling the character, so the installed
  // services are tested along the way.
  ManMagazineUse use(CurrentMagazineActionServices());
  const Ref<Magazine> grenade(new Magazine(nullptr));
  EXPECT_TRUE(use.Throw(*man_, *grenade));
  ASSERT_TRUE(Queued(3));
  const auto& path = man_->movesLayer.GetPath();
  // The function code alone would not prove that the item came along, so the class is checked
  // before its item is read.
  const auto* const thrown = dynamic_cast<const ActionContextThrow*>(path[path.Size() - 1].context.Get());
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->item.Get(), grenade.Get());
  // The first throw is still queued, and that alone refuses the second; the grenade itself does
  // not matter.
  EXPECT_FALSE(use.Throw(*man_, *grenade)) << "one throw at a time";
  const Ref<EntityAI> crate(new EntityAI(nullptr, nullptr, CreationRecord{}));
  EXPECT_FALSE(use.Throw(*crate, *grenade)) << "no character, no throw";
}

TEST_F(ManActionsTest, ASecondThrowIsRefusedWhileTheFirstIsQueued) {
  // A null object is accepted here, as the request is about the queue and not about the item.
  EXPECT_TRUE(man_->ThrowObject(nullptr));
  EXPECT_TRUE(Queued(3));
  EXPECT_FALSE(man_->ThrowObject(nullptr));
  // A start is judged by throwStartTime, not by the queue, so it is accepted although a throw is
  // waiting there. Nonzero means a start is in progress, which refuses the next one.
  EXPECT_TRUE(man_->StartThrow(nullptr));
  EXPECT_NE(man_->throwStartTime, 0);
  EXPECT_FALSE(man_->StartThrow(nullptr)) << "a throw start is in progress";
  man_->throwStartTime = 0;
  EXPECT_FALSE(man_->StartThrowRelease()) << "no release move: nothing queued";
}

TEST_F(ManActionsTest, HandsAreBusyWhileAReloadBlendsOut) {
  EXPECT_FALSE(man_->IsHandsBusy());
  const Ref<ActionContextReload> reload = new ActionContextReload();
  reload->function = 2;
  Moves().secondary.context = reload.Get();
  // Below 1 the secondary move still takes part in the blend, so its reload keeps the hands busy.
  // At 1.0 the context is still set but no longer counts.
  Moves().primaryFactor = 0.4f;
  EXPECT_TRUE(man_->IsHandsBusy());
  EXPECT_FALSE(man_->IsActionInProgress(2, false)) << "only while blending out counts";
  Moves().primaryFactor = 1.0f;
  EXPECT_FALSE(man_->IsHandsBusy());
}

TEST_F(ManActionsTest, AGestureActionRunsFromSaluteToShaveUntilPerformed) {
  struct Case {
    int32_t index;
    bool running;
  };
  // The range includes both ends: 83 and 104 count, their neighbours 82 and 105 do not. 143 is the
  // value for no action.
  for (const Case& c : {Case{82, false}, Case{83, true}, Case{104, true}, Case{105, false}, Case{143, false}}) {
    const Ref<PlayActionContext> context = new PlayActionContext(man_.Get());
    context->actionIndex = c.index;
    // Put straight into the running state, without the queue, so that only the index and the
    // performed flag decide.
    Moves().primary.context = context.Get();
    EXPECT_EQ(man_->IsGestureActionRunning(), c.running) << c.index;
    // Being performed ends the gesture even when its index is inside the range.
    context->performed = true;
    EXPECT_FALSE(man_->IsGestureActionRunning());
  }
  Moves().primary.context = Ref<ActionContextBase>();
}

TEST_F(ManActionsTest, AGestureMoveWithoutGesturesIsRefused) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const Ref<CountedContext> context = new CountedContext(0);
  // The refusal comes with a report, and the context is not performed although the last argument
  // asks for it when the move is missing.
  EXPECT_FALSE(man_->QueueMove(ActionMapEntry{0, 1}, context.Get(), true));
  EXPECT_EQ(context->performs, 0);
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"No gestures available"});
  // An entry with -1 names no move. The two requests part ways here: this one drops the context,
  // while QueueMove with true performs it at once.
  EXPECT_FALSE(man_->QueueMoveOnLayer(ActionMapEntry{-1, 0}, context.Get()));
  EXPECT_EQ(context->performs, 0) << "the specific requests drop their context";
  EXPECT_FALSE(man_->QueueMove(ActionMapEntry{-1, 0}, context.Get(), true));
  EXPECT_EQ(context->performs, 1);
}

TEST_F(ManActionsTest, CloseRangeStartsOnceAndEndsOnPerform) {
  RecordedManSteps steps;
  const Ref<ActionContextCloseRange> attack = new ActionContextCloseRange();
  attack->function = 10;
  attack->man = ManLink(man_.Get());
  man_->closeRangePhase = 0;
  // Two starts give one "closeRange 2" in the list, because the first sets the started flag. The
  // phase goes from 0 to 2 on the start and back to 0 on the perform.
  attack->OnStart();
  attack->OnStart();
  EXPECT_EQ(man_->closeRangePhase, 2);
  man_->PerformContext(attack.Get());
  EXPECT_EQ(steps.calls, (std::vector<std::string>{"closeRange 2", "closeRange 0"}));

  // Without its character the start still counts as done.
  const Ref<ActionContextCloseRange> orphan = new ActionContextCloseRange();
  orphan->function = 11;
  orphan->OnStart();
  EXPECT_TRUE(orphan->started);
  // The character arrives too late: the context already counts as started, so the list keeps its
  // two entries.
  orphan->man = ManLink(man_.Get());
  orphan->OnStart();
  EXPECT_EQ(steps.calls.size(), 2u);
}

TEST_F(ManActionsTest, AReloadFollowsTheWeaponAndAFinishedOneDoesNotReloadAgain) {
  RecordedWeaponSteps weapons;
  // The character stands in for the weapon: any entity makes a valid mode.
  const auto reloadContext = [&] {
    // The true and the 4 come back in the expected step "reload 1 4", as the chamber flag and the
    // limit.
    Ref<ActionContextReload> reload = new ActionContextReload(man_.Get(), 1.0f, true, 4);
    reload->function = 2;
    reload->weapon = WeaponModePtr(man_.Get(), 0, 0);
    return reload;
  };
  const Ref<ActionContextReload> plain = reloadContext();
  // The answer is the phase passed in, not a running sum: 0.25 and then 0.5 give 0.25 and 0.5. The
  // reload action starts on the first call only, hence one "start reload".
  EXPECT_FLOAT_EQ(plain->GetPhase(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(plain->GetPhase(0.5f), 0.5f);
  man_->PerformContext(plain.Get());
  EXPECT_EQ(weapons.calls, (std::vector<std::string>{"start reload", "reload 1 4"}));

  weapons.calls.clear();
  // With the weapon done at 0.5, asking for phase 0.6 passes that point and sets the finished
  // flag. The perform then leaves out the "reload 1 4" step.
  weapons.finishAt = 0.5f;
  const Ref<ActionContextReload> finished = reloadContext();
  finished->GetPhase(0.6f);
  EXPECT_TRUE(finished->finished);
  man_->PerformContext(finished.Get());
  EXPECT_EQ(weapons.calls, std::vector<std::string>{"start reload"});
}

TEST_F(ManActionsTest, ALockWithoutALockpickReportsAndTheThrowStartWaitsForItsRelease) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const Ref<ActionContextLockUnlockDoor> lock = new ActionContextLockUnlockDoor();
  // Codes 19 and 20 both belong to the door lock; the ruined pick further down uses the other one
  // and gets the same report.
  lock->function = 19;
  man_->PerformContext(lock.Get());
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"unable to lock/unlock door with no lockpick"});
  // The request itself does nothing without an item in the hands, silently.
  man_->LockUnlockDoor(true, nullptr, 0);
  EXPECT_EQ(log.Texts(Slot::LstF).size(), 1u);
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty());

  const Ref<ActionContextThrowItem> start = new ActionContextThrowItem();
  start->function = 4;
  man_->PerformContext(start.Get());
  EXPECT_FALSE(Queued(5));
  const Ref<ActionContextThrowItem> release = new ActionContextThrowItem();
  release->function = 5;
  // Any nonzero time marks a start in progress; performing the release has to bring it back to 0,
  // or later starts would be refused.
  man_->throwStartTime = 77;
  man_->PerformContext(release.Get());
  EXPECT_EQ(man_->throwStartTime, 0);
}

TEST_F(ManActionsTest, VehicleDoorRequestsSwitchAtOnceAndMarkTheGettingOut) {
  man_->CloseVehicleDoor("Salute", "ThrowGrenade", 2);
  // The move is already the running one, not an entry waiting on the path.
  EXPECT_EQ(Moves().primary.move, Id("SaluteMove"));
  ASSERT_TRUE(Moves().primary.context);
  EXPECT_EQ(Moves().primary.context->GetFunction(), 17);
  EXPECT_TRUE(man_->ManState().gettingOut);
  const ActionContextBase* const first = Moves().primary.context.Get();
  // The actions differ from the first call, so a second closing that got through would replace
  // both the move and the context.
  man_->CloseVehicleDoor("Throw", "Salute", 1);
  EXPECT_EQ(Moves().primary.context.Get(), first) << "one door closing at a time";
  // Not in a vehicle: performing it closes nothing and leaves the flag.
  man_->PerformContext(Moves().primary.context.Get());
  EXPECT_TRUE(man_->ManState().gettingOut);

  Stand();
  // The flag was left true by the door above; without this reset the check after AllowGetOut would
  // pass by itself.
  man_->ManState().gettingOut = false;
  man_->AllowGetOut("ThrowGrenade");
  EXPECT_EQ(Moves().primary.move, Id("Throw"));
  EXPECT_TRUE(man_->ManState().gettingOut);
  man_->PerformContext(Moves().primary.context.Get());
  EXPECT_TRUE(man_->getOutAllowed);
}

TEST_F(ManActionsTest, ALockpickInTheHandsLocksAtOnceOrThroughItsActionAndARuinedOneDoesNothing) {
  RegisterInventoryItemTypes();
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // The item is returned as a reference so that its damage can still be read after the request.
  const auto inHands = [&](const char* className, float damage) {
    Ref<EntityAI> item(new EntityAI(nullptr, static_cast<EntityAIType*>(BoundType(className)), CreationRecord{}));
    item->SetDamage(damage, true);
    man_->SetItemInHands(item.Get());
    return item;
  };
  struct Case {
    const char* item;
    float damage;
    bool queued;
    float damageAfter;
  };
  const Case cases[] = {
      {"Pick", 0.0f, true, 0.0f},        // the pick's action plays; the lock waits for it
      {"QuickPick", 0.5f, false, 0.51f},  // locked at once, worn by 0.1 / armor
      {"QuickPick", 1.0f, false, 1.0f},   // ruined: nothing at all
      {"Stick", 0.0f, false, 0.0f},       // no lock pick
  };
  for (const Case& c : cases) {
    // Clears the queue between rows, so that the lock queued for "Pick" is not taken for one of
    // "QuickPick".
    Stand();
    const Ref<EntityAI> item = inHands(c.item, c.damage);
    man_->LockUnlockDoor(true, nullptr, 1);
    EXPECT_EQ(Queued(19), c.queued) << c.item << " " << c.damage;
    // Compared with a tolerance because the wear is a float sum: 0.5 plus 0.01 for the single use.
    EXPECT_NEAR(item->GetDamage(), c.damageAfter, 1e-5f) << c.item << " " << c.damage;
  }
  EXPECT_TRUE(log.Texts(Slot::LstF).empty()) << "the request says nothing";

  // Performed with a ruined pick in the hands: the line, and no wear.
  const Ref<EntityAI> ruined = inHands("QuickPick", 1.0f);
  const Ref<ActionContextLockUnlockDoor> lock = new ActionContextLockUnlockDoor();
  lock->function = 20;
  man_->PerformContext(lock.Get());
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"unable to lock/unlock door with no lockpick"});
  EXPECT_FLOAT_EQ(ruined->GetDamage(), 1.0f);
  // Leaves the character with empty hands before the local reference to the pick goes away.
  man_->SetItemInHands(nullptr);
}

}  // namespace
}  // namespace man_actions_test

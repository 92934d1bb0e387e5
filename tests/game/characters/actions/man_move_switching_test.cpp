// Switching a character to an action at once, its move variants, the
// phases contexts give their moves, and the death report.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/characters/actions/man_death_report.h"
#include "game/characters/man/close_range_melee.h"
#include "game/characters/man/man_type.h"
#include "game/inventory/close_range_pars.h"
#include "game/inventory/inventory_item_type.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace man_actions_test {
namespace {

// Drives a character through immediate action switches, timed move variants, context phases, death
// reports, bow and melee input and the reading of input flags. The tests set fields directly, call
// the step under test and read the result from the primary move, the queue of the moves layer or
// the strings a recorder collected. The doubles for the network, the death report and the player
// table install themselves in their constructors, so they must exist before the step runs. Tests
// that change the real player or the type's melee parameters put them back at their end.
TEST_F(ManActionsTest, SwitchingWithNoActionPlaysDefaultAliveAndDieDead) {
  RecordedManSteps steps;
  man_->PlayActionGlobal("Salute");
  // With -1 there is no action to look up, so a living character falls back to its default move,
  // and whatever the call above had queued is dropped.
  man_->SwitchToAction(0.0f, -1);
  EXPECT_EQ(Moves().primary.move, Id("Stand"));
  EXPECT_EQ(man_->netMove, Id("Stand"));
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty()) << "the queue is emptied";
  // Being dead outranks the requested action, whether it is given by number or by name: both calls
  // below end in "Dead". Only after the flag is cleared can the name lookup show its own result.
  man_->SetDead(true);
  man_->SwitchToAction(0.0f, static_cast<int32_t>(ManAction::Salute));
  EXPECT_EQ(Moves().primary.move, Id("Dead"));
  man_->SwitchToActionByName(0.0f, "Salute");
  EXPECT_EQ(Moves().primary.move, Id("Dead"));
  man_->SetDead(false);
  man_->SwitchToActionByName(0.0f, "SALUTE");
  EXPECT_EQ(Moves().primary.move, Id("SaluteMove")) << "names without case";
}

// The activity whose move a context carries hears each animation event.
class HeardActivity final : public EntityActivity {
 public:
  bool Simulate(Entity&, float, int32_t) override { return true; }
  void OnAnimationEvent(int32_t state) override { heard.push_back(state); }
  // Kept in order of arrival, so comparing with a one-element list checks both the event's number
  // and that it came only once.
  std::vector<int32_t> heard;
};

TEST_F(ManActionsTest, AnActivitysQueuedMoveDroppedByASwitchTellsTheActivityItWasCancelled) {
  RecordedManSteps steps;
  HeardActivity activity;
  const Ref<ActionContextAnimation> context = new ActionContextAnimation(&activity, 1);
  ASSERT_TRUE(man_->QueueMove(man_->GetActionEntry(ManAction::Salute), context.Get(), false));
  ASSERT_TRUE(Queued(1));
  EXPECT_TRUE(activity.heard.empty()) << "not started yet";
  man_->SwitchToAction(0.0f, -1);
  EXPECT_EQ(activity.heard, std::vector<int32_t>{1}) << "the cancel event, once";
  EXPECT_FALSE(Queued(1));
  // The first switch already took the context out of the queue, so this one finds nothing to
  // cancel and the list keeps its single entry.
  man_->SwitchToAction(0.0f, -1);
  EXPECT_EQ(activity.heard, std::vector<int32_t>{1});
}

TEST_F(ManActionsTest, ASwitchResetsThePostureStateAndKeepsTheAim) {
  RecordedManSteps steps;
  // The fields start away from zero on purpose: one that already held zero would pass the checks
  // below without the switch having touched it.
  man_->tired = 0.7f;
  man_->gunXRot = man_->gunYRotWanted = 0.3f;
  man_->headYRot = man_->lookXRotWanted = 0.2f;
  man_->leanZRot = man_->leanZRotWanted = 0.4f;
  man_->aimLagX = man_->recoilRateY = 0.1f;
  man_->swimming = true;
  man_->aimPitch = 0.25f;
  man_->recoilOffsetZ = 0.05f;
  man_->ManState().turnAndAim.fill(1.0f);
  man_->SwitchToAction(0.0f, static_cast<int32_t>(ManAction::Salute));
  EXPECT_EQ(man_->tired, 0.0f);
  EXPECT_EQ(man_->gunXRot, 0.0f);
  EXPECT_EQ(man_->gunYRotWanted, 0.0f);
  EXPECT_EQ(man_->headYRot, 0.0f);
  EXPECT_EQ(man_->lookXRotWanted, 0.0f);
  EXPECT_EQ(man_->leanZRot, 0.0f);
  EXPECT_EQ(man_->leanZRotWanted, 0.0f);
  EXPECT_EQ(man_->aimLagX, 0.0f);
  EXPECT_EQ(man_->recoilRateY, 0.0f);
  EXPECT_FALSE(man_->swimming);
  for (const float value : man_->ManState().turnAndAim) EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(man_->aimPitch, 0.25f) << "kept";
  EXPECT_EQ(man_->recoilOffsetZ, 0.05f) << "kept";
  // The whole list is compared, so the switch has to run the adjustments step exactly once and
  // none of the other recorded steps.
  EXPECT_EQ(steps.calls, std::vector<std::string>{"adjustments"});
}

TEST_F(ManActionsTest, TheVariantTimerRunsOnTheSameEquivalentMoveAndRetriesWithoutVariants) {
  ASSERT_TRUE(man_->IsLocal());
  // "Stand" starts the timer at its first variant delay.
  EXPECT_TRUE(man_->PlayMoveQueued(MoveRequest(Id("Stand")), true));
  EXPECT_EQ(man_->moveWanted, Id("Stand"));
  EXPECT_FLOAT_EQ(man_->variantDelay, 5.0f);
  man_->simulatedTime = 3.0f;
  // "Other" is equivalent to "Stand": the timer goes on.
  man_->PlayMoveQueued(MoveRequest(Id("Other")), true);
  // The wanted move stays "Stand" although "Other" was requested. Replacing it, or restarting the
  // clock at 3.0 of 5.0, would keep a character that alternates between equivalent moves from
  // reaching its variant.
  EXPECT_EQ(man_->moveWanted, Id("Stand"));
  EXPECT_FLOAT_EQ(man_->simulatedTime, 3.0f);
  // Due: the variant replaces the request.
  man_->simulatedTime = 5.0f;
  // A time equal to the delay already counts as due: at 5.0 of 5.0 the request for "Stand" queues
  // "Other" and the clock restarts at 0.
  man_->PlayMoveQueued(MoveRequest(Id("Stand")), true);
  EXPECT_FLOAT_EQ(man_->simulatedTime, 0.0f);
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("Other"));

  // A move without variants retries after 0.6 s.
  Stand();
  // With -1 no earlier move is remembered, so the request for "Lock" cannot be taken for a
  // continuation of the one for "Stand".
  man_->moveWanted = -1;
  man_->PlayMoveQueued(MoveRequest(Id("Lock")), true);
  // Copying the current delay makes the timer due without the test having to know which delay was
  // chosen for "Lock".
  man_->simulatedTime = man_->variantDelay;
  man_->PlayMoveQueued(MoveRequest(Id("Lock")), true);
  EXPECT_FLOAT_EQ(man_->variantDelay, 0.6f);
  EXPECT_FLOAT_EQ(man_->simulatedTime, 0.0f);
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("Lock")) << "the requested move is played";

  // No move: its context is performed at once.
  const Ref<ActionContextAllowGetOut> context = new ActionContextAllowGetOut();
  context->function = 18;
  EXPECT_FALSE(man_->PlayMoveQueued(MoveRequest(-1, context.Get()), true));
  EXPECT_TRUE(context->performed);
}

// Answers a fixed phase.
class PhaseContext final : public ActionContextBase {
 public:
  explicit PhaseContext(float answer) : answer_(answer) {}
  // The argument is ignored, so the outcome depends only on the constructor's value: 0.8 asks for
  // that phase, a negative value for no change.
  float GetPhase(float) override { return answer_; }
  LSError Serialize(ParamArchive&) override { return LSOK; }

 private:
  float answer_;
};

TEST_F(ManActionsTest, AContextPhaseOnABlendedInMoveBlendsFromTheOldPhase) {
  const Ref<PhaseContext> jump = new PhaseContext(0.8f);
  Moves().primary.SetMove(MoveRequest(Id("SaluteMove"), jump.Get()), false);
  Moves().primary.time = 0.3f;
  Moves().primary.dtime = 0.05f;
  // A factor of 1 means the primary move is fully blended in, which leaves the secondary side
  // free. The old state at 0.3 moves there without its context, the primary jumps to 0.8, and the
  // factor drops to 0 so the blend runs from old to new.
  Moves().primaryFactor = 1.0f;
  man_->ApplyContextPhases(Moves());
  EXPECT_FLOAT_EQ(Moves().primary.time, 0.8f);
  EXPECT_FLOAT_EQ(Moves().primary.dtime, 0.05f);
  EXPECT_EQ(Moves().primary.context.Get(), jump.Get());
  EXPECT_EQ(Moves().secondary.move, Id("SaluteMove"));
  EXPECT_FLOAT_EQ(Moves().secondary.time, 0.3f);
  EXPECT_FALSE(Moves().secondary.context) << "the old phase keeps no context";
  EXPECT_FLOAT_EQ(Moves().primaryFactor, 0.0f);
  EXPECT_FLOAT_EQ(Moves().blendProgress, 0.0f);

  // While blending, the phase is set in place; a negative one changes nothing.
  Moves().primaryFactor = 0.5f;
  Moves().primary.time = 0.1f;
  man_->ApplyContextPhases(Moves());
  EXPECT_FLOAT_EQ(Moves().primary.time, 0.8f);
  EXPECT_FLOAT_EQ(Moves().primary.dtime, 0.0f);
  const Ref<PhaseContext> none = new PhaseContext(-1.0f);
  Moves().primary.SetMove(MoveRequest(Id("SaluteMove"), none.Get()), false);
  Moves().primary.time = 0.4f;
  Moves().primaryFactor = 1.0f;
  man_->ApplyContextPhases(Moves());
  EXPECT_FLOAT_EQ(Moves().primary.time, 0.4f);
  EXPECT_FLOAT_EQ(Moves().primaryFactor, 1.0f);
}

// --- the death report ---

class RecordedNetwork final : public EntityNetwork {
 public:
  RecordedNetwork() { InstallEntityNetwork(this); }
  // Leaves no network installed rather than restoring an earlier one, so two of these must not be
  // nested.
  ~RecordedNetwork() override { InstallEntityNetwork(nullptr); }
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  // Of all the network calls only this one is counted, because it is how a death report publishes
  // the changed unit.
  void SendObjectStateNow(Entity&) override { ++statesSent; }
  int statesSent = 0;
};

class RecordedDeathReport final : public ManDeathReport {
 public:
  RecordedDeathReport() : previous_(InstallManDeathReport(this)) {}
  ~RecordedDeathReport() override { InstallManDeathReport(previous_); }
  // Any flag other than 17 reads as off, so showKills has an effect only if the report asks for
  // exactly that flag.
  bool DifficultyFlag(int32_t flag) const override { return flag == 17 && showKills; }
  bool IsFriendly(const Person&, const Man&) const override { return friendly; }
  void AddChatLine(const KilledMessage& message) override {
    // Joins key and arguments with single spaces: the key STR_KILLED_BY with the arguments Victim
    // and Killer becomes "STR_KILLED_BY Victim Killer". One string then checks the choice of text
    // and the order of names together.
    std::string line = message.key;
    for (const std::string& argument : message.arguments) line += " " + argument;
    chat.push_back(line);
  }
  void SendChat(const KilledMessage&) override { ++sent; }
  RString PlayerKilledScript() const override { return script; }
  void StartPlayerKilledScript(const RString& name, Man&, Object* killer) override {
    started.emplace_back(name.CStr());
  }
  bool showKills = true;
  bool friendly = false;
  RString script;
  std::vector<std::string> chat;
  std::vector<std::string> started;
  int sent = 0;

 private:
  // The report that was installed before this one; the destructor puts it back.
  ManDeathReport* previous_;
};

class ManDeathReportTest : public ManActionsTest {
 protected:
  ManDeathReportTest() { man_->Info()._name = "Victim"; }
  // Every person has its unit.
  Ref<man_test::TestMan> Killer(const char* name) {
    // The new character shares the victim's type. Type() gives a const reference while the
    // constructor takes a mutable one, hence the cast.
    Ref<man_test::TestMan> killer(new man_test::TestMan(const_cast<ManType&>(man_->Type())));
    killer->Info()._name = name;
    return killer;
  }
  // As members of the derived fixture, both are installed before a test body runs and removed
  // before the base fixture, which holds the character, is torn down.
  RecordedNetwork network_;
  RecordedDeathReport report_;
};

TEST_F(ManDeathReportTest, OnTheDedicatedServerADeathMarksTheUnitOnceWithoutMessages) {
  // A script name is set so that the empty list of started scripts below comes from the missing
  // own player and not from a missing script.
  report_.script = "killed.sqs";
  const Ref<man_test::TestMan> killer = Killer("Killer");
  man_->ReportKilled(killer.Get());
  EXPECT_EQ(man_->Brain()->lifeState, 1);
  EXPECT_EQ(network_.statesSent, 1);
  EXPECT_TRUE(report_.chat.empty());
  EXPECT_EQ(report_.sent, 0);
  EXPECT_TRUE(report_.started.empty()) << "no player of its own";
  man_->ReportKilled(killer.Get());
  EXPECT_EQ(network_.statesSent, 1) << "a second call does nothing";

  // Without the server role the report must leave the unit untouched, so its life state stays at 0
  // where the server's call above set 1.
  server_.server = false;
  const Ref<man_test::TestMan> other = Killer("Other");
  other->ReportKilled(nullptr);
  EXPECT_EQ(other->Brain()->lifeState, 0) << "only the authoritative machine reports";
}

TEST_F(ManDeathReportTest, TheOwnPlayersDeathGivesTheKilledLineOfItsKiller) {
  world_.realPlayer = man_.Get();
  struct Case {
    bool withKiller;
    bool friendly;
    const char* line;
  };
  const Case cases[] = {
      {true, false, "STR_KILLED_BY Victim Killer"},
      {true, true, "STR_KILLED_BY_FRIENDLY Victim Killer"},
      {false, false, "STR_KILLED Victim"},
      {false, true, "STR_KILLED Victim"},  // no killer, no side to be friendly with
  };
  for (const Case& c : cases) {
    // A unit already marked with 1 is not reported again, so without this reset only the first
    // case would produce a line.
    man_->Brain()->lifeState = 0;
    report_.chat.clear();
    report_.friendly = c.friendly;
    const Ref<man_test::TestMan> killer = Killer("Killer");
    man_->ReportKilled(c.withKiller ? killer.Get() : nullptr);
    EXPECT_EQ(report_.chat, std::vector<std::string>{c.line});
    EXPECT_EQ(man_->Brain()->lifeState, 1);
  }
  // The counter is not cleared between cases, so 4 means one sent message for each of the four
  // deaths.
  EXPECT_EQ(report_.sent, 4);

  man_->Brain()->lifeState = 0;
  report_.chat.clear();
  // Switching the messages off must silence the chat line only; the killed script of the own
  // player still starts.
  report_.showKills = false;
  report_.script = "killed.sqs";
  man_->ReportKilled(nullptr);
  EXPECT_TRUE(report_.chat.empty()) << "kill messages are a difficulty option";
  EXPECT_EQ(report_.started, std::vector<std::string>{"killed.sqs"});
  world_.realPlayer = nullptr;
}

}  // namespace
}  // namespace man_actions_test

namespace man_actions_test {
namespace {

// A character with a raised bow. The tests turn weapons_.bow off to reach the paths of other
// weapons, and steps_ collects the calls that firing and melee make.
class BowTest : public ManActionsTest {
 protected:
  BowTest() {
    weapons_.bow = true;
    weapons_.current = WeaponModePtr(man_.Get(), 0, 0);
    man_->weaponRaised = true;
  }
  // The last queued request's context kind; -1 for none.
  int32_t LastQueued() const {
    const auto& path = man_->movesLayer.GetPath();
    // The empty check comes first because the index of the last entry would be -1 on an empty
    // path.
    return path.Empty() || !path[path.Size() - 1].context ? -1 : path[path.Size() - 1].context->GetFunction();
  }
  // Sets the held state and the fresh press together. A test that needs the button held without a
  // new press clears inputDefaultAction afterwards.
  void Input(bool held, bool reload = false) {
    man_->inputDefaultActionHeld = held;
    man_->inputDefaultAction = held;
    man_->inputReload = reload;
  }
  RecordedWeaponSteps weapons_;
  RecordedManSteps steps_;
};

TEST_F(BowTest, HoldingWindsUpReleasingShootsAndReloadingCancels) {
  Input(true);
  EXPECT_TRUE(man_->UpdateBow());
  EXPECT_EQ(LastQueued(), 7) << "wind-up";
  EXPECT_TRUE(man_->UpdateBow());
  EXPECT_EQ(man_->movesLayer.GetPath().Size(), 1) << "no second wind-up while one is queued";

  // Drawn: holding keeps it, letting go releases.
  Stand();
  // Set by hand, because the wind-up above was only queued and never started, and Stand() has
  // dropped it.
  man_->bowDrawn = true;
  EXPECT_TRUE(man_->UpdateBow());
  EXPECT_EQ(LastQueued(), -1);
  Input(false);
  EXPECT_TRUE(man_->UpdateBow());
  EXPECT_EQ(LastQueued(), 8) << "release";
  EXPECT_TRUE(man_->bowInputLatch);

  // Drawn and held, the reload input cancels; the latch waits for a release.
  Stand();
  man_->bowDrawn = true;
  Input(true, true);
  EXPECT_TRUE(man_->UpdateBow());
  EXPECT_EQ(LastQueued(), 9) << "cancel";
  EXPECT_FALSE(man_->bowInputLatch);
  Stand();
  // The input is still held here. The cleared latch is what keeps this call from winding up again
  // right after the cancel: it answers true but queues nothing.
  EXPECT_TRUE(man_->UpdateBow()) << "a bow keeps the input while unlatched";
  EXPECT_EQ(LastQueued(), -1);
}

TEST_F(BowTest, ADrawnStringWithoutABowIsLetGo) {
  man_->bowDrawn = true;
  weapons_.bow = false;
  Input(true);
  // The answer is false so that the input stays available to the weapon now in use, while both
  // draw flags are cleared; otherwise the string would still count as drawn when a bow comes back.
  EXPECT_FALSE(man_->UpdateBow());
  EXPECT_FALSE(man_->bowDrawn);
  EXPECT_FALSE(man_->bowDrawing);
}

TEST_F(BowTest, AFiredBowReleaseEndsTheDraw) {
  const Ref<ActionContextDrawBow> windUp = new ActionContextDrawBow();
  windUp->function = 7;
  windUp->man = ManLink(man_.Get());
  windUp->OnStart();
  EXPECT_TRUE(man_->bowDrawn);
  EXPECT_TRUE(man_->bowDrawing);
  const Ref<ActionContextDrawBow> release = new ActionContextDrawBow();
  release->function = 8;
  release->man = ManLink(man_.Get());
  release->weapon = weapons_.current;
  release->OnStart();
  // Starting the same release twice must shoot once: the expected list has a single "fire". The
  // "undraw" comes only when the context is performed, after the shot.
  release->OnStart();
  man_->PerformContext(release.Get());
  EXPECT_FALSE(man_->bowDrawn);
  EXPECT_EQ(weapons_.calls, (std::vector<std::string>{"draw", "fire", "undraw"}));
}

TEST_F(BowTest, TheFireInputFiresOnAPressAndNotForADeadCharacter) {
  const auto fired = [&] { return std::count(steps_.calls.begin(), steps_.calls.end(), "fire"); };
  weapons_.bow = false;
  Input(true);
  man_->ProcessFireInput();
  EXPECT_EQ(fired(), 1);
  // Held without a new press: a weapon that does not fire while held waits.
  man_->inputDefaultAction = false;
  man_->ProcessFireInput();
  EXPECT_EQ(fired(), 1);
  man_->inputDefaultAction = true;
  // The press was set again just above, so death alone accounts for the count staying at 1.
  man_->SetDead(true);
  man_->ProcessFireInput();
  EXPECT_EQ(fired(), 1);
  man_->SetDead(false);
  // A bow takes the input itself.
  weapons_.bow = true;
  man_->ProcessFireInput();
  EXPECT_EQ(fired(), 1);
}

TEST_F(BowTest, MeleeInputKeepsTheWeaponRaisedAndEndsAStaleAttackOnTheServer) {
  weapons_.bow = false;
  Input(true);
  EXPECT_FALSE(man_->ProcessMeleeInput()) << "no attack under way";
  EXPECT_EQ(steps_.calls, std::vector<std::string>{"keep raised"});
  // An attack under way keeps the input; one started over 2 s ago ends.
  steps_.calls.clear();
  man_->closeRangeActive = true;
  man_->closeRangeStart = GlobalGameTime;
  // Three seconds back is past the limit of two, so the step ends the attack, recorded as
  // "closeRange 0", yet it still answers true for this call.
  man_->closeRangeStart -= 3.0f;
  EXPECT_TRUE(man_->ProcessMeleeInput());
  EXPECT_EQ(steps_.calls, std::vector<std::string>{"closeRange 0"}) << "nor is the weapon kept raised";
  // Not the local player's character: no hit test on the dedicated server.
  EXPECT_EQ(std::count(steps_.calls.begin(), steps_.calls.end(), "melee hit"), 0);
}

// A process with both halves: a person with a player id has its input
// replayed here.
class MeleeHostingPlayers final : public IPersonPlayers {
 public:
  MeleeHostingPlayers() { SetPersonPlayers(this); }
  ~MeleeHostingPlayers() override { SetPersonPlayers(nullptr); }
  bool FindIdentity(int32_t, PersonPlayerIdentity&) const override { return false; }
  void ResendSubscriptions(bool) override {}
  bool HasClient() const override { return true; }
  bool HasServer() const override { return true; }
};

// The server sweeps the swing of every player's character from that
// player's replayed input; a character without a player it does not.
TEST_F(BowTest, TheServerSweepsTheSwingOfAPlayersCharacterFromItsReplayedInput) {
  weapons_.bow = false;
  const MeleeHostingPlayers players;
  struct Case {
    int32_t player;
    int32_t sweeps;
  };
  for (const Case& c : {Case{Person::kNoPlayer, 0}, Case{7, 1}}) {
    SCOPED_TRACE(c.player);
    steps_.calls.clear();
    man_->SetRemotePlayer(c.player);
    man_->closeRangeActive = true;
    // Starting the attack now keeps it under the two-second limit, so it is not ended as stale
    // before the sweep is decided.
    man_->closeRangeStart = GlobalGameTime;
    Input(true);
    man_->ProcessMeleeInput();
    EXPECT_EQ(std::count(steps_.calls.begin(), steps_.calls.end(), "melee hit"), c.sweeps);
  }
  man_->SetRemotePlayer(Person::kNoPlayer);
}

// The melee input of the character of the machine's own player, which is
// also the server: the attack's action is queued as a request to the
// others.
TEST_F(BowTest, TheOwnPlayersMeleeQueuesItsAttackFromTheItemOrAlternatesItsOwn) {
  RegisterInventoryItemTypes();
  weapons_.bow = false;
  weapons_.current = WeaponModePtr();
  world_.realPlayer = man_.Get();
  auto ownMelee = Ref<CloseRangePars>(new CloseRangePars());
  // The %d takes the number of the chosen attack, which gives the sent names Punch1 and Punch2.
  ownMelee->action = RString("Punch%d");
  // The parameters sit on the type and not on the character, so they are taken off again at the
  // end of the test.
  const_cast<ManType&>(man_->Type()).melee = new CharacterCloseRangePars(ownMelee);
  struct Case {
    const char* item;  // null: the bare hands
    int32_t attacksBefore;
    const char* move;
    const char* sent;
  };
  // With no attacks before, the hands play "MeleeA" and send Punch1; with three before, "MeleeB"
  // and Punch2. The bat has a move and an action of its own, so the count plays no part in its
  // row.
  const Case cases[] = {
      {nullptr, 0, "MeleeA", "send Punch1 10 1"},
      {nullptr, 3, "MeleeB", "send Punch2 10 1"},
      {"Bat", 0, "Club", "send ClubSwing 10 1"},
  };
  for (const Case& c : cases) {
    Stand();
    steps_.calls.clear();
    Ref<EntityAI> item;
    if (c.item != nullptr) item = new EntityAI(nullptr, static_cast<EntityAIType*>(BoundType(c.item)), CreationRecord{});
    man_->SetItemInHands(item.Get());
    man_->closeRangeAttacks = c.attacksBefore;
    Input(true);
    EXPECT_TRUE(man_->ProcessMeleeInput()) << c.move;
    EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id(c.move));
    EXPECT_EQ(LastQueued(), 10);
    EXPECT_TRUE(man_->IsActionInProgress(10, false));
    EXPECT_NE(std::find(steps_.calls.begin(), steps_.calls.end(), c.sent), steps_.calls.end()) << c.move;
    EXPECT_NE(std::find(steps_.calls.begin(), steps_.calls.end(), item ? "melee item" : "melee hands"),
              steps_.calls.end());
    // The start time has to be stamped here because the check for a stale attack measures from it.
    EXPECT_EQ(man_->closeRangeStart, GlobalGameTime);
  }
  // A stick has no melee of its own; a lowered weapon starts nothing but the
  // step still takes the input.
  struct Refusal {
    const char* item;
    bool raised;
    bool answer;
  };
  // The two refusals differ in their answer: false for the stick leaves the input to others, true
  // for the lowered weapon consumes it. Neither may queue a move.
  for (const Refusal& r : {Refusal{"Stick", true, false}, Refusal{nullptr, false, true}}) {
    Stand();
    Ref<EntityAI> item;
    if (r.item != nullptr) item = new EntityAI(nullptr, static_cast<EntityAIType*>(BoundType(r.item)), CreationRecord{});
    man_->SetItemInHands(item.Get());
    man_->weaponRaised = r.raised;
    Input(true);
    EXPECT_EQ(man_->ProcessMeleeInput(), r.answer);
    EXPECT_TRUE(man_->movesLayer.GetPath().Empty());
  }
  // A dead unit attacks no more.
  Stand();
  man_->SetItemInHands(nullptr);
  man_->weaponRaised = true;
  man_->Brain()->lifeState = 1;
  EXPECT_FALSE(man_->ProcessMeleeInput());
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty());
  man_->Brain()->lifeState = 0;
  const_cast<ManType&>(man_->Type()).melee = nullptr;
  world_.realPlayer = nullptr;
}

// Gives scripted answers by input action number. The three containers are independent, so an
// action can be active without having changed, and an action without an entry reads as 0 or false.
class FixedInput final : public ManInput {
 public:
  bool Active(int32_t action) const override { return active.count(action) != 0; }
  float Value(int32_t action) const override { return values.count(action) != 0 ? values.at(action) : 0.0f; }
  bool Changed(int32_t action) const override { return changed.count(action) != 0; }
  std::set<int32_t> active;
  std::map<int32_t, float> values;
  std::set<int32_t> changed;
};

TEST_F(ManActionsTest, InputFlagsComeFromTheirInputActionsAndOpticsNeedTheirPermission) {
  FixedInput input;
  input.active = {35, 39, 59, 61};
  input.values = {{34, 0.5f}, {41, 1.0f}};
  // Only 39 counts as changed, so a flag that needs a change in this step can come from no other
  // action.
  input.changed = {39};
  man_->ReadInputFlags(input);
  EXPECT_FALSE(man_->inputDefaultAction);
  EXPECT_TRUE(man_->inputDefaultActionHeld);
  EXPECT_TRUE(man_->inputReload);
  EXPECT_TRUE(man_->inputTempRaise);
  EXPECT_TRUE(man_->inputTempRaiseEdge);
  EXPECT_FALSE(man_->inputToggleRaise);
  EXPECT_TRUE(man_->inputPersonView);
  EXPECT_FALSE(man_->inputOptics) << "optics are not usable here";
  EXPECT_FALSE(man_->inputTempOptics);
}

}  // namespace
}  // namespace man_actions_test

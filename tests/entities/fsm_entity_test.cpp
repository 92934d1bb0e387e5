/*
 * Builds state machines from configuration text, steps them against a probe entity and checks the
 * state, thresholds and log lines that result. Use parses the text and makes the entity, TypeOf
 * fetches the shared description of a machine by name, and a test then either steps an FSMEntity
 * of its own or goes through the entity's numbered slots. A condition's value is compared with a
 * threshold that the machine holds and the type names by index, so many expected states follow
 * from small sums against the default of 0.5. A current state of -1 means that the machine has
 * finished. The global configuration and the store of descriptions outlive a test, so they are
 * cleared between tests, and also between the rounds of tests that redefine "M".
 */
#include "entities/fsm_entity.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "entities/entity_fsm_functions.h"
#include "entities/entity_object_values.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/fsm_fixtures.h"

namespace {

using fsm_fixtures::Function;
using fsm_fixtures::Link;
using fsm_fixtures::Machine;
using fsm_fixtures::Machines;
using fsm_fixtures::State;

// The machines in the merged configuration and a type "Bird" whose "fsm"
// names the given machines.
class FSMTest : public entities_test::EntityTest {
 protected:
  // The entity and the held descriptions are released first. Only then are the global
  // configuration and the store emptied, so that the next test can define another machine "M"
  // without meeting this one.
  ~FSMTest() override {
    entity_.Free();
    types_.clear();
    GlobalConfig().Clear();
    ClearFSMEntityTypes();
  }
  // Parses one text twice: into the global configuration and into config_, which the type bank
  // reads. The fsm argument is the inside of the array, so its names carry their own quotes, and
  // their order gives the machine indices that createFSM takes. The entity starts with the first
  // machine in slot 0.
  void Use(const std::vector<std::string>& machines, const std::string& fsm = "\"M\"") {
    const std::string text =
        Machines(machines) +
        " class CfgNonAIVehicles { class Bird { simulation = \"alwayshide\"; model = \"\"; "
        "fsm[] = {" +
        fsm + "}; }; };";
    entities_test::ParseConfig(GlobalConfig(), text);
    entities_test::ParseConfig(config_, text);
    bank_.SetConfig(&config_);
    type_ = bank_.New("Bird");
    ASSERT_TRUE(type_);
    entity_ = entities_test::MakeProbe(type_.Get());
  }
  // Keeps a reference in types_ for the length of the test, so the returned description stays
  // alive even after the store is cleared. Asking twice for a name merely holds it twice.
  FSMEntityType& TypeOf(const char* name) {
    types_.push_back(FindFSMEntityType(name, EntityFSMConditions(), EntityFSMActionsIn(),
                                       EntityFSMActionsOut()));
    return *types_.back();
  }
  // A finished machine has index -1, which must not be used to look up a state, so it gets a text
  // of its own.
  const char* StateOf(const FSMEntity& machine) const {
    return machine.CurrentState() < 0
               ? "(none)"
               : machine.GetType()->State(machine.CurrentState()).className.CStr();
  }

  ParamFile config_;
  VehicleTypeBank bank_;
  Ref<EntityType> type_;
  Ref<entities_test::ProbeEntity> entity_;
  std::vector<Ref<FSMEntityType>> types_;
};

// --- configuration scripts -----------------------------------------------------------------------

TEST_F(FSMTest, ScriptValueNeedsThePrefixInAnyCase) {
  Use({});
  struct Case {
    const char* text;
    float value;
  };
  // A text without the full prefix, such as "scrip:", is not run and gives the lowest float, which
  // tells it apart from a script that yields 0. The prefix with nothing after it does run, and
  // gives 0.
  for (const Case& c :
       {Case{"script:2 + 3", 5.0f}, Case{"SCRIPT:2 + 3", 5.0f}, Case{"Script: 4 * 2", 8.0f},
        Case{"2 + 3", std::numeric_limits<float>::lowest()},
        Case{"scrip:2 + 3", std::numeric_limits<float>::lowest()}, Case{"script:", 0.0f}}) {
    EXPECT_EQ(entity_->OnScriptEventValue(c.text), c.value) << c.text;
  }
}

Object* gValueOf = nullptr;
// Stands in for the conversion of an object to a script value. It notes which object was asked for
// and returns 42, so "_this + 1" comes to 43 only if _this went through it.
GameValue RecordedObjectValue(Object* object) {
  gValueOf = object;
  return GameValue(42.0f);
}

TEST_F(FSMTest, ThisIsTheEntityAndLocalsDoNotSurvive) {
  Use({});
  InstallEntityObjectValueHook(&RecordedObjectValue);
  gValueOf = nullptr;
  EXPECT_EQ(entity_->OnScriptEventValue("script:_this + 1"), 43.0f);
  EXPECT_EQ(gValueOf, entity_.Get());
  entity_->OnScriptEvent("script:_kept = 7");
  // A local left over from the previous call would make this 2.
  EXPECT_EQ(entity_->OnScriptEventValue("script:if (isNil \"_kept\") then {1} else {2}"), 1.0f);
  // The hook is installed globally, not on the entity, so it is taken out again for the tests that
  // follow.
  InstallEntityObjectValueHook(nullptr);
}

// --- loading
// ---------------------------------------------------------------------------------------

TEST_F(FSMTest, LinksAreTakenByDescendingPriority) {
  struct Case {
    float firstPriority;
    const char* firstCondition;
    float secondPriority;
    const char* secondCondition;
    const char* reached;
  };
  // In configuration order; the higher priority is tried first.
  for (const Case& c : {Case{2, "false", 1, "true", "B"}, Case{1, "true", 2, "true", "B"},
                        Case{2, "true", 1, "true", "A2"}, Case{1, "false", 1, "true", "B"}}) {
    // Descriptions are shared by name, so without this the second round would get the "M" of the
    // first.
    ClearFSMEntityTypes();
    GlobalConfig().Clear();
    entities_test::ParseConfig(
        GlobalConfig(),
        Machines({Machine(
            "M", "A", {},
            {State("A",
                   {Link{"L1", c.firstPriority, "A2", Function("condition", c.firstCondition)},
                    Link{"L2", c.secondPriority, "B", Function("condition", c.secondCondition)}}),
             State("A2", {}), State("B", {})})}));
    entity_ = entities_test::MakeProbe();
    FSMEntity machine(&TypeOf("M"));
    // No state is listed as final, so the machine goes on running whichever link it took.
    EXPECT_FALSE(machine.Update(*entity_));
    EXPECT_STREQ(StateOf(machine), c.reached) << c.firstPriority << c.firstCondition;
  }
}

TEST_F(FSMTest, ConfigurationFaultsAreReportedWithTheirFallbacks) {
  // One machine with a fault of each kind: an unknown initial state, a link to a missing state, an
  // unknown condition with a negative threshold index, and two bad rows among three in the
  // thresholds list. Loading carries on past them all.
  Use({Machine(
      "M", "Nowhere", {},
      {State("A",
             {Link{"Lost", 1, "Missing", Function("condition", "true")},
              Link{"Odd", 0, "A", Function("condition", "noSuchCondition", {}, "threshold = -2;")}},
             Function("Init", "nothing", {},
                      "thresholds[] = {{-1, 0, 1}, {2, 0.1}, {1, 0.7, 0.7}};"))})});
  FSMEntityType& type = TypeOf("M");
  EXPECT_TRUE(Logged("Wrong init state"));
  EXPECT_EQ(type.InitState(), 0);
  EXPECT_TRUE(Logged("Missing"));
  EXPECT_EQ(type.State(0).links[0].to, -1);
  EXPECT_TRUE(
      Logged("ReportStack not available: Unknown FSMEntity condition function: noSuchCondition"));
  EXPECT_TRUE(Logged("Wrong threshold"));
  EXPECT_EQ(type.State(0).links[1].condition.threshold, 0);
  // The row starting with -1 has a negative index and {2, 0.1} lacks its upper bound. Only {1,
  // 0.7, 0.7} is kept.
  EXPECT_EQ(LoggedCount("Wrong thresholds structure"), 2);
  ASSERT_EQ(type.State(0).entry.thresholds.size(), 1u);
  // The count is the highest index in use plus one. The surviving row uses index 1, so there are
  // values 0 and 1, and the dropped row with index 2 adds nothing.
  EXPECT_EQ(type.ThresholdCount(), 2);
  // The link to no state ends the machine rather than leaving it nowhere.
  FSMEntity machine(&type);
  EXPECT_TRUE(machine.Update(*entity_));
  EXPECT_EQ(machine.CurrentState(), -1);
  // A finished machine can be updated again: it reports that it is finished and stays so.
  EXPECT_TRUE(machine.Update(*entity_));
}

TEST_F(FSMTest, StatesAreFoundByTheirNamesOnly) {
  // A nameless state (the parser keeps "class {") could never be reached
  // by a link or a save: it is left out, like one named twice.
  Use({Machine("M", "A", {},
               {State("A", {Link{"L", 1, "B", Function("condition", "true")}}), State("", {}),
                State("B", {})}),
       Machine("Empty", "Nowhere", {}, {})});
  const FSMEntityType& type = TypeOf("M");
  // Three states are written and two are kept, so "B" moves from position 2 to 1. Indices refer to
  // the kept states, not to the order in the text.
  ASSERT_EQ(type.StateCount(), 2);
  EXPECT_STREQ(type.State(1).className.CStr(), "B");
  EXPECT_TRUE(Logged("is nameless or named twice"));
  // A description without states starts its machines finished.
  FSMEntity empty(&TypeOf("Empty"));
  // The fallback to state 0 for an unknown initial state needs a state to fall back to. Here there
  // is none, so the index is -1 and the name is empty.
  EXPECT_EQ(empty.CurrentState(), -1);
  EXPECT_STREQ(empty.GetStateName(), "");
  EXPECT_TRUE(empty.Update(*entity_));
}

TEST_F(FSMTest, NegationPrefixIgnoresWhiteSpaceOnly) {
  // The priorities 3, 2, 1 keep the links in their written order, so the indices below match L1,
  // L2 and L3. Only a leading 1 and a minus negate, with spaces allowed around both; "2-true" is
  // not a negation.
  Use({Machine("M", "A", {},
               {State("A", {Link{"L1", 3, "A", Function("condition", " 1 - true")},
                            Link{"L2", 2, "A", Function("condition", "2-true")},
                            Link{"L3", 1, "A", Function("condition", "1-  false")}})})});
  const FSMEntityType& type = TypeOf("M");
  EXPECT_TRUE(type.State(0).links[0].condition.negate);
  EXPECT_FALSE(type.State(0).links[1].condition.negate);
  EXPECT_TRUE(type.State(0).links[2].condition.negate);
  // The function itself still answers 0 for "false". The negation is kept beside it as a flag and
  // is applied by whoever compares the value.
  EXPECT_EQ(type.State(0).links[2].condition.function->Evaluate(*entity_, nullptr, 0), 0.0f);
}

TEST_F(FSMTest, TheStoreSharesOneDescriptionPerNameAndFactories) {
  Use({Machine("M", "A", {"A"}, {State("A", {})})});
  // Names are matched without regard to case, and the same object must come back, not an equal
  // copy.
  EXPECT_EQ(&TypeOf("M"), &TypeOf("m"));
  EXPECT_EQ(type_->FSMTypes().size(), 1u);
  // The entity's type looked the machine up on its own, yet shares the description that the test
  // gets.
  EXPECT_EQ(type_->FSMTypes()[0].Get(), &TypeOf("M"));
}

// --- stepping
// ----------------------------------------------------------------------------------------

TEST_F(FSMTest, InitialFinalStateFinishesAtTheFirstUpdateAfterItsEntry) {
  // "A" is both the initial and the final state. Its entry function puts machine 0 into slot 1, so
  // a filled slot shows that the entry ran before the machine finished. The check before the
  // update shows that construction alone doesn't run it.
  Use({Machine("M", "A", {"A"}, {State("A", {}, Function("Init", "createFSM", {1, 0}))})});
  FSMEntity machine(&TypeOf("M"));
  EXPECT_EQ(entity_->FSMInSlot(1), nullptr);
  EXPECT_TRUE(machine.Update(*entity_));
  EXPECT_NE(entity_->FSMInSlot(1), nullptr);
  EXPECT_EQ(machine.CurrentState(), -1);
}

TEST_F(FSMTest, NegatedFsmFinishedHoldsWhileSlotZeroRuns) {
  // While slot 0 is occupied fsmFinished gives 0, and 1 - 0 = 1 passes the threshold, so the link
  // is taken. Once the slot is deleted it gives 1, and 1 - 1 = 0 leaves the second machine in A.
  Use({Machine(
      "M", "A", {},
      {State("A",
             {Link{"L", 1, "B", Function("condition", " 1 - fsmFinished", {0}, "threshold = 0;")}}),
       State("B", {})})});
  ASSERT_NE(entity_->FSMInSlot(0), nullptr);
  FSMEntity running(&TypeOf("M"));
  running.Update(*entity_);
  EXPECT_STREQ(StateOf(running), "B");
  entity_->DeleteFSM(0);
  FSMEntity alone(&TypeOf("M"));
  alone.Update(*entity_);
  EXPECT_STREQ(StateOf(alone), "A");
}

// The entity's "true", "false" and "const" answer from their parameters
// alone: a loaded condition keeps the value, negation applied.
TEST_F(FSMTest, ConstHoldsAgainstTheDefaultThresholdFromItsValue) {
  struct Case {
    const char* function;
    std::vector<float> parameters;
    bool holds;
  };
  // A value equal to the threshold holds, so 0.5 passes and 0.4 doesn't. Negation comes before the
  // comparison: 1 - 0.6 = 0.4 fails, while 1 - 0.5 = 0.5 passes. "const" without a parameter
  // doesn't hold, and "false" ignores the 0.9 it is given.
  const Case cases[] = {
      {"const", {0.4f}, false},   {"const", {0.5f}, true},  {"1-const", {0.6f}, false},
      {"1 - const", {0.5f}, true}, {"const", {}, false},    {"1-false", {}, true},
      {"1-true", {}, false},       {"false", {0.9f}, false},
  };
  for (const Case& c : cases) {
    ClearFSMEntityTypes();
    GlobalConfig().Clear();
    entities_test::ParseConfig(
        GlobalConfig(),
        Machines({Machine(
            "M", "A", {},
            {State("A", {Link{"L", 1, "B", Function("condition", c.function, c.parameters)}}),
             State("B", {})})}));
    entity_ = entities_test::MakeProbe();
    FSMEntity machine(&TypeOf("M"));
    // No threshold index is written in these links, yet the machine holds one value, because a
    // condition without one uses index 0.
    ASSERT_EQ(machine.Thresholds().size(), 1u);
    EXPECT_EQ(machine.Thresholds()[0], 0.5f);
    machine.Update(*entity_);
    EXPECT_STREQ(StateOf(machine), c.holds ? "B" : "A") << c.function;
  }
}

TEST_F(FSMTest, SingleTrueStatesArePassedThroughUntilTheChainReturns) {
  // Go leads from A to B, B's one true link leads on to C, and C's leads back to B, where the
  // update stops because the chain has been there. Without that stop a ring of such states would
  // keep a single update going for ever.
  Use({Machine("M", "A", {},
               {State("A", {Link{"Go", 1, "B", Function("condition", "true")}}),
                State("B", {Link{"On", 1, "C", Function("condition", "true")}}),
                State("C", {Link{"Back", 1, "B", Function("condition", "true")}}),
                State("D", {Link{"Then", 1, "E", Function("condition", "true")}}),
                State("E", {Link{"Wait", 1, "A", Function("condition", "false")}})})});
  FSMEntity machine(&TypeOf("M"));
  EXPECT_FALSE(machine.Update(*entity_));
  EXPECT_STREQ(StateOf(machine), "B");
}

TEST_F(FSMTest, PassingThroughReachesAStateThatWaits) {
  Use({Machine(
      "M", "A", {"End"},
      {State("A", {Link{"Go", 1, "B", Function("condition", "true")}}),
       State("B", {Link{"On", 1, "C", Function("condition", "true")}}),
       State("C", {Link{"Wait", 1, "End", Function("condition", "false")}}), State("End", {})})});
  FSMEntity machine(&TypeOf("M"));
  EXPECT_FALSE(machine.Update(*entity_));
  // C has a single link too, but its condition is false, so the passing ends there and End is not
  // reached.
  EXPECT_STREQ(StateOf(machine), "C");
}

TEST_F(FSMTest, ActionThresholdsAreDrawnBetweenTheirBounds) {
  // Equal bounds make the drawn value exact, so index 1 must be 0.25. Index 2 is random from 0.1
  // up to, but not including, 0.2. The highest index is 2, hence three values.
  Use({Machine("M", "A", {},
               {State("A", {Link{"L", 1, "B", Function("condition", "true", {}, "threshold = 1;"),
                                 Function("action", "nothing", {},
                                          "thresholds[] = {{1, 0.25, 0.25}, {2, 0.1, 0.2}};")}}),
                State("B", {})})});
  FSMEntity machine(&TypeOf("M"));
  ASSERT_EQ(machine.Thresholds().size(), 3u);
  machine.Update(*entity_);
  EXPECT_EQ(machine.Threshold(1), 0.25f);
  EXPECT_GE(machine.Threshold(2), 0.1f);
  EXPECT_LT(machine.Threshold(2), 0.2f);
}

// A machine steps reading the values its type's indices name without a
// bounds test, so whatever gives it a type must give it all of them.
TEST_F(FSMTest, AMachineGivenAnotherTypeHoldsEveryValueThatTypeUses) {
  Use({Machine("M", "A", {},
               {State("A", {Link{"L", 1, "B", Function("condition", "const", {0.6f},
                                                       "threshold = 2;")}}),
                State("B", {})}),
       Machine("Idle", "A", {}, {State("A", {})})},
      "\"M\", \"Idle\"");
  // "Idle" compares nothing, so its machine starts without values. "M" reads index 2, so changing
  // the type has to extend the list to three before the next update. The new value must be one
  // that 0.6 reaches, or the machine would stay in A.
  FSMEntity later(&TypeOf("Idle"));
  ASSERT_TRUE(later.Thresholds().empty());
  later.SetType(&TypeOf("M"));
  ASSERT_EQ(later.Thresholds().size(), 3u) << "a type given after construction";
  later.Update(*entity_);
  EXPECT_STREQ(StateOf(later), "B");
}

// --- slots
// -----------------------------------------------------------------------------------------------

TEST_F(FSMTest, CreateFsmKeepsARunningMachineAndRefusesBadSlots) {
  Use({Machine("M", "A", {}, {State("A", {})}), Machine("N", "A", {}, {State("A", {})})},
      "\"M\", \"N\"");
  // The first argument is the slot and the second the position in the type's list, so this puts
  // "N" into slot 2.
  entity_->CreateFSM(2, 1);
  FSMEntity* const made = entity_->FSMInSlot(2);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "N");
  // Asking for the machine that is already there leaves it as it is, state included; the pointer
  // comparison shows that it wasn't made anew. Asking for another machine replaces it.
  entity_->CreateFSM(2, 1);
  EXPECT_EQ(entity_->FSMInSlot(2), made);
  entity_->CreateFSM(2, 0);
  EXPECT_STREQ(entity_->FSMInSlot(2)->GetName(), "M");
  // Slots must lie from 0 to kMaxFSMSlots - 1, and machine indices within the two names listed. A
  // refused call must not grow the slots either: the count stays at 3 for slots 0 to 2, where an
  // accepted slot 4 would make it 5.
  for (const int32_t slot : {-1, kMaxFSMSlots, 1000000}) entity_->CreateFSM(slot, 0);
  for (const int32_t machine : {-1, 2}) entity_->CreateFSM(4, machine);
  EXPECT_EQ(entity_->FSMSlotCount(), 3);
  EXPECT_TRUE(Logged("createFSM: slot 64 refused"));
}

TEST_F(FSMTest, DeleteFsmOfAnEmptySlotIsLogged) {
  Use({Machine("M", "A", {}, {State("A", {})})});
  entity_->DeleteFSM(0);
  EXPECT_EQ(entity_->FSMInSlot(0), nullptr);
  EXPECT_FALSE(Logged("Cannot delete FSM, no FSM in slot"));
  // Covers the slot just emptied, one past the end and a negative one. Each is logged and
  // otherwise ignored, while the first deletion, of a real machine, logs nothing.
  for (const int32_t slot : {0, 5, -1}) entity_->DeleteFSM(slot);
  EXPECT_EQ(LoggedCount("Cannot delete FSM, no FSM in slot"), 3);
}

TEST_F(FSMTest, TheAIStepDeletesFinishedMachinesAndMachinesMayEndThemselves) {
  // Slot 0 takes its link to End, and the link's action puts machine 1, "Self", into slot 1. That
  // machine's own action then deletes slot 1 while it is being updated, so the step has to cope
  // both with slots added behind the current one and with a machine removed during its own update.
  Use({Machine("M", "A", {"End"},
               {State("A", {Link{"L", 1, "End", Function("condition", "true"),
                                 Function("action", "createFSM", {1, 1})}}),
                State("End", {})}),
       Machine("Self", "A", {},
               {State("A", {Link{"L", 1, "A", Function("condition", "true"),
                                 Function("action", "deleteFSM", {1})}})})},
      "\"M\", \"Self\"");
  ASSERT_NE(entity_->FSMInSlot(0), nullptr);
  entity_->SimulateAI(0.2f, 0);
  // Slot 0 passed through its final state in the step and was deleted; the
  // machine it made in slot 1 ran in the same step and deleted itself.
  EXPECT_EQ(entity_->FSMInSlot(0), nullptr);
  EXPECT_EQ(entity_->FSMInSlot(1), nullptr);
  // Deleting empties a slot but doesn't shorten the list, so the indices of the other slots stay
  // valid.
  EXPECT_EQ(entity_->FSMSlotCount(), 2);
}

// --- save and load
// -----------------------------------------------------------------------------------

TEST_F(FSMTest, ASavedMachineResumesInItsStateWithItsThresholds) {
  // The first update takes A's link, as 1 passes the default, and the action sets value 0 to 0.9
  // and value 3 to 0.3. These differ from what a new machine starts with, so the comparison after
  // loading can tell restored values from fresh ones. In B, 0.95 passes 0.9, so the next step
  // returns to A.
  Use({Machine("M", "A", {},
               {State("A", {Link{"L", 1, "B", Function("condition", "const", {1}),
                                 Function("action", "nothing", {},
                                          "thresholds[] = {{0, 0.9, 0.9}, {3, 0.3, 0.3}};")}}),
                State("B", {Link{"L", 1, "A", Function("condition", "const", {0.95f})}})})});
  FSMEntity machine(&TypeOf("M"));
  machine.Update(*entity_);
  ASSERT_STREQ(StateOf(machine), "B");
  machine.SetExclusive(true);

  ParamArchiveSave save(1);
  // A copy goes into the archive, since saving takes an owning pointer, and the original stays at
  // hand for the comparisons below.
  std::unique_ptr<FSM> held(new FSMEntity(machine));
  ASSERT_EQ(SerializeFSM(save, "machine", held, 1), LSOK);
  ParamClass& root = entities_test::SavedRoot(save);
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  ParamArchive child;
  ASSERT_TRUE(load.OpenSubclass("machine", child));
  std::unique_ptr<FSM> made = CreateFSMFromArchive(child);
  auto* const loaded = dynamic_cast<FSMEntity*>(made.get());
  ASSERT_NE(loaded, nullptr);
  // The state is saved by name, so the type has to be set before Serialize can turn that name into
  // an index.
  loaded->SetType(&TypeOf("M"));
  ASSERT_EQ(loaded->Serialize(child), LSOK);
  EXPECT_STREQ(StateOf(*loaded), "B");
  EXPECT_EQ(loaded->Thresholds(), machine.Thresholds());
  // The entry into B happened before the save and must not be repeated after loading.
  EXPECT_FALSE(loaded->InitNeeded());
  EXPECT_TRUE(loaded->GetExclusive());
  // The thresholds decide the next step the same way.
  loaded->Update(*entity_);
  EXPECT_STREQ(StateOf(*loaded), "A");
}

TEST_F(FSMTest, ASavedStateTheTypeLacksEndsTheMachine) {
  Use({Machine("M", "A", {}, {State("A", {})})});
  ParamArchiveSave save(1);
  // Writes by hand just the state's name, one that "M" doesn't have.
  RString name("Gone");
  ASSERT_EQ(save.SerializeString("curState", name, 1), LSOK);
  ParamClass& root = entities_test::SavedRoot(save);
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  FSMEntity machine(&TypeOf("M"));
  machine.Serialize(load);
  // The machine doesn't fall back to its initial state, as it would for a wrong one in the
  // configuration, but ends, and the next update reports it as finished.
  EXPECT_EQ(machine.CurrentState(), -1);
  EXPECT_TRUE(Logged("saved state Gone"));
  EXPECT_TRUE(machine.Update(*entity_));
}

}  // namespace

// Scripted state machines read from configuration text: which code runs on
// each update and in which order, how links are chosen, the time-out, the
// exclusive flag, the saved form, and files that are refused.

#include "unitai/fsm/fsm_scripted_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/time.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "unitai/fsm/fsm_type_bank.h"

namespace vorn::test {
namespace {

// A state class; links are given as whole classes.
std::string State(const char* name, const char* init, const std::string& links = "",
                  const char* precondition = "") {
  // The scripts land between double quotes and nothing here escapes them, so a script must write
  // its own strings with single quotes, as in _trace + 'i'. The shown name is the class name plus
  // " shown": GetStateName gives back the shown name, while links, initState and finalStates use
  // the class name.
  return std::string("class ") + name + " { name = \"" + name + " shown\"; init = \"" + init +
         "\"; precondition = \"" + precondition + "\"; class Links {" + links + "}; };";
}

// The target is a state's class name, not its shown name. Links are joined as plain text, so the
// order in which a test adds them is their order in the file, which decides between links of equal
// priority.
std::string Link(const char* name, float priority, const char* to, const char* condition,
                 const char* action, const char* precondition = "") {
  return std::string("class ") + name + " { priority = " + std::to_string(priority) + "; to = \"" + to +
         "\"; condition = \"" + condition + "\"; action = \"" + action + "\"; precondition = \"" +
         precondition + "\"; };";
}

// The initial state is quoted here, but finals is pasted between the braces as it stands. A caller
// passes "\"a\"" to get finalStates[] = {"a"}, and an empty string to get an empty list.
std::string Machine(const std::string& states, const char* init, const char* finals) {
  return std::string("class FSM { fsmName = \"test machine\"; initState = \"") + init +
         "\"; finalStates[] = {" + finals + "}; class States {" + states + "}; };";
}

// Tests build a type from text with TypeOf, wrap it with MachineOf, step it with Update and read
// what ran through Trace.
class FSMScriptedMachineTest : public ::testing::Test {
 protected:
  // The clock is global, so each test starts from the same 10000 ms; the time-out test counts from
  // this value.
  void SetUp() override { GlobalGameTime = Time(10000); }
  // The evaluator's error is global too. Resetting it keeps a script error of one test out of the
  // next.
  void TearDown() override { GlobalGameState().SetError(EvalOK); }

  // Parses the text at once, without a file or the bank. The name stands in for the file name and
  // turns up in the debug lines.
  static Ref<FSMScriptedType> TypeOf(const std::string& text, const char* name = "test.fsm") {
    return FSMScriptedType::FromText(RString(name), text);
  }

  // Gives the machine an empty _trace before its first update, because the scripts append to that
  // variable. No update is made here, so a test still sees the machine in its starting condition.
  std::unique_ptr<FSMScriptedMachine> MachineOf(Ref<FSMScriptedType> type) {
    auto machine = std::make_unique<FSMScriptedMachine>(std::move(type), space_.Get(), nullptr);
    machine->Variables().VarLocal("_trace");
    machine->Variables().VarSet("_trace", GameValue(""), false);
    return machine;
  }

  // Each script adds its own letters to _trace, so the one string tells both which scripts ran and
  // in which order.
  static std::string Trace(FSMScriptedMachine& machine) {
    GameValue trace;
    machine.Variables().VarGet("_trace", trace);
    return trace.GetString().CStr();
  }

  // Machines are given a plain pointer to this namespace. As a fixture member it outlives the
  // machines, which are locals of the test bodies.
  Ref<GameDataNamespace> space_ = new GameDataNamespace(&GlobalGameState(), "fsm test");
};

TEST_F(FSMScriptedMachineTest, ATypeStillLoadingRunsNothing) {
  TempDir dir;
  const std::string path = (dir.Path() / "late.fsm").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Load reads it.
  std::ofstream(path) << Machine(State("a", "_trace = _trace + 'i'"), "a", "\"a\"");
  // Building a type from a path reads nothing yet; that waits for Load. Until then the type is
  // neither ready nor failed.
  const Ref<FSMScriptedType> type = new FSMScriptedType(RString(path.c_str()));
  auto machine = MachineOf(type);
  // False means the machine has not ended: it waits for its type. A type whose load failed gives
  // true instead, so the two cases must stay apart.
  EXPECT_FALSE(machine->Update(nullptr));
  EXPECT_EQ(Trace(*machine), "");
  EXPECT_STREQ(machine->GetStateName(), "<Init>");
  type->Load();
  // The same machine picks up once its type is loaded. State a is both initial and final, so this
  // one update runs its init and ends the machine.
  EXPECT_TRUE(machine->Update(nullptr));
  EXPECT_EQ(Trace(*machine), "i");
}

TEST_F(FSMScriptedMachineTest, AFinalInitialStateRunsItsCodeAndEnds) {
  // The final state is listed as "A" while the class is a, so state names match whatever their
  // case.
  auto machine = MachineOf(TypeOf(Machine(State("a", "_trace = _trace + 'i'", "", "_trace = _trace + 'p'"),
                                          "a", "\"A\"")));
  EXPECT_TRUE(machine->Update(nullptr));
  // Init runs before the state's precondition, and both still run although the state is final.
  EXPECT_EQ(Trace(*machine), "ip");
  // An ended machine stands in no state, so code that indexes the states by CurrentState has to
  // check for this value first.
  EXPECT_EQ(machine->CurrentState(), FSM::kNoState);
}

// One machine and what a single update must do to it. The expected state is a shown name, and
// ended is the value Update returns.
struct StepCase {
  const char* what;
  std::string states;
  const char* expectedTrace;
  const char* expectedState;
  bool ended;
};

class FSMStepTest : public FSMScriptedMachineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FSMStepTest, OneUpdateTakesAtMostOneLink) {
  const StepCase& step = GetParam();
  // All cases start in a and name end as the final state, though only the last one has a state of
  // that name. A final name without a state does not stop the others from loading.
  auto machine = MachineOf(TypeOf(Machine(step.states, "a", "\"end\"")));
  EXPECT_EQ(machine->Update(nullptr), step.ended) << step.what;
  EXPECT_EQ(Trace(*machine), step.expectedTrace) << step.what;
  EXPECT_STREQ(machine->GetStateName(), step.expectedState) << step.what;
}

// Read a trace letter by letter. In the first case a's init adds 'a', link two wins the tie and
// adds '2', and c's init adds 'c', all in one update: "a2c". In the precondition case the state's
// precondition adds 's' and the link's adds 'p', so the condition sees 'sp' and holds, and b's
// init makes it "spb".
const StepCase kSteps[] = {
    {"equal priorities try the second link of the file first",
     State("a", "_trace = _trace + 'a'",
           Link("one", 1, "b", "true", "_trace = _trace + '1'") +
               Link("two", 1, "c", "true", "_trace = _trace + '2'")) +
         State("b", "_trace = _trace + 'b'") + State("c", "_trace = _trace + 'c'"),
     "a2c", "c shown", false},
    {"the higher priority goes first whatever the file order",
     State("a", "_trace = _trace + 'a'",
           Link("low", 1, "b", "true", "_trace = _trace + 'L'") +
               Link("high", 2, "c", "true", "_trace = _trace + 'H'")) +
         State("b", "") + State("c", ""),
     "aH", "c shown", false},
    {"an empty condition is always taken",
     State("a", "", Link("one", 1, "b", "", "_trace = _trace + 'x'")) + State("b", ""), "x", "b shown",
     false},
    {"a false condition leaves the machine where it is",
     State("a", "_trace = _trace + 'a'", Link("one", 1, "b", "false", "_trace = _trace + 'x'", "_trace = _trace + 'p'")) +
         State("b", ""),
     "ap", "a shown", false},
    {"a self-link runs its action, then the state's init again",
     State("a", "_trace = _trace + 'i'", Link("self", 1, "a", "true", "_trace = _trace + 'x'")), "ixi",
     "a shown", false},
    {"preconditions run before the condition they guard",
     State("a", "", Link("one", 1, "b", "_trace == 'sp'", "", "_trace = _trace + 'p'"), "_trace = _trace + 's'") +
         State("b", "_trace = _trace + 'b'"),
     "spb", "b shown", false},
    {"entering a final state runs its init; only its own link ends the machine",
     State("a", "", Link("one", 1, "end", "true", "_trace = _trace + 'x'")) +
         State("end", "_trace = _trace + 'e'"),
     "xe", "end shown", false},
};

// The cases are numbered by their place in the array, from 0 to 6 here, and a failing test is
// named by that number. Adding a case at the end leaves the other numbers alone.
INSTANTIATE_TEST_SUITE_P(Links, FSMStepTest, ::testing::ValuesIn(kSteps));

// A condition that is just a constant word may be answered without a full evaluation, but the
// answer has to be the one evaluation gives, including when a variable has taken the word's name.
TEST_F(FSMScriptedMachineTest, AConstantConditionAnswersAsTheInterpreterWouldEvenWhenAGlobalHidesIt) {
  struct Case {
    const char* condition;
    // A global of the word's name in the machine's namespace, if any, and
    // its value.
    const char* hidingGlobal;
    // Read only when hidingGlobal is set.
    bool hiddenBy;
    bool taken;
  };
  // With a global named true that holds false, the condition "true" answers false. In the last
  // case the global is named false, so the condition "true" does not meet it and the link is
  // taken.
  const Case cases[] = {
      {"true", nullptr, false, true},
      {"  TRUE  ", nullptr, false, true},
      {"false", nullptr, false, false},
      {"False ", nullptr, false, false},
      {"true && false", nullptr, false, false},
      // A global variable hides the command of its name.
      {"true", "true", false, false},
      {"false", "false", true, true},
      {"true", "false", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition + std::string(c.hidingGlobal != nullptr ? " hidden" : ""));
    // A new namespace for each case, so that a hiding global does not stay on for the cases after
    // it.
    Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), "constant test");
    if (c.hidingGlobal != nullptr) space->VarSet(c.hidingGlobal, GameValue(c.hiddenBy), false);
    FSMScriptedMachine machine(TypeOf(Machine(State("a", "", Link("go", 1, "b", c.condition, "")) + State("b", ""), "a", "")),
                               space.Get(), nullptr);
    // What the interpreter answers in that namespace.
    const GameValue answer = machine.EvaluateValue(c.condition);
    // Checked before GetBool, which is only meaningful for a bool.
    ASSERT_EQ(answer.GetType(), GameBool);
    EXPECT_EQ(answer.GetBool(), c.taken);
    // Twice: the second answer comes from what the first one found.
    for (int step = 0; step < 2 && std::string(machine.GetStateName()) != "b shown"; ++step) machine.Update(nullptr);
    EXPECT_STREQ(machine.GetStateName(), c.taken ? "b shown" : "a shown");
  }
  // A global made after the first answer hides the command from then on.
  Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), "constant test");
  FSMScriptedMachine machine(TypeOf(Machine(State("a", "", Link("go", 1, "b", "false", "")) + State("b", ""), "a", "")),
                             space.Get(), nullptr);
  machine.Update(nullptr);
  EXPECT_STREQ(machine.GetStateName(), "a shown");
  // The first update has already answered "false" by the command. The new global must win over
  // that earlier answer, so the second update takes the link.
  space->VarSet("false", GameValue(true), false);
  machine.Update(nullptr);
  EXPECT_STREQ(machine.GetStateName(), "b shown");
}

TEST_F(FSMScriptedMachineTest, MachinesOfOneFileAnswerAConstantByEachOnesOwnNamespace) {
  // One type shared by both machines: whatever is remembered about a condition must not carry one
  // namespace's answer over to the other.
  const Ref<FSMScriptedType> type =
      TypeOf(Machine(State("a", "", Link("go", 1, "b", "false", "")) + State("b", ""), "a", ""));
  Ref<GameDataNamespace> plain = new GameDataNamespace(&GlobalGameState(), "plain");
  Ref<GameDataNamespace> hiding = new GameDataNamespace(&GlobalGameState(), "hiding");
  hiding->VarSet("false", GameValue(true), false);
  FSMScriptedMachine inPlain(type, plain.Get(), nullptr);
  FSMScriptedMachine inHiding(type, hiding.Get(), nullptr);
  // Stepped in turn, several times, each after the other has looked the
  // word up in its own namespace.
  for (int step = 0; step < 3; ++step) {
    inPlain.Update(nullptr);
    EXPECT_STREQ(inPlain.GetStateName(), "a shown") << step;
  }
  // The other machine has answered the same condition with false three times by now, yet this one
  // finds the global in its own namespace and takes the link.
  inHiding.Update(nullptr);
  EXPECT_STREQ(inHiding.GetStateName(), "b shown");
  // The other direction: the true answer just found through the hiding namespace does not move
  // this machine.
  inPlain.Update(nullptr);
  EXPECT_STREQ(inPlain.GetStateName(), "a shown");
}

TEST_F(FSMScriptedMachineTest, TheTimeOutPassesOneMillisecondAfterItsStamp) {
  auto machine = MachineOf(TypeOf(Machine(State("a", ""), "a", "")));
  // Two seconds from the fixture's 10000 ms puts the stamp at 12000.
  machine->SetTimeOut(2.0f);
  GlobalGameTime = Time(12000);
  // At the stamp itself no time is left, yet the time-out has not passed: the comparison is
  // strict, and 12001 is the first millisecond that counts.
  EXPECT_FALSE(machine->TimedOut());
  EXPECT_FLOAT_EQ(machine->TimeOutLeft(), 0.0f);
  GlobalGameTime = Time(12001);
  EXPECT_TRUE(machine->TimedOut());
}

TEST_F(FSMScriptedMachineTest, OnlyABoolMakesTheMachineExclusive) {
  auto machine = MachineOf(TypeOf(Machine(State("a", ""), "a", "")));
  // Without the variable a machine is not exclusive.
  EXPECT_FALSE(machine->IsExclusive());
  machine->Variables().VarLocal("_fsmexclusive");
  // A number is not converted, so 1 leaves the machine shared; the value's type has to be bool.
  machine->Variables().VarSet("_fsmexclusive", GameValue(1.0f), false);
  EXPECT_FALSE(machine->IsExclusive());
  machine->Variables().VarSet("_fsmexclusive", GameValue(true), false);
  EXPECT_TRUE(machine->IsExclusive());
}

// A saved machine as its archive text, and a machine read back from it.
std::string Save(FSMScriptedMachine& machine) {
  AutoArray<void*> params;
  // Serializing needs the game state, which travels as an archive parameter. Load hands over the
  // same pointer under kArchiveGameStateParam.
  params.Add(&GlobalGameState());
  ParamArchiveSave archive(4, params);
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
  // one.
  EXPECT_EQ(archive.SerializeObject("machine", machine, 0), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// Hands the error back instead of checking it, so that a test can also expect a load to fail.
LSError Load(const std::string& text, FSMScriptedMachine& machine) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  archive.SetPass(1);
  return archive.SerializeObject("machine", machine, 0);
}

// These tests go through real files and the type bank, since a machine read back from an archive
// has to find its type again by itself.
class FSMFileTest : public FSMScriptedMachineTest {
 protected:
  std::string Write(const char* name, const std::string& text) {
    const std::string path = (dir_.Path() / name).string();
    // The temporary stream closes the file here, so the path can be read as soon as it is
    // returned.
    std::ofstream(path) << text;
    return path;
  }
  TempDir dir_;
};

TEST_F(FSMFileTest, ANeverUpdatedMachineIsSavedInItsInitialState) {
  // Patrol is the second state and initState spells it in lower case. Had the name not matched,
  // the machine would fall back to the first state, and the saved name would be "first".
  const std::string path = Write("patrol.fsm", Machine(State("first", "") + State("Patrol", "_trace = _trace + 'p'", Link("l", 1, "first", "false", "")), "patrol", ""));
  auto machine = MachineOf(FSMTypeBank::New(path.c_str()));
  const std::string saved = Save(*machine);
  // The record holds the class name as the file spells it, not the shown name and not the spelling
  // of initState.
  EXPECT_NE(saved.find("curState=\"Patrol\""), std::string::npos) << saved;
  // Built without a type or a namespace. The type comes from the record and is the same object the
  // first machine holds.
  FSMScriptedMachine loaded;
  ASSERT_EQ(Load(saved, loaded), LSOK);
  EXPECT_EQ(loaded.Type(), machine->Type());
  EXPECT_STREQ(loaded.GetStateName(), "Patrol shown");
  // The state is restored but its init has not run, so that is still due on the next update.
  EXPECT_TRUE(loaded.InitNeeded());
}

TEST_F(FSMFileTest, ASavedStateTheFileLacksFailsTheLoad) {
  const std::string path = Write("old.fsm", Machine(State("gone", ""), "gone", ""));
  auto machine = MachineOf(FSMTypeBank::New(path.c_str()));
  std::string saved = Save(*machine);
  // The quotes are part of the search, so the shown name "gone shown" cannot match. They make the
  // text 6 characters, the length replaced below.
  const size_t at = saved.find("\"gone\"");
  ASSERT_NE(at, std::string::npos);
  saved.replace(at, 6, "\"lost\"");
  // In place before the load, since it has to catch what the load reports.
  RecordingFrameFunctions recorded;
  FSMScriptedMachine loaded;
  EXPECT_EQ(Load(saved, loaded), LSStructure);
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Incompatible game FSMs in between Save and later Load."));
}

TEST_F(FSMFileTest, AMissingFileIsToldAndItsMachinesEndAtOnce) {
  const ReportLinesWhileSilenced warnings;
  RecordingFrameFunctions recorded;
  const std::string path = (dir_.Path() / "missing.fsm").string();
  auto machine = MachineOf(FSMTypeBank::New(path.c_str()));
  EXPECT_TRUE(recorded.Contains(Slot::Warning, "FSM '" + path + "' cannot be loaded."));
  // The bank still hands out a description for a missing file, marked as failed, so callers get no
  // null and the machine ends on its first update.
  EXPECT_TRUE(machine->Type()->LoadFailed());
  EXPECT_TRUE(machine->Update(nullptr));
}

// Scripts may name any file: the bank keeps a bounded number, forgetting
// descriptions no machine holds and keeping none beyond the bound.
TEST_F(FSMFileTest, TheBankOfDescriptionsStaysBoundedByAnyNumberOfNames) {
  const ReportLinesWhileSilenced warnings;
  RecordingFrameFunctions recorded;
  const std::string prefix = (dir_.Path() / "named").string();
  // Holding the references keeps these descriptions in use, so the bank may not forget them to
  // make room.
  std::vector<Ref<FSMScriptedType>> held;
  // The <= asks for one name more than the bank keeps: with a bound of 256 the names run from 0 to
  // 256, which is 257.
  for (size_t i = 0; i <= FSMTypeBank::kMaxKept; ++i)
    held.push_back(FSMTypeBank::New((prefix + std::to_string(i) + ".fsm").c_str()));
  EXPECT_EQ(FSMTypeBank::KeptCount(), FSMTypeBank::kMaxKept);
  // Descriptions in use stay; the one past the bound is handed out unkept.
  EXPECT_EQ(FSMTypeBank::Find((prefix + "0.fsm").c_str()), held.front().Get());
  const std::string last = prefix + std::to_string(FSMTypeBank::kMaxKept) + ".fsm";
  EXPECT_EQ(FSMTypeBank::Find(last.c_str()), nullptr);
  // The unkept description still works as usual for its holder; here it reports the missing file.
  EXPECT_TRUE(held.back()->LoadFailed());
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "State-machine file cache full (256 files, all in use): '" + last +
                                                "' is not kept"));
  // Now the bank alone refers to its descriptions. It does not shrink by that; room is made only
  // when the next new name comes in.
  held.clear();
  const Ref<FSMScriptedType> next = FSMTypeBank::New((prefix + "next.fsm").c_str());
  EXPECT_EQ(FSMTypeBank::KeptCount(), FSMTypeBank::kMaxKept);
  EXPECT_EQ(FSMTypeBank::Find((prefix + "next.fsm").c_str()), next.Get());
  // One description gives way, the first one asked for, and the count stays at the bound. The
  // message lacks "all in use", which marks the case where nothing could be forgotten.
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "State-machine file cache full (256 files): '" + prefix +
                                                "0.fsm' forgotten"));
}

// The error is a piece of the reported line, not the whole of it.
struct RefusedCase {
  const char* what;
  std::string text;
  const char* error;
};

class FSMRefusedTest : public FSMScriptedMachineTest, public ::testing::WithParamInterface<RefusedCase> {};

// A bad mission or mod file is refused whole and its machines end; the
// server goes on.
TEST_P(FSMRefusedTest, ABrokenFileIsRefusedAndItsMachinesEnd) {
  const RefusedCase& refused = GetParam();
  // Has to come before TypeOf, which parses the text and reports at once.
  RecordingFrameFunctions recorded;
  const Ref<FSMScriptedType> type = TypeOf(refused.text);
  EXPECT_TRUE(type->LoadFailed()) << refused.what;
  // Refused whole: no state is left, not even the valid ones read before the fault.
  EXPECT_TRUE(type->States().empty()) << refused.what;
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, refused.error)) << refused.what;
  // The fault goes to the error log and must not raise an error message.
  EXPECT_TRUE(recorded.Texts(Slot::ErrorMessage).empty()) << refused.what;
  auto machine = MachineOf(type);
  EXPECT_TRUE(machine->Update(nullptr)) << refused.what;
}

// Numbered names keep the classes distinct, so the count reached is the count asked for.
std::string ManyStates(int count) {
  std::string states;
  for (int i = 0; i < count; ++i) states += State(("s" + std::to_string(i)).c_str(), "");
  return states;
}

// The links lead to a and are never taken; only their number matters.
std::string ManyLinks(int count) {
  std::string links;
  for (int i = 0; i < count; ++i) links += Link(("l" + std::to_string(i)).c_str(), 1, "a", "false", "");
  return links;
}

// The limits are tested one step past their edge: 4097 states against 4096, 65 links against 64,
// and a name of 256 bytes against 255.
const RefusedCase kRefused[] = {
    {"a link to no state", Machine(State("a", "", Link("l", 1, "nowhere", "true", "")), "a", ""),
     "Incompatible game FSMs in between Save and later Load."},
    {"no class FSM", "class Other {};", "No entry"},
    {"not configuration text", "class FSM { fsmName = ", "line"},
    {"too many states", Machine(ManyStates(4097), "s0", ""), "more than 4096 states"},
    {"too many links", Machine(State("a", "", ManyLinks(65)), "a", ""), "more than 64 links"},
    {"a state name too long", Machine(State(std::string(256, 'n').c_str(), ""), "a", ""),
     "longer than 255 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Files, FSMRefusedTest, ::testing::ValuesIn(kRefused));

TEST_F(FSMScriptedMachineTest, AnUnknownInitialStateFallsBackToTheFirst) {
  RecordingFrameFunctions recorded;
  // No state is called c. Unlike a link to an unknown state, this is reported but does not refuse
  // the file: the machine starts in state 0, which is a.
  const Ref<FSMScriptedType> type = TypeOf(Machine(State("a", "") + State("b", ""), "c", ""));
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Wrong init state"));
  EXPECT_EQ(type->InitialState(), 0);
  EXPECT_FALSE(type->LoadFailed());
}

TEST_F(FSMScriptedMachineTest, DebugLinesNameTheTakenLinkAndTheNewState) {
  RecordingFrameFunctions recorded;
  auto machine = MachineOf(TypeOf(Machine(State("a", "", Link("l", 1, "b", "true", "")) + State("b", ""), "a", "")));
  // Off unless set, so it has to be turned on before the update whose lines are wanted.
  machine->SetDebugLog(true);
  machine->Update(nullptr);
  const std::vector<std::string> lines = recorded.Texts(Slot::LstFDebugOnly);
  // One update with one taken link gives exactly two lines, the link first and the entered state
  // after it.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "DebugFSM: 0,-1 \"test machine\" condition: 0 \"\"");
  // This line carries the type's file name, where the line before carries its fsmName. State b is
  // the second in the file, so its index is 1.
  EXPECT_EQ(lines[1], "DebugFSM: 0,-1 \"test.fsm\" state: 1 \"b shown\"");
}

}  // namespace
}  // namespace vorn::test

#include "exprscript/script_link/script_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/evaluator.h"
#include "core/diagnostics.h"
#include "exprscript/debug_engine.h"
#include "exprscript/game_state.h"
#include "exprscript/script_errors_switch.h"
#include "platform/dynamic_library.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A script view that records the debug operations it is asked for.
class RecordingScript final : public IDebugScript {
 public:
  // Counting does nothing because the tests keep the script on the stack, where a release must not
  // delete it.
  void DebugAddRef() const override {}
  void DebugRelease() const override {}
  // The three queries answer true and record nothing, so the list holds only operations that act
  // on the script.
  bool IsAttached() const override { return true; }
  bool IsEntered() const override { return true; }
  bool IsRunning() const override { return true; }
  void AttachScript() override { calls.push_back("attach"); }
  void EnterScript() override { calls.push_back("enter"); }
  void LeaveScript() override { calls.push_back("leave"); }
  void Step(int, int) override { calls.push_back("step"); }
  void Break() override { calls.push_back("break"); }
  void SetBreakpoint(int line, int id) override {
    calls.push_back("set " + std::to_string(line) + " " + std::to_string(id));
  }
  void RemoveBreakpoint(int line, int id) override {
    calls.push_back("remove " + std::to_string(line) + " " + std::to_string(id));
  }
  void RunScript(int run) override { calls.push_back("run " + std::to_string(run)); }

  std::vector<std::string> calls;
};

void NotifyAll(DebugEngineFunctions& functions, IDebugScript& script) {
  functions.ScriptLoaded(&script);
  functions.ScriptEntered(&script);
  functions.BreakpointAdded(&script, 12, 1);
  functions.BreakpointRemoved(&script, 12, 1);
  functions.ScriptTerminated(&script);
  functions.BreakpointHit(&script, 1);
  functions.ScriptBroken(&script);
  functions.DebugText("hello");
}

// What a script sees when the defaults serve: of the eight notifications, the two breakpoint
// changes are passed on, and one of those after them makes the script run.
const std::vector<std::string> kDefaultCalls{"set 12 1", "remove 12 1", "run 1"};

TEST(DebuggerSeamTest, WithoutADebuggerOnlyTheBreakpointChangesReachTheScript) {
  struct Case {
    const char* what;
    const char* path;
    KvDebugEngineFunctions::State state;
  };
  // Absent means no library was opened. A library that opens but has no Connect stays Loaded, and
  // the defaults serve it just as they do without a library.
  const Case cases[] = {
      {"no option", nullptr, KvDebugEngineFunctions::State::Absent},
      {"a bare name, never searched for", "vorn_stand_in_debugger.so",
       KvDebugEngineFunctions::State::Absent},
      {"a missing library", "/nonexistent/vorn_debugger.so", KvDebugEngineFunctions::State::Absent},
      {"a library without Connect", VORN_STAND_IN_DEBUGGER_UNCONNECTABLE,
       KvDebugEngineFunctions::State::Loaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFrameFunctions messages;
    ReportLinesWhileSilenced lines;
    KvDebugEngineFunctions functions;
    // With no path Connect is not called at all, so this case checks the state an object has from
    // its construction.
    if (c.path != nullptr) functions.Connect(c.path);
    EXPECT_EQ(functions.GetState(), c.state);
    RecordingScript script;
    NotifyAll(functions, script);
    EXPECT_EQ(script.calls, kDefaultCalls);
    EXPECT_EQ(messages.Contains(Slot::LstF, "loaded"),
              c.state == KvDebugEngineFunctions::State::Loaded);
  }
}

TEST(DebuggerSeamTest, AConnectedDebuggerReceivesEveryNotificationInOrder) {
  RecordingFrameFunctions messages;
  ReportLinesWhileSilenced lines;
  KvDebugEngineFunctions functions;
  EXPECT_EQ(functions.Connect(VORN_STAND_IN_DEBUGGER), KvDebugEngineFunctions::State::Connected);
  EXPECT_TRUE(messages.Contains(
      Slot::LstF, std::string("Script debugger library loaded: ") + VORN_STAND_IN_DEBUGGER));
  // This second handle works because the loader gives out the copy that is already loaded, so the
  // symbol found here reads the same record the connected debugger writes.
  platform::LibraryHandle library = platform::OpenLibrary(VORN_STAND_IN_DEBUGGER);
  ASSERT_NE(library, nullptr);
  using Recorded = const char* (*)();
  const auto recorded =
      reinterpret_cast<Recorded>(platform::FindLibrarySymbol(library, "RecordedNotifications"));
  ASSERT_NE(recorded, nullptr);
  // The record already holds the connection and whatever earlier tests left. It is copied into a
  // string because the returned pointer may dangle once the record grows; its length then marks
  // where this test's lines begin.
  const std::string before = recorded();

  RecordingScript script;
  NotifyAll(functions, script);
  // While a debugger is connected the default actions are off: the script itself gets no call.
  EXPECT_TRUE(script.calls.empty());
  EXPECT_EQ(std::string(recorded()).substr(before.size()),
            "loaded\nentered\nadded 12 1\nremoved 12 1\nterminated\nhit 1\nbroken\ntext hello\n");
  EXPECT_NE(before.find("connected\n"), std::string::npos);

  // A second library is not taken; after a stop the defaults serve again.
  EXPECT_EQ(functions.Connect(VORN_STAND_IN_DEBUGGER_UNCONNECTABLE),
            KvDebugEngineFunctions::State::Connected);
  functions.Stop();
  EXPECT_EQ(functions.GetState(), KvDebugEngineFunctions::State::Loaded);
  NotifyAll(functions, script);
  // The list was still empty before this round, so equality shows that the defaults ran exactly
  // once after the stop.
  EXPECT_EQ(script.calls, kDefaultCalls);
  platform::CloseLibrary(library);
}

// Installing the link puts the language behind the application's seams.
class InstalledScriptLink : public ::testing::Test {
 protected:
  // Keeps the links found before the test, since installing the script link replaces them for the
  // whole process.
  InstalledScriptLink() : previousLinks_(Links()) {}
  // The test also sets the evaluator factory, adds an operator to the global interpreter and drops
  // its call stack kinds. All of that would reach later tests, so the factory is cleared and the
  // interpreter initialised again.
  ~InstalledScriptLink() override {
    InstallLinks(previousLinks_);
    InstallEvaluatorFactory(nullptr);
    GlobalGameState().Init();
  }

 private:
  AppLinks previousLinks_;
};

TEST_F(InstalledScriptLink, ConfigurationEvaluatesAndTheScriptOperationsReachTheInterpreter) {
  const std::string option = std::string("-scriptDebuggerLibrary=") + VORN_STAND_IN_DEBUGGER;
  // The last entry points into the option string, which must therefore outlive the use of argv.
  const char* const argv[] = {"vorn_server", "-port=2302", option.c_str()};
  InstallScriptLink(3, argv);
  // Taken after the installation, because before it Links() still holds the earlier links.
  ScriptLink& scripts = *Links().scripts;
  // The library is connected by the world's start-up, not when installed.
  EXPECT_NE(TheDebugEngineFunctions().GetState(), KvDebugEngineFunctions::State::Connected);
  scripts.StartDebuggerLink();
  EXPECT_EQ(TheDebugEngineFunctions().GetState(), KvDebugEngineFunctions::State::Connected);
  EXPECT_STREQ(
      EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1)->EvaluateString("1+1").CStr(), "2");

  // Setting both values in turn gives a result that does not depend on how the switch stood
  // before.
  scripts.SetShowScriptErrors(true);
  EXPECT_TRUE(ShowScriptErrors());
  scripts.SetShowScriptErrors(false);
  EXPECT_FALSE(ShowScriptErrors());

  // Compacting keeps what the start-up list registered beside the core.
  static const NularOperatorInfo gameRow(
      GameScalar, "linkTestNumber", [](GameState*) { return GameValue(42.0f); });
  GlobalGameState().NewNularOp(gameRow);
  scripts.CompactInterpreterTables();
  // 84 needs the added row, which gives 42, and the core's multiplication to have outlived the
  // compacting together.
  EXPECT_STREQ(EvaluatorFactory()
                   .CreateEvaluator(nullptr, nullptr, 1)
                   ->EvaluateString("linkTestNumber * 2")
                   .CStr(),
               "84");
  EXPECT_STREQ(
      EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1)->EvaluateString("2*3").CStr(), "6");
  // Finding the kind first shows that its absence afterwards is the work of the release.
  ASSERT_NE(GlobalGameState().FindCallStackItemKind("simple"), nullptr);
  scripts.ReleaseCallStackKinds();
  EXPECT_EQ(GlobalGameState().FindCallStackItemKind("simple"), nullptr);

  scripts.StopDebuggerLink();
  EXPECT_EQ(TheDebugEngineFunctions().GetState(), KvDebugEngineFunctions::State::Loaded);
}

}  // namespace

// The game object's clocks, frame statistics, timed events of the storage
// back end, user-interface manager, diagnostics names and restart request,
// as scripts call them.

#include "bindings/scripting/game_access_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app_flags.h"
#include "app/frame_statistics.h"
#include "bindings/scripting/options_menu_natives.h"
#include "core/diagnostics.h"
#include "network/messages/game_clocks.h"
#include "persistence/hive.h"
#include "persistence/hive_events.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "world/clock.h"
#include "world/game_globals.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// Script-side declarations of the natives under test. Load() splices them into the body of CGame,
// so they have to stay member declarations and cannot stand as free functions.
constexpr const char* kAccessDeclarations =
    "\tproto native int GetTime();\n"
    "\tproto native float GetTickTime();\n"
    "\tproto native float GetFps();\n"
    "\tproto native float GetDayTime();\n"
    "\tproto native UIManager GetUIManager();\n"
    "\tproto native void GetLastHiveEvent(out string text, out int value, out int kind);\n"
    "\tproto native void GetDiagModeNames(out array<string> names);\n"
    "\tproto native void RequestRestart(int code);\n";

// Script functions that reach the natives through GetGame() and leave the results where C++ can
// read them, as a return value or in a global. LastEvent seeds its locals with "untouched" and -7,
// so an out parameter that the native leaves unwritten shows up in the checks.
constexpr const char* kAccessCallers =
    "string g_Text;\n"
    "int g_Value;\n"
    "int g_Kind;\n"
    "array<string> g_Names;\n"
    "int Time() { return GetGame().GetTime(); }\n"
    "float TickTime() { return GetGame().GetTickTime(); }\n"
    "float Fps() { return GetGame().GetFps(); }\n"
    "float DayTime() { return GetGame().GetDayTime(); }\n"
    "bool HasUIManager() { return GetGame().GetUIManager() != NULL; }\n"
    "void LastEvent()\n"
    "{\n"
    "\tstring text = \"untouched\"; int value = -7; int kind = -7;\n"
    "\tGetGame().GetLastHiveEvent(text, value, kind);\n"
    "\tg_Text = text; g_Value = value; g_Kind = kind;\n"
    "}\n"
    "int DiagNames()\n"
    "{\n"
    "\tif (g_Names) delete g_Names;\n"
    "\tg_Names = new array<string>(); g_Names.Insert(\"a\"); g_Names.Insert(\"b\");\n"
    "\tGetGame().GetDiagModeNames(g_Names);\n"
    "\treturn g_Names.Count();\n"
    "}\n"
    "void Restart(int code) { GetGame().RequestRestart(code); }\n"
    "void Forget() { if (g_Names) delete g_Names; }\n";

// A timer that stands still at whatever the test puts in milliseconds, so clock readings far
// beyond a real run can be checked exactly.
class FixedTimer final : public ScriptTimer {
 public:
  double Milliseconds() const override { return milliseconds; }
  double milliseconds = 0.0;
};

// Takes every ready event and the one taken last, so a test starts with
// none of the process's hive events left ready.
void DrainHiveEvents() {
  // The pop itself does the work, so the body is empty; the first null ends the loop.
  while (GetHive().Events().PopReadyEvent() != nullptr) {
  }
}

class GameAccessNatives : public GameScriptsTest {
 protected:
  // Installing the fixed timer returns the one it displaces, which is kept for the destructor.
  // timer_ is declared before previousTimer_ and so is already constructed when its address is
  // handed over.
  GameAccessNatives() : previousTimer_(InstallScriptTimer(&timer_)) {
    ResetAppFlags();
    DrainHiveEvents();
  }
  // Forget deletes the script array while the Game module is still loaded; the null check covers a
  // test whose scripts never loaded. The previous timer goes back before timer_ is destroyed, so
  // the installed pointer does not outlive the fixture.
  ~GameAccessNatives() override {
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    InstallScriptTimer(previousTimer_);
    DrainHiveEvents();
    ResetAppFlags();
  }
  // Compiles the fixture's Game source with the extra declarations inside CGame and the callers
  // after it. UIManager is declared in front because a spliced declaration returns it.
  void Load() {
    std::string game = kGameSource;
    const std::string head = "class CGame\n{\n";
    // The insert position is computed from where the opening of CGame is found, so kGameSource
    // must contain that exact text, line breaks included.
    game.insert(game.find(head) + head.size(), kAccessDeclarations);
    WriteSources(kCoreSource, kGameLibSource, "class UIManager {}\n" + game + kAccessCallers, kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static const zrn::Variable* Call(const char* function, zrn::ScriptArgs args = {}) {
    return Game().CallFunction(function, args);
  }
  std::string Text() const {
    const zrn::Variable* const text = GameGlobal("g_Text");
    return text != nullptr && text->value.text != nullptr ? text->value.text : "<none>";
  }
  // A missing global gives -12345, which no test here expects, so it fails the comparison instead
  // of passing for a real zero.
  int32_t IntGlobal(const char* name) const {
    const zrn::Variable* const value = GameGlobal(name);
    return value != nullptr ? value->value.i : -12345;
  }

  FixedTimer timer_;
  const ScriptTimer* previousTimer_;
};

// Both clocks read the same timer. GetTime drops the fraction and holds at the largest int, while
// GetTickTime takes whole milliseconds modulo 2 to the 32nd. At 3 x wrap + 1234.5 the remainder is
// 1234.5, cut to 1234 and given as 1.234 seconds. A negative reading gives zero for both.
TEST_F(GameAccessNatives, TickTimeStartsAgainEvery2To32MillisecondsButTimeDoesNot) {
  Load();
  struct Case {
    double milliseconds;
    int32_t time;
    float tickSeconds;
  };
  const double wrap = 4294967296.0;
  const Case cases[] = {
      {0.0, 0, 0.0f},
      {1500.9, 1500, 1.5f},
      {2147483647.0, 2147483647, 2147483.647f},
      // Past the largest int the time holds there instead of turning negative.
      {2147483648.0 + 10.0, 2147483647, 2147483.658f},
      {wrap + 250.0, 2147483647, 0.25f},
      {3.0 * wrap + 1234.5, 2147483647, 1.234f},
      {-5.0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    timer_.milliseconds = c.milliseconds;
    SCOPED_TRACE(c.milliseconds);
    EXPECT_EQ(Call("Time")->value.i, c.time);
    // The tolerance grows with the value because a float near 2147483 can only step by 0.25; the
    // fixed 1e-6 is what remains when zero is expected.
    EXPECT_NEAR(Call("TickTime")->value.f, c.tickSeconds, std::abs(c.tickSeconds) * 1e-6f + 1e-6f);
  }
}

TEST_F(GameAccessNatives, ALastHiveEventIsTakenOnceThenTheNextOrTheDefault) {
  Load();
  HiveEvents& events = GetHive().Events();
  // Longer than a minute: ready at once.
  ASSERT_NE(events.AddEvent(4, "Server restart soon", 61.9f), nullptr);
  // The 61.9 seconds given above come back as the int 61, as the value is truncated and not
  // rounded to 62.
  Call("LastEvent");
  EXPECT_EQ(Text(), "Server restart soon");
  EXPECT_EQ(IntGlobal("g_Value"), 61) << "the seconds left, truncated";
  EXPECT_EQ(IntGlobal("g_Kind"), 4);
  // The event was taken by the first call, so this one finds none ready and the native writes its
  // defaults: the text "...", value 0 and kind 3.
  Call("LastEvent");
  EXPECT_EQ(Text(), "...");
  EXPECT_EQ(IntGlobal("g_Value"), 0);
  EXPECT_EQ(IntGlobal("g_Kind"), 3);

  // The first event has more time left than the second, 120 seconds against 90, so the order
  // checked below is the order of adding and not that of the time left.
  ASSERT_NE(events.AddEvent(1, "first", 120.0f), nullptr);
  ASSERT_NE(events.AddEvent(2, "second", 90.0f), nullptr);
  Call("LastEvent");
  EXPECT_EQ(Text(), "first");
  Call("LastEvent");
  EXPECT_EQ(Text(), "second");
  EXPECT_EQ(IntGlobal("g_Kind"), 2);
  // An event not ready yet is not given.
  ASSERT_NE(events.AddEvent(5, "later", 30.0f), nullptr);
  // Thirty seconds is under the minute, so the event stays queued and the script gets the default
  // text.
  Call("LastEvent");
  EXPECT_EQ(Text(), "...");
}

TEST_F(GameAccessNatives, TheUIManagerIsAMachineErrorOnTheServerAndNull) {
  Load();
  // The error list may already hold entries, so the count from before the call is what proves that
  // the call added one.
  const size_t before = Errors().size();
  EXPECT_EQ(Call("HasUIManager")->value.i, 0);
  const std::vector<std::string> errors = Errors();
  ASSERT_GT(errors.size(), before);
  EXPECT_NE(errors.back().find("Calling CGame::GetUIManager (using UI in general) on server is illegal"),
            std::string::npos)
      << PrintToString(errors);
}

TEST_F(GameAccessNatives, AClientsUIManagerIsGivenWithoutAnError) {
  Load();
  // The script only compares the manager with NULL, so a bare instance on the stack is enough.
  zrn::Instance manager(nullptr);
  TheScriptGlobalObjects().uiManager = &manager;
  const size_t before = Errors().size();
  const int32_t has = Call("HasUIManager")->value.i;
  // The global is cleared before the checks and before manager leaves scope; otherwise later tests
  // would find a pointer to a dead object.
  TheScriptGlobalObjects().uiManager = nullptr;
  EXPECT_EQ(has, 1);
  EXPECT_EQ(Errors().size(), before) << PrintToString(Errors());
}

// DiagNames puts "a" and "b" into the array before the call, so a count of 0 shows that the native
// clears what it is given and adds no names here.
TEST_F(GameAccessNatives, DiagnosticsNamesEmptyAFilledArray) {
  Load();
  EXPECT_EQ(Call("DiagNames")->value.i, 0);
}

TEST_F(GameAccessNatives, FpsIsTheMeanOfTheNewestSixteenFramesInThousandths) {
  Load();
  FrameStatistics& statistics = TheFrameStatistics();
  // The 48 slow frames must fall outside the window. Averaging all 64 would give (48 x 90000 +
  // 48000) / 64 x 0.001 = 68.25 instead of 3. The last frame differs from the fifteen before it,
  // so leaving out the newest one would show as well.
  for (int n = 0; n < 48; ++n) statistics.Record(90000);
  for (int n = 0; n < 15; ++n) statistics.Record(2000);
  statistics.Record(18000);
  // (15 x 2000 + 18000) / 16 x 0.001
  EXPECT_FLOAT_EQ(Call("Fps")->value.f, 3.0f);
}

TEST_F(GameAccessNatives, TheDayTimeIsTheWorldClocksHour) {
  Load();
  Clock& clock = TheGameGlobals().clock;
  // The clock belongs to the shared game globals, so a copy is kept and written back at the end
  // for the tests that follow.
  const Clock saved = clock;
  // Day 100 of the year at 06:00, then at 21:00.
  clock.SetTicks(int64_t{kGameClockTicksPerDay} * 100 + kGameClockTicksPerDay / 4, 2026);
  // A quarter of a day is 6 of 24 hours and seven eighths are 21; the hundred whole days in front
  // must not count towards the hour.
  EXPECT_NEAR(Call("DayTime")->value.f, 6.0f, 1e-3f);
  clock.SetTicks(int64_t{kGameClockTicksPerDay} * 100 + kGameClockTicksPerDay / 8 * 7, 2026);
  EXPECT_NEAR(Call("DayTime")->value.f, 21.0f, 1e-3f);
  clock = saved;
}

TEST(RestartExitStatus, KeepsExitStatusesAndEndsWithOneForOtherCodes) {
  // Logging has to be on for the recorder to see the message about a replaced code; the earlier
  // setting is restored at the end.
  const bool wasSilenced = LogsSilenced();
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions frames;
  // Codes from 0 to 255 pass through unchanged. The neighbours on both sides, 256 and -1, become
  // 1, and so does 1000.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {3, 3}, {106, 106}, {255, 255},
                                               {256, 1}, {-1, 1}, {1000, 1}};
  for (const auto& [code, status] : cases) EXPECT_EQ(RestartExitStatus(code), status) << code;
  // Only a replaced code is reported: 256 appears in the log and 106, which is kept, does not.
  EXPECT_TRUE(frames.Contains(vorn::test::Slot::LstF, "exit code 256"))
      << PrintToString(frames.Texts(vorn::test::Slot::LstF));
  EXPECT_FALSE(frames.Contains(vorn::test::Slot::LstF, "exit code 106"));
  SetLogsSilenced(wasSilenced);
}

TEST_F(GameAccessNatives, ARestartKeepsItsCodeAndEndsTheServerLoop) {
  Load();
  Call("Restart", {zrn::ScriptArg(3)});
  ASSERT_NE(GetGame(), nullptr);
  EXPECT_EQ(GetGame()->ExitCode(), 3);
  EXPECT_TRUE(RestartRequested.load());
  EXPECT_TRUE(AppQuit.load()) << "the loop of the dedicated server ends";
  EXPECT_EQ(AppExitCode.load(), 3);
  // The two records part here: the game object keeps the 300 it was asked for, while the process
  // exit status becomes 1 because 300 is above 255.
  Call("Restart", {zrn::ScriptArg(300)});
  EXPECT_EQ(GetGame()->ExitCode(), 300);
  EXPECT_EQ(AppExitCode.load(), 1);
}

// Inside a client's script call the restart is the administrator's alone,
// as the server knows the sender: another player's call changes nothing
// and says so; the administrator's restarts; after the call the scripts'
// own requests go through again.
TEST_F(GameAccessNatives, InAClientsCallOnlyTheAdministratorRestartsTheServer) {
  Load();
  const bool wasSilenced = LogsSilenced();
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions frames;
  CGame& game = *GetGame();
  {
    // The scope marks the calls made while it lives as coming from this sender. The inner block
    // ends it before the checks and before the next sender's scope opens.
    const CGame::ClientCallScope call(game, ScriptRpcSender{7, false});
    Call("Restart", {zrn::ScriptArg(3)});
  }
  // The fixture's constructor reset the flags, so false here means the refused call left them
  // alone; the exit code of -1 likewise shows that no code was stored.
  EXPECT_FALSE(RestartRequested.load());
  EXPECT_FALSE(AppQuit.load());
  EXPECT_EQ(game.ExitCode(), -1);
  EXPECT_TRUE(frames.Contains(vorn::test::Slot::LstF, "script call of player 7, who is not the administrator"))
      << PrintToString(frames.Texts(vorn::test::Slot::LstF));
  {
    const CGame::ClientCallScope call(game, ScriptRpcSender{8, true});
    Call("Restart", {zrn::ScriptArg(4)});
  }
  EXPECT_TRUE(RestartRequested.load());
  EXPECT_EQ(AppExitCode.load(), 4);
  // Clears what the administrator's restart set, so the last check can only pass through the call
  // that follows, made with no client scope open.
  ResetAppFlags();
  Call("Restart", {zrn::ScriptArg(5)});
  EXPECT_TRUE(RestartRequested.load()) << "the server's own scripts restart it";
  SetLogsSilenced(wasSilenced);
}

}  // namespace
}  // namespace game::test

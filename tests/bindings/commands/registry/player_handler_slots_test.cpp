// The handlers scripts register with the "on..." commands: the network
// server's player statements run from them with the variables it passes,
// the connecting list in order, and the mission's own slots in the World.

#include "bindings/commands/handlers/player_handler_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world_frame_handler.h"

namespace vorn::test {
namespace player_handler_slots_test {
namespace {

class PlayerHandlerSlotsTest : public GameCommandsTest {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override {
    Forget();
    GameCommandsTest::TearDown();
  }
  void Forget() {
    ThePlayerHandlerSlots().Clear();
    MissionHandlers() = MissionHandlerSlots{};
    for (const char* name : {"seen", "order", "frames"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
  }
  std::string Global(const char* name) {
    return State().VarGet(name, false, &DefaultNamespace()).GetText().CStr();
  }

  ScriptPlayerStatements statements_;
};

TEST_F(PlayerHandlerSlotsTest, APlayerStatementRunsItsSlotWithTheServersVariables) {
  const std::vector<PlayerScriptVariable> player = {
      {"_id", 3.0}, {"_uid", std::string("76561")}, {"_name", std::string("Ann")}};
  EXPECT_FALSE(statements_.Run("onClientReady", player));

  Run("onClientReady {seen = [_id, _uid, _name]}");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_TRUE(statements_.Run("onClientReady", player));
  EXPECT_EQ(Global("seen"), "[3,\"76561\",\"Ann\"]");

  // A text runs as statements, and a new registration replaces the old one.
  Run("onClientReady \"seen = _name + '!'\"");
  EXPECT_TRUE(statements_.Run("onClientReady", player));
  EXPECT_EQ(Global("seen"), "\"Ann!\"");

  // Each command fills its own slot; arrays arrive as arrays.
  auto items = std::make_shared<PlayerScriptArray>();
  items->items = {1.0, std::string("x")};
  Run("onClientNew {seen = _this}");
  EXPECT_TRUE(statements_.Run("onClientNew", {{"_this", std::shared_ptr<const PlayerScriptArray>(items)}}));
  EXPECT_EQ(Global("seen"), "[1,\"x\"]");
  EXPECT_FALSE(statements_.Run("onPlayerDisconnected", player));
  EXPECT_FALSE(statements_.Run("onSomethingElse", player));
}

TEST_F(PlayerHandlerSlotsTest, ConnectingHandlersRunInOrderAndAtOnceOutsideTheNetworkGame) {
  Run("order = []");
  // Without a network game each new handler runs at once with id 0.
  Run("onPlayerConnecting {order = order + [[1, _id, _uid, _name]]}");
  Run("onPlayerConnecting {order = order + [[2, _id]]}");
  EXPECT_EQ(Global("order"), "[[1,0,\"\",\"\"],[2,0]]");
  EXPECT_EQ(ThePlayerHandlerSlots().Connecting().size(), 2u);

  Run("order = []");
  EXPECT_TRUE(statements_.Run("onPlayerConnecting",
                              {{"_id", 7.0}, {"_uid", std::string("u7")}, {"_name", std::string("Bo")}}));
  EXPECT_EQ(Global("order"), "[[1,7,\"u7\",\"Bo\"],[2,7]]");
}

// A connecting handler that fails is reported and the next still runs for
// the player: one broken handler must not keep the others from every join.
TEST_F(PlayerHandlerSlotsTest, AFailingConnectingHandlerLeavesTheNextToRun) {
  ThePlayerHandlerSlots().AddConnecting(Run("{order = order + [1 + \"a\"]}"));
  ThePlayerHandlerSlots().AddConnecting(Run("{order = order + [_id]}"));
  Run("order = []");
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  EXPECT_TRUE(statements_.Run("onPlayerConnecting", {{"_id", 7.0}}));
  EXPECT_EQ(Global("order"), "[7]");
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
}

TEST_F(PlayerHandlerSlotsTest, TheConnectingListIsCapped) {
  Run("order = 0");
  for (size_t i = 0; i < PlayerHandlerSlots::kMaxConnectingHandlers; ++i)
    ThePlayerHandlerSlots().AddConnecting(Run("{order = order + 1}"));
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  Run("onPlayerConnecting {order = -1000}");
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
  EXPECT_EQ(Global("order"), "0");
  EXPECT_EQ(ThePlayerHandlerSlots().Connecting().size(), PlayerHandlerSlots::kMaxConnectingHandlers);
}

TEST_F(PlayerHandlerSlotsTest, TheServersResetDropsEveryPlayerStatement) {
  Run("onClientReady {seen = 1}; onPlayerDisconnected {seen = 2}; onEachFrame {seen = 3}");
  Run("onPlayerConnecting {seen = 4}");
  statements_.Reset();
  for (const char* statement : {"onClientReady", "onPlayerDisconnected", "onPlayerConnecting"})
    EXPECT_FALSE(statements_.Run(statement, {})) << statement;
  // The mission's own slots are the World's to clear.
  EXPECT_EQ(MissionHandlers().frame.GetType(), GameCode);
}

TEST_F(PlayerHandlerSlotsTest, CodeFromTheServerRunsWithItsVariables) {
  EXPECT_TRUE(statements_.RunCode("seen = _id * 2", {{"_id", 21.0}}));
  EXPECT_EQ(Global("seen"), "42");
  EXPECT_FALSE(statements_.RunCode("", {}));
}

TEST_F(PlayerHandlerSlotsTest, TheMissionsOwnHandlersGoToTheWorldsSlots) {
  Run("frames = 0; onEachFrame {frames = frames + 1}");
  RunMissionFrameHandler(&DefaultNamespace());
  RunMissionFrameHandler(&DefaultNamespace());
  EXPECT_EQ(Global("frames"), "2");
  Run("onPreloadFinished \"frames = 10\"; onBriefingPlan \"plan.ogg\"; onCommandModeChanged {}");
  EXPECT_EQ(std::string(MissionHandlers().preloadFinished.GetText().CStr()), "\"frames = 10\"");
  EXPECT_EQ(std::string(MissionHandlers().briefingPlan.CStr()), "plan.ogg");
  EXPECT_EQ(MissionHandlers().commandModeChanged.GetType(), GameCode);
}

// The report lines that name a handler's error (the message texts the
// test process lacks are reported too).
std::vector<std::string> ErrorLines(const RecordingFrameFunctions& report) {
  std::vector<std::string> lines;
  for (const std::string& line : report.Texts(Slot::LstF)) {
    if (line.starts_with("Error in ")) lines.push_back(line);
  }
  return lines;
}

// A handler's error is written with the handler's name and line, and the
// next run starts afresh; one run every frame reports once per period.
TEST_F(PlayerHandlerSlotsTest, AHandlersErrorIsReportedUnderItsNameAndDoesNotStopTheNextRun) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  Run("onClientReady {seen = 1;\nseen = 1 + \"text\"}");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_TRUE(statements_.Run("onClientReady", {}));
  EXPECT_TRUE(statements_.Run("onClientReady", {}));
  std::vector<std::string> lines = ErrorLines(report);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Error in onClientReady, line 2:"), std::string::npos) << lines[0];
  EXPECT_EQ(Error(), EvalOK) << "the error outlived the handler's run";

  report.Clear();
  ResetLstFThrottle();
  Run("onEachFrame {frames = frames + nil + \"x\"}");
  for (int i = 0; i < 5; ++i) RunMissionFrameHandler(&DefaultNamespace());
  lines = ErrorLines(report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Error in onEachFrame"), std::string::npos) << lines[0];
  ResetLstFThrottle();
}

}  // namespace
}  // namespace player_handler_slots_test
}  // namespace vorn::test

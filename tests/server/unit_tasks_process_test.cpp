// An AI unit's task and mission identity in the running server: the demo
// mission makes an agent (a soldier, whose steps are never put to sleep),
// gives its team member a task of a kind the mission's description holds
// (which scripts read as missionConfigFile),
// and the agent's steps run the task's state machine to its end, its code
// seeing the agent and the task's variables. The agent carries a mission
// identity: a diary subject and record, and a simple task, made on it
// answer, and the sample's fixed pages (conversations among them).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// Counts to three, one step at a time, then ends.
constexpr const char* kCountMachine = R"(class FSM
{
  fsmName = "Count";
  initState = "Counting";
  finalStates[] = {"Counted"};
  class States
  {
    class Counting
    {
      name = "Counting";
      init = "_n = _n + 1; diag_log format [""Task machine: step %1 of %2"", _n, _agent == demoCounter];";
      precondition = "";
      class Links
      {
        class Enough { priority = 2; to = "Counted"; precondition = ""; condition = "_n >= 3"; action = ""; };
        class Again { priority = 1; to = "Counting"; precondition = ""; condition = "true"; action = ""; };
      };
    };
    class Counted
    {
      name = "Counted";
      init = "diag_log format [""Task machine: counted to %1"", _n];";
      precondition = "";
      class Links {};
    };
  };
};
)";

constexpr const char* kTaskKinds = R"(
class CfgTasks
{
  class Count
  {
    name = "Count";
    fsm = "count.fsm";
    condition = "";
    description = "format [""count to three from %1"", _n]";
    destination = "";
    resources[] = {};
  };
};
)";

constexpr const char* kScript = R"(
[] spawn {
	demoCounter = createAgent ["SurvivorSoldier_Sample", [440, 395, 0], [], 0, "NONE"];
	_member = teamMember demoCounter;
	diag_log format ["Task test: mission kind %1", isClass (missionConfigFile >> "CfgTasks" >> "Count")];
	diag_log format ["Task test: registered %1", _member registerTask "Count"];
	_task = _member createTask [["Count"], 1, "_n", 0];
	diag_log format ["Task test: %1 task, %2", count currentTasks _member, (taskDescription _task) select 0];
	_subject = demoCounter createDiarySubject ["Orders", "Orders"];
	_record = demoCounter createDiaryRecord ["Orders", ["Count", "Count to three."]];
	_simple = demoCounter createSimpleTask ["Harbour"];
	diag_log format ["Task test: diary record %1, simple tasks %2, conversation page %3", _record, count simpleTasks demoCounter, demoCounter diarySubjectExists "Conversation"];
};
)";

TEST(UnitTasksProcess, AnAgentsStepsRunItsTaskToTheEndAndItCarriesAMissionIdentity) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  {
    std::ofstream out(mission / "count.fsm", std::ios::binary | std::ios::trunc);
    out << kCountMachine;
  }
  {
    const std::string description = TempDir::Read(mission / "description.ext");
    std::ofstream out(mission / "description.ext", std::ios::binary | std::ios::trunc);
    out << description << kTaskKinds;
  }
  {
    const std::string init = TempDir::Read(mission / "init.sqf");
    std::ofstream out(mission / "init.sqf", std::ios::binary | std::ios::trunc);
    out << init << kScript;
  }
  const SampleRun run = RunSampleUntilReportLine(dir, "Task machine: counted to", std::chrono::seconds(120));
  ASSERT_TRUE(run.reachedLine) << run.report << run.output;
  ASSERT_TRUE(run.ended);
  const std::string& text = run.report;

  EXPECT_NE(text.find("Task test: mission kind true"), std::string::npos) << text;
  EXPECT_NE(text.find("Task test: registered true"), std::string::npos) << text;
  EXPECT_NE(text.find("Task test: 1 task, count to three from 0"), std::string::npos) << text;
  EXPECT_NE(text.find("Task test: diary record Count to three., simple tasks 1, conversation page true"), std::string::npos) << text;
  for (const char* step : {"Task machine: step 1 of true", "Task machine: step 2 of true",
                           "Task machine: step 3 of true", "Task machine: counted to 3"}) {
    EXPECT_NE(text.find(step), std::string::npos) << step << "\n" << text;
  }
  // An ended machine is never started again.
  EXPECT_EQ(text.find("Task machine: step 4"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error in expression"), std::string::npos) << text;
}

}  // namespace

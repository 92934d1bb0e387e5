// The action menu of the game's scripts in the running server, with a
// player playing over loopback: a Game script gathering the menu and the
// cursor target every frame gets an empty menu, no cursor object and no
// menu-changed event (the server has no unit of its own), and the missing
// scene camera is reported at most once a minute.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"
#include "tools/headless_client/headless_client.h"

namespace action_menu_process_test {
namespace {

using namespace server_process_test;

std::chrono::milliseconds MenuLimit() {
  return vorn::test::Scaled(std::chrono::seconds(60));
}

uint16_t MenuRunPort() {
  return static_cast<uint16_t>(57000 + (::getpid() % 250) * 24 + 10);
}

constexpr const char* kMenuNatives = R"(
	proto native void UpdateActionMenuActions();
	proto native void GetActionMenuActions(array<Action> actions);
	proto native Object UpdateCursorTarget();
	proto native Object GetCursorObject();
)";

constexpr const char* kActionClass = R"(// An action of the menu.
class Action
{
	proto native int GetType();
};

)";

// Every frame the menu and the cursor target are gathered; every 200th
// frame the game says what it got.
constexpr const char* kMenuScript = R"(
modded class SampleGame
{
	int m_MenuFrames;
	int m_MenuChanges;

	override void OnUpdate(bool doSim, float timeslice)
	{
		super.OnUpdate(doSim, timeslice);
		UpdateActionMenuActions();
		Object pointed = UpdateCursorTarget();
		m_MenuFrames++;
		if (m_MenuFrames % 200 != 0)
			return;
		array<Action> actions = new array<Action>();
		GetActionMenuActions(actions);
		int count = actions.Count();
		delete actions;
		string cursor = "none";
		if (pointed || GetCursorObject())
			cursor = "an object";
		Print("Action menu test: frame " + m_MenuFrames.ToString() + ", " + count.ToString() + " actions, cursor " + cursor + ", " + m_MenuChanges.ToString() + " changes");
	}

	override void OnEvent(int eventTypeId, Param params)
	{
		super.OnEvent(eventTypeId, params);
		if (eventTypeId == ActionMenuChangedEventTypeID)
			m_MenuChanges++;
	}
};
)";

void PrepareTheGame(const TempDir& dir) {
  const fs::path scripts = dir.File("scripts") / "Game";
  const fs::path game = scripts / "game_object.c";
  std::string declarations = TempDir::Read(game);
  const std::string opening = "class CGame\n{\n";
  const size_t at = declarations.find(opening);
  ASSERT_NE(at, std::string::npos) << declarations;
  declarations.insert(at + opening.size(), kMenuNatives);
  declarations.insert(at, kActionClass);
  std::ofstream(game, std::ios::trunc) << declarations;
  std::ofstream(scripts / "sample_game.c", std::ios::app) << kMenuScript;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(ActionMenuProcess, TheServersScriptsGatherAnEmptyMenuEveryFrameWithAPlayerPlaying) {
  TempDir dir;
  CopySample(dir);
  PrepareTheGame(dir);
  const auto started = std::chrono::steady_clock::now();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(MenuRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, MenuLimit());
  ASSERT_TRUE(port) << server.Output();
  UseOwnClientPort(static_cast<uint16_t>(MenuRunPort() + 2));
  {
    HeadlessClient player(ClientNamed("Pointer", "76561190000000581"));
    ASSERT_TRUE(ConnectUntilPlaying(player, *port, MenuLimit(), report));
    // Two reports after the player plays.
    const size_t before = Count(TempDir::Read(report), "Action menu test: frame");
    ASSERT_TRUE(WaitFor(
        [&] {
          player.PumpFrame();
          return Count(TempDir::Read(report), "Action menu test: frame") >= before + 2;
        },
        MenuLimit()))
        << TempDir::Read(report) << server.Errors();
    player.Disconnect();
  }
  StopClientsAndServer(server);
  if (::testing::Test::HasFailure()) ADD_FAILURE() << server.Errors();
  const auto ran = std::chrono::steady_clock::now() - started;
  const std::string log = TempDir::Read(report);
  const size_t reports = Count(log, "Action menu test: frame");
  EXPECT_GE(reports, 2u) << log;
  EXPECT_EQ(Count(log, ", 0 actions, cursor none, 0 changes"), reports) << log;
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(ran).count();
  EXPECT_LE(Count(log, "No camera"), static_cast<size_t>(minutes + 1)) << "one a minute at most";
}

}  // namespace
}  // namespace action_menu_process_test

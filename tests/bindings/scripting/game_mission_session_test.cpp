/*
 * Tests that starting a mission sets up its chat, and that the answers to multiplayer dialogs turn
 * into the right session operations. The fixture installs a recording GameSessionInterface and
 * moves into a temporary directory, where the code under test finds the mission written there.
 * Session and chat list note each call as a line of text, and the tests compare whole lists, so an
 * extra, absent or reordered call fails. The interface, mission location and working directory
 * outlast a single test, so TearDown puts them back.
 */
#include "bindings/scripting/game_mission_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bindings/scripting/game_object.h"
#include "missions/mission_location.h"
#include "tests/bindings/scripting/recording_chat_list.h"
#include "tests/support/temp_dir.h"
#include "world/world_chat.h"

namespace {

using vorn::test::TempDir;

// Notes what the operations asked of the user interface and the network.
class RecordingSession final : public game::GameSessionInterface {
 public:
  void SetPendingInvitationResource(const char* resource) override {
    calls.push_back(std::string("invitation ") + resource);
  }
  void ShowTextInputDialog(int32_t style, const char* title, const char*, const char*,
                           const char*) override {
    calls.push_back("dialog " + std::to_string(style) + " " + title);
  }
  int32_t JoinSession(const game::MultiplayerServer& server, const std::string& password) override {
    calls.push_back("join " + server.address + " " + password);
    // Offset from kJoinWrongPassword so that the join is not taken for one refused over its
    // password.
    return game::kJoinWrongPassword + 10;
  }
  void ResetConnectionState() override { calls.push_back("reset"); }
  void LeaveNetwork() override { calls.push_back("leave"); }
  void Disconnect() override { calls.push_back("disconnect"); }
  std::vector<std::string> calls;
};

class GameMissionSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    previousSession_ = game::InstallGameSessionInterface(&session_);
  }
  void TearDown() override {
    // Undone before session_ is destroyed with the fixture, or the installed pointer would dangle.
    game::InstallGameSessionInterface(previousSession_);
    ClearMissionLocation();
    std::filesystem::current_path(previous_);
  }

  TempDir dir_;
  std::filesystem::path previous_;
  RecordingSession session_;
  game::GameSessionInterface* previousSession_ = nullptr;
};

TEST_F(GameMissionSessionTest, TheMissionsChannelsAreRoundedToTheNearestAndReplaceTheOldOnes) {
  game::test::RecordingChatList chat;
  chat.active = 5;
  // A channel left from before, which the mission's own list must replace. That list rounds 2.6 to
  // 3 and 1.4 to 1 and keeps 0, giving 0, 1 and 3.
  game::TheDisabledChatChannels().Disable(5);
  dir_.Write("mpmissions/demo.w/description.ext", "disableChannels[] = {2.6, 0, 1.4};\n");
  ASSERT_TRUE(SelectMission("w", "demo", kMultiplayerMissionsDirectory, false));
  game::InitMissionChat();
  EXPECT_EQ(game::TheDisabledChatChannels().Channels(), (std::set<int32_t>{0, 1, 3}));
  EXPECT_EQ(chat.calls,
            (std::vector<std::string>{"clear", "layout RscChatListMission", "select 5"}));
  EXPECT_EQ(session_.calls, std::vector<std::string>{"invitation RscPendingInvitationInGame"});
  // With no mission selected, the same call has to empty the set, not keep the last mission's
  // channels.
  ClearMissionLocation();
  game::InitMissionChat();
  EXPECT_TRUE(game::TheDisabledChatChannels().Channels().empty());
}

TEST_F(GameMissionSessionTest, DialogResultsByKindAndButton) {
  struct Case {
    int32_t kind;
    int32_t button;
    bool handled;
    std::vector<std::string> calls;
  };
  // The reconnect row joins with an empty password although the manager holds "secret", hence the
  // trailing space in "join island ". Kinds 6 and 11 are not handled here and cause no call.
  const Case cases[] = {
      {game::kPasswordPromptDialog, game::kDialogButtonOk, true, {"join island secret"}},
      {game::kPasswordPromptDialog, 1, true, {}},
      {game::kReconnectDialog, game::kDialogButtonOk, true, {"reset", "join island "}},
      {game::kReconnectDialog, 3, true, {}},
      {game::kLeaveDialog, game::kDialogButtonOk, true, {"reset", "leave"}},
      {game::kLeaveDialog, game::kDialogButtonDisconnect, true, {"disconnect"}},
      {6, game::kDialogButtonOk, false, {}},
      {11, game::kDialogButtonOk, false, {}},
  };
  for (const Case& c : cases) {
    game::MultiplayerManager manager;
    manager.Connection().password = "secret";
    manager.Server().address = "island";
    manager.SetMessageShown(c.kind == game::kReconnectDialog);
    // One recorder serves the whole table, so the lines of the previous case must go first.
    session_.calls.clear();
    EXPECT_EQ(game::OnMultiplayerDialogResult(manager, c.kind, c.button), c.handled) << c.kind;
    EXPECT_EQ(session_.calls, c.calls) << c.kind << " " << c.button;
  }
  game::MultiplayerManager busy;
  busy.SetBusy(true);
  EXPECT_TRUE(game::OnMultiplayerDialogResult(busy, game::kBusyDialog, 1));
  EXPECT_FALSE(busy.Busy());
}

TEST_F(GameMissionSessionTest, ThePasswordPromptRemembersTheServer) {
  game::MultiplayerManager manager;
  game::MultiplayerServer server;
  server.address = "10.0.0.1:2302";
  server.name = "Island server";
  game::ShowServerPasswordDialog(manager, server);
  // Name and address are stored when the prompt opens, because the later OK joins the address kept
  // in the manager.
  EXPECT_EQ(manager.Connection().serverName, "Island server");
  EXPECT_EQ(manager.Server().address, "10.0.0.1:2302");
  EXPECT_EQ(session_.calls,
            std::vector<std::string>{"dialog 7 #multi_enter_server_password_label"});
}

}  // namespace

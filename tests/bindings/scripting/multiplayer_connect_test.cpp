// A game client's connect flow: where a reconnect takes its address from,
// the checks before a connect, and what each answer of the join does.

#include "bindings/scripting/multiplayer_connect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "network/server/server_services.h"
#include "tests/missions/user_profile_folder.h"

namespace game::multiplayer_connect_test {
namespace {

// The user interface and client session, noting what they were asked.
class FakeSession final : public GameSessionInterface {
 public:
  // The call is noted before the answer is given, so a refused opening still leaves its "open"
  // entry in the list.
  bool InitClientSession(const std::string& address, int32_t port) override {
    calls.push_back("open " + address + " " + std::to_string(port));
    return opens;
  }
  void CloseNetwork() override { calls.push_back("close"); }
  int32_t ClientState() override { return clientState; }
  bool Connect(MultiplayerServer& server, int32_t timeoutMs) override {
    // The server handed in is not looked at, only the timeout is noted. The address being tried
    // shows up in the "open" entry instead.
    calls.push_back("connect " + std::to_string(timeoutMs));
    // On false the caller's server stays as it was. On true it is overwritten with the prepared
    // one, which lets a test have a different address answer than the one asked for.
    if (!answers) return false;
    server = answering;
    return true;
  }
  int32_t JoinSession(const MultiplayerServer& server, const std::string& password) override {
    calls.push_back("join " + server.address + " " + password);
    return joinAnswer;
  }
  void ShowMessage(const char* caption, const char* text) override {
    calls.push_back(std::string("message ") + caption + " " + text);
  }
  void ShowTextInputDialog(int32_t style, const char* title, const char*, const char*,
                           const char*) override {
    calls.push_back("dialog " + std::to_string(style) + " " + title);
  }
  void ResetConnectionState() override { calls.push_back("reset"); }

  std::vector<std::string> calls;
  bool opens = true;
  bool answers = true;
  MultiplayerServer answering;
  int32_t clientState = 0;
  // Joining succeeds unless a test says otherwise, so the reconnect test depends only on whether a
  // join is reached.
  int32_t joinAnswer = kJoined;
};

// AddFavoriteGame fills this by position. Several neighbours share a type, so reordering them
// would still compile and silently mix up the values.
struct Favourite {
  uint32_t appId, ip;
  uint16_t port, queryPort;
  uint32_t flags, lastPlayed;
};

class FakePlatform final : public IGamePlatform {
 public:
  bool Init(const PlatformStart&, ServerRulesSource&) override { return false; }
  bool ApproveTicket(uint64_t, const std::vector<uint8_t>&) override { return false; }
  void LogOff() override {}
  void Shutdown() override {}
  uint32_t AppId() override { return 4711; }
  bool HistoryServer(int32_t index, std::string& address, int32_t& port) override {
    // A refused index leaves both out parameters untouched. With one entry, index 0 answers while
    // -1 and 1 fail; with an empty history every index fails.
    if (index < 0 || index >= static_cast<int32_t>(history.size())) return false;
    address = history[index].first;
    port = history[index].second;
    return true;
  }
  void AddFavoriteGame(uint32_t appId, uint32_t ip, uint16_t port, uint16_t queryPort,
                       uint32_t flags, uint32_t lastPlayed) override {
    favourites.push_back({appId, ip, port, queryPort, flags, lastPlayed});
  }
  std::vector<std::pair<std::string, int32_t>> history;
  std::vector<Favourite> favourites;
};

// Only the address differs between tests. The ip and ports are fixed so that the history entry can
// be compared with known values.
MultiplayerServer Server(const std::string& address) {
  MultiplayerServer server;
  server.address = address;
  server.ip = 0x0a000001;
  server.port = 2402;
  server.queryPort = 27016;
  return server;
}

class MultiplayerConnect : public ::testing::Test, public vorn::test::UserProfileFolder {
 protected:
  MultiplayerConnect() {
    // Each install call hands back what was installed before. It is kept so that the destructor
    // can put it back.
    previousSession_ = InstallGameSessionInterface(&session_);
    previousPlatform_ = InstallClientGamePlatform(&platform_);
    UseProfile("Connecting");
  }
  ~MultiplayerConnect() override {
    // The fakes are members of the fixture, so they must be uninstalled here, before they are
    // destroyed and the installed pointers dangle.
    InstallClientGamePlatform(previousPlatform_);
    InstallGameSessionInterface(previousSession_);
  }

  FakeSession session_;
  FakePlatform platform_;
  GameSessionInterface* previousSession_ = nullptr;
  IGamePlatform* previousPlatform_ = nullptr;
  CGame game_{nullptr};
};

TEST_F(MultiplayerConnect, WithoutALastServerOrHistoryEntryNothingIsTouched) {
  // This has to run before WriteProfile, while the profile has no content. Index -1 takes the
  // address from the profile, an index from 0 up takes it from the platform's history.
  EXPECT_FALSE(ConnectLastSession(game_, -1)) << "no profile at all";
  WriteProfile("playerName = \"Ann\";\n");
  EXPECT_FALSE(ConnectLastSession(game_, -1)) << "a profile without the value";
  EXPECT_FALSE(ConnectLastSession(game_, 3)) << "past the end of the history";
  // Not even a "close" is noted, so the address must be found before the running network is shut
  // down.
  EXPECT_TRUE(session_.calls.empty());
}

TEST_F(MultiplayerConnect, AReconnectGoesOnOnlyWhenTheServerAskedForAnswers) {
  WriteProfile("lastMPServer = \"island.example\";\n");
  // The history entry brings its own port, 2402, which the opening then uses. The profile value
  // names no port, and the opening goes to 2302.
  platform_.history = {{"10.0.0.1", 2402}};
  struct Case {
    int32_t index;
    bool opens;
    std::string answeringAddress;
    bool connected;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {-1, true, "island.example", true,
       {"close", "open island.example 2302", "connect 5000", "join island.example "}},
      {0, true, "10.0.0.1:2402", true,
       {"close", "open 10.0.0.1 2402", "connect 5000", "join 10.0.0.1:2402 "}},
      {0, true, "10.0.0.9:2402", false,
       {"close", "open 10.0.0.1 2402", "connect 5000", "close"}},
      {-1, false, "island.example", false, {"close", "open island.example 2302", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    session_.calls.clear();
    session_.opens = c.opens;
    // The answering server has port 2402 in each case, even where 2302 was opened. The first case
    // joins all the same, so that difference in port does not stop a reconnect.
    session_.answering = Server(c.answeringAddress);
    // The manager lives through all the cases, so its message flag is put back before each one.
    game_.Multiplayer().SetMessageShown(false);
    EXPECT_EQ(ConnectLastSession(game_, c.index), c.connected);
    EXPECT_EQ(session_.calls, c.calls);
  }
}

TEST_F(MultiplayerConnect, AConnectIsRefusedWhileAnythingIsPendingOrTheServerCannotBeJoined) {
  MultiplayerManager& manager = game_.Multiplayer();
  // The three obstacles are set one at a time and undone before the next, so each refusal has a
  // single cause.
  session_.clientState = 3;
  EXPECT_FALSE(CanConnectToServer(manager, Server("a"), "pw"));
  session_.clientState = 0;
  manager.SetBusy(true);
  EXPECT_FALSE(CanConnectToServer(manager, Server("a"), "pw"));
  manager.SetBusy(false);
  manager.SetMessageShown(true);
  EXPECT_FALSE(CanConnectToServer(manager, Server("a"), "pw"));
  manager.SetMessageShown(false);
  EXPECT_TRUE(session_.calls.empty()) << "nothing shown or joined while pending";

  MultiplayerServer old = Server("old");
  old.notCompatible = true;
  EXPECT_FALSE(CanConnectToServer(manager, old, "pw"));
  MultiplayerServer locked = Server("locked");
  locked.name = "Locked island";
  locked.passwordRequired = true;
  EXPECT_FALSE(CanConnectToServer(manager, locked, ""));
  // The whole list is compared: the incompatible server brings a message and no dialog, the locked
  // one a dialog and no message, and neither is joined.
  EXPECT_EQ(session_.calls,
            (std::vector<std::string>{
                "message #server_browser_connect_label #multi_server_not_compatible_message",
                "dialog 7 #multi_enter_server_password_label"}));
  EXPECT_EQ(manager.Server().address, "locked") << "the prompt remembers the server";
  EXPECT_TRUE(platform_.favourites.empty());
}

TEST_F(MultiplayerConnect, EachJoinAnswerHasItsMessageAndOnlyAJoinEntersTheHistory) {
  struct Case {
    int32_t answer;
    bool joined;
    const char* message;
  };
  // The last answer, 7, is none of the named ones: it counts as not joined, yet shows no message.
  const Case cases[] = {
      {kJoined, true, nullptr},
      {kJoinWrongPassword, false, "#server_browser_wrong_password"},
      {kJoinWrongVersion, false, "#server_browser_wrong_version"},
      {kJoinConnectionError, false, "#server_browser_wrong_connect_error"},
      {kJoinSessionFull, false, "#server_browser_session_full"},
      {7, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A failed join leaves the message flag set, as checked below, so each answer gets a manager
    // of its own.
    MultiplayerManager manager;
    session_.calls.clear();
    platform_.favourites.clear();
    session_.joinAnswer = c.answer;
    EXPECT_EQ(ConnectToServer(manager, Server("10.0.0.1:2402"), "pw"), c.joined);
    std::vector<std::string> expected{"join 10.0.0.1:2402 pw"};
    if (c.message != nullptr)
      expected.push_back(std::string("message #server_browser_connect_label ") + c.message);
    EXPECT_EQ(session_.calls, expected);
    EXPECT_EQ(manager.MessageShown(), c.message != nullptr);
    // The busy flag must be down after failures as well, since a manager left busy refuses the
    // next connect.
    EXPECT_FALSE(manager.Busy());
    // This must stop the test on a mismatch, because the first entry is read right after.
    ASSERT_EQ(platform_.favourites.size(), c.joined ? 1u : 0u);
    if (c.joined) {
      const Favourite& added = platform_.favourites[0];
      EXPECT_EQ(added.appId, 4711u);
      EXPECT_EQ(added.ip, 0x0a000001u);
      EXPECT_EQ(added.port, 2402);
      EXPECT_EQ(added.queryPort, 27016);
      EXPECT_EQ(added.flags, kServerHistoryFlag);
      // The time of the join cannot be known beforehand, so it is only required to be set.
      EXPECT_GT(added.lastPlayed, 0u);
    }
  }
  MultiplayerManager manager;
  session_.calls.clear();
  EXPECT_FALSE(ConnectToServer(manager, Server(""), "pw"));
  EXPECT_EQ(session_.calls, std::vector<std::string>{"close"}) << "no address: no join";
}

TEST_F(MultiplayerConnect, OnTheServerTheStandInsOpenNoSessionAndKeepNoHistory) {
  // With null installed the fakes are out of reach. The fixture's destructor still puts back what
  // was there before the test.
  InstallGameSessionInterface(nullptr);
  InstallClientGamePlatform(nullptr);
  // An address is provided so that the refusal for -1 cannot come from a missing profile value.
  WriteProfile("lastMPServer = \"island.example\";\n");
  EXPECT_FALSE(ConnectLastSession(game_, -1));
  EXPECT_FALSE(ConnectLastSession(game_, 0));
  EXPECT_FALSE(ConnectToServer(game_.Multiplayer(), Server("island.example"), ""));
}

}  // namespace
}  // namespace game::multiplayer_connect_test

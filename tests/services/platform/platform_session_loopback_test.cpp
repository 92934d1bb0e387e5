// The platform session inside a real network server on the loopback
// interface, over the scripted platform: the server registers over raised
// ports and publishes its rules on the first frame, every minute of its
// frame clock and when the login queue asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/messages/network_object.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/session_lock.h"
#include "services/platform/platform_server_session.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/services/support/scripted_game_server_api.h"

namespace platform_session_loopback_test {

// The loopback server is given a pointer to session_, and session_ works on api_, so the members
// are declared in that order and destroyed in reverse.
class PlatformSessionLoopbackTest : public ::testing::Test {
 protected:
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "platform-loopback";
    // Leaves the frame clock to the test, which moves it with AdvanceFrameClock, so no minute
    // passes by chance between two frames.
    options.frameClockFollowsTicks = false;
    options.adjust = [this](ServerEnvironment& environment) {
      environment.services.platform = &session_;
    };
    return options;
  }
  size_t RulesSent() const { return api_.CallsNamed("SetMaxPlayerCount").size(); }

  // The lambda is called on the spot, so the refusals are in place before the session and the
  // server are built. With two of them, the third attempt registers at 8766 + 2 * 13 = 8792 and
  // query port 27018.
  vorn::test::ScriptedGameServerApi api_ = [] {
    vorn::test::ScriptedGameServerApi api;
    api.initAnswers = {false, false};
    return api;
  }();
  PlatformServerSession session_{api_};
  vorn::test::LoopbackServer loop_{Options()};
};

TEST_F(PlatformSessionLoopbackTest, RegistersOverRaisedPortsAndPublishesTheRules) {
  ASSERT_TRUE(loop_.Create());
  // The game port is whatever the loopback server got, so the line is put together at run time.
  const std::string expected = "SUCCESS: game-server platform init(0,8792," +
                               std::to_string(loop_.Port()) + ",27018,3,0.62.142963)";
  EXPECT_TRUE(loop_.ConsoleHas(expected));
  EXPECT_TRUE(loop_.ReportHas(expected));
  EXPECT_EQ(api_.CallsNamed("Init").size(), 3u);
  EXPECT_EQ(api_.CallsNamed("SetDedicatedServer").front(), "SetDedicatedServer(1)");

  loop_.ServerFrame();
  EXPECT_EQ(RulesSent(), 1u) << "the first frame publishes the rules";
  EXPECT_EQ(api_.CallsNamed("SetServerName").front(), "SetServerName(platform-loopback)");
  loop_.ServerFrame();
  EXPECT_EQ(RulesSent(), 1u);
  // Exactly one interval is enough for the next publication.
  loop_.AdvanceFrameClock(PlatformServerSession::kRulesIntervalMs);
  loop_.ServerFrame();
  EXPECT_EQ(RulesSent(), 2u) << "a minute later they go again";

  ASSERT_NE(loop_.Server().LoginQueue(), nullptr);
  loop_.Server().LoginQueue()->RepublishServerRules();
  loop_.ServerFrame();
  EXPECT_EQ(RulesSent(), 3u) << "the login queue's request is served on the next frame";
}

TEST_F(PlatformSessionLoopbackTest, AnAcceptedPlayerRetriesAFailedRegistration) {
  // Replaces the fixture's two refusals before Create registers the server. All fifteen attempts
  // fail, yet Create succeeds, because a server runs without its registration.
  api_.initAnswers.assign(15, false);
  ASSERT_TRUE(loop_.Create());
  EXPECT_TRUE(loop_.ConsoleHas("FAILED: game-server platform init(0,8948,"));
  loop_.JoinAccepted("Tess");
  const auto inits = api_.CallsNamed("Init");
  // Fifteen failed attempts and one retry, which is accepted at once because no refusals are left.
  ASSERT_EQ(inits.size(), 16u);
  EXPECT_EQ(inits[15].substr(0, 12), "Init(0,8766,") << "the retry starts at the configured port";
  EXPECT_TRUE(loop_.ConsoleHas("SUCCESS: game-server platform init(0,8766,"));
}

}  // namespace platform_session_loopback_test

// The rules of a server running its mission carry the mission and world
// it plays, the session's lock, the world's clock and the mission's end.
class PlatformRulesLoopbackTest : public ::testing::Test {
 protected:
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, nullptr);
    options.computerName = "rules-loopback";
    options.frameClockFollowsTicks = false;
    // The mission options may already bring an adjust function. It is captured before being
    // replaced and runs first; the check is needed because calling an empty std::function throws.
    options.adjust = [this, inner = options.adjust](ServerEnvironment& environment) {
      if (inner) inner(environment);
      environment.services.platform = &session_;
    };
    return options;
  }
  // The value of the key in the newest rules sent.
  std::string LastKeyValue(const std::string& key) const {
    std::string value;
    for (const std::string& call : api_.CallsNamed("SetKeyValue")) {
      const std::string prefix = "SetKeyValue(" + key + "=";
      // Later matches overwrite earlier ones, so the newest wins and a key never sent gives an
      // empty string. For "SetKeyValue(timeLeft=15)" the prefix takes 21 of 24 characters and the
      // closing bracket one, which leaves "15".
      if (call.rfind(prefix, 0) == 0) value = call.substr(prefix.size(), call.size() - prefix.size() - 1);
    }
    return value;
  }
  // Returns the whole text of the newest call. Without any call it returns an empty string, since
  // back() must not be used on an empty vector.
  std::string Last(const std::string& name) const {
    const std::vector<std::string> calls = api_.CallsNamed(name);
    return calls.empty() ? std::string() : calls.back();
  }
  // Asks for the rules and runs the frame that sends them, so the clock need not move.
  void Publish() {
    session_.RepublishServerRules();
    loop_.ServerFrame();
  }

  vorn::test::LoopbackStorage storage_;
  vorn::test::ScriptedGameServerApi api_;
  PlatformServerSession session_{api_};
  vorn::test::LoopbackServer loop_{Options()};
};

TEST_F(PlatformRulesLoopbackTest, TheRulesCarryTheMissionTheLockTheClockAndTheEnd) {
  ASSERT_TRUE(loop_.Create());
  // Waits until the mission is playing, because the values checked below belong to a running
  // mission.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
  }));
  Publish();
  EXPECT_EQ(LastKeyValue("island"), "SampleIsland");
  EXPECT_EQ(Last("SetMapName"), "SetMapName(Empty)");
  EXPECT_EQ(Last("SetPasswordProtected"), "SetPasswordProtected(0)");
  // The stand-in missions host keeps the default date, 08:30.
  EXPECT_TRUE(Last("SetGameTags").ends_with(",08:30)")) << Last("SetGameTags");
  EXPECT_EQ(LastKeyValue("timeLeft"), "15") << "running without an estimated end";

  loop_.Server().Connections()->Lock().Set(true);
  // The estimate is given in milliseconds on the game clock and published in minutes, so 5 * 60000
  // ms ahead appears as "5".
  loop_.Server().SetEstimatedTimeLeft(CurrentNetworkGameClock().NowMs() + 5 * 60000);
  Publish();
  EXPECT_EQ(Last("SetPasswordProtected"), "SetPasswordProtected(1)") << "a locked session";
  EXPECT_EQ(LastKeyValue("timeLeft"), "5");
}

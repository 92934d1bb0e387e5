/*
 * Runs PlatformTicketChecks against a scripted platform API and checks what becomes of a player's
 * ticket. BeginCheck may refuse at once with a text; otherwise the platform's answer is queued in
 * the API, brought in by a step of the session and collected with TakeAnswers. The session sits
 * between the API and the checks and must be initialised before a ticket can go to the platform.
 * Without that, the checks decide by themselves. The API also records its calls, which shows
 * whether a session was opened or closed for a player.
 */
#include "services/platform/platform_ticket_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/server/server_rules_source.h"
#include "tests/services/support/scripted_game_server_api.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedGameServerApi;
using vorn::test::Slot;

// The neighbouring id, this value plus one, serves as a user for whom no check was begun.
constexpr uint64_t kTicketUser = 76561190000000777ull;

class TicketTestServer final : public ServerRulesSource {
 public:
  ServerRulesValues CurrentRules() const override { return {}; }
  void PlatformConsoleLine(const std::string&) override {}
};

class TicketChecksTest : public ::testing::Test {
 protected:
  // Kept out of SetUp because one test needs the session without Init.
  void Register() { ASSERT_TRUE(session.Init(PlatformStart{}, server)); }
  bool Begin(int32_t player, uint64_t userId, size_t ticketSize = 16) {
    const std::vector<uint8_t> ticket(ticketSize, 0x5a);
    refusal.clear();
    return checks.BeginCheck(player, userId, std::to_string(userId), ticket, refusal);
  }
  // The order matters: the queued answer reaches the checks during Simulate, and TakeAnswers then
  // hands over what has gathered.
  std::vector<TicketAnswer> Answer(uint64_t userId, int32_t response) {
    api.QueueTicketAnswer(userId, response);
    session.Simulate(0);
    return checks.TakeAnswers();
  }

  RecordingFrameFunctions log;
  ReportLinesWhileSilenced reportLines;
  ScriptedGameServerApi api;
  TicketTestServer server;
  // Declared in order of dependence: the session is built on api and the checks on the session,
  // and destruction runs in reverse.
  PlatformServerSession session{api};
  // The first flag admits unauthenticated players, the second disables the kick for a publisher's
  // ban; with both off the strict rules apply.
  PlatformTicketChecks checks{session, false, false};
  std::string refusal;
};

struct ResponseCase {
  int32_t response;
  bool approved;
  const char* reason;
};

class TicketResponseTest : public TicketChecksTest,
                           public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(TicketResponseTest, AnswersAreApprovedOrNamedFailures) {
  const ResponseCase& test = GetParam();
  Register();
  ASSERT_TRUE(Begin(5, kTicketUser));
  const std::vector<TicketAnswer> answers = Answer(kTicketUser, test.response);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].player, 5);
  EXPECT_EQ(answers[0].approved, test.approved);
  EXPECT_EQ(answers[0].verified, test.approved) << "only the platform's approval vouches";
  EXPECT_EQ(answers[0].reason, test.reason);
  const std::string line = "Platform authentication of player " + std::to_string(kTicketUser) +
                           " failed (" + test.reason + ")";
  EXPECT_EQ(log.Contains(Slot::LstF, line), !test.approved);
}

// Code 0 approves with an empty reason. A code without a name is reported as its digits, so 12
// gives the reason "12"; 9 does the same as long as the publisher's kick is enabled.
INSTANTIATE_TEST_SUITE_P(Responses, TicketResponseTest,
                         ::testing::Values(ResponseCase{0, true, ""},
                                           ResponseCase{1, false, "UserNotConnectedToPlatform"},
                                           ResponseCase{3, false, "AntiCheatBanned"},
                                           ResponseCase{4, false, "LoggedInElseWhere"},
                                           ResponseCase{5, false, "AntiCheatCheckTimedOut"},
                                           ResponseCase{6, false, "AuthTicketCanceled"},
                                           ResponseCase{7, false, "AuthTicketInvalidAlreadyUsed"},
                                           ResponseCase{8, false, "AuthTicketInvalid"},
                                           ResponseCase{9, false, "9"},
                                           ResponseCase{12, false, "12"}));

TEST_F(TicketChecksTest, APublisherBanIsAcceptedWhileItsKickIsDisabled) {
  PlatformTicketChecks lenient(session, false, true);
  Register();
  std::string text;
  const std::vector<uint8_t> ticket(8, 1);
  ASSERT_TRUE(lenient.BeginCheck(3, kTicketUser, "x", ticket, text));
  api.QueueTicketAnswer(kTicketUser, 9);
  session.Simulate(0);
  // Answer() would drain the fixture's checks, while this check was begun on lenient.
  const std::vector<TicketAnswer> answers = lenient.TakeAnswers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].approved);
}

TEST_F(TicketChecksTest, AnswersForAnotherUserOrUnknownPlayersAreIgnored) {
  Register();
  ASSERT_TRUE(Begin(5, kTicketUser));
  // An answer for the wrong user leaves the check open, which is why the next one is still
  // delivered.
  EXPECT_TRUE(Answer(kTicketUser + 1, 3).empty());
  EXPECT_EQ(Answer(kTicketUser, 0).size(), 1u);
  EXPECT_TRUE(Answer(kTicketUser, 3).empty()) << "a check is answered once";
}

TEST_F(TicketChecksTest, RefusedAndOverlongTicketsNeverOpenASession) {
  Register();
  api.beginAuthAnswer = 2;
  EXPECT_FALSE(Begin(5, kTicketUser));
  EXPECT_EQ(refusal, kPlatformAuthFailed);
  api.beginAuthAnswer = 0;
  api.calls.clear();
  EXPECT_FALSE(Begin(6, kTicketUser, kPlatformTicketLimit + 1));
  EXPECT_EQ(refusal, kPlatformAuthFailed);
  EXPECT_TRUE(api.CallsNamed("BeginAuthSession").empty()) << "it never reaches the platform";
  // The limit itself is accepted; one byte more is refused.
  EXPECT_TRUE(Begin(7, kTicketUser, kPlatformTicketLimit));

  checks.EndCheck(5);
  checks.EndCheck(6);
  EXPECT_TRUE(api.CallsNamed("EndAuthSession").empty()) << "no session was opened for them";
  checks.EndCheck(7);
  EXPECT_EQ(api.CallsNamed("EndAuthSession"),
            std::vector<std::string>{"EndAuthSession(" + std::to_string(kTicketUser) + ")"});
}

TEST_F(TicketChecksTest, WithoutAPipeTheServersStandInDecides) {
  EXPECT_FALSE(Begin(5, kTicketUser)) << "refused unless unauthenticated players are allowed";
  EXPECT_EQ(refusal, kNoPlatformRefusal);
  PlatformTicketChecks allowing(session, true, false);
  std::string text;
  const std::vector<uint8_t> ticket(8, 1);
  // With no Init call there is no platform to ask, so the answer is ready without a Simulate:
  // approved, but not verified.
  ASSERT_TRUE(allowing.BeginCheck(5, kTicketUser, "x", ticket, text));
  const std::vector<TicketAnswer> answers = allowing.TakeAnswers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].approved);
  EXPECT_FALSE(answers[0].verified);
  EXPECT_TRUE(api.CallsNamed("BeginAuthSession").empty());
}

}  // namespace

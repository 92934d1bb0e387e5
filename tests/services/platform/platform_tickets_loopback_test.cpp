// The platform's ticket checks inside a real network server on the
// loopback interface, made by the server from its configuration over the
// scripted platform: a refused ticket, a
// failure answer and a missing answer each end the player's login with
// their kick reason; a publisher's ban passes while its kick is disabled.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/server/player_logins.h"
#include "network/server/server_connection_host.h"
#include "services/platform/platform_server_session.h"
#include "services/platform/platform_ticket_checks.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/services/support/scripted_game_server_api.h"
#include "tools/headless_client/headless_client.h"

namespace platform_tickets_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;

class PlatformTicketsLoopbackTest : public ::testing::Test {
 protected:
  // The server makes the platform's checks itself, from its configuration,
  // as the installed server does.
  void Start(bool disablePublisherBanKick) {
    LoopbackServerOptions options;
    options.computerName = "tickets-loopback";
    options.frameClockFollowsTicks = false;
    options.tickets = vorn::test::LoopbackTickets::ServerStandIn;
    if (disablePublisherBanKick) options.config = "disablePublisherBanKick = 1;\n";
    options.adjust = [this](ServerEnvironment& environment) {
      environment.services.platform = &session_;
    };
    loop_ = std::make_unique<LoopbackServer>(std::move(options));
    ASSERT_TRUE(loop_->Create());
  }
  // Connects a client with the id and waits until its session ends.
  HeadlessClient& ConnectUntilEnded(const std::string& name, const std::string& id) {
    HeadlessClient& client = loop_->Connect(name, id);
    EXPECT_TRUE(loop_->PumpUntil([&] { return client.Ended().has_value(); }));
    return client;
  }
  std::string KickLine(const HeadlessClient& client, int32_t reason) const {
    return "(" + std::to_string(LoopbackServer::Id(client)) +
           ") kicked from server: " + std::to_string(reason);
  }

  vorn::test::ScriptedGameServerApi api_;
  PlatformServerSession session_{api_};
  std::unique_ptr<LoopbackServer> loop_;
};

TEST_F(PlatformTicketsLoopbackTest, ARefusedTicketIsKickedWithReason9) {
  api_.beginAuthAnswer = 2;
  Start(false);
  HeadlessClient& client = ConnectUntilEnded("Refused", "76561190000000401");
  EXPECT_TRUE(loop_->ReportHas(KickLine(client, kick_reason::kAuthFailed))) << "reason 9";
  EXPECT_TRUE(loop_->ReportHas(kPlatformAuthFailed));
  EXPECT_EQ(loop_->Server().FindIdentity(LoopbackServer::Id(client)), nullptr);
}

TEST_F(PlatformTicketsLoopbackTest, AnAntiCheatBanIsKickedWithReason8AndItsName) {
  api_.ticketAnswers[76561190000000402ull] = 3;
  Start(false);
  HeadlessClient& client = ConnectUntilEnded("Banned", "76561190000000402");
  EXPECT_TRUE(loop_->ReportHas(KickLine(client, kick_reason::kAuthRejected))) << "reason 8";
  EXPECT_TRUE(loop_->ReportHas("AntiCheatBanned"));
  EXPECT_TRUE(
      loop_->ReportHas("Platform authentication of player 76561190000000402 failed (AntiCheatBanned)"));
}

TEST_F(PlatformTicketsLoopbackTest, ATicketNeverAnsweredIsKickedWithReason7AfterAMinute) {
  Start(false);
  HeadlessClient& client = loop_->Connect("Silent", "76561190000000403");
  const int32_t id = LoopbackServer::Id(client);
  ASSERT_TRUE(loop_->PumpUntil([&] { return loop_->Server().Connections()->Logins().HasLogin(id); }));
  loop_->AdvanceFrameClock(kTicketAnswerLimitMs + 1);
  ASSERT_TRUE(loop_->PumpUntil([&] { return client.Ended().has_value(); }));
  EXPECT_TRUE(loop_->ReportHas(KickLine(client, kick_reason::kAuthTimeout))) << "reason 7";
}

TEST_F(PlatformTicketsLoopbackTest, APublisherBanPassesWhileItsKickIsDisabled) {
  api_.ticketAnswers[76561190000000404ull] = 9;
  Start(true);
  HeadlessClient& client = loop_->JoinAccepted("Lenient", "76561190000000404");
  EXPECT_FALSE(client.Ended().has_value());
  EXPECT_NE(loop_->Server().FindIdentity(LoopbackServer::Id(client)), nullptr);
  EXPECT_TRUE(loop_->Server().Connections()->Logins().IsVerified(LoopbackServer::Id(client)));
}

}  // namespace platform_tickets_loopback_test

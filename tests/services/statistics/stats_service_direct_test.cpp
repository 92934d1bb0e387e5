/*
 * Drives StatsServiceDirect against an HTTP test server and checks what arrives there. One helper
 * builds the settings. A test wraps an event and its ids in a StatEventContext and hands that to
 * SendEvent, whose result tells whether the service took the event. The post itself comes later,
 * either while the test steps Simulate or when the service is destroyed.
 */
#include "services/statistics/stats_services/direct/stats_service_direct.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "tests/services/statistics/stats_http_test_server.h"

namespace StatisticsLib {
namespace {

using vorn::test::StatsHttpTestServer;

StatisticsSettings DirectServiceSettings(const std::string& url) {
  StatisticsSettings settings;
  settings.directEnabled = true;
  settings.directUrl = url;
  settings.directContentTypeHeader = "Content-Type: application/json";
  settings.directWriteKeyHeader = "X-TD-Write-Key: 1234/0123456789abcdef0123456789abcdef01234567";
  settings.EventNameKey = "name_event";
  settings.userIdNameKey = "id_user";
  settings.sessionNameKey = "id_session";
  settings.directAttempts = 5;
  settings.directConnectTimeout = 5;
  settings.directRequestTimeout = 30;
  settings.directPoolSize = 1;
  settings.directQueueLimit = 500;
  settings.directShutdownSendTime = 30;
  return settings;
}

TEST(StatsServiceDirectUpload, AnEventIsPostedAsItsFlatObjectWithTheWriteKey) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatisticsIdManager ids{"DS_u", "s1"};
  StatsServiceDirect service(DirectServiceSettings(server.Url("/v1/event")));
  StatItemEvent event("statisticsDisabled");
  ASSERT_TRUE(service.SendEvent(StatEventContext(event.Impl(), &ids)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // SendEvent returns before the post is made, so the loop steps the service and waits briefly for
  // a first request. The 60 s deadline ends the loop when nothing arrives, and the size check
  // below then fails instead of the test hanging.
  while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline) {
    service.Simulate();
    server.AwaitMoreThan(0, std::chrono::milliseconds(2));
  }
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].path, "/v1/event");
  // The whole body is compared, so the order counts too: event name, user id, session id, under
  // the three key names set in the settings.
  EXPECT_EQ(posted[0].body, R"({"name_event":"statisticsDisabled","id_user":"DS_u","id_session":"s1"})");
  EXPECT_EQ(posted[0].headers.at("X-TD-Write-Key"), "1234/0123456789abcdef0123456789abcdef01234567");
}

TEST(StatsServiceDirectUpload, DestructionPostsTheEventNotYetStepped) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatisticsIdManager ids{"DS_u", "s1"};
  {
    // Simulate is not called in this scope. The count is read right after the closing brace
    // without waiting, so the destructor has to finish the post before it returns.
    StatsServiceDirect service(DirectServiceSettings(server.Url()));
    StatItemEvent event("appClosed");
    ASSERT_TRUE(service.SendEvent(StatEventContext(event.Impl(), &ids)));
  }
  ASSERT_EQ(server.Requests().size(), 1u);
}

TEST(StatsServiceDirectUpload, AFullQueueRefusesTheEvent) {
  StatisticsSettings settings = DirectServiceSettings("http://127.0.0.1:1/");
  settings.directQueueLimit = 1;
  // The service is destroyed with one event still queued; zero replaces the helper's 30 for the
  // time spent sending at shutdown.
  settings.directShutdownSendTime = 0;
  StatisticsIdManager ids{"DS_u", "s1"};
  StatsServiceDirect service(settings);
  StatItemEvent event("e");
  EXPECT_TRUE(service.SendEvent(StatEventContext(event.Impl(), &ids)));
  // No Simulate runs between the two calls, so the first event still fills the queue of one and
  // the second gets false.
  EXPECT_FALSE(service.SendEvent(StatEventContext(event.Impl(), &ids)));
}

}  // namespace
}  // namespace StatisticsLib

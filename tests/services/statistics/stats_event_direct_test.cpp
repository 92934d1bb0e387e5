/*
 * Posts single events to a local HTTP server and checks how the answers steer retries. An event is
 * given its text, address and number of attempts; SendEvents starts it on a request object, and
 * Update must then be called until the state leaves EventSending. The request supplies the curl
 * multi handle that the stepping loop waits on, and it can serve one event after another.
 */
#include "services/statistics/stats_services/direct/stats_event_direct.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/services/statistics/stats_http_test_server.h"

namespace StatisticsLib {
namespace {

using vorn::test::StatsHttpTestServer;

StatisticsSettings DirectEventSettings() {
  StatisticsSettings settings;
  settings.directContentTypeHeader = "Content-Type: application/json";
  settings.directWriteKeyHeader = "X-TD-Write-Key: 1234/0123456789abcdef0123456789abcdef01234567";
  settings.directConnectTimeout = 5;
  settings.directRequestTimeout = 20;
  return settings;
}

// Steps the event as the sender's frame would until it is done.
void StepEventUntilDone(StatsEventDirect& event) {
  // The 60 s deadline keeps a stuck event from hanging the run; the caller's check of the state
  // then fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (event.GetState() == EventSending && std::chrono::steady_clock::now() < deadline) {
    // Sleeps up to 10 ms or until a transfer has activity, which avoids a busy loop; Update then
    // advances the event.
    curl_multi_poll(event.GetHttpRequest()->MultiHandle(), nullptr, 0, 10, nullptr);
    event.Update();
  }
}

struct DirectAnswerCase {
  unsigned status;
  std::string body;
  int32_t endState;
  size_t posts;
};

TEST(StatsEventDirectRetries, StatusDecidesSuccessAndHowOftenTheEventIsPosted) {
  // 200 and 204 count as success whatever the body. 201, 500 and 503 are retried until the five
  // attempts are used up, while 400 ends the event after one post.
  const DirectAnswerCase cases[] = {
      {204, "", EventDoneOk, 1},
      {200, "not even json", EventDoneOk, 1},
      {201, "", EventError, 5},
      {400, "bad", EventError, 1},
      {500, "", EventError, 5},
      {503, "", EventError, 5},
  };
  const auto request = std::make_shared<StatsHttpRequestDirect>(DirectEventSettings());
  for (const DirectAnswerCase& answer : cases) {
    SCOPED_TRACE(answer.status);
    // A new server for each case starts with no requests, so the number of posts belongs to that
    // case alone.
    StatsHttpTestServer server;
    ASSERT_TRUE(server.Running());
    server.Answer(answer.status, answer.body);
    StatsEventDirect event("{\"name_event\":\"e\"}", server.Url("/event"), 5);
    ASSERT_TRUE(event.SendEvents(request));
    StepEventUntilDone(event);
    EXPECT_EQ(event.GetState(), answer.endState);
    const auto posted = server.Requests();
    ASSERT_EQ(posted.size(), answer.posts);
    for (const auto& one : posted) EXPECT_EQ(one.body, "{\"name_event\":\"e\"}");
  }
}

TEST(StatsEventDirectRetries, UnreachableEndpointUsesEveryAttemptAndEndsInError) {
  std::string url;
  {
    // Destroying the server at the end of the scope leaves an address where nothing answers. With
    // no response the HTTP code is 0.
    StatsHttpTestServer gone;
    ASSERT_TRUE(gone.Running());
    url = gone.Url("/event");
  }
  const auto request = std::make_shared<StatsHttpRequestDirect>(DirectEventSettings());
  StatsEventDirect event("{}", url, 3);
  event.SendEvents(request);
  StepEventUntilDone(event);
  EXPECT_EQ(event.GetState(), EventError);
  EXPECT_EQ(event.RemainingAttempts(), 0);
  EXPECT_EQ(request->GetHttpCode(), 0);
}

TEST(StatsEventDirectRetries, NothingIsPostedWithoutTextRequestOrAttempts) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  const auto request = std::make_shared<StatsHttpRequestDirect>(DirectEventSettings());
  StatsEventDirect empty("", server.Url(), 5);
  empty.SendEvents(request);
  // No stepping is needed: SendEvents itself ends in the error state when text, request or
  // attempts are missing.
  EXPECT_EQ(empty.GetState(), EventError);
  StatsEventDirect noRequest("{}", server.Url(), 5);
  noRequest.SendEvents(nullptr);
  EXPECT_EQ(noRequest.GetState(), EventError);
  StatsEventDirect noAttempts("{}", server.Url(), 0);
  noAttempts.SendEvents(request);
  EXPECT_EQ(noAttempts.GetState(), EventError);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace StatisticsLib

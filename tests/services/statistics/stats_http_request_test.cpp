#include "services/statistics/stats_services/senders/stats_http_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/services/statistics/stats_http_test_server.h"
#include "tests/services/statistics/stats_log_capture.h"

namespace StatisticsLib {
namespace {

using vorn::test::StatsHttpTestServer;
using vorn::test::StatsLogCapture;

constexpr const char* kWriteKeyLine = "X-TD-Write-Key: 1234/0123456789abcdef0123456789abcdef01234567";

StatisticsSettings RequestSettings() {
  StatisticsSettings settings;
  settings.directContentTypeHeader = "Content-Type: application/json";
  settings.directWriteKeyHeader = kWriteKeyLine;
  settings.directConnectTimeout = 5;
  settings.directRequestTimeout = 20;
  settings.batchContentTypeHeader = "Content-Type: application/json";
  settings.batchConnectTimeout = 5;
  settings.batchRequestTimeout = 20;
  return settings;
}

// Steps the request as a sender's frame would until its transfer ends.
void StepUntilDone(StatsHttpRequest& request) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (request.GetState() == RSInProgress && std::chrono::steady_clock::now() < deadline) {
    curl_multi_poll(request.MultiHandle(), nullptr, 0, 10, nullptr);
    request.UpdateRequest();
  }
}

// A port on 127.0.0.1 with nothing listening behind it.
uint16_t ClosedLoopbackPort() {
  const int socketId = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socketId);
  return ntohs(address.sin_port);
}

struct AnswerCase {
  unsigned status;
  std::string body;
  int32_t endState;
};

TEST(StatsHttpRequestAnswer, OnlyTwoHundredAndTwoHundredFourSucceedForBothKinds) {
  const AnswerCase cases[] = {
      {204, "", RSDoneOk},
      {200, "anything at all", RSDoneOk},
      {200, "", RSDoneOk},
      {201, "{}", RSDoneError},
      {400, "bad", RSDoneError},
      {500, "", RSDoneError},
      {503, "later", RSDoneError},
  };
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  const StatisticsSettings settings = RequestSettings();
  StatsHttpRequestDirect direct(settings);
  StatsHttpRequestBatch batch(settings);
  const std::string url = server.Url();
  for (StatsHttpRequest* request : {static_cast<StatsHttpRequest*>(&direct), static_cast<StatsHttpRequest*>(&batch)}) {
    for (const AnswerCase& answer : cases) {
      SCOPED_TRACE(answer.status);
      server.Answer(answer.status, answer.body);
      request->Reset();
      ASSERT_TRUE(request->SendData(url.c_str(), "{\"a\":1}"));
      StepUntilDone(*request);
      EXPECT_EQ(request->GetState(), answer.endState);
      EXPECT_EQ(request->GetHttpCode(), static_cast<int32_t>(answer.status));
      EXPECT_EQ(request->GetResponse(), answer.body);
    }
  }
  EXPECT_EQ(server.Requests().size(), 2 * std::size(cases));
}

TEST(StatsHttpRequestPost, DirectPostsTheTextUpToItsZeroWithBothHeaderLines) {
  StatsLogCapture log;
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatisticsSettings settings = RequestSettings();
  log.Install(settings);
  StatsHttpRequestDirect request(settings);
  static const char kText[] = "{\"name_event\":\"x\"}\0tail that is not sent";
  const std::string url = server.Url("/v1/event");
  ASSERT_TRUE(request.SendData(url.c_str(), kText));
  StepUntilDone(request);
  ASSERT_EQ(request.GetState(), RSDoneOk);
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(posted[0].path, "/v1/event");
  EXPECT_EQ(posted[0].body, "{\"name_event\":\"x\"}");
  EXPECT_EQ(posted[0].headers.at("Content-Type"), "application/json");
  EXPECT_EQ(posted[0].headers.at("X-TD-Write-Key"), "1234/0123456789abcdef0123456789abcdef01234567");
  // The start line names the URL and the text follows, but the key never
  // reaches a log line.
  EXPECT_TRUE(log.Has("StatsHttpRequestDirect: Starting the http request to: " + url + ", data: "));
  EXPECT_TRUE(log.Has("{\"name_event\":\"x\"}"));
  EXPECT_FALSE(log.Has("0123456789abcdef0123456789abcdef01234567"));
}

TEST(StatsHttpRequestPost, BatchSendsNoWriteKey) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatsHttpRequestBatch request(RequestSettings());
  const std::string url = server.Url();
  ASSERT_TRUE(request.SendData(url.c_str(), "[]"));
  StepUntilDone(request);
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].headers.count("X-TD-Write-Key"), 0u);
  EXPECT_EQ(posted[0].headers.at("Content-Type"), "application/json");
}

TEST(StatsHttpRequestPost, AnswerBodyIsKeptUpToItsCapAndStillJudgedByStatus) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  server.Answer(200, std::string(kStatsResponseBytesKept + 5000, 'b'));
  StatsHttpRequestDirect request(RequestSettings());
  const std::string url = server.Url();
  ASSERT_TRUE(request.SendData(url.c_str(), "{}"));
  StepUntilDone(request);
  EXPECT_EQ(request.GetState(), RSDoneOk);
  EXPECT_EQ(request.GetResponse().size(), kStatsResponseBytesKept);
}

TEST(StatsHttpRequestTransport, UnreachablePortEndsInErrorWithStatusZero) {
  StatsHttpRequestDirect request(RequestSettings());
  const std::string url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/collect";
  ASSERT_TRUE(request.SendData(url.c_str(), "{}"));
  StepUntilDone(request);
  EXPECT_EQ(request.GetState(), RSDoneError);
  EXPECT_EQ(request.GetHttpCode(), 0);
  EXPECT_STRNE(request.GetErrorText(), "");
}

TEST(StatsHttpRequestTransport, RedirectIsNotFollowed) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  server.Answer(302, "", {{"Location", server.Url("/elsewhere")}});
  StatsHttpRequestDirect request(RequestSettings());
  const std::string url = server.Url();
  ASSERT_TRUE(request.SendData(url.c_str(), "{}"));
  StepUntilDone(request);
  EXPECT_EQ(request.GetState(), RSDoneError);
  EXPECT_EQ(request.GetHttpCode(), 302);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(StatsHttpRequestTransport, PlainHttpIsRefusedForAnyHostButTheLoopbackAddress) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatsHttpRequestDirect request(RequestSettings());
  // Names the same listener, but not as 127.0.0.1: only https would do.
  std::string url = server.Url();
  url.replace(url.find("127.0.0.1"), 9, "localhost");
  ASSERT_TRUE(request.SendData(url.c_str(), "{}"));
  StepUntilDone(request);
  EXPECT_EQ(request.GetState(), RSDoneError);
  EXPECT_EQ(request.GetHttpCode(), 0);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(StatsHttpRequestProtocols, OnlyHttpsExceptPlainHttpToTheLoopbackAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://stats.example/collect", "https"},
      {"http://127.0.0.1:8080/collect", "http,https"},
      {"http://127.0.0.1/collect", "http,https"},
      {"http://127.0.0.2/collect", "https"},
      {"http://localhost/collect", "https"},
      {"http://127.0.0.1.example/collect", "https"},
      {"ftp://127.0.0.1/collect", "https"},
      {"not a url", "https"},
  };
  for (const auto& [url, allowed] : cases) EXPECT_STREQ(StatsAllowedProtocols(url), allowed) << url;
}

TEST(StatsHttpRequestState, SendOnBusyRequestIsRefusedAndResetDetachesTheTransfer) {
  StatsLogCapture log;
  StatisticsSettings settings = RequestSettings();
  log.Install(settings);
  // A listener that never accepts keeps the transfer running.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  StatsHttpRequestDirect request(settings);
  ASSERT_TRUE(request.SendData(url.c_str(), "{}"));
  ASSERT_EQ(request.GetState(), RSInProgress);
  EXPECT_FALSE(request.SendData(url.c_str(), "{}"));
  EXPECT_EQ(request.GetState(), RSInProgress);
  EXPECT_TRUE(log.Has("GetState() == RSReadyForData"));

  request.Reset();
  EXPECT_EQ(request.GetState(), RSReadyForData);
  EXPECT_EQ(request.GetHttpCode(), -1);
  EXPECT_TRUE(log.Has("StatsHttpRequestDirect: Trying to reset the http request that is still in progress!"));
  const auto errors = log.At(StatsLogError);
  EXPECT_FALSE(errors.empty());
  ::close(listener);

  // The same request is usable again afterwards.
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  const std::string goodUrl = server.Url();
  ASSERT_TRUE(request.SendData(goodUrl.c_str(), "{}"));
  StepUntilDone(request);
  EXPECT_EQ(request.GetState(), RSDoneOk);
}

TEST(StatsHttpRequestState, UpdateOutsideATransferOnlyReportsTheCheck) {
  StatsLogCapture log;
  log.Install(RequestSettings());
  StatsHttpRequestBatch request(RequestSettings());
  request.UpdateRequest();
  EXPECT_EQ(request.GetState(), RSReadyForData);
  EXPECT_TRUE(log.Has("GetState() == RSInProgress"));
}

}  // namespace
}  // namespace StatisticsLib

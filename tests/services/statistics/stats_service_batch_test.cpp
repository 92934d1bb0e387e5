// The batch service: events gathered into groups cut by count or by age,
// each group posted once as one document to the signed collect URL, and
// done only when the service's answer accepts it.

#include "services/statistics/stats_services/batch/stats_service_batch.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_services/stats_json.h"
#include "tests/services/statistics/stats_http_test_server.h"

namespace StatisticsLib {
namespace {

using vorn::test::StatsHttpTestServer;

StatisticsSettings BatchTestSettings(const std::string& collectUrl, const std::string& hashKey = "") {
  StatisticsSettings settings;
  settings.batchEnabled = true;
  settings.batchCollectUrl = collectUrl;
  settings.hashKey = hashKey;
  settings.batchPlatform = "PC_CLIENT";
  settings.batchContentTypeHeader = "Content-Type: application/json";
  settings.batchMaxGroupEvents = 10;
  settings.batchMaxEventAge = 10;
  settings.batchAttempts = 5;
  settings.batchConnectTimeout = 5;
  settings.batchRequestTimeout = 30;
  settings.batchShutdownSendTime = 30;
  settings.batchPoolSize = 1;
  settings.batchQueueLimit = 500;
  return settings;
}

// The test's wall clock, moved by hand.
struct BatchTestClock {
  time_t now = 1'700'000'000;
  StatsClock Clock() {
    return [this] { return now; };
  }
};

size_t PostedEventCount(const std::string& body) {
  rapidjson::Document document;
  if (!ParseStatsJson(body, document) || !document.IsObject() || !document.HasMember("eventList") ||
      !document["eventList"].IsArray()) {
    return 0;
  }
  return document["eventList"].Size();
}

std::string LowerMd5Hex(const std::string& text) {
  unsigned char digest[16];
  gcry_md_hash_buffer(GCRY_MD_MD5, digest, text.data(), text.size());
  std::string hex;
  char pair[3];
  for (const unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

void SendNamed(StatsEventCollectorBatch& collector, const StatisticsIdManager& ids, const char* name) {
  const StatItemEvent event(name);
  ASSERT_TRUE(collector.SendEvent(StatEventContext(event.Impl(), &ids)));
}

TEST(StatsEventCollectorBatchCut, TheTenthEventCutsAGroupAndTheEleventhOpensANewOne) {
  BatchTestClock clock;
  const StatisticsSettings settings = BatchTestSettings("http://127.0.0.1:1/collect/");
  const StatisticsIdManager ids("u", "s");
  auto sender = std::make_shared<StatsEventSenderBatch>(settings);
  StatsEventCollectorBatch collector(settings, clock.Clock());
  collector.SetEventSender(sender);
  for (int number = 0; number < 9; ++number) SendNamed(collector, ids, "e");
  EXPECT_EQ(collector.GetEventCount(), 9);
  EXPECT_EQ(sender->WaitingCount(), 0u);
  SendNamed(collector, ids, "e");
  EXPECT_EQ(collector.GetEventCount(), 0);
  EXPECT_EQ(sender->WaitingCount(), 1u);
  SendNamed(collector, ids, "e");
  EXPECT_EQ(collector.GetEventCount(), 1);
  EXPECT_EQ(sender->WaitingCount(), 1u);
}

TEST(StatsEventCollectorBatchCut, ALoneEventIsCutOnceItIsTenSecondsOldAndAClockSetBackWaits) {
  BatchTestClock clock;
  const StatisticsSettings settings = BatchTestSettings("http://127.0.0.1:1/collect/");
  const StatisticsIdManager ids("u", "s");
  auto sender = std::make_shared<StatsEventSenderBatch>(settings);
  StatsEventCollectorBatch collector(settings, clock.Clock());
  collector.SetEventSender(sender);
  SendNamed(collector, ids, "lone");
  clock.now += 9;
  collector.Simulate();
  EXPECT_EQ(sender->WaitingCount(), 0u);
  // Set back: the age counts as 0 until the clock has passed the first
  // event's time plus the age limit again.
  clock.now -= 3600;
  EXPECT_EQ(collector.GetOldestEventAge(), 0);
  collector.Simulate();
  EXPECT_EQ(sender->WaitingCount(), 0u);
  clock.now += 3600 + 1;
  collector.Simulate();
  EXPECT_EQ(collector.GetEventCount(), 0);
  EXPECT_EQ(sender->WaitingCount(), 1u);
}

TEST(StatsEventCollectorBatchCut, AGroupCutWithoutASenderIsDroppedAndTheBuilderEmptied) {
  const StatisticsSettings settings = BatchTestSettings("http://127.0.0.1:1/collect/");
  const StatisticsIdManager ids("u", "s");
  StatsEventCollectorBatch collector(settings);
  for (int number = 0; number < 10; ++number) SendNamed(collector, ids, "e");
  EXPECT_EQ(collector.GetEventCount(), 0);
  EXPECT_EQ(collector.BuildGroup(), nullptr);
}

struct BatchAnswerCase {
  unsigned status;
  std::string body;
  int32_t endState;
  size_t posts;
};

TEST(StatsEventGroupBatchAnswer, StatusAndBodyDecideSuccessAndHowOftenTheGroupIsPosted) {
  const BatchAnswerCase cases[] = {
      {200, R"({"status":"OK"})", GroupDoneOk, 1},
      {200, R"({"status":"ok","extra":[1,2]})", GroupDoneOk, 1},
      {204, "", GroupDoneOk, 1},
      {200, "not json", GroupError, 1},
      {200, R"({"result":"ok"})", GroupError, 1},
      {200, R"({"status":"fail"})", GroupError, 1},
      {200, R"({"status":1})", GroupError, 1},
      {400, "", GroupError, 1},
      {500, "", GroupError, 5},
      {503, "", GroupError, 5},
  };
  const StatisticsSettings settings = BatchTestSettings("");
  const auto request = std::make_shared<StatsHttpRequestBatch>(settings);
  for (const BatchAnswerCase& answer : cases) {
    SCOPED_TRACE(std::to_string(answer.status) + " " + answer.body);
    StatsHttpTestServer server;
    ASSERT_TRUE(server.Running());
    server.Answer(answer.status, answer.body);
    StatsEventGroupBatch group(R"({"eventList":[{}]})", server.Url("/collect"), "", 5);
    ASSERT_TRUE(group.SendEvents(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (group.GetState() == GroupSending && std::chrono::steady_clock::now() < deadline) {
      curl_multi_poll(group.GetHttpRequest()->MultiHandle(), nullptr, 0, 10, nullptr);
      group.Update();
    }
    EXPECT_EQ(group.GetState(), answer.endState);
    EXPECT_EQ(server.Requests().size(), answer.posts);
  }
}

TEST(StatsEventSenderBatchQueue, TheGroupPastTheQueueLimitIsDropped) {
  StatisticsSettings settings = BatchTestSettings("http://127.0.0.1:1/");
  settings.batchShutdownSendTime = 0;
  StatsEventSenderBatch sender(settings);
  for (int number = 0; number < 501; ++number) {
    sender.AddNewGroup(std::make_shared<StatsEventGroupBatch>("{}", "http://127.0.0.1:1/", "", 5));
  }
  EXPECT_EQ(sender.WaitingCount(), 500u);
}

TEST(StatsServiceBatchUpload, TheGroupIsPostedToTheCollectUrlSignedWithTheMd5OfItsTextAndKey) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  BatchTestClock clock;
  const StatisticsIdManager ids("DS_u", "s1");
  StatsServiceBatch service(BatchTestSettings(server.Url("/collect/"), "hash-secret"), clock.Clock());
  for (int number = 0; number < 10; ++number) {
    const StatItemEvent event("e");
    ASSERT_TRUE(service.SendEvent(StatEventContext(event.Impl(), &ids)));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline) {
    service.Simulate();
    server.AwaitMoreThan(0, std::chrono::milliseconds(2));
  }
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(PostedEventCount(posted[0].body), 10u) << posted[0].body;
  EXPECT_EQ(posted[0].path, "/collect/" + LowerMd5Hex(posted[0].body + "hash-secret"));
  EXPECT_EQ(posted[0].headers.at("Content-Type"), "application/json");
}

TEST(StatsServiceBatchUpload, WithoutAKeyTheUrlIsTheCollectUrl) {
  const StatsEventGroupBatch group("{}", "https://collect.example/c/", "", 5);
  EXPECT_EQ(group.TargetUrl(), "https://collect.example/c/");
}

TEST(StatsServiceBatchUpload, DestructionPostsTheOpenGroupBeforeItReturns) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  const StatisticsIdManager ids("DS_u", "s1");
  {
    StatsServiceBatch service(BatchTestSettings(server.Url("/collect/")));
    for (int number = 0; number < 3; ++number) {
      const StatItemEvent event("e");
      ASSERT_TRUE(service.SendEvent(StatEventContext(event.Impl(), &ids)));
    }
  }
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(PostedEventCount(posted[0].body), 3u) << posted[0].body;
  EXPECT_EQ(posted[0].path, "/collect/");
}

}  // namespace
}  // namespace StatisticsLib

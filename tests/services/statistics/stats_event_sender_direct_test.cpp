/*
 * Follows events through StatsEventSenderDirect: AddNewEvent puts them in a bounded queue,
 * Simulate moves them into a pool of transfers, and the destructor spends a limited time on
 * sending what is left. The number in an event's body makes order and loss visible at the
 * receiving server. Pool size and shutdown time are set by each test, while the queue limit stays
 * at 500.
 */
#include "services/statistics/stats_services/direct/stats_event_sender_direct.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/services/statistics/stats_http_test_server.h"

namespace StatisticsLib {
namespace {

using vorn::test::StatsHttpTestServer;

StatisticsSettings DirectSenderSettings(int32_t poolSize, int32_t shutdownSeconds) {
  StatisticsSettings settings;
  settings.directContentTypeHeader = "Content-Type: application/json";
  settings.directWriteKeyHeader = "X-TD-Write-Key: 1234/0123456789abcdef0123456789abcdef01234567";
  settings.directConnectTimeout = 5;
  settings.directRequestTimeout = 30;
  settings.directPoolSize = poolSize;
  settings.directQueueLimit = 500;
  settings.directShutdownSendTime = shutdownSeconds;
  return settings;
}

std::shared_ptr<StatsEventDirect> NumberedEvent(int number, const std::string& url) {
  return std::make_shared<StatsEventDirect>("{\"n\":" + std::to_string(number) + "}", url, 5);
}

TEST(StatsEventSenderDirectOrder, PoolOfOnePostsABurstInArrivalOrderOneAtATime) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatsEventSenderDirect sender(DirectSenderSettings(1, 5));
  // All 20 are queued before the first Simulate, so the pool of one has a real backlog to work
  // off.
  for (int number = 0; number < 20; ++number) ASSERT_TRUE(sender.AddNewEvent(NumberedEvent(number, server.Url())));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Both counts must reach zero: an event that has left the queue may still be in transfer.
  while ((sender.WaitingCount() != 0 || sender.SendingCount() != 0) &&
         std::chrono::steady_clock::now() < deadline) {
    sender.Simulate();
    EXPECT_LE(sender.SendingCount(), 1u);
    server.AwaitMoreThan(server.Requests().size(), std::chrono::milliseconds(1));
  }
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 20u);
  for (int number = 0; number < 20; ++number) {
    EXPECT_EQ(posted[static_cast<size_t>(number)].body, "{\"n\":" + std::to_string(number) + "}");
  }
}

TEST(StatsEventSenderDirectQueue, TheEventPastTheQueueLimitIsRefused) {
  StatsEventSenderDirect sender(DirectSenderSettings(1, 0));
  // Simulate is not called, so nothing leaves the queue: numbers 0 to 499 fill it and number 500
  // is refused.
  for (int number = 0; number < 500; ++number) {
    ASSERT_TRUE(sender.AddNewEvent(NumberedEvent(number, "http://127.0.0.1:1/")));
  }
  EXPECT_FALSE(sender.AddNewEvent(NumberedEvent(500, "http://127.0.0.1:1/")));
  EXPECT_EQ(sender.WaitingCount(), 500u);
}

TEST(StatsEventSenderDirectShutdown, DestructionPostsTheEventsStillWaiting) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  {
    // Simulate is not called here either, so the three posts come from the destructor, which has
    // up to 30 s. The inner scope makes it finish before the requests are counted.
    StatsEventSenderDirect sender(DirectSenderSettings(1, 30));
    for (int number = 0; number < 3; ++number) sender.AddNewEvent(NumberedEvent(number, server.Url()));
  }
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(StatsEventSenderDirectShutdown, DestructionEndsWithinTheShutdownTimeWhenNothingAnswers) {
  // A listener that never accepts: every transfer hangs until its timeout.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so the system picks a free one, which getsockname reads back below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The system completes connections into the backlog without an accept, so a client connects and
  // then waits for an answer that does not come.
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  auto sender = std::make_unique<StatsEventSenderDirect>(DirectSenderSettings(1, 2));
  sender->AddNewEvent(NumberedEvent(0, url));
  sender->AddNewEvent(NumberedEvent(1, url));
  // Starts event 0 in the pool of one while event 1 stays queued, so destruction meets both a
  // running transfer and a waiting event.
  sender->Simulate();
  const auto start = std::chrono::steady_clock::now();
  sender.reset();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The transfers alone would hold on for their 30 s timeout.
  EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
  // The shutdown time is 2 s: the lower bound leaves 100 ms for timer slack, and the upper one
  // allows for a slow machine yet stays well under 30 s.
  EXPECT_LT(elapsed, std::chrono::seconds(15));
  ::close(listener);
}

}  // namespace
}  // namespace StatisticsLib

// The menus' network side in a process without a network client: the
// queue position reads -1 and the browser's clocks run.

#include "ui/menus/network_menu_links.h"

#include <ctime>

#include <gtest/gtest.h>

namespace network_menu_links_test {
namespace {

TEST(NetworkMenuLinks, WithoutANetworkClientThePositionIsNoneAndNoticesGoNowhere) {
  NetworkLoginQueueClient queue;
  NetworkServerBrowserGame browser;
  EXPECT_EQ(queue.QueuePosition(), -1);
  EXPECT_EQ(browser.LoginQueuePosition(), -1);
  queue.SendQueueNotice(false);
  queue.SendQueueNotice(true);
  queue.ResetQueuePosition();
  EXPECT_EQ(queue.QueuePosition(), -1);
}

TEST(NetworkMenuLinks, TheClocksAreTheProcesssOwn) {
  NetworkLoginQueueClient queue;
  NetworkServerBrowserGame browser;
  const uint64_t before = queue.NowMicroseconds();
  const uint64_t ms = browser.NowMs();
  EXPECT_GT(before, 0u);
  EXPECT_GE(queue.NowMicroseconds(), before);
  EXPECT_GE(ms * 1000 + 1000, before) << "both read the one monotonic clock";
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_LE(browser.NowSeconds() >= now ? browser.NowSeconds() - now : now - browser.NowSeconds(), 2u);
}

}  // namespace
}  // namespace network_menu_links_test

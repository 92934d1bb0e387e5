/*
 * Checks how ParseServerAddress splits a text into name, host and port, and that an address held
 * in the launch settings takes the place of the text passed in.
 */
#include "app/server_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup_options.h"

namespace {

TEST(ServerAddressTest, SplitsNameHostAndPort) {
  struct Case {
    std::string text;
    std::string name;
    std::string host;
    int port;
  };
  // In "a@b@c:1:2" the first '@' ends the name and the first ':' after it ends the host. No colon
  // gives port 2302, but a colon with nothing behind it gives 0.
  const std::vector<Case> cases = {
      {"host", "", "host", 2302},
      {"10.0.0.1:2400", "", "10.0.0.1", 2400},
      {"me@10.0.0.1:2400", "me", "10.0.0.1", 2400},
      {"me@host", "me", "host", 2302},
      {"a@b@c:1:2", "a", "b@c", 1},
      {"host:", "", "host", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ServerAddress address;
    address.name = "old";
    ParseServerAddress(address, c.text);
    EXPECT_EQ(address.name, c.name);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
  }
}

TEST(ServerAddressTest, TheConnectOptionReplacesTheText) {
  // The launch settings are global, so the old address is put back at the end.
  const std::string previous = TheLaunchSettings().serverAddress;
  TheLaunchSettings().serverAddress = "op@game.example:2500";
  ServerAddress address;
  ParseServerAddress(address, "ignored:1");
  EXPECT_EQ(address.name, "op");
  EXPECT_EQ(address.host, "game.example");
  EXPECT_EQ(address.port, 2500);
  TheLaunchSettings().serverAddress = previous;
}

}  // namespace

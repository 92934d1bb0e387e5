#pragma once
// A server address as the auto-updater client is given it:
// "[name@]host[:port]".

#include <cstdint>
#include <string>
#include <string_view>

struct ServerAddress {
  std::string name;
  std::string host;
  int32_t port = 2302;
};

// Splits the text into the address: the part before the first '@' is the
// name (empty without '@'), the part after the first ':' of the rest is the
// port (its leading digits), the part before it the host; without ':' the
// port is 2302. When the "connect" option gave an address, that address is
// split instead of the text.
void ParseServerAddress(ServerAddress& address, std::string_view text);

/*
 * Splits an address text, letting the launch setting override the caller's.
 */
#include "app/server_address.h"

#include "app/command_line.h"
#include "app/startup_options.h"

void ParseServerAddress(ServerAddress& address, std::string_view text) {
  const std::string& connect = TheLaunchSettings().serverAddress;
  if (!connect.empty()) text = connect;
  address.name.clear();
  const size_t at = text.find('@');
  if (at != std::string_view::npos) {
    address.name = std::string(text.substr(0, at));
    // Dropping the name first keeps a ':' inside it from starting the port: "a:1@b" gives host "b"
    // and port 2302.
    text.remove_prefix(at + 1);
  }
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    address.host = std::string(text);
    address.port = 2302;
    return;
  }
  address.host = std::string(text.substr(0, colon));
  address.port = ConvertOptionInt(text.substr(colon + 1), 0);
}
